// The networked mode against a real Firebird server started on 127.0.0.1 for this test:
// the server stops under live connections, the reconnect screen waits, the server comes back,
// the three connections are reopened and a posting goes through.
#include "app/uaplicacao.h"
#include "app/ureconectarrede.h"
#include "data/criarbanco.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "support/programfolder.h"
#include "support/runasevent.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

const QString ServerBinary = QStringLiteral("/usr/sbin/firebird");
// The package keeps the SYSDBA password here; the client library takes it from ISC_USER and
// ISC_PASSWORD.
const QString PasswordFile = QStringLiteral("/etc/firebird/3.0/SYSDBA.password");

bool loadCredentials()
{
    QFile f(PasswordFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Shell assignments, the value possibly in double quotes.
    auto value = [](QByteArray v) {
        v = v.trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    };
    bool user = false, password = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("ISC_USER="))
            user = qputenv("ISC_USER", value(line.mid(9)));
        else if (line.startsWith("ISC_PASSWORD="))
            password = qputenv("ISC_PASSWORD", value(line.mid(13)));
    }
    return user && password;
}

int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The server binary run directly as the user firebird, on a port of its own.
class FirebirdServer
{
public:
    explicit FirebirdServer(int port) : m_port(port) {}
    ~FirebirdServer() { stop(); }

    bool start()
    {
        if (geteuid() == 0) {
            const passwd *fb = getpwnam("firebird");
            if (!fb)
                return false;
            const uid_t uid = fb->pw_uid;
            const gid_t gid = fb->pw_gid;
            // As the user firebird; and the server ends with this test even when it crashes.
            m_process.setChildProcessModifier([uid, gid] {
                if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                    _exit(127);
                prctl(PR_SET_PDEATHSIG, SIGKILL);
            });
        }
        m_process.start(ServerBinary, {QStringLiteral("-p"), QString::number(m_port)});
        if (!m_process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            if (PingServidor(QStringLiteral("127.0.0.1"), m_port, 200))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(100);
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QByteArray output() { return m_process.readAll(); }

private:
    int m_port;
    QProcess m_process;
};


} // namespace

class TestReconexaoServidor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFile::exists(ServerBinary))
            QSKIP("the Firebird server is not installed");
        if (geteuid() != 0)
            QSKIP("starting the server as the user firebird needs root");
        QVERIFY2(loadCredentials(), "cannot read the SYSDBA password of the server package");
        QVERIFY(m_dataDir.isValid());
        // The server runs as firebird and writes the database file here.
        QFile::setPermissions(m_dataDir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::WriteOther | QFile::ExeOther);
        m_port = freePort();
        m_server = std::make_unique<FirebirdServer>(m_port);
        QVERIFY2(m_server->start(), m_server->output().constData());
        m_location.host = QStringLiteral("127.0.0.1");
        m_location.port = m_port;
        // Connections over the network name their user; the package's SYSDBA it is.
        m_location.user = qEnvironmentVariable("ISC_USER");
        m_location.password = qEnvironmentVariable("ISC_PASSWORD");
        m_location.database = m_dataDir.path() + QStringLiteral("/Dados.FDB");
        try {
            CriarBanco(m_location);
        } catch (const DatabaseError &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    void cleanupTestCase() { m_server.reset(); }

    void reconnectsWhenTheServerComesBack()
    {
        ProgramFolder folder;
        TestEnvironment env;
        TDM dm;
        TDM *previous = DM;
        DM = &dm;
        dm.Conectar(m_location);
        ExecutarSql(DM->Con, QStringLiteral("insert into EMPRESA (CODEMPRESA, FANTASIA) values "
                                            "('1', 'OURO')"));
        ExecutarSql(DM->Con, QStringLiteral("insert into PARAMETROS (CODEMPRESA, CODCONTACAIXA) "
                                            "values ('1', '100')"));
        dm.AbrirEmpresa(QStringLiteral("1"));
        HostBanco = m_location.host;
        ConectadoBanco = true;

        m_server->stop();

        int windows = 0, unanswered = 0;
        env.dialogHandler = [&](QDialog *d) {
            auto *w = qobject_cast<Tfreconectarrede *>(d);
            ++windows;
            if (!w)
                return 0;
            // While the server is down the window keeps waiting; then the server comes back.
            const auto ping = w->ServidorResponde;
            w->ServidorResponde = [&, ping] {
                const bool answered = ping();
                if (!answered && ++unanswered == 2)
                    m_server->start();
                return answered;
            };
            QTimer::singleShot(60000, w, [w] { w->SpeedButton1Click(); });
            return w->exec();
        };

        QString seen;
        runAsEvent([&] {
            try {
                ExecutarSql(DM->Con, QStringLiteral("select count(*) from CONTA"));
            } catch (const DatabaseError &e) {
                seen = e.message();
                throw;
            }
        });

        qInfo("The stopped server was reported as: %s", qPrintable(seen));
        QVERIFY2(ConexaoPerdida(seen), qPrintable(seen));
        QCOMPARE(windows, 1);
        QVERIFY(unanswered >= 2);
        QVERIFY(ConectadoBanco);
        QVERIFY(env.messages.isEmpty());

        // The three connections work again, on the same server and database.
        QCOMPARE(DM->location().host, m_location.host);
        QCOMPARE(DM->location().database, m_location.database);
        QCOMPARE(DM->qrParametros.asString(QStringLiteral("CODCONTACAIXA")), QStringLiteral("100"));
        {
            SaveTransaction save;
            ExecutarSql(DM->Con, QStringLiteral("insert into CONTA (CODEMPRESA, IDCONTA, CODIGO, "
                                                "TIPO1, TIPO2, VALOR) values "
                                                "('1', '1', '100', 'C', 'R', 150.25)"));
            save.commit();
        }
        ExecutarSql(DM->ConAuditoria,
                    QStringLiteral("insert into AUDITORIA (CODAUDITORIA, CODEMPRESA, TABELA) "
                                   "values ('1', '1', 'CONTA')"));
        ExecutarSql(DM->ConSequencia,
                    QStringLiteral("insert into SEQUENCIAS (CODEMPRESA, TABELA, CAMPO, PROXIMO) "
                                   "values ('1', 'CONTA', 'IDCONTA', '1')"));
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select sum(VALOR) from CONTA")).toDouble(),
                 150.25);
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from AUDITORIA")).toInt(), 1);

        DM = previous;
    }

private:
    QTemporaryDir m_dataDir;
    std::unique_ptr<FirebirdServer> m_server;
    DatabaseLocation m_location;
    int m_port = 0;
};

int main(int argc, char **argv)
{
    TAplicacao app(argc, argv);
    TestReconexaoServidor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reconexaoservidor.moc"
