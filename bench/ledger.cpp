// Fills a throwaway database with a synthetic ledger and times what the screens run on it,
// each figure through the routine the screen calls (or the screen itself, made offscreen and
// searched as its button searches) beside the same statements run bare through the driver,
// five times each way in turns (either way goes first every other time): min and median,
// and the plans of the bare statements. The index statistics are refreshed once after the
// fill, as the program does once a day. Sections (BENCH_LEDGER_ONLY):
// - postings: the client posting's balance look-up of the busiest client (SaldoContaCliente),
//   the cash front's refresh and its average closing quote (F4 answered yes);
// - audit: the audit viewer's query to its first screen and to its last row;
// - orders: closing fifty payment orders and cancelling a closed one through their commands;
// - statements, accounts, suppliers: the client, employee, expense-account and supplier
//   gold-entry statements of a year for a typical and for the busiest account of each kind,
//   the screen's whole search (previous balances, totals, first rows and its extra reads:
//   the client's all-dates gold average, the supplier's linked client's ficha);
// - summaries: the balances of all clients at a day 18 months back, the day after a stretch
//   start and the ledger's last day (the screen, its routine beside the sum it reads, bare;
//   the sum alone, the clients' names alone, both beside and one after the other), the reckoning of
//   a month and the supplier balances, with the stored totals filled as the upgrade fills them; the
//   old per-account statements beside them up to 2000000 postings;
// - statistics: the client statistics for a typical client over a year and for every client
//   over the last month and a month 18 months back (the screen, its routine, bare), and the
//   postings of one typing day;
// - cashBooks: the money and gold cash books for a day 18 months back, its month, and a year:
//   the previous balance alone (the screen's condition), and the screen's search;
// - storedTotals: the totals' fill and check, each screen's sum at several cut-offs through
//   the stored totals and the plain way, whether they agree, the trigger's cost, and the sums
//   with 150,000 postings over a year waiting: with no fold, while the fold runs (both its
//   passes, each round's figures beside the deltas and partial rows left), after it;
// - folds: the fold of 100,000 waiting deltas of the last 30 days and of 200,000 spread over
//   a year, and a screen's sum read while such a fold is due;
// - checks: the check's own fold of 150,000 waiting deltas over a year beside the background
//   fold of as many, and how long a check waits to get in while such a fold runs in steps and
//   four workstations post;
// - firstStart: the start's upgrade of the ledger without stored totals (fill and check).
// - pages: with the stored totals, what a manager waits for on the screens themselves:
//   opening every statement page and registry (made, shown, drawn: the money cash book
//   searches today as it shows), beside the old way of learning a statement's columns
//   ("where 1=2"); the money and gold cash books' first screen with their totals for a day,
//   a month and a year (and each part alone: previous balance, period totals, first rows);
//   a title click on a month; the client statistics of every client over a month and of the
//   busiest client over a year (the screen; bare, each read it makes, the days' movement
//   beside the old group by the date over the period); the busiest client's statement of a
//   year (the screen's search beside the plain sums and the server-sorted rows, bare); and a
//   year's money cash book read to its last row (time, the dataset's bytes, the process's
//   resident memory).
//   BENCH_LEDGER_PAGES=a,b runs only those parts (openings, screens, clicks, statistics,
//   client, year). The same source builds on an
//   older tree, so its binary gives the baseline side by side.
//
// Usage: bench_ledger [postings] [accounts] [years] [page cache] [busiest] [audit rows] [old]
//        [only the stored totals: 1]
//        (default 1000000 10000 3, the page cache the program writes in new databases, 100000,
//        1000000, and the old summaries up to 2000000 postings: 1 runs them, 0 not)
// BENCH_LEDGER_KEEP=file: the first run keeps a copy of the filled ledger there, later runs
// with the same arguments open it instead of filling again. BENCH_LEDGER_ONLY=a,b: only the
// sections named. BENCH_LEDGER_KEEP_TOTALS=file: the same for the ledger with its stored
// totals filled (the stored totals' section). BENCH_TOTALS_PLAIN_RUNS=n: in that section, the
// plain sums run n times after all the stored ones (see storedTotals). The clock stands at
// the ledger's last day all through, so no sum moves the stored totals' window.
#include "data/criarbanco.h"
#include "data/leituradireta.h"
#include "data/transacaodireta.h"
#include "data/uatualizabanco.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ulancamentoconta.h"
#include "data/usomalancamentos.h"
#include "data/utotaislancamentos.h"
#include "payment_orders/uopcomandos.h"
#include "payment_orders/upesqop.h"
#include "payment_orders/upesqopsliquidacao.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/serverorder.h"
#include "platform/sql/firebirddriver.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/ufrentecaixaregras.h"
#include "registries/uauditoriafiltro.h"
#include "registries/udespesa.h"
#include "registries/uempresa.h"
#include "registries/uoperador.h"
#include "registries/upesqcli.h"
#include "registries/upessoa.h"
#include "statements/uapuracaocontas.h"
#include "statements/ucaixaregras.h"
#include "statements/ucontaclientes.h"
#include "statements/uestatisticaconsulta.h"
#include "statements/uextratoconsulta.h"
#include "statements/uextratocontasregras.h"
#include "statements/ufestatiscacliente.h"
#include "statements/upesqcaixaouro.h"
#include "statements/upesqconta.h"
#include "statements/upesqcontaDespesas.h"
#include "statements/upesqcontacliente.h"
#include "statements/upesqcontafuncionarios.h"
#include "statements/upesquisaentradaouro.h"
#include "statements/upesquisaentradaourosaldos.h"
#include "statements/urelcontalancdataregras.h"
#include "statements/uresumoconsulta.h"
#include "support/plan.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <limits>
#include <memory>
#include <tuple>
#include <type_traits>
#include <string_view>
#include <vector>

void copyDatabase(const QString &from, const QString &to);

namespace
{

// Answers the screens' message boxes and holds the clock (BenchClock); what a screen said is
// printed after its line.
TestEnvironment *benchEnvironment = nullptr;

// Times of several runs, in milliseconds.
struct Times {
    std::vector<double> runs;
    int rows = 0;
    double min() const { return *std::min_element(runs.begin(), runs.end()); }
    double median() const
    {
        std::vector<double> sorted = runs;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

// Runs the ways in turns, each going first in its turn, so none gains from the cache
// another warmed.
std::vector<Times> timedInRotation(const std::vector<std::function<int()>> &ways, int runs = 5)
{
    std::vector<Times> times(ways.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t k = 0; k < ways.size(); ++k) {
            const size_t w = (k + size_t(i)) % ways.size();
            QElapsedTimer t;
            t.start();
            times[w].rows = ways[w]();
            times[w].runs.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    return times;
}

std::pair<Times, Times> timedInTurns(const std::function<int()> &a, const std::function<int()> &b,
                                     int runs = 5)
{
    const std::vector<Times> t = timedInRotation({a, b}, runs);
    return {t[0], t[1]};
}

int readAll(QSqlQuery &q)
{
    int rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++rows;
    }
    return rows;
}

// Prints what the screens said since the last call (a refusal would make a figure wrong).
void printMessages()
{
    for (const TestEnvironment::Message &m : std::as_const(benchEnvironment->messages))
        std::printf("    the screen said: %s: %s\n", qPrintable(m.title), qPrintable(m.text));
    benchEnvironment->messages.clear();
}

// A screen as a user has it before searching: made and shown (offscreen).
template <typename Form> std::unique_ptr<Form> openScreen()
{
    auto form = std::make_unique<Form>();
    form->resize(1280, 720);
    form->show();
    QCoreApplication::processEvents();
    return form;
}

// A screen's search until it has drawn itself: the search, then the events it left (the
// grid's layout and painting).
template <typename Search> int searchAndDraw(Search search)
{
    const int rows = search();
    QCoreApplication::processEvents();
    return rows;
}

// The ledger sum's statement as it reaches the server, run bare.
QString ledgerSumSql(const CondicaoSql &c)
{
    return QStringLiteral("select cast(a.tipo1 as varchar(1) character set octets), "
                          "cast(a.tipo4 as varchar(1) character set octets), "
                          "coalesce(sum(a.valor), 0), coalesce(sum(a.fino), 0), "
                          "coalesce(sum(a.bruto), 0), count(*) from conta a where ") +
           c.texto + QStringLiteral(" group by 1, 2");
}

// Reads up to `limit` rows of a statement straight through the driver.
int bareRead(const QString &sql, const ParametrosSql &values, int limit)
{
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const auto &v : values)
        q.bindValue(v.first, v.second);
    if (!q.exec())
        return -1;
    int n = 0;
    const int columns = q.record().count();
    while (n < limit && q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++n;
    }
    return n;
}

// What the posting screens read: the client posting's balance look-up (its routine
// SaldoContaCliente, beside its statement bare), the cash front's refresh (its figures and
// the day's list, as the button reads them) and its average closing quote (F4 answered yes),
// beside the statement of its balance brought forward bare, the one that reads the ledger.
void postingLookups(const QString &path, const QString &busiestAccount, const QDate &day)
{
    std::printf("%-34s %9s %21s %21s %7s\n", "posting screens", "rows", "program ms min/median",
                "bare ms min/median", "ratio");
    const CondicaoSql brought = CondicaoCaixaAntes(FiltroCaixaParametros(), day);
    const CondicaoSql broughtBare{ledgerSumSql(brought), brought.parametros};
    struct Line {
        const char *name;
        std::function<int()> program;
        CondicaoSql bare;
    };
    const QList<Line> lines = {
        {"busiest client: balance (money)",
         [&] {
             SaldoContaCliente(busiestAccount, false);
             return 1;
         },
         {SqlSaldoContaCliente(false), {}}},
        {"busiest client: balance (fine)",
         [&] {
             SaldoContaCliente(busiestAccount, true);
             return 1;
         },
         {SqlSaldoContaCliente(true), {}}},
        {"cash front: refresh",
         [&] {
             LerFigurasCaixa(day);
             const CondicaoSql lista = SqlListaCaixa(FiltroCaixaParametros(), day);
             MemoryDataset ds;
             if (!ds.open(DM->Con, lista.texto, lista.parametros))
                 throw DatabaseError(ds.lastError());
             return ds.recordCount();
         },
         broughtBare},
        {"cash front: F4 answered yes",
         [&] {
             LerCotacaoMedia(day);
             return 1;
         },
         broughtBare},
    };
    for (const Line &l : lines) {
        const bool positional = l.bare.parametros.isEmpty();
        const auto [program, bare] = timedInTurns(l.program, [&] {
            if (!positional)
                return bareRead(l.bare.texto, l.bare.parametros, 1 << 30);
            QSqlQuery q(DM->Con);
            q.setForwardOnly(true);
            q.prepare(l.bare.texto);
            q.addBindValue(busiestAccount);
            q.addBindValue(CodEmpresa);
            return q.exec() ? readAll(q) : -1;
        });
        std::printf("%-34s %9d %10.2f/%10.2f %10.2f/%10.2f %7.2f\n", l.name, program.rows,
                    program.min(), program.median(), bare.min(), bare.median(),
                    bare.median() > 0 ? program.median() / bare.median() : 0.0);
        std::printf("    %s\n",
                    qPrintable(plan(path, l.bare.texto).replace('\n', QStringLiteral("\n    "))));
    }
}

// The audit viewer's query as the grid reads it: the first screen, then every row.
void runAuditCases(const QString &path, const QList<std::pair<const char *, FiltroAuditoria>> &cases)
{
    constexpr int screen = 40;
    std::printf("%-34s %9s %13s %11s\n", "audit query", "rows", "1st screen ms", "all ms");
    for (const auto &[name, filtro] : cases) {
        const CondicaoSql sql = SqlAuditoria(filtro);
        QVariantList values;
        for (const auto &p : sql.parametros)
            values << p.second;
        double first = 1e18, all = 1e18;
        int rows = 0;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            QSqlQuery q = ExecutarSql(DM->Con, sql.texto, values);
            int read = 0;
            const int columns = q.record().count();
            while (q.next()) {
                for (int c = 0; c < columns; ++c)
                    q.value(c);
                if (++read == screen)
                    first = std::min(first, t.nsecsElapsed() / 1e6);
            }
            if (read < screen)
                first = std::min(first, t.nsecsElapsed() / 1e6);
            all = std::min(all, t.nsecsElapsed() / 1e6);
            rows = read;
        }
        std::printf("%-34s %9d %13.2f %11.2f\n", name, rows, first, all);
        // The plan reader prepares positional parameters only.
        QString positional = sql.texto;
        positional.replace(QRegularExpression(QStringLiteral(":[a-z0-9]+")), QStringLiteral("?"));
        std::printf("    %s\n",
                    qPrintable(plan(path, positional).replace('\n', QStringLiteral("\n    "))));
    }
}

// Open orders with a debit account and fine gold, codes from `first` on.
QList<OrdemOP> insertOrders(int first, int count, int accounts)
{
    QList<OrdemOP> orders;
    for (int i = first; i < first + count; ++i) {
        OrdemOP o;
        o.codops = QString::number(i);
        o.debitoCodigo = QString::number(i % accounts + 1);
        o.valor = 1000 + i;
        o.taxa = 10;
        o.mil = 250;
        o.fino = o.valor / o.mil;
        o.remetente = QStringLiteral("REMETENTE");
        o.favorecido = QStringLiteral("FAVORECIDO");
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into OPS (CODEMPRESA, CODOPS, DEBITO_CODIGO, VALOR, "
                                   "TAXA, MIL, FINO, REMETENTE, FAVORECIDO, SEL, EMISSAO) "
                                   "values ('1', ?, ?, ?, ?, ?, ?, ?, ?, '1', current_date)"),
                    {o.codops, o.debitoCodigo, o.valor, o.taxa, o.mil, o.fino, o.remetente,
                     o.favorecido});
        orders << o;
    }
    return orders;
}

double elapsedMs(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e6;
}

