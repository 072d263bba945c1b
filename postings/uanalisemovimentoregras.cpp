/*
 * Builds the parameterised SQL of the analysis listings as CondicaoSql text plus bindings, and
 * computes movement totals and loose-entry figures from plain numbers. Each Sql function starts
 * from a base select with the company condition, then appends conditions through the
 * anonymous-namespace helpers. Each helper adds a text fragment and its named parameter together,
 * so text and bindings stay paired. The ordering clause is appended last. The arithmetic returns 0
 * or nothing instead of dividing by zero.
 */
#include "postings/uanalisemovimentoregras.h"

#include "data/ufuncoes.h"
#include "postings/uticketimp.h"

namespace
{

// The cast sorts the numbers of one day numerically, so 9 comes before 10 even if the column
// compares as text.
const QString OrdemAnalises =
    QStringLiteral(" order by a.data, cast(a.idanalize as integer) asc");

// An invalid date becomes a typed null rather than an invalid QDate. A comparison with null
// matches no row, which is why SqlListaAnalises with sempreDatas lists nothing for a missing date.
QVariant valorData(const QDate &data)
{
    return data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDate));
}

// Placeholder names come from the caller because the listings use different ones (dataini/datafin,
// DATA1/DATA2). For example, with a valid dataIni, an invalid dataFin and sempre false, only " and
// a.data >= :dataini" and its binding are added.
void limitesData(CondicaoSql &c, const QDate &dataIni, const QDate &dataFin, const QString &ini,
                 const QString &fin, bool sempre = false)
{
    if (sempre || dataIni.isValid()) {
        c.texto += QStringLiteral(" and a.data >= :%1").arg(ini);
        c.parametros << qMakePair(QLatin1Char(':') + ini, valorData(dataIni));
    }
    if (sempre || dataFin.isValid()) {
        c.texto += QStringLiteral(" and a.data <= :%1").arg(fin);
        c.parametros << qMakePair(QLatin1Char(':') + fin, valorData(dataFin));
    }
}

// The melted-gold condition of the movement: 'N' lists melted gold only.
void condicaoFundido(CondicaoSql &c, const QString &prefixo, const QString &mostraAvulso)
{
    // Only an exact "N" lists melted gold. Any other value, including an empty one, takes the
    // other branch, which keeps every row except consultations.
    if (mostraAvulso == QLatin1String("N")) {
        c.texto += QStringLiteral(" and %1fundido = :fundido").arg(prefixo);
        c.parametros << qMakePair(QStringLiteral(":fundido"), QVariant(AnaliseFundida));
    } else {
        c.texto += QStringLiteral(" and %1fundido <> :fundido").arg(prefixo);
        c.parametros << qMakePair(QStringLiteral(":fundido"), QVariant(AnaliseConsulta));
    }
}

// The prefix is empty when the query does not alias its table. The comparison with "GERAL" is
// exact, so any other text, differing case included, becomes a filter.
void condicaoSiteCliente(CondicaoSql &c, const QString &prefixo, const FiltroMovimentoAnalise &f)
{
    if (f.garimpo != FiltroGeralAnalise) {
        c.texto += QStringLiteral(" AND %1GARIMPO = :GARIMPO").arg(prefixo);
        c.parametros << qMakePair(QStringLiteral(":GARIMPO"), QVariant(f.garimpo));
    }
    if (f.cliente != FiltroGeralAnalise) {
        c.texto += QStringLiteral(" AND %1CLIENTE = :CLIENTE").arg(prefixo);
        c.parametros << qMakePair(QStringLiteral(":CLIENTE"), QVariant(f.cliente));
    }
}

// A zero divisor gives 0, so rows without a price or weight add nothing instead of producing
// infinity or NaN.
double divide(double a, double b)
{
    return b == 0 ? 0.0 : a / b;
}

} // namespace

CondicaoSql SqlListaAnalises(const QString &codEmpresa, const QDate &dataIni,
                             const QDate &dataFin, bool sempreDatas)
{
    CondicaoSql c;
    c.texto = SqlAnaliseOuro +
              QStringLiteral("where a.codempresa = :codempresa and a.fundido <> :fundido");
    c.parametros = {{QStringLiteral(":codempresa"), codEmpresa},
                    {QStringLiteral(":fundido"), AnaliseConsulta}};
    // With sempreDatas both bounds are always added, an invalid date binding null; otherwise only
    // valid dates add a DATA1/DATA2 bound.
    if (sempreDatas)
        limitesData(c, dataIni, dataFin, QStringLiteral("dataini"), QStringLiteral("datafin"),
                    true);
    else
        limitesData(c, dataIni, dataFin, QStringLiteral("DATA1"), QStringLiteral("DATA2"));
    c.texto += OrdemAnalises;
    return c;
}

CondicaoSql SqlMovimentoAnalise(const FiltroMovimentoAnalise &f)
{
    CondicaoSql c;
    c.texto = SqlAnaliseOuro + QStringLiteral("where a.codempresa = :codempresa");
    c.parametros = {{QStringLiteral(":codempresa"), f.codEmpresa}};
    condicaoFundido(c, QStringLiteral("a."), f.mostraAvulsoFechamento);
    limitesData(c, f.dataIni, f.dataFin, QStringLiteral("dataini"), QStringLiteral("datafin"));
    condicaoSiteCliente(c, QStringLiteral("a."), f);
    c.texto += OrdemAnalises;
    return c;
}

