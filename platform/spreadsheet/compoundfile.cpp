/*
 * Builds in memory a compound document that holds one stream. The layout is the header sector, the
 * stream's sectors, one directory sector, the FAT sectors and any DIFAT sectors, in that order, so
 * sector n starts at byte 512 × (n + 1). compoundFile pads the stream and settles the FAT and
 * DIFAT counts together by iteration. It then fills the FAT chains, header, directory and DIFAT,
 * and concatenates them. directoryEntry and the put helpers write little-endian fields into
 * buffers sized beforehand.
 */
#include "platform/spreadsheet/compoundfile.h"

#include <QtEndian>

#include <vector>

namespace Spreadsheet
{

namespace
{

constexpr int kSectorSize = 512;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
// Same bit pattern as kFreeSector, but used in directory entries to mark an absent sibling or
// child.
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kMiniStreamCutoff = 4096;
constexpr int kHeaderDifatEntries = 109;
// 128 four-byte sector numbers fit in one 512-byte sector.
constexpr int kEntriesPerSector = kSectorSize / 4;

// Writes with no bounds check, so offset plus the value's width must lie inside bytes; every
// caller here sizes its buffer first.
void put16(QByteArray &bytes, int offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

void put32(QByteArray &bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// The name goes in as UTF-16 code units, cut at 31 so a zero terminator still fits the 64-byte
// field; offsets 68 and 72 hold the siblings, 76 the child, 116 the first sector and 120 the size.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint32 size)
{
    QByteArray entry(128, '\0');
    for (int i = 0; i < name.size() && i < 31; ++i)
        put16(entry, i * 2, name.at(i).unicode());
    // The length counts bytes including the terminator: "Workbook" gives (8 + 1) × 2 = 18.
    put16(entry, 64, quint16((qMin<qsizetype>(name.size(), 31) + 1) * 2));
    entry[66] = char(type);
    entry[67] = 1; // black: a one-node tree is trivially balanced
    put32(entry, 68, kNoStream);
    put32(entry, 72, kNoStream);
    put32(entry, 76, child);
    put32(entry, 116, start);
    put32(entry, 120, size);
    return entry;
}

} // namespace

QByteArray compoundFile(const QString &streamName, const QByteArray &stream)
{
    QByteArray data = stream;
    // A 100-byte stream grows to 4096 bytes, which is 8 sectors; a 5000-byte stream keeps size
    // 5000 for its directory entry but is zero-filled to 10 full sectors (5120 bytes).
    if (data.size() < kMiniStreamCutoff)
        data.append(kMiniStreamCutoff - data.size(), '\0');
    const quint32 streamSize = quint32(data.size());
    const quint32 streamSectors = quint32((data.size() + kSectorSize - 1) / kSectorSize);
    data.append(qsizetype(streamSectors) * kSectorSize - data.size(), '\0');

    // Sectors: stream, one directory sector, FAT, then DIFAT sectors if the header's
    // 109 FAT slots are not enough.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // Each FAT sector maps 128 sectors, the FAT and DIFAT sectors included, so the counts feed
    // back into each other. Each DIFAT sector lists 127 FAT sectors, because its last slot chains
    // to the next one. With 8 stream sectors, the first pass finds 10 sectors needed, fat 1 and
    // extra 0, and stops.
    for (;;) {
        const quint32 needed = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 fat = (needed + kEntriesPerSector - 1) / kEntriesPerSector;
        const quint32 extra =
            fat > kHeaderDifatEntries
                ? (fat - kHeaderDifatEntries + kEntriesPerSector - 2) / (kEntriesPerSector - 1)
                : 0;
        if (fat == fatSectors && extra == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = extra;
    }
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    // Entries past the last used sector stay free, which fills out the final FAT sector.
    std::vector<quint32> fat(size_t(fatSectors) * kEntriesPerSector, kFreeSector);
    // The stream occupies consecutive sectors, so each entry points to the next and the last ends
    // the chain.
    for (quint32 s = 0; s < streamSectors; ++s)
        fat[s] = s + 1 < streamSectors ? s + 1 : kEndOfChain;
    fat[directorySector] = kEndOfChain;
    for (quint32 s = 0; s < fatSectors; ++s)
        fat[firstFat + s] = kFatSector;
    for (quint32 s = 0; s < difatSectors; ++s)
        fat[firstDifat + s] = kDifatSector;

    QByteArray header(kSectorSize, '\0');
    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.replace(0, 8, QByteArray(signature, 8));
    put16(header, 24, 0x003E); // minor version
    put16(header, 26, 0x0003); // major version 3
    put16(header, 28, 0xFFFE); // little-endian
    put16(header, 30, 9);      // 512-byte sectors
    put16(header, 32, 6);      // 64-byte mini sectors
    put32(header, 44, fatSectors);
    put32(header, 48, directorySector);
    put32(header, 56, kMiniStreamCutoff);
    put32(header, 60, kEndOfChain); // no mini FAT
    // Without DIFAT sectors the chain start is end-of-chain; the header's 109 slots list the first
    // FAT sectors, and the unused slots are free.
    put32(header, 68, difatSectors ? firstDifat : kEndOfChain);
    put32(header, 72, difatSectors);
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        put32(header, 76 + i * 4, quint32(i) < fatSectors ? firstFat + i : kFreeSector);

    QByteArray directory;
    // The root's child is entry 1, the stream. Its start is end-of-chain and its size 0, since no
    // mini stream exists.
    directory += directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directory += directoryEntry(streamName, 2, kNoStream, 0, streamSize);
    // Entries 2 and 3 only fill the 512-byte directory sector, and they link to nothing.
    for (int i = 2; i < 4; ++i) {
        QByteArray unused(128, '\0');
        put32(unused, 68, kNoStream);
        put32(unused, 72, kNoStream);
        put32(unused, 76, kNoStream);
        directory += unused;
    }

    QByteArray fatBytes(qsizetype(fat.size()) * 4, '\0');
    for (size_t i = 0; i < fat.size(); ++i)
        put32(fatBytes, int(i * 4), fat[i]);

    QByteArray difat(qsizetype(difatSectors) * kSectorSize, '\0');
    // DIFAT sectors continue the FAT list where the header's 109 entries stop.
    quint32 nextFat = kHeaderDifatEntries;
    for (quint32 s = 0; s < difatSectors; ++s) {
        const int base = int(s) * kSectorSize;
        for (int i = 0; i < kEntriesPerSector - 1; ++i, ++nextFat)
            put32(difat, base + i * 4, nextFat < fatSectors ? firstFat + nextFat : kFreeSector);
        put32(difat, base + kSectorSize - 4,
              s + 1 < difatSectors ? firstDifat + s + 1 : kEndOfChain);
    }

    // This concatenation order is what gives each part the sector number used in the FAT and
    // header above.
    return header + data + directory + fatBytes + difat;
}

} // namespace Spreadsheet
