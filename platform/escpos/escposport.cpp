/*
 * Opens the destination a port text names and carries a job's bytes to it. open() parses the
 * parameters first, then picks one of five private port kinds by testing prefixes and patterns in
 * a fixed order: FILE:, TCP:, COMn, terminal paths, LPTn, other absolute paths, and a CUPS queue
 * for anything else. Each kind takes bytes through write() and ends the job in close(), where
 * buffered data is drained or the document is finished. Every failure goes through fail() or
 * throws EscPosError directly, naming the port. The waits the code makes are given the parameters'
 * timeout in milliseconds.
 */
#include "platform/escpos/escposport.h"

#include "platform/escpos/escposerror.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTcpSocket>

#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Turns an errno value into text; callers copy errno first because building the message may
// overwrite it.
QString systemError(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

// Appends the job to a file, so earlier jobs' bytes stay in front of it; an empty path fails
// before any open is tried.
class FilePort : public EscPosPort
{
public:
    FilePort(const QString &name, const QString &path) : EscPosPort(name), m_file(path)
    {
        if (path.isEmpty())
            fail(QStringLiteral("caminho do arquivo não informado"));
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
            fail(QStringLiteral("não foi possível abrir o arquivo: ") + m_file.errorString());
    }
    void write(const QByteArray &bytes) override
    {
        // A short write counts as a failure; nothing is retried.
        if (m_file.write(bytes) != bytes.size())
            fail(QStringLiteral("falha ao gravar: ") + m_file.errorString());
    }
    // QFile::close() returns nothing, so the flush is done first to report a buffered write that
    // failed as an error of the job.
    void close() override
    {
        if (!m_file.flush())
            fail(QStringLiteral("falha ao gravar: ") + m_file.errorString());
        m_file.close();
    }

private:
    QFile m_file;
};

// A raw device (/dev/usb/lp0, /dev/lp0) or a FIFO: opened without blocking so that an
// absent reader or a printer that does not answer never holds the program.
class DevicePort : public EscPosPort
{
public:
    DevicePort(const QString &name, const QString &path, int timeoutMs)
        : EscPosPort(name), m_timeoutMs(timeoutMs)
    {
        // O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC
        // keeps the descriptor out of child processes.
        m_fd = ::open(QFile::encodeName(path).constData(),
                      O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0) {
            // errno is copied at once since building the message may change it.
            const int error = errno;
            fail(QStringLiteral("não foi possível abrir o dispositivo %1: %2")
                     .arg(path, systemError(error)));
        }
    }
    // close() sets m_fd to -1 first, so a descriptor is never closed twice; one left open because
    // an exception cut the job short is closed here.
    ~DevicePort() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Loops until every byte is accepted. The deadline restarts after each write that makes
    // progress, so the timeout limits a stall, not the whole transfer: with 5000 ms a long job may
    // take a minute as long as no gap reaches 5 s.
    void write(const QByteArray &bytes) override
    {
        const char *data = bytes.constData();
        qsizetype left = bytes.size();
        // Counted from the last progress; some drivers report ready and then refuse.
        QDeadlineTimer stalled(m_timeoutMs);
        while (left > 0) {
            if (stalled.hasExpired())
                fail(QStringLiteral("a impressora não recebeu os dados em %1 ms").arg(m_timeoutMs));
            pollfd p{m_fd, POLLOUT, 0};
            // poll waits at most the time left; qMax keeps a negative value, which poll would take
            // as waiting forever, from reaching it.
            const int ready = ::poll(&p, 1, int(qMax<qint64>(0, stalled.remainingTime())));
            // An interrupted poll is retried; the expiry check at the top of the loop still bounds
            // it.
            if (ready < 0 && errno == EINTR)
                continue;
            // A poll that timed out loops back to the expiry check, which then fails the job.
            if (ready == 0)
                continue;
            // An error, hang-up or invalid descriptor reported on the device ends the job at once.
            if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
                fail(QStringLiteral("o dispositivo deixou de responder"));
            // The device may take only part of the bytes; the count just advances the pointer
            // below.
            const ssize_t n = ::write(m_fd, data, size_t(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // EAGAIN after POLLOUT means the driver refused anyway; the 10 ms sleep keeps the
                // loop from spinning, and the deadline still ends the retries.
                if (errno == EAGAIN) {
                    ::usleep(10000);
                    continue;
                }
                const int error = errno;
                fail(QStringLiteral("falha ao gravar: ") + systemError(error));
            }
            data += n;
            left -= n;
            // Progress was made, so the stall timer restarts from the full timeout.
            stalled.setRemainingTime(m_timeoutMs);
        }
    }
    void close() override
    {
        const int fd = m_fd;
        // Cleared before closing so the destructor does not close the descriptor again, even when
        // close fails and throws.
        m_fd = -1;
        if (::close(fd) < 0) {
            const int error = errno;
            fail(QStringLiteral("falha ao fechar: ") + systemError(error));
        }
    }

private:
    int m_fd = -1;
    int m_timeoutMs;
};

// A serial line configured from the parsed parameters, whose letters and words are mapped to Qt's
// enums; write() and close() both wait until the output buffer is empty.
class SerialPort : public EscPosPort
{
public:
    SerialPort(const QString &name, const QString &device, const EscPosPortParameters &p)
        : EscPosPort(name), m_timeoutMs(p.timeoutMs)
    {
        m_port.setPortName(device);
        if (!m_port.open(QIODevice::WriteOnly))
            fail(QStringLiteral("não foi possível abrir a porta serial %1: %2")
                     .arg(device, m_port.errorString()));
        QSerialPort::Parity parity = QSerialPort::NoParity;
        // parse() lets only N, E, O, M or S through; N and any other letter leave no parity.
        switch (p.parity) {
        case 'E':
            parity = QSerialPort::EvenParity;
            break;
        case 'O':
            parity = QSerialPort::OddParity;
            break;
        case 'M':
            parity = QSerialPort::MarkParity;
            break;
        case 'S':
            parity = QSerialPort::SpaceParity;
            break;
        }
        // Any text other than "2" or "1.5" means one stop bit.
        const QSerialPort::StopBits stop = p.stopBits == QLatin1String("2") ? QSerialPort::TwoStop
                                           : p.stopBits == QLatin1String("1.5")
                                               ? QSerialPort::OneAndHalfStop
                                               : QSerialPort::OneStop;
        const QSerialPort::FlowControl flow =
            p.flow == EscPosPortParameters::Flow::RtsCts    ? QSerialPort::HardwareControl
            : p.flow == EscPosPortParameters::Flow::XonXoff ? QSerialPort::SoftwareControl
                                                            : QSerialPort::NoFlowControl;
        // Each setter returns false on refusal; the chain stops at the first refusal, and the
        // port's error string reports it.
        if (!m_port.setBaudRate(p.baudRate) ||
            !m_port.setDataBits(QSerialPort::DataBits(p.dataBits)) || !m_port.setParity(parity) ||
            !m_port.setStopBits(stop) || !m_port.setFlowControl(flow))
            fail(QStringLiteral("parâmetros da porta serial recusados: ") + m_port.errorString());
    }
    void write(const QByteArray &bytes) override
    {
        // write() only queues the bytes; drain() waits until they have left.
        if (m_port.write(bytes) != bytes.size())
            fail(QStringLiteral("falha ao gravar: ") + m_port.errorString());
        drain();
    }
    void close() override
    {
        drain();
        m_port.close();
    }

private:
    // Waits until Qt's write buffer is empty, giving each wait the full timeout, so the limit
    // applies to each step of progress rather than to the whole buffer; a timeout and other errors
    // get different messages.
    void drain()
    {
        while (m_port.bytesToWrite() > 0) {
            if (!m_port.waitForBytesWritten(m_timeoutMs))
                fail(m_port.error() == QSerialPort::TimeoutError
                         ? QStringLiteral("a impressora não recebeu os dados em %1 ms")
                               .arg(m_timeoutMs)
                         : QStringLiteral("falha ao gravar: ") + m_port.errorString());
        }
    }

    QSerialPort m_port;
    int m_timeoutMs;
};

// A raw TCP connection to the printer; a connect that does not finish within the timeout fails in
// the constructor.
class TcpPort : public EscPosPort
{
public:
    TcpPort(const QString &name, const QString &host, quint16 port, int timeoutMs)
        : EscPosPort(name), m_timeoutMs(timeoutMs)
    {
        if (host.isEmpty())
            fail(QStringLiteral("endereço da impressora não informado"));
        m_socket.connectToHost(host, port);
        if (!m_socket.waitForConnected(m_timeoutMs))
            fail(QStringLiteral("sem conexão com %1:%2: %3")
                     .arg(host)
                     .arg(port)
                     .arg(m_socket.errorString()));
    }
    void write(const QByteArray &bytes) override
    {
        // A short count from the socket's write fails the job; otherwise drain() waits for the
        // bytes to be sent.
        if (m_socket.write(bytes) != bytes.size())
            fail(QStringLiteral("falha ao enviar: ") + m_socket.errorString());
        drain();
    }
    // After draining, the socket is closed; waiting for the printer to drop the connection is
    // bounded by the timeout and skipped when the socket is already unconnected.
    void close() override
    {
        drain();
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState &&
            !m_socket.waitForDisconnected(m_timeoutMs))
            fail(QStringLiteral("a impressora não encerrou a conexão em %1 ms").arg(m_timeoutMs));
    }

private:
    // Same per-step wait as the serial port: each waitForBytesWritten call gets the full timeout.
    void drain()
    {
        while (m_socket.bytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(m_timeoutMs))
                fail(QStringLiteral("falha ao enviar: ") + m_socket.errorString());
        }
    }

    QTcpSocket m_socket;
    int m_timeoutMs;
};

