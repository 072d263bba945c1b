#include "data/udm.h"
#include "support/testdatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtTest>
#include <csignal>

namespace
{

// Whether the process has the file open (the embedded engine opens it on connecting).
bool holdsFile(qint64 pid, const QString &file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QStringList entries =
        fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString &fd : entries) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            return true;
    }
    return false;
}

QString logErro(const TestDatabase &db)
{
    return QString::fromUtf8(db.folder().read(QStringLiteral("LogErro.txt")));
}

// The program copied into the database's folder, which is then its program folder, started
// with `ambiente` and left once it connected (or waits at the log-in). The database is left
// to it: the embedded engine holds the file for one process.
bool iniciar(TestDatabase &db, QProcess &processo,
             const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment())
{
    const QString programa = db.folder().file(QStringLiteral("veltranosis"));
    if (!QFile::exists(programa) && !QFile::copy(QStringLiteral(VELTRANOSIS_BINARY), programa))
        return false;
    DM->Desconectar();
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programa, {});
    if (!processo.waitForStarted())
        return false;
    QDeadlineTimer prazo(60000);
    while (!holdsFile(processo.processId(), db.path()) &&
           processo.state() == QProcess::Running && !prazo.hasExpired())
        QTest::qWait(100);
    return holdsFile(processo.processId(), db.path());
}

} // namespace

// The program itself, started as a desktop starts it.
class TestMain : public QObject
{
    Q_OBJECT

private slots:
    // The database client library catches both signals; the program must still end, in
    // order, with its connections closed.
    void endsOnTerminationSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("linha");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "Programa encerrado pelo sinal SIGTERM (15)";
        QTest::newRow("SIGINT") << int(SIGINT) << "Programa encerrado pelo sinal SIGINT (2)";
        QTest::newRow("SIGHUP") << int(SIGHUP) << "Programa encerrado pelo sinal SIGHUP (1)";
    }
    void endsOnTerminationSignals()
    {
        QFETCH(int, signal);
        QFETCH(QString, linha);
        TestDatabase db;
        QProcess processo;
        // Connecting, or already at the log-in waiting for the user.
        QVERIFY(iniciar(db, processo));

        ::kill(pid_t(processo.processId()), signal);
        QVERIFY2(processo.waitForFinished(20000), "still running");
        const QByteArray saida = processo.readAll();
        QVERIFY2(processo.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("%1 %2")
                                .arg(processo.exitCode())
                                .arg(QString::fromLocal8Bit(saida))));
        // 0 is the orderly end; the last resort would end it with 128 + the signal.
        QVERIFY2(processo.exitCode() == 0, saida.constData());

        // The file is free: every connection was closed.
        DM->Conectar(DatabaseLocation::embeddedFile(db.path()));
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select 1 from rdb$database")).toInt(), 1);

        // How it ended is in the error log, once, under the time and the computer's name.
        const QStringList linhas = logErro(db).split(QLatin1Char('\n'));
        QCOMPARE(linhas.count(linha), 1);
        const QString cabecalho = linhas.value(linhas.indexOf(linha) - 1);
        QVERIFY2(QDateTime::fromString(cabecalho.left(19), QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                         .secsTo(QDateTime::currentDateTime()) < 120,
                 qPrintable(cabecalho));
        QVERIFY2(cabecalho.mid(19).startsWith(QStringLiteral("  ") + QSysInfo::machineHostName()),
                 qPrintable(cabecalho));
    }

    // A crash writes its signal and the call stack, and the process still dies of it.
    void crashLeavesItsSignalAndStack_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("linha");
        QTest::newRow("SIGSEGV") << int(SIGSEGV)
                                 << "Programa encerrado por falha: sinal SIGSEGV (11)";
        QTest::newRow("SIGABRT") << int(SIGABRT)
                                 << "Programa encerrado por falha: sinal SIGABRT (6)";
        QTest::newRow("SIGBUS") << int(SIGBUS) << "Programa encerrado por falha: sinal SIGBUS (7)";
        QTest::newRow("SIGFPE") << int(SIGFPE) << "Programa encerrado por falha: sinal SIGFPE (8)";
    }
    void crashLeavesItsSignalAndStack()
    {
        QFETCH(int, signal);
        QFETCH(QString, linha);
        TestDatabase db;
        QProcess processo;
        QVERIFY(iniciar(db, processo));
        // Past the start-up's database calls, after which the embedded engine sets the crash
        // signals back to their default.
        QTest::qWait(3000);
        ::kill(pid_t(processo.processId()), signal);
        QVERIFY2(processo.waitForFinished(20000), "still running");
        QCOMPARE(processo.exitStatus(), QProcess::CrashExit);
        QCOMPARE(processo.exitCode(), signal);
        const QString log = logErro(db);
        QVERIFY2(log.contains(linha + QStringLiteral("\n  #0 ")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("  #20 ")), qPrintable(log)); // 20 frames at most
    }

    // The display going away under the program (a log-out) ends it from inside the platform
    // plugin, by exit(): the log says so, with the plugin's last word.
    void lostDisplayEndsWithALine()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed");
        QProcess servidorX;
        servidorX.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1366x768x24")});
        QVERIFY(servidorX.waitForStarted());
        QByteArray numero;
        QTRY_VERIFY_WITH_TIMEOUT((numero += servidorX.readAllStandardOutput()).contains('\n'),
                                 20000);
        const QString display = QStringLiteral(":") + QString::fromLatin1(numero.trimmed());

        TestDatabase db;
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        ambiente.insert(QStringLiteral("DISPLAY"), display);
        QVERIFY(iniciar(db, processo, ambiente));
        servidorX.kill();
        servidorX.waitForFinished();
        QVERIFY2(processo.waitForFinished(20000), "still running");
        const QString log = logErro(db);
        QVERIFY2(log.contains(QStringLiteral("Programa encerrado fora do seu fim (exit); última "
                                             "mensagem: The X11 connection broke")),
                 qPrintable(log + QString::fromLocal8Bit(processo.readAll())));
    }
};

QTEST_GUILESS_MAIN(TestMain)
#include "tst_main.moc"
