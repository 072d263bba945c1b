#include "data/utotaislancamentos.h"

#include "data/criarbanco.h"
#include "data/schema.h"
#include "data/transacaodireta.h"
#include "data/udm.h"
#include "data/uestatisticasindices.h"
#include "data/ufuncoes.h"
#include "data/ulogerro.h"
#include "platform/env/environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace
{

const QString Octetos = QStringLiteral("cast(%1 as varchar(1) character set octets)");

QString texto(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

void etapa(const char *nome)
{
    if (EtapaTotaisParaTestes)
        EtapaTotaisParaTestes(nome);
}

// The key columns compared as the totals keep them: company and account by the collation (as
// the callers' conditions compare them), the letters byte for byte.
QString grupoChave(const QString &alias)
{
    QStringList g{alias + QStringLiteral(".E"), alias + QStringLiteral(".C")};
    for (int i = 1; i <= 4; ++i)
        g << Octetos.arg(alias + QStringLiteral(".T%1").arg(i));
    return g.join(QStringLiteral(", "));
}

QString chaves(const QString &alias)
{
    QStringList c{alias + QStringLiteral(".E"), alias + QStringLiteral(".C")};
    for (int i = 1; i <= 4; ++i)
        c << QStringLiteral("max(%1.T%2) T%2").arg(alias).arg(i);
    return c.join(QStringLiteral(", "));
}

// The saldo rows at a stretch start, as rows of the differences below: taken away (`ate`,
// with what they hold in SV-SN) or added (`de`).
QString selecaoSaldo(bool guardada)
{
    const QString sinal = guardada ? QStringLiteral("-") : QString();
    const QString guardado =
        guardada ? QStringLiteral("s.VALOR, s.FINO, s.BRUTO, s.LINHAS")
                 : QStringLiteral("cast(0 as double precision), cast(0 as double precision), "
                                  "cast(0 as double precision), cast(0 as bigint)");
    return QStringLiteral("select s.CODEMPRESA E, s.CODIGO C, s.TIPO1 T1, s.TIPO2 T2, "
                          "s.TIPO3 T3, s.TIPO4 T4, %1s.VALOR V, %1s.FINO F, %1s.BRUTO B, "
                          "%1s.LINHAS N, %2 from TOTAIS_SALDO s where s.ATE = ?")
        .arg(sinal, guardado);
}

// A real difference of the sums `coluna` names: doubles summed in another order differ in
// the last bits.
QString diferente(const std::function<QString(const char *)> &coluna)
{
    return QStringLiteral("abs(%1) > 0.0005 or abs(%2) > 0.000005 or abs(%3) > 0.000005 or "
                          "%4 <> 0")
        .arg(coluna("V"), coluna("F"), coluna("B"), coluna("N"));
}

// The rows that differ, by key, between what the saldo rows at `ate` hold and the saldo
// at `de` (invalid: nothing) plus the postings from `de` to `ate`: V-N the difference, SV-SN
// what the rows at `ate` hold. Its parameters are parametrosDiferencas(de, ate).
QString fonteDiferencas(const QDate &de)
{
    QStringList partes;
    if (de.isValid())
        partes << selecaoSaldo(false);
    partes << QStringLiteral("select a.CODEMPRESA E, a.CODIGO C, a.TIPO1 T1, a.TIPO2 T2, "
                             "a.TIPO3 T3, a.TIPO4 T4, coalesce(a.VALOR, 0) V, "
                             "coalesce(a.FINO, 0) F, coalesce(a.BRUTO, 0) B, cast(1 as bigint) N, "
                             "cast(0 as double precision), cast(0 as double precision), "
                             "cast(0 as double precision), cast(0 as bigint) "
                             "from CONTA a where a.IDCONTA <> '0' and ") +
                  (de.isValid() ? QStringLiteral("a.DATA >= ? and ") : QString()) +
                  QStringLiteral("a.DATA < ?");
    partes << selecaoSaldo(true);
    return QStringLiteral("select ") + chaves(QStringLiteral("x")) +
           QStringLiteral(", sum(x.V) V, sum(x.F) F, sum(x.B) B, sum(x.N) N, sum(x.SV) SV, "
                          "sum(x.SF) SF, sum(x.SB) SB, sum(x.SN) SN from (") +
           partes.join(QStringLiteral(" union all ")) +
           QStringLiteral(") x (E, C, T1, T2, T3, T4, V, F, B, N, SV, SF, SB, SN) group by ") +
           grupoChave(QStringLiteral("x")) + QStringLiteral(" having ") +
           diferente([](const char *c) { return QStringLiteral("sum(x.%1)").arg(QLatin1String(c)); });
}

QStringList parametrosDiferencas(const QDate &de, const QDate &ate)
{
    QStringList p;
    if (de.isValid())
        p << texto(de) << texto(de);
    return p << texto(ate) << texto(ate);
}

// Adds the rows of `fonte` (columns E, C, T1-T4, V, F, B, N) to the saldo rows at the
// stretch start `ate` (an SQL expression over the source `d`, or "?" given twice). A row left
// with no postings goes; one of no postings and no amounts is not made.
QString somarAoSaldo(const QString &fonte, const QString &ate)
{
    QStringList chave{QStringLiteral("s.CODEMPRESA is not distinct from d.E"),
                      QStringLiteral("s.CODIGO is not distinct from d.C")};
    for (int i = 1; i <= 4; ++i)
        chave << Octetos.arg(QStringLiteral("s.TIPO%1").arg(i)) +
                     QStringLiteral(" is not distinct from ") +
                     Octetos.arg(QStringLiteral("d.T%1").arg(i));
    return QStringLiteral("merge into TOTAIS_SALDO s using (") + fonte +
           QStringLiteral(") d on s.ATE = ") + ate + QStringLiteral(" and ") +
           chave.join(QStringLiteral(" and ")) +
           QStringLiteral(" when matched and s.LINHAS + d.N = 0 then delete"
                          " when matched then update set VALOR = s.VALOR + d.V, "
                          "FINO = s.FINO + d.F, BRUTO = s.BRUTO + d.B, LINHAS = s.LINHAS + d.N "
                          "when not matched and (") +
           diferente([](const char *c) { return QStringLiteral("d.%1").arg(QLatin1String(c)); }) +
           QStringLiteral(") then insert (CODEMPRESA, CODIGO, TIPO1, TIPO2, TIPO3, TIPO4, ATE, "
                          "VALOR, FINO, BRUTO, LINHAS) values (d.E, d.C, d.T1, d.T2, d.T3, d.T4, ") +
           ate + QStringLiteral(", d.V, d.F, d.B, d.N)");
}

// The dated deltas of `tabela` (TOTAIS_DELTA or TOTAIS_PARCIAL) that meet `onde`, as rows of
// every stretch start after them that meets `trechos` (a condition on t.ATE; empty: all), each
// saldo row once: summed by key and stretch start, then added up by key in stretch order,
// each running sum standing for the stretch starts up to the key's next delta. A key with
// deltas in many stretch starts costs one update per saldo row, and only the grouped deltas
// are sorted, however many stretch starts follow them; the rows come by key, each key's saldo
// rows in stretch order. Parameters: those of `onde`, then those of `trechos`.
QString fonteDobra(const QString &onde, const QString &tabela = QStringLiteral("TOTAIS_DELTA"),
                   const QString &trechos = QString())
{
    QStringList particao{QStringLiteral("y.E"), QStringLiteral("y.C")};
    for (int i = 1; i <= 4; ++i)
        particao << Octetos.arg(QStringLiteral("y.T%1").arg(i));
    const QString janela = QStringLiteral(" over (partition by ") +
                           particao.join(QStringLiteral(", ")) +
                           QStringLiteral(" order by y.M)");
    QStringList acumulados;
    for (const char *c : {"V", "F", "B", "N"})
        acumulados << QStringLiteral("sum(y.%1)").arg(QLatin1String(c)) + janela +
                          QStringLiteral(" %1").arg(QLatin1String(c));
    return QStringLiteral("select g.E, g.C, g.T1, g.T2, g.T3, g.T4, t.ATE A, g.V, g.F, g.B, g.N "
                          "from (select y.E, y.C, y.T1, y.T2, y.T3, y.T4, y.M, ") +
           acumulados.join(QStringLiteral(", ")) + QStringLiteral(", lead(y.M)") + janela +
           QStringLiteral(" P from (select ") + chaves(QStringLiteral("x")) +
           QStringLiteral(", x.M, sum(x.V) V, sum(x.F) F, sum(x.B) B, sum(x.N) N from "
                          "(select CODEMPRESA E, CODIGO C, TIPO1 T1, TIPO2 T2, TIPO3 T3, TIPO4 T4, "
                          "MES M, VALOR V, FINO F, BRUTO B, LINHAS N from ") +
           tabela + QStringLiteral(" where MES is not null and ") + onde +
           QStringLiteral(") x group by ") + grupoChave(QStringLiteral("x")) +
           QStringLiteral(", x.M) y) g left join TOTAIS_TRECHO t on t.ATE > g.M and "
                          "t.ATE <= coalesce(g.P, date '9999-12-31')") +
           (trechos.isEmpty() ? QString() : QStringLiteral(" and ") + trechos) +
           QStringLiteral(" where t.ATE is not null");
}

// The deltas of TOTAIS_DELTA that meet `onde`, as rows of every stretch start from `desde` on
// after them, each saldo row once: the deltas dated before `desde` count for every one of
// those alike, so they are summed by key alone, the others by key and stretch; then each group
// is joined to the stretch starts after it and summed by key and stretch start. The windows
// of fonteDobra cost far more per row on this engine, and here each group meets a handful of
// stretch starts at most. Parameters: `desde`, then those of `onde`.
QString fonteAdiantamento(const QString &onde)
{
    return QStringLiteral("select ") + chaves(QStringLiteral("g")) +
           QStringLiteral(", t.ATE A, sum(g.V) V, sum(g.F) F, sum(g.B) B, sum(g.N) N from "
                          "(select ") +
           chaves(QStringLiteral("x")) +
           QStringLiteral(", x.M, sum(x.V) V, sum(x.F) F, sum(x.B) B, sum(x.N) N from (select "
                          "CODEMPRESA E, CODIGO C, TIPO1 T1, TIPO2 T2, TIPO3 T3, TIPO4 T4, "
                          "maxvalue(MES, cast(? as date) - 1) M, VALOR V, FINO F, BRUTO B, "
                          "LINHAS N from TOTAIS_DELTA where MES is not null and ") +
           onde + QStringLiteral(") x group by ") + grupoChave(QStringLiteral("x")) +
           QStringLiteral(", x.M) g join TOTAIS_TRECHO t on t.ATE > g.M group by ") +
           grupoChave(QStringLiteral("g")) + QStringLiteral(", t.ATE");
}

// The stretch start from which a fold's first pass merges the deltas (see
// OperacaoTotais::adiantarContas): the first of this month, where the sums of these days read.
QDate InicioDoAdiantamento(const QDate &hoje)
{
    return InicioDoMes(hoje);
}

// The accounts a fold's step takes: a run of codes in the collation's order, or the null code;
// with `limite`, only the deltas of the transactions numbered below it (those that started
// before the fold), so that a fold under steady posting ends.
struct ContasDoPasso {
    bool nulo = false;
    QString de, ate;
    QString limite;

    QString onde() const
    {
        QString o = nulo ? QStringLiteral("CODIGO is null")
                         : QStringLiteral("CODIGO >= ? and CODIGO <= ?");
        if (!limite.isEmpty())
            o += QStringLiteral(" and RDB$RECORD_VERSION < ?");
        return o;
    }
    QStringList parametros() const
    {
        QStringList p = nulo ? QStringList() : QStringList{de, ate};
        if (!limite.isEmpty())
            p << limite;
        return p;
    }
};

// The waiting deltas of an account: how many, and the stretch start of the oldest dated one
// (invalid: undated only).
struct PendenteDobra {
    QVariant conta;
    qint64 deltas = 0;
    QDate maisAntigo;
};

// Takes from the front of `fila` the accounts of one step of about `linhas` merged rows (an
// account's deltas times the stretch starts after its oldest; one account at least); the
// null code goes in a step of its own.
ContasDoPasso tirarContas(QList<PendenteDobra> &fila, const QList<QDate> &trechos, double linhas)
{
    ContasDoPasso contas;
    contas.nulo = fila.first().conta.isNull();
    contas.de = fila.first().conta.toString();
    double somadas = 0;
    while (!fila.isEmpty() && somadas < linhas) {
        const PendenteDobra c = fila.takeFirst();
        const qint64 depois =
            c.maisAntigo.isValid()
                ? trechos.cend() - std::upper_bound(trechos.cbegin(), trechos.cend(), c.maisAntigo)
                : 0;
        somadas += double(c.deltas) * double(std::max<qint64>(1, depois));
        if (contas.nulo)
            break;
        contas.ate = c.conta.toString();
    }
    return contas;
}

// The size of a fold's steps: LinhasPorPassoDaDobra at first, then growing or shrinking with
// the pace of the last step towards SegundosPorPassoDaDobra (that count overstates the rows
// when an account's deltas share keys), never below the first size and at most 1,000 times it.
struct RitmoDobra {
    double escala = 1;
    double linhas() const { return double(LinhasPorPassoDaDobra) * escala; }
    void passou(qint64 ms)
    {
        if (SegundosPorPassoDaDobra <= 0)
            return;
        const double ritmo = SegundosPorPassoDaDobra / std::max(ms / 1000.0, 0.01);
        escala = std::clamp(escala * std::clamp(ritmo, 0.5, 4.0), 1.0, 1000.0);
    }
};

QList<QDate> trechosDoMes(const QDate &mes, const QList<int> &dias)
{
    QList<QDate> t;
    for (const int d : dias)
        if (d <= mes.daysInMonth())
            t << QDate(mes.year(), mes.month(), d);
    return t;
}

QList<int> todosOsDias()
{
    return QList<int>(std::begin(DiasDosTrechos), std::end(DiasDosTrechos));
}

// One transaction on the totals: a snapshot, so that the deltas it reads are the ones it
// deletes and the postings it reads are the ones whose deltas it folded.
class OperacaoTotais
{
public:
    OperacaoTotais(isc_db_handle banco, int esperaSegundos = 0)
        : m_tr(banco, esperaSegundos, TransacaoDireta::Isolamento::Instantaneo)
    {
    }

    // Takes the lock row; the months kept whole, or invalid ones when the totals are missing.
    JanelaTotais travar()
    {
        m_tr.Executar(QStringLiteral("update TOTAIS_CONTROLE set TRAVA = TRAVA + 1 where ID = 1"));
        return {data(QStringLiteral("select INICIO from TOTAIS_CONTROLE where ID = 1")),
                data(QStringLiteral("select FIM from TOTAIS_CONTROLE where ID = 1"))};
    }

    // Whether a check asked the folds to make way, not long ago (TOTAIS_CONTROLE row 2).
    bool verificacaoPediu()
    {
        return m_tr
            .Executar(QStringLiteral("select 1 from TOTAIS_CONTROLE where ID = 2 and PEDIDO > "
                                     "dateadd(%1 second to current_timestamp)")
                          .arg(-PedidoVerificacaoSegundos))
            .isValid();
    }

    // This transaction's number: the deltas of the transactions below it are the ones that
    // could be committed before it started.
    QString numero()
    {
        return m_tr.Executar(QStringLiteral("select current_transaction from rdb$database"))
            .toString();
    }

    // The waiting deltas of each account in `tabela` (TOTAIS_DELTA, or TOTAIS_PARCIAL), a
    // null code first, then in the collation's order.
    QList<PendenteDobra> pendentes(const QString &tabela = QStringLiteral("TOTAIS_DELTA"))
    {
        QList<PendenteDobra> p;
        for (const QVariantList &l : m_tr.Consultar(
                 QStringLiteral("select CODIGO, count(*), min(MES) from ") + tabela +
                 QStringLiteral(" group by CODIGO order by CODIGO nulls first")))
            p.append({l.value(0), qint64(l.value(1).toDouble()),
                      QDate::fromString(l.value(2).toString(), Qt::ISODate)});
        return p;
    }

    // Merges the deltas of the accounts `contas` into the saldo rows of every stretch start
    // after them and deletes them. Deltas at or past the last stretch start, or undated, are
    // in no saldo row: those postings are read from CONTA when a stretch start is made after
    // them, so they only go. Every key's deltas go in one step, so the totals of the accounts
    // not yet folded keep theirs waiting.
    void dobrarContas(const ContasDoPasso &contas)
    {
        m_tr.Executar(somarAoSaldo(fonteDobra(contas.onde()), QStringLiteral("d.A")),
                      contas.parametros());
        m_tr.Executar(QStringLiteral("delete from TOTAIS_DELTA where ") + contas.onde(),
                      contas.parametros());
    }

    // A fold's first pass over the deltas of the accounts `contas`: merged into the saldo rows
    // of the stretch starts from `desde` on only, where the sums of these days read, a few
    // per key however far back the postings are dated; what they still owe the stretch
    // starts between them and `desde` goes to TOTAIS_PARCIAL, summed by key and stretch start,
    // with `desde` in ATE. Once the first pass is through, those sums read no delta; the second
    // (completarContas) merges the rest.
    void adiantarContas(const ContasDoPasso &contas, const QDate &desde)
    {
        const QString inicio = texto(desde);
        m_tr.Executar(somarAoSaldo(fonteAdiantamento(contas.onde()), QStringLiteral("d.A")),
                      QStringList{inicio} + contas.parametros());
        m_tr.Executar(
            QStringLiteral("insert into TOTAIS_PARCIAL (CODEMPRESA, CODIGO, TIPO1, TIPO2, TIPO3, "
                           "TIPO4, MES, ATE, VALOR, FINO, BRUTO, LINHAS) select g.E, g.C, g.T1, "
                           "g.T2, g.T3, g.T4, g.M, cast(? as date), g.V, g.F, g.B, g.N from "
                           "(select ") +
                chaves(QStringLiteral("x")) +
                QStringLiteral(", x.M, sum(x.V) V, sum(x.F) F, sum(x.B) B, sum(x.N) N from "
                               "(select CODEMPRESA E, CODIGO C, TIPO1 T1, TIPO2 T2, TIPO3 T3, "
                               "TIPO4 T4, MES M, VALOR V, FINO F, BRUTO B, LINHAS N from "
                               "TOTAIS_DELTA where MES is not null and ") +
                contas.onde() + QStringLiteral(") x group by ") + grupoChave(QStringLiteral("x")) +
                QStringLiteral(", x.M) g where (") +
                diferente([](const char *c) { return QStringLiteral("g.%1").arg(QLatin1String(c)); }) +
                QStringLiteral(") and exists (select 1 from TOTAIS_TRECHO t where t.ATE > g.M and "
                               "t.ATE < ?)"),
            QStringList{inicio} + contas.parametros() + QStringList{inicio});
        m_tr.Executar(QStringLiteral("delete from TOTAIS_DELTA where ") + contas.onde(),
                      contas.parametros());
    }

    // The second pass over the accounts `contas`: what their rows of TOTAIS_PARCIAL still owe,
    // merged into the saldo rows of the stretch starts after them and before their ATE; then
    // they go.
    void completarContas(const ContasDoPasso &contas)
    {
        const QList<QVariantList> ates = m_tr.Consultar(
            QStringLiteral("select distinct ATE from TOTAIS_PARCIAL where ") + contas.onde(),
            contas.parametros());
        for (const QVariantList &l : ates) {
            const QString ate = l.value(0).toString();
            const QString onde = contas.onde() + QStringLiteral(" and ATE = ?");
            const QStringList p = contas.parametros() + QStringList{ate};
            m_tr.Executar(somarAoSaldo(fonteDobra(onde, QStringLiteral("TOTAIS_PARCIAL"),
                                                  QStringLiteral("t.ATE < ?")),
                                       QStringLiteral("d.A")),
                          p + QStringList{ate});
            m_tr.Executar(QStringLiteral("delete from TOTAIS_PARCIAL where ") + onde, p);
        }
    }

    // Every delta this snapshot sees, and every row of TOTAIS_PARCIAL, in this transaction, by
    // runs of accounts as the background fold's steps take them: one statement over every
    // delta makes the engine read every saldo row of an account for each row it merges.
    void dobrar()
    {
        const QList<QDate> t = trechos();
        for (const bool parcial : {false, true}) {
            QList<PendenteDobra> fila = pendentes(parcial ? QStringLiteral("TOTAIS_PARCIAL")
                                                          : QStringLiteral("TOTAIS_DELTA"));
            RitmoDobra ritmo;
            while (!fila.isEmpty()) {
                QElapsedTimer tempo;
                tempo.start();
                const ContasDoPasso contas = tirarContas(fila, t, ritmo.linhas());
                if (parcial)
                    completarContas(contas);
                else
                    dobrarContas(contas);
                ritmo.passou(tempo.elapsed());
            }
        }
        etapa("dobra");
    }

    // Whether a posting is dated before the first stretch start (imported later with an old
    // date): a sum there would read it from CONTA every time.
    bool lancamentosAntesDosTrechos()
    {
        const QDate primeiro = data(QStringLiteral("select min(ATE) from TOTAIS_TRECHO"));
        return primeiro.isValid() &&
               m_tr.Executar(QStringLiteral("select first 1 1 from CONTA where DATA < ? and "
                                            "IDCONTA <> '0'"),
                             {texto(primeiro)})
                   .isValid();
    }

    // Makes the stretch starts of the months before the first one that postings dated there
    // need, as the fill makes an older month's. Every delta this snapshot sees must be folded
    // first: the new saldo rows come from the postings it sees.
    void acrescentarTrechosAntigos()
    {
        const QDate primeiro = data(QStringLiteral("select min(ATE) from TOTAIS_TRECHO"));
        if (!primeiro.isValid())
            return;
        const QDate antigo = data(QStringLiteral("select min(DATA) from CONTA where DATA < ? and "
                                                 "IDCONTA <> '0'"),
                                  {texto(primeiro)});
        if (!antigo.isValid())
            return;
        QDate anterior;
        for (QDate mes = InicioDoMes(antigo); mes < InicioDoMes(primeiro); mes = mes.addMonths(1))
            for (const QDate &t : trechosDoMes(mes, DiasDoMes(lancamentosDoMes(mes)))) {
                preencher(anterior, t);
                anterior = t;
            }
    }

    // Mends the saldo rows at `ate` from those at `de` (invalid: from every earlier posting)
    // and the postings between; answers how many rows it changed, listed in `corrigidas`.
    int passo(const QDate &de, const QDate &ate, VerificacaoTotais &v)
    {
        // Rows of no postings (kept by an older fold) are not kept.
        const int zeradas = m_tr.Executar(QStringLiteral("select count(*) from TOTAIS_SALDO "
                                                         "where ATE = ? and LINHAS = 0"),
                                          {texto(ate)})
                                .toInt();
        if (zeradas > 0) {
            v.zeradas += zeradas;
            m_tr.Executar(QStringLiteral("delete from TOTAIS_SALDO where ATE = ? and LINHAS = 0"),
                          {texto(ate)});
        }
        const QStringList p = parametrosDiferencas(de, ate);
        const QString fonte = fonteDiferencas(de);
        const QList<QVariantList> linhas = m_tr.Consultar(
            QStringLiteral("select d.E, d.C, d.T1, d.T2, d.T3, d.T4, d.SV, d.SF, d.SB, d.SN, "
                           "d.SV + d.V, d.SF + d.F, d.SB + d.B, d.SN + d.N from (") +
                fonte + QStringLiteral(") d"),
            p);
        for (const QVariantList &l : linhas) {
            const auto letra = [](const QVariant &c) {
                return c.isNull() ? QString() : c.toString().trimmed();
            };
            LinhaCorrigida c;
            c.empresa = letra(l.value(0));
            c.conta = letra(l.value(1));
            c.tipo1 = letra(l.value(2));
            c.tipo2 = letra(l.value(3));
            c.tipo3 = letra(l.value(4));
            c.tipo4 = letra(l.value(5));
            c.trecho = ate;
            c.guardadoValor = l.value(6).toDouble();
            c.guardadoFino = l.value(7).toDouble();
            c.guardadoBruto = l.value(8).toDouble();
            c.guardadoLinhas = qint64(l.value(9).toDouble());
            c.lancamentosValor = l.value(10).toDouble();
            c.lancamentosFino = l.value(11).toDouble();
            c.lancamentosBruto = l.value(12).toDouble();
            c.lancamentosLinhas = qint64(l.value(13).toDouble());
            v.corrigidas << c;
        }
        if (!linhas.isEmpty())
            m_tr.Executar(somarAoSaldo(fonte, QStringLiteral("?")),
                          p + QStringList{texto(ate), texto(ate)});
        return int(linhas.size());
    }

    // Makes the saldo rows at the new stretch start `ate` from those at `de` (invalid: from
    // every earlier posting) and the postings between: the fill's step, one pass.
    void preencher(const QDate &de, const QDate &ate)
    {
        m_tr.Executar(QStringLiteral("insert into TOTAIS_SALDO (CODEMPRESA, CODIGO, TIPO1, TIPO2, "
                                     "TIPO3, TIPO4, ATE, VALOR, FINO, BRUTO, LINHAS) select d.E, "
                                     "d.C, d.T1, d.T2, d.T3, d.T4, cast(? as date), d.V, d.F, d.B, "
                                     "d.N from (") +
                          fonteDiferencas(de) + QStringLiteral(") d"),
                      QStringList{texto(ate)} + parametrosDiferencas(de, ate));
        m_tr.Executar(QStringLiteral("insert into TOTAIS_TRECHO (ATE) values (?)"), {texto(ate)});
    }

    // Postings of the month starting at `mes`.
    qint64 lancamentosDoMes(const QDate &mes)
    {
        return m_tr
            .Executar(QStringLiteral("select count(*) from CONTA where DATA >= ? and DATA < ? "
                                     "and IDCONTA <> '0'"),
                      {texto(mes), texto(mes.addMonths(1))})
            .toLongLong();
    }

    // Brings the months kept whole to `alvo`: new stretch starts from the last one; the
    // months that leave them keep the stretch starts their postings need.
    JanelaTotais mover(JanelaTotais j, const JanelaTotais &alvo)
    {
        while (j.fim < alvo.fim) {
            const QDate seguinte = TrechoSeguinte(j.fim);
            preencher(j.fim, seguinte);
            j.fim = seguinte;
        }
        const QDate inicio = std::min(alvo.inicio, InicioDoMes(j.fim));
        for (QDate mes = j.inicio; mes < inicio; mes = mes.addMonths(1)) {
            const QList<int> dias = DiasDoMes(lancamentosDoMes(mes));
            for (const QDate &t : trechosDoMes(mes, todosOsDias())) {
                if (dias.contains(t.day()))
                    continue;
                m_tr.Executar(QStringLiteral("delete from TOTAIS_SALDO where ATE = ?"), {texto(t)});
                m_tr.Executar(QStringLiteral("delete from TOTAIS_TRECHO where ATE = ?"),
                              {texto(t)});
            }
        }
        j.inicio = std::max(j.inicio, inicio);
        m_tr.Executar(QStringLiteral("update TOTAIS_CONTROLE set INICIO = ?, FIM = ? where ID = 1"),
                      {texto(j.inicio), texto(j.fim)});
        return j;
    }

    // Every stretch start kept, the earliest first.
    QList<QDate> trechos()
    {
        QList<QDate> t;
        for (const QVariantList &l :
             m_tr.Consultar(QStringLiteral("select ATE from TOTAIS_TRECHO order by ATE")))
            t << QDate::fromString(l.value(0).toString(), Qt::ISODate);
        return t;
    }

    QDate data(const QString &sql, const QStringList &parametros = {})
    {
        return QDate::fromString(m_tr.Executar(sql, parametros).toString(), Qt::ISODate);
    }

    TransacaoDireta &tr() { return m_tr; }

private:
    TransacaoDireta m_tr;
};

// Whether the months kept whole must move to `alvo`.
bool moverDevido(const JanelaTotais &j, const JanelaTotais &alvo)
{
    return j.fim < alvo.fim || j.inicio < std::min(alvo.inicio, InicioDoMes(j.fim));
}

// Reads the deltas in a transaction of its own, which collects the ones a committed step
// deleted (unless a read still running needs them).
void varrerDeltas(isc_db_handle banco)
{
    TransacaoDireta tr(banco, 0);
    tr.Executar(QStringLiteral("select count(*) from TOTAIS_DELTA"));
}

// Folds in steps, each its own transaction under the lock: a step merges the waiting deltas
// of a run of accounts (tirarContas, RitmoDobra), deletes them and commits, so the waiting
// deltas drop as it goes and every commit leaves the totals equal to the ledger. Only the
// deltas of transactions that started before the fold: postings that come meanwhile wait for
// the next one. A check that asked for the totals (VerificarTotais) stops it between two
// steps. Moving the months kept whole, and making the stretch starts of postings dated before
// the first one, come last, with whatever came in meanwhile folded in the same transaction (a
// new stretch start is made from the postings, so no delta before it may wait). `parar` set:
// ends between two steps. `passos`: how many steps it committed.
ResultadoDobra dobrarEm(isc_db_handle banco, const QDate &hoje,
                        const std::atomic<bool> *parar = nullptr, int *passos = nullptr)
{
    try {
        // The first pass over the waiting deltas, then the second over what it left.
        std::optional<QList<PendenteDobra>> fila, parcial;
        QList<QDate> trechos;
        QString limite;
        RitmoDobra ritmo;
        const QDate desde = InicioDoAdiantamento(hoje);
        for (;;) {
            QElapsedTimer tempo;
            tempo.start();
            OperacaoTotais op(banco);
            const JanelaTotais j = op.travar();
            if (!j.valida())
                return ResultadoDobra::SemTotais;
            if (op.verificacaoPediu())
                return ResultadoDobra::Ocupada;
            if (!fila) {
                fila = op.pendentes();
                trechos = op.trechos();
                limite = op.numero();
            }
            if (fila->isEmpty() && !parcial) {
                parcial = op.pendentes(QStringLiteral("TOTAIS_PARCIAL"));
                ritmo = RitmoDobra();
            }
            const bool parado = parar && *parar;
            if ((fila->isEmpty() && parcial->isEmpty()) || parado) {
                const JanelaTotais alvo = JanelaTotaisPara(hoje);
                const bool mover = !parado && moverDevido(j, alvo);
                const bool antigos = !parado && op.lancamentosAntesDosTrechos();
                if (mover || antigos) {
                    op.dobrar();
                    if (mover)
                        op.mover(j, alvo);
                    if (antigos)
                        op.acrescentarTrechosAntigos();
                    op.tr().Confirmar();
                }
                return ResultadoDobra::Feita;
            }
            const bool primeira = !fila->isEmpty();
            if (primeira) {
                ContasDoPasso contas = tirarContas(*fila, trechos, ritmo.linhas());
                contas.limite = limite;
                op.adiantarContas(contas, desde);
            } else {
                op.completarContas(tirarContas(*parcial, trechos, ritmo.linhas()));
            }
            etapa("dobra");
            op.tr().Confirmar();
            if (passos)
                ++*passos;
            // Every sum reads the deltas left through the whole table: the ones this step
            // deleted are collected here, not by the next screen that reads them.
            if (primeira)
                varrerDeltas(banco);
            ritmo.passou(tempo.elapsed());
        }
    } catch (const FalhaTransacao &f) {
        if (f.conflito)
            return ResultadoDobra::Ocupada;
        throw f.erro;
    }
}

// Reads what a fold left behind, on the fold's connection: the deleted deltas and the old
// versions of the saldo rows the sums of these days read are collected here, not by the
// first screens that read them after the fold.
void varrerDobra(isc_db_handle banco, const QDate &hoje)
{
    TransacaoDireta tr(banco, 0);
    tr.Executar(QStringLiteral("select count(*) from TOTAIS_DELTA"));
    tr.Executar(QStringLiteral("select count(*) from TOTAIS_PARCIAL"));
    tr.Executar(QStringLiteral("select count(*) from TOTAIS_SALDO where ATE >= ?"),
                {texto(InicioDoMes(hoje).addMonths(-1))});
}

// ---- The background fold: the one piece of the program that runs outside the thread that
// draws the screens, on an attachment of its own made through the client library. It shows
// nothing: a failed fold leaves its deltas to the next one.

struct PedidoDobra {
    DatabaseLocation local;
    QDate hoje;
};

bool mesmoBanco(const DatabaseLocation &a, const DatabaseLocation &b)
{
    return a.connectionString() == b.connectionString() && a.user == b.user &&
           a.password == b.password;
}

// What the thread and the rest of the program share; the thread keeps its own reference, so
// a thread left behind by PararDobraTotais never reads freed memory.
struct EstadoDobra {
    std::mutex m;
    std::condition_variable cv;
    std::optional<PedidoDobra> pedido;
    bool ocupado = false;
    bool parar = false;
    bool terminou = false;
    std::atomic<bool> pararPassos{false}; // read between the fold's steps
    std::atomic<isc_db_handle> banco{0}; // for a cancel from another thread
};

void dobrarEmSegundoPlano(std::shared_ptr<EstadoDobra> e)
{
    isc_db_handle banco = 0;
    DatabaseLocation local;
    const auto soltar = [&] {
        if (!banco)
            return;
        e->banco = 0;
        ISC_STATUS_ARRAY status = {};
        isc_detach_database(status, &banco);
        banco = 0;
    };
    for (;;) {
        PedidoDobra p;
        {
            std::unique_lock<std::mutex> l(e->m);
            e->cv.wait(l, [&] { return e->pedido || e->parar; });
            if (e->parar)
                break;
            p = *std::exchange(e->pedido, std::nullopt);
            e->ocupado = true;
        }
        try {
            if (banco && !mesmoBanco(local, p.local))
                soltar();
            if (!banco) {
                banco = Anexar(p.local);
                local = p.local;
                e->banco = banco;
            }
            int passos = 0;
            dobrarEm(banco, p.hoje, &e->pararPassos, &passos);
            // Between two folds the stretch starts stay as they are; another workstation's
            // fold may have moved them, and this one's is the moment to read them again.
            TrechosMudaram();
            if (passos > 0 && !e->pararPassos)
                varrerDobra(banco, p.hoje);
        } catch (const DatabaseError &) {
            // A lost or refused connection is made anew at the next fold.
            soltar();
        } catch (const FalhaTransacao &) {
            soltar();
        }
        {
            std::lock_guard<std::mutex> l(e->m);
            e->ocupado = false;
        }
        e->cv.notify_all();
    }
    soltar();
    {
        std::lock_guard<std::mutex> l(e->m);
        e->terminou = true;
    }
    e->cv.notify_all();
}

std::mutex dobraMutex;
std::shared_ptr<EstadoDobra> dobraAtual;

std::shared_ptr<EstadoDobra> estadoDobra()
{
    std::lock_guard<std::mutex> l(dobraMutex);
    return dobraAtual;
}

// A line of the command-line switch, written at once: its output may go to a file, which
// would hold it back until the end (a check can take minutes).
void dizer(const char *formato, ...)
{
    va_list argumentos;
    va_start(argumentos, formato);
    std::vprintf(formato, argumentos);
    va_end(argumentos);
    std::fflush(stdout);
}

QString letraOuNulo(const QString &l)
{
    return l.isNull() ? QStringLiteral("nulo") : QLatin1Char('"') + l + QLatin1Char('"');
}

// A check waiting for the fold's lock asks the folds to make way (row 2 of TOTAIS_CONTROLE,
// its time by the server's clock): each fold stops before its next step and none starts,
// so the check gets in within a step, where a fold of many steps would otherwise retake the
// lock right after each commit. In a transaction of its own: the check's snapshot starts
// after it. Another check asking at the same moment asks for both.
void pedirPassagem(isc_db_handle banco)
{
    try {
        TransacaoDireta tr(banco, 0);
        tr.Executar(QStringLiteral("update or insert into TOTAIS_CONTROLE (ID, PEDIDO) values "
                                   "(2, current_timestamp) matching (ID)"));
        tr.Confirmar();
    } catch (const FalhaTransacao &) {
    }
}

// Once the check holds the lock, or gives up: the folds go on as soon as it ends.
void retirarPedido(isc_db_handle banco)
{
    try {
        TransacaoDireta tr(banco, 0);
        tr.Executar(QStringLiteral("delete from TOTAIS_CONTROLE where ID = 2"));
        tr.Confirmar();
    } catch (const FalhaTransacao &) {
    }
}

// The two figures with the decimals that tell them apart, `minimo` at least (a difference the
// check mends can hide below the usual precision).
std::pair<QString, QString> figurasDistintas(const QLocale &br, double a, double b, int minimo)
{
    int casas = minimo;
    while (a != b && casas < 12 && br.toString(a, 'f', casas) == br.toString(b, 'f', casas))
        ++casas;
    return {br.toString(a, 'f', casas), br.toString(b, 'f', casas)};
}

} // namespace

QDate InicioDoMes(const QDate &data)
{
    return data.isValid() ? QDate(data.year(), data.month(), 1) : QDate();
}

QDate InicioDoTrecho(const QDate &data)
{
    if (!data.isValid())
        return {};
    int dia = 1;
    for (const int d : DiasDosTrechos)
        if (d <= data.day())
            dia = d;
    return QDate(data.year(), data.month(), dia);
}

QDate TrechoSeguinte(const QDate &inicio)
{
    for (const int d : DiasDosTrechos)
        if (d > inicio.day() && d <= inicio.daysInMonth())
            return QDate(inicio.year(), inicio.month(), d);
    return InicioDoMes(inicio).addMonths(1);
}

QList<int> DiasDoMes(qint64 lancamentos)
{
    if (lancamentos <= LancamentosPorTrecho)
        return {1};
    if (lancamentos <= 2 * LancamentosPorTrecho)
        return {1, 17};
    if (lancamentos <= 4 * LancamentosPorTrecho)
        return {1, 9, 17, 25};
    return todosOsDias();
}

JanelaTotais JanelaTotaisPara(const QDate &hoje)
{
    const QDate mes = InicioDoMes(hoje);
    return {mes.addMonths(-12), mes.addMonths(1)};
}

JanelaTotais LerJanelaTotais()
{
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    // A database the upgrade has not reached has no such table: the plain sums answer.
    if (!q.exec(QStringLiteral("select INICIO, FIM from TOTAIS_CONTROLE where ID = 1")) ||
        !q.next())
        return {};
    return {q.value(0).toDate(), q.value(1).toDate()};
}

bool TotaisProntos()
{
    // The window and whether any stretch start is listed, in one read.
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select INICIO, FIM, (select first 1 1 from TOTAIS_TRECHO) "
                               "from TOTAIS_CONTROLE where ID = 1")) ||
        !q.next() || !JanelaTotais{q.value(0).toDate(), q.value(1).toDate()}.valida())
        return false;
    if (!q.value(2).isNull())
        return true;
    ExecutarSql(DM->Con, QStringLiteral("delete from TOTAIS_CONTROLE"));
    return false;
}