// Each command runs once on orders of its own (a closed order cannot be closed again).
void runOrders(const QString &path, int accounts)
{
    CodEmpresa = QStringLiteral("1");
    CodUsuario = QStringLiteral("1");
    DataLancamento = DataSistema = QDate::currentDate();
    const QString deletePostings =
        QStringLiteral("delete from conta where CODOPS = ? and CODEMPRESA = ?");
    std::printf("%-34s %11s %11s\n", "payment orders", "program ms", "bare ms");

    const QList<OrdemOP> close = insertOrders(1000001, 50, accounts);
    const QList<OrdemOP> closeBare = insertOrders(1000101, 50, accounts);
    const double program = elapsedMs([&] { ExecutarComandoOP(ComandoOP::Fechar, close); });
    // The bare close: the state and two postings per order in one transaction.
    const double bare = elapsedMs([&] {
        SaveTransaction save;
        int id = 900000000;
        for (const OrdemOP &o : closeBare) {
            ExecutarSql(DM->Con,
                        QStringLiteral("update OPS set SITUACAO = 2 where CODEMPRESA = '1' "
                                       "and CODOPS = ?"),
                        {o.codops});
            for (const LancamentoOP &l : LancamentosFechamento(o))
                ExecutarSql(DM->Con,
                            QStringLiteral("insert into conta (codempresa, idconta, tipo1, "
                                           "data, tipo2, tipo3, tipo4, valor, mil, fino, "
                                           "historico, codigo, codops) values ('1', ?, 'D', "
                                           "current_date, 'R', 'C', 'C', ?, ?, ?, ?, ?, ?)"),
                            {QString::number(++id), l.valor, l.mil, l.fino, l.historico,
                             o.debitoCodigo, o.codops});
        }
        save.commit();
    });
    std::printf("%-34s %11.2f %11.2f\n", "close fifty orders", program, bare);

    OrdemOP one = close.first();
    one.situacao = OPFechada;
    OrdemOP other = closeBare.first();
    const double cancel = elapsedMs([&] { ExecutarComandoOP(ComandoOP::Cancelar, {one}); });
    const double cancelBare = elapsedMs([&] {
        SaveTransaction save;
        ExecutarSql(DM->Con, deletePostings, {other.codops, CodEmpresa});
        ExecutarSql(DM->Con,
                    QStringLiteral("update OPS set SITUACAO = 3 where CODEMPRESA = '1' and "
                                   "CODOPS = ?"),
                    {other.codops});
        save.commit();
    });
    std::printf("%-34s %11.2f %11.2f\n", "cancel one closed order", cancel, cancelBare);
    std::printf("    %s\n", qPrintable(plan(path, deletePostings)));
}

// The client statement screen (statements/upesqcontacliente) searched for a year: its whole
// search as its button runs it (the previous balance, the period's totals, the first rows
// with their running balance, the client's all-dates gold average), beside the same
// statements bare: both sums, the first screen of rows and the gold sum.
void clientStatements(const QString &path, const QList<std::pair<const char *, QString>> &clients,
                      const QDate &start, const QDate &end)
{
    std::printf("%-26s %7s %19s %19s %6s\n", "client statement, a year", "lines",
                "screen ms min/med", "bare ms min/med", "ratio");
    const auto form = openScreen<TFpesqcontacliente>();
    for (const auto &[name, code] : clients) {
        FiltroExtrato f;
        f.conta = code;
        f.inicio = start;
        f.fim = end;
        f.tipoConta = QStringLiteral("C");
        f.codEmpresa = CodEmpresa;
        const CondicaoSql rows = ConsultaExtrato(MontaSqlContaCliente(), f, OrdemData);
        const CondicaoSql previous = CondicaoExtrato(f, Periodo::Anterior);
        const CondicaoSql period = CondicaoExtrato(f, Periodo::DoPeriodo);
        const CondicaoSql gold{QStringLiteral("a.tipo2 = 'O' and a.tipo3 = 'C' and a.codigo = "
                                              ":conta and a.codempresa = :codempresa"),
                               {{QStringLiteral(":conta"), code},
                                {QStringLiteral(":codempresa"), CodEmpresa}}};
        form->ecod->setText(code);
        form->dtinicio->setDate(start);
        form->dtfinal->setDate(end);
        const auto [screen, bare] = timedInTurns(
            [&] {
                return searchAndDraw([&] {
                    form->buscaconta(true);
                    return form->totais().linhas;
                });
            },
            [&] {
                bareRead(ledgerSumSql(previous), previous.parametros, 1 << 30);
                const int n = bareRead(ledgerSumSql(period), period.parametros, 1 << 30);
                bareRead(rows.texto, rows.parametros, 256);
                bareRead(ledgerSumSql(gold), gold.parametros, 1 << 30);
                return n;
            });
        std::printf("%-26s %7d %9.2f/%9.2f %9.2f/%9.2f %6.2f\n", name, screen.rows, screen.min(),
                    screen.median(), bare.min(), bare.median(), screen.median() / bare.median());
        printMessages();
        std::printf("    rows: %s\n    sums: %s\n    gold: %s\n",
                    qPrintable(plan(path, rows.texto)),
                    qPrintable(plan(path, ledgerSumSql(period))),
                    qPrintable(plan(path, ledgerSumSql(gold))));
    }
}

// Runs a statement with its named values and reads every row.
int bareNamed(const QString &sql, const ParametrosSql &values)
{
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return -1;
    for (const auto &v : values)
        q.bindValue(v.first, v.second);
    if (!q.exec())
        return -1;
    return readAll(q);
}

int bareLiteral(const QString &sql)
{
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return -1;
    return readAll(q);
}

// The codes (second column) a statement of PESSOAS lists.
QStringList codesOf(const QString &sql, const ParametrosSql &values)
{
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const auto &v : values)
        q.bindValue(v.first, v.second);
    q.exec();
    QStringList codes;
    while (q.next())
        codes << q.value(1).toString().trimmed();
    return codes;
}

// One statement prepared once and run for each account code, every row read.
int bareEachAccount(const QString &sql, const ParametrosSql &values, const QStringList &codes)
{
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return -1;
    int rows = 0;
    for (const QString &code : codes) {
        for (const auto &v : values)
            q.bindValue(v.first, v.second);
        q.bindValue(ParametroContaDaSoma, code);
        if (!q.exec())
            return -1;
        rows += readAll(q);
    }
    return rows;
}

// The employee and expense statement screens searched for a year: the screen's whole search
// (the previous balance without the type and currency, the period's totals, the first rows
// with their running columns), beside the same statements bare.
struct StatementCase {
    const char *name;
    QString code;
    QString kind; // CONTA.TIPO3
};

void accountStatements(const QString &path, const QList<StatementCase> &cases, const QDate &start,
                       const QDate &end)
{
    std::printf("%-26s %7s %19s %19s %6s\n", "account statement, a year", "lines",
                "screen ms min/med", "bare ms min/med", "ratio");
    const auto employees = openScreen<TFpesqcontafuncionarios>();
    const auto expenses = openScreen<TFpesqcontaDespesas>();
    for (const StatementCase &c : cases) {
        FiltroExtrato f;
        f.conta = c.code;
        f.inicio = start;
        f.fim = end;
        f.tipoConta = c.kind;
        f.codEmpresa = CodEmpresa;
        const bool employee = c.kind == QLatin1String("F");
        TFExtratoPessoa *form = employee ? static_cast<TFExtratoPessoa *>(employees.get())
                                         : static_cast<TFExtratoPessoa *>(expenses.get());
        const QString base = employee ? MontaSqlContaFuncionario() : MontaSqlContaDespesa();
        const QString order = employee ? OrdemData : OrdemIdConta;
        const CondicaoSql rows = ConsultaExtrato(base, f, order);
        const CondicaoSql previous = CondicaoExtrato(f, Periodo::Anterior);
        const CondicaoSql period = CondicaoExtrato(f, Periodo::DoPeriodo);
        form->ecod->setText(c.code);
        form->dtinicio->setDate(start);
        form->dtfinal->setDate(end);
        const auto [screen, bare] = timedInTurns(
            [&] {
                return searchAndDraw([&] {
                    form->buscaconta(true);
                    return form->totais().linhas;
                });
            },
            [&] {
                bareRead(ledgerSumSql(previous), previous.parametros, 1 << 30);
                const int n = bareRead(ledgerSumSql(period), period.parametros, 1 << 30);
                bareRead(rows.texto, rows.parametros, 256);
                return n;
            });
        std::printf("%-26s %7d %9.2f/%9.2f %9.2f/%9.2f %6.2f\n", c.name, screen.rows,
                    screen.min(), screen.median(), bare.min(), bare.median(),
                    screen.median() / bare.median());
        printMessages();
        std::printf("    rows: %s\n    sums: %s\n", qPrintable(plan(path, rows.texto)),
                    qPrintable(plan(path, ledgerSumSql(period))));
    }
}

// The supplier's gold entries screen searched for a year: its whole search (both previous
// balances, every row of the period walked for the figures, then the linked client's ficha),
// beside the same statements bare, every row read.
void supplierStatements(const QString &path,
                        const QList<std::tuple<const char *, QString, QString>> &cases,
                        const QDate &start, const QDate &end)
{
    std::printf("%-26s %7s %19s %19s %6s\n", "gold entries, a year", "rows", "screen ms min/med",
                "bare ms min/med", "ratio");
    const auto form = openScreen<TFpesquisaentradaouro>();
    for (const auto &c : cases) {
        const char *name = std::get<0>(c);
        const QString code = std::get<1>(c), client = std::get<2>(c);
        FiltroExtrato f;
        f.conta = code;
        f.inicio = start;
        f.fim = end;
        f.tipoConta = QStringLiteral("O");
        f.codEmpresa = CodEmpresa;
        FiltroExtrato fine = f;
        fine.tipoConta.clear();
        FiltroExtrato money = f;
        money.tipo2 = QStringLiteral("R");
        FiltroExtrato ficha;
        ficha.conta = client;
        ficha.inicio = start;
        ficha.fim = end;
        ficha.tipo2 = QStringLiteral("R");
        ficha.tipoConta = QStringLiteral("C");
        ficha.codEmpresa = CodEmpresa;
        const CondicaoSql rows = ConsultaExtrato(MontaSqlEntradaOuro(), f, OrdemData);
        const CondicaoSql fichaRows = ConsultaExtrato(MontaSqlEntradaOuro(), ficha, OrdemData);
        const QList<CondicaoSql> sums = {CondicaoExtrato(fine, Periodo::Anterior),
                                         CondicaoExtrato(money, Periodo::Anterior),
                                         CondicaoExtrato(ficha, Periodo::Anterior)};
        form->ecod->setText(code);
        form->ChecaFornecedorEntrada();
        form->dtinicio->setDate(start);
        form->dtfinal->setDate(end);
        if (form->CodigoClienteVinculado() != client)
            std::printf("    (the screen linked client '%s', not '%s')\n",
                        qPrintable(form->CodigoClienteVinculado()), qPrintable(client));
        const auto [screen, bare] = timedInTurns(
            [&] {
                return searchAndDraw([&] {
                    form->buscaconta(true);
                    return form->TMP_CC_CLIENTE->rowCount() + form->TMP_CC_ENTREGA->rowCount();
                });
            },
            [&] {
                for (qsizetype i = 0; i < (client.isEmpty() ? 2 : 3); ++i)
                    bareRead(ledgerSumSql(sums.at(i)), sums.at(i).parametros, 1 << 30);
                const int n = bareRead(rows.texto, rows.parametros, 1 << 30);
                return client.isEmpty() ? n
                                        : n + bareRead(fichaRows.texto, fichaRows.parametros, 1 << 30);
            });
        std::printf("%-26s %7d %9.2f/%9.2f %9.2f/%9.2f %6.2f\n", name, screen.rows, screen.min(),
                    screen.median(), bare.min(), bare.median(), screen.median() / bare.median());
        printMessages();
        std::printf("    rows: %s\n    fine before: %s\n", qPrintable(plan(path, rows.texto)),
                    qPrintable(plan(path, ledgerSumSql(sums.at(0)))));
        if (!client.isEmpty())
            std::printf("    ficha: %s\n", qPrintable(plan(path, fichaRows.texto)));
    }
}

