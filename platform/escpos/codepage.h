#pragma once

#include <QByteArray>
#include <QString>

// The printer's character tables. Text is converted by the C library from UTF-8,
// under a fixed locale so that a missing character is transliterated the same way on
// every machine ("€" becomes "EUR", "ã" becomes "a" where the table lacks it).
namespace CodePage
{

bool isSupported(int codePage);
// The table number of ESC t for a supported code page.
int escPosTable(int codePage);
// Throws std::runtime_error when the conversion cannot be set up.
QByteArray fromUnicode(const QString &text, int codePage);

} // namespace CodePage