TrechosTotais LerTrechosTotais(const QDate &antes)
{
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    const bool ok =
        antes.isValid()
            ? q.prepare(QStringLiteral(
                  "select (select max(t.ATE) from TOTAIS_TRECHO t where t.ATE <= :antes1), "
                  "(select min(t.ATE) from TOTAIS_TRECHO t where t.ATE > :antes2) "
                  "from TOTAIS_CONTROLE where ID = 1"))
            : q.prepare(QStringLiteral("select FIM, cast(null as date) from TOTAIS_CONTROLE "
                                       "where ID = 1"));
    if (!ok)
        return {}; // a database the upgrade has not reached
    if (antes.isValid()) {
        q.bindValue(QStringLiteral(":antes1"), antes);
        q.bindValue(QStringLiteral(":antes2"), antes);
    }
    if (!q.exec() || !q.next())
        return {};
    return {q.value(0).toDate(), q.value(1).toDate()};
}

PlanoTotais PlanejarTotais(const TrechosTotais &t, const QDate &antes)
{
    PlanoTotais p;
    if (!t.anterior.isValid() && !t.seguinte.isValid())
        return p;
    p.possivel = true;
    if (!antes.isValid()) {
        p.saldo = p.de = t.anterior;
        p.semData = true;
    } else if (t.anterior.isValid() &&
               (!t.seguinte.isValid() || t.anterior.daysTo(antes) <= antes.daysTo(t.seguinte))) {
        p.saldo = p.de = t.anterior;
        p.ate = antes;
    } else {
        p.saldo = p.ate = t.seguinte;
        p.de = antes;
        p.sinal = -1;
    }
    return p;
}

