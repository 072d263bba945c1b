#include "support/tcpproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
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
        const ssize_t n = send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

TcpProxy::TcpProxy(quint16 targetPort) : m_targetPort(targetPort)
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        listen(m_listen, 16) != 0 ||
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
    if (m_wake[1] >= 0 && write(m_wake[1], "x", 1) < 0) {
    }
    if (m_thread.joinable())
        m_thread.join();
    closeSocket(m_listen);
    for (int &fd : m_wake)
        if (fd >= 0)
            close(fd);
}

void TcpProxy::run()
{
    struct Pair {
        int client;
        int server;
    };
    std::vector<Pair> pairs;
    const auto breakAll = [&] {
        for (Pair &p : pairs) {
            closeSocket(p.client);
            closeSocket(p.server);
        }
        pairs.clear();
        m_break = Break::None;
        ++m_breaks;
    };
    char buffer[65536];
    while (!m_stop) {
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (const Pair &p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), 1000) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            int client = accept(m_listen, nullptr, nullptr);
            int server = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in target = loopback(m_targetPort);
            if (client >= 0 && server >= 0 &&
                ::connect(server, reinterpret_cast<const sockaddr *>(&target), sizeof target) ==
                    0) {
                pairs.push_back({client, server});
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
            const bool fromClient = fds[i].fd == p.client;
            const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closeSocket(p.client);
                closeSocket(p.server);
                break;
            }
            const Break armed = m_break;
            if ((fromClient && armed == Break::BeforeRequest) ||
                (!fromClient && armed == Break::AfterAnswer)) {
                breakAll();
                break;
            }
            if (!sendAll(fromClient ? p.server : p.client, buffer, n)) {
                closeSocket(p.client);
                closeSocket(p.server);
                break;
            }
        }
        std::erase_if(pairs, [](const Pair &p) { return p.client < 0 || p.server < 0; });
    }
    for (Pair &p : pairs) {
        closeSocket(p.client);
        closeSocket(p.server);
    }
}