// A raw job on a CUPS queue: the bytes go to the printer as they are.
class CupsPort : public EscPosPort
{
public:
    // Connecting, checking the queue, creating the job and starting the document all happen in the
    // constructor, so a CupsPort that exists has a document ready to take bytes.
    CupsPort(const QString &name, int timeoutMs)
        : EscPosPort(name), m_queue(name.toUtf8()), m_timeoutMs(timeoutMs)
    {
        try {
            start();
        } catch (...) {
            release(); // the destructor does not run for a constructor that throws
            throw;
        }
    }
    ~CupsPort() override { release(); }

    void write(const QByteArray &bytes) override
    {
        // Each chunk goes into the open document; any status other than HTTP_STATUS_CONTINUE fails
        // the job.
        if (cupsWriteRequestData(m_http, bytes.constData(), size_t(bytes.size())) !=
            HTTP_STATUS_CONTINUE)
            fail(QStringLiteral("falha ao enviar: ") + lastError());
    }
    void close() override
    {
        // Set before finishing, so release() never cancels the job once finishing was tried, even
        // if cupsFinishDocument reports an error.
        m_finished = true;
        // IPP status values from IPP_STATUS_REDIRECTION_OTHER_SITE upward are errors; lower values
        // count as success.
        if (cupsFinishDocument(m_http, m_queue.constData()) >= IPP_STATUS_REDIRECTION_OTHER_SITE)
            fail(QStringLiteral("fila de impressão recusou o trabalho: ") + lastError());
    }

private:
    static QString lastError() { return QString::fromUtf8(cupsLastErrorString()); }