namespace
{
// The stretch starts kept, as the sums plan from them (see TrechosMudaram), of the database
// they were read from.
struct TrechosLidos {
    QString banco;
    QList<QDate> trechos;
    QDate fim;
};
std::mutex trechosMutex;
std::optional<TrechosLidos> trechosLidos;

// The stretch starts in the rows of `q` (ATE, and FIM of the control row), kept as the copy
// of `banco`'s; none when no row came.
std::optional<TrechosLidos> guardarTrechos(QSqlQuery &q, const QString &banco)
{
    TrechosLidos lidos{banco, {}, {}};
    while (q.next()) {
        lidos.trechos << q.value(0).toDate();
        lidos.fim = q.value(1).toDate();
    }
    if (lidos.trechos.isEmpty())
        return std::nullopt;
    std::lock_guard<std::mutex> l(trechosMutex);
    trechosLidos = lidos;
    return lidos;
}

// The copy, read now when there is none for this database; none while the totals are missing.
std::optional<TrechosLidos> trechosGuardados()
{
    const QString banco = DM->location().connectionString();
    {
        std::lock_guard<std::mutex> l(trechosMutex);
        if (trechosLidos && trechosLidos->banco == banco)
            return trechosLidos;
    }
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    // A database the upgrade has not reached has no such table: the plain sums answer.
    if (!q.exec(QStringLiteral("select t.ATE, c.FIM from TOTAIS_TRECHO t join TOTAIS_CONTROLE c "
                               "on c.ID = 1 order by t.ATE")))
        return std::nullopt;
    return guardarTrechos(q, banco);
}
} // namespace

