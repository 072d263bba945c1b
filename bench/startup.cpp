// Times the program's start-up to its log-in window as a user starts it: the real executable
// from a program folder of its own, one folder per database, the databases in turns (every
// round starts each database once, and a bare Qt dialog, bench_bare_dialog, beside them). A
// probe loaded into each process (bench/startup/probe.cpp) notes when each of its windows is
// first exposed and closes it; the last one is the log-in, and the program then ends as after
// a refused log-in (a first start that upgrades shows its progress window first). Prints, per
// database, min/median of the time from exec to the window and from the window to the
// process's end (and, apart, to the application object: the libraries loaded), then the
// ratios: each database's median over the empty one's, and the empty one's over the bare
// dialog's.
//
// Usage: bench_startup <program> [runs] [name=database ...]
//   <program>: the executable (a copy goes into each folder); runs: rounds timed (default 10),
//   after one round that is not (a copied database's first start upgrades it).
//   Each database is copied into its folder first: the kept ledgers are never opened. An
//   empty database ("empty") is always there, made by the program (-CRIARBANCO).
// BENCH_STARTUP_DIR: where the folders go (default /tmp/bench_startup-<pid>); they are removed
// at the end unless BENCH_STARTUP_KEEP is set.
//
// Then, in this process on each database's copy, the day's refresh of the index statistics as
// the program runs it once its main window shows (data/uestatisticasindices.h): the time it
// takes to its end, and how long closing the program waits for it when it is stopped halfway.
#include "data/uestatisticasindices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Times {
    std::vector<double> runs;
    double min() const { return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
    double median() const
    {
        if (runs.empty())
            return 0;
        std::vector<double> s = runs;
        std::sort(s.begin(), s.end());
        const size_t n = s.size();
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
};

struct Target {
    QString name;
    QString program; // started with no arguments
    Times app, shown, ended; // exec to the application object, to the window, window to end
    QString title;
    int failures = 0;
};

// One start: the time to the first window and from it to the end, in ms; false on a failure
// (no window within two minutes, or no probe line).
bool startOnce(Target &t)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString preload = env.value(QStringLiteral("LD_PRELOAD"));
    env.insert(QStringLiteral("LD_PRELOAD"),
               QStringLiteral(BENCH_STARTUP_PROBE) +
                   (preload.isEmpty() ? QString() : QLatin1Char(':') + preload));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QFileInfo(t.program).absolutePath());
    const qint64 start = monotonicNs();
    p.start(t.program, {});
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(10000);
        std::fprintf(stderr, "%s: did not start or end\n", qPrintable(t.name));
        return false;
    }
    const qint64 end = monotonicNs();
    static const QRegularExpression line(QStringLiteral("startup-probe (\\d+) ([^\n]*)"));
    const QString output = QString::fromLocal8Bit(p.readAllStandardError());
    QRegularExpressionMatch m;
    for (QRegularExpressionMatchIterator i = line.globalMatch(output); i.hasNext();)
        m = i.next();
    if (!m.hasMatch()) {
        std::fprintf(stderr, "%s: no window (exit %d)\n%s\n", qPrintable(t.name), p.exitCode(),
                     qPrintable(output + QString::fromLocal8Bit(p.readAllStandardOutput())));
        return false;
    }
    const qint64 shown = m.captured(1).toLongLong();
    t.title = m.captured(2);
    static const QRegularExpression app(QStringLiteral("startup-probe-app (\\d+)"));
    if (const QRegularExpressionMatch a = app.match(output); a.hasMatch())
        t.app.runs.push_back((a.captured(1).toLongLong() - start) / 1e6);
    t.shown.runs.push_back((shown - start) / 1e6);
    t.ended.runs.push_back((end - shown) / 1e6);
    return true;
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_startup <program> [runs] [name=database ...]\n");
        return 2;
    }
    const QString program = QFileInfo(args.at(0)).absoluteFilePath();
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 10;
    QString root = qEnvironmentVariable("BENCH_STARTUP_DIR");
    if (root.isEmpty())
        root = QStringLiteral("/tmp/bench_startup-%1").arg(QCoreApplication::applicationPid());

    std::vector<Target> targets;
    QList<std::pair<QString, QString>> databases{{QStringLiteral("empty"), QString()}};
    for (const QString &a : args.mid(2)) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (eq > 0)
            databases.append({a.left(eq), a.mid(eq + 1)});
    }
    for (const auto &[name, database] : databases) {
        const QString folder = root + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        const QString copy = folder + QStringLiteral("/veltranosis");
        QFile::remove(copy);
        if (!QFile::copy(program, copy)) {
            std::fprintf(stderr, "could not copy %s to %s\n", qPrintable(program), qPrintable(copy));
            return 1;
        }
        const QString data = folder + QStringLiteral("/Dados.FDB");
        if (!QFile::exists(data)) {
            if (database.isEmpty()) {
                if (QProcess::execute(copy, {QStringLiteral("-CRIARBANCO"), data}) != 0)
                    return 1;
            } else if (!QFile::copy(database, data)) {
                std::fprintf(stderr, "could not copy %s\n", qPrintable(database));
                return 1;
            }
        }
        targets.push_back({name, copy});
    }
    targets.push_back({QStringLiteral("bare Qt dialog"), QStringLiteral(BENCH_BARE_DIALOG)});

    std::printf("program %s, %d rounds, load %.2f at the start\n", qPrintable(program), runs,
                loadAverage());
    for (int round = 0; round <= runs; ++round) {
        for (Target &t : targets) {
            Target &timed = t;
            if (round == 0) {
                Target warmup = t; // the first start of a copied database upgrades it
                startOnce(warmup);
                t.title = warmup.title;
                continue;
            }
            if (!startOnce(timed))
                ++timed.failures;
        }
    }
    std::printf("load %.2f at the end\n\n", loadAverage());
    std::printf("%-16s %17s %21s %21s %5s  %s\n", "database", "to app ms min/med",
                "to window ms min/med", "window to end min/med", "fails", "window");
    for (const Target &t : targets)
        std::printf("%-16s %8.0f/%8.0f %10.0f/%10.0f %10.0f/%10.0f %5d  %s\n",
                    qPrintable(t.name), t.app.min(), t.app.median(), t.shown.min(),
                    t.shown.median(), t.ended.min(), t.ended.median(), t.failures,
                    qPrintable(t.title));
    const Target &empty = targets.front(), &bare = targets.back();
    std::printf("\n");
    for (size_t i = 1; i + 1 < targets.size(); ++i)
        std::printf("%s / empty: %.2f (min %.2f)\n", qPrintable(targets[i].name),
                    targets[i].shown.median() / empty.shown.median(),
                    targets[i].shown.min() / empty.shown.min());
    std::printf("empty / bare Qt dialog: %.2f (min %.2f)\n", empty.shown.median() / bare.shown.median(),
                empty.shown.min() / bare.shown.min());

    std::printf("\n%-16s %16s %18s %s\n", "database", "refresh ms", "stopped halfway ms",
                "stopped one done");
    int day = 0; // a day of its own for every refresh, so that none is skipped as done
    for (size_t i = 0; i + 1 < targets.size(); ++i) {
        const DatabaseLocation local = DatabaseLocation::embeddedFile(
            QFileInfo(targets[i].program).absolutePath() + QStringLiteral("/Dados.FDB"));
        QElapsedTimer t;
        double whole = 0;
        bool done = false;
        {
            AtualizacaoEstatisticas refresh(local);
            t.start();
            refresh.iniciar(QDate(2100, 1, 1).addDays(day++));
            refresh.esperar(30 * 60 * 1000);
            whole = t.nsecsElapsed() / 1e6;
            done = refresh.concluida();
        }
        AtualizacaoEstatisticas refresh(local);
        refresh.iniciar(QDate(2100, 1, 1).addDays(day++));
        QThread::msleep(quint64(whole / 2));
        t.restart();
        refresh.parar();
        const double stop = t.nsecsElapsed() / 1e6;
        std::printf("%-16s %16.0f%s %18.1f %s\n", qPrintable(targets[i].name), whole,
                    done ? "" : " (not done)", stop, refresh.concluida() ? "yes" : "no");
    }

    if (!qEnvironmentVariableIsSet("BENCH_STARTUP_KEEP"))
        QDir(root).removeRecursively();
    return 0;
}
