#pragma once

#include "platform/dataset/field.h"
#include "platform/dataset/recordstore.h"
#include "platform/dataset/serverorder.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FirebirdCursor;
class QCollator;

// A dataset kept in memory and shown through Qt's model/view: fields, rows, calculated
// fields, sort indexes, a filter and locate. Opened over a query it fetches its rows in
// chunks as a view scrolls; filtering, counting and locating fetch the rest first. An order
// chosen while rows are pending is asked of the server (the select is run again, ordered),
// so the rows keep arriving lazily; once every row is in memory, orders are made in memory.
// On a Firebird connection the rows are read in a transaction that holds back no garbage
// collection (platform/dataset/firebirdcursor.h).
// Rows are addressed in the current (sorted, filtered) order; columns are the fields.
class MemoryDataset : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Reads a field of the record being computed.
    using FieldReader = std::function<QVariant(const QString &field)>;
    // Computes a calculated field from the other fields of its record.
    using CalcFunction = std::function<QVariant(const FieldReader &record)>;
    using NumberFormatter = std::function<QString(const QString &mask, double value)>;

    struct Index {
        QString name;
        QStringList fields;
        bool descending = false;
    };

    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit MemoryDataset(QObject *parent = nullptr);
    ~MemoryDataset() override;

    // Structure
    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const { return m_fields.at(size_t(index)); }
    // Case-insensitive; -1 when there is none.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    void addField(const Field &field);
    void addField(const QString &name, FieldType type, int size = 0,
                  FieldKind kind = FieldKind::Data);
    // Closes the dataset and drops every field.
    void clearFields();
    void setCalcFunction(const QString &field, CalcFunction function);
    void setDisplayFormat(int field, const QString &displayFormat, const QString &editFormat);
    void setDisplayLabel(int field, const QString &label);
    void setFieldReadOnly(int field, bool readOnly);
    void setFieldKind(int field, FieldKind kind);

    // State
    bool isOpen() const { return m_open; }
    // Opens empty (an in-memory table with its fields).
    void open();
    // Takes an executed query and its cursor; the fields come from the query unless the
    // dataset already has fields, which are then matched to its columns by name. Fields
    // that came from a query go when the dataset closes.
    void open(QSqlQuery &&query);
    // Prepares `sql` on `db`, binds `bindings` by name (":NAME") and opens it.
    // False with lastError() when the database refuses it; the dataset stays closed.
    bool open(const QSqlDatabase &db, const QString &sql,
              const QList<QPair<QString, QVariant>> &bindings = {});
    // The fields of `sql`'s result from the server's description of the prepared select:
    // it is never run, so no row is read whatever its conditions. They replace the fields;
    // the dataset stays closed. False with lastError() when the database refuses the text.
    bool describe(const QSqlDatabase &db, const QString &sql);
    QString lastError() const { return m_lastError; }
    // The select last run for the rows: the one opened, or the one that ordered them.
    QString lastSql() const { return m_lastSql; }
    // Drops the rows and the cursor; fields, indexes and the filter stay.
    void close();
    void setFetchChunk(int rows) { m_fetchChunk = rows > 0 ? rows : 1; }
    // A record read from the select, before any view sees it.
    class ArrivingRecord
    {
    public:
        QVariant value(int field) const { return m_store->value(m_record, field); }
        void setValue(int field, const QVariant &value) { m_store->setValue(m_record, field, value); }

    private:
        friend class MemoryDataset;
        ArrivingRecord(RecordStore *store, int record) : m_store(store), m_record(record) {}
        RecordStore *m_store;
        int m_record;
    };
    // Called for every record read from the select, in the select's order, before any view
    // sees it: running values (a balance per row) are written as the rows arrive. `restart`
    // runs when the select is run again (an order asked of the server) and its rows arrive
    // anew. Kept until replaced.
    using ArrivalFunction = std::function<void(ArrivingRecord &record)>;
    void setArrivalFunction(ArrivalFunction arrival, std::function<void()> restart = {})
    {
        m_arrival = std::move(arrival);
        m_arrivalRestart = std::move(restart);
    }
    // The select orders its rows by `field` alone, an order an index gives without the
    // server sorting anything; the rows of one value of `field` are put in the order of
    // `ties` (ascending, as the dataset orders in memory: texts holding integers by their
    // value) before any view or the arrival function sees them. So a day's postings come
    // ordered by their ids, a day at a time. Not while the server orders the rows by a
    // chosen order. Kept until replaced; an empty `field`: the rows come as they are read.
    void setRunOrder(const QString &field, const QStringList &ties);
    // The rows read in parts, one after another: a run already in the order of the ties
    // (`sql` selects its rows, ordered), or the rest of the rows, whose runs are ordered here
    // as the select's are. `next` gives the part after `previous` (none: the first), or no
    // part when none follows or it fails (saying why in `error`). So the first screen waits
    // for the first rows of a run, not for every row of it. Used in place of the select while
    // no order is chosen; when the first part fails, the select runs as it is. Kept until
    // replaced.
    struct RunPart {
        QList<QPair<QString, QVariant>> bindings;
        QVariant run; // the run it reads, or the last before the rest
        QString rest; // not empty: the select of the rest of the rows, in runs
    };
    struct RunParts {
        QString sql;
        std::function<std::optional<RunPart>(const QSqlDatabase &db, const RunPart *previous,
                                             QString *error)>
            next;
    };
    void setRunParts(std::optional<RunParts> parts) { m_runParts = std::move(parts); }
    // The select that asks the server for an order (`keys` over the columns of the select
    // opened), in place of ServerOrder::orderedSelect: for a select whose rows the server
    // can sort by a narrower read. Its parameters are those of the select opened; an empty
    // answer falls back on ServerOrder::orderedSelect. Kept until replaced.
    using OrderedSelect = std::function<QString(const QList<ServerOrder::Key> &keys)>;
    void setOrderedSelect(OrderedSelect select) { m_orderedSelect = std::move(select); }
    // An order the owner makes itself, tried before the ordered select: it reads the keys,
    // puts them in order and answers with a select of the rows of a chunk of them, in their
    // order; the chunks are run one after another as the rows are needed. `sql` is the same
    // text for every chunk (prepared once), `bindings` gives each chunk's values; at least one
    // chunk, whose columns are the rows'. No answer: the server orders them.
    struct ChunkedSelect {
        QString sql;
        int chunks = 0;
        std::function<QList<QPair<QString, QVariant>>(int chunk)> bindings;
    };
    using OrderedChunks = std::function<std::optional<ChunkedSelect>(
        const QList<ServerOrder::Key> &keys, const QSqlDatabase &db,
        const QList<QPair<QString, QVariant>> &bindings)>;
    void setOrderedChunks(OrderedChunks chunks) { m_orderedChunks = std::move(chunks); }
    bool hasPendingRows() const { return cursorOpen(); }
    // Reads every pending row; views learn of them at once.
    void fetchAll();
    // Whether the rows in memory came ordered by the server (an order chosen while rows
    // were pending).
    bool serverOrdered() const { return m_serverOrdered; }
    // Bytes that hold the rows (the values and the current order).
    qint64 memoryBytes() const;

    // Rows of the current order (sorted and filtered).
    int recordCount(); // fetches every row
    bool isEmpty();
    // At least `rows` rows in memory when the result holds them.
    bool hasAtLeast(int rows);
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;
    void setValue(int row, int field, const QVariant &value);
    void setValue(int row, const QString &field, const QVariant &value);
    // Appends a record (values in field order); returns its row in the current order. Views
    // follow it at once, and it becomes the current row.
    int appendRecord(const QVariantList &values = {});
    // Appends records (values in field order) in one go, for a dataset the program fills
    // itself: the views learn of them once, by a reset, however many they are, and the
    // current row moves once, to `current` (a row of the current order, clamped). Nothing
    // happens for no records.
    void appendRecords(const QList<QVariantList> &records, int current = 0);
    void removeRecord(int row);
    void clearRecords();
    QString displayText(int row, int field) const;

    // Current record
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    QVariant fieldValue(const QString &field) const { return value(m_current, field); }

    // Sorting: ascending by field names (";"-separated), or by a named index.
    void addIndex(const QString &name, const QString &fields, bool descending);
    void clearIndexes();
    QList<Index> indexes() const { return m_indexes; }
    // False when a name is no field of the dataset; the order does not change then.
    bool setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const { return m_indexFieldNames; }
    // False when no index has that name; the order does not change then.
    bool setIndexName(const QString &name);
    QString indexName() const { return m_indexName; }

    // Filter: conditions `FIELD = 'text'` joined by " and "; '*' in the text stands for
    // any characters. Dates compare as yyyy-mm-dd, numbers as plain digits.
    // False when the expression cannot be read; the filter does not change then.
    bool setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool caseInsensitive);

    // Moves to the first row whose fields (";"-separated) hold the values; -1 when none.
    int locate(const QString &fields, const QVariantList &values, LocateOptions options = {});

    // Replaceable number display, so the program's own masks are used everywhere.
    static void setNumberFormatter(NumberFormatter formatter);
    static QString formatNumber(const QString &mask, double value);

    // Model
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);

