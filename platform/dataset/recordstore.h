#pragma once

#include "platform/dataset/field.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

// The rows of a dataset kept column by column in typed arrays: numbers, dates and times as
// plain numbers, texts as UTF-8 in one buffer per column. A row costs the size of its values
// plus a few bytes, where one QVariant per value cost about 60 bytes and a heap block each.
// Values read back with the type their field gives (FieldTypes::metaType); nulls as QVariant().
class RecordStore
{
public:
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

    // Appends a row of nulls and returns its number.
    int appendRow();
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

    // Bytes held by the arrays and text buffers (capacity, not only what is in use).
    qint64 memoryBytes() const;

private:
    enum class Kind : quint8 { None, Int32, Int64, Double, DateTime, Text, Bytes, Variant };
    struct Column {
        FieldType type = FieldType::Unknown;
        Kind kind = Kind::None;
        std::vector<qint32> small; // Int32: integers, julian days, msecs of the day
        std::vector<qint64> large; // Int64: large integers, booleans; DateTime: msecs
        std::vector<double> reals;
        std::vector<quint64> refs; // Text, Bytes: place in `buffer`, 0 for null
        std::string buffer;
        qint64 garbage = 0; // bytes of `buffer` no value points to any longer
        std::vector<QVariant> variants;
        std::vector<bool> nulls; // Int32, Int64, Double, DateTime
    };
    static Kind kindOf(FieldType type);
    void resizeColumn(Column &c, int rows);
    void setSpan(Column &c, int row, const char *data, qsizetype size);
    std::pair<const char *, qsizetype> span(const Column &c, int row) const;
    void compact(Column &c);

    std::vector<Column> m_columns;
    int m_rows = 0;
};
