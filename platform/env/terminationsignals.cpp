/*
 * Brings SIGTERM, SIGINT and SIGHUP onto the event loop. The handler logs the line and writes the
 * signal's number as one byte into a non-blocking pipe. A socket notifier on the pipe's read end
 * calls readPipe, which emits received once per byte. The pipe and notifier are made once, on the
 * first install.
 */
#include "platform/env/terminationsignals.h"

#include "platform/env/processendlog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

// A shutdown or a log-out sends SIGTERM, a closing terminal SIGHUP, Ctrl+C SIGINT.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeFds[2] = {-1, -1};

void onSignal(int signal)
{
    // Only async-signal-safe calls here. The line goes to the log at once: the orderly end
    // that follows may never come.
    const int savedErrno = errno;
    ProcessEndLog::writeSignal(signal);
    // A signal number fits in a byte; because the pipe is non-blocking, a full pipe loses the byte
    // instead of stalling inside the handler.
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals &TerminationSignals::instance()
{
    static TerminationSignals single;
    return single;
}

void TerminationSignals::install()
{
    if (!m_notifier) {
        // Only the first call makes the pipe and notifier; later calls only put the handlers back.
        if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
        m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART keeps the program's own blocking calls from failing with EINTR when one of these
    // signals arrives.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

bool TerminationSignals::installed() const
{
    if (!m_notifier)
        return false;
    for (int signal : kSignals) {
        struct sigaction current = {};
        // A handler set with SA_SIGINFO lives in sa_sigaction, so sa_handler says nothing about
        // it; it counts as not ours.
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != onSignal)
            return false;
    }
    return true;
}

void TerminationSignals::readPipe()
{
    unsigned char numbers[16];
    ssize_t count;
    // Reads until the non-blocking pipe is empty, so several signals that came before the notifier
    // fired all come out in one call.
    while ((count = ::read(pipeFds[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
    }
}

void EndProcessAfter(int seconds, int code)
{
    std::thread([seconds, code] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        ProcessEndLog::write("O encerramento em ordem não terminou a tempo: "
                             "programa encerrado à força");
        // _exit runs no destructors and no atexit handlers, so stdio buffers are flushed by hand
        // first.
        std::fflush(nullptr);
        ::_exit(code);
    }).detach();
}
