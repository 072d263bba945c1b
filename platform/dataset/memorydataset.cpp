/*
 * Keeps the rows of a select in memory as a Qt table model. A RecordStore holds the records in the
 * order they arrived, and m_view lists the record numbers the filter accepts in the chosen order,
 * so each model row maps to a store record through m_view. Rows come lazily from a FirebirdCursor
 * when prepare() accepts the select, and otherwise from a forward-only QSqlQuery. fetchRows()
 * reads them chunk by chunk as a view scrolls (canFetchMore/fetchMore), or all at once when a
 * caller needs every row (ensureComplete). When a run field is set, rows wait in m_pending and
 * each run is reordered by its tie fields before it reaches the store. An order can go to the
 * server by reopening the cursor while the rows are unedited; otherwise sortView() sorts the view
 * in memory with keys it works out in advance.
 */
#include "platform/dataset/memorydataset.h"
#include "platform/sql/firebirddriver.h"

#include "platform/dataset/firebirdcursor.h"
#include "platform/dataset/serverorder.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>
#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

// One formatter shared by every dataset, set through setNumberFormatter(). The function-local
// static is built on first use. While it is empty, formatNumber() reads the mask itself.
MemoryDataset::NumberFormatter &numberFormatter()
{
    static MemoryDataset::NumberFormatter formatter;
    return formatter;
}

