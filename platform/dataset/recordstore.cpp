/*
 * Stores rows column by column in typed arrays picked from the field type: numbers, dates and
 * times as packed integers or doubles with a null flag per row, texts and byte strings as byte
 * runs in one buffer per column addressed by 64-bit refs. A text column may instead keep each
 * distinct value once, numbered through a hash table, with only the number per row in an 8-, 16-
 * or 32-bit array that widens on demand, falling back to per-row refs when distinct values grow
 * too many. Appends and removals touch every column array in step, and typed setters fall back to
 * setValue when a value does not fit the column's kind.
 */
#include "platform/dataset/recordstore.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QHashFunctions>
#include <algorithm>
#include <cstring>

namespace
{
// A date-time is kept as Julian day times this plus the milliseconds since midnight.
constexpr qint64 msecsPerDay = 86400000;
// A text's place: (offset + 1) << 24 | length; longer texts keep their length in front.
constexpr quint64 lengthBits = 24;
// All 24 length bits set: marks a ref whose real length is stored as 8 bytes just before the text,
// used for any length of 16777215 bytes or more.
constexpr quint64 longText = (quint64(1) << lengthBits) - 1;
// A text column keeps its values by value up to this many of them, and beyond while they are
// fewer than half its rows.
constexpr size_t valuesKeptAnyway = 65536;

// Arrays grow by a quarter: a large result keeps little unused room.
template <typename T> void grow(std::vector<T> &values)
{
    // Grows only when full, to capacity plus a quarter plus 16: 0 becomes 16, 64 becomes 96; push
    // relies on this so push_back never has to reallocate itself.
    if (values.size() == values.capacity())
        values.reserve(values.capacity() + values.capacity() / 4 + 16);
}
template <typename T> void push(std::vector<T> &values, const T &value)
{
    grow(values);
    values.push_back(value);
}
template <typename T> void release(std::vector<T> &values)
{
    std::vector<T>().swap(values);
}

quint64 place(std::string &buffer, const char *data, qsizetype size)
{
    const quint64 offset = buffer.size();
    quint64 length = quint64(size);
    // Room for the text plus, for a long text, its 8-byte length prefix; the buffer grows by at
    // least a quarter plus 64 bytes.
    const size_t needed = buffer.size() + size_t(size) + (length >= longText ? sizeof length : 0);
    if (needed > buffer.capacity())
        buffer.reserve(std::max(needed, buffer.capacity() + buffer.capacity() / 4 + 64));
    if (length >= longText) {
        buffer.append(reinterpret_cast<const char *>(&length), sizeof length);
        length = longText;
    }
    buffer.append(data, size_t(size));
    // The offset is stored plus one so no placed text gets ref 0, which means null; an empty text
    // at offset 0 gives 1 << 24. Example: 5 bytes placed into a buffer of 10 give (11 << 24) | 5.
    return ((offset + 1) << lengthBits) | length;
}

std::pair<const char *, qsizetype> spanOf(const std::string &buffer, quint64 ref)
{
    if (ref == 0)
        return {nullptr, 0};
    size_t offset = size_t((ref >> lengthBits) - 1);
    quint64 length = ref & longText;
    // A long text's length sits in the 8 bytes at the offset, and the text follows them.
    if (length == longText) {
        std::memcpy(&length, buffer.data() + offset, sizeof length);
        offset += sizeof length;
    }
    return {buffer.data() + offset, qsizetype(length)};
}

size_t hashOf(const char *data, qsizetype size)
{
    return qHash(QByteArrayView(data, size));
}
} // namespace

