/*
 * Computes the cash front panel's figures from CONTA rows, apart from the widgets. CondicaoCaixa
 * builds the bound conditions of the cash books (company, ids other than '0', TIPO4 'C', and
 * optionally money only and the remittance codes), and comData adds a date comparison to them.
 * LerFigurasCaixa reads the day's figures in one statement and the balance brought forward in a
 * second pass, and TextosFigurasCaixa turns them into label texts. The rest builds the list
 * statement, derives the average closing quote from the previous days, stores the closing price
 * with an audit row after commit, and computes ticket amounts.
 */
#include "postings/ufrentecaixaregras.h"

#include "data/alteracaoregistro.h"
#include "data/consultasql.h"
#include "data/uauditoria.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usomalancamentos.h"

#include <QSqlError>
#include <QSqlQuery>

namespace
{

// Every cash condition excludes the rows whose id is '0'.
const QString kConta = QStringLiteral("a.idconta <> '0'");

QString parametro(const char *nome)
{
    // Trimmed, so values padded in the parameters row still compare and bind as plain codes.
    return DM->qrParametros.asString(QLatin1String(nome)).trimmed();
}

// Runs a sum statement with named parameters and answers its first row.
QSqlQuery somar(const QString &sql, const ParametrosSql &parametros)
{
    QSqlQuery q = ExecutarConsulta(DM->Con, sql, parametros);
    // An aggregate statement without "group by" yields exactly one row, so after this step
    // value(n) reads it.
    q.next();
    return q;
}

// Ticket and closing rows of one account on one day: the (CODIGO, DATA) index. The
// account's parameter is named `nome`, so that two such conditions go in one statement.
CondicaoSql contaDoDia(const QString &conta, const QDate &data,
                       const QString &nome = QStringLiteral(":conta"))
{
    // Only the account's parameter name varies; :emp and :data keep fixed names, so two conditions
    // in one statement bind the same company and date. For example, contaDoDia(c, d,
    // ":fechamento") gives "... a.codigo = :fechamento ...".
    return {QStringLiteral("a.codempresa = :emp and a.codigo = ") + nome +
                QStringLiteral(" and a.data = :data and ") + kConta +
                QStringLiteral(" and a.tipo2 = 'R' and a.tipo3 = 'C'"),
            {{QStringLiteral(":emp"), CodEmpresa}, {nome, conta}, {QStringLiteral(":data"), data}}};
}

double valorFechado(const QDate &data)
{
    // The credits (TIPO1 'C') of the closing account on the day.
    const CondicaoSql c = contaDoDia(parametro("CONTA_FECHAMEMENTO"), data);
    return somar(QStringLiteral("select coalesce(sum(a.valor), 0) from conta a where ") +
                     c.texto + QStringLiteral(" and a.tipo1 = 'C'"),
                 c.parametros)
        .value(0)
        .toDouble();
}

// Before the day, the stored totals can answer; the day itself comes through the date index.
CondicaoLancamentos comData(CondicaoLancamentos c, const QString &comparacao, const QDate &data)
{
    // Adds ":data" even when the date is invalid; only a strict "<" on a valid date lets the
    // stored totals answer for the rows before it.
    c.texto += QStringLiteral(" and a.data ") + comparacao + QStringLiteral(" :data");
    c.parametros.append({QStringLiteral(":data"), data});
    c.totais.usar = comparacao == QLatin1String("<") && data.isValid();
    c.totais.antes = data;
    return c;
}

} // namespace

FiltroCaixa FiltroCaixaParametros()
{
    FiltroCaixa f;
    f.codEmpresa = CodEmpresa;
    // Money only when the parameter reads exactly "N"; any other value shows gold as well.
    f.somenteDinheiro = parametro("MOSTRAOURO_CAIXA_DH") == QLatin1String("N");
    const QString nome = QStringLiteral("CONTA_REMESSSA_OURO");
    // The untrimmed text is parsed, and the parameter's name goes along so an error can name it.
    f.remessa = ListaCodigos(DM->qrParametros.asString(nome), nome);
    return f;
}

