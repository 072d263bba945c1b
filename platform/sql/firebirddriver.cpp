/*
 * Implements a Qt SQL driver over the Firebird client API. FirebirdDriver owns a shared Connection
 * that holds the attachment, three kinds of transaction, a cache of prepared statements and the
 * set of live results. FirebirdResult takes a statement from that cache in prepare, chooses a
 * transaction and binds parameters in exec, turns fetched rows into QVariants, and hands the
 * statement back when its cursor ends or the query is finished. The attachment can be deferred and
 * then made on first use or on a background thread; each entry point waits for it through attach.
 * close cuts off live results and swaps in a fresh Connection.
 */
#include "platform/sql/firebirddriver.h"

#include "platform/sql/firebirdbuffers.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <ibase.h>

using namespace FirebirdBuffers;

// What a connection asks the server, one line each (QT_LOGGING_RULES="firebird.debug=true"):
// to see where a screen's round trips go.
Q_LOGGING_CATEGORY(lcFirebird, "firebird", QtWarningMsg)

const QString FirebirdDriver::Name = QStringLiteral("FIREBIRD");
// open looks for this name followed by "=" and digits in the connection options, and passes the
// number of seconds to writeTpb.
const QString FirebirdDriver::LockTimeoutOption = QStringLiteral("FIREBIRD_LOCK_TIMEOUT");

namespace
{

// Prepared statements kept idle per connection; the oldest goes when one more is released.
constexpr size_t KeptStatements = 64;
// dateOf adds this value to Firebird's day count to get a Julian day, and iscDate subtracts it, so
// ISC_DATE 0 is Julian day 2400001.
constexpr qint64 julianDayOfZero = 2400001; // Firebird counts days from 17 November 1858
// A blob parameter up to this size goes as a text in the statement's message.
constexpr qsizetype MaxInlineBlob = 32000;

// An error is reported by a first element of 1 and a nonzero code after it. The zero-filled
// vectors the callers start with count as success.
bool failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] > 0;
}

// The server's lines joined with " - ", and SQLCODE as the native code, as Qt's driver
// reports them (data/databaseerror.cpp splits them again).
QSqlError statusError(const QString &driverText, const ISC_STATUS *status,
                      QSqlError::ErrorType type)
{
    QString text;
    char buffer[1024];
    const ISC_STATUS *p = status;
    // The SQL code is read before the loop, because fb_interpret advances p through the vector and
    // returns one message line per call until it returns 0.
    const ISC_LONG sqlcode = isc_sqlcode(status);
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += QString::fromUtf8(buffer);
    }
    return QSqlError(driverText, text, type, QString::number(sqlcode));
}

// The first `bytes` bytes of a text, not splitting a character of a UTF-8 one.
QByteArray cutAt(const QByteArray &text, qsizetype bytes, bool utf8)
{
    // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx). Cutting "aé"
    // (61 C3 A9) at 2 lands on A9, so the result is "a". A cut at or past the end keeps the whole
    // text.
    qsizetype n = std::min(bytes, text.size());
    if (utf8)
        while (n > 0 && n < text.size() && (uchar(text.at(n)) & 0xC0) == 0x80)
            --n;
    return text.left(n);
}

QSqlError plainError(const QString &driverText, QSqlError::ErrorType type)
{
    return QSqlError(driverText, QString(), type);
}

QMetaType metaTypeOf(const XSQLVAR &v)
{
    // The low bit of sqltype only marks a nullable column, so it is masked off. Integers with a
    // negative scale, such as NUMERIC(9,2), come out as Double.
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
        return QMetaType(v.sqlscale < 0 ? QMetaType::Double : QMetaType::Int);
    case SQL_INT64:
        return QMetaType(v.sqlscale < 0 ? QMetaType::Double : QMetaType::LongLong);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType(QMetaType::Double);
    case SQL_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case SQL_TYPE_TIME:
        return QMetaType(QMetaType::QTime);
    case SQL_TYPE_DATE:
        return QMetaType(QMetaType::QDate);
    case SQL_TEXT:
    case SQL_VARYING:
        return QMetaType(QMetaType::QString);
    case SQL_BLOB:
    case SQL_ARRAY:
        return QMetaType(QMetaType::QByteArray);
    case SQL_BOOLEAN:
        return QMetaType(QMetaType::Bool);
    default:
        return QMetaType();
    }
}

QDate dateOf(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + julianDayOfZero);
}

QTime timeOf(ISC_TIME t)
{
    // ISC_TIME counts tenths of a millisecond, so the division drops the sub-millisecond part. For
    // example, 10:00 is 360000000 units, which gives 36000000 ms.
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

ISC_DATE iscDate(const QDate &d)
{
    return ISC_DATE(d.toJulianDay() - julianDayOfZero);
}

ISC_TIME iscTime(const QTime &t)
{
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

// Whether a bound value goes as null, as Qt's drivers take it: a null variant, a null text or
// byte array, an invalid date, time or date and time.
bool nulo(const QVariant &v)
{
    if (v.isNull())
        return true;
    // Only these types have a null state besides QVariant::isNull. A non-null number or bool is
    // never sent as null.
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(v.constData())->isValid();
    default:
        return false;
    }
}

// The statement type from the server's description of a prepared statement.
int statementType(isc_stmt_handle &stmt, ISC_STATUS *status)
{
    // The reply is an item byte, a 2-byte little-endian length and then the value. The function
    // returns -1 when the call fails or the first item is not the statement type.
    const char items[] = {isc_info_sql_stmt_type};
    char info[16] = {};
    if (isc_dsql_sql_info(status, &stmt, sizeof items, items, sizeof info, info) ||
        info[0] != isc_info_sql_stmt_type)
        return -1;
    return int(isc_vax_integer(info + 3, short(isc_vax_integer(info + 1, 2))));
}

// Read-only, read committed, reading the latest committed record version and not waiting for
// locks. Used for the kept read transaction and for reads of the monitoring tables.
const char readTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                        isc_tpb_rec_version, isc_tpb_nowait};

// The writing transactions' parameters: autocommit (read committed), or Firebird's default
// (a snapshot); both wait for a locked row, `timeout` seconds at most when above 0.
QByteArray writeTpb(bool autocommit, int timeout)
{
    // With a timeout of 30, the parameters gain the lock-timeout item, a length of 1 and the value
    // 30. The value is clamped to 127 so it fits its one byte, and the autocommit item goes last.
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    tpb += char(isc_tpb_write);
    if (autocommit) {
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version);
    } else {
        tpb += char(isc_tpb_concurrency);
    }
    tpb += char(isc_tpb_wait);
    if (timeout > 0) {
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(1);
        tpb += char(std::min(timeout, 127));
    }
    if (autocommit)
        tpb += char(isc_tpb_autocommit);
    return tpb;
}

class FirebirdResult;

} // namespace

// ---- One prepared statement

namespace
{
// One prepared statement. Its SQL bytes are the cache key, and its output description and record
// are filled once in acquire. bind copies inBuffer before each run, so changes made for a run
// never reach the kept description. cursorOpen tells release and exec to close the cursor before
// the handle is used again.
struct Statement {
    QByteArray sql;
    isc_stmt_handle handle = 0;
    int type = -1;
    std::vector<char> outBuffer; // the output description
    std::vector<char> inBuffer;  // the parameters' description, as the server gave it
    QSqlRecord record;
    bool cursorOpen = false;

    XSQLDA *out() { return reinterpret_cast<XSQLDA *>(outBuffer.data()); }
    XSQLDA *in() { return reinterpret_cast<XSQLDA *>(inBuffer.data()); }
    bool select() const
    {
        return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    }
};
} // namespace

// ---- The connection's state, shared with its results

