#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QStringList>
#include <memory>

class QSqlResult;

// A Qt SQL driver for Firebird through its client library, registered as "FIREBIRD"
// (FirebirdDriver::Name). Values, columns and errors read as with Qt's own Firebird driver;
// what it saves is round trips to the server, which a workstation on a network pays for each:
//
// - A statement run while the connection has no transaction of its own (no
//   QSqlDatabase::transaction()) starts and commits none: a select runs in one read-only
//   read-committed transaction kept open for the connection (Firebird starts such a
//   transaction already committed, so it holds back no garbage), any other statement in one
//   transaction of the server's autocommit mode (the server commits each statement as it
//   completes; the transaction itself ends once the connection has been idle a moment), and
//   a statement that changes the layout (DDL) alone in a transaction of its own, as before.
// - Prepared statements are kept per connection, up to a few dozen, and prepared again only
//   when their text is new: running one again costs one round trip.
// - A result's columns come from the statement's own description: reading record() asks the
//   server nothing.
// - A connection may attach in the background (openInBackground): it counts as open at once
//   and its first use waits for the attachment (and reports its error, if any).
//
// QSqlDatabase::transaction() starts a snapshot that waits for a locked row, as Firebird's
// default; everything the connection runs until its commit or rollback runs in it.
// The handle() is the attachment's isc_db_handle, as Qt's driver gives it.
class FirebirdDriver : public QSqlDriver
{
    Q_OBJECT

public:
    static const QString Name; // "FIREBIRD"
    // Connect option "FIREBIRD_LOCK_TIMEOUT=<seconds>": the connection's writing transactions
    // wait that long for a row another transaction holds, then fail ("lock time-out");
    // without it they wait as long as it takes.
    static const QString LockTimeoutOption;
    // Makes the driver known to QSqlDatabase::addDatabase(Name, ...). Idempotent.
    static void registerDriver();

    // Work done by a connection, for tests and benches that keep a budget of it.
    struct Counters {
        int prepares = 0;     // statements prepared (the others came from the kept ones)
        int executions = 0;   // statements run
        int transactions = 0; // transactions started
    };
    static Counters counters(const QSqlDatabase &db);

    // Opens `db` without attaching yet: it reads as open, and its first use attaches (or
    // waits for the attachment that attachInBackground started); when that fails, that use
    // and every later one report the failure in the server's words, until the connection is
    // closed and opened again. Connections of other drivers simply open.
    static bool openDeferred(QSqlDatabase &db);
    // Starts the attachment of a connection opened deferred on a thread of its own, when it
    // has not started yet.
    // Once attached, the same thread prepares `sqls`, statements the connection will run, so
    // that its first run of each pays no prepare: in its read-only transaction (kept open, as
    // for any read), never in a writing one, which would stay open with nothing to end it.
    // Failures are left for the run to report.
    static void attachInBackground(QSqlDatabase &db, const QStringList &sqls = {});
    // Attaches a connection opened deferred now (or waits for its background attachment);
    // false with lastError() when it failed.
    static bool attachNow(QSqlDatabase &db);

    // Prepares the statements of `sqls` that the connection does not keep yet, to run them
    // later in one round trip each: for a moment the user spends on a window (the log-in's
    // statements while the log-in window waits). Failures are left for the run to report.
    static void prepareAhead(const QSqlDatabase &db, const QStringList &sqls);

    // For cursors that read through the client library on a connection of this driver
    // (platform/dataset/firebirdcursor), so that they too start no transaction and prepare
    // no statement again: the connection's read transaction (started when needed; 0 when it
    // cannot be), and a statement of `sql` (in the connection's character set) from those the
    // connection keeps, prepared now when none is free (0 on an error). A leased statement
    // goes back with returnStatement, saying whether a cursor of it is still open. The
    // handles are isc_tr_handle and isc_stmt_handle.
    static unsigned readTransaction(const QSqlDriver *driver);
    static unsigned leaseStatement(const QSqlDriver *driver, const QByteArray &sql);
    static void returnStatement(const QSqlDriver *driver, unsigned statement, bool cursorOpen);
    // Takes a read-only transaction of the connection's attachment whose reading is done, to
    // commit it a moment later, once the screen has drawn what was read (or before the
    // attachment closes), so that its round trip is no part of what the user waits for. One
    // at a time: one still waiting is committed now. False, taking nothing, off the
    // connection's thread.
    static bool commitLater(const QSqlDriver *driver, unsigned transaction);

    // How long the autocommit transaction stays after the connection's last write.
    static constexpr int IdleWriteMs = 1000;
    // How long a finished read's transaction waits for its commit (commitLater).
    static constexpr int ReadDoneMs = 50;

    explicit FirebirdDriver(QObject *parent = nullptr);
    ~FirebirdDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password,
              const QString &host, int port, const QString &connOpts) override;
    void close() override;
    bool isOpen() const override;
    QSqlResult *createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QVariant handle() const override;

    struct Connection;

private:
    bool attach(); // a deferred attachment now; false when it failed
    void endIdleWrite();
    void commitWaitingRead();

    std::shared_ptr<Connection> d;
    bool m_deferred = false;
};