bool TotaisPreenchidosComTrechos(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // No row: no control row, no stretch start, or a check pending (row 3).
    const QString sql = QStringLiteral(
        "select t.ATE, c.FIM from TOTAIS_TRECHO t join TOTAIS_CONTROLE c on c.ID = 1 where not "
        "exists (select 1 from TOTAIS_CONTROLE p where p.ID = 3) order by t.ATE");
    if (!q.exec(sql))
        throw DatabaseError::fromSqlError(q.lastError(), sql);
    // The copy is of the data module's database; another connection's rows are only told.
    if (DM && db.connectionName() == DM->Con.connectionName())
        return guardarTrechos(q, DM->location().connectionString()).has_value();
    return q.next();
}

void TrechosMudaram()
{
    std::lock_guard<std::mutex> l(trechosMutex);
    trechosLidos.reset();
}

PlanoTotais PlanejarTotais(const QDate &antes)
{
    const std::optional<TrechosLidos> lidos = trechosGuardados();
    if (!lidos)
        return {};
    TrechosTotais t;
    if (!antes.isValid()) {
        t.anterior = lidos->fim;
    } else {
        const auto seguinte =
            std::upper_bound(lidos->trechos.cbegin(), lidos->trechos.cend(), antes);
        if (seguinte != lidos->trechos.cbegin())
            t.anterior = *(seguinte - 1);
        if (seguinte != lidos->trechos.cend())
            t.seguinte = *seguinte;
    }
    return PlanejarTotais(t, antes);
}