// The locale for collation and for number text: comma as the decimal separator and dot for
// grouping, so 1234.5 shows as "1234,5" when grouping is off.
QLocale brazil()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// An invalid variant (no value at all) counts as null, just like a null one, in comparisons,
// filters and display.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Codes are texts holding integers (spaces around, a minus, 1 to 18 digits): such texts
// compare by their value and come before the other texts. The server orders the same way
// (platform/dataset/serverorder.h).
bool integerText(QStringView text, qlonglong *number)
{
    // Trims spaces only, not tabs, so "  42 " reads as 42.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    const QStringView t = text.mid(first, last - first);
    // The leading minus is not counted as a digit, so "-" alone has 0 digits and is refused. With
    // at most 18 digits the value stays below 10^18, inside qlonglong's range, so toLongLong
    // cannot overflow.
    const qsizetype digits = t.startsWith(QLatin1Char('-')) ? t.size() - 1 : t.size();
    if (digits < 1 || digits > 18)
        return false;
    // Every character after the optional minus must be a digit, so "12a", "+5" and "1 2" are not
    // codes.
    for (qsizetype i = t.size() - digits; i < t.size(); ++i) {
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    *number = t.toLongLong(&ok);
    return ok;
}

// Texts order without their accents, as the database's collation does ("JOSE" and "JOSÉ"
// are equal keys and keep their order of arrival); case is ignored by the collator.
QString withoutAccents(const QString &text)
{
    // Pure ASCII text is returned unchanged, which skips the normalization for most values.
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    // Form D splits "É" into "E" plus a combining accent, and the next line drops the accent, so
    // "JOSÉ" becomes "JOSE".
    QString folded = text.normalized(QString::NormalizationForm_D);
    folded.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return folded;
}

// Returns -1, 0 or 1 using only operator<, so it fits numbers, dates and times alike. Values where
// neither is less than the other, two NaNs included, give 0.
template <typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Turns a filter pattern with '*' into a regular expression anchored at both ends. Each piece
// between stars is escaped and each star becomes ".*", so "AB*C" matches "ABC" and "ABXC" but not
// "XABC". Every other character, '?' included, matches only itself.
QRegularExpression wildcardPattern(const QString &pattern, bool caseInsensitive)
{
    QStringList pieces = pattern.split(QLatin1Char('*'));
    for (QString &piece : pieces)
        piece = QRegularExpression::escape(piece);
    // \A and \z tie the match to the whole text. DotMatchesEverything lets a star also cover line
    // breaks.
    QRegularExpression re(QStringLiteral("\\A") + pieces.join(QStringLiteral(".*")) +
                              QStringLiteral("\\z"),
                          QRegularExpression::DotMatchesEverythingOption);
    if (caseInsensitive)
        re.setPatternOptions(re.patternOptions() | QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Firebird gives text lengths in bytes of the connection's character set: four per
// character in UTF8, which Qt's driver uses unless the connection names another.
int bytesPerCharacter(const QSqlDriver *driver)
{
    // Finds the connection that uses this driver by comparing driver pointers; the first match
    // decides.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // false: looks the connection up without opening it.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driver() != driver)
            continue;
        // For drivers other than Firebird's, lengths are taken as characters (one per character).
        if (db.driverName() != QLatin1String("QIBASE") && db.driverName() != FirebirdDriver::Name)
            return 1;
        static const QRegularExpression ctype(QStringLiteral("ISC_DPB_LC_CTYPE\\s*=\\s*(\\w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = ctype.match(db.connectOptions());
        // When no ISC_DPB_LC_CTYPE option is given, the driver's UTF8 default applies: four bytes
        // per character.
        if (!m.hasMatch())
            return 4;
        const QString set = m.captured(1).toUpper();
        // Only UTF8 and UNICODE_FSS count four bytes; any other named set, such as WIN1252, counts
        // one.
        return set == QLatin1String("UTF8") || set == QLatin1String("UNICODE_FSS") ? 4 : 1;
    }
    // When no connection uses this driver, lengths are taken as they come.
    return 1;
}

// A field for a column of a Qt query, its text size in characters of the connection's set.
Field fieldOf(const QSqlField &column, int bytesPerCharacter)
{
    Field f;
    f.name = column.name();
    f.type = FieldTypes::fromSqlField(column);
    // Only text fields get a size. For example, a UTF8 column reported as 200 bytes gives 200 / 4
    // = 50 characters. A negative (unknown) length becomes 0.
    f.size = FieldTypes::isText(f.type) ? std::max(0, column.length()) / bytesPerCharacter : 0;
    // precision keeps the driver's raw length, which is bytes for a text column.
    f.precision = std::max(0, column.length());
    return f;
}

// A field for a column the Firebird client library described.
Field fieldOf(const FirebirdCursor::Column &column)
{
    // The client library already gives size in characters and precision in bytes, so the values
    // pass through unchanged.
    Field f;
    f.name = column.name;
    f.type = column.type;
    f.size = column.size;
    f.precision = column.precision;
    return f;
}

} // namespace

MemoryDataset::MemoryDataset(QObject *parent)
    : QAbstractTableModel(parent), m_collator(std::make_unique<QCollator>(brazil()))
{
    // The collator ignores case, and withoutAccents() removes accents before the collator sees a
    // text, so "jose" and "JOSÉ" compare as equal keys.
    m_collator->setCaseSensitivity(Qt::CaseInsensitive);
}

MemoryDataset::~MemoryDataset() = default;

// ---- Structure

int MemoryDataset::fieldIndex(const QString &name) const
{
    // Matches the trimmed name, ignoring case. Of two fields with the same name, the first wins;
    // -1 means no field has the name.
    const QString wanted = name.trimmed();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QStringList MemoryDataset::fieldNames() const
{
    QStringList names;
    for (const Field &f : m_fields)
        names << f.name;
    return names;
}

void MemoryDataset::addField(const Field &field)
{
    // The new field always goes last, so the store column, the calc function slot and the cursor
    // map grow in step with m_fields at the same index.
    const int column = int(m_fields.size());
    beginInsertColumns({}, column, column);
    m_fields.push_back(field);
    m_calc.emplace_back();
    m_defaultFields = false; // a field of its own: the structure is the dataset's now
    addStoreColumn(field);
    // -1: a field added by hand reads no query column until the next open maps the columns again.
    m_cursorColumn.push_back(-1);
    endInsertColumns();
    // Run, tie, sort and filter names may name this field now, so their indexes are looked up
    // again.
    resolveNames();
}

void MemoryDataset::addField(const QString &name, FieldType type, int size, FieldKind kind)
{
    Field f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.kind = kind;
    addField(f);
}

void MemoryDataset::clearFields()
{
    // Closes first so that no cursor reads into columns that are about to go. Fields, calc
    // functions and store columns then go in one model reset.
    close();
    beginResetModel();
    m_fields.clear();
    m_calc.clear();
    m_cursorColumn.clear();
    m_store.clearColumns();
    resolveNames();
    endResetModel();
}

void MemoryDataset::addStoreColumn(const Field &field)
{
    // The flag tells the store whether the field is of kind Data. Every field gets a store column
    // either way, so store column indexes always equal field indexes.
    m_store.addColumn(field.type, field.kind == FieldKind::Data);
}

void MemoryDataset::setCalcFunction(const QString &field, CalcFunction function)
{
    // An unknown field name is silently ignored.
    const int i = fieldIndex(field);
    if (i >= 0)
        m_calc[size_t(i)] = std::move(function);
}

void MemoryDataset::setDisplayFormat(int field, const QString &displayFormat,
                                     const QString &editFormat)
{
    // at() throws std::out_of_range for a field index out of range.
    m_fields.at(size_t(field)).displayFormat = displayFormat;
    m_fields.at(size_t(field)).editFormat = editFormat;
    // Only the shown text changes, so every row of the column is repainted and nothing is sorted
    // again.
    if (!m_view.empty())
        emit dataChanged(index(0, field), index(int(m_view.size()) - 1, field));
}

void MemoryDataset::setDisplayLabel(int field, const QString &label)
{
    m_fields.at(size_t(field)).displayLabel = label;
    emit headerDataChanged(Qt::Horizontal, field, field);
}

void MemoryDataset::setFieldReadOnly(int field, bool readOnly)
{
    m_fields.at(size_t(field)).readOnly = readOnly;
}

void MemoryDataset::setFieldKind(int field, FieldKind kind)
{
    Field &f = m_fields.at(size_t(field));
    f.kind = kind;
    // The store column keeps its place but changes whether its values are stored. A field that
    // stops being Data no longer reads any query column.
    m_store.setColumnType(field, f.type, kind == FieldKind::Data);
    if (kind != FieldKind::Data && field < int(m_cursorColumn.size()))
        m_cursorColumn[size_t(field)] = -1;
    if (!m_view.empty())
        emit dataChanged(index(0, field), index(int(m_view.size()) - 1, field));
}

// ---- State

void MemoryDataset::open()
{
    // Gives an empty dataset with the current fields and no cursor, ready for appendRecord(). When
    // the dataset is already open it does nothing, so the loaded rows stay.
    if (m_open)
        return;
    beginResetModel();
    m_store.clearRows();
    m_view.clear();
    endCursor();
    // With no select, canReopen() is false, so any order is made in memory.
    m_sql.clear();
    m_serverOrdered = false;
    m_changed = false;
    m_open = true;
    m_current = -1;
    endResetModel();
    emit opened();
}

void MemoryDataset::open(QSqlQuery &&query)
{
    // Closes first: default fields of an earlier result go, while fields set by hand stay.
    close();
    beginResetModel();
    // The connection's driver reads the record from the statement's description.
    std::vector<Field> columns;
    const QSqlRecord record = query.record();
    const int bytes = bytesPerCharacter(query.driver());
    for (int c = 0; c < record.count(); ++c)
        columns.push_back(fieldOf(record.field(c), bytes));
    // A dataset without fields of its own takes every column of the result as a field. close()
    // drops these again, as m_defaultFields marks them.
    if (m_fields.empty()) {
        for (const Field &f : columns) {
            m_fields.push_back(f);
            m_calc.emplace_back();
            addStoreColumn(f);
        }
        m_defaultFields = true;
    }
    // Each Data field reads the first column whose name matches its own, ignoring case. Fields
    // without such a column keep -1 and are not set from the query.
    m_cursorColumn.assign(m_fields.size(), -1);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].kind != FieldKind::Data)
            continue;
        for (size_t c = 0; c < columns.size() && m_cursorColumn[i] < 0; ++c) {
            if (columns[c].name.compare(m_fields[i].name, Qt::CaseInsensitive) == 0)
                m_cursorColumn[i] = int(c);
        }
    }
    resolveNames();
    // The pending and spare stores need the same columns as the store before any run is fetched.
    preparePending();
    m_query = std::make_unique<QSqlQuery>(std::move(query));
    m_open = true;
    m_changed = false;
    m_serverOrdered = false;
    // With an order chosen, every row must be in memory before the sort, so the loop reads until
    // the cursor ends. Otherwise only the first chunk comes now and the rest comes through
    // fetchMore().
    if (orderActive()) {
        while (cursorOpen())
            fetchRows(1 << 20);
    } else {
        fetchRows(m_fetchChunk);
    }
    // The view is built after fetching: the filter picks the records, then sortView() orders them.
    m_view.clear();
    for (int r = 0; r < m_store.rowCount(); ++r) {
        if (accepts(r))
            m_view.push_back(r);
    }
    sortView();
    // The first row becomes current, or -1 when the result is empty.
    m_current = m_view.empty() ? -1 : 0;
    endResetModel();
    emit opened();
    emit currentRowChanged(m_current);
}

bool MemoryDataset::open(const QSqlDatabase &db, const QString &sql,
                         const QList<QPair<QString, QVariant>> &bindings)
{
    close();
    m_lastError.clear();
    m_lastSql = sql;
    // The Firebird cursor is tried first. When prepare() gives no cursor, or execution fails, the
    // select goes through Qt's query further down.
    if (std::unique_ptr<FirebirdCursor> plain = FirebirdCursor::prepare(db, sql, bindings)) {
        beginResetModel();
        const std::vector<FirebirdCursor::Column> &columns = plain->columns();
        if (m_fields.empty()) {
            for (const FirebirdCursor::Column &c : columns) {
                const Field f = fieldOf(c);
                m_fields.push_back(f);
                m_calc.emplace_back();
                addStoreColumn(f);
            }
            m_defaultFields = true;
        }
        // The native cursor's column mapping is built later by mapNativeColumns(); m_cursorColumn
        // only serves Qt's query.
        m_cursorColumn.assign(m_fields.size(), -1);
        m_db = db;
        m_sql = sql;
        m_bindings = bindings;
        // The result's column names, source columns, types and sizes are kept so that
        // orderedCursor() can build an ordered select later.
        m_queryColumns.clear();
        m_querySources.clear();
        m_queryTypes.clear();
        m_querySizes.clear();
        for (const FirebirdCursor::Column &c : columns) {
            m_queryColumns << c.name;
            m_querySources << c.source;
            m_queryTypes.push_back(c.type);
            m_querySizes.push_back(c.size);
        }
        resolveNames();
        m_changed = false;
        m_serverOrdered = false;
        // An order chosen before: the server gives the rows in it, still lazily.
        if (orderActive()) {
            // With an order chosen before opening, the server is asked for the rows in that order.
            // m_chunks receives the state when a chunked select is used.
            m_native = orderedCursor(&m_chunks);
            m_serverOrdered = m_native != nullptr;
        }
        // With no order and with run parts set, the first part of the result runs instead of the
        // whole select.
        if (!m_native && !orderActive() && m_runParts) {
            m_native = partCursor(nullptr, &m_part);
            if (m_native)
                m_lastSql = m_runParts->sql;
        }
        bool refused = false;
        // The plain statement runs only when no ordered or part cursor was made. Its first row is
        // read now, so an error the server raises only while fetching shows up here.
        if (!m_native && plain->execute()) {
            if (plain->fetchFirst()) {
                m_native = std::move(plain);
            } else {
                // Refused while fetching: Qt's driver would see an empty result instead.
                m_lastError = plain->error();
                refused = true;
            }
        }
        if (m_native) {
            mapNativeColumns();
            preparePending();
            m_open = true;
            // Ordered, but not by the server: every row is read, then sorted in memory. Otherwise
            // one chunk comes now and the rest lazily.
            if (orderActive() && !m_serverOrdered) {
                while (cursorOpen())
                    fetchRows(1 << 20);
            } else {
                fetchRows(m_fetchChunk);
            }
            for (int r = 0; r < m_store.rowCount(); ++r) {
                if (accepts(r))
                    m_view.push_back(r);
            }
            // Rows the server ordered are not sorted again.
            if (!m_serverOrdered)
                sortView();
            m_current = m_view.empty() ? -1 : 0;
            endResetModel();
            emit opened();
            emit currentRowChanged(m_current);
            return true;
        }
        // The server refused to run it: Qt's driver tries and reports in its own words.
        m_sql.clear();
        // Default fields taken from this select are dropped, so that Qt's query can set its own in
        // open().
        if (m_defaultFields) {
            m_fields.clear();
            m_calc.clear();
            m_store.clearColumns();
            m_defaultFields = false;
        }
        m_cursorColumn.assign(m_fields.size(), -1);
        resolveNames();
        endResetModel();
        // A refusal during the first fetch returns false with the server's message, and Qt's
        // driver is not tried.
        if (refused)
            return false;
    }
    // Reached when prepare() gave no cursor or execute() failed. Qt's driver prepares the select,
    // binds each named value, runs it and opens on the result.
    QSqlQuery query(db);
    // Forward only: the rows are read once into the store, so Qt need not keep the rows it has
    // already passed.
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        m_lastError = query.lastError().text();
        return false;
    }
    for (const auto &binding : bindings)
        query.bindValue(binding.first, binding.second);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    open(std::move(query));
    return true;
}