struct FirebirdDriver::Connection {
    // Zero means not attached. connected() and the driver's entry points check it before any call
    // to the server.
    isc_db_handle db = 0;
    isc_tr_handle readTr = 0;  // read-only read committed, kept open
    isc_tr_handle writeTr = 0; // autocommit, ended when idle
    isc_tr_handle ownTr = 0;   // QSqlDatabase::transaction()
    // Counted so that endIdleWrite and a DDL statement leave writeTr open while a select still
    // reads through it.
    int writeCursors = 0;      // results reading through writeTr
    QByteArray autocommitTpb = writeTpb(true, 0);
    QByteArray ownTpb = writeTpb(false, 0);
    bool utf8 = true;
    std::optional<QStringDecoder> decoder;
    std::optional<QStringEncoder> encoder;
    // Found by exact SQL bytes. release pushes to the front and, past KeptStatements, drops from
    // the back.
    std::list<std::unique_ptr<Statement>> idle; // most recently used first
    // Statements handed out by raw handle through leaseStatement. They stay owned here until
    // returnStatement finds them by that handle.
    std::vector<std::unique_ptr<Statement>> leased; // in the hands of cursors
    // Raw pointers to live results, so that close can detach each one before the attachment goes.
    std::set<FirebirdResult *> results;
    Counters counters;
    // Single-shot timer shared by every Connection the driver makes. touchWrite restarts it, and
    // its timeout ends writeTr through endIdleWrite.
    QTimer *idleWrite = nullptr;
    isc_tr_handle waitingRead = 0; // a finished read's snapshot, committed a moment later
    QTimer *readDone = nullptr;

    // A deferred attachment: what makes it, its thread when it runs in the background, and
    // what it left.
    std::function<void()> pendingAttach;
    std::thread opener;
    bool openFailed = false;
    QSqlError openError;

    // The decoder and encoder are set in open only for charsets other than UTF-8. They keep state,
    // hence the const_cast in these const members.
    QString decode(const char *data, qsizetype size) const
    {
        if (utf8)
            return QString::fromUtf8(data, size);
        return const_cast<QStringDecoder &>(*decoder).decode(QByteArrayView(data, size));
    }
    QByteArray encode(const QString &text) const
    {
        if (utf8)
            return text.toUtf8();
        return const_cast<QStringEncoder &>(*encoder).encode(text);
    }

    // Does nothing when the handle is already open, so callers can call it before every use. On
    // failure the handle is reset to 0, so the next call tries again, and the counter counts real
    // starts only.
    bool start(isc_tr_handle &tr, const char *tpb, size_t size, QSqlError *error)
    {
        if (tr)
            return true;
        ISC_STATUS_ARRAY status = {};
        if (isc_start_transaction(status, &tr, 1, &db, short(size), tpb)) {
            tr = 0;
            *error = statusError(QStringLiteral("Could not start transaction"), status,
                                 QSqlError::TransactionError);
            return false;
        }
        ++counters.transactions;
        qCDebug(lcFirebird) << "start transaction" << (void *)this << QByteArray(tpb, int(size)).toHex();
        return true;
    }

    // A failed commit falls back to a rollback so the handle is still ended. The handle is zeroed
    // in every case.
    void end(isc_tr_handle &tr, bool commit)
    {
        if (!tr)
            return;
        qCDebug(lcFirebird) << (commit ? "commit" : "rollback") << (void *)this;
        ISC_STATUS_ARRAY status = {};
        if (!commit || isc_commit_transaction(status, &tr))
            isc_rollback_transaction(status, &tr);
        tr = 0;
    }

    // DSQL_drop frees the handle on the server. Zeroing it makes a second drop a no-op, and
    // handles zeroed by close or invalidate skip the round trip.
    void dropStatement(Statement &s)
    {
        ISC_STATUS_ARRAY status = {};
        if (s.handle)
            qCDebug(lcFirebird) << "drop" << (void *)this << s.sql.left(80);
        if (s.handle)
            isc_dsql_free_statement(status, &s.handle, DSQL_drop);
        s.handle = 0;
    }

    // A transaction to prepare `sql` in: one open already, else the one it will likely run
    // in, so that a connection that only writes never starts a read transaction for it.
    isc_tr_handle *forPrepare(const QByteArray &sql, QSqlError *error)
    {
        // Preparing needs a transaction, and any one already open will do, in this order.
        for (isc_tr_handle *tr : {&ownTr, &readTr, &writeTr})
            if (*tr)
                return tr;
        // Only the first six characters, lowercased, are checked. "  SELECT a" and "WITH x AS" go
        // to readTr, and everything else to writeTr, whose idle timer is restarted.
        const QByteArray head = sql.trimmed().left(6).toLower();
        if (head.startsWith("select") || head.startsWith("with"))
            return start(readTr, readTpb, sizeof readTpb, error) ? &readTr : nullptr;
        if (!start(writeTr, autocommitTpb.constData(), size_t(autocommitTpb.size()), error))
            return nullptr;
        touchWrite();
        return &writeTr;
    }

    // A prepared statement of `sql` that no result is using: kept, or prepared now.
    std::unique_ptr<Statement> acquire(const QByteArray &sql, QSqlError *error)
    {
        // A hit is removed from idle, so two results never share one handle. The match is on exact
        // bytes, so a change of spacing or letter case prepares a new statement.
        for (auto it = idle.begin(); it != idle.end(); ++it) {
            if ((*it)->sql == sql) {
                std::unique_ptr<Statement> s = std::move(*it);
                idle.erase(it);
                return s;
            }
        }
        isc_tr_handle *tr = forPrepare(sql, error);
        if (!tr)
            return nullptr;
        auto s = std::make_unique<Statement>();
        s->sql = sql;
        ISC_STATUS_ARRAY status = {};
        if (isc_dsql_allocate_statement(status, &db, &s->handle)) {
            *error = statusError(QStringLiteral("Could not allocate statement"), status,
                                 QSqlError::StatementError);
            return nullptr;
        }
        // The output description is first sized for 16 columns. When the server reports more in
        // sqld, for example 20, the buffer is reallocated for 20 and described again.
        XSQLDA *out = allocate(s->outBuffer, 16);
        if (isc_dsql_prepare(status, tr, &s->handle, 0, sql.constData(), SQL_DIALECT_V6,
                             out)) {
            *error = statusError(QStringLiteral("Could not prepare statement"), status,
                                 QSqlError::StatementError);
            dropStatement(*s);
            return nullptr;
        }
        ++counters.prepares;
        qCDebug(lcFirebird) << "prepare" << (void *)this << sql.left(160);
        if (out->sqld > out->sqln) {
            out = allocate(s->outBuffer, out->sqld);
            if (isc_dsql_describe(status, &s->handle, SQL_DIALECT_V6, out)) {
                *error = statusError(QStringLiteral("Could not describe statement"), status,
                                     QSqlError::StatementError);
                dropStatement(*s);
                return nullptr;
            }
        }
        // The same for the parameters, starting at 8. Status after both describe_bind calls is
        // checked once by failed() below.
        XSQLDA *in = allocate(s->inBuffer, 8);
        if (!isc_dsql_describe_bind(status, &s->handle, SQL_DIALECT_V6, in) &&
            in->sqld > in->sqln) {
            in = allocate(s->inBuffer, in->sqld);
            isc_dsql_describe_bind(status, &s->handle, SQL_DIALECT_V6, in);
        }
        if (failed(status)) {
            *error = statusError(QStringLiteral("Could not describe input statement"), status,
                                 QSqlError::StatementError);
            dropStatement(*s);
            return nullptr;
        }
        s->type = statementType(s->handle, status);
        if (s->type < 0) {
            *error = statusError(QStringLiteral("Could not get statement info"), status,
                                 QSqlError::StatementError);
            dropStatement(*s);
            return nullptr;
        }
        // Each column becomes a QSqlField named by its alias, with its table name. The precision
        // comes from the negated scale, so scale -2 gives precision 2.
        for (int i = 0; i < out->sqld; ++i) {
            const XSQLVAR &v = out->sqlvar[i];
            QSqlField f(decode(v.aliasname, v.aliasname_length), metaTypeOf(v),
                        decode(v.relname, v.relname_length));
            f.setLength(v.sqllen);
            f.setPrecision(v.sqlscale < 0 ? -v.sqlscale : 0);
            f.setRequiredStatus((v.sqltype & 1) ? QSqlField::Optional : QSqlField::Required);
            f.setSqlType(v.sqltype); // Firebird's type code, as Qt's driver gives it
            s->record.append(f);
        }
        return s;
    }

