/*
 * Relays loopback TCP connections to a target port on a worker thread, holding each received chunk
 * until its due moment before forwarding it. The constructor binds a listener to a port the system
 * chooses and starts run(). run() polls the listener, a wake pipe and both sockets of every
 * connection pair, and queues what it reads with a due time; flush() then sends what is due. Round
 * trips are counted and timestamped as data is read, and an armed break tears down every pair at
 * the next matching read. The destructor sets the stop flag and writes to the wake pipe so the
 * poll returns at once.
 */
#include "support/tcpproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <netinet/tcp.h>
#include <vector>

namespace
{

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Sets the descriptor to -1 afterwards, so a second close does nothing and fd < 0 marks a closed
// side.
void closeSocket(int &fd)
{
    if (fd < 0)
        return;
    shutdown(fd, SHUT_RDWR);
    close(fd);
    fd = -1;
}

bool sendAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        // Loops over partial sends; MSG_NOSIGNAL turns a write to a closed peer into an error
        // instead of SIGPIPE.
        const ssize_t n = send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// TCPPROXY_TRACE=1: each round trip's first request word (the wire operation) on stderr, to
// see where a client's round trips go.
void traceRequest(int pair, const char *data, ssize_t n)
{
    static const std::pair<int, const char *> names[] = {
        {29, "start transaction"}, {30, "commit"}, {31, "rollback"}, {40, "database info"},
        {50, "commit retaining"}, {62, "allocate statement"}, {63, "execute"},
        {64, "execute immediate"}, {65, "fetch"}, {67, "free statement"}, {68, "prepare"},
        {70, "statement info"}, {76, "execute2"}, {77, "transaction info"}};
    quint32 op = 0;
    // The first four bytes are read as a big-endian word; a shorter chunk is reported as op 0 with
    // name "?".
    if (n >= 4)
        op = ntohl(*reinterpret_cast<const quint32 *>(data));
    const char *name = "?";
    for (const auto &[code, text] : names)
        if (code == int(op))
            name = text;
    std::fprintf(stderr, "proxy: round trip on connection %d: op %u %s, %zd bytes\n", pair, op,
                 name, n);
}

} // namespace

TcpProxy::TcpProxy(quint16 targetPort, int delayMicroseconds)
    : m_targetPort(targetPort), m_delayUs(std::max(0, delayMicroseconds))
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose, and getsockname then reads the chosen port back. On any
    // failure m_listen is -1, isListening() is false and no thread starts.
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    // A backlog as deep as the system allows: workstations that connect at the same moment
    // must not wait for a dropped connection request to be sent again.
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        listen(m_listen, SOMAXCONN) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &size) != 0 || pipe(m_wake) != 0) {
        closeSocket(m_listen);
        return;
    }
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy()
{
    m_stop = true;
    // The byte on the wake pipe ends a poll that may wait up to a second; the write's result is
    // ignored.
    if (m_wake[1] >= 0 && write(m_wake[1], "x", 1) < 0) {
    }
    // Joined before the listener closes, since run() polls it.
    if (m_thread.joinable())
        m_thread.join();
    closeSocket(m_listen);
    for (int &fd : m_wake)
        if (fd >= 0)
            close(fd);
}

std::vector<qint64> TcpProxy::roundTripTimes() const
{
    std::lock_guard lock(m_timesMutex);
    return m_times;
}

namespace
{

// Data on its way to one side, each chunk with the moment it may go.
struct Held {
    qint64 due;
    std::vector<char> bytes;
};

struct Pair {
    int client = -1;
    int server = -1;
    std::deque<Held> toServer, toClient;
    bool clientSpokeLast = false; // the last data came from the client
    bool closing = false;         // one side closed: what is held goes, then both close
};

} // namespace