CondicaoLancamentos CondicaoCaixa(const FiltroCaixa &filtro)
{
    // The collation compares without case; the cash books take exactly 'C'.
    CondicaoLancamentos c;
    // The row condition has the id test; the stored totals' keys below have only the company and
    // TIPO4.
    c.texto = QStringLiteral("a.codempresa = :emp and ") + kConta +
              QStringLiteral(" and a.tipo4 collate WIN1252 = 'C'");
    c.parametros = {{QStringLiteral(":emp"), filtro.codEmpresa}};
    c.totais.chaves = {QStringLiteral("a.codempresa = :emp and a.tipo4 collate WIN1252 = 'C'"),
                       c.parametros};
    // Each extra condition goes into both the row text and the totals' keys, so the totals and the
    // rows count the same postings.
    const auto mais = [&c](const CondicaoSql &k) {
        c.texto += QStringLiteral(" and ") + k.texto;
        c.parametros += k.parametros;
        c.totais.chaves.texto += QStringLiteral(" and ") + k.texto;
        c.totais.chaves.parametros += k.parametros;
    };
    if (filtro.somenteDinheiro)
        mais({QStringLiteral("a.tipo2 = 'R'"), {}});
    if (!filtro.remessa.isEmpty())
        mais(CondicaoListaCodigos(QStringLiteral("a.codigo"), filtro.remessa,
                                  QStringLiteral("remessa"), true));
    return c;
}

CondicaoLancamentos CondicaoCaixaAntes(const FiltroCaixa &filtro, const QDate &data)
{
    return comData(CondicaoCaixa(filtro), QStringLiteral("<"), data);
}

FigurasCaixa LerFigurasCaixa(const QDate &data)
{
    FigurasCaixa f;
    // The ticket account's day, the closing account's credits and the cash book's day in one
    // statement (each a round trip on a network); the cash book's day through the date
    // index. Retention over rows whose values or fine sum to 0 has no value: 0, never a
    // failure.
    const CondicaoSql t = contaDoDia(parametro("CONTA_TICKET"), data);
    // Named ":fechamento" so it can sit beside the ticket account's ":conta" in one statement.
    const CondicaoSql fechado =
        contaDoDia(parametro("CONTA_FECHAMEMENTO"), data, QStringLiteral(":fechamento"));
    const CondicaoLancamentos caixa = CondicaoCaixa(FiltroCaixaParametros());
    // "=" makes comData leave the stored totals off, so the day is summed through the date index.
    const CondicaoLancamentos dia = comData(caixa, QStringLiteral("="), data);
    // The cash book's day, one kind of posting: exactly 'C' or 'D', as the cash books take.
    const auto doDia = [&dia](const char *tipo1) {
        return QStringLiteral("(select coalesce(sum(a.valor), 0) from conta a where ") + dia.texto +
               QStringLiteral(" and a.tipo1 collate WIN1252 = '") + QLatin1String(tipo1) +
               QStringLiteral("')");
    };
    ParametrosSql parametros = t.parametros;
    parametros.append({QStringLiteral(":fechamento"), parametro("CONTA_FECHAMEMENTO")});
    parametros += dia.parametros; // :emp and :data again, of the same values
    // The outer rows are the ticket account's day. Columns 0 to 6: fine, gross and value bought,
    // retention, value closed, credits and debits. Retention is (sum of quote x fine minus value)
    // divided by the average price (value / fine). For example, fine 10, value 1000 and quote 110
    // give (1100 - 1000) / 100 = 1. nullif turns a zero divisor into null, and coalesce then gives
    // 0.
    QSqlQuery q = somar(
        QStringLiteral("select coalesce(sum(a.fino), 0), coalesce(sum(a.bruto), 0), "
                       "coalesce(sum(a.valor), 0), "
                       "coalesce((sum(a.cotacao * a.fino) - sum(a.valor)) / "
                       "nullif(sum(a.valor) / nullif(sum(a.fino), 0), 0), 0), "
                       "(select coalesce(sum(a.valor), 0) from conta a where ") +
            fechado.texto + QStringLiteral(" and a.tipo1 = 'C'), ") + doDia("C") +
            QStringLiteral(", ") + doDia("D") + QStringLiteral(" from conta a where ") + t.texto,
        parametros);
    // These indexes must follow the order of the select list.
    f.comprado = q.value(0).toDouble();
    f.compradoBruto = q.value(1).toDouble();
    f.valorGasto = q.value(2).toDouble();
    f.retencao = q.value(3).toDouble();
    f.valorFechado = q.value(4).toDouble();
    f.creditos = q.value(5).toDouble();
    f.debitos = q.value(6).toDouble();
    const double preco = DM->qrParametros.asFloat(QStringLiteral("PRECO_FECHAMENTO"));
    // For example, 5000 closed at a price of 250 is 20 of fine; a price of 0 or below gives 0.
    f.finoFechado = preco > 0 ? f.valorFechado / preco : 0;
    f.temCompra = f.comprado > 0 && f.compradoBruto > 0;
    if (f.temCompra) {
        // For example, fine 7.5 over gross 10 is 75; 1500 spent over gross 10 is 150 per gram.
        f.teorMedio = f.comprado / f.compradoBruto * 100;
        f.mediaGrama = f.valorGasto / f.compradoBruto;
    }

    // The whole ledger before the day in one pass.
    f.saldoAnterior =
        SaldoAssinado(SomaLancamentos(comData(caixa, QStringLiteral("<"), data))).valor;
    // The day's credits add to the balance and its debits subtract from it.
    f.saldo = f.saldoAnterior + f.creditos - f.debitos;
    return f;
}

