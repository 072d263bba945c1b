/*
 * Writes a Workbook as an Excel binary file in BIFF2, BIFF5 or BIFF8. planSheet first turns each
 * sheet into output cells holding positions in a StyleTable, and fills merged ranges with blank
 * cells. The table's fonts, number formats and cell formats are written as records before the
 * cells that refer to them. BIFF2 gives a single worksheet stream whose cells carry their own
 * attributes. BIFF5 and BIFF8 write a globals substream followed by one substream per sheet,
 * handed to compoundFile. Every record is a 16-bit id, a 16-bit body length and the body, all
 * little-endian. Errors come back as an empty result with the error string set.
 */
#include "platform/spreadsheet/biffwriter.h"

#include "platform/spreadsheet/compoundfile.h"
#include "platform/text/cp1252.h"

#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Spreadsheet
{

namespace
{

// Width of the digit zero of Arial 10 (0.556 em), in millimetres.
constexpr double kDigitWidthMm = 0.556 * 10 / 72 * 25.4;
// The largest record body written; the shared string table is split into further records at this
// size.
constexpr int kMaxBiff8RecordData = 8224;
// Strings with a one-byte length are cut to this many bytes.
constexpr int kMaxShortText = 255;
constexpr quint16 kBlack = 8; // colour index of black in the default palette
constexpr int kErrorNum = 0x24; // the error value #NUM!, see notANumberText()

// Horizontal alignment values of the XF records.
constexpr int kAlignGeneral = 0;
constexpr int kAlignLeft = 1;
constexpr int kAlignCenter = 2;
constexpr int kAlignRight = 3;
constexpr int kAlignCenterAcross = 6;

// Little-endian byte builder. u8 and u16 take an int and keep only its low 8 or 16 bits.
class Bytes
{
public:
    Bytes &u8(int v)
    {
        m_data.append(char(v & 0xFF));
        return *this;
    }
    Bytes &u16(int v)
    {
        char b[2];
        qToLittleEndian(quint16(v), b);
        m_data.append(b, 2);
        return *this;
    }
    Bytes &u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
        return *this;
    }
    Bytes &f64(double v)
    {
        quint64 bits;
        // Copies the double's bit pattern, which is then written little-endian like the integers.
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
        return *this;
    }
    Bytes &raw(const QByteArray &bytes)
    {
        m_data.append(bytes);
        return *this;
    }
    const QByteArray &data() const { return m_data; }
    int size() const { return int(m_data.size()); }

private:
    QByteArray m_data;
};

class Stream
{
public:
    void add(int id, const Bytes &body) { add(id, body.data()); }
    // Each record is its id and its body length in two 16-bit fields, followed by the body.
    void add(int id, const QByteArray &body)
    {
        Bytes header;
        header.u16(id).u16(int(body.size()));
        m_data.append(header.data()).append(body);
    }
    QByteArray &data() { return m_data; }
    int size() const { return int(m_data.size()); }

private:
    QByteArray m_data;
};

QByteArray shortText(const QString &text)
{
    // Encoded as Windows-1252 with '?' for missing characters, then cut to 255 bytes so the length
    // fits in one byte.
    QByteArray bytes = Cp1252::encode(text, '?');
    bytes.truncate(kMaxShortText);
    return bytes;
}

// Unicode string of BIFF8: length, option byte, characters compressed to one byte each
// when every one fits.
bool fitsLatin1(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

void appendChars(Bytes &out, const QString &text, bool wide)
{
    if (wide) {
        for (QChar c : text)
            out.u16(c.unicode());
    } else {
        // Reached only when fitsLatin1 found every character at or below 0xFF, so toLatin1 loses
        // nothing.
        out.raw(text.toLatin1());
    }
}

void unicodeText(Bytes &out, const QString &cut, bool shortLength)
{
    const QString text = wellFormedText(cut);
    const bool wide = !fitsLatin1(text);
    // The length is counted in UTF-16 code units, the same units the characters are written in. It
    // takes one byte for font and sheet names and two bytes for number formats.
    if (shortLength)
        out.u8(int(text.size()));
    else
        out.u16(int(text.size()));
    // The option byte says whether the characters that follow take two bytes (1) or one byte (0).
    out.u8(wide ? 1 : 0);
    appendChars(out, text, wide);
}

// A cell style together with the centre-across flag, so the same style used inside and outside a
// merged header row gives two cell formats.
struct XfKey {
    CellStyle style;
    bool centerAcross = false;
    friend bool operator==(const XfKey &, const XfKey &) = default;
};

size_t qHash(const XfKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.style, key.centerAcross);
}

// The fonts, number formats and cell formats the workbook uses, in the order they
// are written.
struct StyleTable {
    // Position 0 is the default font, so default-styled cells map to it and BIFF5/8 can write it
    // as their fixed fonts.
    QList<Font> fonts{Font{}};
    QStringList formats; // custom ones; general is built in
    QList<XfKey> xfs;
    QHash<XfKey, int> xfIndex;

    // Returns the position of the cell format for the style, in first-use order. A new key also
    // adds its font and number format to their lists if they are not there yet.
    int xf(const CellStyle &style, bool centerAcross)
    {
        const XfKey key{style, centerAcross};
        const auto it = xfIndex.constFind(key);
        if (it != xfIndex.cend())
            return it.value();
        if (!fonts.contains(style.font))
            fonts.append(style.font);
        if (!style.numberFormat.isEmpty() && !formats.contains(style.numberFormat))
            formats.append(style.numberFormat);
        xfs.append(key);
        xfIndex.insert(key, int(xfs.size() - 1));
        return int(xfs.size() - 1);
    }
    // indexOf finds every font that xf has met, since xf adds each style's font before the style
    // is used.
    int fontPosition(const Font &font) const { return int(fonts.indexOf(font)); }
    // 0 is general; custom formats follow in their order.
    int formatPosition(const QString &format) const
    {
        // For example, with custom formats ["0.00", "0%"], "0%" is at position 2, and the empty
        // format is position 0.
        return format.isEmpty() ? 0 : int(formats.indexOf(format)) + 1;
    }
};

struct OutCell {
    int row;
    int column;
    Cell::Kind kind;
    QString text;
    double number;
    int xf; // position in the style table
};

struct SheetPlan {
    QList<OutCell> cells;
    QList<CellRange> merges; // BIFF8 only
    int rows = 0;
    int columns = 0;
};

// Copies the sheet's cells and fills every cell of each merged range that has no content with a
// blank carrying the style of the range's first cell, so borders and formats cover the whole
// range. When merging is off, the first row of each range wider than one column is marked
// centre-across instead.
SheetPlan planSheet(const Sheet &sheet, StyleTable &styles, bool mergeCells)
{
    Sheet::CellMap cells = sheet.cells();
    QHash<QPair<int, int>, bool> centered;
    for (const CellRange &range : sheet.merges()) {
        const Cell *first = sheet.cell(range.firstRow, range.firstColumn);
        const CellStyle style = first ? first->style : CellStyle{};
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
                // Cells that already exist inside the range keep their own content and style.
                if (!cells.count({r, c}))
                    cells[{r, c}] = Cell{Cell::Blank, QString(), 0, style};
                if (!mergeCells && r == range.firstRow && range.lastColumn > range.firstColumn)
                    centered.insert({r, c}, true);
            }
        }
    }
    SheetPlan plan;
    plan.rows = sheet.rowCount();
    plan.columns = sheet.columnCount();
    if (mergeCells)
        plan.merges = sheet.merges();
    for (const auto &[position, cell] : cells) {
        const bool across = centered.contains({position.first, position.second});
        plan.cells.append(OutCell{position.first, position.second, cell.kind, cell.text,
                                  cell.number, styles.xf(cell.style, across)});
    }
    return plan;
}