// The summaries: the screen (its search as its button runs it, until it has drawn itself),
// the program's routine alone, its statements bare, and the old statements (the per-account
// sub-selects and walks, literals in the text, one run), with the plans of the bare
// statements; five runs each way for all clients, eleven for the quick two. The stored totals
// are there (see summariesWithTotals): all clients read them at `today`, at `day` (18 months
// back) the plain sum; the reckoning reads its period apart and its balances, as the supplier
// balances, from them.
void summaries(const QString &path, const QDate &day, bool old, const QDate &today)
{
    std::printf("%-30s %8s %19s %19s %19s %19s %6s %6s\n", "summary", "rows",
                "screen ms min/med", "routine ms min/med", "bare ms min/med", "old ms min/med",
                "s/r", "r/bare");
    const auto line = [&](const char *name, const std::function<int()> &screen,
                          const std::function<int()> &program, const std::function<int()> &bare,
                          const std::function<int()> &oldRun, const QStringList &bareSql,
                          int runs) {
        const std::vector<Times> t = timedInRotation({screen, program, bare}, runs);
        const Times &s = t[0], &p = t[1], &b = t[2];
        Times o;
        if (old && oldRun)
            o = timedInTurns(oldRun, [] { return 0; }, 1).first;
        const bool hasOld = !o.runs.empty();
        std::printf("%-30s %8d %9.1f/%9.1f %9.1f/%9.1f %9.1f/%9.1f %9.1f/%9.1f %6.2f %6.2f\n",
                    name, p.rows, s.min(), s.median(), p.min(), p.median(), b.min(), b.median(),
                    hasOld ? o.min() : 0.0, hasOld ? o.median() : 0.0,
                    p.median() > 0 ? s.median() / p.median() : 0.0,
                    b.median() > 0 ? p.median() / b.median() : 0.0);
        printMessages();
        for (const QString &sql : bareSql)
            std::printf("    %s\n",
                        qPrintable(plan(path, sql).replace('\n', QStringLiteral("\n    "))));
    };

    // Balances of all clients at a date, as the screen asks them: every client kind, the
    // excluded and remittance accounts of the parameters.
    const auto clients = openScreen<TFcontaclientes>();
    const QDate afterStretch = InicioDoTrecho(day).addDays(1);
    for (const auto &[name, cut] : {std::pair{"all clients, 18 months back", day},
                                    std::pair{"all clients, after a stretch start", afterStretch},
                                    std::pair{"all clients, today", today}}) {
        FiltroSaldosClientes f;
        f.corte = cut;
        f.tipoFechamento = 0;
        f.excluidas = DM->qrParametros.asString(QStringLiteral("CONTA_CLIENTE_EXCLUIDA"));
        f.remessa = DM->qrParametros.asString(QStringLiteral("CONTA_REMESSSA_OURO"));
        f.codEmpresa = CodEmpresa;
        const CondicaoSql clientes = SqlClientesSaldos(f);
        const CondicaoLancamentos somaClientes = CondicaoSaldosClientes(f);
        const QString dia =
            QStringLiteral("'") + cut.toString(Qt::ISODate) + QStringLiteral("'");
        const QString soma = QStringLiteral(" (select coalesce(sum(%1),0) from conta where "
                                            "codigo = a.codpessoa and tipo1 = '%2' and tipo3 = "
                                            "'C' and data <= %3 ) ");
        const QString antigoClientes =
            QStringLiteral("select codempresa, codpessoa, nome,") + soma.arg("fino", "C", dia) +
            QStringLiteral(" as CREDITOFINO,") + soma.arg("fino", "D", dia) +
            QStringLiteral(" as DEBITOFINO, (") + soma.arg("fino", "C", dia) +
            QStringLiteral(" - ") + soma.arg("fino", "D", dia) +
            QStringLiteral(") as SALDOFINO,") + soma.arg("valor", "C", dia) +
            QStringLiteral(" as CREDITOREAL,") + soma.arg("valor", "D", dia) +
            QStringLiteral(" as DEBITOREAL, (") + soma.arg("valor", "C", dia) +
            QStringLiteral(" - ") + soma.arg("valor", "D", dia) +
            QStringLiteral(") as SALDOREAL from pessoas a where a.tipo = 'C' and a.codempresa "
                           "= '1' order by nome asc");
        // Bare: the stored read when the totals answer at that cut-off, else the plain pass.
        const CondicaoSql lidoDosTotais = SqlTotaisPorConta(somaClientes, PorTipo2::Nao);
        const CondicaoSql somaBare =
            lidoDosTotais.isEmpty()
                ? CondicaoSql{SqlSomaLancamentosPorConta(somaClientes, QString(), PorTipo2::Nao),
                              somaClientes.parametros}
                : lidoDosTotais;
        std::printf("    (%s: %s)\n", name,
                    lidoDosTotais.isEmpty() ? "plain" : "stored totals");
        clients->datacaixa->setDate(cut);
        line(
            name,
            [&] {
                return searchAndDraw([&] {
                    clients->buscaconta();
                    return clients->dados()->rowCount();
                });
            },
            [&] { return int(ConsultaSaldosClientes(f).size()); },
            [&] {
                bareNamed(somaBare.texto, somaBare.parametros);
                return bareNamed(clientes.texto, clientes.parametros);
            },
            cut == day ? std::function<int()>([&] { return bareLiteral(antigoClientes); })
                       : std::function<int()>(),
            {somaBare.texto}, 5);
        // Where the rest goes: the names alone, and the sum with them read beside it (as the
        // routine reads them) or after it.
        {
            const auto names = [&] { return int(LerTextosAoLado(clientes).get().size()); };
            const auto sumOnly = [&] { return int(SaldosPorConta(somaClientes).size()); };
            // The same sums as a group per account and letter (debit and credit apart).
            const auto byLetter = [&] {
                return int(SomaLancamentosPorConta(somaClientes, nullptr, PorTipo2::Nao).size());
            };
            const auto beside = [&] {
                auto n = LerTextosAoLado(clientes);
                const int r = sumOnly();
                return r + int(n.get().size());
            };
            const auto after = [&] { return sumOnly() + names(); };
            const std::vector<Times> v =
                timedInRotation({sumOnly, names, beside, after, byLetter}, 11);
            std::printf("    %s: the sum %.1f/%.1f ms, the names alone %.1f/%.1f, the sum with "
                        "the names beside %.1f/%.1f, one after the other %.1f/%.1f, the sum by "
                        "account and letter %.1f/%.1f (min/med)\n",
                        name, v[0].min(), v[0].median(), v[1].min(), v[1].median(), v[2].min(),
                        v[2].median(), v[3].min(), v[3].median(), v[4].min(), v[4].median());
        }
        // The routine against the sum it reads (the rest is the client list and the join).
        const auto [routine, sum] = timedInTurns(
            [&] { return int(ConsultaSaldosClientes(f).size()); },
            [&] { return int(SaldosPorConta(somaClientes).size()); }, 11);
        std::printf("    %s (%s): routine %.1f/%.1f ms, its sum alone %.1f/%.1f ms, routine/sum "
                    "%.2f (medians)\n",
                    name, qPrintable(cut.toString(Qt::ISODate)), routine.min(), routine.median(),
                    sum.min(), sum.median(), routine.median() / sum.median());
    }

    // The reckoning of the month of the day.
    const QDate inicio(day.year(), day.month(), 1);
    const QDate fim = inicio.addMonths(1).addDays(-1);
    const ConsultaApuracao modelo = ConsultaApuracaoContas(inicio, fim, CodEmpresa);
    // The program's statements: the period of each expense account, the balances of every
    // date from the stored totals.
    const QString marca = QStringLiteral("1 + iif(a.tipo3 <> 'C', 2, 0)");
    const CondicaoSql somaApuracao{QStringLiteral("a.idconta <> '0' and a.codempresa || '' = "
                                                  ":codempresa and a.data >= :data1 and "
                                                  "a.data <= :data2"),
                                   {{":codempresa", CodEmpresa}, {":data1", inicio},
                                    {":data2", fim}}};
    const CondicaoSql saldosApuracao = SqlTotaisPorConta(CondicaoSaldosApuracao(CodEmpresa));
    if (modelo.caminhoSaldo != CaminhoSoma::Totais || saldosApuracao.isEmpty() ||
        !modelo.sqlLinhas.contains(
            SqlSomaLancamentosPorConta(CondicaoDeUmaConta(somaApuracao), marca)))
        std::printf("    (the reckoning did not take the statements timed bare here)\n");
    const QString di = QStringLiteral("'") + inicio.toString(Qt::ISODate) + QStringLiteral("'");
    const QString df = QStringLiteral("'") + fim.toString(Qt::ISODate) + QStringLiteral("'");
    const QString linhasAntigas =
        QStringLiteral("select codempresa,codpessoa, nome, (select coalesce(sum(case when "
                       "tipo1 = 'C' then fino  when tipo1 = 'D' then -fino  end),0) from conta "
                       "where codigo = a.codpessoa AND tipo2 = 'O' and data >= %1 and data <= "
                       "%2) as saldofino, (select coalesce(sum(case when tipo1 = 'C' then valor "
                       "when tipo1 = 'D' then -valor end),0) from conta where codigo = "
                       "a.codpessoa AND tipo2 = 'R' and data >= %1 and data <= %2) as saldoreal "
                       "from pessoas a  where a.codpessoa <> 0 and a.tipo = 'D' and "
                       "a.codempresa = '1'")
            .arg(di, df);
    const QString j = QStringLiteral(" from conta a inner join pessoas b on (a.codigo = "
                                     "b.codpessoa)where b.tipo = 'D'");
    const QString periodo =
        QStringLiteral(" and a.data >= %1 and a.data <= %2").arg(di, df);
    const QString t = QStringLiteral(" and a.tipo3 <> 'C' and a.codempresa = '1'");
    const QStringList totaisAntigos = {
        "select coalesce(sum(-a.valor),0) as valor" + j + " and a.tipo1 = 'D'" + t + periodo,
        "select coalesce(sum(a.valor),0) as valor" + j + " and a.tipo1 = 'C'" + t + periodo,
        "select coalesce(sum(case when a.tipo1 = 'C' then a.valor when a.tipo1 = 'D' then "
        "-a.valor end),0) as valor" + j + " and a.idconta <> 0" + t,
        "select coalesce(sum(-a.fino),0) as valor" + j + " and a.tipo1 = 'D'" + t + periodo,
        "select coalesce(sum(a.fino),0) as valor" + j + " and a.tipo1 = 'C'" + t + periodo,
        "select coalesce(sum(case when a.tipo1 = 'C' then a.fino when a.tipo1 = 'D' then "
        "-a.fino end),0) as valor" + j + " and a.idconta <> 0" + t};
    // The expense accounts' postings only, read along the code index.
    const QString sqlDespesas = QStringLiteral("select a.codempresa, a.codpessoa, a.nome from "
                                               "pessoas a where a.tipo = 'D' and "
                                               "a.codempresa = :codempresa");
    const QStringList despesas = codesOf(sqlDespesas, {{":codempresa", CodEmpresa}});
    const CondicaoSql umaDespesa = CondicaoDeUmaConta(somaApuracao);
    const auto reckoning = openScreen<TFapuracaocontas>();
    reckoning->datacaixa->setDate(inicio);
    reckoning->datafinal->setDate(fim);
    line(
        "reckoning of a month",
        [&] {
            return searchAndDraw([&] {
                reckoning->BuscaConta();
                return reckoning->dados()->rowCount();
            });
        },
        [&] { return int(ConsultaApuracaoContas(inicio, fim, CodEmpresa).linhas.size()); },
        [&] {
            const int n = bareNamed(sqlDespesas, {{":codempresa", CodEmpresa}});
            bareEachAccount(SqlSomaLancamentosPorConta(umaDespesa, marca), umaDespesa.parametros,
                            despesas);
            bareNamed(saldosApuracao.texto, saldosApuracao.parametros);
            return n - 1;
        },
        [&] {
            for (const QString &sql : totaisAntigos)
                bareLiteral(sql);
            return bareLiteral(linhasAntigas);
        },
        {SqlSomaLancamentosPorConta(umaDespesa, marca), saldosApuracao.texto}, 11);
    // The stored read of the balances over the company's accounts (the program's) beside the
    // same read with the expense codes among its keys, to show which is cheaper.
    {
        CondicaoLancamentos listadas = CondicaoSaldosApuracao(CodEmpresa);
        QList<int> numeros;
        for (const QString &codigo : despesas)
            numeros << codigo.toInt();
        const CondicaoSql lista =
            CondicaoListaCodigos(QStringLiteral("a.codigo"), numeros, QStringLiteral("despesa"));
        listadas.totais.chaves.texto += QStringLiteral(" and ") + lista.texto;
        listadas.totais.chaves.parametros += lista.parametros;
        const CondicaoSql lidas = SqlTotaisPorConta(listadas);
        const auto [todas, so] = timedInTurns(
            [&] { return bareNamed(saldosApuracao.texto, saldosApuracao.parametros); },
            [&] { return bareNamed(lidas.texto, lidas.parametros); }, 11);
        std::printf("    stored balances bare: the company's accounts %.1f/%.1f ms (%d rows), "
                    "the %d expense codes in the keys %.1f/%.1f ms (%d rows)\n",
                    todas.min(), todas.median(), todas.rows, int(numeros.size()), so.min(),
                    so.median(), so.rows);
    }

    // Supplier balances: the old form read every posting of each account.
    // The program reads them from the stored totals, for every account at once, the
    // remittance clients of the parameters among them.
    const QString remessa = DM->qrParametros.asString(QStringLiteral("CONTA_REMESSSA_OURO"));
    const CondicaoSql contas = SqlContasFornecedores(remessa, CodEmpresa);
    const CondicaoSql somaFornecedores = SqlTotaisPorConta(CondicaoSomaFornecedores(CodEmpresa));
    CaminhoSoma caminhoFornecedores = CaminhoSoma::Simples;
    ConsultaSaldosFornecedores(remessa, CodEmpresa, &caminhoFornecedores);
    if (caminhoFornecedores != CaminhoSoma::Totais || somaFornecedores.isEmpty())
        std::printf("    (the supplier balances did not read the stored totals)\n");
    const auto suppliers = openScreen<TFpesquisaentradaourosaldos>();
    line(
        "supplier balances",
        [&] {
            return searchAndDraw([&] {
                suppliers->buscaconta();
                return suppliers->dados()->rowCount();
            });
        },
        [&] { return int(ConsultaSaldosFornecedores(remessa, CodEmpresa).size()); },
        [&] {
            const int n = bareNamed(contas.texto, contas.parametros);
            bareNamed(somaFornecedores.texto, somaFornecedores.parametros);
            return n;
        },
        [&] {
            QSqlQuery q = ExecutarSql(DM->Con, "select codpessoa from pessoas where tipo = 'O' "
                                               "and codempresa = '1'");
            int n = 0;
            while (q.next()) {
                bareLiteral(
                    "select a.codempresa,a.idconta,a.data,coalesce(a.historico,'Histórico "
                    "padrão') as Historico,a.codigo,a.tipo1,a.tipo2,a.tipo3,a.tipo4, CASE WHEN "
                    "A.TIPO1 = 'D' THEN COALESCE(-A.valor,0) WHEN A.TIPO1 = 'C' THEN "
                    "COALESCE(A.valor,0) END AS VALOR, CASE WHEN A.TIPO1 = 'D' THEN "
                    "COALESCE(-A.FINO,0) WHEN A.TIPO1 = 'C' THEN COALESCE(A.FINO,0) END AS FINO, "
                    "CASE WHEN A.TIPO1 = 'D' THEN COALESCE(-A.BRUTO,0) WHEN A.TIPO1 = 'C' THEN "
                    "COALESCE(A.BRUTO,0) END AS BRUTO, COALESCE(A.mil,0) AS MIL,COALESCE(A.teor,0) "
                    "AS TEOR, (select nome from pessoas f where f.codpessoa = a.codigo and "
                    "f.codempresa = a.codempresa)as Nome, (select usuario from usuario g where "
                    "g.codusuario = a.codusuario and g.codempresa = a.codempresa) as Usuario "
                    "from conta a where a.idconta <> 0 and a.tipo3 = 'O' and a.codigo = '" +
                    q.value(0).toString() + "' and a.codempresa = '1'");
                ++n;
            }
            return n;
        },
        {somaFornecedores.texto}, 11);
}
// The days as the statistics screen read them before: one group by the date over the period
// of its rows' select.
CondicaoSql oldStatisticsDays(const CondicaoSql &rows)
{
    const auto signedSum = [](const char *column) {
        return QStringLiteral("coalesce(sum(CASE WHEN A.TIPO1 = 'D' THEN COALESCE(-A.%1,0) "
                              "WHEN A.TIPO1 = 'C' THEN COALESCE(A.%1,0) END), 0)")
            .arg(QLatin1String(column));
    };
    return {QStringLiteral("select a.data, %1, %2 from conta a where ")
                    .arg(signedSum("VALOR"), signedSum("FINO")) +
                rows.texto.section(QStringLiteral("where "), 1)
                    .section(QStringLiteral("\norder by"), 0, 0) +
                QStringLiteral(" group by a.data"),
            rows.parametros};
}

