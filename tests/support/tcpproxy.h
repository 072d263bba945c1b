#pragma once

#include <QtGlobal>
#include <atomic>
#include <thread>

// A TCP relay on 127.0.0.1 to a server port, on a thread of its own (the database client
// blocks the test's thread while it waits for an answer). It can break every connection it
// carries at the next exchange, as a failing network does:
// - BeforeRequest: the next data a client sends never reaches the server;
// - AfterAnswer: the next request reaches the server and is answered, but the answer never
//   reaches the client.
// New connections are relayed again afterwards.
class TcpProxy
{
public:
    enum class Break { None, BeforeRequest, AfterAnswer };

    explicit TcpProxy(quint16 targetPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    bool isListening() const { return m_listen >= 0; }
    quint16 port() const { return m_port; }
    // Arms one break; thread-safe.
    void breakNext(Break when) { m_break = when; }
    // Connections broken so far.
    int breaks() const { return m_breaks; }

private:
    void run();

    quint16 m_targetPort;
    quint16 m_port = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<Break> m_break{Break::None};
    std::atomic<int> m_breaks{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
