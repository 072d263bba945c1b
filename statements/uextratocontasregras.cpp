/*
 * Builds the SQL text of three statement kinds from line lists joined with newlines, all reading
 * CONTA with the same person and user joins. It also composes the PDF base path and lays out the
 * 22-column header row of the employee report. CalculaEntradaOuro and CalculaFicha walk rows that
 * were already read, in order. Each one collects totals and writes a per-row output with running
 * subtotals, without touching the database.
 */
#include "statements/uextratocontasregras.h"

#include <QDir>

namespace
{
// Both joins also match the company, so a code registered in another company brings no name. Being
// LEFT joins, postings without a person or user still come back, with null names.
const QString JoinNomes = QStringLiteral(
    " LEFT JOIN PESSOAS F ON F.CODPESSOA = A.CODIGO AND F.CODEMPRESA = A.CODEMPRESA\n"
    " LEFT JOIN USUARIO G ON G.CODUSUARIO = A.CODUSUARIO AND G.CODEMPRESA = A.CODEMPRESA");

// An exact, case-sensitive match: any other TIPO1, including an empty or lower-case one, is
// neither a credit nor a debit.
bool credito(const QString &tipo1)
{
    return tipo1 == QLatin1String("C");
}
bool debito(const QString &tipo1)
{
    return tipo1 == QLatin1String("D");
}
} // namespace

// Amounts are coalesced to 0. SUBTOTALR and SUBTOTALO are zeros cast to DOUBLE PRECISION, so the
// columns exist with a floating type before running values are written into the rows.
QString MontaSqlContaFuncionario()
{
    return QStringList{
        QStringLiteral(" SELECT A.IDCONTA,A.CODEMPRESA,A.DATA,"),
        QStringLiteral(" COALESCE(A.HISTORICO,'Histórico padrão') AS HISTORICO,A.CODIGO,"),
        QStringLiteral(" A.TIPO1,A.TIPO2,A.TIPO3,A.TIPO4,"),
        QStringLiteral(" COALESCE(A.VALOR,0) AS VALOR,COALESCE(A.FINO,0) AS FINO,"),
        QStringLiteral(" COALESCE(A.BRUTO,0) AS BRUTO,COALESCE(A.MIL,0) AS MIL,"),
        QStringLiteral(" COALESCE(A.TEOR,0) AS TEOR,A.SUBTOTAL,"),
        QStringLiteral(" F.NOME AS NOME, G.USUARIO AS USUARIO,"),
        QStringLiteral(" CAST(0 AS DOUBLE PRECISION) AS SUBTOTALR,"),
        QStringLiteral(" CAST(0 AS DOUBLE PRECISION) AS SUBTOTALO"),
        QStringLiteral(" FROM CONTA A"),
        JoinNomes,
    }
        .join(QLatin1Char('\n'));
}

// Here VALOR, FINO and BRUTO are not coalesced, so a null amount stays null.
QString MontaSqlContaDespesa()
{
    return QStringList{
        QStringLiteral(" SELECT A.CODEMPRESA,A.IDCONTA,A.DATA,"),
        QStringLiteral(" COALESCE(A.HISTORICO,'Histórico padrão') AS HISTORICO,"),
        QStringLiteral(" A.CODIGO,A.TIPO1,A.TIPO2,A.TIPO3,A.TIPO4,A.VALOR,A.FINO,"),
        QStringLiteral(" A.BRUTO,COALESCE(A.MIL,0) AS MIL,COALESCE(A.TEOR,0) AS TEOR,"),
        QStringLiteral(" F.NOME AS NOME, G.USUARIO AS USUARIO"),
        QStringLiteral(" FROM CONTA A"),
        JoinNomes,
    }
        .join(QLatin1Char('\n'));
}

QString MontaSqlEntradaOuro()
{
    // A debit is negated and a credit kept. Any other TIPO1 falls outside the CASE, which has no
    // ELSE, so the column is null. For example, VALOR 50 with TIPO1 'D' gives -50. Each piece ends
    // with its own comma.
    const auto assinado = [](const char *campo) {
        return QStringLiteral(" CASE WHEN A.TIPO1 = 'D' THEN COALESCE(-A.%1,0) WHEN A.TIPO1 = 'C'"
                              " THEN COALESCE(A.%1,0) END AS %1,")
            .arg(QLatin1String(campo));
    };
    return QStringList{
        QStringLiteral(" SELECT A.CODEMPRESA,A.IDCONTA,A.DATA,"),
        QStringLiteral(" COALESCE(A.HISTORICO,'Histórico padrão') AS HISTORICO,A.CODIGO,"),
        QStringLiteral(" A.TIPO1,A.TIPO2,A.TIPO3,A.TIPO4,"),
        assinado("VALOR"),
        assinado("FINO"),
        assinado("BRUTO"),
        QStringLiteral(" COALESCE(A.MIL,0) AS MIL,COALESCE(A.TEOR,0) AS TEOR,"),
        QStringLiteral(" F.NOME AS NOME, G.USUARIO AS USUARIO"),
        QStringLiteral(" FROM CONTA A"),
        JoinNomes,
    }
        .join(QLatin1Char('\n'));
}