// Centre-across takes precedence over the style's own alignment.
int alignmentCode(const XfKey &key)
{
    if (key.centerAcross)
        return kAlignCenterAcross;
    switch (key.style.alignment) {
    case HorizontalAlignment::General:
        return kAlignGeneral;
    case HorizontalAlignment::Left:
        return kAlignLeft;
    case HorizontalAlignment::Center:
        return kAlignCenter;
    case HorizontalAlignment::Right:
        return kAlignRight;
    }
    return kAlignGeneral;
}

int twips(double millimetres)
{
    // 1440 twips per inch: 5 mm gives round(283.46) = 283.
    return int(std::lround(millimetres / 25.4 * 1440));
}

int fontIndex58(int position)
{
    // Positions 0 to 3 keep their number and later ones move up by one, so position 4 is written
    // as index 5.
    return position < 4 ? position : position + 1; // index 4 does not exist
}

// ---- BIFF2: one worksheet, cells carry their attributes ----

constexpr int kBiff2MaxXf = 62; // 63 would need IXFE records

// The three attribute bytes a BIFF2 cell carries. Byte 0 holds the cell format index with bit 0x40
// set. Byte 1 holds the number format in its low 6 bits and the font in its top 2 bits, so only
// fonts 0 to 3 fit and the others fall back to 0. Byte 2 holds the alignment code plus one bit per
// border side.
QByteArray cellAttributes2(const StyleTable &styles, int xf)
{
    const XfKey &key = styles.xfs.at(xf);
    const int font = styles.fontPosition(key.style.font);
    const int format = styles.formatPosition(key.style.numberFormat);
    int look = alignmentCode(key);
    if (key.style.borders & LeftBorder)
        look |= 0x08;
    if (key.style.borders & RightBorder)
        look |= 0x10;
    if (key.style.borders & TopBorder)
        look |= 0x20;
    if (key.style.borders & BottomBorder)
        look |= 0x40;
    QByteArray attributes(3, '\0');
    attributes[0] = char(xf | 0x40);
    attributes[1] = char((format & 0x3F) | ((font < 4 ? font : 0) << 6));
    attributes[2] = char(look);
    return attributes;
}

