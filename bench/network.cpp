// A workstation on a shop's network: the actions of the program timed with the database
// embedded, on a Firebird server on this machine reached directly, and on the same server
// behind a relay that holds every chunk of data the given time each way, as a LAN does
// (tests/support/tcpproxy.h, which also counts the round trips). Prints, per action, the
// median time of each way and the median round trips behind the relay, side by side; the
// ways run in turns (every round runs each way once), so a loaded machine slows all alike.
//
// The actions, each from the state a user reaches it in (what leads there is not timed):
// - start to the log-in window: the real program started from a program folder of its own
//   (ConfLocais.ini names the database; a probe loaded into it, bench/startup/probe.cpp,
//   notes the window and closes it), exec to the window;
// - log-in to the main window: the start-up in this process, from the log-in window
//   answered (ADMIN with the password of the day) to the main window shown;
// - open the analysis screen, and save an analysis on it (F2's save, ticket to a file port);
// - save a client posting: Enter on the history of a debit typed on the form, answered yes;
// - the client statement of a year (its search, the account already looked up), the balances
//   of all clients at the ledger's last day, the money cash book of that day (their searches),
//   and its last month's rows put in the order of the names (the "Destino" title clicked);
// - the cash front opened, and refreshed; the order list opened (a day of 300 orders);
// - the clients registry opened, and a client's record shown from its list (F4); the person
//   search of a posting opened on the clients.
// Each action a user repeats in a session is timed twice: the first time after the log-in,
// when the connection prepares its statements, and again (", again"), when it keeps them; a
// posting's save also a third time, after a pause (", after a pause"), as a cashier saves the
// next one: the writing connections' transactions, ended while idle, start again. A
// screen the user fills has the moment a user takes before its action (300 ms, less than any
// user): the statements the screen prepares meanwhile are not the action's.
// TCPPROXY_TRACE=1 also writes each round trip behind the relay, and where each action
// begins and ends, on stderr.
//
// Usage: bench_network [database] [rounds, default 5] [delay ms each way, default 1]
//   database: a ledger made by bench_ledger (BENCH_LEDGER_KEEP), copied and never written;
//   without one a small ledger is made. The copy is upgraded once (filling the stored totals
//   of a large ledger takes minutes) and given a shop: company, parameters, analyses' lists,
//   orders of today. Needs root (the server runs as the user firebird).
// BENCH_NETWORK_DIR: where the copies go (default /tmp/bench_network-<pid>), removed at the end
// unless BENCH_NETWORK_KEEP is set. BENCH_NETWORK_ONLY=a,b: only the actions whose names
// start so (start, login, analysis, posting, statement, balances, cashbook, cashfront, orders,
// clients).
#include "app/uinicializacao.h"
#include "app/uprincipal.h"
#include "data/criarbanco.h"
#include "data/uatualizabanco.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usenhas.h"
#include "payment_orders/upesqop.h"
#include "platform/dataset/memorydataset.h"
#include "platform/sql/firebirddriver.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/uanalize.h"
#include "postings/ufrentecaixa.h"
#include "postings/ulancclientes.h"
#include "postings/uticketimp.h"
#include "registries/upesqcli.h"
#include "registries/upessoa.h"
#include "registries/usenha.h"
#include "statements/ucontaclientes.h"
#include "statements/upesqconta.h"
#include "statements/upesqcontacliente.h"
#include "support/firebirdserver.h"
#include "support/programfolder.h"
#include "support/tcpproxy.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace
{

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

template <typename T> T median(std::vector<T> v)
{
    if (v.empty())
        return T();
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
    std::vector<double> ms;
    std::vector<int> roundTrips;
};

// One way to the database.
struct Way {
    QString name;
    DatabaseLocation location;
    TcpProxy *proxy = nullptr;
    QString folder; // the program folder of the real program's starts
    int roundTrips() const { return proxy ? proxy->roundTrips() : 0; }
};

// action -> way -> figures, in the order actions were first timed.
std::vector<QString> actionOrder;
std::map<QString, std::map<QString, Figures>> results;

bool counting = true; // false in the round that warms up

void record(const QString &action, const Way &way, double ms, int roundTrips)
{
    if (!counting)
        return;
    if (std::find(actionOrder.begin(), actionOrder.end(), action) == actionOrder.end())
        actionOrder.push_back(action);
    Figures &f = results[action][way.name];
    f.ms.push_back(ms);
    f.roundTrips.push_back(roundTrips);
}

QStringList only;
bool wanted(const QString &action)
{
    if (only.isEmpty())
        return true;
    for (const QString &o : only)
        if (action.startsWith(o))
            return true;
    return false;
}

// An action's name the first time after the log-in (its statements prepared then), and the
// next time.
QString again(const QString &action, int time)
{
    return time == 0 ? action : action + QStringLiteral(", again");
}

// Times `work` on `way`: wall time and the relay's round trips. Before it, the moment no user
// acts within (what the previous action left for later, once its screen drew, is done then).
void timeIt(const QString &action, const Way &way, const std::function<void()> &work)
{
    QTest::qWait(100);
    const int before = way.roundTrips();
    const bool trace = qEnvironmentVariableIsSet("TCPPROXY_TRACE");
    if (trace)
        std::fprintf(stderr, "== %s: begins\n", qPrintable(action));
    QElapsedTimer t;
    t.start();
    work();
    const double ms = t.nsecsElapsed() / 1e6;
    if (trace)
        std::fprintf(stderr, "== %s: ends\n", qPrintable(action));
    record(action, way, ms, way.roundTrips() - before);
}

void sql(const QString &text, const QVariantList &values = {})
{
    ExecutarSql(DM->Con, text, values);
}

// The ledger's facts the actions use.
struct Ledger {
    QDate first, last;
    QString client; // a client with a typical number of postings
};

Ledger readLedger()
{
    Ledger l;
    QSqlQuery q = ExecutarSql(DM->Con, "select min(data), max(data) from conta");
    if (q.next()) {
        l.first = q.value(0).toDate();
        l.last = q.value(1).toDate();
    }
    // A client of the last year with about the median number of postings. The clients are
    // looked up in memory: an IN over PESSOAS is run once per posting.
    QSet<QString> clients;
    QSqlQuery p = ExecutarSql(DM->Con, "select codpessoa from pessoas where tipo = 'C' and "
                                       "status = '2'");
    while (p.next())
        clients.insert(p.value(0).toString().trimmed());
    QSqlQuery c = ExecutarSql(DM->Con,
                              "select codigo, count(*) from conta where data >= ? and "
                              "tipo3 = 'C' group by codigo order by 2",
                              {l.last.addYears(-1)});
    QStringList codes;
    while (c.next())
        if (clients.contains(c.value(0).toString().trimmed()))
            codes << c.value(0).toString().trimmed();
    l.client = codes.isEmpty() ? QString() : codes.at(codes.size() / 2);
    return l;
}

// A small ledger when none is given: 200 clients, 60,000 postings over two years.
void fillSmallLedger()
{
    sql("execute block as declare i integer = 1; begin while (i <= 200) do begin "
        "insert into PESSOAS (CODEMPRESA, CODPESSOA, TIPO, NOME, STATUS, TIPO2) values "
        "('1', :i, 'C', 'CLIENTE ' || :i, '2', iif(mod(:i, 3) = 0, '1', '2')); i = i + 1; "
        "end end");
    const QDate first = QDate::currentDate().addYears(-2);
    sql(QStringLiteral(
            "execute block as declare i bigint = 0; declare d date; begin "
            "while (i < 60000) do begin d = dateadd(day, (i * 730) / 60000, date '%1'); "
            "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, TIPO3, TIPO4, "
            "VALOR, MIL, BRUTO, FINO, TEOR, HISTORICO, CODUSUARIO, HORARIO, DATADIGITACAO) "
            "values ('1', :i + 1, :d, mod(:i * 7919, 200) + 1, iif(mod(:i, 3) = 0, 'D', 'C'), "
            "iif(mod(:i, 4) = 0, 'O', 'R'), 'C', iif(mod(:i, 10) = 0, 'N', 'C'), "
            "mod(:i * 37, 100000) / 100.0, 300.5, mod(:i, 50) + 1.5, (mod(:i, 50) + 1.5) * 0.8, "
            "80, 'LANCAMENTO ' || :i, '1', time '10:00:00', :d); i = i + 1; end end")
            .arg(first.toString(Qt::ISODate)));
}

// What a shop holds besides its ledger.
void furnishShop(const QDate &today)
{
    sql("update or insert into EMPRESA (CODEMPRESA, FANTASIA, RAZAO, CNPJ) values "
        "('1', 'OURO FINO', 'OURO FINO METAIS LTDA', '12.345.678/0001-90') matching (CODEMPRESA)");
    sql("update or insert into PARAMETROS (CODEMPRESA, CONTA_FECHAMEMENTO, CONTA_TICKET, "
        "CONTA_REMESSSA_OURO, MOSTRAOURO_CAIXA_DH, PRECO_FECHAMENTO, IMPTICKETCONTA, "
        "IMPTICKETOPS, PRECOMILPADRAO, DATAMILPADRAO, CONTALANCOUROSEMTEOR, "
        "MILMINIMOCLIENTEOURO) values ('1', '2', '3', '5,7', 'N', 300, 'N', 'N', 300, ?, 'N', "
        "0) matching (CODEMPRESA)",
        {today});
    sql("delete from ANALIZEOURO_GARIMPOS");
    sql("delete from ANALIZEOURO_CLIENTES");
    sql("execute block as declare i integer = 1; begin while (i <= 40) do begin "
        "insert into ANALIZEOURO_GARIMPOS (GARIMPO) values ('GARIMPO ' || :i); i = i + 1; "
        "end end");
    sql("execute block as declare i integer = 1; begin while (i <= 400) do begin "
        "insert into ANALIZEOURO_CLIENTES (CLIENTE) values ('CLIENTE ANALISE ' || :i); "
        "i = i + 1; end end");
    sql("delete from OPS where codempresa = '1' and codops starting with '9'");
    sql(QStringLiteral(
            "execute block as declare i integer = 1; begin while (i <= 300) do begin "
            "insert into OPS (CODEMPRESA, CODOPS, EMISSAO, DATADIGITACAO, CODUSUARIO, "
            "TIPOPAGAMENTO, FAVORECIDO, CONTA, AGENCIA, BANCO, CIDADE, COMPRAOURO, VALOR, TAXA, "
            "MIL, FINO, SITUACAO, SEL, GEROULIQUIDACAO) values ('1', '9' || :i, date '%1', "
            "date '%1', '1', mod(:i, 4), 'FAVORECIDO ' || :i, '1234-' || :i, '0001', "
            "'BANCO ' || mod(:i, 12), 'CIDADE ' || mod(:i, 30), 'FECHAMENTO ' || mod(:i, 8), "
            "100 + :i, 2.5, 300, (100 + :i) / 300.0, mod(:i, 3), iif(mod(:i, 5) = 0, '1', '0'), "
            "'N'); i = i + 1; end end")
            .arg(today.toString(Qt::ISODate)));
}

// The real program, started to its log-in window in `folder`: ms to the window and the
// relay's round trips until then; false when no window showed.
bool startProgram(const Way &way, double *ms, int *roundTrips)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(BENCH_STARTUP_PROBE));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(way.folder);
    const size_t before = way.proxy ? way.proxy->roundTripTimes().size() : 0;
    const qint64 start = monotonicNs();
    p.start(way.folder + QStringLiteral("/veltranosis"), {});
    if (!p.waitForStarted(30000) || !p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished(10000);
        return false;
    }
    static const QRegularExpression line(QStringLiteral("startup-probe (\\d+) Acesso ao sistema"));
    const QString output = QString::fromLocal8Bit(p.readAllStandardError());
    const QRegularExpressionMatch m = line.match(output);
    if (!m.hasMatch()) {
        std::fprintf(stderr, "%s: no log-in window\n%s\n", qPrintable(way.name),
                     qPrintable(output.right(2000)));
        return false;
    }
    const qint64 shown = m.captured(1).toLongLong();
    *ms = (shown - start) / 1e6;
    *roundTrips = 0;
    if (way.proxy) {
        const std::vector<qint64> times = way.proxy->roundTripTimes();
        for (size_t i = before; i < times.size(); ++i)
            *roundTrips += times[i] <= shown ? 1 : 0;
    }
    return true;
}