QList<TextoFigura> TextosFigurasCaixa(const FigurasCaixa &f)
{
    // Money in two decimals, fine and purity in four.
    const QString dois = QStringLiteral("###,###,##0.00");
    const QString quatro = QStringLiteral("###,###,##0.0000");
    // Shown for purity and price per gram when temCompra is false.
    const QString nada = QStringLiteral("0,00");
    return {
        {QStringLiteral("lbsaldoanterior"), FormatFloat(dois, f.saldoAnterior)},
        {QStringLiteral("lbdebitos"), FormatFloat(dois, f.debitos)},
        {QStringLiteral("lbcreditos"), FormatFloat(dois, f.creditos)},
        {QStringLiteral("lbsaldo"), FormatFloat(dois, f.saldo)},
        {QStringLiteral("lbvalorfechado"), FormatFloat(dois, f.valorFechado)},
        {QStringLiteral("lbfinofechado"), FormatFloat(quatro, f.finoFechado)},
        {QStringLiteral("lbcomprado"), FormatFloat(quatro, f.comprado)},
        {QStringLiteral("lbcompradobruto"), FormatFloat(quatro, f.compradoBruto)},
        {QStringLiteral("lbteormedio"), f.temCompra ? FormatFloat(quatro, f.teorMedio) : nada},
        {QStringLiteral("lbvalorgasto"), FormatFloat(dois, f.valorGasto)},
        {QStringLiteral("lbmediagrama"), f.temCompra ? FormatFloat(dois, f.mediaGrama) : nada},
        {QStringLiteral("lbretencao"), FormatFloat(quatro, f.retencao)},
    };
}

QString TextoCotacaoCaixa(double cotacao)
{
    return FormatFloat(QStringLiteral("###,###,##0.00"), cotacao);
}

CondicaoSql SqlListaCaixa(const FiltroCaixa &filtro, const QDate &data)
{
    FiltroCaixa dinheiro = filtro;
    // The filter is copied, so the caller's filter keeps its own somenteDinheiro.
    dinheiro.somenteDinheiro = true; // the list shows money postings only
    const CondicaoSql c = comData(CondicaoCaixa(dinheiro), QStringLiteral("="), data);
    CondicaoSql sql;
    // An empty or null history shows the bound :padrao text. Debits come out negative in "debito",
    // and fine is signed by TIPO1. The id is ordered as a number, so '10' sorts after '9'.
    sql.texto =
        QStringLiteral(
            "select a.idconta, a.cotacao, a.codempresa, a.data, "
            "case when coalesce(a.historico, '') = '' then cast(:padrao as varchar(100)) "
            "else a.historico end as historico, "
            "a.codigo, a.tipo1, a.tipo2, a.tipo3, a.tipo4, coalesce(a.valor, 0) as valor, "
            "case when a.tipo1 = 'D' then -coalesce(a.valor, 0) else 0 end as debito, "
            "case when a.tipo1 = 'C' then coalesce(a.valor, 0) else 0 end as credito, "
            "case when a.tipo1 = 'D' then -coalesce(a.fino, 0) else coalesce(a.fino, 0) end "
            "as fino, "
            "coalesce(a.teor, 0) as teor, coalesce(a.bruto, 0) as bruto, "
            "coalesce(a.mil, 0) as mil, p.nome, u.usuario "
            "from conta a "
            "left join pessoas p on p.codpessoa = a.codigo and p.codempresa = a.codempresa "
            "left join usuario u on u.codusuario = a.codusuario and u.codempresa = a.codempresa "
            "where ") +
        c.texto + QStringLiteral(" order by a.data, cast(a.idconta as bigint)");
    sql.parametros = c.parametros;
    // Bound after the filter's parameters, so it cannot collide with them.
    sql.parametros.append({QStringLiteral(":padrao"), QStringLiteral("Histórico padrão")});
    return sql;
}

double CotacaoMediaDia(const QDate &data)
{
    const CondicaoSql c = contaDoDia(parametro("CONTA_FECHAMEMENTO"), data);
    QSqlQuery q = somar(QStringLiteral("select coalesce(sum(a.mil), 0), count(*) from conta a "
                                       "where ") +
                            c.texto + QStringLiteral(" and a.tipo1 = 'C'"),
                        c.parametros);
    const double soma = q.value(0).toDouble();
    const int qtd = q.value(1).toInt();
    // With no closings, qtd is 0 and soma is 0 through coalesce. For example, MIL 250 and 260
    // average to 255.
    return qtd > 0 ? soma / qtd : soma;
}