    // Gives a statement back to be run again; the oldest kept one goes when too many are.
    void release(std::unique_ptr<Statement> s)
    {
        // An open cursor is closed before the statement is kept. A statement whose close failed,
        // or a DDL statement, is dropped instead of kept.
        if (!s)
            return;
        ISC_STATUS_ARRAY status = {};
        if (s->cursorOpen) {
            isc_dsql_free_statement(status, &s->handle, DSQL_close);
            s->cursorOpen = false;
        }
        if (failed(status) || s->type == isc_info_sql_stmt_ddl) {
            dropStatement(*s);
            return;
        }
        idle.push_front(std::move(s));
        while (idle.size() > KeptStatements) {
            dropStatement(*idle.back());
            idle.pop_back();
        }
    }

    void dropIdle()
    {
        for (std::unique_ptr<Statement> &s : idle)
            dropStatement(*s);
        idle.clear();
    }

    void commitWaitingRead()
    {
        ISC_STATUS_ARRAY status = {};
        if (waitingRead && isc_commit_transaction(status, &waitingRead))
            isc_rollback_transaction(status, &waitingRead); // a lost connection: gone anyway
        waitingRead = 0;
    }

    void touchWrite()
    {
        // A QTimer can only be started from its own thread, and acquire also runs on the
        // background attach thread.
        if (idleWrite && QThread::currentThread() == idleWrite->thread())
            idleWrite->start();
    }

    // Makes the deferred attachment, or waits for its thread; false when it failed.
    bool finishAttach()
    {
        // Joins the background thread first, so its writes to db and openFailed are seen. exchange
        // empties pendingAttach, so the attach never runs twice.
        if (opener.joinable())
            opener.join();
        if (pendingAttach)
            std::exchange(pendingAttach, {})();
        return !openFailed;
    }
};

// ---- Results

namespace
{

// One query's cursor and buffers. The shared_ptr keeps the Connection alive after close swaps the
// driver's Connection out. The constructor registers the result with the connection, and the
// destructor gives its statement back and unregisters it.
class FirebirdResult : public QSqlResult
{
public:
    FirebirdResult(const FirebirdDriver *driver,
                   const std::shared_ptr<FirebirdDriver::Connection> &c)
        : QSqlResult(driver), m_c(c)
    {
        m_c->results.insert(this);
    }
    ~FirebirdResult() override
    {
        releaseStatement();
        if (m_c)
            m_c->results.erase(this);
    }

    // The connection closed: its statements are gone with the attachment.
    void invalidate()
    {
        // The statement handle is zeroed, so releasing the statement never touches a handle of the
        // detached database. m_c is reset, so connected() and the destructor see no connection.
        if (m_statement)
            m_statement->handle = 0;
        m_statement.reset();
        m_c.reset();
        m_tr = nullptr;
        m_ownRead = 0;
    }

protected:
    bool prepare(const QString &query) override;
    bool exec() override;
    // Used when a query is run from its text alone: prepare, then execute with no bound values.
    bool reset(const QString &query) override
    {
        return prepare(query) && exec();
    }
    bool fetch(int i) override;
    bool fetchFirst() override { return fetch(0); }
    // at() is QSql::BeforeFirstRow (-1) after exec, so the first fetchNext asks for row 0.
    bool fetchNext() override { return fetch(at() + 1); }
    bool fetchPrevious() override { return fetch(at() - 1); }
    bool fetchLast() override;
    QVariant data(int i) override
    {
        return i >= 0 && i < m_row.size() ? m_row.at(i) : QVariant();
    }
    bool isNull(int i) override { return data(i).isNull(); }
    // The row count is unknown until the rows are read, and the driver does not claim QuerySize.
    int size() override { return -1; }
    int numRowsAffected() override;
    QSqlRecord record() const override { return m_record; }
    QVariant handle() const override
    {
        return m_statement ? QVariant::fromValue(qulonglong(m_statement->handle)) : QVariant();
    }
    // Called by QSqlQuery::finish(). The statement goes back to the cache, and a later exec
    // prepares it again from m_query.
    void detachFromResultSet() override { releaseStatement(); }

private:
    bool connected()
    {
        if (m_c && m_c->db)
            return true;
        // A failed deferred attachment reports the server's error, and any other missing
        // attachment reports a plain one.
        setLastError(m_c && m_c->openFailed
                         ? m_c->openError
                         : plainError(QStringLiteral("Database not open"),
                                      QSqlError::ConnectionError));
        return false;
    }
    void releaseStatement()
    {
        // Undoes exec's count of a cursor read through writeTr. This must come before release,
        // which clears cursorOpen.
        if (m_statement && m_statement->cursorOpen && m_tr && m_c && m_tr == &m_c->writeTr)
            --m_c->writeCursors;
        if (m_c && m_statement)
            m_c->release(std::move(m_statement));
        m_statement.reset();
        // A monitoring-table read's own transaction is committed as soon as the statement is given
        // back.
        if (m_c && m_ownRead)
            m_c->end(m_ownRead, true);
        m_ownRead = 0;
        m_tr = nullptr;
    }
    // Binds the values into the parameters' description; blobs are written in `tr`.
    bool bind(isc_tr_handle &tr);
    // The next row of the open cursor into m_row; false at its end or on an error.
    bool readRow();
    QVariant value(const XSQLVAR &v, isc_tr_handle &tr);
    bool readBlob(ISC_QUAD id, isc_tr_handle &tr, QByteArray *bytes);
    bool writeBlob(const QByteArray &bytes, isc_tr_handle &tr, ISC_QUAD *id);

