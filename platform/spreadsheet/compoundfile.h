#pragma once

#include <QByteArray>
#include <QString>

namespace Spreadsheet
{

// A compound document (version 3, 512-byte sectors) holding one stream under the root.
// The stream is padded with zeros to at least 4096 bytes, so it never goes to the
// mini-stream and the file needs no mini FAT.
QByteArray compoundFile(const QString &streamName, const QByteArray &stream);

} // namespace Spreadsheet
