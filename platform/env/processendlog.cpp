#include "platform/env/processendlog.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// Everything a handler reads is prepared here beforehand, in fixed buffers.
constexpr int kPathSize = 4096;
constexpr int kNameSize = 256;
constexpr int kFrames = 20;

std::atomic<int> logFd{-1};
char logPath[kPathSize] = {}; // opened on the first line when it did not exist yet
std::atomic<bool> pathSet{false};

struct Identity {
    char text[2 * kNameSize + 8] = {}; // "  TERMINAL  USER"
    long utcOffset = 0;                // seconds east of UTC
};
Identity identities[2];
std::atomic<int> currentIdentity{0};
bool identitySet = false;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
alignas(16) char crashStack[64 * 1024];

// A small text being put together without allocating.
struct Line {
    char text[1024];
    size_t size = 0;

    void add(const char *s)
    {
        while (*s && size < sizeof text - 1)
            text[size++] = *s++;
    }
    void add(long number, int width = 0)
    {
        char digits[24];
        int n = 0;
        const bool negative = number < 0;
        unsigned long value = negative ? 0UL - static_cast<unsigned long>(number)
                                       : static_cast<unsigned long>(number);
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value && n < int(sizeof digits));
        while (n < width && n < int(sizeof digits))
            digits[n++] = '0';
        if (negative && size < sizeof text - 1)
            text[size++] = '-';
        while (n > 0 && size < sizeof text - 1)
            text[size++] = digits[--n];
    }
};

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

int openedLog()
{
    int fd = logFd.load();
    if (fd >= 0 || !pathSet.load())
        return fd;
    // open(2) is async-signal-safe: the file is made only when a line needs it.
    fd = ::open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    int expected = -1;
    if (!logFd.compare_exchange_strong(expected, fd)) {
        ::close(fd);
        return expected;
    }
    return fd;
}

// "dd/mm/yyyy hh:mm:ss" of the local time (civil date from the day count, no library).
void addTime(Line &line, long utcOffset)
{
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long local = static_cast<long long>(now.tv_sec) + utcOffset;
    long long days = local / 86400;
    long long seconds = local % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long day = long(dayOfYear - (153 * mp + 2) / 5 + 1);
    const long month = long(mp < 10 ? mp + 3 : mp - 9);
    const long year = long(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    line.add(day, 2);
    line.add("/");
    line.add(month, 2);
    line.add("/");
    line.add(year, 4);
    line.add(" ");
    line.add(long(seconds / 3600), 2);
    line.add(":");
    line.add(long(seconds / 60 % 60), 2);
    line.add(":");
    line.add(long(seconds % 60), 2);
}

// The heading and the text, as the error log's other entries begin.
int writeEntry(const char *text, bool closeEntry)
{
    const int fd = openedLog();
    if (fd < 0)
        return -1;
    const Identity &who = identities[currentIdentity.load()];
    Line line;
    addTime(line, who.utcOffset);
    line.add(who.text);
    line.add("\n");
    line.add(text);
    line.add(closeEntry ? "\n\n" : "\n");
    writeAll(fd, line.text, line.size);
    return fd;
}

void onCrash(int signal)
{
    const int savedErrno = errno;
    Line text;
    text.add("Programa encerrado por falha: sinal ");
    text.add(ProcessEndLog::signalName(signal));
    text.add(" (");
    text.add(long(signal));
    text.add(")");
    text.text[text.size] = '\0';
    if (const int fd = writeEntry(text.text, false); fd >= 0) {
        void *frames[kFrames + 1];
        const int total = ::backtrace(frames, kFrames + 1);
        // The first frame is this handler.
        for (int i = 1; i < total; ++i) {
            Line number;
            number.add("  #");
            number.add(long(i - 1));
            number.add(" ");
            writeAll(fd, number.text, number.size);
            ::backtrace_symbols_fd(frames + i, 1, fd);
        }
        writeAll(fd, "\n", 1);
    }
    errno = savedErrno;
    // Dies of the same signal, as it would have without this handler (reset on entry).
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
}

std::atomic<bool> crashHandlersOn{false};

bool isCrashSignal(int signal)
{
    for (const int s : kCrashSignals)
        if (s == signal)
            return true;
    return false;
}

void installCrashHandler(int signal, struct sigaction *previous)
{
    struct sigaction action = {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    ::sigaction(signal, &action, previous);
}

void copyName(char *&to, const char *end, const QByteArray &name)
{
    for (const char c : name.left(kNameSize - 1)) {
        if (to >= end)
            return;
        *to++ = (c == '\n' || c == '\r') ? ' ' : c;
    }
}

} // namespace

bool ProcessEndLog::open(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.size() >= kPathSize)
        return false;
    // An existing log is opened now; a missing one only when a line comes.
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT)
        return false;
    pathSet = false;
    std::memcpy(logPath, name.constData(), size_t(name.size()) + 1);
    pathSet = true;
    const int old = logFd.exchange(fd);
    if (old >= 0)
        ::close(old);
    if (!identitySet)
        setIdentity({}, {});
    return true;
}

