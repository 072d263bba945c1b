#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the character set of the database and of files from the old stations.
namespace Cp1252 {
QString decode(const QByteArray &bytes);
// Characters outside the set become `replacement`; *allMapped tells whether any did.
QByteArray encode(const QString &text, char replacement = '?', bool *allMapped = nullptr);
bool canEncode(const QString &text);
// The first character of `text` that the set lacks, or a null QChar.
QString firstUnmappable(const QString &text);
} // namespace Cp1252
