#pragma once

#include "platform/dataset/field.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

// The rows of a dataset kept column by column in typed arrays: numbers, dates and times as
// plain numbers, texts as UTF-8 in one buffer per column. A row costs the size of its values
// plus a few bytes, where one QVariant per value cost about 60 bytes and a heap block each.
// A ledger's columns repeat a few values (codes, kinds, names) or hold none at all, so:
// - a text column keeps each value once and a row its number (one, two or four bytes, as the
//   values grow), until most of its rows hold values of their own: then each row keeps its
//   text;
// - a number column keeps no array until a row holds a value.
// The arrays grow by a quarter at a time, and squeeze() gives back what they did not fill.
// Values read back with the type their field gives (FieldTypes::metaType); nulls as QVariant().
class RecordStore
{
public:
    // `textsByValue` false: every text column keeps a text per row (a store that holds a few
    // rows on their way to another saves the look-ups).
    explicit RecordStore(bool textsByValue = true) : m_textsByValue(textsByValue) {}

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }

    // A column holding values of `type`; `stored` false for calculated fields, which keep
    // nothing. Existing rows get nulls.
    void addColumn(FieldType type, bool stored = true);
    // Changes a column's type or storage; its values become null when either changes.
    void setColumnType(int column, FieldType type, bool stored);
    void clearColumns();
    void clearRows();
    void reserve(int rows);
    // Gives back the room the arrays hold beyond their rows (once the rows are all in).
    void squeeze();

    // Appends a row of nulls and returns its number.
    int appendRow();
    // Appends a copy of `row` of `other`, a store of the same columns; returns its number.
    int appendRowFrom(const RecordStore &other, int row);
    void removeRow(int row);

    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;
    // Converts to the column's type; a value that does not convert is stored as null.
    void setValue(int row, int column, const QVariant &value);

    // Typed access for cursors and sort keys, without a QVariant in between.
    void setNull(int row, int column);
    void setInteger(int row, int column, qint64 value);
    void setDouble(int row, int column, double value);
    void setJulianDay(int row, int column, qint64 day);
    void setMsecsOfDay(int row, int column, int msecs);
    void setDateTime(int row, int column, qint64 day, int msecs);
    void setUtf8(int row, int column, const char *text, qsizetype size);
    void setBytes(int row, int column, const char *bytes, qsizetype size);
    // Integers, booleans, julian days, milliseconds of the day and of date-times.
    qint64 integer(int row, int column) const;
    double real(int row, int column) const;
    QByteArray utf8(int row, int column) const;
    // The bytes of a text or bytes column where the store keeps them (empty for null), with
    // no copy: valid until the store next changes.
    QByteArrayView utf8View(int row, int column) const;

    // Bytes held by the arrays and text buffers (capacity, not only what is in use).
    qint64 memoryBytes() const;

private:
    enum class Kind : quint8 { None, Int32, Int64, Double, DateTime, Text, Bytes, Variant };
    struct Column {
        FieldType type = FieldType::Unknown;
        Kind kind = Kind::None;
        // Numbers: empty while every row is null (`nulls` says which rows hold a value).
        std::vector<qint32> small; // Int32: integers, julian days, msecs of the day
        std::vector<qint64> large; // Int64: large integers, booleans; DateTime: msecs
        std::vector<double> reals;
        std::vector<bool> nulls; // Int32, Int64, Double, DateTime
        // Texts kept whole by row (Bytes always; Text once its values stopped repeating):
        // each row's place in `buffer`, 0 for null.
        std::vector<quint64> refs;
        std::string buffer;
        qint64 garbage = 0; // bytes of `buffer` no value points to any longer
        // Texts by value: `buffer` holds each value once at `entries[n - 1]`, a row holds n
        // (0: null) in the array of its width; `places` finds a value's number by its bytes.
        bool byValue = false;
        int width = 1;
        std::vector<quint8> codes8;
        std::vector<quint16> codes16;
        std::vector<quint32> codes32;
        std::vector<quint64> entries;
        std::vector<quint32> places;
        std::vector<QVariant> variants;
    };
    static Kind kindOf(FieldType type);
    Column emptyColumn(FieldType type, Kind kind) const;
    void resizeColumn(Column &c, int rows);
    void setSpan(Column &c, int row, const char *data, qsizetype size);
    std::pair<const char *, qsizetype> span(const Column &c, int row) const;
    void compact(Column &c);
    // Numbers: the array for the first value, the rows so far null.
    template <typename T> void allocate(std::vector<T> &values);
    // Texts by value.
    quint32 code(const Column &c, int row) const;
    void setCode(Column &c, int row, quint32 code);
    quint32 valueNumber(Column &c, const char *data, qsizetype size);
    void keepByRow(Column &c);

    std::vector<Column> m_columns;
    int m_rows = 0;
    bool m_textsByValue = true;
};
