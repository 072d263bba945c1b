#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP brought onto the event loop: the signal handler only writes a
// line to the end log (ProcessEndLog) and the signal's number into a pipe, and `received` is
// emitted from the event loop that reads it, where ending the program is safe. install() replaces whatever handler is there, so it is
// called after any library that sets handlers of its own for these signals.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    static TerminationSignals &instance();

    // Routes the signals here; calling it again puts our handler back where another
    // replaced it. Throws std::runtime_error when the pipe cannot be made.
    void install();
    // Whether the signals still reach this object.
    bool installed() const;

signals:
    void received(int signal);

private:
    TerminationSignals() = default;
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

// The last resort when an orderly end hangs: ends the process with `code` after `seconds`
// from a thread of its own, without running destructors, saying so in the end log.
void EndProcessAfter(int seconds, int code);
