/*
 * Reads the rows of a SELECT straight through the Firebird client API instead of QSqlQuery.
 * prepare() turns named placeholders into positional ones and prepares the statement on the
 * attachment of an open Qt connection. It runs either on its own read-committed transaction or on
 * a transaction and leased statement of the program's own driver. It then binds the values and
 * lays out one buffer that holds a whole row. execute() opens the result, next() or fetchFirst()
 * fetch a row into that buffer, and read() copies its columns into a RecordStore. Each live cursor
 * is listed, so releaseAll() can end those of an attachment before it closes.
 */
#include "platform/dataset/firebirdcursor.h"

#include "platform/dataset/recordstore.h"
#include "platform/sql/firebirdbuffers.h"
#include "platform/sql/firebirddriver.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>
#include <cmath>
#include <cstring>
#include <ibase.h>

using namespace FirebirdBuffers;

namespace
{

// Added to Firebird day numbers to get Qt Julian days when reading, and subtracted when binding.
constexpr qint64 julianDayOfZero = 2400001; // Firebird counts days from 17 November 1858
// Length of the status vector that each API call here writes its outcome into.
constexpr int statusSize = 20;

// The character set Qt's driver gave the attachment: the one named in the connection's
// options, else UTF8.
QByteArray connectionCharset(const QSqlDatabase &db)
{
    // Only a character set given as ISC_DPB_LC_CTYPE=name in the connect options counts; without
    // it, UTF8 is assumed.
    static const QRegularExpression ctype(QStringLiteral("ISC_DPB_LC_CTYPE\\s*=\\s*(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = ctype.match(db.connectOptions());
    return m.hasMatch() ? m.captured(1).toUpper().toLatin1() : QByteArrayLiteral("UTF8");
}

QString decoderName(const QByteArray &charset)
{
    // Maps the Firebird names that Qt spells differently. Any other name passes through unchanged,
    // and if QStringDecoder does not know it, prepare() gives up.
    if (charset == "WIN1252")
        return QStringLiteral("windows-1252");
    if (charset == "ISO8859_1")
        return QStringLiteral("ISO-8859-1");
    if (charset == "WIN1250")
        return QStringLiteral("windows-1250");
    return QString::fromLatin1(charset);
}

bool isSelect(const QString &sql)
{
    // Skips leading whitespace and both kinds of comments, then requires SELECT or WITH as a whole
    // word.
    static const QRegularExpression start(
        QStringLiteral("\\A(?:\\s|--[^\\n]*\\n|/\\*.*?\\*/)*(select|with)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return start.match(sql).hasMatch();
}

// Open cursors by attachment, so a connection about to close can end them.
std::vector<FirebirdCursor *> &openCursors()
{
    // Raw pointers: the constructor adds each cursor and the destructor removes it, so the list
    // holds only live cursors.
    static std::vector<FirebirdCursor *> cursors;
    return cursors;
}

} // namespace

struct FirebirdCursor::Private {
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    // On a connection of the program's own driver: its read transaction and one of the
    // statements it keeps, given back rather than ended.
    QPointer<const QSqlDriver> shared;
    // Set by execute(), and passed to the driver when a leased statement is given back.
    bool executed = false;
    ISC_STATUS status[statusSize] = {};
    std::vector<char> outBuffer;
    // Points into outBuffer; it is reallocated when the server describes more columns than first
    // allowed.
    XSQLDA *out = nullptr;
    std::vector<char> inBuffer;
    XSQLDA *in = nullptr;
    // Values of the input parameters as bind() lays them out. The input variables point into this
    // buffer once all are bound, so it must not grow after that.
    std::vector<char> inData;
    // One fetched row; each output variable's data and null indicator point into it.
    std::vector<char> outRow;
    // True for UTF8 and UNICODE_FSS attachments, whose text passes through unconverted; for any
    // other set, decoder and encoder convert.
    bool utf8 = true;
    QStringDecoder decoder;
    QStringEncoder encoder;
    bool atEnd = false;
    bool released = false;
    bool held = false; // a row read ahead by fetchFirst(), given by the next next()
    QString error;     // what ended the result early
    // Bytes of the last blob read, reused for every blob column.
    std::vector<char> blob;

    ~Private() { close(); }

    void close()
    {
        // A borrowed statement goes back to the driver, and the driver's transaction is left
        // running. Only a cursor with its own handles frees its statement and ends its
        // transaction.
        if (shared) {
            if (stmt)
                FirebirdDriver::returnStatement(shared, stmt, executed); // open until closed
            stmt = 0;
            tr = 0;
            shared = nullptr;
            return;
        }
        if (stmt)
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
        stmt = 0;
        // The read transaction is committed; if the commit fails, it is rolled back so the handle
        // still ends.
        if (tr && isc_commit_transaction(status, &tr))
            isc_rollback_transaction(status, &tr);
        tr = 0;
    }

    // Text in the attachment's character set, as UTF-8.
    void appendText(RecordStore &store, int row, int column, const char *data, qsizetype size)
    {
        if (utf8) {
            store.setUtf8(row, column, data, size);
        } else {
            // Each value on a non-UTF-8 attachment is decoded to QString and then re-encoded as
            // UTF-8.
            const QByteArray text = QString(decoder.decode(QByteArrayView(data, size))).toUtf8();
            store.setUtf8(row, column, text.constData(), text.size());
        }
    }

    QByteArray encode(const QString &text)
    {
        return utf8 ? text.toUtf8() : QByteArray(encoder.encode(text));
    }

    bool bind(XSQLVAR &v, const QVariant &value, size_t &used);

    bool readBlob(ISC_QUAD id)
    {
        // Cleared first, so a failed open leaves no stale bytes, and the caller stores a null.
        blob.clear();
        isc_blob_handle handle = 0;
        if (isc_open_blob2(status, &db, &tr, &handle, &id, 0, nullptr))
            return false;
        // Reads in segments of up to 32 KB. isc_segment means a segment was only partly returned
        // and the rest follows, so both that result and success continue the loop. Any other
        // result ends it.
        char segment[32768];
        for (;;) {
            unsigned short length = 0;
            const ISC_STATUS result =
                isc_get_segment(status, &handle, &length, sizeof segment, segment);
            if (result != 0 && result != isc_segment)
                break;
            blob.insert(blob.end(), segment, segment + length);
        }
        // The blob is closed however the loop ended, and the bytes read so far are kept.
        isc_close_blob(status, &handle);
        return true;
    }
};

FirebirdCursor::FirebirdCursor(std::unique_ptr<Private> p) : d(std::move(p))
{
    // Registered so releaseAll() can find this cursor by its attachment.
    openCursors().push_back(this);
}

// Runs the statement through QSqlQuery only to get the error text that Qt's driver gives for it.
// An empty string means Qt ran it without error. The statement really executes, so this costs a
// full query.
QString FirebirdCursor::refusal(const QSqlDatabase &db, const QString &sql,
                                const QList<QPair<QString, QVariant>> &bindings)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return query.lastError().text();
    for (const auto &binding : bindings)
        query.bindValue(binding.first, binding.second);
    return query.exec() ? QString() : query.lastError().text();
}

// Removed from the list before Private is destroyed, so releaseAll() never reaches a cursor being
// torn down.
FirebirdCursor::~FirebirdCursor()
{
    auto &all = openCursors();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Ends the handles now but keeps the object; from then on, execute() and next() answer false.
void FirebirdCursor::release()
{
    d->close();
    d->released = true;
}

void FirebirdCursor::releaseAll(const QSqlDatabase &db)
{
    // The driver's handle is a QVariant around the attachment handle. A value of any other size is
    // not taken as an attachment, and nothing is released.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle))
        return;
    const isc_db_handle attachment = *static_cast<const isc_db_handle *>(handle.constData());
    for (FirebirdCursor *cursor : openCursors()) {
        // Only cursors on this attachment are released; cursors of other connections stay open.
        if (cursor->d->db == attachment)
            cursor->release();
    }
}

// Copies the SQL, replacing each :name with ? and listing the names in order, so the n-th ? takes
// names[n]; a repeated name is listed each time. Quoted text and comments are copied untouched, so
// a colon inside them is not a placeholder. A ? already in the text makes it answer false. For
// example, "a = :ID and b = ':x'" becomes "a = ? and b = ':x'" with names {"ID"}.
bool FirebirdCursor::positionalSql(const QString &sql, QString *positional, QStringList *names)
{
    positional->clear();
    names->clear();
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && sql[j] != c)
                ++j;
            positional->append(QStringView(sql).mid(i, j - i + 1));
            i = j; // a doubled quote reads as two quoted pieces side by side
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            // A line comment with no newline after it runs to the end of the text.
            if (j < 0)
                j = n - 1;
            positional->append(QStringView(sql).mid(i, j - i + 1));
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            // j ends on the closing slash; an unclosed comment runs to the end of the text.
            j = j < 0 ? n - 1 : j + 1;
            positional->append(QStringView(sql).mid(i, j - i + 1));
            i = j;
            continue;
        }
        if (c == QLatin1Char('?'))
            return false;
        // A colon followed by anything but a letter or underscore is copied as is. The name after
        // it may hold letters, digits, _ and $.
        if (c == QLatin1Char(':') && i + 1 < n &&
            (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') ||
                             sql[j] == QLatin1Char('$')))
                ++j;
            names->append(sql.mid(i + 1, j - i - 1));
            positional->append(QLatin1Char('?'));
            // j is the first character after the name, and the loop's ++i resumes there.
            i = j - 1;
            continue;
        }
        positional->append(c);
    }
    return true;
}

