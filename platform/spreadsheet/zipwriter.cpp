/*
 * Builds a zip archive in memory. add appends a local header plus the entry's stored or
 * raw-deflated bytes to m_body and records the entry. finish then appends a central directory
 * record for each entry and an end record that points at the directory. Every entry carries the
 * writer's single timestamp. finish leaves the writer unchanged, so entries added afterwards
 * appear in a later call.
 */
#include "platform/spreadsheet/zipwriter.h"

#include <QtEndian>

#include <array>

namespace Spreadsheet
{

namespace
{

// Zip fields are little-endian whatever the host byte order, so values are converted before they
// are appended.
void put16(QByteArray &out, quint16 value)
{
    char b[2];
    qToLittleEndian(value, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}

// Fills the lookup table for zip's CRC-32, one entry per byte value, each entry computed by eight
// shift-and-xor steps.
std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Raw deflate: qCompress gives a 4-byte length, a 2-byte zlib header, the deflate data
// and a 4-byte Adler-32.
QByteArray rawDeflate(const QByteArray &data)
{
    const QByteArray wrapped = qCompress(data, 9);
    return wrapped.mid(6, wrapped.size() - 10);
}

} // namespace

quint32 crc32(const QByteArray &data)
{
    // The table is built once, on first use. The register starts at all ones and is inverted at
    // the end, as zip's CRC-32 requires.
    static const std::array<quint32, 256> table = makeCrcTable();
    quint32 c = 0xFFFFFFFFu;
    for (char byte : data)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void ZipWriter::add(const QString &name, const QByteArray &data, bool deflate)
{
    const QByteArray packed = deflate ? rawDeflate(data) : data;
    const QDate date = m_time.date();
    const QTime time = m_time.time();
    // DOS time stores seconds in two-second steps and counts years from 1980, clamped so earlier
    // years give 1980. For example, 14:30:45 packs as 14<<11 | 30<<5 | 22.
    const quint16 dosTime = quint16(time.hour() << 11 | time.minute() << 5 | time.second() / 2);
    const quint16 dosDate =
        quint16(qMax(0, date.year() - 1980) << 9 | date.month() << 5 | date.day());

    // The CRC and size are those of the uncompressed data. The offset is where this entry's local
    // header starts, which its central directory record must give.
    Entry entry{name.toUtf8(),
                crc32(data),
                quint32(data.size()),
                quint32(packed.size()),
                quint16(deflate ? 8 : 0),
                quint32(m_body.size())};
    QByteArray header;
    put32(header, 0x04034b50);
    put16(header, deflate ? 20 : 10); // version needed
    put16(header, 0x0800);            // names in UTF-8
    put16(header, entry.method);
    put16(header, dosTime);
    put16(header, dosDate);
    put32(header, entry.crc);
    put32(header, entry.compressedSize);
    put32(header, entry.size);
    put16(header, quint16(entry.name.size()));
    put16(header, 0); // no extra field
    // The local header goes first, then the UTF-8 name and then the bytes; the header's name
    // length must match entry.name exactly.
    m_body += header + entry.name + packed;
    m_entries.append(entry);
}

QByteArray ZipWriter::finish() const
{
    const QDate date = m_time.date();
    const QTime time = m_time.time();
    const quint16 dosTime = quint16(time.hour() << 11 | time.minute() << 5 | time.second() / 2);
    const quint16 dosDate =
        quint16(qMax(0, date.year() - 1980) << 9 | date.month() << 5 | date.day());
    QByteArray directory;
    // Each directory record repeats its local header's method, time, CRC, sizes and name, and adds
    // that header's offset.
    for (const Entry &entry : m_entries) {
        put32(directory, 0x02014b50);
        put16(directory, 20); // made by: FAT attributes, version 2.0
        put16(directory, entry.method == 8 ? 20 : 10);
        put16(directory, 0x0800);
        put16(directory, entry.method);
        put16(directory, dosTime);
        put16(directory, dosDate);
        put32(directory, entry.crc);
        put32(directory, entry.compressedSize);
        put32(directory, entry.size);
        put16(directory, quint16(entry.name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, entry.offset);
        directory += entry.name;
    }
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint16(m_entries.size()));
    put16(end, quint16(m_entries.size()));
    put32(end, quint32(directory.size()));
    // The directory starts right after the last entry's data, so its offset equals the body's
    // size.
    put32(end, quint32(m_body.size()));
    put16(end, 0);
    return m_body + directory + end;
}

} // namespace Spreadsheet
