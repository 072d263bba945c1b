/*
 * Runs a private CUPS scheduler in the foreground from the test's temporary folder, on a free
 * loopback port, with one raw queue whose shell backend appends every job to a file; EscPosPrinter
 * then prints to a queue name instead of a FILE: port. initTestCase builds the folders and
 * configuration, starts the daemon, waits until its port accepts connections and points
 * CUPS_SERVER at it, so it must run before the print tests. cleanupTestCase stops the daemon.
 * Output arrives after print returns, so waitForOutput polls the backend's file.
 */
#include "platform/escpos/escposerror.h"
#include "platform/escpos/escposprinter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>

namespace
{

// With no permissions given, the file keeps the ones it was created with.
void writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions = {})
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(text);
    f.close();
    if (permissions)
        f.setPermissions(permissions);
}

} // namespace

// A private print server on 127.0.0.1 with its own folders and a raw queue whose
// backend appends each job to a file.
class TestEscPosCups : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QProcess cupsd;
    QString output;

    QByteArray waitForOutput(qsizetype size)
    {
        // Polls for up to 20 s and returns whatever was read, even if shorter, so a failed
        // comparison shows what did arrive.
        QDeadlineTimer deadline(20000);
        QByteArray bytes;
        while (!deadline.hasExpired()) {
            QFile f(output);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
            if (bytes.size() >= size)
                break;
            QThread::msleep(50);
        }
        return bytes;
    }

private slots:
    void initTestCase()
    {
        const QString daemon = QStringLiteral("/usr/sbin/cupsd");
        // The test is skipped rather than failed on machines without the scheduler.
        if (!QFile::exists(daemon) || !QFile::exists(QStringLiteral("/usr/lib/cups/daemon")))
            QSKIP("cups-daemon is not installed");
        const QString root = dir.path();
        // The scheduler drops to its own user for the job; it must reach these folders.
        ::chmod(QFile::encodeName(root).constData(), 0755);
        // These folders are the ones named in cups-files.conf below.
        for (const char *sub : {"spool", "spool/tmp", "cache", "state", "log", "bin/backend"})
            QVERIFY(QDir(root).mkpath(QString::fromLatin1(sub)));
        // The system's helper programs are linked under the private ServerBin so the server finds
        // them beside its own backend; absent ones are skipped.
        for (const char *sub : {"daemon", "filter", "notifier", "cgi-bin", "monitor", "driver"}) {
            const QString target = QStringLiteral("/usr/lib/cups/") + QLatin1String(sub);
            if (QFile::exists(target))
                QFile::link(target, root + QStringLiteral("/bin/") + QLatin1String(sub));
        }
        output = root + QStringLiteral("/saida.bin");
        // Run with no arguments, the script lists its device; otherwise it strips "arquivo:" from
        // DEVICE_URI to get the output path and appends the job file given as the sixth argument,
        // or standard input when there is none.
        writeFile(root + QStringLiteral("/bin/backend/arquivo"),
                  "#!/bin/sh\n"
                  "[ $# -eq 0 ] && { echo 'direct arquivo \"Unknown\" \"Arquivo\"'; exit 0; }\n"
                  "out=\"${DEVICE_URI#arquivo:}\"\n"
                  "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Listening on port 0 lets the system pick a free port, which is then released for the
        // daemon to use.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();

        // Allows every request without authentication, so jobs from the test are accepted.
        writeFile(root + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nBrowsing No\n"
                                 "DefaultAuthType None\n"
                                 "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                 "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n"
                                 "</Policy>\n")
                      .arg(port)
                      .toUtf8());
        writeFile(root + QStringLiteral("/cups-files.conf"),
                  QStringLiteral("ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\n"
                                 "TempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                                 "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                 "PageLog %1/log/page_log\n")
                      .arg(root)
                      .toUtf8());
        // The queue "recibo" sends its jobs to the backend, with the output file path in its
        // device URI.
        writeFile(root + QStringLiteral("/printers.conf"),
                  QStringLiteral("<Printer recibo>\nDeviceURI arquivo:%1\nState Idle\n"
                                 "Accepting Yes\n</Printer>\n")
                      .arg(output)
                      .toUtf8());

        cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // The server goes with the test, even when the test dies.
        cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // -f keeps the daemon in the foreground as a child of QProcess; -c and -s name the two
        // configuration files.
        cupsd.start(daemon, {QStringLiteral("-f"), QStringLiteral("-c"),
                             root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                             root + QStringLiteral("/cups-files.conf")});
        QVERIFY2(cupsd.waitForStarted(5000), qPrintable(cupsd.errorString()));
        QDeadlineTimer deadline(15000);
        bool up = false;
        // Retries a connection every 300 ms or so and gives up early if the daemon exits.
        while (!up && !deadline.hasExpired() && cupsd.state() == QProcess::Running) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            up = s.waitForConnected(200);
            if (!up)
                QThread::msleep(100);
        }
        // On failure the message shows the daemon's merged output.
        QVERIFY2(up, cupsd.readAll().constData());
        // Directs the print library in this process to the private server.
        qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(port).toUtf8());
    }

    void cleanupTestCase()
    {
        if (cupsd.state() != QProcess::NotRunning) {
            cupsd.terminate();
            // Stops gracefully first and kills only if it has not ended within 5 s.
            if (!cupsd.waitForFinished(5000))
                cupsd.kill();
            cupsd.waitForFinished(2000);
        }
    }

    void rawQueuePrintsTheBytes()
    {
        EscPosSettings s;
        s.port = QStringLiteral("recibo");
        s.cutPaper = true;
        EscPosPrinter(s).print(QStringLiteral("<e>Ação</e>\n"));
        // 19 bytes with an explicit length because of the NUL bytes; in "Ação" each accented
        // letter becomes one byte, so four letters give four bytes.
        const QByteArray expected("\x1b@\x1bt\x02\x1d!\x10"
                                  "A\x87\xc6o\x1d!\x00\n\x1dV\x00",
                                  19);
        QCOMPARE(waitForOutput(expected.size()).toHex(' '), expected.toHex(' '));
    }

    void unknownQueueFails()
    {
        EscPosSettings s;
        s.port = QStringLiteral("fila_que_nao_existe");
        try {
            EscPosPrinter(s).print(QStringLiteral("x"));
            QFAIL("no error");
        } catch (const EscPosError &e) {
            // The error names the queue it was asked to use.
            QCOMPARE(e.port(), s.port);
            QVERIFY2(e.cause().contains(QStringLiteral("não encontrada")), e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestEscPosCups)
#include "tst_escposcups.moc"