QByteArray biff2(const Workbook &workbook, QString *error)
{
    StyleTable styles;
    const Sheet empty(QString{});
    // An empty workbook is written as one empty sheet.
    const Sheet &sheet = workbook.sheets().isEmpty() ? empty : workbook.sheets().first();
    // BIFF2 gets no merges; wide merged rows become centre-across instead.
    const SheetPlan plan = planSheet(sheet, styles, false);
    if (plan.rows > 16384 || plan.columns > 256) {
        *error = QStringLiteral("Planilha grande demais para o formato Excel 2");
        return {};
    }
    // The number format takes 6 bits in the attributes, so positions up to 63 fit: "General" plus
    // 63 custom formats.
    if (styles.xfs.size() > kBiff2MaxXf || styles.formats.size() > 63) {
        *error = QStringLiteral("Formatos demais para o formato Excel 2");
        return {};
    }

    Stream out;
    out.add(0x0009, Bytes().u16(0x0002).u16(0x0010)); // BOF, worksheet
    out.add(0x0042, Bytes().u16(1252));               // CODEPAGE
    for (const Font &font : styles.fonts) {
        const QByteArray name = shortText(font.name);
        // Font size in twentieths of a point (10 pt gives 200), a bold flag, then the name with a
        // one-byte length.
        out.add(0x0031, Bytes()
                            .u16(int(std::lround(font.size * 20)))
                            .u16(font.bold ? 1 : 0)
                            .u8(int(name.size()))
                            .raw(name));
    }
    // "General" is written first, so the format records' order matches formatPosition, where 0 is
    // general.
    QStringList formats{QStringLiteral("General")};
    formats += styles.formats;
    for (const QString &format : formats) {
        const QByteArray text = shortText(format);
        out.add(0x001E, Bytes().u8(int(text.size())).raw(text));
    }
    for (int i = 0; i < styles.xfs.size(); ++i) {
        const QByteArray attributes = cellAttributes2(styles, i);
        const XfKey &key = styles.xfs.at(i);
        out.add(0x0043, Bytes()
                            .u8(fontIndex58(styles.fontPosition(key.style.font)))
                            .u8(0)
                            .u8(styles.formatPosition(key.style.numberFormat) | 0x40)
                            .u8(attributes[2]));
    }
    out.add(0x0000, Bytes().u16(0).u16(plan.rows).u16(0).u16(plan.columns)); // DIMENSIONS
    const auto widths = sheet.columnWidthsMm();
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        // Column numbers are written in one byte, so columns from 256 on are skipped.
        if (it.key() < 256)
            out.add(0x0024, Bytes().u8(it.key()).u8(it.key()).u16(biffColumnWidth(it.value())));
    }
    const auto heights = sheet.rowHeightsMm();
    for (auto it = heights.cbegin(); it != heights.cend(); ++it) {
        // The height in twips is masked to 15 bits.
        out.add(0x0008, Bytes()
                            .u16(it.key())
                            .u16(0)
                            .u16(plan.columns)
                            .u16(twips(it.value()) & 0x7FFF)
                            .u16(0)
                            .u8(0)
                            .u16(0));
    }
    for (const OutCell &cell : plan.cells) {
        Bytes body;
        body.u16(cell.row).u16(cell.column).raw(cellAttributes2(styles, cell.xf));
        switch (cell.kind) {
        case Cell::Blank:
            out.add(0x0001, body);
            break;
        case Cell::Number:
            // Infinite and NaN values cannot be stored as numbers, so they become the #NUM! error.
            if (std::isfinite(cell.number))
                out.add(0x0003, body.f64(cell.number));
            else
                out.add(0x0005, body.u8(kErrorNum).u8(1)); // BOOLERR holding an error
            break;
        case Cell::Text: {
            const QByteArray text = shortText(cell.text);
            out.add(0x0004, body.u8(int(text.size())).raw(text));
            break;
        }
        }
    }
    out.add(0x000A, QByteArray()); // EOF
    return out.data();
}