    // The steps run in order and each fails before the next starts, leaving release() to cancel a
    // created job and close the connection. The request timeout is given in whole seconds: 5000 ms
    // gives 5 s, and anything under 2000 ms gives 1 s.
    void start()
    {
        // Connects to the configured CUPS server, in blocking mode, with the timeout in
        // milliseconds for the connect itself.
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              m_timeoutMs, nullptr);
        if (!m_http)
            fail(QStringLiteral("sem conexão com o servidor de impressão %1: %2")
                     .arg(QString::fromUtf8(cupsServer()), lastError()));
        // Without a callback a stalled request fails after this many seconds.
        httpSetTimeout(m_http, qMax(1, m_timeoutMs / 1000), nullptr, nullptr);
        // The queue is looked up only so an unknown name fails early with a clear message; the
        // entry is freed at once.
        cups_dest_t *dest = cupsGetNamedDest(m_http, m_queue.constData(), nullptr);
        if (!dest)
            fail(QStringLiteral("fila de impressão não encontrada no servidor %1")
                     .arg(QString::fromUtf8(cupsServer())));
        cupsFreeDests(1, dest);
        m_job = cupsCreateJob(m_http, m_queue.constData(), "Recibo", 0, nullptr);
        // A job id of 0 means the server did not create the job.
        if (m_job == 0)
            fail(QStringLiteral("fila de impressão não aceitou o trabalho: ") + lastError());
        // CUPS_FORMAT_RAW sends the bytes to the printer unfiltered; the last argument marks this
        // as the job's last document.
        if (cupsStartDocument(m_http, m_queue.constData(), m_job, "Recibo", CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE)
            fail(QStringLiteral("fila de impressão recusou o documento: ") + lastError());
    }