void writeSettings(const QString &folder, const Way &way)
{
    QFile ini(folder + QStringLiteral("/ConfLocais.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return;
    QByteArray text = "[BASEDADOS]\nBASE=" + way.location.database.toUtf8() + "\n";
    if (!way.location.embedded())
        text += "IP=" + way.location.host.toUtf8() + "\nPORTA=" +
                QByteArray::number(way.location.port) + "\nUSUARIO=" +
                way.location.user.toUtf8() + "\nSENHA=" + way.location.password.toUtf8() + "\n";
    text += "COPIARLAYOUTS=N\nIMPRIMIRANALIZETEXTO=S\n";
    ini.write(text);
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// The printer of the receipts writes to a file of the program folder.
void receiptsToFile()
{
    QDir().mkpath(PastaLayouts);
    const QDir shipped(QStringLiteral(TEST_SOURCE_DIR "/layouts"));
    for (const QString &name : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(name), PastaLayouts + name);
    QFile ini(ArquivoPosPrinter());
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[PosPrinter]\nPorta=FILE:%1\n")
                      .arg(PastaSistema + QStringLiteral("recibo.bin"))
                      .toUtf8());
}

class Bench
{
public:
    Bench(const Ledger &ledger, int rounds) : m_ledger(ledger), m_rounds(rounds) {}

    // One round on one way: the log-in (which connects DM there), then the screens.
    void round(Way &way)
    {
        ProgramFolder folder;
        writeSettings(folder.path(), way);
        TestEnvironment env;
        env.defaultAnswer = true;
        const QDate today = QDate::currentDate();

        // The password of the day, read before the clock starts.
        {
            TDM dm;
            dm.Conectar(way.location);
            m_password = SenhaDoDiaBanco(today);
        }
        TDM dm;
        TFprincipal principal;
        Fprincipal = &principal;
        int rtLogin = 0;
        QElapsedTimer clock;
        env.dialogHandler = [&](QDialog *d) -> int {
            auto *login = qobject_cast<TFsenha *>(d);
            if (!login)
                return 0;
            // The user types meanwhile (the log-in's statements are prepared then).
            QTest::qWait(300);
            rtLogin = way.roundTrips();
            clock.start();
            login->cbusuario->setEditText(QStringLiteral("ADMIN"));
            login->esenha->setText(m_password);
            login->btAcessar->click();
            return login->result();
        };
        {
            TInicializacao start(&principal, {});
            if (!start.Executar()) {
                std::fprintf(stderr, "%s: the start-up did not reach the main window\n",
                             qPrintable(way.name));
                for (const auto &m : env.messages)
                    std::fprintf(stderr, "  %s: %s\n", qPrintable(m.title), qPrintable(m.text));
                return;
            }
            principal.show();
            QCoreApplication::processEvents();
            if (wanted(QStringLiteral("login")))
                record(QStringLiteral("log-in to the main window"), way,
                       clock.nsecsElapsed() / 1e6, way.roundTrips() - rtLogin);
        }
        principal.Timer2->stop();
        DM->AbrirEscritores();
        receiptsToFile();
        ImprimirAnalizeTexto = QStringLiteral("S");
        ImprimirAnalizeVisualiza = QStringLiteral("N");
        ImpPadraoNao = QStringLiteral("N");
        // The writers' connections attach while the user looks at the main window.
        QTest::qWait(300);

        if (wanted(QStringLiteral("analysis")))
            analysis(way);
        if (wanted(QStringLiteral("posting")))
            posting(way);
        if (wanted(QStringLiteral("statement")))
            statement(way);
        if (wanted(QStringLiteral("balances")))
            balances(way);
        if (wanted(QStringLiteral("cashbook")))
            cashBook(way);
        if (wanted(QStringLiteral("cashfront")))
            cashFront(way);
        if (wanted(QStringLiteral("orders")))
            orders(way);
        if (wanted(QStringLiteral("clients")))
            clients(way);
        Fprincipal = nullptr;
    }

private:
    void analysis(Way &way)
    {
        std::unique_ptr<TFanalize> form;
        timeIt(QStringLiteral("open the analysis screen"), way, [&] {
            form.reset(TFanalize::Criar(nullptr));
            if (form) {
                form->show();
                QCoreApplication::processEvents();
            }
        });
        if (!form)
            return;
        QTest::qWait(300); // the user weighs the gold and fills the screen
        for (int i = 0; i < 2; ++i) {
            form->cbgarimpo->setEditText(QStringLiteral("GARIMPO 3"));
            form->cbnome->setEditText(QStringLiteral("CLIENTE ANALISE 7"));
            form->eouromil->setValue(300);
            form->epesosolido->setValue(10);
            form->epesoliquido->setValue(9.4);
            form->epesoreal->setValue(10);
            form->calculatudo(false);
            timeIt(again(QStringLiteral("save an analysis"), i), way,
                   [&] { form->GravarTicket("1"); });
        }
        form.reset();
    }

    void posting(Way &way)
    {
        TFlancClientes form;
        form.setWindowTitle(QStringLiteral("Lancamento de Clientes"));
        form.tipo3 = QStringLiteral("C");
        form.tipo4 = QStringLiteral("C");
        form.show();
        form.activateWindow();
        QTest::qWaitForWindowActive(&form);
        QTest::qWait(300); // the user reads the form before typing (the typing below takes none)
        const auto key = [](QWidget *w, Qt::Key k) { QTest::keyClick(w, k); };
        const auto type = [&](QWidget *w, const QString &text) {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->selectAll();
            QTest::keyClicks(w, text);
            key(w, Qt::Key_Return);
        };
        for (int i = 0; i < 3; ++i) {
            if (i == 2)
                QTest::qWait(FirebirdDriver::IdleWriteMs + 500);
            form.cbtipo->setFocus();
            form.cbtipo->setCurrentIndex(1); // a credit: no limit in the way
            key(form.cbtipo, Qt::Key_Return);
            form.ecod->setFocus();
            form.ecod->clear();
            type(form.ecod, m_ledger.client);
            form.cbtipolanc->setCurrentIndex(0);
            key(form.cbtipolanc, Qt::Key_Return);
            key(form.edata, Qt::Key_Return);
            type(form.evalor, QStringLiteral("150"));
            type(form.eouromil, QStringLiteral("300"));
            key(form.efino, Qt::Key_Return);
            form.ehistorico->setFocus();
            QTest::keyClicks(form.ehistorico, QStringLiteral("DEPOSITO"));
            const QString action = i == 2 ? QStringLiteral("save a client posting, after a pause")
                                          : again(QStringLiteral("save a client posting"), i);
            timeIt(action, way, [&] { key(form.ehistorico, Qt::Key_Return); });
        }
    }

    void statement(Way &way)
    {
        TFpesqcontacliente form;
        form.show();
        QTest::qWait(300); // the user types the account and the dates meanwhile
        form.ecod->setFocus();
        form.ecod->setText(m_ledger.client);
        QTest::keyClick(form.ecod, Qt::Key_Return);
        form.dtinicio->setDate(m_ledger.last.addYears(-1).addDays(1));
        form.dtfinal->setDate(m_ledger.last);
        for (int i = 0; i < 2; ++i)
            timeIt(again(QStringLiteral("client statement of a year"), i), way,
                   [&] { form.bpesquisar->click(); });
    }

    void balances(Way &way)
    {
        TFcontaclientes form;
        form.show();
        QCoreApplication::processEvents();
        form.datacaixa->setDate(m_ledger.last);
        for (int i = 0; i < 2; ++i)
            timeIt(again(QStringLiteral("balances of all clients"), i), way,
                   [&] { form.BitBtn1->click(); });
    }

    void cashBook(Way &way)
    {
        TFpesqConta form;
        form.show();
        QCoreApplication::processEvents();
        form.datacaixa->setDate(m_ledger.last);
        form.datafinal->setDate(m_ledger.last);
        for (int i = 0; i < 2; ++i)
            timeIt(again(QStringLiteral("money cash book of a day"), i), way,
                   [&] { form.bpesquisar->click(); });
        form.datacaixa->setDate(m_ledger.last.addMonths(-1).addDays(1));
        const int nome = form.DBGrid1->positionOfField(QStringLiteral("NOME"));
        for (int i = 0; i < 2; ++i) {
            form.buscaconta(true);
            timeIt(again(QStringLiteral("a month's cash book by name"), i), way, [&] {
                form.DBGrid1TitleClick(nome);
                QCoreApplication::processEvents();
            });
        }
    }

    void cashFront(Way &way)
    {
        std::unique_ptr<TFfrentecaixa> form;
        timeIt(QStringLiteral("cash front, open"), way, [&] {
            form = std::make_unique<TFfrentecaixa>();
            form->resize(1200, 700);
            form->show();
            QCoreApplication::processEvents();
        });
        timeIt(QStringLiteral("cash front, refresh"), way, [&] { form->batualizarClick(); });
    }

    void orders(Way &way)
    {
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<TFrmPesqOP> form;
            timeIt(again(QStringLiteral("order list"), i), way, [&] {
                form = std::make_unique<TFrmPesqOP>();
                form->show();
                QCoreApplication::processEvents();
            });
        }
    }

    void clients(Way &way)
    {
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<TFCliente> form;
            timeIt(again(QStringLiteral("clients registry"), i), way, [&] {
                form = std::make_unique<TFCliente>();
                form->show();
                QCoreApplication::processEvents();
            });
            form->Dataset->setCurrentRow(10 + i); // a client not shown yet
            timeIt(again(QStringLiteral("a client's record shown"), i), way, [&] {
                form->AlterarPesquisa();
                QCoreApplication::processEvents();
            });
            form->SairCadastro();
        }
        // Resident, as the program keeps it: each opening reads its list again.
        TFPesqCli busca;
        for (int i = 0; i < 2; ++i) {
            timeIt(again(QStringLiteral("person search"), i), way, [&] {
                busca.SetTipoPessoa(QStringLiteral("C"));
                busca.buscacliente();
                busca.show();
                QCoreApplication::processEvents();
            });
            busca.hide();
        }
    }

    Ledger m_ledger;
    int m_rounds;
    QString m_password;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FixarLocalidade();
    const QStringList args = app.arguments().mid(1);
    const QString source = args.value(0);
    const int rounds = std::max(1, args.value(1, QStringLiteral("5")).toInt());
    const double delayMs = args.value(2, QStringLiteral("1")).toDouble();
    only = qEnvironmentVariable("BENCH_NETWORK_ONLY").split(',', Qt::SkipEmptyParts);
    if (!ServerDatabase::unavailable().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(ServerDatabase::unavailable()));
        return 1;
    }
    QString root = qEnvironmentVariable("BENCH_NETWORK_DIR");
    if (root.isEmpty())
        root = QStringLiteral("/tmp/bench_network-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(root);

    // A Firebird root of this run's own, before the first database call.
    const QString fbRoot = root + QStringLiteral("/firebird");
    QDir().mkpath(fbRoot);
    const QByteArray password = QByteArray::number(qint64(monotonicNs()), 36).right(12);
    try {
        makeOwnFirebirdRoot(fbRoot, password);
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", password);

    // The shop's database, made ready once and copied for each way.
    const QString base = root + QStringLiteral("/base.fdb");
    QElapsedTimer t;
    t.start();
    Ledger ledger;
    {
        if (!source.isEmpty()) {
            if (!QFile::copy(source, base)) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
                return 1;
            }
            QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner);
        } else {
            CriarBanco(DatabaseLocation::embeddedFile(base), false);
        }
        TDM dm;
        dm.Conectar(DatabaseLocation::embeddedFile(base));
        if (source.isEmpty())
            fillSmallLedger();
        std::printf("upgrading the copy (a large ledger fills its stored totals once)...\n");
        std::fflush(stdout);
        AtualizarBanco();
        furnishShop(QDate::currentDate());
        ledger = readLedger();
        dm.AtualizarEstatisticasIndices();
        std::printf("ledger %s to %s, client %s; ready in %.1f s\n",
                    qPrintable(ledger.first.toString(Qt::ISODate)),
                    qPrintable(ledger.last.toString(Qt::ISODate)), qPrintable(ledger.client),
                    t.elapsed() / 1000.0);
    }

    // The server's data folder, which the user firebird writes.
    const QString data = root + QStringLiteral("/data");
    QDir().mkpath(data);
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    const QString served = data + QStringLiteral("/Dados.FDB");
    const QString embeddedFolder = root + QStringLiteral("/embedded");
    QDir().mkpath(embeddedFolder);
    const QString embedded = embeddedFolder + QStringLiteral("/Dados.FDB");
    if (!QFile::copy(base, served) || !QFile::copy(base, embedded)) {
        std::fprintf(stderr, "cannot copy the database\n");
        return 1;
    }
    if (const passwd *fb = getpwnam("firebird"))
        if (::chown(QFile::encodeName(served).constData(), fb->pw_uid, fb->pw_gid) != 0)
            std::fprintf(stderr, "cannot give the database to firebird\n");
    const int port = freePort();
    FirebirdServer server(port);
    if (!server.start()) {
        std::fprintf(stderr, "the server did not start: %s\n", server.output().constData());
        return 1;
    }
    TcpProxy relay(quint16(port), int(delayMs * 1000));

    std::vector<Way> ways(3);
    ways[0].name = QStringLiteral("embedded");
    ways[0].location = DatabaseLocation::embeddedFile(embedded);
    ways[1].name = QStringLiteral("direct");
    ways[2].name = QStringLiteral("%1 ms").arg(2 * delayMs);
    for (int i = 1; i < 3; ++i) {
        ways[size_t(i)].location.host = QStringLiteral("127.0.0.1");
        ways[size_t(i)].location.port = i == 1 ? port : relay.port();
        ways[size_t(i)].location.database = served;
        ways[size_t(i)].location.user = QStringLiteral("SYSDBA");
        ways[size_t(i)].location.password = QString::fromLatin1(password);
    }
    ways[2].proxy = &relay;
    // Program folders for the real program's starts.
    for (Way &w : ways) {
        w.folder = root + QStringLiteral("/program-") + w.name.section(' ', 0, 0);
        QDir().mkpath(w.folder);
        QFile::copy(QStringLiteral(VELTRANOSIS_BINARY), w.folder + QStringLiteral("/veltranosis"));
        writeSettings(w.folder, w);
    }

    std::printf("%d rounds, %.2f ms each way behind the relay\n", rounds, delayMs);
    std::fflush(stdout);
    Bench bench(ledger, rounds);
    // One round that is not counted: caches and the codes' first counters.
    for (int r = 0; r <= rounds; ++r) {
        for (Way &w : ways) {
            counting = r > 0;
            if (wanted(QStringLiteral("start"))) {
                double ms = 0;
                int rts = 0;
                if (startProgram(w, &ms, &rts))
                    record(QStringLiteral("start to the log-in window"), w, ms, rts);
            }
            bench.round(w);
        }
        std::printf("round %d done\n", r);
        std::fflush(stdout);
    }

    std::printf("\n%-38s", "action (median)");
    for (const Way &w : ways)
        std::printf(" %12s", qPrintable(w.name + QStringLiteral(" ms")));
    std::printf(" %12s\n", "round trips");
    for (const QString &action : actionOrder) {
        std::printf("%-38s", qPrintable(action));
        for (const Way &w : ways)
            std::printf(" %12.1f", median(results[action][w.name].ms));
        std::printf(" %12d\n", median(results[action][ways[2].name].roundTrips));
    }
    if (!qEnvironmentVariableIsSet("BENCH_NETWORK_KEEP"))
        QDir(root).removeRecursively();
    return 0;
}