namespace
{
enum class Preenchimento { Feito, Ocupado, Interrompido };

// Fills the totals month by month, each month in a transaction of its own under the lock of
// row 3 of TOTAIS_CONTROLE, which holds the fill's months kept whole and TRAVA 0 until the
// last month, which makes row 1 (the totals are there) and sets TRAVA 1 (filled, not yet
// checked: the check removes row 3). No sum reads the stretch starts made so far without row
// 1, and a fill cut short is taken up again from the month after the last one made
// (`retomado`). Each month's saldo rows come from the last stretch start before it and the
// postings in its snapshot, whose deltas it removes (those dated from that stretch start to
// its own last one, and at the last month every later or undated one): a change committed
// after it keeps its delta, and the fold adds it once the totals are there. `parar` set:
// ends between two months.
Preenchimento preencherEm(isc_db_handle banco, const QDate &hoje, const ProgressoTotais &progresso,
                          const std::atomic<bool> *parar = nullptr, bool *retomado = nullptr)
{
    try {
        JanelaTotais j;
        {
            OperacaoTotais op(banco);
            if (op.tr().Executar(QStringLiteral("select 1 from TOTAIS_CONTROLE where ID = 1"))
                    .isValid())
                return Preenchimento::Ocupado;
            const QList<QVariantList> feito = op.tr().Consultar(
                QStringLiteral("select INICIO, FIM from TOTAIS_CONTROLE where ID = 3 and TRAVA = 0"));
            if (!feito.isEmpty()) {
                j = {QDate::fromString(feito.first().value(0).toString(), Qt::ISODate),
                     QDate::fromString(feito.first().value(1).toString(), Qt::ISODate)};
                if (retomado)
                    *retomado = true;
            } else {
                j = JanelaTotaisPara(hoje);
                op.tr().Executar(QStringLiteral("delete from TOTAIS_CONTROLE where ID = 3"));
                // Taken first: a second workstation filling at the same moment stops here.
                op.tr().Executar(QStringLiteral("insert into TOTAIS_CONTROLE (ID, INICIO, FIM, "
                                                "TRAVA) values (3, ?, ?, 0)"),
                                 {texto(j.inicio), texto(j.fim)});
                op.tr().Executar(QStringLiteral("delete from TOTAIS_SALDO"));
                op.tr().Executar(QStringLiteral("delete from TOTAIS_DELTA"));
                op.tr().Executar(QStringLiteral("delete from TOTAIS_PARCIAL"));
                op.tr().Executar(QStringLiteral("delete from TOTAIS_TRECHO"));
                op.tr().Confirmar();
            }
        }
        // From the month of the first dated posting; a young ledger, from the months kept
        // whole.
        QDate inicio;
        {
            OperacaoTotais op(banco);
            inicio = InicioDoMes(op.data(QStringLiteral("select min(ATE) from TOTAIS_TRECHO")));
            if (!inicio.isValid()) {
                const QDate primeiro = InicioDoMes(op.data(QStringLiteral(
                    "select min(DATA) from CONTA where DATA is not null and IDCONTA <> '0'")));
                inicio = primeiro.isValid() ? std::min(primeiro, j.inicio) : j.inicio;
            }
        }
        int total = 0;
        for (QDate mes = inicio; mes <= j.fim; mes = mes.addMonths(1))
            ++total;
        for (bool primeiro = true;; primeiro = false) {
            if (parar && *parar)
                return Preenchimento::Interrompido;
            OperacaoTotais op(banco);
            // The fill's lock: another workstation filling or taking it up stops here.
            op.tr().Executar(QStringLiteral("update TOTAIS_CONTROLE set TRAVA = 0 where ID = 3 "
                                            "and TRAVA = 0"));
            if (!op.tr()
                     .Executar(QStringLiteral("select 1 from TOTAIS_CONTROLE where ID = 3 and "
                                              "TRAVA = 0"))
                     .isValid())
                return Preenchimento::Ocupado;
            const QDate ultimo = op.data(QStringLiteral("select max(ATE) from TOTAIS_TRECHO"));
            const QDate mes = ultimo.isValid() ? InicioDoMes(ultimo).addMonths(1) : inicio;
            int feitos = 0;
            for (QDate m = inicio; m < mes; m = m.addMonths(1))
                ++feitos;
            if (progresso && primeiro)
                progresso(feitos, total);
            const bool final = mes >= j.fim;
            const QList<int> dias = final            ? QList<int>{1}
                                    : mes < j.inicio ? DiasDoMes(op.lancamentosDoMes(mes))
                                                     : todosOsDias();
            QDate anterior = ultimo;
            for (const QDate &t : trechosDoMes(mes, dias)) {
                op.preencher(anterior, t);
                anterior = t;
            }
            const QString desde = ultimo.isValid() ? QStringLiteral("MES >= ?") : QStringLiteral("1 = 1");
            const QStringList p = ultimo.isValid() ? QStringList{texto(ultimo)} : QStringList();
            if (final) {
                op.tr().Executar(QStringLiteral("delete from TOTAIS_DELTA where MES is null or ") +
                                     desde,
                                 p);
                op.tr().Executar(QStringLiteral("insert into TOTAIS_CONTROLE (ID, INICIO, FIM, "
                                                "TRAVA) values (1, ?, ?, 0)"),
                                 {texto(j.inicio), texto(anterior)});
                op.tr().Executar(QStringLiteral("update TOTAIS_CONTROLE set TRAVA = 1 where ID = 3"));
            } else {
                op.tr().Executar(QStringLiteral("delete from TOTAIS_DELTA where MES < ? and ") +
                                     desde,
                                 QStringList{texto(anterior)} + p);
            }
            op.tr().Confirmar();
            if (progresso)
                progresso(final ? total : feitos + 1, total);
            etapa("preenchimento");
            if (final) {
                TrechosMudaram();
                return Preenchimento::Feito;
            }
        }
    } catch (const FalhaTransacao &f) {
        if (f.conflito)
            return Preenchimento::Ocupado;
        throw;
    }
}

// Mends the stored totals against the ledger, on `banco` (see VerificarTotais). At the end a
// fill's "not yet checked" row goes.
int verificarEm(isc_db_handle banco, const QDate &hoje, VerificacaoTotais &v)
{
    QElapsedTimer esperando;
    esperando.start();
    bool avisado = false;
    // While it waits, the request is renewed well before it goes stale.
    QElapsedTimer pedido;
    for (;;) {
        v.corrigidas.clear();
        v.zeradas = 0;
        try {
            if (v.esperaSegundos > 0 &&
                (!pedido.isValid() || pedido.elapsed() > PedidoVerificacaoSegundos * 1000 / 4)) {
                pedirPassagem(banco);
                pedido.start();
            }
            // Waiting on the lock row ends as soon as its holder ends; a snapshot then
            // conflicts with what it committed and starts again, and by then a fold that saw
            // the request has stopped.
            const int restante = v.esperaSegundos - int(esperando.elapsed() / 1000);
            OperacaoTotais op(banco, std::clamp(restante, 0, 10));
            JanelaTotais j = op.travar();
            if (pedido.isValid())
                retirarPedido(banco);
            if (!j.valida())
                return -1;
            etapa("verificando");
            op.dobrar();
            j = op.mover(j, JanelaTotaisPara(hoje));
            op.acrescentarTrechosAntigos();
            const QList<QDate> trechos = op.trechos();
            const int total = int(trechos.size());
            if (v.progresso)
                v.progresso(0, total);
            int mendados = 0;
            QDate anterior;
            for (int i = 0; i < total; ++i) {
                if (v.parar && *v.parar)
                    throw FalhaTransacao{DatabaseError(QStringLiteral("Verificação interrompida.")),
                                         false, false};
                mendados += op.passo(anterior, trechos.at(i), v);
                anterior = trechos.at(i);
                if (v.progresso && i + 1 < total)
                    v.progresso(i + 1, total);
                etapa("verificacao");
            }
            op.tr().Executar(QStringLiteral("delete from TOTAIS_CONTROLE where ID = 3"));
            op.tr().Confirmar();
            TrechosMudaram();
            if (v.progresso)
                v.progresso(total, total);
            return mendados;
        } catch (const FalhaTransacao &f) {
            if (!f.conflito && !f.bloqueio)
                throw;
            if (esperando.elapsed() >= qint64(v.esperaSegundos) * 1000) {
                if (pedido.isValid())
                    retirarPedido(banco);
                return -1;
            }
            if (!avisado && v.aguardando)
                v.aguardando();
            avisado = true;
            if (f.conflito)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}
} // namespace

bool PreencherTotais(const ProgressoTotais &progresso)
{
    try {
        if (preencherEm(HandleDoBanco(DM->Con), Environment::instance().today(), progresso) !=
            Preenchimento::Feito)
            return false;
    } catch (const FalhaTransacao &f) {
        throw f.erro;
    }
    // The saldo rows' indexes were built empty: the plans need their statistics now.
    DM->AtualizarEstatisticasIndices();
    return true;
}

ResultadoDobra DobrarTotais()
{
    AguardarDobraTotais();
    try {
        const ResultadoDobra r = dobrarEm(HandleDoBanco(DM->Con), Environment::instance().today());
        TrechosMudaram();
        return r;
    } catch (const FalhaTransacao &f) {
        throw f.erro;
    }
}

void DobrarTotaisSeDevido()
{
    static QElapsedTimer ultima;
    if (ultima.isValid() && ultima.elapsed() < 60 * 1000)
        return;
    ultima.start();
    DobrarTotaisEmSegundoPlano();
}

void DobrarTotaisEmSegundoPlano()
{
    if (!DM || !DM->Con.isOpen())
        return;
    PedidoDobra pedido{DM->location(), Environment::instance().today()};
    std::lock_guard<std::mutex> l(dobraMutex);
    if (!dobraAtual) {
        dobraAtual = std::make_shared<EstadoDobra>();
        // Never joined: PararDobraTotais waits for it to say it ended, and a thread left
        // behind at the program's end must not stop it.
        std::thread(dobrarEmSegundoPlano, dobraAtual).detach();
    }
    {
        std::lock_guard<std::mutex> le(dobraAtual->m);
        dobraAtual->pedido = std::move(pedido);
    }
    dobraAtual->cv.notify_all();
}

void AguardarDobraTotais()
{
    const std::shared_ptr<EstadoDobra> e = estadoDobra();
    if (!e)
        return;
    std::unique_lock<std::mutex> l(e->m);
    e->cv.wait(l, [&] { return (!e->pedido && !e->ocupado) || e->parar; });
}

void PararDobraTotais()
{
    std::shared_ptr<EstadoDobra> e;
    {
        std::lock_guard<std::mutex> l(dobraMutex);
        e = std::exchange(dobraAtual, nullptr);
    }
    if (!e)
        return;
    {
        std::lock_guard<std::mutex> l(e->m);
        e->parar = true;
        e->pararPassos = true;
        e->pedido.reset();
    }
    e->cv.notify_all();
    // The statement under way is cancelled, again until the thread ends: a cancel that comes
    // between two statements is lost. A thread stuck in the network is left behind.
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::unique_lock<std::mutex> l(e->m);
    while (!e->terminou && std::chrono::steady_clock::now() < prazo) {
        if (isc_db_handle banco = e->banco) {
            ISC_STATUS_ARRAY status = {};
            fb_cancel_operation(status, &banco, fb_cancel_raise);
        }
        e->cv.wait_for(l, std::chrono::milliseconds(100), [&] { return e->terminou; });
    }
}

QString DescreverLinhaCorrigida(const LinhaCorrigida &l)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const auto valor = figurasDistintas(br, l.guardadoValor, l.lancamentosValor, 2);
    const auto fino = figurasDistintas(br, l.guardadoFino, l.lancamentosFino, 4);
    const auto bruto = figurasDistintas(br, l.guardadoBruto, l.lancamentosBruto, 4);
    const auto figuras = [](const QString &valor, const QString &fino, const QString &bruto,
                            qint64 linhas) {
        return QStringLiteral("valor %1, fino %2, bruto %3, %4 lançamento(s)")
            .arg(valor, fino, bruto)
            .arg(linhas);
    };
    return QStringLiteral("Empresa %1, conta %2, TIPO1 %3, TIPO2 %4, TIPO3 %5, TIPO4 %6, "
                          "trecho de %7: guardado %8; nos lançamentos %9.")
        .arg(letraOuNulo(l.empresa), letraOuNulo(l.conta), letraOuNulo(l.tipo1),
             letraOuNulo(l.tipo2), letraOuNulo(l.tipo3), letraOuNulo(l.tipo4),
             br.toString(l.trecho, QStringLiteral("dd/MM/yyyy")),
             figuras(valor.first, fino.first, bruto.first, l.guardadoLinhas),
             figuras(valor.second, fino.second, bruto.second, l.lancamentosLinhas));
}

int VerificarTotais(const ProgressoTotais &progresso)
{
    VerificacaoTotais v;
    v.progresso = progresso;
    return VerificarTotais(v);
}

int VerificarTotais(VerificacaoTotais &v)
{
    AguardarDobraTotais();
    try {
        return verificarEm(HandleDoBanco(DM->Con), Environment::instance().today(), v);
    } catch (const FalhaTransacao &f) {
        throw f.erro;
    }
}

bool TotaisNoLeiauteAtual()
{
    const Schema &declarado = CurrentSchema();
    for (const SchemaTable &t : declarado.tables) {
        if (!t.name.startsWith(QLatin1String("TOTAIS_")))
            continue;
        const QStringList colunas =
            ValorSql(DM->Con,
                     QStringLiteral("SELECT list(trim(rdb$field_name), ',') FROM "
                                    "rdb$relation_fields WHERE rdb$relation_name = ?"),
                     {t.name})
                .toString()
                .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const SchemaColumn &c : t.columns)
            if (!colunas.contains(c.name))
                return false;
    }
    for (const SchemaTrigger &t : declarado.triggers) {
        if (!t.name.contains(QLatin1String("TOTAIS")))
            continue;
        const QVariant fonte = ValorSql(
            DM->Con,
            QStringLiteral("SELECT rdb$trigger_source FROM rdb$triggers WHERE rdb$trigger_name = ?"),
            {t.name});
        if (!fonte.isValid() || fonte.toString().trimmed() != t.body.trimmed())
            return false;
    }
    return true;
}