// ---- BIFF5 and BIFF8: workbook globals, then one substream per sheet ----

constexpr int kStyleXfs = 15; // XF 0..14 are styles
// Cell formats 0 to 14 are styles and 15 is the default cell format, so StyleTable position p is
// written as 16 + p.
constexpr int kDefaultCellXf = 15;
constexpr int kFirstCellXf = 16;
constexpr int kFirstCustomFormat = 164;

// Position 0 stays 0 (general); custom position 1 becomes 164, position 2 becomes 165.
int formatIndex58(int position)
{
    return position == 0 ? 0 : kFirstCustomFormat + position - 1;
}

QByteArray fontRecord(const Font &font, bool biff8)
{
    Bytes body;
    // Height in twentieths of a point, then a bold flag and a weight of 700 for bold or 400
    // otherwise.
    body.u16(int(std::lround(font.size * 20)))
        .u16(font.bold ? 1 : 0)
        .u16(0x7FFF)
        .u16(font.bold ? 700 : 400)
        .u16(0)
        .u8(0)
        .u8(0)
        .u8(0)
        .u8(0);
    if (biff8) {
        // In BIFF8 the name is a Unicode string with a one-byte length, cut to 255 characters.
        unicodeText(body, font.name.left(255), true);
    } else {
        const QByteArray name = shortText(font.name);
        body.u8(int(name.size())).raw(name);
    }
    return body.data();
}

QByteArray xfRecord(int font, int format, bool style, int alignment, Borders borders, bool biff8)
{
    Bytes body;
    body.u16(font).u16(format);
    body.u16(style ? 0xFFF5 : 0x0001);  // style XF with no parent / locked cell of style 0
    const int align = alignment | 0x20; // bottom
    const int used = style ? 0 : 0xFC;
    const auto line = [&](Border side) { return (borders & side) ? 1 : 0; }; // thin
    if (biff8) {
        body.u8(align).u8(0).u8(0).u8(used);
        // BIFF8 layout: four 4-bit line styles (left, right, top, bottom); left and right colour
        // indexes at bits 16 and 23; top and bottom colours in the next word at bits 0 and 7.
        quint32 lines = quint32(line(LeftBorder)) | line(RightBorder) << 4 | line(TopBorder) << 8 |
                        line(BottomBorder) << 12;
        if (borders & LeftBorder)
            lines |= quint32(kBlack) << 16;
        if (borders & RightBorder)
            lines |= quint32(kBlack) << 23;
        quint32 colours = 0;
        if (borders & TopBorder)
            colours |= kBlack;
        if (borders & BottomBorder)
            colours |= quint32(kBlack) << 7;
        body.u32(lines).u32(colours).u16(0x20C0);
    } else {
        body.u8(align).u8(used);
        // BIFF5 layout: the bottom line and its colour share the fill word, and top, left and
        // right follow in the next word.
        quint32 fill = 0x20C0 | quint32(line(BottomBorder)) << 22;
        if (borders & BottomBorder)
            fill |= quint32(kBlack) << 25;
        quint32 lines = quint32(line(TopBorder)) | line(LeftBorder) << 3 | line(RightBorder) << 6;
        if (borders & TopBorder)
            lines |= quint32(kBlack) << 9;
        if (borders & LeftBorder)
            lines |= quint32(kBlack) << 16;
        if (borders & RightBorder)
            lines |= quint32(kBlack) << 23;
        body.u32(fill).u32(lines);
    }
    return body.data();
}