// The client statistics screen (statements/ufestatiscacliente) searched as its button does
// (until it has drawn itself), its routine alone (PesquisarEstatistica: the balance before
// the start, the first screen of postings and the day table from one grouped read), and the
// same statements bare: a typical client over the last year, every client over the last
// month and over a month 18 months back; and the postings of one typing day.
void clientStatistics(const QString &path, const QString &client, const QDate &start,
                      const QDate &end, const QDate &past)
{
    std::printf("%-34s %7s %19s %19s %19s %6s\n", "client statistics", "days",
                "screen ms min/med", "routine ms min/med", "bare ms min/med", "s/r");
    const auto form = openScreen<TFESTATISCACLIENTE>();
    FiltroEstatistica year{client, start, end, CodEmpresa};
    FiltroEstatistica month{QString(), end.addMonths(-1).addDays(1), end, CodEmpresa};
    FiltroEstatistica pastMonth{QString(), past, past.addMonths(1).addDays(-1), CodEmpresa};
    for (const auto &[name, f] : QList<std::pair<const char *, FiltroEstatistica>>{
             {"one client, a year", year},
             {"all clients, the last month", month},
             {"all clients, a month 18 back", pastMonth}}) {
        const CondicaoSql previous = CondicaoSaldoAnteriorEstatistica(f);
        const CondicaoSql rows = SqlLancamentosEstatistica(f, OrdemEstatistica().clausula());
        const CondicaoSql days = SqlMovimentoDias(f);
        MemoryDataset ds;
        form->ecod->setText(f.codigo);
        form->dtinicio->setDate(f.inicio);
        form->dtfinal->setDate(f.fim);
        const std::vector<Times> t = timedInRotation({
            [&] {
                return searchAndDraw([&] {
                    form->buscaconta();
                    return int(form->totais->rowCount());
                });
            },
            [&] {
                return int(PesquisarEstatistica(&ds, f, {}, 2.0).resultado.dias.size());
            },
            [&] {
                bareRead(ledgerSumSql(previous), previous.parametros, 1 << 30);
                bareRead(rows.texto, rows.parametros, 256);
                return bareRead(days.texto, days.parametros, 1 << 30);
            }});
        std::printf("%-34s %7d %9.2f/%9.2f %9.2f/%9.2f %9.2f/%9.2f %6.2f\n", name, t[1].rows,
                    t[0].min(), t[0].median(), t[1].min(), t[1].median(), t[2].min(),
                    t[2].median(), t[0].median() / t[1].median());
        printMessages();
        std::printf("    previous: %s\n    rows: %s\n    days: %s\n",
                    qPrintable(plan(path, ledgerSumSql(previous))),
                    qPrintable(plan(path, rows.texto)), qPrintable(plan(path, days.texto)));
    }
    // The report's own relation (typed on another date) finds none of the filler's postings,
    // typed on their date; "any" reads the whole typing day.
    for (const auto &[name, relacao] : {std::pair{"postings of one typing day", 0},
                                        std::pair{"one typing day, any relation", 3}}) {
        FiltroLancData typed;
        typed.inicio = typed.fim = end;
        typed.relacao = relacao;
        const CondicaoSql sql = SqlLancamentosPorDigitacao(typed);
        MemoryDataset ds;
        const auto [program, bare] = timedInTurns(
            [&] {
                ds.close();
                ds.clearFields();
                ds.open(DM->Con, sql.texto, sql.parametros);
                ds.fetchAll();
                return ds.rowCount();
            },
            [&] { return bareRead(sql.texto, sql.parametros, 1 << 30); });
        std::printf("%-34s %7d %9.2f/%9.2f %9.2f/%9.2f\n", name, program.rows, program.min(),
                    program.median(), bare.min(), bare.median());
        std::printf("    %s\n", qPrintable(plan(path, sql.texto)));
    }
}


// A clock fixed at the ledger's last day, so that "today" has a year of postings behind it
// and a sum never moves the stored totals' window to the machine's date.
class BenchClock
{
public:
    explicit BenchClock(const QDate &day) : m_previous(benchEnvironment->clock)
    {
        benchEnvironment->clock = QDateTime(day, QTime(12, 0));
    }
    ~BenchClock() { benchEnvironment->clock = m_previous; }
    BenchClock(const BenchClock &) = delete;
    BenchClock &operator=(const BenchClock &) = delete;

private:
    QDateTime m_previous;
};

// The groups rounded to the cent and the tenth of a milligram, in one text, to compare the
// two ways.
template <typename Group> QString groupKey(const Group &g)
{
    if constexpr (std::is_same_v<Group, GrupoConta>)
        return g.codigo + '/' + g.tipo1 + '/' + g.tipo2;
    else
        return g.tipo1 + '/' + g.tipo4;
}

template <typename Group> QString roundedGroups(const QList<Group> &groups)
{
    QStringList lines;
    for (const Group &g : groups)
        lines << groupKey(g) + QStringLiteral(" %1 %2 %3 %4")
                                   .arg(qRound64(g.valor * 100))
                                   .arg(qRound64(g.fino * 10000))
                                   .arg(qRound64(g.bruto * 10000))
                                   .arg(g.linhas);
    lines.sort();
    return lines.join('\n');
}

// The groups by key, for a comparison that allows for rounding.
struct GroupSums {
    double valor = 0, fino = 0, bruto = 0;
    int linhas = 0;
};
template <typename Group> QMap<QString, GroupSums> groupSums(const QList<Group> &groups)
{
    QMap<QString, GroupSums> m;
    for (const Group &g : groups) {
        GroupSums &s = m[groupKey(g)];
        s.valor += g.valor;
        s.fino += g.fino;
        s.bruto += g.bruto;
        s.linhas += g.linhas;
    }
    return m;
}

// "yes": equal to the cent and the tenth of a milligram; "yes~": the same groups and line
// counts, each amount within what a one-pass sum of that many doubles may drift (its line
// count times the double's epsilon, of the amount); "NO" otherwise, with the groups apart.
template <typename Group> const char *agreement(const QList<Group> &a, const QList<Group> &b)
{
    if (roundedGroups(a) == roundedGroups(b))
        return "yes";
    const auto x = groupSums(a), y = groupSums(b);
    if (x.keys() != y.keys())
        return "NO";
    const char *answer = "yes~";
    for (auto i = x.cbegin(), j = y.cbegin(); i != x.cend(); ++i, ++j) {
        const auto near = [n = i->linhas](double p, double q) {
            return std::abs(p - q) <=
                   n * std::numeric_limits<double>::epsilon() * std::max(std::abs(p), std::abs(q));
        };
        if (i->linhas != j->linhas || !near(i->valor, j->valor) || !near(i->fino, j->fino) ||
            !near(i->bruto, j->bruto)) {
            std::printf("    %s: %.6f %.6f %.6f %d / %.6f %.6f %.6f %d\n", qPrintable(i.key()),
                        i->valor, i->fino, i->bruto, i->linhas, j->valor, j->fino, j->bruto,
                        j->linhas);
            answer = "NO";
        }
    }
    return answer;
}

// The stored ledger totals: the upgrade's fill of the ledger above and its check, then each
// screen's sum through the totals and the plain way at three cut-offs (min and median of
// alternating runs, and whether both ways agree), and the cost the trigger adds to one
// posting's save.
// The cut-off from `from` to `to` whose stored sum reads the most days of postings.
QDate farthestCutOff(const QDate &from, const QDate &to)
{
    QDate farthest = to;
    qint64 most = -1;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const PlanoTotais p = PlanejarTotais(d);
        const qint64 days = p.ate.isValid() ? p.de.daysTo(p.ate) : 0;
        if (p.possivel && days > most) {
            most = days;
            farthest = d;
        }
    }
    return farthest;
}

// The event loop a moment, as the program has it between a save and the next screen: the
// connection's autocommit transaction ends once idle (the driver's timer). Left open by a
// bench that runs no event loop, it would hold back the engine's garbage collection for the
// rest of the run, and every read would step over what the folds deleted.
void idleAsTheProgram()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < FirebirdDriver::IdleWriteMs + 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The stored totals as the upgrade leaves them, at the clock's day, the trigger on:
// BENCH_LEDGER_KEEP_TOTALS=file names a copy of the ledger with its totals filled and checked,
// made by the first run and opened by the next ones (the fill takes minutes at 10M).
void openOrFillTotals(const QString &path)
{
    ExecutarSql(DM->Con, "ALTER TRIGGER CONTA_TOTAIS_AIUD0 ACTIVE");
    const QString keep = qEnvironmentVariable("BENCH_LEDGER_KEEP_TOTALS");
    if (!keep.isEmpty() && QFile::exists(keep)) {
        copyDatabase(keep, path);
        // A ledger kept by an older bench lacks the indexes added since.
        TAtualizaBanco(DM->Con).ConciliarEsquema();
        std::printf("totals: opened the ledger kept with them in %s (%d saldo rows)\n\n",
                    qPrintable(keep),
                    ValorSql(DM->Con, "select count(*) from TOTAIS_SALDO").toInt());
        return;
    }
    // A ledger kept by an older bench has the layout of its day.
    TAtualizaBanco(DM->Con).ConciliarEsquema();
    ExecutarSql(DM->Con, "delete from TOTAIS_CONTROLE");
    QElapsedTimer t;
    t.start();
    PreencherTotais([](int done, int total) {
        std::fprintf(stderr, "  totals fill %d/%d\n", done, total);
    });
    const double fill = t.elapsed() / 1000.0;
    t.restart();
    const int mended = VerificarTotais();
    std::printf("totals: filled in %.1f s (%d saldo rows, %d stretch starts), checked in "
                "%.1f s (%d mended)\n\n",
                fill, ValorSql(DM->Con, "select count(*) from TOTAIS_SALDO").toInt(),
                ValorSql(DM->Con, "select count(*) from TOTAIS_TRECHO").toInt(),
                t.elapsed() / 1000.0, mended);
    DM->AtualizarEstatisticasIndices();
    if (!keep.isEmpty())
        copyDatabase(path, keep);
}

