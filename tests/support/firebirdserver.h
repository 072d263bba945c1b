#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A Firebird server of a test's own on 127.0.0.1, for the networked-mode tests.

inline const QString ServerBinary = QStringLiteral("/usr/sbin/firebird");

// A Firebird root of this test's own: firebird.conf naming a security database in the same
// folder, which gets the user SYSDBA with `password`, and a lock folder. Every Firebird
// client and engine of this process and of the server it starts reads it (FIREBIRD and
// FIREBIRD_LOCK), so it is made before the first database call. Throws DatabaseError.
void makeOwnFirebirdRoot(const QString &root, const QByteArray &password);

int freePort();

// The server binary run directly as the user firebird, on a port of its own.
class FirebirdServer
{
public:
    explicit FirebirdServer(int port) : m_port(port) {}
    ~FirebirdServer() { stop(); }

    bool start();
    void stop();
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QByteArray output() { return m_process.readAll(); }

private:
    int m_port;
    QProcess m_process;
};