// The shared string table of BIFF8, split into CONTINUE records where it grows past the
// record size; a string cut in two repeats its option byte at the head of the next part.
void addSharedStrings(Stream &out, const QStringList &strings, int references)
{
    QList<QByteArray> parts;
    Bytes current;
    // The header holds the count of text cells that refer to the table and the count of distinct
    // strings.
    current.u32(quint32(references)).u32(quint32(strings.size()));
    for (const QString &string : strings) {
        const QString text = wellFormedText(string);
        const bool wide = !fitsLatin1(text);
        const int charSize = wide ? 2 : 1;
        // A string starts a new part when not even its 3-byte header and one character fit in the
        // current one.
        if (current.size() + 3 + charSize > kMaxBiff8RecordData) {
            parts.append(current.data());
            current = Bytes();
        }
        // Each string begins with its 16-bit character count and its option byte.
        current.u16(int(text.size())).u8(wide ? 1 : 0);
        int done = 0;
        while (done < text.size()) {
            // Characters that still fit: with 11 bytes left and two-byte characters, 5 are taken.
            const int room = (kMaxBiff8RecordData - current.size()) / charSize;
            int take = int(qMin<qsizetype>(room, text.size() - done));
            // Readers decode each part alone: a surrogate pair stays in one part.
            if (take > 1 && done + take < text.size() && text.at(done + take - 1).isHighSurrogate())
                --take;
            appendChars(current, text.mid(done, take), wide);
            done += take;
            if (done < text.size()) {
                parts.append(current.data());
                current = Bytes();
                // A continuing part starts with only the option byte; the length is not repeated.
                current.u8(wide ? 1 : 0);
            }
        }
    }
    parts.append(current.data());
    // The first part is the string table record itself and every later part is a CONTINUE record.
    // With no strings, only the 8-byte header is written.
    out.add(0x00FC, parts.first());
    for (int i = 1; i < parts.size(); ++i)
        out.add(0x003C, parts.at(i));
}

// One sheet's substream: BOF, dimensions, column widths, row heights, cells, merged ranges (BIFF8
// only), window settings and EOF. Text cells refer to the shared string table in BIFF8 and carry
// their bytes in BIFF5.
QByteArray sheetStream(const Sheet &sheet, const SheetPlan &plan, bool biff8, bool first,
                       const QHash<QString, int> &sharedIndex)
{
    Stream out;
    // The BOF gives the version (0x0600 for BIFF8, 0x0500 for BIFF5) and the worksheet type
    // 0x0010.
    if (biff8)
        out.add(0x0809, Bytes().u16(0x0600).u16(0x0010).u16(0x0DBB).u16(0x07CC).u32(0).u32(6));
    else
        out.add(0x0809, Bytes().u16(0x0500).u16(0x0010).u16(0x0DBB).u16(0x07CC));
    Bytes dimensions;
    if (biff8)
        dimensions.u32(0).u32(quint32(plan.rows));
    else
        dimensions.u16(0).u16(plan.rows);
    // The used area runs from row 0 and column 0 to the plan's row and column counts.
    out.add(0x0200, dimensions.u16(0).u16(plan.columns).u16(0));
    const auto widths = sheet.columnWidthsMm();
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        // One width record per column, each pointing at the default cell format.
        if (it.key() < 256)
            out.add(0x007D, Bytes()
                                .u16(it.key())
                                .u16(it.key())
                                .u16(biffColumnWidth(it.value()))
                                .u16(kDefaultCellXf)
                                .u16(0)
                                .u16(0));
    }
    const auto heights = sheet.rowHeightsMm();
    for (auto it = heights.cbegin(); it != heights.cend(); ++it) {
        // Flags: height set by hand (0x40), always-on bit 0x100.
        out.add(0x0208, Bytes()
                            .u16(it.key())
                            .u16(0)
                            .u16(plan.columns)
                            .u16(twips(it.value()) & 0x7FFF)
                            .u16(0)
                            .u16(0)
                            .u32(0x0140 | quint32(kDefaultCellXf) << 16));
    }
    for (const OutCell &cell : plan.cells) {
        Bytes body;
        // Plan positions are moved past the 16 fixed cell formats written in the globals.
        body.u16(cell.row).u16(cell.column).u16(kFirstCellXf + cell.xf);
        switch (cell.kind) {
        case Cell::Blank:
            out.add(0x0201, body);
            break;
        case Cell::Number:
            if (std::isfinite(cell.number))
                out.add(0x0203, body.f64(cell.number));
            else
                out.add(0x0205, body.u8(kErrorNum).u8(1)); // BOOLERR holding an error
            break;
        case Cell::Text:
            if (biff8) {
                // biff58 put every text cell's full text into sharedIndex, so the lookup always
                // finds it, even when the stored string was cut to 32767 characters.
                out.add(0x00FD, body.u32(quint32(sharedIndex.value(cell.text))));
            } else {
                const QByteArray text = shortText(cell.text);
                out.add(0x0204, body.u16(int(text.size())).raw(text));
            }
            break;
        }
    }
    if (biff8 && !plan.merges.isEmpty()) {
        // At most 1027 ranges fit in one record.
        for (int start = 0; start < plan.merges.size(); start += 1027) {
            const auto chunk = plan.merges.mid(start, 1027);
            Bytes body;
            body.u16(int(chunk.size()));
            for (const CellRange &range : chunk)
                body.u16(range.firstRow)
                    .u16(range.lastRow)
                    .u16(range.firstColumn)
                    .u16(range.lastColumn);
            out.add(0x00E5, body);
        }
    }
    const int options = first ? 0x06B6 : 0x00B6; // grid, headers, zeros; first one selected
    if (biff8)
        out.add(0x023E, Bytes().u16(options).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0));
    else
        out.add(0x023E, Bytes().u16(options).u16(0).u16(0).u32(0));
    out.add(0x000A, QByteArray());
    return out.data();
}