QString BasePDFExtrato(const QString &pasta, const QString &prefixo, const QString &codigo)
{
    // The code is trimmed and glued to the prefix without a separator, then joined to the folder:
    // "pdf", "Func" and " 12 " give "pdf/Func12".
    return QDir(pasta).filePath(prefixo + codigo.trimmed());
}

QStringList CamposTempRel()
{
    // Five fixed columns plus TEXTO1 to TEXTO17 make 22. Their order fixes the indexes that
    // LinhaCabecalhoFuncionario writes.
    QStringList campos = {"NOME", "CODIGO", "DESCRICAO", "DATA1", "DATA2"};
    for (int i = 1; i <= 17; ++i)
        campos << QStringLiteral("TEXTO%1").arg(i);
    return campos;
}

QVariantList LinhaCabecalhoFuncionario(const CabecalhoFuncionario &c)
{
    // All 22 values start null. TEXTOn sits at index 4+n, because TEXTO1 follows DATA2 at index 4;
    // NOME at index 0 stays null.
    QVariantList v(CamposTempRel().size());
    const auto texto = [&v](int n, const QString &valor) { v[4 + n] = valor; };
    v[1] = c.codigo;
    v[2] = c.nome;
    texto(1, QStringLiteral("Funcionário:"));
    texto(4, QStringLiteral(" - "));
    texto(5, QStringLiteral("Endereco:"));
    texto(7, c.endereco);
    texto(8, c.bairro);
    texto(9, c.cidade);
    texto(10, c.estado);
    // TEXTO15 is set to an empty text instead of being left null.
    texto(15, QString());
    texto(11, QStringLiteral("Cidade:"));
    texto(12, QStringLiteral("Bairro:"));
    texto(13, QStringLiteral("UF:"));
    // A date and its caption are written only when the date is valid, so an open end prints
    // neither.
    if (c.inicio.isValid()) {
        v[3] = c.inicio;
        texto(2, QStringLiteral("Data Inicial:"));
    }
    if (c.fim.isValid()) {
        v[4] = c.fim;
        texto(3, QStringLiteral("Data Final:"));
    }
    texto(14, QStringLiteral("Usuario:"));
    texto(6, c.usuario);
    texto(16, QStringLiteral("Extrato de Funcionário"));
    return v;
}

double EntradaOuro::teorMedio() const
{
    // For example, 45 of fine credited over a gross of 60 gives 75; a zero in either gives 0,
    // avoiding division by zero.
    if (creditoFino == 0 || bruto == 0)
        return 0;
    return creditoFino / bruto * 100;
}

double EntradaOuro::percentualLucro() const
{
    // Debits are negative, so a credit of 100 and a debit of -80 give (100 - 80) / 100 * 100 = 20.
    if (creditoFino == 0 || debitoFino == 0)
        return 0;
    return (creditoFino + debitoFino) / creditoFino * 100;
}

EntradaOuro CalculaEntradaOuro(const QList<LinhaEntradaOuro> &linhas, double anteriorFino)
{
    EntradaOuro e;
    e.anteriorFino = anteriorFino;
    // Money runs from zero, while fine starts at the previous fine balance.
    double r = 0, f = anteriorFino;
    e.linhas.reserve(linhas.size());
    for (const LinhaEntradaOuro &l : linhas) {
        EntradaOuro::Linha saida;
        // Rows of any other TIPO1 still get an output line carrying the unchanged running
        // subtotals and null credit and debit.
        if (credito(l.tipo1) || debito(l.tipo1)) {
            r += l.valor;
            f += l.fino;
            // Only money rows (TIPO2 "R") add to valorGasto; bruto adds for every credit or debit.
            if (l.tipo2 == QLatin1String("R"))
                e.valorGasto += l.valor;
            e.bruto += l.bruto;
            if (credito(l.tipo1)) {
                saida.credito = l.fino;
                e.creditoFino += l.fino;
            } else {
                saida.debito = l.fino;
                e.debitoFino += l.fino;
            }
        }
        saida.subtotalR = r;
        saida.subtotalF = f;
        e.linhas << saida;
    }
    return e;
}

// Credits add to periodo and fechado, and debits add to periodo and entregue. With anterior -10, C
// 100 and D -30: periodo is 70, fechado is 100, and entregue goes to -40, shown as 40. That makes
// restante 60.
FichaFornecedor CalculaFicha(const QList<LinhaEntradaOuro> &linhas, double anterior)
{
    FichaFornecedor ficha;
    ficha.anterior = anterior;
    ficha.entregue = anterior;
    double r = 0;
    ficha.linhas.reserve(linhas.size());
    for (const LinhaEntradaOuro &l : linhas) {
        FichaFornecedor::Linha saida;
        if (credito(l.tipo1)) {
            ficha.periodo += l.valor;
            ficha.fechado += l.valor;
            saida.credito = l.valor;
        } else if (debito(l.tipo1)) {
            ficha.entregue += l.valor;
            ficha.periodo += l.valor;
            saida.debito = l.valor;
        }
        // The running subtotal adds every row's value, including rows that are neither C nor D,
        // which periodo skips.
        r += l.valor;
        saida.subtotalR = r;
        ficha.linhas << saida;
    }
    // Only a negative delivered sum has its sign flipped; a positive one is kept.
    if (ficha.entregue < 0)
        ficha.entregue = -ficha.entregue;
    return ficha;
}