bool MemoryDataset::describe(const QSqlDatabase &db, const QString &sql)
{
    // The fields come only from the select's description: no row is read and the dataset stays
    // closed.
    clearFields();
    m_lastError.clear();
    m_lastSql = sql;
    std::vector<Field> fields;
    if (const std::unique_ptr<FirebirdCursor> c = FirebirdCursor::prepare(db, sql, {})) {
        for (const FirebirdCursor::Column &column : c->columns())
            fields.push_back(fieldOf(column));
    } else {
        // Other drivers describe a prepared select too, without running it.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            m_lastError = query.lastError().text();
            return false;
        }
        const QSqlRecord columns = query.record();
        const int bytes = bytesPerCharacter(query.driver());
        for (int c = 0; c < columns.count(); ++c)
            fields.push_back(fieldOf(columns.field(c), bytes));
    }
    // Added through addField(), so the fields count as the dataset's own (m_defaultFields false)
    // and survive close().
    for (const Field &f : fields)
        addField(f);
    return true;
}

void MemoryDataset::close()
{
    // Nothing to undo (closed, no cursor, no rows and no default fields), so there is no reset and
    // no closed() signal.
    if (!m_open && !cursorOpen() && m_store.rowCount() == 0 && !m_defaultFields)
        return;
    beginResetModel();
    m_store.clearRows();
    m_pending.clearRows();
    m_view.clear();
    endCursor();
    m_sql.clear();
    m_db = QSqlDatabase(); // holds no connection a module is about to remove
    m_serverOrdered = false;
    m_open = false;
    m_current = -1;
    // Fields taken from the last result go with it; fields set by hand stay for the next open().
    if (m_defaultFields) {
        m_fields.clear();
        m_calc.clear();
        m_cursorColumn.clear();
        m_store.clearColumns();
        m_defaultFields = false;
        resolveNames();
    }
    endResetModel();
    emit closed();
}

void MemoryDataset::endCursor()
{
    // Drops whichever source is open (Qt query, native cursor, chunk state and part), so no more
    // rows arrive.
    m_query.reset();
    m_native.reset(); // commits its transaction
    m_nativeTarget.clear();
    m_chunks = {};
    m_part.reset();
}

void MemoryDataset::setRunOrder(const QString &field, const QStringList &ties)
{
    // The run field groups arriving rows, and rows of one run are reordered by the tie fields (see
    // flushRun). The names are resolved now and again whenever the fields change.
    m_runName = field.trimmed();
    m_tieNames = ties;
    resolveNames();
}

void MemoryDataset::mapNativeColumns()
{
    // m_nativeTarget is indexed by cursor column and holds the field that column fills (-1 for
    // none). Each Data field takes the first column with its name, and a column that is already
    // claimed keeps the first field that claimed it.
    const std::vector<FirebirdCursor::Column> &columns = m_native->columns();
    m_nativeTarget.assign(columns.size(), -1);
    for (size_t f = 0; f < m_fields.size(); ++f) {
        if (m_fields[f].kind != FieldKind::Data)
            continue;
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].name.compare(m_fields[f].name, Qt::CaseInsensitive) == 0) {
                if (m_nativeTarget[c] < 0)
                    m_nativeTarget[c] = int(f);
                break;
            }
        }
    }
}

// Appends one row of the open cursor to `target` (the store or the pending runs) and returns true.
// Returns false at the end of the rows, on an error, or when the next part switches between runs
// and plain order.
bool MemoryDataset::readCursorRow(RecordStore &target)
{
    if (m_native) {
        // When one statement ends, the next chunk or the next part opens before giving up, so
        // chunks and parts read as one result. An error ends the cursor without trying them.
        while (!m_native->next()) {
            if (!m_native->error().isEmpty())
                m_lastError = m_native->error(); // the rows read so far stay
            else if (nextChunk())
                continue;
            else if (const bool runs = ordersRuns(); nextPart()) {
                if (ordersRuns() != runs)
                    return false; // the next part's rows go another way: see fetchRows
                continue;
            }
            endCursor(); // end of the result: release the cursor and its transaction
            return false;
        }
        // appendRow() adds an empty record at the end, and read() fills its mapped columns.
        m_native->read(target, target.appendRow(), m_nativeTarget);
        return true;
    }
    if (m_query) {
        if (!m_query->next()) {
            endCursor();
            return false;
        }
        // Qt's rows are copied value by value through m_cursorColumn; fields with no column are
        // not set.
        const int record = target.appendRow();
        for (size_t f = 0; f < m_fields.size(); ++f) {
            if (m_cursorColumn[f] >= 0)
                target.setValue(record, int(f), m_query->value(m_cursorColumn[f]));
        }
        return true;
    }
    return false;
}

void MemoryDataset::arrive(int record)
{
    // Hands each record that reached the store to the arrival callback, in store order. Without a
    // callback nothing happens.
    if (m_arrival) {
        ArrivingRecord arriving(&m_store, record);
        m_arrival(arriving);
    }
}

// Reads up to `limit` rows and returns how many reached the store. In runs mode, fetched counts
// whole flushed runs, so one call can return more than `limit` when a run is long.
int MemoryDataset::fetchRows(int limit)
{
    int fetched = 0;
    // Parts of the rows may come in order or in runs: each goes its way.
    for (bool runs = ordersRuns();; runs = ordersRuns()) {
        if (!runs) {
            while (fetched < limit && readCursorRow(m_store)) {
                arrive(m_store.rowCount() - 1);
                ++fetched;
            }
        } else {
            // A run is shown once the first row of the next one came (or the rows ended).
            while (fetched < limit) {
                // At the end of the rows, or on a change of mode, whatever is still pending is one
                // whole run and goes in.
                if (!readCursorRow(m_pending)) {
                    fetched += flushRun(m_pending.rowCount());
                    break;
                }
                const int last = m_pending.rowCount() - 1;
                // A row from a new run has come, so the rows before it are flushed. For example,
                // pending A, A, B gives last = 2 and sameRun(0, 2) false, so flushRun(2) moves
                // both A rows and B stays pending.
                if (last > 0 && !sameRun(0, last))
                    fetched += flushRun(last);
            }
        }
        // The outer loop repeats only when the mode changed, the cursor is still open and rows are
        // still wanted.
        if (fetched >= limit || !cursorOpen() || runs == ordersRuns())
            break;
    }
    if (fetched > 0 && !cursorOpen())
        m_store.squeeze(); // every row is in: no room kept for more
    return fetched;
}

