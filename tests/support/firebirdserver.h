#pragma once

#include "data/udm.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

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
    // As a crash ends it: nothing written after this moment, nothing closed in order.
    void kill();
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QByteArray output() { return m_process.readAll(); }

private:
    int m_port;
    QProcess m_process;
};

// A networked-mode test's server and database: a root of its own with a random SYSDBA
// password (ISC_USER and ISC_PASSWORD set for this process and its children), a data folder
// the server, running as firebird, may write, the server on a free port and a new database
// there. A test's initTestCase skips when unavailable() says why, then calls start().
class ServerDatabase
{
public:
    // Why this machine cannot run a server of the test's own; empty when it can.
    static QString unavailable();
    // False with error() when the root, the server or the database could not be made.
    bool start();
    QString error() const { return m_error; }

    FirebirdServer &server() { return *m_server; }
    // Host 127.0.0.1, the port, SYSDBA and its password, the database's path.
    const DatabaseLocation &location() const { return m_location; }

private:
    QTemporaryDir m_dataDir;
    QTemporaryDir m_rootDir;
    std::unique_ptr<FirebirdServer> m_server; // stops before the folders go
    DatabaseLocation m_location;
    QString m_error;
};