namespace
{

// The value bound to a placeholder: the binding of that name, with or without its colon,
// in the letter case written first; null when none.
QVariant boundValue(const QList<QPair<QString, QVariant>> &bindings, const QString &name)
{
    auto plain = [](QString key) { return key.startsWith(QLatin1Char(':')) ? key.mid(1) : key; };
    for (const auto &b : bindings) {
        // An exact match wins over one that differs only in case. With bindings ID and id, the
        // name id takes the second.
        if (plain(b.first) == name)
            return b.second;
    }
    for (const auto &b : bindings) {
        if (plain(b.first).compare(name, Qt::CaseInsensitive) == 0)
            return b.second;
    }
    // An unbound name is bound as null.
    return {};
}

FieldType fieldType(const XSQLVAR &v)
{
    // Scaled integers, with a negative sqlscale, are reported as Float because read() stores them
    // as doubles.
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
        return FieldType::FixedChar;
    case SQL_VARYING:
        return FieldType::String;
    case SQL_SHORT:
    case SQL_LONG:
        return v.sqlscale < 0 ? FieldType::Float : FieldType::Integer;
    case SQL_INT64:
        return v.sqlscale < 0 ? FieldType::Float : FieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_BLOB:
        return FieldType::Blob; // text blobs too: bytes, as Qt's driver gives them
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

} // namespace

// Puts `value` into an input variable as the type the server described; the addresses
// are offsets into `data` until every value is in.
bool FirebirdCursor::Private::bind(XSQLVAR &v, const QVariant &value, size_t &used)
{
    // Every value is sent as nullable, with an indicator and then the data, each 8-byte aligned in
    // inData. Offsets are stored instead of pointers because inData may still grow and move;
    // prepare() converts them afterwards.
    std::vector<char> &data = inData;
    const int type = v.sqltype & ~1;
    v.sqltype = ISC_SHORT(type | 1);
    auto place = [&](size_t size) {
        // Rounds up to a multiple of 8. With used at 10 and an 8-byte value, the value goes at 16
        // and used becomes 24.
        const size_t at = (used + 7) & ~size_t(7);
        used = at + size;
        if (data.size() < used)
            data.resize(used);
        return at;
    };
    const size_t indicator = place(sizeof(ISC_SHORT));
    store<ISC_SHORT>(data.data() + indicator, value.isNull() || !value.isValid() ? -1 : 0);
    if (value.isNull() || !value.isValid()) {
        // A null is sent as an empty VARCHAR whatever the column type; its indicator of -1 marks
        // it as null.
        v.sqltype = ISC_SHORT(SQL_VARYING | 1);
        v.sqllen = 0;
        const size_t at = place(2);
        store<short>(data.data() + at, 0);
        v.sqldata = reinterpret_cast<ISC_SCHAR *>(at);
        v.sqlind = reinterpret_cast<ISC_SHORT *>(indicator);
        return true;
    }
    size_t at = 0;
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        qint64 n = 0;
        // A scaled column takes the value times ten to the scale, rounded, so 7.25 at scale -2 is
        // sent as 725.
        if (v.sqlscale < 0)
            n = qRound64(value.toDouble() * powerOfTen(-v.sqlscale));
        else
            n = value.toLongLong();
        // Every integer width is sent as an 8-byte INT64, and the column's scale is left in place.
        v.sqltype = ISC_SHORT(SQL_INT64 | 1);
        v.sqllen = sizeof(qint64);
        at = place(sizeof(qint64));
        store<qint64>(data.data() + at, n);
        break;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Every floating type is sent as DOUBLE with scale 0.
        v.sqltype = ISC_SHORT(SQL_DOUBLE | 1);
        v.sqllen = sizeof(double);
        v.sqlscale = 0;
        at = place(sizeof(double));
        store<double>(data.data() + at, value.toDouble());
        break;
    case SQL_TYPE_DATE:
        v.sqllen = sizeof(ISC_DATE);
        at = place(sizeof(ISC_DATE));
        // Day count from Firebird's day zero. An invalid date is not refused; its indicator is set
        // to null afterwards.
        store<ISC_DATE>(data.data() + at, ISC_DATE(value.toDate().toJulianDay() - julianDayOfZero));
        if (!value.toDate().isValid())
            store<ISC_SHORT>(data.data() + indicator, -1);
        break;
    case SQL_TYPE_TIME:
        v.sqllen = sizeof(ISC_TIME);
        at = place(sizeof(ISC_TIME));
        // Firebird time counts tenths of milliseconds, so milliseconds are multiplied by 10.
        store<ISC_TIME>(data.data() + at, ISC_TIME(value.toTime().msecsSinceStartOfDay() * 10));
        if (!value.toTime().isValid())
            store<ISC_SHORT>(data.data() + indicator, -1);
        break;
    case SQL_TIMESTAMP: {
        const QDateTime dt = value.toDateTime();
        v.sqllen = sizeof(ISC_TIMESTAMP);
        at = place(sizeof(ISC_TIMESTAMP));
        ISC_TIMESTAMP ts;
        ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - julianDayOfZero);
        ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay() * 10);
        store<ISC_TIMESTAMP>(data.data() + at, ts);
        if (!dt.isValid())
            store<ISC_SHORT>(data.data() + indicator, -1);
        break;
    }
    case SQL_BOOLEAN:
        v.sqllen = 1;
        at = place(1);
        data[at] = value.toBool() ? 1 : 0;
        break;
    case SQL_TEXT:
    case SQL_VARYING: {
        // A QByteArray is sent as its raw bytes; any other value is sent as text in the
        // attachment's character set.
        const QByteArray text = value.userType() == QMetaType::QByteArray
                                    ? value.toByteArray()
                                    : encode(value.toString());
        // Longer values make bind() fail, and prepare() then gives up the whole cursor.
        if (text.size() > 32765)
            return false;
        v.sqltype = ISC_SHORT(SQL_VARYING | 1);
        v.sqllen = ISC_SHORT(text.size());
        at = place(size_t(text.size()) + 2);
        store<short>(data.data() + at, short(text.size()));
        std::memcpy(data.data() + at + 2, text.constData(), size_t(text.size()));
        break;
    }
    default:
        return false; // blobs and arrays: Qt's driver writes those
    }
    v.sqldata = reinterpret_cast<ISC_SCHAR *>(at);
    v.sqlind = reinterpret_cast<ISC_SHORT *>(indicator);
    return true;
}