    std::shared_ptr<FirebirdDriver::Connection> m_c;
    std::unique_ptr<Statement> m_statement;
    isc_tr_handle *m_tr = nullptr; // where the statement ran
    isc_tr_handle m_ownRead = 0;   // a read of the monitoring tables: a transaction of its own
    QString m_query;               // as prepared: positional placeholders
    QSqlRecord m_record;
    std::vector<char> m_inDa; // a copy of the parameters' description, filled per run
    std::vector<char> m_inData;
    std::vector<short> m_inNull;
    std::vector<char> m_outData;
    std::vector<short> m_outNull;
    QList<QVariant> m_row;
    std::vector<QList<QVariant>> m_rows; // every row read, when not forward only
    int m_read = 0;                      // rows read from the server
    bool m_atEnd = false;
    bool m_singleton = false;            // execute2 left its one row in m_row
    int m_lastRowCount = -1;
};

bool FirebirdResult::prepare(const QString &query)
{
    m_query = query;
    releaseStatement();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_record = QSqlRecord();
    m_row.clear();
    m_rows.clear();
    m_read = 0;
    m_atEnd = false;
    m_singleton = false;
    if (!connected())
        return false;
    QSqlError error;
    // The query is encoded in the connection's charset, so the cache key is the bytes sent to the
    // server.
    m_statement = m_c->acquire(m_c->encode(query), &error);
    if (!m_statement) {
        setLastError(error);
        return false;
    }
    // A procedure call with outputs counts as a select, so QSqlQuery lets its one row be read.
    setSelect(m_statement->select() || (m_statement->type == isc_info_sql_stmt_exec_procedure &&
                                         m_statement->out()->sqld > 0));
    return true;
}

bool FirebirdResult::exec()
{
    if (!m_statement) {
        // Run again after a finish(): the statement is taken anew.
        // With the text this result was prepared with: lastQuery() keeps the caller's
        // named placeholders, which the server reads as unknown columns.
        if (m_query.isEmpty() || !prepare(QString(m_query)))
            return false;
    }
    if (!connected())
        return false;
    FirebirdDriver::Connection &c = *m_c;
    Statement &s = *m_statement;
    ISC_STATUS_ARRAY status = {};
    // A cursor left open by an earlier run of this result is closed first, because one handle
    // cannot hold two cursors.
    if (s.cursorOpen) {
        isc_dsql_free_statement(status, &s.handle, DSQL_close);
        s.cursorOpen = false;
        if (m_tr == &c.writeTr)
            --c.writeCursors;
    }
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_row.clear();
    m_rows.clear();
    m_read = 0;
    m_atEnd = false;
    m_singleton = false;
    m_lastRowCount = -1;

    // Where it runs: the connection's own transaction; else a select in the read
    // transaction, a change of layout alone, anything else in the autocommit transaction.
    QSqlError error;
    isc_tr_handle ddlTr = 0;
    // Inside the caller's own transaction, DDL runs there like anything else rather than in a
    // transaction of its own.
    const bool ddl = s.type == isc_info_sql_stmt_ddl && !c.ownTr;
    if (c.ownTr) {
        m_tr = &c.ownTr;
    } else if (s.type == isc_info_sql_stmt_select &&
               s.sql.contains(QByteArrayLiteral("MON$"))) {
        // The server takes the monitoring tables' picture once per transaction: a read of
        // them sees the present in a transaction of its own.
        if (m_ownRead)
            c.end(m_ownRead, true);
        if (!c.start(m_ownRead, readTpb, sizeof readTpb, &error)) {
            setLastError(error);
            return false;
        }
        m_tr = &m_ownRead;
    } else if (s.type == isc_info_sql_stmt_select) {
        if (!c.start(c.readTr, readTpb, sizeof readTpb, &error)) {
            setLastError(error);
            return false;
        }
        m_tr = &c.readTr;
    } else if (ddl) {
        // A statement kept from before could hold what this one changes, and so does the
        // autocommit transaction while it lives (the tables it wrote stay in its use).
        c.dropIdle();
        c.commitWaitingRead();
        // writeTr is ended only when no cursor reads through it; otherwise it stays open.
        if (c.writeCursors == 0)
            c.end(c.writeTr, true);
        // The DDL runs in a snapshot transaction of its own, which is committed right after
        // execution below.
        if (!c.start(ddlTr, c.ownTpb.constData(), size_t(c.ownTpb.size()), &error)) {
            setLastError(error);
            return false;
        }
        m_tr = &ddlTr;
    } else {
        if (!c.start(c.writeTr, c.autocommitTpb.constData(), size_t(c.autocommitTpb.size()),
                     &error)) {
            setLastError(error);
            return false;
        }
        m_tr = &c.writeTr;
    }

    // On a bind failure, a DDL's own transaction is rolled back. The shared transactions stay
    // open.
    if (!bind(*m_tr)) {
        if (ddl)
            c.end(ddlTr, false);
        m_tr = nullptr;
        return false;
    }
    XSQLDA *in = m_inDa.empty() ? nullptr : reinterpret_cast<XSQLDA *>(m_inDa.data());
    XSQLDA *out = s.out();
    // The row goes to this result's own buffers.
    if (out->sqld > 0) {
        // Each column sits at an offset aligned to 8 and takes sqllen bytes, plus 2 for a
        // VARCHAR's length. For SMALLINT, VARCHAR(10) and INTEGER, the offsets are 0, 8 and 24,
        // the size is 28, and the buffer is 36.
        size_t size = 0;
        std::vector<size_t> offsets;
        for (int i = 0; i < out->sqld; ++i) {
            const XSQLVAR &v = out->sqlvar[i];
            size = (size + 7) & ~size_t(7);
            offsets.push_back(size);
            size += size_t(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        }
        m_outData.assign(size + 8, 0);
        m_outNull.assign(size_t(out->sqld), 0);
        for (int i = 0; i < out->sqld; ++i) {
            // The statement's kept description is pointed at this result's buffers on every run.
            // This holds because a statement serves only one result at a time.
            out->sqlvar[i].sqldata = m_outData.data() + offsets[size_t(i)];
            out->sqlvar[i].sqlind = &m_outNull[size_t(i)];
        }
    }
    ++c.counters.executions;
    qCDebug(lcFirebird) << "execute" << (void *)&c << s.sql.left(160);
    // execute2 with an output description returns a procedure's single row at once, without
    // opening a cursor.
    const bool singleton = s.type == isc_info_sql_stmt_exec_procedure && out->sqld > 0;
    const ISC_STATUS result =
        singleton ? isc_dsql_execute2(status, m_tr, &s.handle, SQL_DIALECT_V6, in, out)
                  : isc_dsql_execute(status, m_tr, &s.handle, SQL_DIALECT_V6, in);
    if (ddl) {
        if (result) {
            setLastError(statusError(QStringLiteral("Unable to execute query"), status,
                                     QSqlError::UnknownError));
            c.end(ddlTr, false);
            m_tr = nullptr;
            return false;
        }
        // A DDL is committed right away. The result is active but holds no transaction afterwards.
        if (isc_commit_transaction(status, &ddlTr)) {
            setLastError(statusError(QStringLiteral("Unable to commit transaction"), status,
                                     QSqlError::TransactionError));
            c.end(ddlTr, false);
            m_tr = nullptr;
            return false;
        }
        m_tr = nullptr;
        setActive(true);
        return true;
    }
    if (m_tr == &c.writeTr)
        c.touchWrite();
    // On failure the autocommit or caller's transaction stays open, and only the error is
    // recorded.
    if (result) {
        setLastError(statusError(QStringLiteral("Unable to execute query"), status,
                                 QSqlError::UnknownError));
        return false;
    }
    m_record = s.record;
    if (singleton) {
        m_row.clear();
        for (int i = 0; i < out->sqld; ++i)
            m_row << value(out->sqlvar[i], *m_tr);
        m_singleton = true;
    } else if (s.select()) {
        // Only a select opens a cursor. One opened in writeTr is counted so that transaction is
        // not ended under it.
        s.cursorOpen = true;
        if (m_tr == &c.writeTr)
            ++c.writeCursors;
    }
    setActive(true);
    return true;
}

bool FirebirdResult::bind(isc_tr_handle &tr)
{
    Statement &s = *m_statement;
    // Emptied first, so exec passes no parameter description when the statement has none.
    m_inDa.clear();
    const XSQLDA *described = s.in();
    if (described->sqld == 0)
        return true;
    // A per-run copy, because the loop below rewrites each parameter's type and length. Bound
    // values beyond sqld are not used.
    m_inDa = s.inBuffer;
    auto *in = reinterpret_cast<XSQLDA *>(m_inDa.data());
    const QList<QVariant> values = boundValues();
    if (values.size() < in->sqld) {
        setLastError(plainError(QStringLiteral("Parameter mismatch, expected %1, got %2 "
                                               "parameters")
                                    .arg(in->sqld)
                                    .arg(values.size()),
                                QSqlError::StatementError));
        return false;
    }
    // The texts' bytes first: their sizes decide the buffer.
    std::vector<QByteArray> texts(size_t(in->sqld));
    size_t size = 0;
    for (int i = 0; i < in->sqld; ++i) {
        const XSQLVAR &v = in->sqlvar[i];
        const QVariant &val = values.at(i);
        // A first pass sizes the buffer, aligning each slot to 8. Texts take the larger of their
        // bytes and sqllen, plus 2; other types take at least 8, plus 2. For example, an INTEGER
        // with sqllen 4 reserves 10 bytes.
        size = (size + 7) & ~size_t(7);
        const int type = v.sqltype & ~1;
        if (!nulo(val) && (type == SQL_TEXT || type == SQL_VARYING || type == SQL_BLOB)) {
            texts[size_t(i)] = val.typeId() == QMetaType::QByteArray ? val.toByteArray()
                                                                      : m_c->encode(val.toString());
            // A text longer than the parameter's bytes goes cut to them, as Qt's driver sends
            // it; the server refuses what is still longer than the column in characters.
            if (type != SQL_BLOB && texts[size_t(i)].size() > v.sqllen)
                texts[size_t(i)] = cutAt(texts[size_t(i)], v.sqllen, m_c->utf8);
            size += std::max<size_t>(size_t(texts[size_t(i)].size()), size_t(v.sqllen)) + 2;
        } else {
            size += std::max<size_t>(size_t(v.sqllen), 8) + 2;
        }
    }
    m_inData.assign(size + 8, 0);
    m_inNull.assign(size_t(in->sqld), 0);
    size_t at = 0;
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR &v = in->sqlvar[i];
        const QVariant &val = values.at(i);
        at = (at + 7) & ~size_t(7);
        char *data = m_inData.data() + at;
        v.sqldata = data;
        v.sqlind = &m_inNull[size_t(i)];
        // A parameter the server describes as never null (a NOT NULL column's) takes a null
        // value as its type's zero, as Qt's driver sends it.
        const bool nullable = (v.sqltype & 1) != 0;
        // Every parameter is marked nullable so the server reads its indicator. The column's own
        // flag is kept in nullable.
        v.sqltype |= 1;
        const int type = v.sqltype & ~1;
        // A non-nullable parameter of another type keeps indicator 0 and the zero-filled buffer,
        // which sends its type's zero.
        if (nulo(val)) {
            if (nullable) {
                m_inNull[size_t(i)] = -1;
            } else if (type == SQL_TEXT || type == SQL_VARYING || type == SQL_BLOB) {
                v.sqltype = SQL_VARYING + 1; // an empty text; the buffer holds its length 0
                v.sqllen = 0;
                v.sqlsubtype = 0;
                v.sqlscale = 0;
            }
            // Advances by what the first pass reserved for this parameter.
            at += std::max<size_t>(size_t(v.sqllen), 8) + 2;
            continue;
        }
        // Scaled integers are rounded half up. For NUMERIC(15,2), 12.345 becomes floor(1234.5 +
        // 0.5) = 1235, which the server reads as 12.35.
        const double scaled = v.sqlscale < 0 ? std::floor(0.5 + val.toDouble() *
                                                                    powerOfTen(-v.sqlscale))
                                             : 0;
        switch (type) {
        case SQL_SHORT:
            store<ISC_SHORT>(data, ISC_SHORT(v.sqlscale < 0 ? scaled : val.toInt()));
            break;
        case SQL_LONG:
            store<ISC_LONG>(data, ISC_LONG(v.sqlscale < 0 ? scaled : val.toInt()));
            break;
        case SQL_INT64:
            store<ISC_INT64>(data, v.sqlscale < 0 ? ISC_INT64(scaled) : val.toLongLong());
            break;
        case SQL_FLOAT:
            store<float>(data, float(val.toDouble()));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            store<double>(data, val.toDouble());
            break;
        case SQL_TYPE_DATE:
            store<ISC_DATE>(data, iscDate(val.toDate()));
            break;
        case SQL_TYPE_TIME:
            store<ISC_TIME>(data, iscTime(val.toTime()));
            break;
        case SQL_TIMESTAMP: {
            const QDateTime dt = val.toDateTime();
            ISC_TIMESTAMP ts{iscDate(dt.date()), iscTime(dt.time())};
            store<ISC_TIMESTAMP>(data, ts);
            break;
        }
        // A boolean is a single byte, 1 or 0.
        case SQL_BOOLEAN:
            *data = val.toBool() ? 1 : 0;
            break;
        case SQL_TEXT:
        case SQL_VARYING: {
            // Sent as a varying text of the parameter's own length, as Qt's driver sends it:
            // a search for a text longer than its column runs and finds nothing.
            const QByteArray &bytes = texts[size_t(i)];
            v.sqltype = SQL_VARYING + 1;
            v.sqlscale = 0;
            // A 2-byte length followed by the bytes, in a slot the first pass sized for the larger
            // of the text and sqllen.
            store<unsigned short>(data, static_cast<unsigned short>(bytes.size()));
            std::memcpy(data + 2, bytes.constData(), size_t(bytes.size()));
            at += std::max<size_t>(size_t(bytes.size()), size_t(v.sqllen)) + 2;
            continue;
        }
        case SQL_BLOB: {
            const QByteArray &bytes = texts[size_t(i)];
            if (bytes.size() <= MaxInlineBlob) {
                // Sent as a text, which the server stores as the blob: writing a blob of its
                // own would cost round trips of its own. Bytes go as OCTETS, unchanged.
                const bool binary = val.typeId() == QMetaType::QByteArray || v.sqlsubtype != 1;
                v.sqltype = SQL_VARYING + 1;
                v.sqllen = ISC_SHORT(bytes.size());
                v.sqlsubtype = binary ? 1 : 0;
                v.sqlscale = 0;
                store<unsigned short>(data, static_cast<unsigned short>(bytes.size()));
                std::memcpy(data + 2, bytes.constData(), size_t(bytes.size()));
                at += size_t(bytes.size()) + 2;
                continue;
            }
            // A larger blob is written first, inside the transaction the statement will run in,
            // and the parameter carries only its id.
            ISC_QUAD id{};
            if (!writeBlob(bytes, tr, &id))
                return false;
            store<ISC_QUAD>(data, id);
            break;
        }
        default:
            setLastError(plainError(QStringLiteral("Unsupported parameter type"),
                                    QSqlError::StatementError));
            return false;
        }
        at += std::max<size_t>(size_t(v.sqllen), 8) + 2;
    }
    return true;
}

bool FirebirdResult::writeBlob(const QByteArray &bytes, isc_tr_handle &tr, ISC_QUAD *id)
{
    ISC_STATUS_ARRAY status = {};
    isc_blob_handle blob = 0;
    if (isc_create_blob2(status, &m_c->db, &tr, &blob, id, 0, nullptr)) {
        setLastError(statusError(QStringLiteral("Unable to create BLOB"), status,
                                 QSqlError::StatementError));
        return false;
    }
    // isc_put_segment takes an unsigned short length, hence segments of 32000 bytes. For example,
    // 70000 bytes go as 32000, 32000 and 6000, and the blob is cancelled on a failed write.
    constexpr qsizetype segment = 32000;
    for (qsizetype at = 0; at < bytes.size(); at += segment) {
        const qsizetype n = std::min(segment, bytes.size() - at);
        if (isc_put_segment(status, &blob, static_cast<unsigned short>(n),
                            bytes.constData() + at)) {
            setLastError(statusError(QStringLiteral("Unable to write BLOB"), status,
                                     QSqlError::StatementError));
            isc_cancel_blob(status, &blob);
            return false;
        }
    }
    if (isc_close_blob(status, &blob)) {
        setLastError(statusError(QStringLiteral("Unable to close BLOB"), status,
                                 QSqlError::StatementError));
        return false;
    }
    return true;
}

bool FirebirdResult::readBlob(ISC_QUAD id, isc_tr_handle &tr, QByteArray *bytes)
{
    bytes->clear();
    qCDebug(lcFirebird) << "read blob";
    ISC_STATUS_ARRAY status = {};
    isc_blob_handle blob = 0;
    if (isc_open_blob2(status, &m_c->db, &tr, &blob, &id, 0, nullptr)) {
        setLastError(statusError(QStringLiteral("Unable to open BLOB"), status,
                                 QSqlError::StatementError));
        return false;
    }
    char segment[32768];
    for (;;) {
        unsigned short length = 0;
        const ISC_STATUS r = isc_get_segment(status, &blob, &length, sizeof segment, segment);
        // isc_segment means the buffer held only part of a longer segment, so reading goes on. Any
        // other nonzero result, the end of the blob included, stops the loop.
        if (r != 0 && r != isc_segment)
            break;
        bytes->append(segment, length);
    }
    // Success is decided from the last status: no error, the end of the blob, or a partial
    // segment.
    const bool ok = status[1] == 0 || status[1] == isc_segstr_eof || status[1] == isc_segment;
    isc_close_blob(status, &blob);
    if (!ok)
        setLastError(plainError(QStringLiteral("Unable to read BLOB"), QSqlError::StatementError));
    return ok;
}

QVariant FirebirdResult::value(const XSQLVAR &v, isc_tr_handle &tr)
{
    // A negative indicator on a nullable column gives a null QVariant of the column's type.
    if ((v.sqltype & 1) && *v.sqlind < 0)
        return QVariant(metaTypeOf(v));
    const char *data = v.sqldata;
    const int scale = -v.sqlscale;
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
        // A scaled integer becomes a double, so SMALLINT 1234 with scale -2 gives 12.34.
        if (scale > 0)
            return double(load<ISC_SHORT>(data)) / powerOfTen(scale);
        return int(load<ISC_SHORT>(data));
    case SQL_LONG:
        if (scale > 0)
            return double(load<ISC_LONG>(data)) / powerOfTen(scale);
        return int(load<ISC_LONG>(data));
    case SQL_INT64:
        if (scale > 0) {
            const double d = double(load<ISC_INT64>(data)) / powerOfTen(scale);
            // Under HighPrecision, a scaled BIGINT comes back as text with exactly scale decimals,
            // so 1234 with scale -2 gives "12.34".
            if (numericalPrecisionPolicy() == QSql::HighPrecision)
                return QString::number(d, 'f', scale);
            return d;
        }
        return qlonglong(load<ISC_INT64>(data));
    case SQL_FLOAT:
        return double(load<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(data);
    case SQL_TYPE_DATE:
        return dateOf(load<ISC_DATE>(data));
    case SQL_TYPE_TIME:
        return timeOf(load<ISC_TIME>(data));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(data);
        return QDateTime(dateOf(ts.timestamp_date), timeOf(ts.timestamp_time));
    }
    case SQL_BOOLEAN:
        return *data != 0;
    case SQL_TEXT:
        // A CHAR is decoded at its full byte length, padding included.
        return m_c->decode(data, v.sqllen);
    case SQL_VARYING:
        return m_c->decode(data + 2, load<unsigned short>(data));
    case SQL_BLOB: {
        QByteArray bytes;
        if (!readBlob(load<ISC_QUAD>(data), tr, &bytes))
            return QVariant(QMetaType(QMetaType::QByteArray));
        return bytes;
    }
    default:
        return QVariant();
    }
}