RecordStore::Kind RecordStore::kindOf(FieldType type)
{
    // Dates and times fit 32 bits as a Julian day or milliseconds of the day; Boolean shares the
    // 64-bit array as 0 or 1; Unknown falls back to whole QVariants.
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

RecordStore::Column RecordStore::emptyColumn(FieldType type, Kind kind) const
{
    Column c;
    c.type = type;
    c.kind = kind;
    // byValue starts true only for text columns, and only while m_textsByValue is set; byte
    // columns use per-row refs.
    c.byValue = kind == Kind::Text && m_textsByValue;
    return c;
}

void RecordStore::resizeColumn(Column &c, int rows)
{
    // A fresh column: numbers hold no array while every row is null.
    const size_t n = size_t(rows);
    // Numbers get only their null flags, all set; by-value text starts with 8-bit codes of 0 and
    // other texts with refs of 0, both meaning null.
    switch (c.kind) {
    case Kind::None:
        return;
    case Kind::Int32:
    case Kind::Int64:
    case Kind::DateTime:
    case Kind::Double:
        c.nulls.resize(n, true);
        return;
    case Kind::Text:
    case Kind::Bytes:
        if (c.byValue)
            c.codes8.resize(n, 0);
        else
            c.refs.resize(n);
        return;
    case Kind::Variant:
        c.variants.resize(n);
        return;
    }
}

void RecordStore::addColumn(FieldType type, bool stored)
{
    // An unstored column gets Kind::None: it holds no arrays and every row reads as null.
    Column c = emptyColumn(type, stored ? kindOf(type) : Kind::None);
    resizeColumn(c, m_rows);
    m_columns.push_back(std::move(c));
}

void RecordStore::setColumnType(int column, FieldType type, bool stored)
{
    Column &old = m_columns.at(size_t(column));
    const Kind kind = stored ? kindOf(type) : Kind::None;
    // An unchanged type and kind keeps the values; any other change replaces the column with an
    // all-null one of the current row count.
    if (old.type == type && old.kind == kind)
        return;
    Column c = emptyColumn(type, kind);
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
    for (Column &c : m_columns)
        c = emptyColumn(c.type, c.kind);
    m_rows = 0;
}

void RecordStore::reserve(int rows)
{
    const size_t n = size_t(rows);
    for (Column &c : m_columns) {
        // Number columns reserve only their null flags, since their value arrays are made at full
        // size on the first non-null value; text reserves the code array of its current width.
        switch (c.kind) {
        case Kind::None:
            continue;
        case Kind::Int32:
        case Kind::Int64:
        case Kind::DateTime:
        case Kind::Double:
            c.nulls.reserve(n);
            continue;
        case Kind::Text:
            if (!c.byValue)
                c.refs.reserve(n);
            else if (c.width == 1)
                c.codes8.reserve(n);
            else if (c.width == 2)
                c.codes16.reserve(n);
            else
                c.codes32.reserve(n);
            continue;
        case Kind::Bytes:
            c.refs.reserve(n);
            continue;
        case Kind::Variant:
            c.variants.reserve(n);
            continue;
        }
    }
}

void RecordStore::squeeze()
{
    for (Column &c : m_columns) {
        c.small.shrink_to_fit();
        c.large.shrink_to_fit();
        c.reals.shrink_to_fit();
        c.nulls.shrink_to_fit();
        c.refs.shrink_to_fit();
        c.buffer.shrink_to_fit();
        c.codes8.shrink_to_fit();
        c.codes16.shrink_to_fit();
        c.codes32.shrink_to_fit();
        c.entries.shrink_to_fit();
        c.variants.shrink_to_fit();
    }
}

template <typename T> void RecordStore::allocate(std::vector<T> &values)
{
    // A number array is either empty, while no value has been stored, or exactly m_rows long; the
    // first value stored fills it with zeros for every row at once.
    if (values.size() != size_t(m_rows))
        values.assign(size_t(m_rows), T());
}

int RecordStore::appendRow()
{
    for (Column &c : m_columns) {
        switch (c.kind) {
        case Kind::None:
            continue;
        case Kind::Int32:
            // Value arrays grow only if already made; the null flag pushed after the switch marks
            // the new row null.
            if (!c.small.empty())
                push(c.small, 0);
            break;
        case Kind::Int64:
        case Kind::DateTime:
            if (!c.large.empty())
                push(c.large, qint64(0));
            break;
        case Kind::Double:
            if (!c.reals.empty())
                push(c.reals, 0.0);
            break;
        case Kind::Text:
            // Text, bytes and variants add a null code, ref or QVariant and skip the null flags,
            // which they do not use.
            if (!c.byValue)
                push(c.refs, quint64(0));
            else if (c.width == 1)
                push(c.codes8, quint8(0));
            else if (c.width == 2)
                push(c.codes16, quint16(0));
            else
                push(c.codes32, quint32(0));
            continue;
        case Kind::Bytes:
            push(c.refs, quint64(0));
            continue;
        case Kind::Variant:
            grow(c.variants);
            c.variants.emplace_back();
            continue;
        }
        grow(c.nulls);
        c.nulls.push_back(true);
    }
    return m_rows++;
}

int RecordStore::appendRowFrom(const RecordStore &other, int row)
{
    const int r = appendRow();
    const size_t from = size_t(row);
    // Columns are matched by position; a column whose kind differs in the other store, or that the
    // other store lacks, stays null in the new row.
    for (size_t i = 0; i < m_columns.size() && i < other.m_columns.size(); ++i) {
        const Column &o = other.m_columns[i];
        if (m_columns[i].kind != o.kind)
            continue;
        switch (o.kind) {
        case Kind::None:
            break;
        case Kind::Int32:
            if (!o.nulls[from])
                setInteger(r, int(i), o.small[from]);
            break;
        case Kind::Int64:
        case Kind::DateTime:
            if (!o.nulls[from])
                setInteger(r, int(i), o.large[from]);
            break;
        case Kind::Double:
            if (!o.nulls[from])
                setDouble(r, int(i), o.reals[from]);
            break;
        case Kind::Text:
        case Kind::Bytes: {
            // Texts are copied by content, so a by-value column and a per-row one can exchange
            // rows.
            const auto [data, size] = other.span(o, row);
            if (data)
                setSpan(m_columns[i], r, data, size);
            break;
        }
        case Kind::Variant:
            m_columns[i].variants[size_t(r)] = o.variants[from];
            break;
        }
    }
    return r;
}

void RecordStore::removeRow(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    // Skips arrays that were never made, such as the value array of an all-null number column or
    // the unused code widths.
    const auto erase = [row](auto &values) {
        if (!values.empty())
            values.erase(values.begin() + row);
    };
    for (Column &c : m_columns) {
        switch (c.kind) {
        case Kind::None:
            continue;
        case Kind::Int32:
            erase(c.small);
            break;
        case Kind::Int64:
        case Kind::DateTime:
            erase(c.large);
            break;
        case Kind::Double:
            erase(c.reals);
            break;
        case Kind::Text:
        case Kind::Bytes:
            if (!c.byValue)
                c.garbage += span(c, row).second;
            erase(c.refs);
            erase(c.codes8);
            erase(c.codes16);
            erase(c.codes32);
            continue;
        case Kind::Variant:
            erase(c.variants);
            continue;
        }
        erase(c.nulls);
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
        // Code or ref 0 is null; an empty text still has a nonzero ref or code, so it stays
        // distinct from null.
        return c.byValue ? code(c, row) == 0 : c.refs[size_t(row)] == 0;
    case Kind::Variant: {
        const QVariant &v = c.variants[size_t(row)];
        return !v.isValid() || v.isNull();
    }
    default:
        return c.nulls[size_t(row)];
    }
}

quint32 RecordStore::code(const Column &c, int row) const
{
    const size_t r = size_t(row);
    return c.width == 1 ? c.codes8[r] : c.width == 2 ? c.codes16[r] : c.codes32[r];
}

void RecordStore::setCode(Column &c, int row, quint32 code)
{
    // Widens the code array when a number no longer fits, copying every code and keeping the old
    // capacity; one call can go from 8 straight to 32 bits. Example: code 256 in an 8-bit column
    // moves it to 16 bits.
    if (c.width == 1 && code > 0xff) {
        c.codes16.reserve(c.codes8.capacity());
        c.codes16.assign(c.codes8.begin(), c.codes8.end());
        release(c.codes8);
        c.width = 2;
    }
    if (c.width == 2 && code > 0xffff) {
        c.codes32.reserve(c.codes16.capacity());
        c.codes32.assign(c.codes16.begin(), c.codes16.end());
        release(c.codes16);
        c.width = 4;
    }
    const size_t r = size_t(row);
    if (c.width == 1)
        c.codes8[r] = quint8(code);
    else if (c.width == 2)
        c.codes16[r] = quint16(code);
    else
        c.codes32[r] = code;
}

quint32 RecordStore::valueNumber(Column &c, const char *data, qsizetype size)
{
    // Open addressing with 64 slots to start, always a power of two so the hash can be masked;
    // each slot holds a 1-based entry number, 0 for empty.
    if (c.places.empty())
        c.places.assign(64, 0);
    size_t mask = c.places.size() - 1;
    size_t i = hashOf(data, size) & mask;
    // Linear probing: equal length and bytes means the text already has a number, which is
    // returned.
    while (const quint32 s = c.places[i]) {
        const auto [d, n] = spanOf(c.buffer, c.entries[s - 1]);
        if (n == size && (size == 0 || std::memcmp(d, data, size_t(size)) == 0))
            return s;
        i = (i + 1) & mask;
    }
    // A new text is placed in the buffer once and numbered by the entry count, so numbers run from
    // 1 and 0 stays free for null.
    push(c.entries, place(c.buffer, data, size));
    const quint32 number = quint32(c.entries.size());
    c.places[i] = number;
    // The table doubles once more than half its slots are used, so probing always reaches an empty
    // slot; with 64 slots the 33rd value doubles it to 128 and every entry is rehashed.
    if (c.entries.size() * 2 > c.places.size()) {
        std::vector<quint32> places(c.places.size() * 2, 0);
        mask = places.size() - 1;
        for (quint32 n = 1; n <= quint32(c.entries.size()); ++n) {
            const auto [d, length] = spanOf(c.buffer, c.entries[n - 1]);
            size_t j = hashOf(d, length) & mask;
            while (places[j])
                j = (j + 1) & mask;
            places[j] = n;
        }
        c.places = std::move(places);
    }
    return number;
}

void RecordStore::keepByRow(Column &c)
{
    // Gives each non-null row its own copy of its text in a new buffer, so repeated values are
    // stored once per row, then drops the codes and the dictionary.
    std::string buffer;
    std::vector<quint64> refs;
    refs.reserve(size_t(m_rows) + size_t(m_rows) / 4);
    for (int row = 0; row < m_rows; ++row) {
        const quint32 n = code(c, row);
        if (n == 0) {
            refs.push_back(0);
            continue;
        }
        const auto [data, size] = spanOf(c.buffer, c.entries[n - 1]);
        refs.push_back(place(buffer, data, size));
    }
    c.buffer = std::move(buffer);
    c.refs = std::move(refs);
    c.garbage = 0;
    c.byValue = false;
    c.width = 1;
    release(c.codes8);
    release(c.codes16);
    release(c.codes32);
    release(c.entries);
    release(c.places);
}

std::pair<const char *, qsizetype> RecordStore::span(const Column &c, int row) const
{
    if (c.byValue) {
        const quint32 n = code(c, row);
        return n == 0 ? std::pair<const char *, qsizetype>{nullptr, 0}
                      : spanOf(c.buffer, c.entries[n - 1]);
    }
    return spanOf(c.buffer, c.refs[size_t(row)]);
}

void RecordStore::setSpan(Column &c, int row, const char *data, qsizetype size)
{
    if (c.byValue) {
        setCode(c, row, valueNumber(c, data, size));
        // Entries count every distinct value ever stored, since replaced ones are not removed;
        // past 65536 of them, a column where they also exceed half the rows switches to per-row
        // refs. Example: 100000 rows and 65537 values give 131074 > 100000, so it switches.
        if (c.entries.size() > valuesKeptAnyway && c.entries.size() * 2 > size_t(m_rows))
            keepByRow(c);
        return;
    }
    // The replaced text becomes garbage; once that passes 4096 bytes and half the buffer, the
    // buffer is rebuilt from the texts the rows hold at that moment, before the new text is
    // placed.
    c.garbage += span(c, row).second;
    if (c.garbage > 4096 && c.garbage > qint64(c.buffer.size() / 2))
        compact(c);
    c.refs[size_t(row)] = place(c.buffer, data, size);
}

void RecordStore::compact(Column &c)
{
    // Copies each row's text in row order into a buffer sized for the live bytes and rewrites its
    // ref; null rows keep ref 0.
    std::string kept;
    kept.reserve(c.buffer.size() - size_t(c.garbage));
    for (int row = 0; row < m_rows; ++row) {
        const auto [data, size] = span(c, row);
        if (data)
            c.refs[size_t(row)] = place(kept, data, size);
    }
    c.buffer = std::move(kept);
    c.garbage = 0;
}

QVariant RecordStore::value(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    // Variant columns return what was stored, null or not, ahead of the null check.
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
        // Floor division keeps the milliseconds in [0, 86400000) for negative values: v = -1 gives
        // day -1 and 86399999 ms.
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
    // A null or invalid input, a failed conversion to the field type's meta type, or a conversion
    // that yields null all store null.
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
        // By-value text sets code 0 and keeps the dictionary entry; per-row text counts the old
        // bytes as garbage. Number columns only set the flag, leaving the old number in its array.
        if (c.byValue) {
            setCode(c, row, 0);
            return;
        }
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
    // Int32 keeps only the low 32 bits, and a Date or Time column takes the number as a raw Julian
    // day or milliseconds, which appendRowFrom relies on; other kinds go through setValue's
    // conversion.
    case Kind::Int32:
        allocate(c.small);
        c.small[size_t(row)] = qint32(value);
        break;
    case Kind::Int64:
    case Kind::DateTime:
        allocate(c.large);
        c.large[size_t(row)] = value;
        break;
    case Kind::Double:
        allocate(c.reals);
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
    allocate(c.reals);
    c.reals[size_t(row)] = value;
    c.nulls[size_t(row)] = false;
}

void RecordStore::setJulianDay(int row, int column, qint64 day)
{
    Column &c = m_columns[size_t(column)];
    // Checks the field type rather than the kind, so only Date columns take the day directly;
    // others convert a QDate.
    if (c.type == FieldType::Date) {
        allocate(c.small);
        c.small[size_t(row)] = qint32(day);
        c.nulls[size_t(row)] = false;
    } else {
        setValue(row, column, QDate::fromJulianDay(day));
    }
}

void RecordStore::setMsecsOfDay(int row, int column, int msecs)
{
    Column &c = m_columns[size_t(column)];
    // Negative milliseconds or a non-Time column go through a QTime and setValue's conversion.
    if (c.type == FieldType::Time && msecs >= 0) {
        allocate(c.small);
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
        allocate(c.large);
        // Example: day 2 and 5 ms store 2 * 86400000 + 5 = 172800005.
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
        // Reads the stored number without the null flag, so a null row gives 0 or the number it
        // held before; an array not yet made gives 0. Doubles are truncated toward zero.
        return c.small.empty() ? 0 : c.small[size_t(row)];
    case Kind::Int64:
    case Kind::DateTime:
        return c.large.empty() ? 0 : c.large[size_t(row)];
    case Kind::Double:
        return c.reals.empty() ? 0 : qint64(c.reals[size_t(row)]);
    default:
        return value(row, column).toLongLong();
    }
}

double RecordStore::real(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    if (c.kind == Kind::Double)
        return c.reals.empty() ? 0.0 : c.reals[size_t(row)];
    // Other kinds go through integer, so any fractional part is lost.
    return double(integer(row, column));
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

QByteArrayView RecordStore::utf8View(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    // Points into the column buffer without copying; a later write to the column can move or
    // rebuild that buffer and leave the view dangling.
    Q_ASSERT(c.kind == Kind::Text || c.kind == Kind::Bytes);
    const auto [data, size] = span(c, row);
    return QByteArrayView(data, size);
}

qint64 RecordStore::memoryBytes() const
{
    qint64 total = 0;
    for (const Column &c : m_columns) {
        // Sums capacities rather than sizes, so reserved room counts; null flags count as capacity
        // / 8 bytes, and QVariant contents beyond the QVariant itself are not counted.
        total += qint64(c.small.capacity() * sizeof(qint32) + c.large.capacity() * sizeof(qint64) +
                        c.reals.capacity() * sizeof(double) + c.refs.capacity() * sizeof(quint64) +
                        c.buffer.capacity() + c.variants.capacity() * sizeof(QVariant) +
                        c.nulls.capacity() / 8 + c.codes8.capacity() +
                        c.codes16.capacity() * sizeof(quint16) +
                        c.codes32.capacity() * sizeof(quint32) +
                        c.entries.capacity() * sizeof(quint64) +
                        c.places.capacity() * sizeof(quint32));
    }
    return total;
}
