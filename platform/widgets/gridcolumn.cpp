/*
 * Converts between the colour texts a grid layout file holds and QColor, and turns a column's
 * alignment code into Qt flags. Both directions use one table of names and 0x00BBGGRR values.
 * Reading looks up a name or parses a number, then fromBgr builds the colour, taking entries whose
 * top byte is 0xFF from the running application's palette. Writing looks up the colour's own value
 * in the same table and falls back to hex text.
 */
#include "platform/widgets/gridcolumn.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

namespace
{

struct NamedColor {
    const char *name;
    quint32 bgr; // 0x00BBGGRR; 0xFFxxxxxx marks a system colour
};

// System colours are resolved through the palette when an application is running.
constexpr quint32 systemWindow = 0xFF000005;
constexpr quint32 systemWindowText = 0xFF000008;
constexpr quint32 systemButtonFace = 0xFF00000F;
constexpr quint32 systemHighlight = 0xFF00000D;
constexpr quint32 systemHighlightText = 0xFF00000E;
constexpr quint32 systemInfoBack = 0xFF000018;

// Order matters when writing: toText returns the first entry whose value matches, so 0x808080
// comes out as clGray, never clDkGray, and 0xC0C0C0 as clSilver. clDefault shares clWindow's
// value.
constexpr std::array<NamedColor, 29> namedColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clWindow", systemWindow},
    {"clWindowText", systemWindowText},
    {"clBtnFace", systemButtonFace},
    {"clHighlight", systemHighlight},
    {"clHighlightText", systemHighlightText},
    {"clInfoBk", systemInfoBack},
    {"clDefault", systemWindow},
}};

QColor fromBgr(quint32 bgr)
{
    // A top byte of 0xFF picks a palette role; any other top byte is dropped and the low three
    // bytes are read as red, green, blue. Without a GUI application a default-constructed palette
    // is used, and any 0xFF value the switch does not list, clWindow's included, gives the Base
    // role.
    if ((bgr & 0xFF000000u) == 0xFF000000u) {
        const QPalette palette = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                     ? QGuiApplication::palette()
                                     : QPalette();
        switch (bgr) {
        case systemWindowText:
            return palette.color(QPalette::WindowText);
        case systemButtonFace:
            return palette.color(QPalette::Button);
        case systemHighlight:
            return palette.color(QPalette::Highlight);
        case systemHighlightText:
            return palette.color(QPalette::HighlightedText);
        case systemInfoBack:
            return palette.color(QPalette::ToolTipBase);
        default:
            return palette.color(QPalette::Base);
        }
    }
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

namespace GridColors
{

QColor fromText(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    for (const NamedColor &named : namedColors) {
        if (t.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return fromBgr(named.bgr);
        }
    }
    bool read = false;
    qlonglong number = 0;
    if (t.startsWith(QLatin1Char('$')))
        number = t.mid(1).toLongLong(&read, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = t.mid(2).toLongLong(&read, 16);
    else
        number = t.toLongLong(&read, 10);
    // A negative number keeps its low 32 bits, so "-1" becomes 0xFFFFFFFF and, through fromBgr,
    // the palette's Base colour; text that does not parse, or a number above 0xFFFFFFFF, gives an
    // invalid QColor and *ok false.
    if (read && number < 0)
        number &= 0xFFFFFFFFLL; // system colours written as negative numbers
    if (ok)
        *ok = read && number >= 0 && number <= 0xFFFFFFFFLL;
    if (!read || number < 0 || number > 0xFFFFFFFFLL)
        return {};
    return fromBgr(quint32(number));
}

QString toText(const QColor &color)
{
    // The colour (1, 2, 3) packs to 0x030201 and, matching no name, is written "$00030201"; the
    // top byte here is always 0, so the palette entries are never chosen when writing.
    const quint32 bgr =
        quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
    for (const NamedColor &named : namedColors) {
        if (named.bgr == bgr)
            return QLatin1String(named.name);
    }
    return QLatin1Char('$') + QStringLiteral("%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace GridColors

Qt::Alignment alignmentFromCode(int code)
{
    switch (code) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
