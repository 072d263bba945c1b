#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Spreadsheet
{

// A zip archive built in memory, entries in the order they are added. Stored entries
// keep their bytes as they are (the OpenDocument "mimetype" must); the others are
// deflated.
class ZipWriter
{
public:
    explicit ZipWriter(const QDateTime &time = QDateTime::currentDateTime()) : m_time(time) {}

    void addStored(const QString &name, const QByteArray &data) { add(name, data, false); }
    void addDeflated(const QString &name, const QByteArray &data) { add(name, data, true); }
    QByteArray finish() const;

private:
    struct Entry {
        QByteArray name;
        quint32 crc;
        quint32 size;
        quint32 compressedSize;
        quint16 method;
        quint32 offset;
    };
    void add(const QString &name, const QByteArray &data, bool deflate);

    QDateTime m_time;
    QByteArray m_body;
    QList<Entry> m_entries;
};

quint32 crc32(const QByteArray &data);

} // namespace Spreadsheet