void MemoryDataset::preparePending()
{
    // The pending and spare stores mirror the fields' columns, so flushRun() can copy rows across
    // by the same indexes. It is called whenever a new cursor starts.
    for (RecordStore *s : {&m_pending, &m_spare}) {
        s->clearColumns();
        for (const Field &f : m_fields)
            s->addColumn(f.type, f.kind == FieldKind::Data);
    }
}

bool MemoryDataset::sameRun(int a, int b) const
{
    // Compares pending rows a and b on the run field. Two nulls are one run, while a null and a
    // value are not.
    const int f = m_runField;
    const bool nullA = m_pending.isNull(a, f), nullB = m_pending.isNull(b, f);
    if (nullA || nullB)
        return nullA == nullB;
    const FieldType type = m_fields[size_t(f)].type;
    // Integers, dates and booleans compare through the store's integer form. Anything else goes
    // through compareValues, so "jose" and "JOSÉ" are one run.
    if (FieldTypes::isInteger(type) || FieldTypes::isDate(type) || type == FieldType::Boolean)
        return m_pending.integer(a, f) == m_pending.integer(b, f);
    return compareValues(m_pending.value(a, f), m_pending.value(b, f), type) == 0;
}

int MemoryDataset::appendFetched(int limit)
{
    // Fetches more rows and adds the accepted ones at the end of the view, without sorting again.
    // It returns how many rows joined the view, not how many were fetched.
    if (!cursorOpen())
        return 0;
    const int first = m_store.rowCount();
    fetchRows(limit);
    std::vector<int> added;
    for (int r = first; r < m_store.rowCount(); ++r) {
        if (accepts(r))
            added.push_back(r);
    }
    if (added.empty())
        return 0;
    const int row = int(m_view.size());
    beginInsertRows({}, row, row + int(added.size()) - 1);
    m_view.insert(m_view.end(), added.begin(), added.end());
    endInsertRows();
    // The first row shown after an empty view becomes current.
    if (m_current < 0) {
        m_current = 0;
        emit currentRowChanged(m_current);
    }
    return int(added.size());
}

void MemoryDataset::fetchAll()
{
    // Repeats until the cursor ends. With INT_MAX as the limit, one call normally reads
    // everything.
    while (cursorOpen())
        appendFetched(INT_MAX);
}

void MemoryDataset::ensureComplete()
{
    // Called before anything that needs every row: counting, locate, appending, and sorting in
    // memory.
    fetchAll();
}

bool MemoryDataset::canFetchMore(const QModelIndex &parent) const
{
    // Qt's views ask this to learn whether more rows exist. Only the top level has rows.
    return !parent.isValid() && cursorOpen();
}

void MemoryDataset::fetchMore(const QModelIndex &parent)
{
    // One chunk per call, as a view scrolls near its end.
    if (!parent.isValid())
        appendFetched(m_fetchChunk);
}

qint64 MemoryDataset::memoryBytes() const
{
    // Counts the view's capacity rather than its size, since the capacity is what is allocated.
    return m_store.memoryBytes() + m_pending.memoryBytes() + m_spare.memoryBytes() +
           qint64(m_view.capacity() * sizeof(int));
}

// ---- Rows

int MemoryDataset::recordCount()
{
    // Reads every row first, so the count covers the whole result.
    ensureComplete();
    return int(m_view.size());
}

bool MemoryDataset::isEmpty()
{
    // Reads only until one row shows, not the whole result.
    return !hasAtLeast(1);
}

bool MemoryDataset::hasAtLeast(int rows)
{
    // Fetches chunk by chunk until the view holds `rows` rows or the cursor ends. Records the
    // filter refuses do not count.
    while (int(m_view.size()) < rows && cursorOpen())
        fetchMore({});
    return int(m_view.size()) >= rows;
}

QVariant MemoryDataset::recordValue(int record, int field) const
{
    // Takes a store record number, not a view row. A record or field out of range gives an invalid
    // QVariant.
    if (record < 0 || record >= m_store.rowCount() || field < 0 || field >= int(m_fields.size()))
        return {};
    // Fields of other kinds are computed on every read by their calc function. It can look up only
    // Data fields of the same record by name; any other name reads as invalid.
    if (m_fields[size_t(field)].kind != FieldKind::Data) {
        const CalcFunction &calc = m_calc[size_t(field)];
        if (!calc)
            return {};
        return calc([this, record](const QString &name) {
            const int f = fieldIndex(name);
            return f >= 0 && m_fields[size_t(f)].kind == FieldKind::Data ? m_store.value(record, f)
                                                                         : QVariant();
        });
    }
    return m_store.value(record, field);
}

QVariant MemoryDataset::value(int row, int field) const
{
    // The view row is turned into a store record through m_view.
    if (row < 0 || row >= int(m_view.size()))
        return {};
    return recordValue(m_view[size_t(row)], field);
}

QVariant MemoryDataset::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