// Returns null, and throws nothing, for anything it cannot run this way. That includes another
// driver, a closed connection, text that is not a SELECT or WITH, a ? in the text, or an unknown
// character set. It also includes a non-select statement, a parameter count that differs from the
// names, an unbindable value, an array column, and any API error.
std::unique_ptr<FirebirdCursor>
FirebirdCursor::prepare(const QSqlDatabase &db, const QString &sql,
                        const QList<QPair<QString, QVariant>> &bindings)
{
    if ((db.driverName() != QLatin1String("QIBASE") && db.driverName() != FirebirdDriver::Name) ||
        !db.isOpen() || !isSelect(sql))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle))
        return nullptr;
    QString text;
    QStringList names;
    if (!positionalSql(sql, &text, &names))
        return nullptr;

    // Any early return from here destroys Private. Its destructor frees whatever was opened so
    // far, or hands a leased statement back.
    auto d = std::make_unique<Private>();
    d->db = *static_cast<const isc_db_handle *>(handle.constData());
    // A zero handle means the driver holds no live attachment.
    if (!d->db)
        return nullptr;
    const QByteArray charset = connectionCharset(db);
    d->utf8 = charset == "UTF8" || charset == "UNICODE_FSS";
    if (!d->utf8) {
        d->decoder = QStringDecoder(decoderName(charset).toLatin1().constData());
        d->encoder = QStringEncoder(decoderName(charset).toLatin1().constData());
        if (!d->decoder.isValid() || !d->encoder.isValid())
            return nullptr;
    }
    // The statement text goes to the server in the attachment's character set.
    const QByteArray statement = d->utf8 ? text.toUtf8() : QByteArray(d->encoder.encode(text));

    // Room for 32 columns at first; describe reports the true count in sqld.
    d->out = allocate(d->outBuffer, 32);
    if (db.driverName() == FirebirdDriver::Name) {
        // The connection's read transaction and a statement it keeps: no round trip to start
        // one or to prepare a text read before.
        // Shared before anything can fail: a cursor given up ends neither of them.
        d->shared = db.driver();
        d->tr = FirebirdDriver::readTransaction(db.driver());
        // With no transaction, no lease is asked for. If stmt stays 0, closing hands nothing back.
        d->stmt = d->tr ? FirebirdDriver::leaseStatement(db.driver(), statement) : 0;
        if (!d->stmt)
            return nullptr;
        // The leased statement comes already prepared, so only its output is described.
        if (isc_dsql_describe(d->status, &d->stmt, SQL_DIALECT_V6, d->out))
            return nullptr;
    } else {
        // Read-only, read committed with record versions, and no waiting on locks.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_nowait};
        if (isc_start_transaction(d->status, &d->tr, 1, &d->db, short(sizeof tpb), tpb) ||
            isc_dsql_allocate_statement(d->status, &d->db, &d->stmt))
            return nullptr;
        // A length of 0 makes the server read the text up to its terminating zero, which
        // QByteArray provides.
        if (isc_dsql_prepare(d->status, &d->tr, &d->stmt, 0, statement.constData(),
                             SQL_DIALECT_V6, d->out))
            return nullptr;
    }
    // Asks which kind of statement was prepared. The reply holds the item code, a 2-byte length
    // read by isc_vax_integer, and then the value.
    const char items[] = {isc_info_sql_stmt_type};
    char info[16] = {};
    if (isc_dsql_sql_info(d->status, &d->stmt, sizeof items, items, sizeof info, info) ||
        info[0] != isc_info_sql_stmt_type)
        return nullptr;
    const int kind = isc_vax_integer(info + 3, short(isc_vax_integer(info + 1, 2)));
    // Anything the server does not class as a plain select is refused, even when its text began
    // with SELECT or WITH.
    if (kind != isc_info_sql_stmt_select)
        return nullptr;
    // More columns than the 32 first allowed, so the area is reallocated and described again.
    if (d->out->sqld > d->out->sqln) {
        const int count = d->out->sqld;
        d->out = allocate(d->outBuffer, count);
        if (isc_dsql_describe(d->status, &d->stmt, SQL_DIALECT_V6, d->out))
            return nullptr;
    }

    // Parameters, as the server described them.
    d->in = allocate(d->inBuffer, std::max(1, int(names.size())));
    if (isc_dsql_describe_bind(d->status, &d->stmt, SQL_DIALECT_V6, d->in) ||
        d->in->sqld != names.size())
        return nullptr;
    size_t used = 0;
    for (int i = 0; i < d->in->sqld; ++i) {
        // Parameters match names by position: the n-th ? takes the n-th name.
        if (!d->bind(d->in->sqlvar[i], boundValue(bindings, names[i]), used))
            return nullptr;
    }
    // Only now, with inData at its final size, are the stored offsets turned into pointers.
    for (int i = 0; i < d->in->sqld; ++i) {
        XSQLVAR &v = d->in->sqlvar[i];
        v.sqldata = d->inData.data() + reinterpret_cast<size_t>(v.sqldata);
        v.sqlind =
            reinterpret_cast<ISC_SHORT *>(d->inData.data() + reinterpret_cast<size_t>(v.sqlind));
    }

    // Room for a row.
    std::vector<Column> columns;
    size_t rowSize = 0;
    std::vector<size_t> offsets;
    for (int i = 0; i < d->out->sqld; ++i) {
        XSQLVAR &v = d->out->sqlvar[i];
        Column c;
        c.name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        c.source = QString::fromUtf8(v.sqlname, v.sqlname_length);
        c.type = fieldType(v);
        if (c.type == FieldType::Unknown)
            return nullptr; // arrays: Qt's driver reads those
        // Character length from byte length, at 4 bytes per UTF-8 character and 1 otherwise. A
        // VARCHAR(10) on a UTF8 attachment has sqllen 40 and size 10.
        const int bytesPerCharacter = d->utf8 ? 4 : 1;
        c.size = FieldTypes::isText(c.type) && c.type != FieldType::Memo
                     ? v.sqllen / bytesPerCharacter
                     : 0;
        // For every column, precision holds the byte length the server reported.
        c.precision = v.sqllen;
        columns.push_back(c);
        // VARCHAR data carries a 2-byte length before its characters.
        const size_t size = size_t(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        // Each value starts on 8 bytes and its indicator on 2. A first VARCHAR with sqllen 40
        // spans 0..41, its indicator sits at 42, and the next value starts at 48.
        rowSize = (rowSize + 7) & ~size_t(7);
        offsets.push_back(rowSize);
        rowSize += size;
        rowSize = (rowSize + 1) & ~size_t(1);
        offsets.push_back(rowSize);
        rowSize += sizeof(ISC_SHORT);
    }
    d->outRow.resize(rowSize + 8);
    for (int i = 0; i < d->out->sqld; ++i) {
        XSQLVAR &v = d->out->sqlvar[i];
        // Every column is marked nullable, so the server always fills the indicator that read()
        // and integer() check first.
        v.sqltype = ISC_SHORT(v.sqltype | 1);
        v.sqldata = d->outRow.data() + offsets[size_t(2 * i)];
        v.sqlind = reinterpret_cast<ISC_SHORT *>(d->outRow.data() + offsets[size_t(2 * i + 1)]);
    }
    std::unique_ptr<FirebirdCursor> cursor(new FirebirdCursor(std::move(d)));
    cursor->m_columns = std::move(columns);
    return cursor;
}

