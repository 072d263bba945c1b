/*
 * Converts between Windows-1252 bytes and QString. Bytes below 0x80 and from 0xA0 up keep their
 * own value as code points. Bytes 0x80..0x9F go through kHigh, and its zero entries also keep the
 * byte's own value. encode and firstUnmappable share byteFor, which reverses this mapping by
 * searching the 32-entry table.
 */
#include "platform/text/cp1252.h"

#include <QList>

namespace {
// 0x80..0x9F; 0 marks the five undefined positions, which map to the control characters
// of the same number both ways, so a file holding them comes back byte for byte.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Gives -1 for a code point that has no byte. For example, 0x81 has a zero entry at kHigh[1], so
// it maps back to byte 0x81.
int byteFor(uint code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return int(code);
    if (code <= 0x9F && kHigh[code - 0x80] == 0)
        return int(code);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == code)
            return 0x80 + i;
    }
    return -1;
}
} // namespace

namespace Cp1252 {

QString decode(const QByteArray &bytes)
{
    QString text;
    // Each byte yields exactly one UTF-16 unit.
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            text.append(QChar(kHigh[b - 0x80]));
        else
            text.append(QChar(char16_t(b)));
    }
    return text;
}

QByteArray encode(const QString &text, char replacement, bool *allMapped)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool ok = true;
    // Reading code points makes a surrogate pair one character, which becomes one replacement byte
    // rather than two.
    for (uint code : text.toUcs4()) {
        const int b = byteFor(code);
        if (b < 0) {
            ok = false;
            bytes.append(replacement);
        } else {
            bytes.append(char(b));
        }
    }
    if (allMapped)
        *allMapped = ok;
    return bytes;
}

bool canEncode(const QString &text)
{
    // Empty text counts as encodable.
    return firstUnmappable(text).isEmpty();
}

QString firstUnmappable(const QString &text)
{
    for (uint code : text.toUcs4()) {
        if (byteFor(code) < 0)
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
    }
    return {};
}

} // namespace Cp1252
