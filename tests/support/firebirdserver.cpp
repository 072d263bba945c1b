/*
 * Brings up a private Firebird server for tests. makeOwnFirebirdRoot builds a root folder: it
 * links the package's files, copies the charset module, writes the config, points FIREBIRD and
 * FIREBIRD_LOCK at the folder, and creates the security database with a SYSDBA password through
 * the embedded engine. FirebirdServer::start runs the server binary on a given port; under root it
 * first hands the root folder to the firebird user and switches to that user in the child. It then
 * polls until the server answers. ServerDatabase::start chains all of this with a random password,
 * a free port and CriarBanco, and stores the first error in m_error.
 */
#include "support/firebirdserver.h"

#include "data/criarbanco.h"
#include "data/databaseerror.h"
#include "data/ufuncoes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <QTest>
#include <QUuid>
#include <grp.h>
#include <ibase.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

// Per the ISC status-vector layout, a first element of 1 with a nonzero second element marks an
// error.
void check(const ISC_STATUS *status, const char *what)
{
    if (status[0] == 1 && status[1])
        throw DatabaseError(QString::fromLatin1(what) + QLatin1Char('\n') +
                            DatabaseError::fromStatus(status).message());
}

// The package's own root, whose modules and messages the test's root links to.
QString packageRoot()
{
    // The first /usr/lib subfolder holding firebird/3.0/intl wins; without one, the plain path is
    // used.
    const QStringList candidates =
        QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*")}, QDir::Dirs);
    for (const QString &c : candidates) {
        const QString root = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(c);
        if (QFile::exists(root + QStringLiteral("/intl")))
            return root;
    }
    return QStringLiteral("/usr/lib/firebird/3.0");
}

// Gives the server's user the folder and what is in it; links stay as they are, and so do
// the package's files they point at.
bool handOver(const QString &folder, uid_t uid, gid_t gid)
{
    // lchown does not follow links, so the package's targets keep their owner; one failure makes
    // the whole result false.
    bool ok = ::lchown(QFile::encodeName(folder).constData(), uid, gid) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (!it.fileInfo().isSymLink())
            ok = ::lchown(QFile::encodeName(entry).constData(), uid, gid) == 0 && ok;
    }
    return ok;
}

} // namespace

void makeOwnFirebirdRoot(const QString &root, const QByteArray &password)
{
    const QString package = packageRoot();
    // Only entries that exist in the package are linked.
    for (const char *entry : {"plugins", "lib", "UDF", "firebird.msg", "plugins.conf"})
        if (QFile::exists(package + QLatin1Char('/') + QLatin1String(entry)))
            QFile::link(package + QLatin1Char('/') + QLatin1String(entry),
                        root + QLatin1Char('/') + QLatin1String(entry));
    // The engine refuses a character set module reached through a link: a copy it is.
    QDir(root).mkpath(QStringLiteral("intl"));
    QFile::copy(package + QStringLiteral("/intl/libfbintl.so"),
                root + QStringLiteral("/intl/libfbintl.so"));
    QFile(root + QStringLiteral("/databases.conf")).open(QIODevice::WriteOnly);
    const QString security = root + QStringLiteral("/security3.fdb");
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        throw DatabaseError(QStringLiteral("cannot write ") + conf.fileName());
    // Points the server at this security database, binds it to the loopback address only, and
    // turns UDF access off.
    conf.write("SecurityDatabase = " + QFile::encodeName(security) +
               "\nRemoteBindAddress = 127.0.0.1\nUdfAccess = None\n");
    conf.close();
    QDir(root).mkpath(QStringLiteral("lock"));
    // Set before the first isc call, so the embedded engine below already uses this root.
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(root + QStringLiteral("/lock")));

    // The security database is made through the embedded engine, which lets its creator
    // add the first user.
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // With a zero handle, execute_immediate creates the database and leaves db attached for the
    // next calls.
    const QByteArray create = "CREATE DATABASE '" + QFile::encodeName(security) + "' USER 'SYSDBA'";
    isc_dsql_execute_immediate(status, &db, &tr, 0, create.constData(), SQL_DIALECT_V6, nullptr);
    check(status, "create security database");
    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    check(status, "start transaction");
    const QByteArray user = "CREATE USER SYSDBA PASSWORD '" + password + "'";
    isc_dsql_execute_immediate(status, &db, &tr, 0, user.constData(), SQL_DIALECT_V6, nullptr);
    check(status, "create user");
    isc_commit_transaction(status, &tr);
    check(status, "commit");
    isc_detach_database(status, &db);
}

int freePort()
{
    // Port 0 lets the system pick; the listener closes when s leaves scope, leaving that port
    // number to the server.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool FirebirdServer::start()
{
    // Only root can switch the server to the firebird user.
    if (geteuid() == 0) {
        const passwd *fb = getpwnam("firebird");
        if (!fb)
            return false;
        const uid_t uid = fb->pw_uid;
        const gid_t gid = fb->pw_gid;
        // Its own root and security database, written by this process, go to the server.
        if (!handOver(qEnvironmentVariable("FIREBIRD"), uid, gid))
            return false;
        // As the user firebird; and the server ends with this test even when it crashes.
        m_process.setChildProcessModifier([uid, gid] {
            // Groups and gid are dropped before uid, which could not change them afterwards; a
            // failure ends the child with 127.
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                _exit(127);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
    }
    m_process.start(ServerBinary, {QStringLiteral("-p"), QString::number(m_port)});
    if (!m_process.waitForStarted(5000))
        return false;
    // Up to 100 pings of 200 ms each, 100 ms apart, giving up early if the process has died.
    for (int i = 0; i < 100; ++i) {
        if (PingServidor(QStringLiteral("127.0.0.1"), m_port, 200))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(100);
    }
    return false;
}

void FirebirdServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A graceful stop first, then a kill if it takes over 10 seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void FirebirdServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

// An empty string means the server can be used.
QString ServerDatabase::unavailable()
{
    if (!QFile::exists(ServerBinary))
        return QStringLiteral("the Firebird server is not installed");
    if (geteuid() != 0)
        return QStringLiteral("starting the server as the user firebird needs root");
    return {};
}

bool ServerDatabase::start()
{
    if (!m_dataDir.isValid() || !m_rootDir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // 20 characters of a fresh UUID's hex form.
    const QByteArray password = QUuid::createUuid().toByteArray(QUuid::Id128).left(20);
    try {
        makeOwnFirebirdRoot(m_rootDir.path(), password);
    } catch (const DatabaseError &e) {
        m_error = e.message();
        return false;
    }
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", password);
    // The server runs as firebird and writes the database file here.
    QFile::setPermissions(m_dataDir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ExeOwner | QFile::ReadOther |
                                                QFile::WriteOther | QFile::ExeOther);
    const int port = freePort();
    m_server = std::make_unique<FirebirdServer>(port);
    // On failure, the server's own output becomes the error text.
    if (!m_server->start()) {
        m_error = QString::fromLocal8Bit(m_server->output());
        return false;
    }
    m_location.host = QStringLiteral("127.0.0.1");
    m_location.port = port;
    // Connections over the network name their user: the SYSDBA of the test's own server.
    m_location.user = qEnvironmentVariable("ISC_USER");
    m_location.password = qEnvironmentVariable("ISC_PASSWORD");
    m_location.database = m_dataDir.path() + QStringLiteral("/Dados.FDB");
    try {
        CriarBanco(m_location);
    } catch (const DatabaseError &e) {
        m_error = e.message();
        return false;
    }
    return true;
}
