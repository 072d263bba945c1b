// A local network in front of a Firebird server on this machine: relays TCP from a port of its
// own on 127.0.0.1 to the server's port, holds every chunk of data the given time on its way in
// each direction, and counts round trips (tests/support/tcpproxy.h). Point a workstation's
// ConfLocais.ini at it (IP=127.0.0.1, PORTA=the port it prints) to see the program as a shop's
// LAN shows it.
//
// Usage: bench_latency_proxy <server port> [delay ms each way, default 1] [seconds, default
//        until stdin ends]
// Prints the port it listens on, then the round trips and connections every time a line is
// read from stdin, and at the end.
#include "support/tcpproxy.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_latency_proxy <server port> [delay ms] [seconds]\n");
        return 2;
    }
    const quint16 target = quint16(args.at(0).toUInt());
    const double delayMs = args.size() > 1 ? args.at(1).toDouble() : 1.0;
    const int seconds = args.size() > 2 ? args.at(2).toInt() : 0;
    TcpProxy proxy(target, int(delayMs * 1000));
    if (!proxy.isListening()) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u, %.2f ms each way to port %u\n", unsigned(proxy.port()),
                delayMs, unsigned(target));
    std::fflush(stdout);
    const auto report = [&] {
        std::printf("round trips %d, connections %d\n", proxy.roundTrips(), proxy.connections());
        std::fflush(stdout);
    };
    if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    } else {
        std::string line;
        while (std::getline(std::cin, line))
            report();
    }
    report();
    return 0;
}