bool FirebirdCursor::execute()
{
    // A released cursor, or one whose handles were already ended, is not executed.
    if (d->released || !d->stmt)
        return false;
    if (isc_dsql_execute(d->status, &d->tr, &d->stmt, SQL_DIALECT_V6,
                         d->in->sqld > 0 ? d->in : nullptr)) {
        // A failed execute ends the handles, so no rows can be fetched after it.
        d->close();
        return false;
    }
    d->executed = true;
    return true;
}

// A column of the current row as an unscaled integer; a null or non-integer column reads 0.
qint64 FirebirdCursor::integer(int column) const
{
    const XSQLVAR &v = d->out->sqlvar[column];
    if (*v.sqlind < 0)
        return 0;
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
        return load<qint16>(v.sqldata);
    case SQL_LONG:
        return load<qint32>(v.sqldata);
    case SQL_INT64:
        return load<qint64>(v.sqldata);
    default:
        return 0;
    }
}

bool FirebirdCursor::next()
{
    // A row fetched ahead by fetchFirst() is still in the buffer, so it is handed out without
    // another fetch.
    if (d->held) {
        d->held = false;
        return true;
    }
    if (d->atEnd || d->released)
        return false;
    const ISC_STATUS result = isc_dsql_fetch(d->status, &d->stmt, SQL_DIALECT_V6, d->out);
    if (result == 0)
        return true;
    // A result of 100 ends the rows without recording an error; any other non-zero result records
    // one.
    if (result != 100) {
        char text[512];
        const ISC_STATUS *vector = d->status;
        QStringList parts;
        // fb_interpret walks the status vector one message at a time, and the messages are joined
        // with spaces.
        while (fb_interpret(text, sizeof text, &vector) > 0)
            parts << QString::fromLocal8Bit(text);
        d->error = parts.isEmpty() ? QStringLiteral("Firebird error %1").arg(result)
                                   : parts.join(QLatin1Char(' '));
    }
    d->atEnd = true;
    d->close(); // the end of the result or an error: nothing more to read
    return false;
}