// Each screen's sum at five cut-offs (today, a month and a year back, the day of the last
// year whose stored sum reads the most days of postings, and `past`, 18 months back), through
// the stored totals and the plain way, and whether they agree; then the trigger's cost and a
// small fold.
void storedTotals(const QString &path, const QDate &today, const QDate &past,
                  const QString &typicalAccount, const QString &busiestAccount)
{
    BenchClock clock(today);
    openOrFillTotals(path);
    QElapsedTimer t;

    // BENCH_TOTALS_PLAIN_RUNS=n: every stored sum first, then each plain sum n times, then the
    // stored sums again (a plain sum of 10M postings takes many seconds, and its sort leaves
    // the engine slower for a while); 0: no plain sum at all; unset: both ways five times in
    // turns, line by line.
    const int plainRuns = qEnvironmentVariableIsSet("BENCH_TOTALS_PLAIN_RUNS")
                              ? qEnvironmentVariableIntValue("BENCH_TOTALS_PLAIN_RUNS")
                              : -1;
    struct Line {
        const char *name;
        const char *cut;
        CondicaoLancamentos condition;
        bool byAccount;
        PorTipo2 tipo2 = PorTipo2::Sim; // as the screen groups it
        CaminhoSoma path = CaminhoSoma::Simples;
        QList<GrupoConta> storedByAccount, plainByAccount;
        QList<GrupoLancamentos> storedGroups, plainGroups;
        Times stored, plain, storedAfter;
        int storedSum()
        {
            if (byAccount) {
                storedByAccount = SomaLancamentosPorConta(condition, &path, tipo2);
                return int(storedByAccount.size());
            }
            storedGroups = SomaLancamentos(condition, &path);
            return int(storedGroups.size());
        }
        int plainSum()
        {
            const CondicaoSql &bare = condition;
            if (byAccount) {
                plainByAccount = SomaLancamentosPorConta(bare, QString(), tipo2);
                return int(plainByAccount.size());
            }
            plainGroups = SomaLancamentos(bare);
            return int(plainGroups.size());
        }
    };
    QList<Line> lines;
    const FiltroCaixa front = FiltroCaixaParametros();
    const ParametrosCaixa books = LerParametrosCaixa();
    const QDate farthest = farthestCutOff(today.addYears(-1).addDays(1), today);
    // Before the months kept whole: older months keep the stretch starts their postings need.
    const QDate farthestOld = farthestCutOff(InicioDoMes(today).addYears(-2),
                                             InicioDoMes(today).addYears(-1).addDays(-1));
    std::printf("farthest cut-off: %s, before the last year: %s; %d stretch starts\n",
                qPrintable(farthest.toString(Qt::ISODate)),
                qPrintable(farthestOld.toString(Qt::ISODate)),
                ValorSql(DM->Con, "select count(*) from TOTAIS_TRECHO").toInt());
    for (const auto &[cut, day] : {std::pair{"today", today}, std::pair{"month", today.addMonths(-1)},
                                   std::pair{"year", today.addYears(-1).addDays(1)},
                                   std::pair{"farthest", farthest},
                                   std::pair{"18 months", past},
                                   std::pair{"far old", farthestOld}}) {
        // Each as its screen asks it: the cash front's balance brought forward, the cash
        // books' previous balance of a search from the cut-off, the client statistics' of
        // every client for a month from it.
        lines.append({"cash front: brought forward", cut, CondicaoCaixaAntes(front, day), false});
        lines.append({"money cash book: previous", cut,
                      CondicaoExtrato(FiltroCaixaDinheiro(books, day, day), Periodo::Anterior),
                      false});
        lines.append({"gold cash book: previous", cut,
                      CondicaoExtrato(FiltroCaixaOuro(books, day, day), Periodo::Anterior),
                      false});
        lines.append({"client statistics: previous", cut,
                      CondicaoSaldoAnteriorEstatistica(FiltroEstatistica{
                          QString(), day, day.addMonths(1).addDays(-1), CodEmpresa}),
                      false});
        FiltroSaldosClientes all;
        all.corte = day;
        all.codEmpresa = CodEmpresa;
        lines.append(
            {"all clients: balances", cut, CondicaoSaldosClientes(all), true, PorTipo2::Nao});
        FiltroExtrato client;
        client.inicio = day;
        client.tipoConta = QStringLiteral("C");
        client.codEmpresa = CodEmpresa;
        for (const auto &[name, code] : {std::pair{"typical client: previous", typicalAccount},
                                         std::pair{"busiest client: previous", busiestAccount}}) {
            client.conta = code;
            lines.append({name, cut, CondicaoExtrato(client, Periodo::Anterior), false});
        }
    }
    CondicaoLancamentos suppliers;
    suppliers.texto = QStringLiteral("a.tipo3 = 'O' and a.idconta <> '0' and a.codempresa = :codempresa");
    suppliers.parametros = {{QStringLiteral(":codempresa"), CodEmpresa}};
    suppliers.totais = {true, {QStringLiteral("a.tipo3 = 'O' and a.codempresa = :codempresa"),
                               suppliers.parametros}, QDate()};
    lines.append({"supplier balances", "all", suppliers, true});

    const auto none = [] { return 0; };
    for (Line &l : lines) {
        const auto stored = [&l] { return l.storedSum(); };
        const auto plain = [&l] { return l.plainSum(); };
        if (plainRuns < 0)
            std::tie(l.stored, l.plain) = timedInTurns(stored, plain);
        else
            l.stored = timedInTurns(stored, none).first;
    }
    if (plainRuns > 0) {
        for (Line &l : lines)
            l.plain = timedInTurns([&l] { return l.plainSum(); }, none, plainRuns).first;
        for (Line &l : lines)
            l.storedAfter = timedInTurns([&l] { return l.storedSum(); }, none).first;
    }
    std::printf("%-36s %-8s %19s %19s %6s %-6s %s\n", "stored totals", "cut-off",
                "totals ms min/med", "plain ms min/med", "equal", "path",
                plainRuns < 0 ? "" : "totals after the plain sums, ms min/med");
    for (const Line &l : lines) {
        const bool plain = !l.plain.runs.empty();
        std::printf("%-36s %-8s %9.1f/%9.1f %9.1f/%9.1f %6s %-6s", l.name, l.cut, l.stored.min(),
                    l.stored.median(), plain ? l.plain.min() : 0.0,
                    plain ? l.plain.median() : 0.0,
                    !plain         ? "-"
                    : l.byAccount ? agreement(l.storedByAccount, l.plainByAccount)
                                  : agreement(l.storedGroups, l.plainGroups),
                    l.path == CaminhoSoma::Totais ? "totals" : "plain");
        if (!l.storedAfter.runs.empty())
            std::printf(" %9.1f/%9.1f", l.storedAfter.min(), l.storedAfter.median());
        std::printf("\n");
    }

    // One posting per save, the trigger on and off in turns.
    const int perRun = 200, runs = 6;
    Times on, off;
    int id = 950000000;
    for (int run = 0; run < runs * 2; ++run) {
        const bool active = (run % 4 == 0 || run % 4 == 3);
        ExecutarSql(DM->Con, active ? "ALTER TRIGGER CONTA_TOTAIS_AIUD0 ACTIVE"
                                    : "ALTER TRIGGER CONTA_TOTAIS_AIUD0 INACTIVE");
        QElapsedTimer r;
        r.start();
        for (int i = 0; i < perRun; ++i) {
            SaveTransaction save;
            ExecutarSql(DM->Con,
                        "insert into conta (codempresa, idconta, tipo1, data, tipo2, tipo3, "
                        "tipo4, valor, fino, historico, codigo) values ('1', ?, 'C', ?, 'R', "
                        "'C', 'C', 10.5, 0.01, 'CAIXA', ?)",
                        {QString::number(++id), today, typicalAccount});
            save.commit();
        }
        (active ? on : off).runs.push_back(r.nsecsElapsed() / 1e6 / perRun);
    }
    ExecutarSql(DM->Con, "ALTER TRIGGER CONTA_TOTAIS_AIUD0 ACTIVE");
    std::printf("\none posting's save, ms min/median: with the trigger %.3f/%.3f, without "
                "%.3f/%.3f, the trigger adds %.3f (medians)\n",
                on.min(), on.median(), off.min(), off.median(), on.median() - off.median());
    t.restart();
    const ResultadoDobra folded = DobrarTotais();
    std::printf("fold of %d postings' deltas: %.1f ms (%s)\n", perRun * runs, t.nsecsElapsed() / 1e6,
                folded == ResultadoDobra::Feita ? "done" : "not done");

    // 150,000 postings over the last year waiting: the screens' sums at today's cut-off and
    // the cash books' at a past day, while no fold can run (another workstation holds the
    // lock), then again and again while the background fold runs, and after it.
    const int due = 150000;
    const auto waited = [](const Line &l) {
        return std::string_view(l.cut) == "today" ||
               (std::string_view(l.cut) == "18 months" &&
                std::string_view(l.name).find("cash book") != std::string_view::npos);
    };
    const auto timedSums = [&](const char *when) {
        for (Line &l : lines) {
            if (!waited(l))
                continue;
            const Times times = timedInTurns([&l] { return l.storedSum(); }, none).first;
            std::printf("  %-36s %-9s %-30s %9.1f/%9.1f ms (%s)\n", l.name, l.cut, when,
                        times.min(), times.median(),
                        l.path == CaminhoSoma::Totais ? "totals" : "plain");
        }
    };
    std::printf("\nsums, ms min/median:\n");
    timedSums("nothing to fold");
    ExecutarSql(DM->Con,
                QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do "
                               "begin insert into conta (codempresa, idconta, tipo1, data, tipo2, "
                               "tipo3, tipo4, valor, fino, historico, codigo) values ('1', "
                               "960000000 + :i, iif(mod(:i, 3) = 0, 'D', 'C'), dateadd(day, "
                               "-mod(:i * 7, 365), date '%2'), iif(mod(:i, 4) = 0, 'O', 'R'), "
                               "'C', 'C', 10.5, 0.01, 'DEVIDA', mod(:i * 7919, 10000) + 1); "
                               "i = i + 1; end end")
                    .arg(due)
                    .arg(today.toString(Qt::ISODate)));
    idleAsTheProgram();
    {
        // Held as another workstation's fold holds it: the sums' own requests fold nothing.
        TransacaoDireta outra(DM->ConSequencia, 0);
        outra.Executar(QStringLiteral("update TOTAIS_CONTROLE set TRAVA = TRAVA + 1 where ID = 1"));
        timedSums("150,000 deltas, no fold");
    }
    // Every sum once a round, as long as the fold runs.
    std::vector<Times> during(size_t(lines.size()));
    t.restart();
    DobrarTotaisEmSegundoPlano();
    int rounds = 0;
    for (;;) {
        // Both passes: the deltas, then the partial rows the first one left.
        const int left = ValorSql(DM->Con, "select count(*) from TOTAIS_DELTA").toInt();
        const int partial = ValorSql(DM->Con, "select count(*) from TOTAIS_PARCIAL").toInt();
        if ((left == 0 && partial == 0) || t.elapsed() > 600000)
            break;
        QString round = QStringLiteral("    round at %1 s, %2 deltas and %3 partial rows waiting:")
                            .arg(t.elapsed() / 1000.0, 0, 'f', 1)
                            .arg(left)
                            .arg(partial);
        for (int i = 0; i < lines.size(); ++i) {
            if (!waited(lines[i]))
                continue;
            QElapsedTimer r;
            r.start();
            lines[i].storedSum();
            during[size_t(i)].runs.push_back(r.nsecsElapsed() / 1e6);
            round += QStringLiteral(" %1").arg(during[size_t(i)].runs.back(), 0, 'f', 0);
        }
        std::printf("%s ms\n", qPrintable(round));
        ++rounds;
    }
    AguardarDobraTotais();
    const double foldSeconds = t.elapsed() / 1000.0;
    for (int i = 0; i < lines.size(); ++i) {
        if (!waited(lines[i]) || during[size_t(i)].runs.empty())
            continue;
        Times &d = during[size_t(i)];
        std::printf("  %-36s %-9s %-30s %9.1f/%9.1f ms, max %.1f (%d rounds)\n", lines[i].name,
                    lines[i].cut, "150,000 deltas, fold running", d.min(), d.median(),
                    *std::max_element(d.runs.begin(), d.runs.end()), int(d.runs.size()));
    }
    std::printf("the background fold of %d postings' deltas ended %.1f s after it was asked for "
                "(%d deltas left, %d rounds of sums meanwhile)\n",
                due, foldSeconds, ValorSql(DM->Con, "select count(*) from TOTAIS_DELTA").toInt(),
                rounds);
    timedSums("after the fold");
}

// The fold of many waiting deltas, as a busy shop leaves them between folds: postings added
// with the trigger on, (a) 100,000 dated in the last 30 days, (b) 200,000 spread over the last
// year. For each: the fold alone (DobrarTotais); then as many postings again and, once a
// minute has passed since this process last folded, a screen's sum (the cash front's balance
// brought forward, today), which folds first, and the same sum again with nothing due.
void foldTimings(const QString &path, const QDate &today, int accounts)
{
    BenchClock clock(today);
    openOrFillTotals(path);
    DobrarTotais();
    const CondicaoLancamentos sum = CondicaoCaixaAntes(FiltroCaixaParametros(), today);
    QElapsedTimer sinceSum;
    SomaLancamentos(sum); // the once-a-minute fold counts from here
    sinceSum.start();
    qint64 id = 970000000;
    const auto post = [&](int count, int days) {
        ExecutarSql(DM->Con,
                    QStringLiteral(
                        "execute block as declare i bigint = 0; begin "
                        "while (i < %1) do begin "
                        "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                        "TIPO3, TIPO4, VALOR, MIL, BRUTO, FINO, TEOR, HISTORICO, CODUSUARIO, "
                        "HORARIO, DATADIGITACAO) values ('1', %2 + :i, dateadd(day, -mod(:i, "
                        "%3), date '%4'), mod(:i * 7919, %5) + 1, iif(mod(:i, 3) = 0, 'D', "
                        "'C'), iif(mod(:i, 4) = 0, 'O', 'R'), 'C', iif(mod(:i, 10) = 0, 'N', "
                        "'C'), mod(:i * 37, 100000) / 100.0, 300.5, mod(:i, 50) + 1.5, "
                        "(mod(:i, 50) + 1.5) * 0.8, 80, 'LANCAMENTO', '1', time '10:00:00', "
                        "date '%4'); i = i + 1; end end")
                        .arg(count)
                        .arg(id)
                        .arg(days)
                        .arg(today.toString(Qt::ISODate))
                        .arg(accounts));
        id += count;
    };
    std::printf("%-42s %12s %14s %14s\n", "fold of waiting deltas", "fold ms",
                "sum, fold due", "sum, none due");
    for (const auto &[name, count, days] : {std::tuple{"100,000 postings of the last 30 days",
                                                       100000, 30},
                                            std::tuple{"200,000 postings over a year", 200000,
                                                       365}}) {
        post(count, days);
        QElapsedTimer t;
        t.start();
        const ResultadoDobra folded = DobrarTotais();
        const double fold = t.nsecsElapsed() / 1e6;
        post(count, days);
        if (sinceSum.elapsed() < 61 * 1000)
            QThread::msleep(quint64(61 * 1000 - sinceSum.elapsed()));
        CaminhoSoma way = CaminhoSoma::Simples;
        t.restart();
        SomaLancamentos(sum, &way);
        const double due = t.nsecsElapsed() / 1e6;
        sinceSum.restart();
        t.restart();
        SomaLancamentos(sum);
        const double none = t.nsecsElapsed() / 1e6;
        std::printf("%-42s %12.1f %14.1f %14.1f%s%s\n", name, fold, due, none,
                    folded == ResultadoDobra::Feita ? "" : " (the fold was not done)",
                    way == CaminhoSoma::Totais ? "" : " (the sum went the plain way)");
    }
    std::printf("    (%d delta rows left)\n",
                ValorSql(DM->Con, "select count(*) from TOTAIS_DELTA").toInt());
}

// 150,000 postings over the last year, dated as a busy shop's, saved in one go.
void postOverAYear(int count, qint64 firstId, const QDate &today, int accounts)
{
    ExecutarSql(DM->Con,
                QStringLiteral(
                    "execute block as declare i bigint = 0; begin while (i < %1) do begin "
                    "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, TIPO3, "
                    "TIPO4, VALOR, FINO, HISTORICO) values ('1', %2 + :i, dateadd(day, -mod(:i * "
                    "7, 365), date '%3'), mod(:i * 7919, %4) + 1, iif(mod(:i, 3) = 0, 'D', 'C'), "
                    "iif(mod(:i, 4) = 0, 'O', 'R'), 'C', 'C', mod(:i * 37, 100000) / 100.0, "
                    "0.01, 'CHECAGEM'); i = i + 1; end end")
                    .arg(count)
                    .arg(firstId)
                    .arg(today.toString(Qt::ISODate))
                    .arg(accounts));
}

// Workstations posting one posting per save, each on a connection of its own, until stopped.
class Writers
{
public:
    Writers(int count, qint64 firstId, const QDate &today, int accounts)
    {
        const DatabaseLocation location = DM->location();
        for (int w = 0; w < count; ++w)
            m_threads.emplace_back([this, w, location, firstId, today, accounts] {
                const QString name = QStringLiteral("benchwriter%1").arg(w);
                {
                    QSqlDatabase con = location.connection(name);
                    if (con.open()) {
                        for (qint64 i = 0; !m_stop; ++i) {
                            QSqlQuery q(con);
                            q.prepare(QStringLiteral(
                                "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, "
                                "TIPO2, TIPO3, TIPO4, VALOR, FINO, HISTORICO) values ('1', ?, ?, "
                                "?, 'C', 'R', 'C', 'C', 1.5, 0.001, 'ESTACAO')"));
                            q.addBindValue(QString::number(firstId + w * 10000000 + i));
                            q.addBindValue(today.addDays(-int(i * 13 % 365)));
                            q.addBindValue(QString::number(i * 7919 % accounts + 1));
                            if (q.exec())
                                ++m_saved;
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        }
                        con.close();
                    }
                }
                QSqlDatabase::removeDatabase(name);
            });
    }
    ~Writers()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }
    int saved() const { return m_saved; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_saved{0};
    std::vector<std::thread> m_threads;
};