CondicaoSql SqlAnaliseSemCotacao(const FiltroMovimentoAnalise &f)
{
    CondicaoSql c;
    c.texto = QStringLiteral("select data, count(*) as qtd from analizeouro "
                             "where codempresa = :codempresa");
    c.parametros = {{QStringLiteral(":codempresa"), f.codEmpresa}};
    condicaoFundido(c, QString(), f.mostraAvulsoFechamento);
    // Unlike limitesData, both bounds are always added here and bound exactly as given.
    c.texto += QStringLiteral(" and data >= :dataini and data <= :datafin");
    c.parametros << qMakePair(QStringLiteral(":dataini"), QVariant(f.dataIni))
                 << qMakePair(QStringLiteral(":datafin"), QVariant(f.dataFin));
    condicaoSiteCliente(c, QString(), f);
    // coalesce counts a null price the same as a zero price. Grouping gives one row per date, with
    // its count in qtd.
    c.texto += QStringLiteral(" and coalesce(precofino, 0) = 0 group by data order by data");
    return c;
}

QString MensagemSemCotacao(const QList<QDate> &datas)
{
    QString texto = QStringLiteral("Lançamentos sem cotação");
    // Each date goes on its own line below the heading; an empty list yields the heading alone.
    for (const QDate &d : datas)
        texto += QStringLiteral("\nData: ") + FormataData(d);
    return texto;
}

CondicaoSql SqlAnalisesApagadas(const FiltroAnaliseApagada &f)
{
    CondicaoSql c;
    c.texto = QStringLiteral(
        "select a.codempresa, a.idanalize, a.horario, a.data, a.pesoreal, a.pesoseco, "
        "a.pesomolhado, coalesce(a.precograma, (a.totalpago / nullif(a.pesoreal, 0))) "
        "as precograma, a.totalpago, a.precomil, a.cliente, a.garimpo, a.codusuario, a.teor, "
        "a.pesofino, a.precofino, coalesce(a.fundido, 0) as fundido, a.precofechamento, "
        "b.usuario, c.usuario as usuarioapagou, a.codusuarioapagou, a.dataapagou, "
        "a.horarioapagou "
        "from analizeouro_apagados a "
        "left outer join usuario b on (a.codempresa = b.codempresa "
        "and a.codusuario = b.codusuario) "
        "left outer join usuario c on (a.codempresa = c.codempresa "
        "and a.codusuarioapagou = c.codusuario) "
        "where a.codempresa = :codempresa and a.fundido <> :fundido");
    c.parametros = {{QStringLiteral(":codempresa"), f.codEmpresa},
                    {QStringLiteral(":fundido"), AnaliseConsulta}};
    // An empty user code adds no condition, so deletions by any user are listed.
    if (!f.codUsuarioApagou.isEmpty()) {
        c.texto += QStringLiteral(" and a.codusuarioapagou = :codusuarioapagou");
        c.parametros << qMakePair(QStringLiteral(":codusuarioapagou"),
                                  QVariant(f.codUsuarioApagou));
    }
    limitesData(c, f.dataIni, f.dataFin, QStringLiteral("dataini"), QStringLiteral("datafin"));
    c.texto += OrdemAnalises;
    return c;
}

std::optional<TotaisMovimento> TotaisMovimentoAnalise(const QList<LinhaTotalAnalise> &linhas,
                                                      bool cotacao)
{
    // An empty list gives nothing, so the caller can keep the boxes' previous values.
    if (linhas.isEmpty())
        return std::nullopt;
    double p = 0, v = 0, f = 0, finoCotado = 0;
    for (const LinhaTotalAnalise &l : linhas) {
        p += l.pesoReal;
        v += l.totalPago;
        f += l.pesoFino;
        // Each analysis at its own day's price, so that several prices do not drift.
        finoCotado += divide(l.totalPago, l.precoFino);
    }
    TotaisMovimento t;
    t.finoMedio = divide(v, f);
    t.pesoTotal = p;
    t.totalPago = v;
    // With a single row its own purity and F are used, whatever cotacao is. With several rows,
    // purity is F/P*100: P 10 and 20 with F 8 and 15 gives 23/30*100 = 76.67. With cotacao, rows
    // paying 2400 at price 300 and 3000 at price 0 give a total fine of 8 + 0 = 8.
    if (linhas.size() == 1) {
        t.teorMedio = linhas.first().teor;
        t.totalFino = f;
    } else {
        t.teorMedio = divide(f, p) * 100;
        t.totalFino = cotacao ? finoCotado : f;
    }
    return t;
}

double TotalPagoAvulso(double precoFino, double pesoReal)
{
    return precoFino * pesoReal;
}

std::optional<double> FinoAvulso(double totalPago, double precoMil)
{
    // Both values must be positive; 0 or a negative value gives nothing rather than a division.
    if (totalPago > 0 && precoMil > 0)
        return totalPago / precoMil;
    return std::nullopt;
}

std::optional<double> TeorAvulso(double pesoSeco, double pesoLiquido,
                                 const IndicesPureza &indices)
{
    // Both weights must be positive; otherwise nothing, so the caller keeps its purity.
    if (pesoSeco > 0 && pesoLiquido > 0)
        return pesoLiquido / pesoSeco * indices.indice1 - indices.indice2;
    return std::nullopt;
}