bool FirebirdResult::readRow()
{
    if (m_atEnd || !m_statement || !m_statement->cursorOpen || !m_c) {
        m_atEnd = true;
        return false;
    }
    ISC_STATUS_ARRAY status = {};
    XSQLDA *out = m_statement->out();
    const ISC_STATUS r = isc_dsql_fetch(status, &m_statement->handle, SQL_DIALECT_V6, out);
    // isc_dsql_fetch returns 100 at the end of the cursor. Any other nonzero result is an error.
    if (r == 100 || r != 0) {
        if (r != 100)
            setLastError(statusError(QStringLiteral("Could not fetch next item"), status,
                                     QSqlError::StatementError));
        m_atEnd = true;
        // The cursor is done: its statement can serve the next run.
        releaseStatement();
        return false;
    }
    m_row.clear();
    for (int i = 0; i < out->sqld; ++i)
        m_row << value(out->sqlvar[i], *m_tr);
    ++m_read;
    return true;
}

bool FirebirdResult::fetch(int i)
{
    if (!isActive() || i < 0)
        return false;
    // A procedure's singleton row, left in m_row by exec, is row 0 and the only row.
    if (m_singleton) {
        if (i != 0)
            return false;
        setAt(0);
        return true;
    }
    if (!isSelect())
        return false;
    // A scrollable result replays rows already read from m_rows.
    if (!isForwardOnly() && i < int(m_rows.size())) {
        m_row = m_rows[size_t(i)];
        setAt(i);
        return true;
    }
    if (isForwardOnly() && i != m_read)
        return false; // only the next row
    // Reads up to row i, caching each row when scrollable. With 3 rows cached, fetch(5) reads rows
    // 3, 4 and 5.
    while (m_read <= i) {
        if (!readRow())
            return false;
        if (!isForwardOnly())
            m_rows.push_back(m_row);
    }
    setAt(i);
    return true;
}

