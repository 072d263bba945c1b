#pragma once

#include <QtGlobal>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 to a server port, on a thread of its own (the database client
// blocks the test's thread while it waits for an answer).
//
// It can hold every chunk of data for a given time in each direction, as a local network
// between a workstation and its server does, and it counts round trips: a round trip begins
// each time a client sends again after the server's answer (a client's first data counts),
// summed over every connection it carries. A client that waits for each answer pays the
// delay twice per round trip.
//
// It can break every connection it carries at the next exchange, as a failing network does:
// - BeforeRequest: the next data a client sends never reaches the server;
// - AfterAnswer: the next request reaches the server and is answered, but the answer never
//   reaches the client.
// New connections are relayed again afterwards.
class TcpProxy
{
public:
    enum class Break { None, BeforeRequest, AfterAnswer };

    // `delayMicroseconds` holds each chunk that long on its way, in both directions.
    explicit TcpProxy(quint16 targetPort, int delayMicroseconds = 0);
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    bool isListening() const { return m_listen >= 0; }
    quint16 port() const { return m_port; }
    // Arms one break; thread-safe.
    void breakNext(Break when) { m_break = when; }
    // Connections broken so far.
    int breaks() const { return m_breaks; }

    // Round trips so far, connections accepted so far; thread-safe.
    int roundTrips() const { return m_roundTrips; }
    int connections() const { return m_connections; }
    // When each round trip began (CLOCK_MONOTONIC, nanoseconds), in order; thread-safe.
    std::vector<qint64> roundTripTimes() const;

private:
    void run();

    quint16 m_targetPort;
    int m_delayUs = 0;
    quint16 m_port = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<Break> m_break{Break::None};
    std::atomic<int> m_breaks{0};
    std::atomic<int> m_roundTrips{0};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_timesMutex;
    std::vector<qint64> m_times;
    const bool m_trace = qEnvironmentVariableIsSet("TCPPROXY_TRACE");
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