    // A job that did not finish is cancelled, so the queue holds no half receipt.
    void release()
    {
        // Nothing to release when the connection never opened or release already ran.
        if (!m_http)
            return;
        // Only a created job whose finish was never tried is cancelled.
        if (m_job > 0 && !m_finished)
            cupsCancelJob2(m_http, m_queue.constData(), m_job, 0);
        httpClose(m_http);
        // Cleared so a later call returns at once.
        m_http = nullptr;
    }

    // Queue name as UTF-8, passed to every CUPS call.
    QByteArray m_queue;
    int m_timeoutMs;
    http_t *m_http = nullptr;
    // Stays 0 until cupsCreateJob returns an id.
    int m_job = 0;
    bool m_finished = false;
};

// /dev/serial/by-id/... and pseudo-terminals are serial ports too.
bool isTerminal(const QString &path)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    // Only character devices go on to the open, so ordinary files and missing paths return false
    // without being opened.
    if (::stat(name.constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // Opened read-only and without blocking just to ask isatty; a device that cannot be opened
    // counts as not a terminal.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool terminal = ::isatty(fd);
    ::close(fd);
    return terminal;
}

} // namespace

// Port errors raised by the port classes go through here, so each EscPosError they throw carries
// the port's name.
void EscPosPort::fail(const QString &cause) const
{
    throw EscPosError(m_name, cause);
}