bool FirebirdResult::fetchLast()
{
    if (!isActive())
        return false;
    if (m_singleton)
        return fetch(0);
    if (isForwardOnly()) {
        // Walks to the end; the last row read stays.
        bool any = false;
        // Reading stops at the cursor's end, which releases the statement. m_row keeps the last
        // row, and an empty result returns false.
        while (readRow())
            any = true;
        if (any)
            setAt(m_read - 1);
        return any;
    }
    while (readRow())
        m_rows.push_back(m_row);
    if (m_rows.empty())
        return false;
    return fetch(int(m_rows.size()) - 1);
}

int FirebirdResult::numRowsAffected()
{
    // Cached per run, since exec resets it to -1.
    if (m_lastRowCount >= 0)
        return m_lastRowCount;
    if (!m_statement || !m_c)
        return -1;
    char countType = 0;
    bool procedure = false;
    switch (m_statement->type) {
    case isc_info_sql_stmt_select:
        countType = isc_info_req_select_count;
        break;
    case isc_info_sql_stmt_update:
        countType = isc_info_req_update_count;
        break;
    case isc_info_sql_stmt_delete:
        countType = isc_info_req_delete_count;
        break;
    case isc_info_sql_stmt_insert:
        countType = isc_info_req_insert_count;
        break;
    case isc_info_sql_stmt_exec_procedure:
        procedure = true;
        break;
    default:
        return -1;
    }
    const char items[] = {isc_info_sql_records};
    char buffer[64] = {};
    ISC_STATUS_ARRAY status = {};
    if (isc_dsql_sql_info(status, &m_statement->handle, sizeof items, items, sizeof buffer,
                          buffer) ||
        buffer[0] != isc_info_sql_records)
        return -1;
    // After the 3-byte header, the reply is a list of entries, each an item byte, a 2-byte length
    // and a value. A procedure sums its inserts, updates and deletes, so 2 inserted and 3 updated
    // give 5.
    int count = 0;
    for (const char *p = buffer + 3; *p != isc_info_end && p < buffer + sizeof buffer;) {
        const char item = *p++;
        const short length = short(isc_vax_integer(p, 2));
        p += 2;
        const int n = int(isc_vax_integer(p, length));
        p += length;
        if (item == countType || (procedure && (item == isc_info_req_insert_count ||
                                                item == isc_info_req_update_count ||
                                                item == isc_info_req_delete_count)))
            count += n;
    }
    m_lastRowCount = count;
    return count;
}

