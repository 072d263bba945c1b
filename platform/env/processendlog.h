#pragma once

#include <QString>

// The line a program leaves in its error log when it ends in a way it did not choose: a
// signal, a crash, an exit code other than 0. Lines are written with write(2) into a file
// opened beforehand, under a time and names prepared beforehand, so writing one is safe
// inside a signal handler, from any thread, and allocates nothing:
//
//     14/12/2026 08:56:01  CAIXA-01  MARIA
//     Programa encerrado pelo sinal SIGTERM (15)
//
// Nothing is written before open().
class ProcessEndLog
{
public:
    // Opens `path` for appending (creating it), keeping the one opened before until the new
    // one is open. False when it cannot be opened.
    static bool open(const QString &path);
    static void close();
    // The computer's and the user's names that head the lines from now on; the local time's
    // offset from UTC is read again here.
    static void setIdentity(const QString &terminal, const QString &user);

    // Writes one line (a text of the caller, already in UTF-8) under its heading.
    // Async-signal-safe.
    static void write(const char *text);
    // "Programa encerrado pelo sinal SIGTERM (15)". Async-signal-safe.
    static void writeSignal(int signal);

    // SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT write "Programa encerrado por falha: sinal
    // SIGSEGV (11)" with the call stack (at most 20 frames), then the process dies of the
    // same signal, as it would have without them. Runs on a stack of its own, so a stack
    // overflow is written too. Calling it again puts the handlers back. A library that sets
    // one of these signals back to its default with sigset() (the embedded database engine
    // does after each of its calls) puts the handler back instead.
    static void installCrashHandlers();

    // The signal's name ("SIGTERM"), or "?" for one it does not know.
    static const char *signalName(int signal);
};
