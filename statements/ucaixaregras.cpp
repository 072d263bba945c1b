/*
 * Rules shared by the cash statements: the money one and the gold one in gross or fine.
 * LerParametrosCaixa reads the company's settings from DM->qrParametros, and its result feeds
 * FiltroCaixaDinheiro and FiltroCaixaOuro, which both start from the same base filter. The file
 * also holds the two SELECT texts, the choice of report layout and title, and the sums for gold
 * statements, which count only rows whose TIPO1 is C or D. LancamentoDeTransito and TextoTempo are
 * small helpers for the statement screens.
 */
#include "statements/ucaixaregras.h"

#include "data/udm.h"
#include "data/ufuncoes.h"

#include <QTime>

namespace
{
QString parametro(const char *nome)
{
    // Surrounding blanks are dropped, so a parameter holding only spaces reads as empty.
    return DM->qrParametros.asString(QLatin1String(nome)).trimmed();
}

QStringList textos(const QList<int> &codigos)
{
    QStringList r;
    for (int c : codigos)
        r << QString::number(c);
    return r;
}

FiltroExtrato filtroBase(const ParametrosCaixa &p, const QDate &inicio, const QDate &fim)
{
    FiltroExtrato f;
    f.inicio = inicio;
    f.fim = fim;
    // Both statements start limited to TIPO4 "C", and both leave out the remittance accounts.
    f.tipo4 = QStringLiteral("C");
    f.codEmpresa = p.codEmpresa;
    f.contasExcluidas = textos(p.remessa);
    return f;
}
} // namespace

ParametrosCaixa LerParametrosCaixa()
{
    ParametrosCaixa p;
    p.codEmpresa = CodEmpresa;
    // True only when the parameter is exactly "N". A blank or any other value keeps gold in the
    // money statement.
    p.somenteDinheiro = parametro("MOSTRAOURO_CAIXA_DH") == QLatin1String("N");
    const QString nome = QStringLiteral("CONTA_REMESSSA_OURO");
    // Read without trimming. The parameter name is passed along with the text.
    p.remessa = ListaCodigos(DM->qrParametros.asString(nome), nome);
    p.contaFechamento = parametro("CONTA_FECHAMEMENTO");
    p.contaTicket = parametro("CONTA_TICKET");
    p.contaTransito = parametro("CONTA_TRANSITO");
    return p;
}

FiltroExtrato FiltroCaixaDinheiro(const ParametrosCaixa &p, const QDate &inicio,
                                  const QDate &fim)
{
    FiltroExtrato f = filtroBase(p, inicio, fim);
    // Otherwise tipo2 keeps its default, and no letter is imposed.
    if (p.somenteDinheiro)
        f.tipo2 = QStringLiteral("R");
    return f;
}

FiltroExtrato FiltroCaixaOuro(const ParametrosCaixa &p, const QDate &inicio, const QDate &fim)
{
    FiltroExtrato f = filtroBase(p, inicio, fim);
    f.tipo2 = QStringLiteral("O");
    // The closing and ticket accounts leave the gold statement too, each one only when it is set.
    for (const QString &conta : {p.contaFechamento, p.contaTicket}) {
        if (!conta.isEmpty())
            f.contasExcluidas << conta;
    }
    return f;
}

QString MontaSqlCaixa()
{
    // Names come from joins: a sub-select per row costs a look-up per posting.
    return QStringList{
        QStringLiteral("SELECT A.BRUTO, A.CODEMPRESA, A.CODIGO, A.CODOPS, A.CODUSUARIO, A.COTACAO,"),
        QStringLiteral("A.CREDITO_IDCONTA, A.DATA, A.DATADIGITACAO, A.DEBITO_IDCONTA, A.FINO, "
                       "A.HISTORICO,"),
        QStringLiteral("A.HORARIO, A.IDCONTA, A.MIL, A.SUBTOTAL, A.SUBTOTALF, A.SUBTOTALGERALF,"),
        QStringLiteral("A.SUBTOTALGERALR, A.TEOR, A.TIPO1, A.TIPO2, A.TIPO3, A.VALOR,"),
        QStringLiteral("(CASE WHEN (A.TIPO4 = '') then 'C'"),
        QStringLiteral("WHEN (A.TIPO4 IS NULL) then 'C' else A.TIPO4 end) as TIPO4,"),
        QStringLiteral("UPPER(A.HISTORICO) AS LOOKHISTORICO,COALESCE(B.NOME,B.RAZAO) AS NOME,"),
        QStringLiteral("CASE WHEN A.TIPO1 = 'C' THEN A.VALOR ELSE 0 END AS CREDITOR,"),
        QStringLiteral("CASE WHEN A.TIPO1 = 'D' THEN A.VALOR ELSE 0 END AS DEBITOR,"),
        QStringLiteral("COALESCE(C.USUARIO,'ADMIN')"),
        QStringLiteral("AS USUARIO FROM CONTA A"),
        QStringLiteral("LEFT OUTER JOIN PESSOAS B ON"),
        QStringLiteral("(A.CODEMPRESA = B.CODEMPRESA AND"),
        QStringLiteral("A.CODIGO = B.CODPESSOA)"),
        QStringLiteral("LEFT OUTER JOIN USUARIO C ON"),
        QStringLiteral("(A.CODEMPRESA = C.CODEMPRESA AND"),
        QStringLiteral("A.CODUSUARIO = C.CODUSUARIO)"),
    }
        .join(QLatin1Char('\n'));
}

