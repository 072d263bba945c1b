#include "platform/dataset/recordstore.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>

namespace
{
constexpr qint64 msecsPerDay = 86400000;
// A text's place: (offset + 1) << 24 | length; longer texts keep their length in front.
constexpr quint64 lengthBits = 24;
constexpr quint64 longText = (quint64(1) << lengthBits) - 1;
} // namespace

RecordStore::Kind RecordStore::kindOf(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::Date:
    case FieldType::Time:
        return Kind::Int32;
    case FieldType::LargeInt:
    case FieldType::Boolean:
        return Kind::Int64;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::FmtBcd:
        return Kind::Double;
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return Kind::DateTime;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
        return Kind::Text;
    case FieldType::Blob:
        return Kind::Bytes;
    case FieldType::Unknown:
        break;
    }
    return Kind::Variant;
}

void RecordStore::resizeColumn(Column &c, int rows)
{
    const size_t n = size_t(rows);
    switch (c.kind) {
    case Kind::None:
        return;
    case Kind::Int32:
        c.small.resize(n);
        break;
    case Kind::Int64:
    case Kind::DateTime:
        c.large.resize(n);
        break;
    case Kind::Double:
        c.reals.resize(n);
        break;
    case Kind::Text:
    case Kind::Bytes:
        c.refs.resize(n);
        return;
    case Kind::Variant:
        c.variants.resize(n);
        return;
    }
    c.nulls.resize(n, true);
}

void RecordStore::addColumn(FieldType type, bool stored)
{
    Column c;
    c.type = type;
    c.kind = stored ? kindOf(type) : Kind::None;
    resizeColumn(c, m_rows);
    m_columns.push_back(std::move(c));
}

void RecordStore::setColumnType(int column, FieldType type, bool stored)
{
    Column &old = m_columns.at(size_t(column));
    const Kind kind = stored ? kindOf(type) : Kind::None;
    if (old.type == type && old.kind == kind)
        return;
    Column c;
    c.type = type;
    c.kind = kind;
    resizeColumn(c, m_rows);
    old = std::move(c);
}

void RecordStore::clearColumns()
{
    m_columns.clear();
    m_rows = 0;
}

void RecordStore::clearRows()
{
    for (Column &c : m_columns) {
        Column empty;
        empty.type = c.type;
        empty.kind = c.kind;
        c = std::move(empty);
    }
    m_rows = 0;
}

void RecordStore::reserve(int rows)
{
    for (Column &c : m_columns) {
        const size_t n = size_t(rows);
        switch (c.kind) {
        case Kind::None:
            continue;
        case Kind::Int32:
            c.small.reserve(n);
            break;
        case Kind::Int64:
        case Kind::DateTime:
            c.large.reserve(n);
            break;
        case Kind::Double:
            c.reals.reserve(n);
            break;
        case Kind::Text:
        case Kind::Bytes:
            c.refs.reserve(n);
            continue;
        case Kind::Variant:
            c.variants.reserve(n);
            continue;
        }
        c.nulls.reserve(n);
    }
}

int RecordStore::appendRow()
{
    for (Column &c : m_columns) {
        switch (c.kind) {
        case Kind::None:
            continue;
        case Kind::Int32:
            c.small.push_back(0);
            break;
        case Kind::Int64:
        case Kind::DateTime:
            c.large.push_back(0);
            break;
        case Kind::Double:
            c.reals.push_back(0);
            break;
        case Kind::Text:
        case Kind::Bytes:
            c.refs.push_back(0);
            continue;
        case Kind::Variant:
            c.variants.emplace_back();
            continue;
        }
        c.nulls.push_back(true);
    }
    return m_rows++;
}

void RecordStore::removeRow(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    for (Column &c : m_columns) {
        switch (c.kind) {
        case Kind::None:
            continue;
        case Kind::Int32:
            c.small.erase(c.small.begin() + row);
            break;
        case Kind::Int64:
        case Kind::DateTime:
            c.large.erase(c.large.begin() + row);
            break;
        case Kind::Double:
            c.reals.erase(c.reals.begin() + row);
            break;
        case Kind::Text:
        case Kind::Bytes:
            c.garbage += span(c, row).second;
            c.refs.erase(c.refs.begin() + row);
            continue;
        case Kind::Variant:
            c.variants.erase(c.variants.begin() + row);
            continue;
        }
        c.nulls.erase(c.nulls.begin() + row);
    }
    --m_rows;
}