void TcpProxy::run()
{
    std::vector<Pair> pairs;
    const auto closePair = [](Pair &p) {
        closeSocket(p.client);
        closeSocket(p.server);
        p.toServer.clear();
        p.toClient.clear();
    };
    const auto breakAll = [&] {
        for (Pair &p : pairs)
            closePair(p);
        pairs.clear();
        m_break = Break::None;
        ++m_breaks;
    };
    // Sends what is due on both sides of every pair; answers when the next chunk is due
    // (-1: nothing held).
    const auto flush = [&](qint64 now) {
        qint64 next = -1;
        for (Pair &p : pairs) {
            for (auto [queue, fd] : {std::pair{&p.toServer, p.server}, {&p.toClient, p.client}}) {
                // A closing pair sends everything held regardless of its due time; a failed send
                // drops the rest and marks the pair closing.
                while (!queue->empty() && (p.closing || queue->front().due <= now)) {
                    const std::vector<char> &b = queue->front().bytes;
                    if (fd < 0 || !sendAll(fd, b.data(), ssize_t(b.size()))) {
                        p.closing = true;
                        queue->clear();
                        break;
                    }
                    queue->pop_front();
                }
                if (!queue->empty() && (next < 0 || queue->front().due < next))
                    next = queue->front().due;
            }
            if (p.closing)
                closePair(p);
        }
        // Pairs closed above have both descriptors at -1 and are removed here.
        std::erase_if(pairs, [](const Pair &p) { return p.client < 0 || p.server < 0; });
        return next;
    };
    char buffer[65536];
    while (!m_stop) {
        const qint64 next = flush(monotonicNs());
        // Waits until the next chunk is due, or one second when nothing is held; a chunk due 300
        // µs from now gives a timeout of {0, 300000} ns.
        qint64 wait = 1000000000LL;
        if (next >= 0)
            wait = std::max<qint64>(0, next - monotonicNs());
        const timespec timeout{time_t(wait / 1000000000LL), long(wait % 1000000000LL)};
        // Slots 0 and 1 are the listener and the wake pipe; pair k then takes slots 2k+2 (client)
        // and 2k+3 (server), so slot 5 maps to pair (5-2)/2 = 1.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (const Pair &p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (ppoll(fds.data(), fds.size(), &timeout, nullptr) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            int client = accept(m_listen, nullptr, nullptr);
            int server = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in target = loopback(m_targetPort);
            if (client >= 0 && server >= 0 &&
                ::connect(server, reinterpret_cast<const sockaddr *>(&target), sizeof target) ==
                    0) {
                const int on = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                Pair p;
                p.client = client;
                p.server = server;
                pairs.push_back(std::move(p));
                ++m_connections;
            } else {
                closeSocket(client);
                closeSocket(server);
            }
            continue; // the descriptors polled no longer match the pairs
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Pair &p = pairs[(i - 2) / 2];
            if (p.closing)
                continue;
            const bool fromClient = fds[i].fd == p.client;
            const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                p.closing = true; // what is held still goes
                continue;
            }
            const Break armed = m_break;
            if ((fromClient && armed == Break::BeforeRequest) ||
                (!fromClient && armed == Break::AfterAnswer)) {
                // Every pair is cleared, so the rest of this poll's results no longer match any
                // pair and the loop ends.
                breakAll();
                break;
            }
            const qint64 now = monotonicNs();
            // Only the first chunk after the server spoke, or a client's first data, opens a round
            // trip; a request sent in several chunks counts once.
            if (fromClient && !p.clientSpokeLast) {
                ++m_roundTrips;
                if (m_trace)
                    traceRequest(int(i - 2) / 2, buffer, n);
                std::lock_guard lock(m_timesMutex);
                m_times.push_back(now);
            }
            // Held for the delay in nanoseconds: 500 µs gives a due time of now + 500000.
            p.clientSpokeLast = fromClient;
            (fromClient ? p.toServer : p.toClient)
                .push_back({now + qint64(m_delayUs) * 1000, std::vector<char>(buffer, buffer + n)});
        }
    }
    // Stop was requested: the remaining connections close without sending what is held.
    for (Pair &p : pairs)
        closePair(p);
}
