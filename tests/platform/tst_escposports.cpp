/*
 * Checks that the ESC/POS printer delivers one fixed receipt, byte for byte, over each kind of
 * port: a TCP socket, a pseudo-terminal standing in for a serial line, and a FIFO standing in for
 * a raw device. The helper `print` builds the settings and sends `kReceipt`. `readFd` and the TCP
 * loop collect what the peer received, and the test compares it with `kBytes` as spaced hex so a
 * mismatch shows the differing bytes. Other tests check that `EscPosError` names the port and
 * cause for bad ports, a FIFO with no reader and a stalled reader, and how the port-parameter text
 * is parsed.
 */
#include "platform/escpos/escposerror.h"
#include "platform/escpos/escposport.h"
#include "platform/escpos/escposprinter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// What a small job looks like on the wire, tags and accents included.
const QString kReceipt = QStringLiteral("<n>Recibo</n>\nAção 1,00\n");
// The explicit length is passed so the literal is not cut at an embedded zero byte.
const QByteArray kBytes("\x1b@\x1bt\x02\x1b\x45\x01Recibo\x1b\x45\x00\nA\x87\xc6o 1,00\n", 28);

// Reads what a file descriptor gets until `size` bytes came or nothing comes for a while.
QByteArray readFd(int fd, qsizetype size)
{
    QByteArray out;
    QDeadlineTimer deadline(5000);
    while (out.size() < size && !deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        // The wait is the time left on the shared 5 s deadline, so slow partial reads cannot
        // extend the total; a timeout or poll error ends the loop with what came so far.
        if (::poll(&p, 1, int(deadline.remainingTime())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of file or a read error also stops early; the caller's comparison then fails and
        // shows the short result.
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

// Port 0 makes the kernel pick an unused port; the server closes when it goes out of scope, so a
// later connection to that port finds no listener.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

void print(const QString &port, const QString &params = QString())
{
    EscPosSettings s;
    s.port = port;
    s.deviceParams = params;
    // Any EscPosError from the printer propagates to the calling test.
    EscPosPrinter(s).print(kReceipt);
}

} // namespace

// Every port kind against a real peer on this machine.
class TestEscPosPorts : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void tcpPrinter()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // The kernel accepts the connection and buffers the job until we read it.
        print(QStringLiteral("TCP:127.0.0.1:%1").arg(server.serverPort()));
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket *peer = server.nextPendingConnection();
        QByteArray got;
        // Stops once the whole job has come or no data arrives for 5 s; the extra readAll takes
        // anything left buffered after the last wait.
        while (got.size() < kBytes.size() && peer->waitForReadyRead(5000))
            got += peer->readAll();
        got += peer->readAll();
        QCOMPARE(got.toHex(' '), kBytes.toHex(' '));
    }

    void serialPrinterOnPseudoTerminal_data()
    {
        QTest::addColumn<QString>("params");
        QTest::newRow("9600 8N1 by default") << QString();
        // A pseudo-terminal keeps 8 bits without parity; real ports take DATA and PARITY too.
        QTest::newRow("parameters") << "BAUD=19200;STOP=2;FLOW=RTSCTS;TIMEOUT=2000";
    }
    void serialPrinterOnPseudoTerminal()
    {
        QFETCH(QString, params);
        // O_NOCTTY keeps the master from becoming the test's controlling terminal.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        // The slave side cannot be opened until both calls succeed.
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        const QString slave = QString::fromLocal8Bit(ptsname(master));
        // Binary bytes must pass untouched: no LF turned into CR LF on the way.
        print(slave, params);
        const QByteArray got = readFd(master, kBytes.size());
        ::close(master);
        QCOMPARE(got.toHex(' '), kBytes.toHex(' '));
    }

    void rawDeviceFifo()
    {
        const QString fifo = dir.filePath(QStringLiteral("lp0"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // O_NONBLOCK lets the open return before any writer exists; the reader must be open before
        // printing so the write side finds a peer.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        print(fifo);
        const QByteArray got = readFd(reader, kBytes.size());
        ::close(reader);
        QCOMPARE(got.toHex(' '), kBytes.toHex(' '));
    }

    void failuresNameThePort_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("cause");
        const QString refused = QStringLiteral("TCP:127.0.0.1:%1").arg(freePort());
        QTest::newRow("refused connection") << refused << QString() << "refused";
        QTest::newRow("missing device")
            << dir.filePath(QStringLiteral("nada")) << QString() << "No such file";
        QTest::newRow("missing serial port") << "COM99" << QString() << "ttyS98";
        QTest::newRow("serial port 0") << "com0" << QString() << "inválida";
        QTest::newRow("bad port parameter") << "COM1"
                                            << "BAUD=rapido"
                                            << "BAUD=rapido";
        QTest::newRow("bad TCP port") << "TCP:127.0.0.1:x" << QString() << "x";
        QTest::newRow("empty port") << "  " << QString() << "porta";
    }
    void failuresNameThePort()
    {
        QFETCH(QString, port);
        QFETCH(QString, params);
        QFETCH(QString, cause);
        try {
            print(port, params);
            QFAIL("no error");
        } catch (const EscPosError &e) {
            // The error is expected to carry the trimmed port, except for a blank port, which is
            // reported as given.
            QCOMPARE(e.port(), port.trimmed().isEmpty() ? port : port.trimmed());
            QVERIFY2(e.cause().contains(cause, Qt::CaseInsensitive), qPrintable(e.cause()));
            QVERIFY(e.message().contains(e.port()));
        }
    }

    // A FIFO nobody reads, like a printer that is switched off: the job fails at once
    // instead of holding the program.
    void deviceWithoutReaderFails()
    {
        const QString fifo = dir.filePath(QStringLiteral("lp1"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QVERIFY_THROWS_EXCEPTION(EscPosError, print(fifo));
    }

    // A reader that stops reading: the job gives up after the timeout.
    void stalledDeviceTimesOut()
    {
        const QString fifo = dir.filePath(QStringLiteral("lp2"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        EscPosSettings s;
        s.port = fifo;
        s.deviceParams = QStringLiteral("TIMEOUT=200");
        // Writes stall once the FIFO's buffer is full, so the TIMEOUT=200 limit is what ends the
        // job.
        const QString big(300000, QLatin1Char('x')); // more than a pipe holds
        try {
            EscPosPrinter(s).print(big);
            QFAIL("no error");
        } catch (const EscPosError &e) {
            // The cause must quote the configured 200 ms.
            QVERIFY2(e.cause().contains(QLatin1String("200 ms")), qPrintable(e.cause()));
        }
        ::close(reader);
    }

    void portParameters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("flow");
        // Empty text gives the defaults: 9600 baud, 8 data bits, no parity, 1 stop bit, flow 0.
        QTest::newRow("empty") << "" << 9600 << 8 << "N"
                               << "1" << 0;
        QTest::newRow("all, mixed case, blanks")
            << "baud=115200 Data=7 parity=odd stop=1.5 flow=xonxoff" << 115200 << 7 << "O"
            << "1.5" << 2;
        QTest::newRow("commas") << "BAUD=38400,FLOW=RTSCTS" << 38400 << 8 << "N"
                                << "1" << 1;
    }
    void portParameters()
    {
        QFETCH(QString, text);
        const EscPosPortParameters p = EscPosPortParameters::parse(text, QStringLiteral("COM1"));
        QTEST(p.baudRate, "baud");
        QTEST(p.dataBits, "bits");
        // Parity is a single character, wrapped in a string to compare with the column.
        QTEST(QString(QLatin1Char(p.parity)), "parity");
        QTEST(p.stopBits, "stop");
        QTEST(int(p.flow), "flow");
    }
};

// No GUI application object is needed for these tests.
QTEST_GUILESS_MAIN(TestEscPosPorts)
#include "tst_escposports.moc"