int VerificarTotaisLinhaComando(const QStringList &argumentos, const QString &pastaPrograma)
{
    const DatabaseLocation location = LocalBancoLinhaComando(argumentos, pastaPrograma);
    VerificacaoTotais v;
    v.progresso = [](int feitos, int total) {
        dizer("%d/%d\n", feitos, total);
    };
    v.esperaSegundos = EsperaVerificacaoSegundos;
    v.aguardando = [] {
        dizer("Os totais estão em uso por outro terminal; aguardando até %d minutos...\n",
                    EsperaVerificacaoSegundos / 60);
    };
    try {
        TDM dm;
        dm.Conectar(location);
        // Bringing a layout up is the start's upgrade, in its order and with its checks; a
        // fill here would write into a layout that upgrade is yet to change.
        if (!TotaisNoLeiauteAtual()) {
            std::fprintf(stderr,
                         "O banco de dados %s ainda não foi atualizado para esta versão do "
                         "programa: nada foi alterado.\nAbra o programa nesse banco uma vez (a "
                         "atualização preenche e verifica os totais) e depois execute "
                         "-VERIFICARTOTAIS de novo.\n",
                         qPrintable(location.connectionString()));
            return 1;
        }
        if (!TotaisProntos()) {
            dizer("Preenchendo os totais dos lançamentos...\n");
            PreencherTotais(v.progresso);
        }
        dizer("Verificando os totais dos lançamentos...\n");
        const int corrigidas = VerificarTotais(v);
        if (corrigidas < 0) {
            dizer("Os totais estão em uso por outro terminal; tente de novo.\n");
            return 2;
        }
        QStringList linhas;
        for (const LinhaCorrigida &l : v.corrigidas)
            linhas << DescreverLinhaCorrigida(l);
        for (const QString &l : linhas)
            dizer("Corrigida: %s\n", qPrintable(l));
        if (v.zeradas > 0)
            dizer("%d linha(s) sem lançamentos removida(s).\n", v.zeradas);
        dizer("Totais verificados: %d linha(s) corrigida(s).\n", corrigidas);
        if (!linhas.isEmpty()) {
            PastaSistema = QDir(pastaPrograma).absolutePath() + QLatin1Char('/');
            GravarLogErro(QStringLiteral("Verificação dos totais dos lançamentos: %1 linha(s) "
                                         "corrigida(s) em %2")
                              .arg(corrigidas)
                              .arg(location.connectionString()),
                          linhas.join(QLatin1Char('\n')), {});
        }
        return 0;
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "Erro verificando os totais em %s:\n%s\n",
                     qPrintable(location.connectionString()), qPrintable(e.message()));
        return 1;
    }
}