std::once_flag registered;

} // namespace

// ---- The driver

void FirebirdDriver::registerDriver()
{
    // call_once registers the driver once per process, even when called concurrently.
    std::call_once(registered, [] {
        QSqlDatabase::registerSqlDriver(Name, new QSqlDriverCreator<FirebirdDriver>);
    });
}

FirebirdDriver::FirebirdDriver(QObject *parent)
    : QSqlDriver(parent), d(std::make_shared<Connection>())
{
    // Both timers are owned by the driver and passed on to each new Connection in close.
    d->idleWrite = new QTimer(this);
    d->idleWrite->setSingleShot(true);
    d->idleWrite->setInterval(IdleWriteMs);
    connect(d->idleWrite, &QTimer::timeout, this, &FirebirdDriver::endIdleWrite);
    d->readDone = new QTimer(this);
    d->readDone->setSingleShot(true);
    d->readDone->setInterval(ReadDoneMs);
    connect(d->readDone, &QTimer::timeout, this, &FirebirdDriver::commitWaitingRead);
}

FirebirdDriver::~FirebirdDriver()
{
    // Detaches and cuts off any results still alive.
    close();
}

bool FirebirdDriver::hasFeature(DriverFeature feature) const
{
    // Named placeholders are not claimed, so Qt rewrites them as positional ones. Query size is
    // not claimed either.
    switch (feature) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LowPrecisionNumbers:
    case FinishQuery:
        return true;
    default:
        return false;
    }
}

