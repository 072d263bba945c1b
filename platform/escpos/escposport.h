#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// Port parameters, written as KEY=VALUE pairs separated by ";", "," or blanks, in any
// letter case: BAUD=9600 DATA=8 PARITY=N STOP=1 FLOW=NONE TIMEOUT=5000.
// PARITY is N, E, O, M or S; STOP is 1, 1.5 or 2; FLOW is NONE, RTSCTS or XONXOFF;
// TIMEOUT is how many milliseconds a port may make no progress before the job fails.
struct EscPosPortParameters {
    enum class Flow { None, RtsCts, XonXoff };

    int baudRate = 9600;
    int dataBits = 8;
    char parity = 'N';
    QString stopBits = QStringLiteral("1");
    Flow flow = Flow::None;
    int timeoutMs = 5000;

    // Throws EscPosError naming `port` for an unknown key or value.
    static EscPosPortParameters parse(const QString &text, const QString &port);
};

// Where the bytes of a job go, chosen from the port text:
//   "COMn", "/dev/tty..." or any path of a terminal device (/dev/serial/by-id/...)
//                               serial port ("COMn" is /dev/ttyS(n-1))
//   "LPTn" or any other "/path" raw device file ("LPTn" is /dev/lp(n-1))
//   "TCP:host[:port]"           network printer, port 9100 by default
//   "FILE:path"                 appended to a file
//   any other text              the CUPS queue of that name, sent raw
// Every failure throws EscPosError naming the port; no wait is longer than the timeout.
class EscPosPort
{
public:
    static std::unique_ptr<EscPosPort> open(const QString &port, const QString &parameters);

    virtual ~EscPosPort() = default;
    virtual void write(const QByteArray &bytes) = 0;
    // Ends the job; errors here are errors of the job.
    virtual void close() = 0;

    const QString &name() const { return m_name; }

protected:
    explicit EscPosPort(const QString &name) : m_name(name) {}
    [[noreturn]] void fail(const QString &cause) const;

private:
    QString m_name;
};