namespace
{
// What the preparation's thread and the thread that asked for it share.
struct EstadoPreparacao {
    std::mutex m;
    std::condition_variable cv;
    AndamentoTotais andamento;
    ResultadoPreparacao resultado;
    bool terminou = false;
    std::atomic<bool> parar{false};
    std::atomic<isc_db_handle> banco{0};

    // Every change, for the asking thread to tell in order.
    QList<AndamentoTotais> mudancas;

    void mudar(const std::function<void(AndamentoTotais &)> &mudanca)
    {
        {
            std::lock_guard<std::mutex> l(m);
            mudanca(andamento);
            mudancas << andamento;
        }
        cv.notify_all();
    }
    ProgressoTotais progresso()
    {
        return [this](int feitos, int total) {
            mudar([&](AndamentoTotais &a) {
                a.feitos = feitos;
                a.total = total;
            });
        };
    }
};

// The preparation under way, for an exit() that comes while it runs (the platform plugin
// calls it when the display goes): the worker is stopped and waited for before the
// database library's globals go, which it would otherwise use as they are destroyed.
std::atomic<EstadoPreparacao *> preparacaoEmCurso{nullptr};

void pararPreparacaoNaSaida()
{
    EstadoPreparacao *e = preparacaoEmCurso.load();
    if (!e)
        return;
    e->parar = true;
    if (isc_db_handle banco = e->banco) {
        ISC_STATUS_ARRAY status = {};
        fb_cancel_operation(status, &banco, fb_cancel_raise);
    }
    std::unique_lock<std::mutex> l(e->m);
    e->cv.wait_for(l, std::chrono::seconds(10), [e] { return e->terminou; });
}

void prepararEm(EstadoPreparacao &e, const QSqlDatabase &con, const QDate &hoje)
{
    ResultadoPreparacao &r = e.resultado;
    try {
        const isc_db_handle banco = HandleDoBanco(con);
        bool preencher = false, retomar = false;
        {
            TransacaoDireta tr(banco, 0);
            const bool controle =
                tr.Executar(QStringLiteral("select 1 from TOTAIS_CONTROLE where ID = 1")).isValid();
            const bool trechos =
                tr.Executar(QStringLiteral("select first 1 1 from TOTAIS_TRECHO")).isValid();
            const QVariant etapa =
                tr.Executar(QStringLiteral("select TRAVA from TOTAIS_CONTROLE where ID = 3"));
            if (controle && !trechos) {
                // A control row without its stretch starts (totals of an older layout).
                tr.Executar(QStringLiteral("delete from TOTAIS_CONTROLE"));
                tr.Confirmar();
                preencher = true;
            } else if (!controle) {
                preencher = true;
                retomar = etapa.isValid() && etapa.toInt() == 0;
            } else if (etapa.isValid()) {
                retomar = true; // filled, the check cut short
            } else {
                return; // ready
            }
        }
        if (preencher) {
            e.mudar([&](AndamentoTotais &a) {
                a.etapa = AndamentoTotais::Etapa::Preenchendo;
                a.retomada = retomar;
            });
            bool retomado = false;
            const Preenchimento p = preencherEm(banco, hoje, e.progresso(), &e.parar, &retomado);
            if (p == Preenchimento::Ocupado) {
                r.fim = ResultadoPreparacao::Fim::Ocupada;
                return;
            }
            if (p == Preenchimento::Interrompido) {
                r.fim = ResultadoPreparacao::Fim::Interrompida;
                return;
            }
            // The saldo rows' indexes were built empty: the plans need their statistics now.
            if (::AtualizarEstatisticasIndices(con, &e.parar))
                MarcarEstatisticasAtualizadas(con, hoje);
            retomar = false;
        }
        e.mudar([&](AndamentoTotais &a) {
            a.etapa = AndamentoTotais::Etapa::Verificando;
            a.retomada = retomar;
            a.feitos = a.total = 0;
        });
        VerificacaoTotais v;
        v.progresso = e.progresso();
        v.parar = &e.parar;
        const int mendados = verificarEm(banco, hoje, v);
        r.fim = mendados < 0 ? ResultadoPreparacao::Fim::Ocupada : ResultadoPreparacao::Fim::Feita;
        r.corrigidas = v.corrigidas;
    } catch (const FalhaTransacao &f) {
        r.fim = e.parar ? ResultadoPreparacao::Fim::Interrompida : ResultadoPreparacao::Fim::Falhou;
        r.erro = f.erro.message();
    } catch (const DatabaseError &erro) {
        r.fim = e.parar ? ResultadoPreparacao::Fim::Interrompida : ResultadoPreparacao::Fim::Falhou;
        r.erro = erro.message();
    }
}
} // namespace