bool FirebirdDriver::open(const QString &db, const QString &user, const QString &password,
                          const QString &host, int port, const QString &connOpts)
{
    if (isOpen())
        close();
    static const QRegularExpression option(QStringLiteral("ISC_DPB_LC_CTYPE\\s*=\\s*(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The charset defaults to UTF8. With options
    // "ISC_DPB_LC_CTYPE=win1252;FIREBIRD_LOCK_TIMEOUT=10", the charset is WIN1252, decoded as
    // windows-1252, and locks are waited on for up to 10 seconds.
    const QRegularExpressionMatch m = option.match(connOpts);
    const QByteArray charset = m.hasMatch() ? m.captured(1).toUpper().toLatin1()
                                            : QByteArrayLiteral("UTF8");
    d->utf8 = charset == "UTF8" || charset == "UNICODE_FSS";
    static const QRegularExpression espera(LockTimeoutOption + QStringLiteral("\\s*=\\s*(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch w = espera.match(connOpts);
    const int timeout = w.hasMatch() ? w.captured(1).toInt() : 0;
    d->autocommitTpb = writeTpb(true, timeout);
    d->ownTpb = writeTpb(false, timeout);
    if (!d->utf8) {
        const char *name = charset == "WIN1252"     ? "windows-1252"
                           : charset == "ISO8859_1" ? "ISO-8859-1"
                                                    : charset.constData();
        d->decoder.emplace(name);
        d->encoder.emplace(name);
        if (!d->decoder->isValid() || !d->encoder->isValid()) {
            setLastError(plainError(QStringLiteral("Unknown character set"),
                                    QSqlError::ConnectionError));
            setOpenError(true);
            return false;
        }
    }

    // Each item is a code, a length byte and the value, cut to 255 bytes so its length fits that
    // byte.
    QByteArray dpb(1, char(isc_dpb_version1));
    const auto add = [&dpb](char item, const QByteArray &value) {
        dpb += item;
        dpb += char(std::min<qsizetype>(value.size(), 255));
        dpb += value.left(255);
    };
    if (!user.isEmpty())
        add(isc_dpb_user_name, user.toUtf8());
    if (!password.isEmpty())
        add(isc_dpb_password, password.toUtf8());
    add(isc_dpb_lc_ctype, charset);
    QString target = db;
    // A host, port 3050 and a path give "host/3050:path". With no host, the database text goes as
    // it is.
    if (!host.isEmpty())
        target = host + (port > 0 ? QStringLiteral("/%1").arg(port) : QString()) +
                 QLatin1Char(':') + db;
    const QByteArray name = target.toLocal8Bit();

    // Captures the raw Connection, the parameters and the name by value, so it can run later or on
    // another thread and leave its outcome in the Connection.
    auto attachNow = [c = d.get(), dpb, name] {
        qCDebug(lcFirebird) << "attach" << name;
        ISC_STATUS_ARRAY status = {};
        isc_db_handle handle = 0;
        if (isc_attach_database(status, 0, name.constData(), &handle, short(dpb.size()),
                                dpb.constData())) {
            c->openFailed = true;
            c->openError = statusError(QStringLiteral("Error opening database"), status,
                                       QSqlError::ConnectionError);
            return;
        }
        c->db = handle;
    };
    d->openFailed = false;
    d->openError = QSqlError();
    d->db = 0;
    // A deferred open reports success without a round trip. The attachment is made on first use,
    // or by attachInBackground.
    if (m_deferred) {
        d->pendingAttach = attachNow;
    } else {
        attachNow();
        if (d->openFailed) {
            setLastError(d->openError);
            setOpenError(true);
            return false;
        }
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

bool FirebirdDriver::attach()
{
    // With nothing pending and no thread running, the outcome of the last attachment stands.
    if (!d->pendingAttach && !d->opener.joinable())
        return !d->openFailed;
    if (d->finishAttach())
        return true;
    // The connection stays open in name: each use reports why it has no attachment, in the
    // server's words, until it is closed and opened again.
    setLastError(d->openError);
    return false;
}

bool FirebirdDriver::isOpen() const
{
    return QSqlDriver::isOpen();
}

void FirebirdDriver::close()
{
    // The background thread is joined and a pending attach dropped, so no attachment happens after
    // close.
    if (d->opener.joinable())
        d->opener.join();
    d->pendingAttach = {};
    // The timers can only be stopped from their own thread.
    if (QThread::currentThread() == d->idleWrite->thread()) {
        d->idleWrite->stop();
        d->readDone->stop();
    }
    // Each live result is cut off, so none uses handles of this attachment later.
    for (FirebirdResult *r : std::set<FirebirdResult *>(d->results))
        r->invalidate();
    d->results.clear();
    if (d->db) {
        // The kept statements go with the attachment: no round trip for each.
        for (std::unique_ptr<Statement> &st : d->idle)
            st->handle = 0;
        d->end(d->ownTr, false);
        d->end(d->writeTr, true);
        d->end(d->readTr, true);
        d->commitWaitingRead();
        ISC_STATUS_ARRAY status = {};
        isc_detach_database(status, &d->db); // a lost connection fails here: it is gone
    }
    d->idle.clear();
    d->leased.clear(); // their cursors were released before the connection closed
    d->db = d->readTr = d->writeTr = d->ownTr = 0;
    d->writeCursors = 0;
    d->openFailed = false;
    // Results made from now on belong to the next attachment.
    auto next = std::make_shared<Connection>();
    next->idleWrite = d->idleWrite;
    next->readDone = d->readDone;
    next->counters = d->counters;
    d = next;
    setOpen(false);
    setOpenError(false);
}

QSqlResult *FirebirdDriver::createResult() const
{
    // Attaches first, or waits for a deferred or background attach, so the result sees the live
    // handle or the saved error.
    const_cast<FirebirdDriver *>(this)->attach();
    return new FirebirdResult(this, d);
}

bool FirebirdDriver::beginTransaction()
{
    if (!attach() || !d->db)
        return false;
    // Only one caller transaction is allowed. While it is open, every statement is prepared and
    // run in it.
    if (d->ownTr) {
        setLastError(plainError(QStringLiteral("Transaction already active"),
                                QSqlError::TransactionError));
        return false;
    }
    QSqlError error;
    if (!d->start(d->ownTr, d->ownTpb.constData(), size_t(d->ownTpb.size()), &error)) {
        setLastError(error);
        return false;
    }
    return true;
}

bool FirebirdDriver::commitTransaction()
{
    if (!d->ownTr) {
        setLastError(plainError(QStringLiteral("No transaction active"),
                                QSqlError::TransactionError));
        return false;
    }
    qCDebug(lcFirebird) << "commit own" << (void *)d.get();
    ISC_STATUS_ARRAY status = {};
    // ownTr is cleared only when the commit succeeds.
    if (isc_commit_transaction(status, &d->ownTr)) {
        setLastError(statusError(QStringLiteral("Unable to commit transaction"), status,
                                 QSqlError::TransactionError));
        return false;
    }
    d->ownTr = 0;
    return true;
}

bool FirebirdDriver::rollbackTransaction()
{
    if (!d->ownTr) {
        setLastError(plainError(QStringLiteral("No transaction active"),
                                QSqlError::TransactionError));
        return false;
    }
    qCDebug(lcFirebird) << "rollback own" << (void *)d.get();
    ISC_STATUS_ARRAY status = {};
    if (isc_rollback_transaction(status, &d->ownTr)) {
        setLastError(statusError(QStringLiteral("Unable to rollback transaction"), status,
                                 QSqlError::TransactionError));
        d->ownTr = 0; // the server ends it with the connection
        return false;
    }
    d->ownTr = 0;
    return true;
}

QVariant FirebirdDriver::handle() const
{
    const_cast<FirebirdDriver *>(this)->attach();
    // A QVariant of type isc_db_handle holding the attachment's handle.
    return QVariant(QMetaType::fromType<isc_db_handle>(), &d->db);
}

void FirebirdDriver::commitWaitingRead()
{
    d->commitWaitingRead();
}

bool FirebirdDriver::commitLater(const QSqlDriver *driver, unsigned transaction)
{
    auto *self = const_cast<FirebirdDriver *>(qobject_cast<const FirebirdDriver *>(driver));
    // Works only for an attached driver on its own thread, because readDone is a timer of that
    // thread. It returns false without taking the transaction.
    if (!self || !self->d->db || !transaction || QThread::currentThread() != self->thread())
        return false;
    // A read still waiting is committed first, so only one waits at a time.
    self->d->commitWaitingRead();
    self->d->waitingRead = isc_tr_handle(transaction);
    self->d->readDone->start();
    return true;
}

void FirebirdDriver::endIdleWrite()
{
    if (!d->writeTr)
        return;
    // A select still reading through writeTr postpones the end until the timer fires again.
    if (d->writeCursors > 0) {
        d->idleWrite->start();
        return;
    }
    // Everything in it is committed already; ending it lets the server collect garbage.
    d->end(d->writeTr, true);
}

FirebirdDriver::Counters FirebirdDriver::counters(const QSqlDatabase &db)
{
    const auto *driver = qobject_cast<const FirebirdDriver *>(db.driver());
    return driver ? driver->d->counters : Counters{};
}

void FirebirdDriver::prepareAhead(const QSqlDatabase &db, const QStringList &sqls)
{
    auto *self = const_cast<FirebirdDriver *>(qobject_cast<const FirebirdDriver *>(db.driver()));
    if (!self || !db.isOpen() || !self->attach() || !self->d->db)
        return;
    for (const QString &sql : sqls) {
        // Through a query, as a run takes it: named placeholders become positional, and a
        // statement kept already is only taken and given back.
        QSqlQuery query(db);
        query.prepare(sql);
    }
}

// Transaction and statement handles cross this interface as unsigned, so their sizes must match.
static_assert(sizeof(isc_tr_handle) == sizeof(unsigned) &&
              sizeof(isc_stmt_handle) == sizeof(unsigned));

unsigned FirebirdDriver::readTransaction(const QSqlDriver *driver)
{
    auto *self = const_cast<FirebirdDriver *>(qobject_cast<const FirebirdDriver *>(driver));
    if (!self || !self->attach() || !self->d->db)
        return 0;
    QSqlError error;
    // Starts the kept read transaction if needed and returns its handle, or 0 when there is no
    // attachment or the start fails.
    if (!self->d->start(self->d->readTr, readTpb, sizeof readTpb, &error))
        return 0;
    return self->d->readTr;
}

unsigned FirebirdDriver::leaseStatement(const QSqlDriver *driver, const QByteArray &sql)
{
    auto *self = const_cast<FirebirdDriver *>(qobject_cast<const FirebirdDriver *>(driver));
    if (!self || !self->attach() || !self->d->db)
        return 0;
    QSqlError error;
    // The caller gets the raw handle, while ownership stays in leased until returnStatement.
    std::unique_ptr<Statement> s = self->d->acquire(sql, &error);
    if (!s)
        return 0;
    const unsigned handle = s->handle;
    self->d->leased.push_back(std::move(s));
    return handle;
}

void FirebirdDriver::returnStatement(const QSqlDriver *driver, unsigned statement,
                                     bool cursorOpen)
{
    auto *self = const_cast<FirebirdDriver *>(qobject_cast<const FirebirdDriver *>(driver));
    if (!self)
        return;
    std::vector<std::unique_ptr<Statement>> &leased = self->d->leased;
    for (auto it = leased.begin(); it != leased.end(); ++it) {
        if ((*it)->handle != statement)
            continue;
        std::unique_ptr<Statement> s = std::move(*it);
        leased.erase(it);
        // cursorOpen tells release to close the caller's cursor before keeping the statement. A
        // handle that is not in leased is ignored.
        s->cursorOpen = cursorOpen;
        self->d->release(std::move(s));
        return;
    }
}

bool FirebirdDriver::openDeferred(QSqlDatabase &db)
{
    auto *driver = qobject_cast<FirebirdDriver *>(db.driver());
    if (!driver)
        return db.open();
    // Only this open is deferred; the flag is cleared right after it.
    driver->m_deferred = true;
    const bool ok = db.open();
    driver->m_deferred = false;
    return ok;
}

void FirebirdDriver::attachInBackground(QSqlDatabase &db, const QStringList &sqls)
{
    auto *driver = qobject_cast<FirebirdDriver *>(db.driver());
    // Runs only when an attach is pending and no thread is already running.
    if (!driver || !driver->d->pendingAttach || driver->d->opener.joinable())
        return;
    Connection *c = driver->d.get();
    // The texts are encoded on the caller's thread before the thread starts.
    std::vector<QByteArray> textos;
    for (const QString &sql : sqls)
        textos.push_back(c->encode(sql));
    // Every use of the connection waits for this thread first (finishAttach).
    driver->d->opener = std::thread(
        [attach = std::exchange(driver->d->pendingAttach, {}), c, textos = std::move(textos)] {
            attach();
            if (c->openFailed || !c->db || textos.empty())
                return;
            QSqlError error;
            if (!c->start(c->readTr, readTpb, sizeof readTpb, &error))
                return;
            // Each statement is prepared in the read transaction and put straight into the idle
            // cache. Preparation errors are ignored.
            for (const QByteArray &t : textos)
                c->release(c->acquire(t, &error));
        });
}

bool FirebirdDriver::attachNow(QSqlDatabase &db)
{
    auto *driver = qobject_cast<FirebirdDriver *>(db.driver());
    if (!driver)
        return db.isOpen();
    // True only when the attachment exists and the database is open.
    return driver->attach() && db.isOpen();
}