bool RecordStore::isNull(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    switch (c.kind) {
    case Kind::None:
        return true;
    case Kind::Text:
    case Kind::Bytes:
        return c.refs[size_t(row)] == 0;
    case Kind::Variant: {
        const QVariant &v = c.variants[size_t(row)];
        return !v.isValid() || v.isNull();
    }
    default:
        return c.nulls[size_t(row)];
    }
}

std::pair<const char *, qsizetype> RecordStore::span(const Column &c, int row) const
{
    const quint64 ref = c.refs[size_t(row)];
    if (ref == 0)
        return {nullptr, 0};
    size_t offset = size_t((ref >> lengthBits) - 1);
    quint64 length = ref & longText;
    if (length == longText) {
        std::memcpy(&length, c.buffer.data() + offset, sizeof length);
        offset += sizeof length;
    }
    return {c.buffer.data() + offset, qsizetype(length)};
}

void RecordStore::setSpan(Column &c, int row, const char *data, qsizetype size)
{
    c.garbage += span(c, row).second;
    if (c.garbage > 4096 && c.garbage > qint64(c.buffer.size() / 2))
        compact(c);
    const quint64 offset = c.buffer.size();
    quint64 length = quint64(size);
    if (length >= longText) {
        c.buffer.append(reinterpret_cast<const char *>(&length), sizeof length);
        length = longText;
    }
    c.buffer.append(data, size_t(size));
    c.refs[size_t(row)] = ((offset + 1) << lengthBits) | length;
}

void RecordStore::compact(Column &c)
{
    std::string kept;
    kept.reserve(c.buffer.size() - size_t(c.garbage));
    for (int row = 0; row < m_rows; ++row) {
        const auto [data, size] = span(c, row);
        if (!data)
            continue;
        const quint64 offset = kept.size();
        quint64 length = quint64(size);
        if (length >= longText) {
            kept.append(reinterpret_cast<const char *>(&length), sizeof length);
            length = longText;
        }
        kept.append(data, size_t(size));
        c.refs[size_t(row)] = ((offset + 1) << lengthBits) | length;
    }
    c.buffer = std::move(kept);
    c.garbage = 0;
}

QVariant RecordStore::value(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    if (c.kind == Kind::Variant)
        return c.variants[size_t(row)];
    if (isNull(row, column))
        return {};
    switch (c.kind) {
    case Kind::Int32: {
        const qint32 v = c.small[size_t(row)];
        if (c.type == FieldType::Date)
            return QDate::fromJulianDay(v);
        if (c.type == FieldType::Time)
            return QTime::fromMSecsSinceStartOfDay(v);
        return v;
    }
    case Kind::Int64:
        if (c.type == FieldType::Boolean)
            return c.large[size_t(row)] != 0;
        return c.large[size_t(row)];
    case Kind::DateTime: {
        const qint64 v = c.large[size_t(row)];
        const qint64 day = v >= 0 ? v / msecsPerDay : (v - msecsPerDay + 1) / msecsPerDay;
        return QDateTime(QDate::fromJulianDay(day),
                         QTime::fromMSecsSinceStartOfDay(int(v - day * msecsPerDay)));
    }
    case Kind::Double:
        return c.reals[size_t(row)];
    case Kind::Text: {
        const auto [data, size] = span(c, row);
        return QString::fromUtf8(data, size);
    }
    case Kind::Bytes: {
        const auto [data, size] = span(c, row);
        return QByteArray(data, size);
    }
    default:
        return {};
    }
}

void RecordStore::setValue(int row, int column, const QVariant &value)
{
    Column &c = m_columns[size_t(column)];
    if (c.kind == Kind::None)
        return;
    if (c.kind == Kind::Variant) {
        c.variants[size_t(row)] = value;
        return;
    }
    if (!value.isValid() || value.isNull()) {
        setNull(row, column);
        return;
    }
    QVariant v = value;
    if (!v.convert(FieldTypes::metaType(c.type)) || v.isNull()) {
        setNull(row, column);
        return;
    }
    switch (c.kind) {
    case Kind::Int32:
        if (c.type == FieldType::Date)
            setJulianDay(row, column, v.toDate().toJulianDay());
        else if (c.type == FieldType::Time)
            setMsecsOfDay(row, column, v.toTime().msecsSinceStartOfDay());
        else
            setInteger(row, column, v.toInt());
        break;
    case Kind::Int64:
        setInteger(row, column, c.type == FieldType::Boolean ? qint64(v.toBool()) : v.toLongLong());
        break;
    case Kind::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            setNull(row, column);
        else
            setDateTime(row, column, dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
        break;
    }
    case Kind::Double:
        setDouble(row, column, v.toDouble());
        break;
    case Kind::Text: {
        const QByteArray utf8 = v.toString().toUtf8();
        setUtf8(row, column, utf8.constData(), utf8.size());
        break;
    }
    case Kind::Bytes: {
        const QByteArray bytes = v.toByteArray();
        setBytes(row, column, bytes.constData(), bytes.size());
        break;
    }
    default:
        break;
    }
}

