#include "data/udm.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void endsOnTerminationSignals()
    {
        QFETCH(int, signal);
        TestDatabase db;
        const QString programa = db.folder().file(QStringLiteral("veltranosis"));
        QVERIFY(QFile::copy(QStringLiteral(VELTRANOSIS_BINARY), programa));
        DM->Desconectar(); // the embedded engine holds the file for one process

        QProcess processo;
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(programa, {});
        QVERIFY(processo.waitForStarted());
        // Connecting, or already at the log-in waiting for the user.
        QTRY_VERIFY_WITH_TIMEOUT(holdsFile(processo.processId(), db.path()), 60000);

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
    }
};

QTEST_GUILESS_MAIN(TestMain)
#include "tst_main.moc"
