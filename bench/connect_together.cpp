// Several workstations started at the same moment against one Firebird server: each opens the
// attachments a workstation opens up to its log-in window, one after another, on a thread of
// its own, through a relay that holds every chunk the given time each way (tests/support/
// tcpproxy.h). Prints, per case, each workstation's time (median over the rounds) and the
// slowest one:
// - "nothing open": the database has had no attachment for a few seconds;
// - "last just left": the last attachment detached right before the workstations start, as
//   when the previous ones closed the program a moment ago;
// - "one stays open": another attachment holds the database the whole time.
//
// Usage: bench_connect_together [workstations, default 4] [attachments each, default 1]
//        [delay ms each way, default 1] [rounds, default 5]
// Needs root (the server runs as the user firebird).
#include "support/firebirdserver.h"
#include "support/tcpproxy.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <ibase.h>

namespace
{

using Clock = std::chrono::steady_clock;

QByteArray parameters(const DatabaseLocation &l)
{
    QByteArray dpb(1, char(isc_dpb_version1));
    for (const auto &[item, value] : {std::pair{char(isc_dpb_user_name), l.user.toUtf8()},
                                      {char(isc_dpb_password), l.password.toUtf8()},
                                      {char(isc_dpb_lc_ctype), QByteArray("WIN1252")}}) {
        dpb += item;
        dpb += char(value.size());
        dpb += value;
    }
    return dpb;
}

isc_db_handle attach(const QByteArray &name, const QByteArray &dpb)
{
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.constData())) {
        char text[512];
        const ISC_STATUS *p = status;
        fb_interpret(text, sizeof text, &p);
        std::fprintf(stderr, "attach failed: %s\n", text);
        return 0;
    }
    return db;
}

void detach(isc_db_handle &db)
{
    ISC_STATUS_ARRAY status = {};
    if (db)
        isc_detach_database(status, &db);
    db = 0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int workstations = args.size() > 0 ? std::max(1, args.at(0).toInt()) : 4;
    const int attachments = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 1;
    const double delayMs = args.size() > 2 ? args.at(2).toDouble() : 1.0;
    const int rounds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 5;

    if (const QString missing = ServerDatabase::unavailable(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    ServerDatabase server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }
    TcpProxy proxy(quint16(server.location().port), int(delayMs * 1000));
    const DatabaseLocation &l = server.location();
    const QByteArray name =
        QStringLiteral("127.0.0.1/%1:%2").arg(proxy.port()).arg(l.database).toLocal8Bit();
    const QByteArray dpb = parameters(l);

    // Each workstation's times (ms) per case.
    const std::vector<std::string> cases{"nothing open", "last just left", "one stays open"};
    std::map<std::string, std::vector<std::vector<double>>> times;
    for (const std::string &c : cases)
        times[c].assign(size_t(workstations), {});

    for (int round = 0; round < rounds; ++round) {
        for (const std::string &c : cases) {
            isc_db_handle other = 0;
            if (c == "nothing open") {
                std::this_thread::sleep_for(std::chrono::seconds(3));
            } else if (c == "last just left") {
                isc_db_handle last = attach(name, dpb);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                detach(last);
            } else {
                other = attach(name, dpb);
            }
            std::vector<double> took(size_t(workstations), 0);
            std::vector<std::thread> threads;
            const Clock::time_point start = Clock::now();
            for (int w = 0; w < workstations; ++w) {
                threads.emplace_back([&, w] {
                    std::vector<isc_db_handle> held(size_t(attachments), 0);
                    for (isc_db_handle &db : held)
                        db = attach(name, dpb);
                    took[size_t(w)] =
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    for (isc_db_handle &db : held)
                        detach(db);
                });
            }
            for (std::thread &t : threads)
                t.join();
            detach(other);
            for (int w = 0; w < workstations; ++w)
                times[c][size_t(w)].push_back(took[size_t(w)]);
        }
    }

    std::printf("%d workstations, %d attachment(s) each, %.2f ms each way, %d rounds "
                "(median ms per workstation, sorted; slowest round's slowest)\n",
                workstations, attachments, delayMs, rounds);
    for (const std::string &c : cases) {
        std::vector<double> medians;
        double slowest = 0;
        for (const std::vector<double> &w : times[c]) {
            medians.push_back(median(w));
            slowest = std::max(slowest, *std::max_element(w.begin(), w.end()));
        }
        std::sort(medians.begin(), medians.end());
        std::printf("%-16s", c.c_str());
        for (double m : medians)
            std::printf(" %8.1f", m);
        std::printf("   slowest %8.1f\n", slowest);
    }
    return 0;
}