CotacaoMedia CalcularCotacaoMedia(double saldoAnterior, double cotacaoAnterior,
                                  double saldoAtual, double cotacaoAtual)
{
    CotacaoMedia m;
    m.saldoAnterior = saldoAnterior;
    m.cotacaoAnterior = cotacaoAnterior;
    m.saldoAtual = saldoAtual;
    m.cotacaoAtual = cotacaoAtual;
    // A quantity counts only when both its balance and its quote are above 0; otherwise it stays
    // 0.
    if (saldoAnterior > 0 && cotacaoAnterior > 0)
        m.quantidadeAnterior = saldoAnterior / cotacaoAnterior;
    if (saldoAtual > 0 && cotacaoAtual > 0)
        m.quantidadeAtual = saldoAtual / cotacaoAtual;
    m.saldoTotal = saldoAtual + saldoAnterior;
    m.qtdTotal = m.quantidadeAtual + m.quantidadeAnterior;
    // A weighted average: 1000 at 250 is 4 and 520 at 260 is 2, so 1520 / 6 is about 253.33.
    // Without a positive total the current quote is used, then the previous one, and otherwise 0.
    if (m.saldoTotal > 0 && m.qtdTotal > 0)
        m.media = m.saldoTotal / m.qtdTotal;
    else if (cotacaoAtual > 0)
        m.media = cotacaoAtual;
    else if (cotacaoAnterior > 0)
        m.media = cotacaoAnterior;
    return m;
}

CotacaoMedia LerCotacaoMedia(const QDate &data)
{
    // The money balance brought forward, whatever MOSTRAOURO_CAIXA_DH says.
    FiltroCaixa filtro = FiltroCaixaParametros();
    // Forced after reading the parameters, so MOSTRAOURO_CAIXA_DH has no effect on this balance.
    filtro.somenteDinheiro = true;
    const double saldoAnterior =
        SaldoAssinado(SomaLancamentos(CondicaoCaixaAntes(filtro, data)))
            .valor;
    double cotacaoAnterior = 0;
    // Calendar days, nearest first; the loop stops at the first day average above 0. If none of
    // the six days has one, the value is 0.
    for (int dias = 1; dias <= 6; ++dias) {
        cotacaoAnterior = CotacaoMediaDia(data.addDays(-dias));
        if (cotacaoAnterior > 0)
            break;
    }
    // The value closed on the day is the current balance.
    return CalcularCotacaoMedia(saldoAnterior, cotacaoAnterior, valorFechado(data),
                                CotacaoMediaDia(data));
}

void GravarPrecoFechamento(double preco)
{
    const QString coluna = QStringLiteral("PRECO_FECHAMENTO");
    // The column keeps four decimals: the audit tells what was stored.
    const double novo = Arredonda(preco, 4);
    // Read before the update, so the audit row gets the value that was stored before.
    const QVariant antigo = DM->qrParametros.value(coluna);
    SaveTransaction save;
    const QSqlQuery q = ExecutarSql(
        DM->Con, QStringLiteral("update parametros set preco_fechamento = ? where codempresa = ?"),
        {novo, CodEmpresa});
    // No parameters row for the company: the throw happens before commit, so the after-commit step
    // never runs.
    if (q.numRowsAffected() == 0)
        throw DatabaseError(QStringLiteral("Parâmetros da empresa não cadastrados"));
    // Captured by value because it runs later. Only after the commit is the audit written and the
    // parameters read again, so later reads see the new price.
    save.afterCommit([coluna, novo, antigo] {
        GravarAuditoriaAlteracao(AlteracaoRegistro().campo(coluna, novo, antigo),
                                 QStringLiteral("PARAMETROS"), QStringLiteral("ALTERACAO"));
        DM->qrParametros.refresh();
    });
    save.commit();
}

ValoresTicket CalcularTicket(double bruto, double grama, double mil)
{
    ValoresTicket t;
    // Written as a negation so a NaN input is rejected as well.
    if (!(bruto > 0 && grama > 0 && mil > 0))
        return t;
    t.valido = true;
    // The figures keep the decimals their fields show; the fine follows the shown purity.
    t.teor = Arredonda(grama / mil * 100, 4);
    // The fine uses the rounded purity, so it matches the purity the field shows. For example,
    // gross 10, gram 150 and mil 200 give purity 75, fine 7.5 and 1500 to pay.
    t.fino = Arredonda(bruto * t.teor / 100, 4);
    t.totalPagar = Arredonda(bruto * grama, 2);
    return t;
}