ResultadoPreparacao PrepararTotais(const DatabaseLocation &local, const QDate &hoje,
                                   const AcompanharTotais &acompanhar)
{
    // Shared with the thread, which outlives no call: it is joined below.
    EstadoPreparacao e;
    // Registered after the database library's globals, so run before they are destroyed.
    static const bool naSaida = std::atexit(pararPreparacaoNaSaida) == 0;
    Q_UNUSED(naSaida);
    preparacaoEmCurso = &e;
    std::unique_ptr<QThread> trabalho(QThread::create([&e, local, hoje] {
        const QString nome = QStringLiteral("PreparacaoTotais#%1").arg(quintptr(&e));
        {
            QSqlDatabase con = local.connection(nome);
            if (!e.parar && con.open()) {
                try {
                    e.banco = HandleDoBanco(con);
                } catch (const FalhaTransacao &) {
                }
                prepararEm(e, con, hoje);
                e.banco = 0;
                con.close();
            } else if (!e.parar) {
                e.resultado.fim = ResultadoPreparacao::Fim::Falhou;
                e.resultado.erro = con.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(nome);
        {
            std::lock_guard<std::mutex> l(e.m);
            e.terminou = true;
        }
        e.cv.notify_all();
    }));
    trabalho->start();
    // Each change is told as it comes, and the last one again every tenth of a second.
    for (bool terminou = false; !terminou;) {
        QList<AndamentoTotais> mudancas;
        {
            std::unique_lock<std::mutex> l(e.m);
            e.cv.wait_for(l, std::chrono::milliseconds(100),
                          [&] { return e.terminou || !e.mudancas.isEmpty(); });
            terminou = e.terminou;
            mudancas = std::exchange(e.mudancas, {});
            if (mudancas.isEmpty())
                mudancas << e.andamento;
        }
        for (const AndamentoTotais &a : std::as_const(mudancas)) {
            if (!acompanhar || e.parar || acompanhar(a))
                continue;
            e.parar = true;
            // The statement under way is cancelled on the server; its month or the check is
            // undone.
            if (isc_db_handle banco = e.banco) {
                ISC_STATUS_ARRAY status = {};
                fb_cancel_operation(status, &banco, fb_cancel_raise);
            }
            etapa("parada");
        }
    }
    trabalho->wait();
    preparacaoEmCurso = nullptr;
    ResultadoPreparacao r = e.resultado;
    r.andamento = e.andamento;
    if (e.parar && r.fim != ResultadoPreparacao::Fim::Feita)
        r.fim = ResultadoPreparacao::Fim::Interrompida;
    return r;
}