void MemoryDataset::setValue(int row, int field, const QVariant &value)
{
    // Rows or fields out of range are ignored, and so are writes to fields that are not Data.
    if (row < 0 || row >= int(m_view.size()) || field < 0 || field >= int(m_fields.size()))
        return;
    const Field &f = m_fields[size_t(field)];
    if (f.kind != FieldKind::Data)
        return;
    m_store.setValue(m_view[size_t(row)], field, value);
    // m_changed stops canReopen(), since reloading the rows from the server would drop this edit.
    m_changed = true;
    // Changing a sort field, or a condition field while filtering, can move or hide the row, so
    // the whole view is rebuilt. Otherwise only this row repaints.
    if (fieldAffectsView(field)) {
        rebuildView();
        return;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void MemoryDataset::setValue(int row, const QString &field, const QVariant &value)
{
    setValue(row, fieldIndex(field), value);
}

int MemoryDataset::appendRecord(const QVariantList &values)
{
    // A closed dataset is first opened empty.
    if (!m_open)
        open();
    // Every row is read first, so the new record comes after all fetched ones and the view
    // position below takes all of them into account.
    ensureComplete();
    const int r = m_store.appendRow();
    // Values fill fields by position. Extra values are ignored, and fields without a value are not
    // set.
    for (size_t f = 0; f < m_fields.size() && f < size_t(values.size()); ++f)
        m_store.setValue(r, int(f), values[qsizetype(f)]);
    m_changed = true;
    // Returns -1 when the active filter hides the new record; the record stays in the store
    // anyway.
    if (!accepts(r))
        return -1;
    auto at = m_view.end();
    // With an order, upper_bound places it after every row with an equal key, as a stable sort
    // would. Without an order it goes last.
    if (orderActive())
        at = std::upper_bound(m_view.begin(), m_view.end(), r,
                              [this](int a, int b) { return lessThan(a, b); });
    const int row = int(at - m_view.begin());
    beginInsertRows({}, row, row);
    m_view.insert(at, r);
    endInsertRows();
    // Told even when the number stays: the row under it is the new record now, and a view
    // that followed the old record down must come back to it.
    m_current = row;
    emit currentRowChanged(m_current);
    return row;
}

void MemoryDataset::appendRecords(const QList<QVariantList> &records, int current)
{
    // An empty list changes nothing.
    if (records.isEmpty())
        return;
    if (!m_open)
        open();
    ensureComplete();
    // One model reset covers the whole batch instead of one row insert per record.
    beginResetModel();
    for (const QVariantList &values : records) {
        const int r = m_store.appendRow();
        for (size_t f = 0; f < m_fields.size() && f < size_t(values.size()); ++f)
            m_store.setValue(r, int(f), values[qsizetype(f)]);
        if (accepts(r))
            m_view.push_back(r);
    }
    m_changed = true;
    // Stable: rows of equal keys keep the order they came in, as one by one.
    sortView();
    // `current` is clamped to the view: -5 gives 0, and 99 on 10 rows gives 9.
    m_current = m_view.empty() ? -1 : std::clamp(current, 0, int(m_view.size()) - 1);
    endResetModel();
    emit currentRowChanged(m_current);
}

void MemoryDataset::removeRecord(int row)
{
    if (row < 0 || row >= int(m_view.size()))
        return;
    const int record = m_view[size_t(row)];
    // The current record stays current when another row goes; when it goes itself, the
    // next one takes its place (the last one at the end).
    int current = m_current;
    // For example, current 5 with row 2 removed becomes 4. Current 5 with row 5 removed stays 5,
    // which now shows the following record.
    if (current > row)
        --current;
    beginRemoveRows({}, row, row);
    m_view.erase(m_view.begin() + row);
    // The store closes the gap, so every record number above the removed one drops by one in the
    // view.
    m_store.removeRow(record);
    m_changed = true;
    for (int &r : m_view) {
        if (r > record)
            --r;
    }
    endRemoveRows();
    // Past the end of the view it falls back to the last row, and an emptied view gives -1.
    m_current = std::min(current, int(m_view.size()) - 1);
    emit currentRowChanged(m_current);
}

void MemoryDataset::clearRecords()
{
    // Drops the rows and the cursor but keeps the fields and the open state, so no more rows are
    // fetched.
    beginResetModel();
    m_store.clearRows();
    m_pending.clearRows();
    m_view.clear();
    endCursor();
    m_current = -1;
    endResetModel();
    emit currentRowChanged(m_current);
}

void MemoryDataset::setCurrentRow(int row)
{
    // Clamped to the view, and any row on an empty view gives -1. The signal is sent only on a
    // real change.
    const int bounded = m_view.empty() ? -1 : std::clamp(row, 0, int(m_view.size()) - 1);
    if (bounded == m_current)
        return;
    m_current = bounded;
    emit currentRowChanged(m_current);
}

QString MemoryDataset::displayText(int row, int field) const
{
    const QVariant v = value(row, field);
    if (isNull(v))
        return {};
    const Field &f = m_fields[size_t(field)];
    if (FieldTypes::isNumeric(f.type)) {
        // A display format wins, and it is applied to the value as a double.
        if (!f.displayFormat.isEmpty())
            return formatNumber(f.displayFormat, v.toDouble());
        // Integers without a format show plain digits with no grouping.
        if (FieldTypes::isInteger(f.type))
            return QString::number(v.toLongLong());
        // Decimals use the comma, no grouping and the shortest exact digits, so 1234.5 shows as
        // "1234,5".
        QLocale locale = brazil();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    switch (f.type) {
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case FieldType::DateTime:
    case FieldType::TimeStamp: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows as a date only.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

// ---- Sorting

void MemoryDataset::addIndex(const QString &name, const QString &fields, bool descending)
{
    // A name that already exists (ignoring case) is replaced in place, and fields are separated by
    // ';'. Defining an index does not apply it; setIndexName() does.
    for (Index &existing : m_indexes) {
        if (existing.name.compare(name, Qt::CaseInsensitive) == 0) {
            existing.fields = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            existing.descending = descending;
            return;
        }
    }
    m_indexes.append(Index{name, fields.split(QLatin1Char(';'), Qt::SkipEmptyParts), descending});
}

void MemoryDataset::clearIndexes()
{
    m_indexes.clear();
    // Only an order chosen by index name is dropped; an order set by field names stays.
    if (!m_indexName.isEmpty()) {
        m_indexName.clear();
        setOrder({}, {});
    }
}

bool MemoryDataset::setIndexFieldNames(const QString &fields)
{
    QStringList names;
    for (const QString &name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Any name hasField() refuses rejects the whole list and leaves the order as it was.
        if (!hasField(name))
            return false;
        names << name.trimmed();
    }
    // Ordering by field names and by index name exclude each other, and every field here sorts
    // ascending.
    m_indexName.clear();
    m_indexFieldNames = names.join(QLatin1Char(';'));
    setOrder(names, std::vector<bool>(size_t(names.size()), false));
    return true;
}

bool MemoryDataset::setIndexName(const QString &name)
{
    // An empty name drops any order.
    if (name.trimmed().isEmpty()) {
        m_indexName.clear();
        m_indexFieldNames.clear();
        setOrder({}, {});
        return true;
    }
    for (const Index &index : std::as_const(m_indexes)) {
        if (index.name.compare(name.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        m_indexName = index.name;
        m_indexFieldNames.clear();
        // Every field of the index takes the index's single direction.
        setOrder(index.fields, std::vector<bool>(size_t(index.fields.size()), index.descending));
        return true;
    }
    return false;
}

void MemoryDataset::setOrder(const QStringList &fields, const std::vector<bool> &descending)
{
    m_sortNames = fields;
    m_sortDescending = descending;
    resolveNames();
    // Rows still pending (or rows the server ordered): the server orders them again, and
    // they keep arriving as the view scrolls.
    if (canReopen() && (orderActive() ? cursorOpen() : m_serverOrdered) && reopen(orderActive()))
        return;
    // Otherwise the order is made in memory, which needs every row. An empty order just rebuilds
    // the view in store order.
    if (orderActive())
        ensureComplete();
    rebuildView();
}

bool MemoryDataset::canReopen() const
{
    // Rows can be reloaded from the server only when the dataset was opened from SQL through the
    // native cursor (only that path sets m_sql) and no row has been edited.
    return m_open && !m_sql.isEmpty() && !m_changed;
}

std::unique_ptr<FirebirdCursor> MemoryDataset::running(const QString &sql,
                                                       const QList<QPair<QString, QVariant>> &bindings,
                                                       QString *error) const
{
    // Prepares, executes and reads the first row. Any failure gives null and, when asked, the
    // reason: the server's message, or Qt's words when prepare() gave no cursor.
    std::unique_ptr<FirebirdCursor> cursor = FirebirdCursor::prepare(m_db, sql, bindings);
    if (cursor && cursor->execute() && cursor->fetchFirst())
        return cursor;
    if (error)
        *error = cursor ? cursor->error() : FirebirdCursor::refusal(m_db, sql, bindings);
    return nullptr;
}

std::unique_ptr<FirebirdCursor> MemoryDataset::chunkCursor(ChunkState &chunks, QString *error)
{
    // Runs the chunked select with the bindings of the next chunk number. The count advances even
    // when that chunk fails.
    const int chunk = chunks.next++;
    return running(chunks.select.sql, chunks.select.bindings(chunk), error);
}

bool MemoryDataset::nextChunk()
{
    // false once every chunk of the select has been run.
    if (m_chunks.next >= m_chunks.select.chunks)
        return false;
    m_native.reset(); // its statement serves the next chunk
    m_native = chunkCursor(m_chunks, &m_lastError); // the rows read so far stay
    return m_native != nullptr;
}

std::unique_ptr<FirebirdCursor>
MemoryDataset::partCursor(const RunPart *previous, std::optional<RunPart> *part, QString *error)
{
    QString failed;
    // Asks the run parts for the part after `previous` (null for the first). A part with an empty
    // `rest` runs the full select with its own bindings.
    std::optional<RunPart> next = m_runParts->next(m_db, previous, &failed);
    if (!next) {
        if (error && !failed.isEmpty())
            *error = failed;
        return nullptr;
    }
    std::unique_ptr<FirebirdCursor> cursor =
        running(next->rest.isEmpty() ? m_runParts->sql : next->rest, next->bindings, error);
    // *part changes only when the new part's cursor runs, so a failure keeps the previous part.
    if (cursor)
        *part = std::move(next);
    return cursor;
}

bool MemoryDataset::nextPart()
{
    if (!m_part || !m_runParts)
        return false;
    // Copied so that `previous` stays valid while partCursor() writes a new part into m_part.
    const RunPart previous = *m_part;
    m_native.reset();                                        // its statement serves the next run
    m_native = partCursor(&previous, &m_part, &m_lastError); // the rows read so far stay
    return m_native != nullptr;
}

std::unique_ptr<FirebirdCursor> MemoryDataset::naturalCursor(std::optional<RunPart> *part)
{
    // The rows in their natural order: the first run part when parts exist and it runs, else the
    // plain select. m_lastSql records which one ran.
    if (m_runParts) {
        if (std::unique_ptr<FirebirdCursor> cursor = partCursor(nullptr, part)) {
            m_lastSql = m_runParts->sql;
            return cursor;
        }
    }
    std::unique_ptr<FirebirdCursor> cursor = running(m_sql, m_bindings);
    if (cursor)
        m_lastSql = m_sql;
    return cursor;
}

std::unique_ptr<FirebirdCursor> MemoryDataset::orderedCursor(ChunkState *chunks)
{
    // Builds the server's sort keys from the chosen order, then tries a chunked select, the
    // owner's select and a select ServerOrder builds, in that order. Null means the order is made
    // in memory.
    QList<ServerOrder::Key> keys;
    // The key of field `f`; false when the server cannot order by it.
    const auto key = [&](int f, bool descending) {
        // A field that is not Data has no column on the server, so the server cannot order by it.
        if (m_fields[size_t(f)].kind != FieldKind::Data)
            return false;
        int column = -1;
        for (int c = 0; c < m_queryColumns.size() && column < 0; ++c) {
            if (m_queryColumns[c].compare(m_fields[size_t(f)].name, Qt::CaseInsensitive) == 0)
                column = c;
        }
        // The field must match a result column by name, and that column's type must be one
        // ServerOrder can sort.
        if (column < 0 || !ServerOrder::sortable(m_queryTypes[size_t(column)]))
            return false;
        keys << ServerOrder::Key{m_queryColumns[column], m_queryTypes[size_t(column)],
                                 m_querySizes[size_t(column)], descending};
        return true;
    };
    for (size_t i = 0; i < m_sortFields.size(); ++i) {
        // Any sort field the server cannot order by puts the whole order in memory. Unknown names
        // (-1) are skipped.
        if (m_sortFields[i] >= 0 && !key(m_sortFields[i], m_sortDescending[i]))
            return nullptr;
    }
    if (keys.isEmpty())
        return nullptr;
    // Equal keys keep the order the rows come in without one: the runs and their ties.
    if (m_runField >= 0 && key(m_runField, false)) {
        for (const int f : m_tieFields) {
            if (f >= 0)
                key(f, false);
        }
    }
    // A chunked select needs at least one chunk and a bindings function. When its first chunk
    // fails, the state is cleared and the other selects are tried.
    if (m_orderedChunks) {
        if (std::optional<ChunkedSelect> select = m_orderedChunks(keys, m_db, m_bindings);
            select && select->chunks > 0 && select->bindings) {
            *chunks = {std::move(*select), 0};
            if (std::unique_ptr<FirebirdCursor> cursor = chunkCursor(*chunks)) {
                m_lastSql = chunks->select.sql;
                return cursor;
            }
            *chunks = {};
        }
    }
    // The owner's select first; when it has none or the server refuses it, the plain one.
    for (const QString &sql :
         {m_orderedSelect ? m_orderedSelect(keys) : QString(),
          ServerOrder::orderedSelect(m_sql, m_queryColumns, m_querySources, keys)}) {
        if (sql.isEmpty())
            continue;
        if (std::unique_ptr<FirebirdCursor> cursor = running(sql, m_bindings)) {
            m_lastSql = sql;
            return cursor;
        }
    }
    return nullptr; // the order is then made in memory
}

bool MemoryDataset::reopen(bool ordered)
{
    // The new cursor is built before anything is touched: when it fails, the loaded rows stay and
    // the caller sorts in memory.
    std::unique_ptr<FirebirdCursor> cursor;
    ChunkState chunks;
    std::optional<RunPart> part;
    cursor = ordered ? orderedCursor(&chunks) : naturalCursor(&part);
    if (!cursor)
        return false;
    beginResetModel();
    m_store.clearRows();
    m_view.clear();
    endCursor();
    m_native = std::move(cursor);
    m_chunks = std::move(chunks);
    m_part = std::move(part);
    m_serverOrdered = ordered;
    mapNativeColumns();
    preparePending();
    // The arrival callback is told the rows start over, since the store is now empty.
    if (m_arrivalRestart)
        m_arrivalRestart();
    // Only the first chunk comes now, and the view is not sorted: the server gives the order, or
    // none is wanted.
    fetchRows(m_fetchChunk);
    for (int r = 0; r < m_store.rowCount(); ++r) {
        if (accepts(r))
            m_view.push_back(r);
    }
    m_current = m_view.empty() ? -1 : 0;
    endResetModel();
    emit currentRowChanged(m_current);
    return true;
}

void MemoryDataset::resolveNames()
{
    // Names become field indexes, -1 when missing. A run field that is not Data is dropped, since
    // sameRun() reads it from the pending store.
    m_runField = m_runName.isEmpty() ? -1 : fieldIndex(m_runName);
    if (m_runField >= 0 && m_fields[size_t(m_runField)].kind != FieldKind::Data)
        m_runField = -1;
    m_tieFields.clear();
    for (const QString &name : std::as_const(m_tieNames))
        m_tieFields.push_back(fieldIndex(name));
    m_sortFields.clear();
    for (const QString &name : std::as_const(m_sortNames))
        m_sortFields.push_back(fieldIndex(name));
    m_conditionFields.clear();
    for (const Condition &c : m_conditions)
        m_conditionFields.push_back(fieldIndex(c.field));
}

int MemoryDataset::compareValues(const QVariant &a, const QVariant &b, FieldType type) const
{
    // Nulls come first: a null is less than any value, and two nulls are equal.
    const bool nullA = isNull(a), nullB = isNull(b);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    // Booleans compare as 0 and 1.
    if (FieldTypes::isInteger(type) || type == FieldType::Boolean)
        return threeWay(a.toLongLong(), b.toLongLong());
    if (FieldTypes::isDecimal(type))
        return threeWay(a.toDouble(), b.toDouble());
    switch (type) {
    case FieldType::Date:
        return threeWay(a.toDate(), b.toDate());
    case FieldType::Time:
        return threeWay(a.toTime(), b.toTime());
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return threeWay(a.toDateTime(), b.toDateTime());
    default:
        break;
    }
    // Text and unknown types: codes come first and compare by value ("2" before "10" before
    // "ABC"), then the rest by collation without accents or case. Two codes of equal value, such
    // as "7" and " 7", fall through to the collator.
    const QString sa = a.toString(), sb = b.toString();
    qlonglong na = 0, nb = 0;
    const bool ia = integerText(sa, &na), ib = integerText(sb, &nb);
    if (ia != ib)
        return ia ? -1 : 1;
    if (ia) {
        if (const int c = threeWay(na, nb))
            return c;
    }
    return m_collator->compare(withoutAccents(sa), withoutAccents(sb));
}

bool MemoryDataset::lessThan(int a, int b) const
{
    // Compares two store records field by field in the order, and descending fields flip the sign.
    // When every field is equal it returns false, as a strict order requires, which upper_bound in
    // appendRecord relies on.
    for (size_t i = 0; i < m_sortFields.size(); ++i) {
        const int f = m_sortFields[i];
        if (f < 0)
            continue;
        int c = compareValues(recordValue(a, f), recordValue(b, f), m_fields[size_t(f)].type);
        if (m_sortDescending[i])
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return false;
}

namespace
{

// A sort value worked out once per record, so that sorting many rows compares plain
// numbers and collation keys instead of converting values at every comparison.
struct SortKey {
    // Null sorts first; Number holds integers, dates, times and decimals; Text holds everything
    // else.
    enum Class : quint8 { Null, Number, Text } kind = Null;
    // When set, `whole` holds the value: the number itself, or for a text, the value of the code
    // it holds.
    bool integer = false;
    qlonglong whole = 0;
    double real = 0;
    int text = -1; // into the collation keys
};

int compareKeys(const SortKey &a, const SortKey &b, const std::vector<QCollatorSortKey> &texts)
{
    if (a.kind == SortKey::Null || b.kind == SortKey::Null)
        return a.kind == b.kind ? 0 : (a.kind == SortKey::Null ? -1 : 1);
    // Two numbers compare as integers only when both are integers; otherwise they compare as
    // doubles.
    if (a.kind == SortKey::Number && b.kind == SortKey::Number) {
        if (a.integer && b.integer)
            return threeWay(a.whole, b.whole);
        return threeWay(a.real, b.real);
    }
    if (a.integer != b.integer) // codes: texts holding integers, before the other texts
        return a.integer ? -1 : 1;
    if (a.integer) {
        if (const int c = threeWay(a.whole, b.whole))
            return c;
    }
    return texts[size_t(a.text)].compare(texts[size_t(b.text)]);
}

} // namespace

void MemoryDataset::sortView()
{
    // Nothing is sorted without an order or with fewer than two rows.
    if (!orderActive() || m_view.size() < 2)
        return;
    std::vector<QCollatorSortKey> texts;
    // One key column per order field, indexed by store record number so comparisons read keys
    // directly. Only records in the view get keys, and unknown fields leave their column empty.
    std::vector<std::vector<SortKey>> keys(m_sortFields.size());
    for (size_t i = 0; i < m_sortFields.size(); ++i) {
        const int f = m_sortFields[i];
        if (f < 0)
            continue;
        const FieldType type = m_fields[size_t(f)].type;
        std::vector<SortKey> &column = keys[i];
        column.resize(size_t(m_store.rowCount()));
        const bool stored = m_fields[size_t(f)].kind == FieldKind::Data;
        const bool whole =
            FieldTypes::isInteger(type) || type == FieldType::Boolean || FieldTypes::isDate(type);
        // Stored numbers, dates and booleans skip QVariant and take their integer or real form
        // straight from the store.
        if (stored && (whole || FieldTypes::isDecimal(type))) {
            // Numbers, dates and times straight from the store.
            for (const int record : m_view) {
                if (m_store.isNull(record, f))
                    continue;
                column[size_t(record)] =
                    whole ? SortKey{SortKey::Number, true, m_store.integer(record, f), 0, -1}
                          : SortKey{SortKey::Number, false, 0, m_store.real(record, f), -1};
            }
            continue;
        }
        for (const int record : m_view) {
            const QVariant v = recordValue(record, f);
            SortKey &key = column[size_t(record)];
            if (isNull(v))
                continue;
            if (FieldTypes::isInteger(type) || type == FieldType::Boolean) {
                key = {SortKey::Number, true, v.toLongLong(), 0, -1};
            } else if (FieldTypes::isDecimal(type)) {
                key = {SortKey::Number, false, 0, v.toDouble(), -1};
            } else if (type == FieldType::Date) {
                // Dates become Julian days, times milliseconds since midnight, and date-times
                // milliseconds since the epoch, so a later moment is always a larger number.
                key = {SortKey::Number, true, v.toDate().toJulianDay(), 0, -1};
            } else if (type == FieldType::Time) {
                key = {SortKey::Number, true, v.toTime().msecsSinceStartOfDay(), 0, -1};
            } else if (type == FieldType::DateTime || type == FieldType::TimeStamp) {
                key = {SortKey::Number, true, v.toDateTime().toMSecsSinceEpoch(), 0, -1};
            } else {
                // Texts keep their code value, if any, together with a collation key of the
                // accent-free text.
                const QString text = v.toString();
                key.kind = SortKey::Text;
                key.integer = integerText(text, &key.whole);
                key.text = int(texts.size());
                texts.push_back(m_collator->sortKey(withoutAccents(text)));
            }
        }
    }
    // Stable: records with equal keys keep their order in the view, which is arrival order after a
    // rebuild.
    std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].empty())
                continue;
            int c = compareKeys(keys[i][size_t(a)], keys[i][size_t(b)], texts);
            if (m_sortDescending[i])
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
}

int MemoryDataset::flushRun(int rows)
{
    // Moves the first `rows` pending rows into the store, sorted by the tie fields, and returns
    // `rows`. The sort is stable, so rows equal on every tie keep their arrival order.
    std::vector<int> order(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        order[size_t(i)] = i;
    if (rows > 1) {
        std::vector<QCollatorSortKey> texts;
        std::vector<std::vector<SortKey>> keys;
        for (const int f : m_tieFields) {
            // Tie fields that are unknown or not Data are skipped.
            if (f < 0 || m_fields[size_t(f)].kind != FieldKind::Data)
                continue;
            const FieldType type = m_fields[size_t(f)].type;
            std::vector<SortKey> &column = keys.emplace_back(size_t(rows));
            for (int r = 0; r < rows; ++r) {
                if (m_pending.isNull(r, f))
                    continue;
                SortKey &key = column[size_t(r)];
                if (FieldTypes::isInteger(type) || FieldTypes::isDate(type) ||
                    type == FieldType::Boolean) {
                    key = {SortKey::Number, true, m_pending.integer(r, f), 0, -1};
                } else if (FieldTypes::isDecimal(type)) {
                    key = {SortKey::Number, false, 0, m_pending.real(r, f), -1};
                } else {
                    // Ids are integers: no collation key for them.
                    const QString text = m_pending.value(r, f).toString();
                    key.kind = SortKey::Text;
                    key.integer = integerText(text, &key.whole);
                    if (!key.integer) {
                        key.text = int(texts.size());
                        texts.push_back(m_collator->sortKey(withoutAccents(text)));
                    }
                }
            }
        }
        // Two codes compare by value alone, because compareKeys would fall through to a collation
        // key, which codes have none of here. So "7" and "07" stay in arrival order.
        const auto compare = [&texts](const SortKey &a, const SortKey &b) {
            if (a.kind == SortKey::Text && b.kind == SortKey::Text && a.integer && b.integer)
                return threeWay(a.whole, b.whole);
            return compareKeys(a, b, texts);
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (const std::vector<SortKey> &column : keys) {
                if (const int c = compare(column[size_t(a)], column[size_t(b)]))
                    return c < 0;
            }
            return false;
        });
    }
    // appendRowFrom returns the new store record, which arrive() reports.
    for (const int r : order)
        arrive(m_store.appendRowFrom(m_pending, r));
    // What is left (the first row of the next run) stays pending.
    m_spare.clearRows();
    for (int r = rows; r < m_pending.rowCount(); ++r)
        m_spare.appendRowFrom(m_pending, r);
    // Swapping reuses both stores' memory instead of copying the leftover back.
    std::swap(m_pending, m_spare);
    return rows;
}

void MemoryDataset::rebuildView()
{
    // Remembers the current record, not the row, so it stays current wherever the new order puts
    // it. When the filter hides it, the first row becomes current.
    const int currentRecord =
        m_current >= 0 && m_current < int(m_view.size()) ? m_view[size_t(m_current)] : -1;
    beginResetModel();
    m_view.clear();
    for (int r = 0; r < m_store.rowCount(); ++r) {
        if (accepts(r))
            m_view.push_back(r);
    }
    sortView();
    int current = -1;
    if (currentRecord >= 0) {
        const auto it = std::find(m_view.begin(), m_view.end(), currentRecord);
        if (it != m_view.end())
            current = int(it - m_view.begin());
    }
    if (current < 0 && !m_view.empty())
        current = 0;
    m_current = current;
    endResetModel();
    emit currentRowChanged(m_current);
}

bool MemoryDataset::fieldAffectsView(int field) const
{
    // Sort fields always count; condition fields count only while filtering is on.
    if (std::find(m_sortFields.begin(), m_sortFields.end(), field) != m_sortFields.end())
        return true;
    return m_filtered && std::find(m_conditionFields.begin(), m_conditionFields.end(), field) !=
                             m_conditionFields.end();
}

// ---- Filter

bool MemoryDataset::setFilter(const QString &expression)
{
    // Each condition has the form NAME = 'text', with quotes doubled inside the text. For example,
    // "CITY = 'D''Avila'" gives field CITY and pattern D'Avila.
    static const QRegularExpression condition(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_$]*)\\s*=\\s*'((?:[^']|'')*)'\\s*$"));
    std::vector<Condition> conditions;
    if (!expression.trimmed().isEmpty()) {
        // Split at " and " outside quotes.
        QStringList parts;
        QString part;
        bool quoted = false;
        for (int i = 0; i < expression.size(); ++i) {
            const QChar c = expression[i];
            // A doubled quote toggles twice, so the text stays quoted, and an " and " inside 'A
            // and B' stays part of the text.
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            if (!quoted &&
                expression.mid(i, 5).compare(QLatin1String(" and "), Qt::CaseInsensitive) == 0) {
                parts << part;
                part.clear();
                // Skips the rest of " and "; the loop's ++i passes its last space.
                i += 4;
                continue;
            }
            part += c;
        }
        parts << part;
        // Any part that is not a condition rejects the whole filter, and the old one stays.
        for (const QString &p : std::as_const(parts)) {
            const QRegularExpressionMatch m = condition.match(p);
            if (!m.hasMatch())
                return false;
            conditions.push_back(Condition{
                m.captured(1), m.captured(2).replace(QLatin1String("''"), QLatin1String("'"))});
        }
    }
    // An empty expression gives no conditions, so every record passes.
    m_filterText = expression;
    m_conditions = std::move(conditions);
    resolveNames();
    // The filter text changes the view only while filtering is on.
    if (m_filtered)
        rebuildView();
    return true;
}

void MemoryDataset::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    rebuildView();
}

void MemoryDataset::setFilterCaseInsensitive(bool caseInsensitive)
{
    if (m_filterCaseInsensitive == caseInsensitive)
        return;
    m_filterCaseInsensitive = caseInsensitive;
    if (m_filtered)
        rebuildView();
}

QString MemoryDataset::filterText(int record, int field) const
{
    // A fixed text form to match against: integers as plain digits, decimals with up to 15
    // significant digits and a '.' point ("2.5", not "2,5"), dates as year-month-day, and anything
    // else in its QVariant text.
    const QVariant v = recordValue(record, field);
    if (isNull(v))
        return {};
    const FieldType type = m_fields[size_t(field)].type;
    if (FieldTypes::isInteger(type))
        return QString::number(v.toLongLong());
    if (FieldTypes::isDecimal(type))
        return QString::number(v.toDouble(), 'g', 15);
    switch (type) {
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return v.toString();
    }
}

bool MemoryDataset::accepts(int record) const
{
    if (!m_filtered)
        return true;
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        const int f = m_conditionFields[i];
        // A condition on an unknown field hides every record.
        if (f < 0)
            return false;
        const QString text = filterText(record, f);
        const QString &pattern = m_conditions[i].pattern;
        // With a '*', the pattern is a wildcard match on the whole text; without one, the text
        // must equal the pattern.
        if (pattern.contains(QLatin1Char('*'))) {
            if (!wildcardPattern(pattern, m_filterCaseInsensitive).match(text).hasMatch())
                return false;
        } else if (text.compare(pattern, m_filterCaseInsensitive ? Qt::CaseInsensitive
                                                                 : Qt::CaseSensitive) != 0) {
            return false;
        }
    }
    return true;
}