// Fetches the first row ahead, so an error shows before any row is consumed. It answers false only
// when that fetch failed; it answers true for a row or for an empty result. Calling it again while
// the row is held fetches nothing.
bool FirebirdCursor::fetchFirst()
{
    if (d->held)
        return true;
    if (!next())
        return d->error.isEmpty(); // an empty result
    d->held = true;
    return true;
}

QString FirebirdCursor::error() const
{
    return d->error;
}

// Copies the current row into row `row` of the store. target maps each result column to a store
// column; negative entries are skipped, and result columns beyond target are ignored.
void FirebirdCursor::read(RecordStore &store, int row, const std::vector<int> &target)
{
    for (int i = 0; i < d->out->sqld && i < int(target.size()); ++i) {
        const int column = target[size_t(i)];
        if (column < 0)
            continue;
        const XSQLVAR &v = d->out->sqlvar[i];
        if (*v.sqlind < 0) {
            store.setNull(row, column);
            continue;
        }
        const char *data = v.sqldata;
        switch (v.sqltype & ~1) {
        case SQL_TEXT:
            // CHAR values are copied at their full declared length, trailing padding included.
            d->appendText(store, row, column, data, v.sqllen);
            break;
        case SQL_VARYING:
            d->appendText(store, row, column, data + 2, load<short>(data));
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            const int type = v.sqltype & ~1;
            const qint64 n = type == SQL_SHORT  ? load<qint16>(data)
                             : type == SQL_LONG ? load<qint32>(data)
                                                : load<qint64>(data);
            // Scaled integers become doubles, so 12345 at scale -2 is stored as 123.45.
            if (v.sqlscale < 0)
                store.setDouble(row, column, double(n) / powerOfTen(-v.sqlscale));
            else
                store.setInteger(row, column, n);
            break;
        }
        case SQL_FLOAT:
            store.setDouble(row, column, double(load<float>(data)));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            store.setDouble(row, column, load<double>(data));
            break;
        case SQL_TYPE_DATE:
            store.setJulianDay(row, column, load<ISC_DATE>(data) + julianDayOfZero);
            break;
        case SQL_TYPE_TIME:
            // Tenths of milliseconds become milliseconds, dropping the last digit.
            store.setMsecsOfDay(row, column, int(load<ISC_TIME>(data) / 10));
            break;
        case SQL_TIMESTAMP: {
            const auto ts = load<ISC_TIMESTAMP>(data);
            store.setDateTime(row, column, ts.timestamp_date + julianDayOfZero,
                              int(ts.timestamp_time / 10));
            break;
        }
        case SQL_BOOLEAN:
            // Booleans are stored as the integers 0 and 1.
            store.setInteger(row, column, data[0] != 0);
            break;
        case SQL_BLOB:
            // A blob that cannot be opened is stored as null; text blobs are stored as raw bytes
            // too.
            if (!d->readBlob(load<ISC_QUAD>(data)))
                store.setNull(row, column);
            else
                store.setBytes(row, column, d->blob.data(), qsizetype(d->blob.size()));
            break;
        default:
            store.setNull(row, column);
        }
    }
}