QString MontaSqlCaixaOuro()
{
    return QStringList{
        QStringLiteral("select a.idconta,a.valor,a.mil,a.codempresa,a.data,"
                       "coalesce(a.historico,'Histórico padrão') as Historico,"
                       "a.codigo,a.tipo1,a.tipo2,a.tipo3,a.tipo4,a.teor,"),
        QStringLiteral(" case when a.tipo1 = 'D' then COALESCE(-A.fino,0) end as Debitofino,"),
        QStringLiteral(" case when a.tipo1 = 'C' then COALESCE(A.fino,0) end as Creditofino,"),
        QStringLiteral(" case when a.tipo1 = 'D' then COALESCE(-A.bruto,0) end as Debitobruto,"),
        QStringLiteral(" case when a.tipo1 = 'C' then COALESCE(A.bruto,0) end as Creditobruto,"),
        QStringLiteral(" CASE WHEN A.TIPO1 = 'D' THEN COALESCE(-A.FINO,0) WHEN A.TIPO1 = 'C' "
                       "THEN COALESCE(A.FINO,0) END AS FINO, "),
        QStringLiteral(" CASE WHEN A.TIPO1 = 'D' THEN COALESCE(-A.BRUTO,0) WHEN A.TIPO1 = 'C' "
                       "THEN COALESCE(A.BRUTO,0) END AS BRUTO, "),
        QStringLiteral(" f.nome as Nome,"),
        QStringLiteral(" g.usuario as Usuario"),
        QStringLiteral(" from conta a"),
        QStringLiteral(" left join pessoas f on f.codpessoa = a.codigo and f.codempresa = "
                       "a.codempresa"),
        QStringLiteral(" left join usuario g on g.codusuario = a.codusuario and g.codempresa = "
                       "a.codempresa"),
    }
        .join(QLatin1Char('\n'));
}

QString LayoutExtratoCaixa(int precoMil, int estilo)
{
    // With precoMil 0 and estilo 1, for example, the layout is extratocaixa4.lrf. Any estilo other
    // than 0 picks the second layout of each pair.
    if (precoMil == 0)
        return estilo == 0 ? QStringLiteral("extratocaixa2.lrf") : QStringLiteral("extratocaixa4.lrf");
    return estilo == 0 ? QStringLiteral("extratocaixa.lrf") : QStringLiteral("extratocaixa3.lrf");
}

QString LayoutCaixaOuro(int modelo)
{
    // Only modelo 1 gives the gross layout; any other value gives the fine one.
    return modelo == 1 ? QStringLiteral("extratocaixaourobruto.lrf")
                       : QStringLiteral("extratocaixaourofino.lrf");
}

QString NomeRelCaixaOuro(int modelo)
{
    return modelo == 1 ? QStringLiteral("Caixa Diario Bruto") : QStringLiteral("Caixa Diario Fino");
}

TotaisExtrato TotaisCaixaOuro(const QList<GrupoLancamentos> &grupos, double anteriorBruto,
                              double anteriorFino)
{
    // Rows of another letter carry no signed quantity: they are listed, never added.
    QList<GrupoLancamentos> brutos = grupos;
    // Works on a copy, so the caller's groups keep their own values. valor takes the gross
    // quantity, so the shared totaling sums gross amounts in place of money.
    for (GrupoLancamentos &g : brutos) {
        const bool conta = g.tipo1 == QLatin1String("C") || g.tipo1 == QLatin1String("D");
        // Example: a C group with bruto 10 and fino 8 becomes valor 10 and fino 8, while a group
        // with another letter becomes 0 and 0.
        g.valor = conta ? g.bruto : 0;
        g.fino = conta ? g.fino : 0;
    }
    return TotaisDosGrupos(brutos, anteriorBruto, anteriorFino, RegraTipo4::SomenteC);
}

QList<SubtotalLinha> SubtotaisCaixaOuro(const QList<LinhaCaixaOuro> &linhas,
                                        double anteriorBruto, double anteriorFino)
{
    QList<SubtotalLinha> r;
    r.reserve(linhas.size());
    double bruto = anteriorBruto, fino = anteriorFino;
    // Running balance that starts from the prior balances. From 100 and 80, a C row with bruto 10
    // and fino 8 gives 110 and 88. A following row with another letter gets a default entry and
    // leaves the running total at 110 and 88.
    for (const LinhaCaixaOuro &l : linhas) {
        SubtotalLinha s;
        if (l.tipo1 == QLatin1String("C") || l.tipo1 == QLatin1String("D")) {
            bruto += l.bruto;
            fino += l.fino;
            s = {true, bruto, fino};
        }
        r << s;
    }
    return r;
}

bool LancamentoDeTransito(const QString &codigo, const QString &contaTransito)
{
    // A blank transit account matches nothing. Both sides are trimmed, so " 12 " matches "12".
    return !contaTransito.trimmed().isEmpty() && codigo.trimmed() == contaTransito.trimmed();
}

QString TextoTempo(qint64 milissegundos)
{
    // A negative duration is clamped to 0 and shows as 00:00:00. For example, 3,725,000 ms reads
    // 01:02:05.
    return QTime(0, 0).addMSecs(int(qMax<qint64>(0, milissegundos))).toString(QStringLiteral("hh:mm:ss"));
}