void ProcessEndLog::close()
{
    pathSet = false;
    const int old = logFd.exchange(-1);
    if (old >= 0)
        ::close(old);
}

void ProcessEndLog::setIdentity(const QString &terminal, const QString &user)
{
    const int next = 1 - currentIdentity.load();
    Identity &who = identities[next];
    char *to = who.text;
    const char *end = who.text + sizeof who.text - 1;
    const auto separator = [&] {
        for (const char c : {' ', ' '})
            if (to < end)
                *to++ = c;
    };
    separator();
    copyName(to, end, terminal.toUtf8());
    separator();
    copyName(to, end, user.toUtf8());
    *to = '\0';
    who.utcOffset = QDateTime::currentDateTime().offsetFromUtc();
    currentIdentity = next;
    identitySet = true;
}

void ProcessEndLog::write(const char *text)
{
    const int savedErrno = errno;
    writeEntry(text, true);
    errno = savedErrno;
}

void ProcessEndLog::writeSignal(int signal)
{
    Line text;
    text.add("Programa encerrado pelo sinal ");
    text.add(signalName(signal));
    text.add(" (");
    text.add(long(signal));
    text.add(")");
    text.text[text.size] = '\0';
    write(text.text);
}

void ProcessEndLog::installCrashHandlers()
{
    // The first call of backtrace loads what it needs: not inside a handler.
    void *frame[1];
    ::backtrace(frame, 1);
    stack_t stack = {};
    stack.ss_sp = crashStack;
    stack.ss_size = sizeof crashStack;
    ::sigaltstack(&stack, nullptr);
    for (const int signal : kCrashSignals)
        installCrashHandler(signal, nullptr);
    crashHandlersOn = true;
}

// The embedded database engine takes SIGSEGV, SIGBUS, SIGFPE and SIGILL for the length of
// each of its calls (a fault in there becomes an error) and then sets them back to their
// default with sigset(): with the crash handlers on, their default is the crash handler.
extern "C" sighandler_t sigset(int signal, sighandler_t disposition)
{
    using Sigset = sighandler_t (*)(int, sighandler_t);
    static const Sigset original = reinterpret_cast<Sigset>(dlsym(RTLD_NEXT, "sigset"));
    if (disposition == SIG_DFL && crashHandlersOn && isCrashSignal(signal)) {
        struct sigaction previous = {};
        installCrashHandler(signal, &previous);
        return previous.sa_handler;
    }
    return original ? original(signal, disposition) : SIG_ERR;
}

const char *ProcessEndLog::signalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    case SIGQUIT:
        return "SIGQUIT";
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGPIPE:
        return "SIGPIPE";
    case SIGKILL:
        return "SIGKILL";
    default:
        return "?";
    }
}