// Plans every sheet against one StyleTable shared by all sheets. For BIFF8 it collects shared
// strings in first-use order. It then checks the limits, writes the globals, fills in each sheet's
// stream offset and appends the sheet substreams.
QByteArray biff58(const Workbook &workbook, bool biff8, QString *error)
{
    const int maxRows = biff8 ? 65536 : 16384;
    StyleTable styles;
    QList<SheetPlan> plans;
    QStringList shared;
    QHash<QString, int> sharedIndex;
    int references = 0;
    for (const Sheet &sheet : workbook.sheets()) {
        // biff8 enables real merges; BIFF5 uses centre-across.
        plans.append(planSheet(sheet, styles, biff8));
        const SheetPlan &plan = plans.last();
        if (plan.rows > maxRows || plan.columns > 256) {
            *error =
                QStringLiteral("Planilha grande demais para o formato Excel %1").arg(biff8 ? 8 : 5);
            return {};
        }
        if (!biff8)
            continue;
        for (const OutCell &cell : plan.cells) {
            if (cell.kind != Cell::Text)
                continue;
            // Every text cell counts as a reference, but only new texts are added to the table.
            ++references;
            if (!sharedIndex.contains(cell.text)) {
                sharedIndex.insert(cell.text, int(shared.size()));
                shared.append(cell.text.left(32767));
            }
        }
    }
    // At most 4000 cell formats, counting the 16 fixed ones.
    if (kFirstCellXf + styles.xfs.size() > 4000) {
        *error = QStringLiteral("Formatos demais para uma planilha Excel");
        return {};
    }
    // The new workbook has a sheet, so the recursive call does not come back here.
    if (plans.isEmpty()) {
        // A workbook needs one sheet.
        Workbook one;
        one.addSheet(QStringLiteral("Plan1"));
        return biff58(one, biff8, error);
    }

    Stream globals;
    if (biff8)
        globals.add(0x0809, Bytes().u16(0x0600).u16(0x0005).u16(0x0DBB).u16(0x07CC).u32(0).u32(6));
    else
        globals.add(0x0809, Bytes().u16(0x0500).u16(0x0005).u16(0x0DBB).u16(0x07CC));
    // Code page 1200 marks BIFF8's UTF-16 strings; BIFF5 uses Windows-1252.
    globals.add(0x0042, Bytes().u16(biff8 ? 1200 : 1252)); // CODEPAGE
    globals.add(0x003D, Bytes()                            // WINDOW1
                            .u16(0)
                            .u16(0)
                            .u16(0x3000)
                            .u16(0x2000)
                            .u16(0x0038)
                            .u16(0)
                            .u16(0)
                            .u16(1)
                            .u16(600));
    // Font positions 0..3 are the default font; index 4 is never used.
    QList<Font> fontRecords{Font{}, Font{}, Font{}, Font{}};
    // The table's fonts from position 1 on follow the four fixed ones. Index 4 is skipped, so
    // table position p ends up as font index p + 4, which fontIndexOf gives.
    for (int i = 1; i < styles.fonts.size(); ++i)
        fontRecords.append(styles.fonts.at(i));
    for (const Font &font : fontRecords)
        globals.add(0x0031, fontRecord(font, biff8));
    const auto fontIndexOf = [&](const Font &font) {
        const int position = styles.fontPosition(font);
        return position == 0 ? 0 : fontIndex58(position + 3);
    };
    // Custom formats get indexes from 164 on, in table order.
    for (int i = 0; i < styles.formats.size(); ++i) {
        Bytes body;
        body.u16(formatIndex58(i + 1));
        if (biff8) {
            unicodeText(body, styles.formats.at(i), false);
        } else {
            const QByteArray text = shortText(styles.formats.at(i));
            body.u8(int(text.size())).raw(text);
        }
        globals.add(0x041E, body);
    }
    // 15 style formats, then the default cell format 15, then one per table entry from 16,
    // matching kFirstCellXf + cell.xf in sheetStream.
    for (int i = 0; i < kStyleXfs; ++i)
        globals.add(0x00E0, xfRecord(0, 0, true, kAlignGeneral, NoBorder, biff8));
    globals.add(0x00E0, xfRecord(0, 0, false, kAlignGeneral, NoBorder, biff8));
    for (const XfKey &key : styles.xfs) {
        globals.add(0x00E0, xfRecord(fontIndexOf(key.style.font),
                                     formatIndex58(styles.formatPosition(key.style.numberFormat)),
                                     false, alignmentCode(key), key.style.borders, biff8));
    }
    globals.add(0x0293, Bytes().u16(0x8000).u8(0).u8(0xFF)); // STYLE "Normal"

    // Sheet records point at their substreams: write them with a placeholder first.
    QList<int> positionFields;
    for (const Sheet &sheet : workbook.sheets()) {
        Bytes body;
        body.u32(0).u8(0).u8(0);
        if (biff8) {
            unicodeText(body, sheet.name().left(31), true);
        } else {
            // A character Windows-1252 lacks becomes '?', which no sheet name may hold.
            const QByteArray name = shortText(sheet.name().left(31)).replace('?', '-');
            body.u8(int(name.size())).raw(name);
        }
        // The 4-byte record header is skipped, so this points at the body's first 32-bit field,
        // which holds the sheet's stream offset.
        positionFields.append(globals.size() + 4);
        globals.add(0x0085, body);
    }
    if (biff8)
        addSharedStrings(globals, shared, references);
    globals.add(0x000A, QByteArray());

    QByteArray stream = globals.data();
    for (int i = 0; i < workbook.sheets().size(); ++i) {
        // The offset is where the sheet's substream starts, which is the stream's size just before
        // the substream is appended.
        qToLittleEndian(quint32(stream.size()), stream.data() + positionFields.at(i));
        stream += sheetStream(workbook.sheets().at(i), plans.at(i), biff8, i == 0, sharedIndex);
    }
    return compoundFile(biff8 ? QStringLiteral("Workbook") : QStringLiteral("Book"), stream);
}

} // namespace

int biffColumnWidth(double millimetres)
{
    // Width in 1/256 of the digit width (about 1.961 mm), clamped to 16 bits: 20 mm gives
    // round(10.197 × 256) = 2610.
    return int(qBound(0L, std::lround(millimetres / kDigitWidthMm * 256), 0xFFFFL));
}

QByteArray biffBytes(const Workbook &workbook, BiffVersion version, QString *error)
{
    QString ignored;
    // A null error pointer is allowed; the message then goes to a local string.
    if (!error)
        error = &ignored;
    switch (version) {
    case BiffVersion::Biff2:
        return biff2(workbook, error);
    case BiffVersion::Biff5:
        return biff58(workbook, false, error);
    case BiffVersion::Biff8:
        return biff58(workbook, true, error);
    }
    // A version outside the three gives an empty result.
    return {};
}

} // namespace Spreadsheet