private:
    struct Condition {
        QString field;
        QString pattern;
    };
    QVariant recordValue(int record, int field) const;
    bool cursorOpen() const { return m_query || m_native; }
    void endCursor();
    int fetchRows(int limit);     // returns rows appended
    // The next row appended to `target`; false at the end, and where the rows of the next
    // part go another way (the cursor then stays).
    bool readCursorRow(RecordStore &target);
    void arrive(int record);
    bool ordersRuns() const
    {
        return m_runField >= 0 && !m_serverOrdered && (!m_part || !m_part->rest.isEmpty());
    }
    void preparePending();
    bool sameRun(int a, int b) const; // rows of m_pending
    int flushRun(int rows);           // the first `rows` of m_pending, ordered, into m_store
    int appendFetched(int limit); // fetches and shows the rows in one insertion
    void addStoreColumn(const Field &field);
    void mapNativeColumns();
    struct ChunkState {
        ChunkedSelect select;
        int next = 0; // the chunk to read after the current one
    };
    std::unique_ptr<FirebirdCursor> orderedCursor(ChunkState *chunks);
    // `sql` run to its first row; none when the server refuses it (`error` says why, if given).
    std::unique_ptr<FirebirdCursor> running(const QString &sql,
                                            const QList<QPair<QString, QVariant>> &bindings,
                                            QString *error = nullptr) const;
    // The next chunk's cursor; none when the server refuses it (`error` says why, if given).
    std::unique_ptr<FirebirdCursor> chunkCursor(ChunkState &chunks, QString *error = nullptr);
    bool nextChunk();
    // The cursor of the run after `previous` (none: the first) and that run; no cursor when
    // no run follows or the server refuses it (`error` then says why, if given).
    std::unique_ptr<FirebirdCursor>
    partCursor(const RunPart *previous, std::optional<RunPart> *part, QString *error = nullptr);
    bool nextPart();
    // The rows in the select's own order, by runs when it reads them so.
    std::unique_ptr<FirebirdCursor> naturalCursor(std::optional<RunPart> *part);
    bool reopen(bool ordered);
    bool canReopen() const;
    bool accepts(int record) const;
    bool lessThan(int a, int b) const;
    int compareValues(const QVariant &a, const QVariant &b, FieldType type) const;
    QString filterText(int record, int field) const;
    void rebuildView();
    void sortView();
    void ensureComplete();
    bool orderActive() const { return !m_sortNames.isEmpty(); }
    bool fieldAffectsView(int field) const;
    void setOrder(const QStringList &fields, const std::vector<bool> &descending);
    void resolveNames(); // field numbers of the order and the filter

    std::vector<Field> m_fields;
    std::vector<CalcFunction> m_calc;
    RecordStore m_store;                      // one row per record, one column per field
    std::vector<int> m_view;                  // record numbers in the current order
    std::unique_ptr<QSqlQuery> m_query;       // rows read through Qt's driver
    std::unique_ptr<FirebirdCursor> m_native; // or through Firebird's client library
    std::vector<int> m_cursorColumn;          // query column of each field, -1 none
    std::vector<int> m_nativeTarget;          // field of each column of the native cursor, -1 none
    // What running the select again takes (native opens only).
    QSqlDatabase m_db;
    QString m_sql;
    QList<QPair<QString, QVariant>> m_bindings;
    QStringList m_queryColumns;
    QStringList m_querySources;
    std::vector<FieldType> m_queryTypes;
    std::vector<int> m_querySizes;
    bool m_serverOrdered = false;
    bool m_changed = false; // rows edited, added or removed since the select ran
    bool m_open = false;
    bool m_defaultFields = false; // the fields came from the open query
    int m_current = -1;
    int m_fetchChunk = 256;
    ArrivalFunction m_arrival;
    std::function<void()> m_arrivalRestart;
    OrderedSelect m_orderedSelect;
    OrderedChunks m_orderedChunks;
    ChunkState m_chunks; // of the rows being read, when they come in chunks
    std::optional<RunParts> m_runParts;
    std::optional<RunPart> m_part; // the run being read, when they come by runs
    QString m_runName;
    QStringList m_tieNames;
    int m_runField = -1;           // resolved from m_runName
    std::vector<int> m_tieFields;  // resolved from m_tieNames
    RecordStore m_pending{false}; // the rows of the run being read
    RecordStore m_spare{false};
    QString m_lastError;
    QString m_lastSql;

    QList<Index> m_indexes;
    QString m_indexFieldNames;
    QString m_indexName;
    QStringList m_sortNames;
    std::vector<bool> m_sortDescending;
    std::vector<int> m_sortFields; // resolved from m_sortNames

    QString m_filterText;
    std::vector<Condition> m_conditions;
    std::vector<int> m_conditionFields; // resolved, -1 when the field is missing
    bool m_filtered = false;
    bool m_filterCaseInsensitive = true;

    std::unique_ptr<QCollator> m_collator;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MemoryDataset::LocateOptions)