void RecordStore::setNull(int row, int column)
{
    Column &c = m_columns[size_t(column)];
    switch (c.kind) {
    case Kind::None:
        return;
    case Kind::Text:
    case Kind::Bytes:
        c.garbage += span(c, row).second;
        c.refs[size_t(row)] = 0;
        return;
    case Kind::Variant:
        c.variants[size_t(row)] = QVariant();
        return;
    default:
        c.nulls[size_t(row)] = true;
    }
}

void RecordStore::setInteger(int row, int column, qint64 value)
{
    Column &c = m_columns[size_t(column)];
    switch (c.kind) {
    case Kind::Int32:
        c.small[size_t(row)] = qint32(value);
        break;
    case Kind::Int64:
    case Kind::DateTime:
        c.large[size_t(row)] = value;
        break;
    case Kind::Double:
        c.reals[size_t(row)] = double(value);
        break;
    default:
        setValue(row, column, value);
        return;
    }
    c.nulls[size_t(row)] = false;
}

void RecordStore::setDouble(int row, int column, double value)
{
    Column &c = m_columns[size_t(column)];
    if (c.kind != Kind::Double) {
        setValue(row, column, value);
        return;
    }
    c.reals[size_t(row)] = value;
    c.nulls[size_t(row)] = false;
}

void RecordStore::setJulianDay(int row, int column, qint64 day)
{
    Column &c = m_columns[size_t(column)];
    if (c.type == FieldType::Date) {
        c.small[size_t(row)] = qint32(day);
        c.nulls[size_t(row)] = false;
    } else {
        setValue(row, column, QDate::fromJulianDay(day));
    }
}

void RecordStore::setMsecsOfDay(int row, int column, int msecs)
{
    Column &c = m_columns[size_t(column)];
    if (c.type == FieldType::Time && msecs >= 0) {
        c.small[size_t(row)] = msecs;
        c.nulls[size_t(row)] = false;
    } else {
        setValue(row, column, QTime::fromMSecsSinceStartOfDay(msecs));
    }
}

void RecordStore::setDateTime(int row, int column, qint64 day, int msecs)
{
    Column &c = m_columns[size_t(column)];
    if (c.kind == Kind::DateTime) {
        c.large[size_t(row)] = day * msecsPerDay + msecs;
        c.nulls[size_t(row)] = false;
    } else {
        setValue(row, column,
                 QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(msecs)));
    }
}

void RecordStore::setUtf8(int row, int column, const char *text, qsizetype size)
{
    Column &c = m_columns[size_t(column)];
    if (c.kind == Kind::Text)
        setSpan(c, row, text, size);
    else
        setValue(row, column, QString::fromUtf8(text, size));
}

void RecordStore::setBytes(int row, int column, const char *bytes, qsizetype size)
{
    Column &c = m_columns[size_t(column)];
    if (c.kind == Kind::Bytes)
        setSpan(c, row, bytes, size);
    else
        setValue(row, column, QByteArray(bytes, size));
}

qint64 RecordStore::integer(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    switch (c.kind) {
    case Kind::Int32:
        return c.small[size_t(row)];
    case Kind::Int64:
    case Kind::DateTime:
        return c.large[size_t(row)];
    case Kind::Double:
        return qint64(c.reals[size_t(row)]);
    default:
        return value(row, column).toLongLong();
    }
}

double RecordStore::real(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    return c.kind == Kind::Double ? c.reals[size_t(row)] : double(integer(row, column));
}

QByteArray RecordStore::utf8(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    if (c.kind == Kind::Text || c.kind == Kind::Bytes) {
        const auto [data, size] = span(c, row);
        return QByteArray(data, size);
    }
    return value(row, column).toString().toUtf8();
}

qint64 RecordStore::memoryBytes() const
{
    qint64 total = 0;
    for (const Column &c : m_columns) {
        total += qint64(c.small.capacity() * sizeof(qint32) + c.large.capacity() * sizeof(qint64) +
                        c.reals.capacity() * sizeof(double) + c.refs.capacity() * sizeof(quint64) +
                        c.buffer.capacity() + c.variants.capacity() * sizeof(QVariant) +
                        c.nulls.capacity() / 8);
    }
    return total;
}