// The check (VerificarTotais): (a) how long it takes to fold 150,000 waiting deltas of the last
// year itself, beside the background fold of as many; (b) how long it waits to get in when it
// is asked for while a background fold of 150,000 deltas runs in steps and four workstations
// post: the moment it holds the lock (newer builds say it), its own fold, and its end.
void checkTimings(const QString &path, const QDate &today, int accounts)
{
    BenchClock clock(today);
    openOrFillTotals(path);
    DobrarTotais();
    const int due = 150000;
    qint64 id = 990000000;
    QElapsedTimer t;
    postOverAYear(due, id, today, accounts);
    id += due;
    t.start();
    DobrarTotais();
    const double background = t.nsecsElapsed() / 1e6;

    // The check's moments, on the thread that runs it.
    std::mutex m;
    double locked = -1, folded = -1;
    const std::thread::id self = std::this_thread::get_id();
    EtapaTotaisParaTestes = [&](const char *etapa) {
        if (std::this_thread::get_id() != self)
            return;
        std::lock_guard<std::mutex> l(m);
        const double now = t.nsecsElapsed() / 1e6;
        if (std::string_view(etapa) == "verificando" && locked < 0)
            locked = now;
        if (std::string_view(etapa) == "dobra" && folded < 0)
            folded = now;
    };
    postOverAYear(due, id, today, accounts);
    id += due;
    t.restart();
    VerificacaoTotais v;
    const int mended = VerificarTotais(v);
    const double check = t.nsecsElapsed() / 1e6;
    std::printf("fold of %d waiting deltas over a year: background fold %.1f ms; the check's own "
                "fold %.1f ms (the whole check %.1f ms, %d mended)\n",
                due, background, folded - std::max(0.0, locked), check, mended);

    postOverAYear(due, id, today, accounts);
    id += due;
    locked = folded = -1;
    double checkEnded = -1;
    int saved = 0;
    {
        Writers writers(4, 2000000000, today, accounts);
        DobrarTotaisEmSegundoPlano();
        QThread::msleep(2000); // the fold is some steps in
        t.restart();
        VerificacaoTotais w;
        w.esperaSegundos = 120;
        const int r = VerificarTotais(w);
        checkEnded = t.nsecsElapsed() / 1e6;
        saved = writers.saved();
        std::printf("a check asked while a fold of %d deltas runs and 4 workstations post: %s, "
                    "its own fold done %.1f ms after asking, ended after %.1f ms (%s)\n",
                    due,
                    locked >= 0 ? qPrintable(QStringLiteral("got the lock %1 ms after asking")
                                                 .arg(locked, 0, 'f', 1))
                                : "(this build does not say when it got the lock)",
                    folded, checkEnded,
                    r < 0 ? "gave up waiting" : qPrintable(QStringLiteral("%1 mended").arg(r)));
    }
    EtapaTotaisParaTestes = {};
    AguardarDobraTotais();
    t.restart();
    DobrarTotais();
    std::printf("    (%d postings saved by the four workstations meanwhile; the next fold took "
                "%.1f ms)\n",
                saved, t.nsecsElapsed() / 1e6);
}

// The first start on a large ledger without stored totals: the upgrade fills and checks them
// (the program shows its window meanwhile).
void firstStart(const QDate &today)
{
    BenchClock clock(today);
    ExecutarSql(DM->Con, "ALTER TRIGGER CONTA_TOTAIS_AIUD0 ACTIVE");
    TAtualizaBanco(DM->Con).ConciliarEsquema();
    ExecutarSql(DM->Con, "delete from TOTAIS_CONTROLE");
    QElapsedTimer t;
    t.start();
    const QStringList left = AtualizarBanco();
    std::printf("first start without stored totals: the upgrade took %.1f s (%d saldo rows, %d "
                "stretch starts)%s\n",
                t.elapsed() / 1000.0, ValorSql(DM->Con, "select count(*) from TOTAIS_SALDO").toInt(),
                ValorSql(DM->Con, "select count(*) from TOTAIS_TRECHO").toInt(),
                left.isEmpty() ? "" : qPrintable("; left: " + left.join(QStringLiteral("; "))));
}

// The summaries as a database the upgrade reached runs them: the stored totals filled
// first (or opened from BENCH_LEDGER_KEEP_TOTALS), at the ledger's last day, the trigger on.
void summariesWithTotals(const QString &path, const QDate &day, bool old, const QDate &today)
{
    BenchClock clock(today);
    openOrFillTotals(path);
    summaries(path, day, old, today);
}

} // namespace

// The cash books (statements/upesqconta, upesqcaixaouro): the previous balance alone, through
// the routine the screen calls with its condition (the stored totals when they can answer),
// beside its plain statement bare; and the screen's whole search (previous balance, the
// period's totals, the first rows), until it has drawn itself, beside the same statements
// bare; for a day 18 months back, its month, and a year, of money and of gold.
void cashBooks(const QString &path, const QDate &day, const QDate &yearStart)
{
    const ParametrosCaixa p = LerParametrosCaixa();
    struct Caso {
        const char *name;
        bool gold;
        QDate start, end;
    };
    const QList<Caso> cases = {
        {"money cash, a day", false, day, day},
        {"money cash, a month", false, day, day.addMonths(1).addDays(-1)},
        {"money cash, a year", false, yearStart, yearStart.addYears(1).addDays(-1)},
        {"gold cash, a day", true, day, day},
        {"gold cash, a month", true, day, day.addMonths(1).addDays(-1)},
        {"gold cash, a year", true, yearStart, yearStart.addYears(1).addDays(-1)},
    };
    std::printf("%-22s %7s %19s %19s %19s %19s %6s\n", "cash book", "lines",
                "previous ms min/med", "bare ms min/med", "screen ms min/med", "bare ms min/med",
                "ratio");
    const auto money = openScreen<TFpesqConta>();
    const auto gold = openScreen<TFpesqcaixaouro>();
    for (const Caso &c : cases) {
        const FiltroExtrato f =
            c.gold ? FiltroCaixaOuro(p, c.start, c.end) : FiltroCaixaDinheiro(p, c.start, c.end);
        const QString base = c.gold ? MontaSqlCaixaOuro() : MontaSqlCaixa();
        const CondicaoSql rows = ConsultaExtrato(base, f, OrdemData);
        const CondicaoLancamentos previous = CondicaoExtrato(f, Periodo::Anterior);
        const CondicaoSql period = CondicaoExtrato(f, Periodo::DoPeriodo);
        TFExtratoPadrao *screen = c.gold ? static_cast<TFExtratoPadrao *>(gold.get())
                                         : static_cast<TFExtratoPadrao *>(money.get());
        DateEdit *start = c.gold ? gold->datacaixa : money->datacaixa;
        DateEdit *end = c.gold ? gold->datafinal : money->datafinal;
        start->setDate(c.start);
        end->setDate(c.end);
        const auto [prev, prevBare] = timedInTurns(
            [&] {
                SaldoAssinado(SomaLancamentos(previous));
                return 1;
            },
            [&] { return bareRead(ledgerSumSql(previous), previous.parametros, 1 << 30); });
        const auto [search, searchBare] = timedInTurns(
            [&] {
                return searchAndDraw([&] {
                    screen->buscaconta(true);
                    return screen->totais().linhas;
                });
            },
            [&] {
                bareRead(ledgerSumSql(previous), previous.parametros, 1 << 30);
                const int n = bareRead(ledgerSumSql(period), period.parametros, 1 << 30);
                bareRead(rows.texto, rows.parametros, 256);
                return n;
            });
        std::printf("%-22s %7d %9.2f/%9.2f %9.2f/%9.2f %9.2f/%9.2f %9.2f/%9.2f %6.2f\n", c.name,
                    search.rows, prev.min(), prev.median(), prevBare.min(), prevBare.median(),
                    search.min(), search.median(), searchBare.min(), searchBare.median(),
                    search.median() / searchBare.median());
        printMessages();
        std::printf("    rows: %s\n    sums: %s\n    previous: %s\n",
                    qPrintable(plan(path, rows.texto)), qPrintable(plan(path, ledgerSumSql(period))),
                    qPrintable(plan(path, ledgerSumSql(previous))));
    }
}