// ---- Locate

int MemoryDataset::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    // Field names are separated by ';'. An unknown name, or a number of values different from the
    // number of fields, gives -1.
    std::vector<int> columns;
    for (const QString &name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int f = fieldIndex(name);
        if (f < 0)
            return -1;
        columns.push_back(f);
    }
    if (columns.empty() || int(columns.size()) != values.size())
        return -1;
    // Searches the whole result, so every row is read first.
    ensureComplete();
    const Qt::CaseSensitivity cs =
        options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < int(m_view.size()); ++row) {
        bool all = true;
        for (size_t i = 0; i < columns.size() && all; ++i) {
            const int f = columns[i];
            const QVariant v = value(row, f);
            const QVariant &wanted = values[qsizetype(i)];
            const FieldType type = m_fields[size_t(f)].type;
            // Text fields compare as strings, and PartialKey turns the match into a prefix test.
            if (FieldTypes::isText(type) || type == FieldType::Unknown) {
                const QString text = v.toString();
                const QString key = wanted.toString();
                all = options.testFlag(PartialKey) ? text.startsWith(key, cs)
                                                   : text.compare(key, cs) == 0;
            } else {
                // For other types, the wanted value is first converted to the field's type. A
                // value that will not convert never matches, and a null one matches only nulls.
                QVariant converted = wanted;
                if (!isNull(converted) && !converted.convert(FieldTypes::metaType(type)))
                    all = false;
                else
                    all = compareValues(v, converted, type) == 0;
            }
        }
        // The first matching view row becomes current and is returned.
        if (all) {
            setCurrentRow(row);
            return row;
        }
    }
    return -1;
}