// Splits on runs of ";", "," and blanks, upper-cases key and value, and lets a repeated key
// overwrite the earlier one. Example: "baud=19200, parity=e" gives baudRate 19200 and parity 'E',
// the rest keeps its defaults. An unknown key leaves ok false and throws; an empty text returns
// all defaults.
EscPosPortParameters EscPosPortParameters::parse(const QString &text, const QString &port)
{
    EscPosPortParameters p;
    const auto bad = [&port](const QString &item) {
        throw EscPosError(port, QStringLiteral("parâmetro de porta inválido: ") + item);
    };
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    for (const QString &item : text.split(separators, Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // -1 means no "=" and 0 an empty key; both are rejected.
        if (eq <= 0)
            bad(item);
        const QString key = item.left(eq).trimmed().toUpper();
        const QString value = item.mid(eq + 1).trimmed().toUpper();
        bool ok = false;
        if (key == QLatin1String("BAUD")) {
            p.baudRate = value.toInt(&ok);
            ok = ok && p.baudRate > 0;
        } else if (key == QLatin1String("DATA")) {
            p.dataBits = value.toInt(&ok);
            ok = ok && p.dataBits >= 5 && p.dataBits <= 8;
        } else if (key == QLatin1String("PARITY")) {
            // Only the first letter counts, so "EVEN" is taken as E.
            ok = !value.isEmpty() && QStringLiteral("NEOMS").contains(value[0]);
            if (ok)
                p.parity = value[0].toLatin1();
        } else if (key == QLatin1String("STOP")) {
            ok = value == QLatin1String("1") || value == QLatin1String("1.5") ||
                 value == QLatin1String("2");
            // Stored before the check, but a bad value still throws below.
            p.stopBits = value;
        } else if (key == QLatin1String("FLOW")) {
            ok = true;
            if (value == QLatin1String("NONE"))
                p.flow = Flow::None;
            else if (value == QLatin1String("RTSCTS"))
                p.flow = Flow::RtsCts;
            else if (value == QLatin1String("XONXOFF"))
                p.flow = Flow::XonXoff;
            else
                ok = false;
        } else if (key == QLatin1String("TIMEOUT")) {
            p.timeoutMs = value.toInt(&ok);
            // Accepted range is 1 ms to 600000 ms (ten minutes).
            ok = ok && p.timeoutMs > 0 && p.timeoutMs <= 600000;
        }
        if (!ok)
            bad(item);
    }
    return p;
}

// The port text is trimmed, and the parameters are parsed before anything opens, so a bad
// parameter never touches the device. The tests run in order: "/dev/ttyUSB0" reaches the serial
// rule before the generic "/" rule.
std::unique_ptr<EscPosPort> EscPosPort::open(const QString &portText, const QString &parameters)
{
    const QString port = portText.trimmed();
    if (port.isEmpty())
        throw EscPosError(portText, QStringLiteral("porta não informada"));
    const EscPosPortParameters p = EscPosPortParameters::parse(parameters, port);

    // The prefix matches in any letter case; "FILE:" alone gives an empty path, which FilePort
    // rejects.
    if (port.startsWith(QLatin1String("FILE:"), Qt::CaseInsensitive))
        return std::make_unique<FilePort>(port, port.mid(5));

    if (port.startsWith(QLatin1String("TCP:"), Qt::CaseInsensitive)) {
        QString host = port.mid(4);
        quint16 tcpPort = 9100;
        // host, host:port, [v6 address] or [v6 address]:port
        static const QRegularExpression withPort(QStringLiteral("^(\\[[^\\]]*\\]|[^:]*):(.*)$"));
        // Example: "[::1]:9101" gives host "[::1]" and port 9101; "printer" has no colon, does not
        // match and keeps 9100.
        const QRegularExpressionMatch m = withPort.match(host);
        if (m.hasMatch()) {
            bool ok = false;
            const uint n = m.captured(2).toUInt(&ok);
            // The port after the colon must be 1 to 65535; an empty one fails the toUInt check.
            if (!ok || n == 0 || n > 65535)
                throw EscPosError(port, QStringLiteral("porta TCP inválida: ") + m.captured(2));
            host = m.captured(1);
            tcpPort = quint16(n);
        }
        // The brackets of a v6 address are stripped before the host is handed to the socket.
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        return std::make_unique<TcpPort>(port, host, tcpPort, p.timeoutMs);
    }

    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lpt(QStringLiteral("^LPT(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = com.match(port); m.hasMatch()) {
        // COM1 is /dev/ttyS0, the number lowered by one; COM0 is rejected.
        const int n = m.captured(1).toInt();
        if (n < 1)
            throw EscPosError(port, QStringLiteral("porta serial inválida"));
        return std::make_unique<SerialPort>(port, QStringLiteral("/dev/ttyS%1").arg(n - 1), p);
    }
    // Checked before LPT and the generic "/" rule, so a terminal device under any path opens as a
    // serial port.
    if (port.startsWith(QLatin1String("/dev/tty")) || isTerminal(port))
        return std::make_unique<SerialPort>(port, port, p);
    if (const auto m = lpt.match(port); m.hasMatch()) {
        // LPT1 is /dev/lp0; LPT0 is rejected.
        const int n = m.captured(1).toInt();
        if (n < 1)
            throw EscPosError(port, QStringLiteral("porta paralela inválida"));
        return std::make_unique<DevicePort>(port, QStringLiteral("/dev/lp%1").arg(n - 1),
                                            p.timeoutMs);
    }
    // Any other absolute path is written as a raw device or FIFO.
    if (port.startsWith(QLatin1Char('/')))
        return std::make_unique<DevicePort>(port, port, p.timeoutMs);
    // Any remaining text is taken as the name of a CUPS queue.
    return std::make_unique<CupsPort>(port, p.timeoutMs);
}