namespace
{

// Kilobytes of the process's resident memory, after giving freed memory back.
qint64 residentKb()
{
    malloc_trim(0);
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

template <typename Form> std::function<std::unique_ptr<QWidget>()> maker()
{
    return [] { return std::unique_ptr<QWidget>(openScreen<Form>().release()); };
}

// The person search as a posting or a statement calls it: its list of the kind read, shown.
std::unique_ptr<QWidget> personSearch(const QString &tipo)
{
    auto form = std::make_unique<TFPesqCli>();
    form->SetTipoPessoa(tipo);
    form->buscacliente();
    form->show();
    QCoreApplication::processEvents();
    return form;
}

// Opening each page as the main window opens it: made, shown and drawn (five times, min and
// median); beside, for the statements, their columns learned the old way: the base select
// with "where 1=2".
void pageOpenings(const QString &path)
{
    struct Page {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> open;
        QString select; // the statement's base select; empty for the others
    };
    const QList<Page> pages = {
        {"money cash book (today)", maker<TFpesqConta>(), MontaSqlCaixa()},
        {"gold cash book", maker<TFpesqcaixaouro>(), MontaSqlCaixaOuro()},
        {"client statement", maker<TFpesqcontacliente>(), MontaSqlContaCliente()},
        {"employee statement", maker<TFpesqcontafuncionarios>(), MontaSqlContaFuncionario()},
        {"expense statement", maker<TFpesqcontaDespesas>(), MontaSqlContaDespesa()},
        {"supplier gold entries", maker<TFpesquisaentradaouro>(), MontaSqlEntradaOuro()},
        {"client statistics", maker<TFESTATISCACLIENTE>(), QString()},
        {"clients registry", maker<TFCliente>(), QString()},
        {"employees registry", maker<TFFuncionario>(), QString()},
        {"suppliers registry", maker<TFFornecedor>(), QString()},
        {"expense accounts registry", maker<TFDespesa>(), QString()},
        {"companies registry", maker<TFempresa>(), QString()},
        {"users registry", maker<TFOperador>(), QString()},
        {"payment orders", maker<TFrmPesqOP>(), QString()},
        {"liquidations", maker<Tfrmpesqopsliquidacao>(), QString()},
        {"person search (clients)", [] { return personSearch(QStringLiteral("C")); }, QString()},
    };
    std::printf("%-28s %19s %19s\n", "opening a page", "opening ms min/med",
                "where 1=2 ms min/med");
    for (const Page &p : pages) {
        Times open;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            std::unique_ptr<QWidget> page = p.open();
            open.runs.push_back(t.nsecsElapsed() / 1e6);
            page.reset();
            QCoreApplication::processEvents();
        }
        std::printf("%-28s %9.2f/%9.2f", p.name, open.min(), open.median());
        if (!p.select.isEmpty()) {
            Times old;
            for (int i = 0; i < 3; ++i) {
                QElapsedTimer t;
                t.start();
                bareRead(p.select + QStringLiteral(" where 1=2 "), {}, 1);
                old.runs.push_back(t.nsecsElapsed() / 1e6);
            }
            std::printf(" %9.2f/%9.2f", old.min(), old.median());
        }
        std::printf("\n");
        printMessages();
    }
    Q_UNUSED(path);
}

// A cash book's search until its first screen is drawn, with its totals, and each part alone:
// the previous balance, the period's totals and the first rows; then the plans of its rows.
void firstScreens(const QString &path, const QDate &day, const QDate &yearStart)
{
    const ParametrosCaixa p = LerParametrosCaixa();
    struct Caso {
        const char *name;
        bool gold;
        QDate start, end;
    };
    const QList<Caso> cases = {
        {"money cash, a day", false, day, day},
        {"money cash, a month", false, day, day.addMonths(1).addDays(-1)},
        {"money cash, a year", false, yearStart, yearStart.addYears(1).addDays(-1)},
        {"gold cash, a day", true, day, day},
        {"gold cash, a month", true, day, day.addMonths(1).addDays(-1)},
        {"gold cash, a year", true, yearStart, yearStart.addYears(1).addDays(-1)},
    };
    std::printf("%-22s %8s %19s %19s %19s %19s\n", "first screen", "lines", "screen ms min/med",
                "previous ms min/med", "totals ms min/med", "rows ms min/med");
    const auto money = openScreen<TFpesqConta>();
    const auto gold = openScreen<TFpesqcaixaouro>();
    for (const Caso &c : cases) {
        TFExtratoPadrao *screen = c.gold ? static_cast<TFExtratoPadrao *>(gold.get())
                                         : static_cast<TFExtratoPadrao *>(money.get());
        (c.gold ? gold->datacaixa : money->datacaixa)->setDate(c.start);
        (c.gold ? gold->datafinal : money->datafinal)->setDate(c.end);
        const FiltroExtrato f =
            c.gold ? FiltroCaixaOuro(p, c.start, c.end) : FiltroCaixaDinheiro(p, c.start, c.end);
        const RegraTipo4 regra = RegraTipo4::SomenteC;
        const ConvencaoSinal sinal = c.gold ? ConvencaoSinal::ComSinal : ConvencaoSinal::SemSinal;
        MemoryDataset rows;
        SaldoCorrente walk(regra, sinal);
        const std::vector<Times> t = timedInRotation({
            [&] {
                return searchAndDraw([&] {
                    screen->buscaconta(true);
                    return screen->totais().linhas;
                });
            },
            [&] {
                SaldoAnteriorExtrato(f);
                return 1;
            },
            [&] { return TotaisExtratoPeriodo(f, 0, 0, regra, sinal).linhas; },
            [&] {
                walk.iniciar(0, 0);
                AbrirLinhasExtrato(&rows, walk, c.gold ? MontaSqlCaixaOuro() : MontaSqlCaixa(), f,
                                   OrdemData, {});
                return rows.rowCount();
            },
        });
        std::printf("%-22s %8d %9.2f/%9.2f %9.2f/%9.2f %9.2f/%9.2f %9.2f/%9.2f\n", c.name,
                    t[0].rows, t[0].min(), t[0].median(), t[1].min(), t[1].median(), t[2].min(),
                    t[2].median(), t[3].min(), t[3].median());
        printMessages();
        std::printf("    rows: %s\n", qPrintable(plan(path, rows.lastSql())));
        CaminhoSoma caminho = CaminhoSoma::Simples;
        SomaLancamentos(CondicaoExtrato(f, Periodo::DoPeriodo), &caminho);
        std::printf("    period's sums: %s\n",
                    caminho == CaminhoSoma::Totais ? "stored totals" : "plain");
    }
}

// A title click on the money cash book of a month ("Destino", "Histórico", "Crédito"): the
// rows in the new order on the screen; beside, the old way, the server sorting whole rows
// (the select wrapped and ordered by the same keys, its first screen of rows read bare).
void titleClicks(const QString &path, const QDate &day)
{
    const auto money = openScreen<TFpesqConta>();
    money->datacaixa->setDate(day);
    money->datafinal->setDate(day.addMonths(1).addDays(-1));
    const CondicaoSql rows = ConsultaExtrato(
        MontaSqlCaixa(),
        FiltroCaixaDinheiro(LerParametrosCaixa(), day, day.addMonths(1).addDays(-1)),
        LeituraDaOrdem(OrdemData, {}).sql);
    std::printf("%-34s %19s %19s\n", "title click, money cash of a month", "click ms min/med",
                "whole rows ms min/med");
    for (const char *field : {"NOME", "LOOKHISTORICO", "CREDITOR"}) {
        const int column = money->DBGrid1->positionOfField(QString::fromLatin1(field));
        QStringList names;
        QList<ServerOrder::Key> keys;
        const MemoryDataset &ds = *money->sqlconta;
        for (int f = 0; f < ds.fieldCount(); ++f) {
            if (ds.field(f).kind == FieldKind::Data)
                names << ds.field(f).name;
        }
        for (const char *k : {field, "DATA", "IDCONTA"}) {
            const Field &f = ds.field(ds.fieldIndex(QString::fromLatin1(k)));
            keys << ServerOrder::Key{f.name, f.type, f.size, false};
        }
        const QString whole = ServerOrder::orderedSelect(rows.texto, names, {}, keys);
        Times click, old;
        QString clickSql;
        for (int i = 0; i < 3; ++i) {
            money->buscaconta(true);
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            money->DBGrid1TitleClick(column);
            QCoreApplication::processEvents();
            click.runs.push_back(t.nsecsElapsed() / 1e6);
            clickSql = money->sqlconta->lastSql();
            t.restart();
            bareRead(whole, rows.parametros, 256);
            old.runs.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-34s %9.2f/%9.2f %9.2f/%9.2f\n", field, click.min(), click.median(),
                    old.min(), old.median());
        printMessages();
        std::printf("    click: %s\n", qPrintable(plan(path, clickSql)));
    }
}

// The client statistics screen: every client over the last month and over a month 18 months
// back, the busiest and a typical client over the last year.
void statisticsScreens(const QString &path, const QList<std::pair<const char *, QString>> &clients,
                       const QDate &yearStart, const QDate &today, const QDate &past)
{
    const auto form = openScreen<TFESTATISCACLIENTE>();
    struct Caso {
        QString name;
        QString code;
        QDate start, end;
    };
    QList<Caso> cases = {
        {QStringLiteral("all clients, the last month"), QString(),
         today.addMonths(-1).addDays(1), today},
        {QStringLiteral("all clients, a month 18 back"), QString(), past,
         past.addMonths(1).addDays(-1)},
    };
    for (const auto &[name, code] : clients)
        cases.append({QString::fromLatin1(name) + QStringLiteral(", a year"), code, yearStart,
                      today});
    std::printf("%-30s %5s %19s %19s %19s %19s %19s %19s\n", "client statistics screen", "days",
                "screen ms min/med", "previous ms min/med", "rows ms min/med", "days ms min/med",
                "old days ms min/med", "old rows ms min/med");
    for (const Caso &c : cases) {
        form->ecod->setText(c.code);
        form->dtinicio->setDate(c.start);
        form->dtfinal->setDate(c.end);
        const FiltroEstatistica f{c.code, c.start, c.end, CodEmpresa};
        const CondicaoLancamentos previous = CondicaoSaldoAnteriorEstatistica(f);
        const LeituraOrdem reading = OrdemEstatistica().leitura(f);
        const CondicaoSql rows = SqlLancamentosEstatistica(f, reading.sql);
        const CondicaoSql days = SqlMovimentoDias(f);
        const CondicaoSql oldDays = oldStatisticsDays(rows);
        // The rows as the screen read them before: names joined, the period sorted by the
        // server before the first row.
        const CondicaoSql old = {
            QStringLiteral("select a.*, f.nome, g.usuario from conta a left join pessoas f on "
                           "f.codpessoa = a.codigo and f.codempresa = a.codempresa left join "
                           "usuario g on g.codusuario = a.codusuario and g.codempresa = "
                           "a.codempresa where ") +
                rows.texto.section(QStringLiteral("where "), 1).section(QStringLiteral("\norder by"), 0, 0) +
                QStringLiteral(" order by a.data, char_length(a.idconta), a.idconta"),
            rows.parametros};
        MemoryDataset ds;
        const std::vector<Times> t = timedInRotation({
            [&] { return searchAndDraw([&] { return int(form->buscaconta()); }); },
            [&] {
                SaldoAssinado(SomaLancamentos(previous));
                return 1;
            },
            [&] {
                ds.close();
                ds.clearFields();
                ds.setRunOrder(reading.corrida, reading.desempate);
                ds.open(DM->Con, rows.texto, rows.parametros);
                return ds.rowCount();
            },
            [&] { return bareRead(days.texto, days.parametros, 1 << 30); },
            [&] { return bareRead(oldDays.texto, oldDays.parametros, 1 << 30); },
            [&] { return bareRead(old.texto, old.parametros, 256); },
        });
        std::printf("%-30s %5d %9.2f/%9.2f %9.2f/%9.2f %9.2f/%9.2f %9.2f/%9.2f %9.2f/%9.2f "
                    "%9.2f/%9.2f\n",
                    qPrintable(c.name), int(form->totais->rowCount()), t[0].min(), t[0].median(),
                    t[1].min(), t[1].median(), t[2].min(), t[2].median(), t[3].min(), t[3].median(),
                    t[4].min(), t[4].median(), t[5].min(), t[5].median());
        printMessages();
        std::printf("    rows: %s\n", qPrintable(plan(path, form->tmp_cc_cliente->lastSql())));
    }
}

// A year's money cash book read to its last row, as Ctrl+End reads it: the time, the
// dataset's own bytes and the process's resident memory it added.
void yearToTheEnd(const QDate &yearStart)
{
    const auto money = openScreen<TFpesqConta>();
    money->datacaixa->setDate(yearStart);
    money->datafinal->setDate(yearStart.addYears(1).addDays(-1));
    money->buscaconta(true);
    QCoreApplication::processEvents();
    const qint64 before = residentKb();
    QElapsedTimer t;
    t.start();
    money->DBGrid1->setFocus();
    QTest::keyClick(money->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    const qint64 after = residentKb();
    const int rows = money->sqlconta->rowCount();
    std::printf("money cash book of a year to its last row: %d rows in %.0f ms, dataset %.1f MB "
                "(%.0f bytes a row), resident memory +%.1f MB (%.0f bytes a row)\n",
                rows, ms, money->sqlconta->memoryBytes() / 1048576.0,
                rows ? double(money->sqlconta->memoryBytes()) / rows : 0.0,
                (after - before) / 1024.0, rows ? (after - before) * 1024.0 / rows : 0.0);
}

} // namespace

void pages(const QString &path, const QDate &day, const QDate &yearStart, const QDate &today,
           const QList<std::pair<const char *, QString>> &clients)
{
    BenchClock clock(today);
    openOrFillTotals(path);
    // BENCH_LEDGER_PAGES=a,b: only these parts (openings, screens, clicks, statistics, client,
    // year).
    const QStringList parts =
        qEnvironmentVariable("BENCH_LEDGER_PAGES").split(',', Qt::SkipEmptyParts);
    const auto part = [&](const char *name) {
        const bool run = parts.isEmpty() || parts.contains(QLatin1String(name));
        if (run)
            std::printf("\n");
        return run;
    };
    if (part("openings"))
        pageOpenings(path);
    if (part("screens"))
        firstScreens(path, day, yearStart);
    if (part("clicks"))
        titleClicks(path, day);
    if (part("statistics"))
        statisticsScreens(path, clients, yearStart, today, day);
    // The busiest client's statement of a year, its search as its button runs it, beside
    // the old way bare: the plain sums and the rows sorted by the server.
    if (part("client")) {
        for (const auto &[name, code] : clients) {
            if (qstrcmp(name, "busiest client") == 0)
                clientStatements(path, {{name, code}}, yearStart, yearStart.addYears(1).addDays(-1));
        }
    }
    if (part("year"))
        yearToTheEnd(yearStart);
}

// Replaces `to` with a copy of `from`, the database closed meanwhile.
void copyDatabase(const QString &from, const QString &to)
{
    const DatabaseLocation location = DM->location();
    DM->Desconectar();
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw DatabaseError(QStringLiteral("could not copy %1 to %2").arg(from, to));
    DM->Conectar(location);
}

int main(int argc, char **argv)
{
    // The screens are made and drawn without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns of every window's size hints.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "",
                         qPrintable(text));
    });
    QApplication app(argc, argv);
    TestEnvironment environment;
    benchEnvironment = &environment;
    const int postings = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int accounts = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int years = argc > 3 ? std::atoi(argv[3]) : 3;
    const int busiest = argc > 5 ? std::atoi(argv[5]) : 100000;
    // Only the stored totals (on the same ledger, without the audit trail): 1.
    const bool onlyTotals = argc > 8 && std::atoi(argv[8]) != 0;
    const int auditRows = onlyTotals ? 0 : argc > 6 ? std::atoi(argv[6]) : 1000000;
    // The old summaries run one statement per account: minutes on a large ledger.
    const bool oldSummaries = argc > 7 ? std::atoi(argv[7]) != 0 : postings <= 2000000;
    const QDate first(2023, 1, 1);
    const int days = int(first.daysTo(first.addYears(years)));

    try {
        TestDatabase db;
        if (argc > 4) {
            // The header's value is read when the database is opened.
            const DatabaseLocation location = DM->location();
            DM->Desconectar();
            GravarPaginasCache(location, std::atoi(argv[4]));
            DM->Conectar(location);
        }
        // The ledger is filled as an existing database holds it, before the upgrade that
        // adds the stored totals (their section fills them).
        ExecutarSql(DM->Con, "ALTER TRIGGER CONTA_TOTAIS_AIUD0 INACTIVE");
        std::printf(
            "page cache: %d pages\n",
            ValorSql(DM->Con, QStringLiteral("select mon$page_buffers from mon$database")).toInt());
        QElapsedTimer t;
        t.start();
        // The same arguments make the same ledger: BENCH_LEDGER_KEEP names a copy of the
        // filled database, made by the first run and opened by the next ones (a 10M fill
        // takes a long time).
        const QString busiestAccount = QString::number(accounts + 1);
        const QString typicalAccount = QString::number(accounts + 2);
        QList<QString> staffCodes;
        for (int i = 0; i < 6; ++i)
            staffCodes << QString::number(accounts + 400 + i);
        const auto fill = [&] {
            // Accounts: clients, plus one cash account ("0" is never a balance's posting).
            ExecutarSql(DM->Con, QStringLiteral(
                                     "execute block as declare i integer = 1; begin "
                                     "while (i <= %1) do begin "
                                     "insert into PESSOAS (CODEMPRESA, CODPESSOA, TIPO, NOME, STATUS, "
                                     "TIPO2) values ('1', :i, 'C', 'CLIENTE ' || :i, '2', "
                                     "iif(mod(:i, 3) = 0, '1', '2')); i = i + 1; end end")
                                     .arg(accounts));
            // Postings grow with the date, as a ledger does; accounts are spread over them.
            const int chunk = 100000;
            for (int start = 0; start < postings; start += chunk) {
                const int count = std::min(chunk, postings - start);
                ExecutarSql(
                    DM->Con,
                    QStringLiteral(
                        "execute block as declare i bigint; declare n bigint; declare d date; "
                        "begin i = %1; n = %1 + %2; "
                        "while (i < n) do begin "
                        "d = dateadd(day, (i * %4) / %5, date '%6'); "
                        "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, TIPO3, "
                        "TIPO4, VALOR, MIL, BRUTO, FINO, TEOR, HISTORICO, CODUSUARIO, HORARIO, "
                        "DATADIGITACAO) values ('1', :i + 1, :d, mod(:i * 7919, %3) + 1, "
                        "iif(mod(:i, 3) = 0, 'D', 'C'), iif(mod(:i, 4) = 0, 'O', 'R'), 'C', "
                        "iif(mod(:i, 10) = 0, 'N', 'C'), mod(:i * 37, 100000) / 100.0, 300.5, "
                        "mod(:i, 50) + 1.5, (mod(:i, 50) + 1.5) * 0.8, 80, "
                        "'LANCAMENTO ' || :i, '1', time '10:00:00', :d); "
                        "i = i + 1; end end")
                        .arg(start)
                        .arg(count)
                        .arg(accounts)
                        .arg(days)
                        .arg(postings)
                        .arg(first.toString(Qt::ISODate)));
            }
            // The busiest client: one account with postings of its own all through the years.
        
            ExecutarSql(DM->Con,
                        "insert into PESSOAS (CODEMPRESA, CODPESSOA, TIPO, NOME, STATUS, TIPO2, "
                        "LIMITE, BLOQUEIALIMITE) values ('1', ?, 'C', 'CLIENTE MAIOR', '2', '2', "
                        "1000, '2')",
                        {busiestAccount});
            ExecutarSql(DM->Con,
                        QStringLiteral(
                            "execute block as declare i bigint = 0; begin "
                            "while (i < %1) do begin "
                            "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                            "TIPO3, TIPO4, VALOR, MIL, BRUTO, FINO, TEOR, HISTORICO, CODUSUARIO, "
                            "HORARIO, DATADIGITACAO) values ('1', %2 + :i + 1, "
                            "dateadd(day, (:i * %3) / %1, date '%4'), '%5', "
                            "iif(mod(:i, 2) = 0, 'D', 'C'), 'R', 'C', 'C', mod(:i * 37, 100000) / "
                            "100.0, 300.5, null, mod(:i, 50) / 300.5, null, 'LANCAMENTO', '1', "
                            "time '10:00:00', date '%4'); i = i + 1; end end")
                            .arg(busiest)
                            .arg(postings)
                            .arg(days)
                            .arg(first.toString(Qt::ISODate), busiestAccount));
            // A typical client: postings of its own, four a week, the same at any ledger size.
        
            ExecutarSql(DM->Con,
                        "insert into PESSOAS (CODEMPRESA, CODPESSOA, TIPO, NOME, STATUS, TIPO2) "
                        "values ('1', ?, 'C', 'CLIENTE TIPICO', '2', '2')",
                        {typicalAccount});
            ExecutarSql(DM->Con,
                        QStringLiteral(
                            "execute block as declare i bigint = 0; begin "
                            "while (i < %1) do begin "
                            "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                            "TIPO3, TIPO4, VALOR, MIL, BRUTO, FINO, TEOR, HISTORICO, CODUSUARIO, "
                            "HORARIO, DATADIGITACAO) values ('1', %2 + :i + 1, "
                            "dateadd(day, (:i * %3) / %1, date '%4'), '%5', "
                            "iif(mod(:i, 3) = 0, 'D', 'C'), iif(mod(:i, 4) = 0, 'O', 'R'), 'C', "
                            "iif(mod(:i, 10) = 0, 'N', 'C'), mod(:i * 37, 100000) / 100.0, 300.5, "
                            "mod(:i, 50) + 1.5, (mod(:i, 50) + 1.5) * 0.8, 80, 'LANCAMENTO', '1', "
                            "time '10:00:00', date '%4'); i = i + 1; end end")
                            .arg(years * 208)
                            .arg(postings + busiest)
                            .arg(days)
                            .arg(first.toString(Qt::ISODate), typicalAccount));
            // Expense accounts and gold suppliers, each with a twentieth of the ledger's size in
            // postings of their own kind, spread over the years.
            const int expenses = 200, suppliers = 100, own = std::max(1, postings / 20);
            const int firstOwn = postings + busiest + years * 208;
            ExecutarSql(DM->Con, QStringLiteral(
                                     "execute block as declare i integer = 1; begin "
                                     "while (i <= %1) do begin "
                                     "insert into PESSOAS (CODEMPRESA, CODPESSOA, TIPO, NOME, STATUS, "
                                     "TIPO2) values ('1', %3 + :i, iif(:i <= %2, 'D', 'O'), "
                                     "iif(:i <= %2, 'DESPESA ', 'FORNECEDOR ') || :i, '2', '2'); "
                                     "i = i + 1; end end")
                                     .arg(expenses + suppliers)
                                     .arg(expenses)
                                     .arg(accounts + 2));
            for (const auto &[kind, count, offset, base] :
                 {std::tuple{'D', expenses, 0, firstOwn}, std::tuple{'O', suppliers, expenses, firstOwn + own}}) {
                ExecutarSql(
                    DM->Con,
                    QStringLiteral(
                        "execute block as declare i bigint = 0; begin "
                        "while (i < %1) do begin "
                        "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, TIPO3, "
                        "TIPO4, VALOR, MIL, BRUTO, FINO, TEOR, HISTORICO, CODUSUARIO, HORARIO, "
                        "DATADIGITACAO) values ('1', %2 + :i + 1, dateadd(day, (:i * %3) / %1, "
                        "date '%4'), %5 + mod(:i * 31, %6) + 1, iif(mod(:i, 3) = 0, 'D', 'C'), "
                        "iif(mod(:i, 2) = 0, 'O', 'R'), '%7', 'C', mod(:i * 37, 100000) / 100.0, "
                        "300.5, mod(:i, 50) + 1.5, (mod(:i, 50) + 1.5) * 0.8, 80, 'LANCAMENTO', "
                        "'1', time '10:00:00', date '%4'); i = i + 1; end end")
                        .arg(own)
                        .arg(base)
                        .arg(days)
                        .arg(first.toString(Qt::ISODate))
                        .arg(accounts + 2 + offset)
                        .arg(count)
                        .arg(QChar(kind)));
            }
            // An employee, an expense account and a supplier of each size: a typical one with
            // four postings a week and the busiest with half the busiest client's, alike at any
            // ledger size. The typical client is the busiest supplier's linked client.
            const int ownTypical = years * 208, ownBusiest = std::max(1, busiest / 2);
            const int firstStaff = firstOwn + 2 * own;
            int staffId = firstStaff, staffIndex = 0;
                        for (const char kind : {'F', 'D', 'O'}) {
                for (const int count : {ownTypical, ownBusiest}) {
                    const QString code = staffCodes.at(staffIndex++);
                    ExecutarSql(DM->Con,
                                "insert into PESSOAS (CODEMPRESA, CODPESSOA, TIPO, NOME, STATUS, TIPO2) "
                                "values ('1', ?, ?, ?, '2', '2')",
                                {code, QString(QChar(kind)),
                                 QStringLiteral("CONTA %1 %2").arg(QChar(kind)).arg(count)});
                    ExecutarSql(
                        DM->Con,
                        QStringLiteral(
                            "execute block as declare i bigint = 0; begin "
                            "while (i < %1) do begin "
                            "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                            "TIPO3, TIPO4, VALOR, MIL, BRUTO, FINO, TEOR, HISTORICO, CODUSUARIO, "
                            "HORARIO, DATADIGITACAO) values ('1', %2 + :i + 1, "
                            "dateadd(day, (:i * %3) / %1, date '%4'), '%5', "
                            "iif(mod(:i, 3) = 0, 'D', 'C'), iif(mod(:i, 2) = 0, 'O', 'R'), '%6', "
                            "iif(mod(:i, 10) = 0, 'N', 'C'), mod(:i * 37, 100000) / 100.0, 300.5, "
                            "mod(:i, 50) + 1.5, (mod(:i, 50) + 1.5) * 0.8, 80, 'LANCAMENTO', '1', "
                            "time '10:00:00', date '%4'); i = i + 1; end end")
                            .arg(count)
                            .arg(staffId)
                            .arg(days)
                            .arg(first.toString(Qt::ISODate), code, QString(QChar(kind))));
                    staffId += count;
                }
            }
            ExecutarSql(DM->Con, "update PESSOAS set FORNECEDOR_CODPESSOA = ? where CODPESSOA = ?",
                        {staffCodes.at(5), typicalAccount});
            std::printf("filled %d postings over %d accounts and %d years, and %d on one client, "
                        "in %.1f s\n\n",
                        postings, accounts, years, busiest, t.elapsed() / 1000.0);

            // The audit trail: a row for every access, posting and change, ten users, codes
            // growing with the date as the sequence hands them out.
            t.restart();
            ExecutarSql(DM->Con, QStringLiteral(
                                     "execute block as declare i integer = 1; begin "
                                     "while (i <= 10) do begin "
                                     "insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO, ATIVO) "
                                     "values ('1', :i, 'USUARIO' || :i, 'S'); i = i + 1; end end"));
            for (int start = 0; start < auditRows; start += chunk) {
                const int count = std::min(chunk, auditRows - start);
                ExecutarSql(
                    DM->Con,
                    QStringLiteral(
                        "execute block as declare i bigint; declare n bigint; declare d date; "
                        "declare k integer; "
                        "begin i = %1; n = %1 + %2; "
                        "while (i < n) do begin "
                        "d = dateadd(day, (i * %4) / %5, date '%6'); k = mod(i, 5); "
                        "insert into AUDITORIA (CODAUDITORIA, CODEMPRESA, CODUSUARIO, DATA, HORARIO, "
                        "TABELA, OPERACAO, TERMINAL, IDCONTA, CONTEUDO) values (:i + 1, '1', "
                        "mod(:i, 10) + 1, :d, dateadd(second, mod(:i * 37, 36000), time '08:00:00'), "
                        "decode(:k, 0, 'CONTA', 1, 'CLIENTE', 2, 'USUARIO_ACESSOS', 3, 'OPS', "
                        "'PARAMETROS'), "
                        "decode(:k, 0, 'INCLUSAO', 1, 'ALTERACAO', 2, 'ACESSO', 3, 'EXCLUSAO', "
                        "'ALTERACAO'), 'CAIXA-' || mod(:i, 4), iif(:k = 0, :i + 1, null), "
                        "'Cliente: CLIENTE ' || (mod(:i * 7919, %3) + 1) || ' Valor: ' || "
                        "(mod(:i * 37, 100000) / 100.0) || ' Histórico: LANCAMENTO ' || :i); "
                        "i = i + 1; end end")
                        .arg(start)
                        .arg(count)
                        .arg(accounts)
                        .arg(days)
                        .arg(auditRows)
                        .arg(first.toString(Qt::ISODate)));
            }
            std::printf("filled %d audit rows in %.1f s\n\n", auditRows, t.elapsed() / 1000.0);
        };
        const QString keep = qEnvironmentVariable("BENCH_LEDGER_KEEP");
        if (!keep.isEmpty() && QFile::exists(keep)) {
            copyDatabase(keep, db.path());
            std::printf("opened the ledger kept in %s\n\n", qPrintable(keep));
        } else {
            fill();
            if (!keep.isEmpty())
                copyDatabase(db.path(), keep);
        }

        const QDate periodStart = first.addYears(years - 1),
                    periodEnd = first.addYears(years).addDays(-1);
        const QDate day = first.addDays(days / 2);
        CodEmpresa = QStringLiteral("1");
        CodUsuario = QStringLiteral("1");
        DataLancamento = DataSistema = first.addYears(years).addDays(-1);
        // The cash front's parameters: a closing and a ticket account among the clients, two
        // remittance clients, money only.
        // A kept ledger may hold the row already.
        ExecutarSql(DM->Con, "update or insert into PARAMETROS (CODEMPRESA, CONTA_FECHAMEMENTO, "
                             "CONTA_TICKET, CONTA_REMESSSA_OURO, MOSTRAOURO_CAIXA_DH, "
                             "PRECO_FECHAMENTO) values ('1', '2', '3', '5,7', 'N', 300) "
                             "matching (CODEMPRESA)");
        DM->AbrirEmpresa(CodEmpresa);

        const QList<std::pair<const char *, QString>> clients = {
            {"typical client", typicalAccount}, {"busiest client", busiestAccount}};
        const QDate today = first.addYears(years).addDays(-1);
        // Every section at the ledger's last day.
        BenchClock clock(today);
        t.restart();
        // As the program does once a day.
        DM->AtualizarEstatisticasIndices();
        std::printf("index statistics refreshed in %.2f s\n\n", t.elapsed() / 1000.0);
        if (onlyTotals) {
            storedTotals(db.path(), today, day, typicalAccount, busiestAccount);
            return 0;
        }
        // BENCH_LEDGER_ONLY: a comma-separated list of the sections to run (postings, audit,
        // orders, statements, summaries, statistics, cashBooks, storedTotals, accounts,
        // suppliers, firstStart, pages, checks, folds); unset: all of them.
        const QStringList only =
            qEnvironmentVariable("BENCH_LEDGER_ONLY").split(',', Qt::SkipEmptyParts);
        const auto runs = [&](const char *name) {
            return only.isEmpty() || only.contains(QLatin1String(name));
        };
        if (runs("postings"))
            postingLookups(db.path(), busiestAccount, day);

        FiltroAuditoria oneDay;
        oneDay.data1 = oneDay.data2 = day;
        FiltroAuditoria month;
        month.data1 = day;
        month.data2 = day.addMonths(1).addDays(-1);
        month.usuario = QStringLiteral("USUARIO3");
        month.conteudo = QStringLiteral("CLIENTE 42 ");
        if (runs("audit")) {
            std::printf("\n");
            runAuditCases(db.path(), {{"audit: one day", oneDay},
                                      {"audit: a month, user and content", month},
                                      {"audit: no condition", FiltroAuditoria{}}});
        }
        if (runs("orders")) {
            std::printf("\n");
            runOrders(db.path(), accounts);
        }
        if (runs("statements")) {
            std::printf("\n");
            clientStatements(db.path(), clients, periodStart, periodEnd);
        }
        if (runs("summaries")) {
            std::printf("\n");
            summariesWithTotals(db.path(), day, oldSummaries, today);
        }
        if (runs("statistics")) {
            std::printf("\n");
            clientStatistics(db.path(), typicalAccount, periodStart, periodEnd, day);
        }
        if (runs("cashBooks")) {
            std::printf("\n");
            cashBooks(db.path(), day, periodStart);
        }
        if (runs("storedTotals")) {
            std::printf("\n");
            storedTotals(db.path(), today, day, typicalAccount, busiestAccount);
        }
        if (runs("accounts")) {
            std::printf("\n");
            accountStatements(db.path(),
                              {{"typical employee", staffCodes.at(0), "F"},
                               {"busiest employee", staffCodes.at(1), "F"},
                               {"typical expense account", staffCodes.at(2), "D"},
                               {"busiest expense account", staffCodes.at(3), "D"}},
                              periodStart, periodEnd);
        }
        if (runs("suppliers")) {
            std::printf("\n");
            supplierStatements(db.path(),
                               {{"typical supplier", staffCodes.at(4), QString()},
                                {"busiest supplier", staffCodes.at(5), typicalAccount}},
                               periodStart, periodEnd);
        }
        if (runs("pages")) {
            std::printf("\n");
            pages(db.path(), day, periodStart, today, clients);
        }
        if (runs("firstStart")) {
            std::printf("\n");
            firstStart(today);
        }
        // Last: they leave many postings more (the folds 600,000).
        if (runs("checks")) {
            std::printf("\n");
            checkTimings(db.path(), today, accounts);
        }
        if (runs("folds")) {
            std::printf("\n");
            foldTimings(db.path(), today, accounts);
        }
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