// ---- Number display

void MemoryDataset::setNumberFormatter(NumberFormatter formatter)
{
    numberFormatter() = std::move(formatter);
}

QString MemoryDataset::formatNumber(const QString &mask, double value)
{
    if (numberFormatter())
        return numberFormatter()(mask, value);
    // Plain reading of the mask: decimals after '.', thousands when it has ','.
    const QString section = mask.section(QLatin1Char(';'), 0, 0);
    const int point = int(section.indexOf(QLatin1Char('.')));
    int decimals = 0;
    if (point >= 0) {
        // Every '0' or '#' after the point is one decimal. "#,##0.00" gives 2 decimals with
        // grouping, while "0.0#" gives 2 without.
        for (int i = point + 1; i < section.size(); ++i) {
            if (section[i] == QLatin1Char('0') || section[i] == QLatin1Char('#'))
                ++decimals;
        }
    }
    QLocale locale = brazil();
    if (!section.left(point < 0 ? section.size() : point).contains(QLatin1Char(',')))
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounds half away from zero before printing, so 1.5 with no decimals shows "2". With
    // grouping, 1234.5 under "#,##0.00" shows "1.234,50".
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return locale.toString(rounded, 'f', decimals);
}

// ---- Model

int MemoryDataset::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the top level has rows.
    return parent.isValid() ? 0 : int(m_view.size());
}

int MemoryDataset::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant MemoryDataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Display gives the formatted text and Edit the raw value; numbers align right, everything
    // else left.
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (FieldTypes::isNumeric(m_fields[size_t(index.column())].type))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool MemoryDataset::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the edit role writes, and read-only fields and fields that are not Data refuse it.
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const Field &f = m_fields[size_t(index.column())];
    if (f.readOnly || f.kind != FieldKind::Data)
        return false;
    setValue(index.row(), index.column(), value);
    return true;
}

QVariant MemoryDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_fields.size()))
        return {};
    if (role == Qt::DisplayRole) {
        const Field &f = m_fields[size_t(section)];
        // The label falls back to the field's name when none was set.
        return f.displayLabel.isEmpty() ? f.name : f.displayLabel;
    }
    return {};
}

Qt::ItemFlags MemoryDataset::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Field &f = m_fields[size_t(index.column())];
    // Only writable Data fields can be edited in a view.
    if (!f.readOnly && f.kind == FieldKind::Data)
        flags |= Qt::ItemIsEditable;
    return flags;
}
