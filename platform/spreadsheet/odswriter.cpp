/*
 * Builds an OpenDocument spreadsheet (.ods) package in memory from a workbook. odsBytes calls
 * content(), which first writes every sheet's table into a separate body buffer while Styles
 * collects the cell styles, number formats, column widths, row heights and fonts that the cells
 * use. Each collected entry is named after its index (ce, N, co, ro). content() then writes the
 * header with font faces and automatic styles, and splices the body in before the document's
 * closing tag. Number format codes are parsed with NumberFormat into data styles: one style per
 * section, linked by maps. The zip then holds the mimetype entry, content.xml, a fixed styles.xml
 * and the manifest.
 */
#include "platform/spreadsheet/odswriter.h"

#include "platform/spreadsheet/numberformat.h"
#include "platform/spreadsheet/zipwriter.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QXmlStreamWriter>

#include <cmath>

namespace Spreadsheet
{

namespace
{

// Namespace URIs bound to prefixes by declareNamespaces; content() finds the body by the literal
// text "<office:body", so the office prefix must stay as declared.
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kNumber = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString kSvg = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
// The formula grammar the "of:" prefix of a formula names.
const QString kFormula = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:of:1.2");
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QString kMimeType = QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");

// Fixed three decimals plus the unit, e.g. 25.4 and "mm" give "25.400mm".
QString length(double value, const char *unit)
{
    return QString::number(value, 'f', 3) + QLatin1String(unit);
}

// Up to six significant digits with no trailing zeros: 10 gives "10pt", 10.5 gives "10.5pt".
QString points(double value)
{
    return QString::number(value, 'g', 6) + QLatin1String("pt");
}

// XML 1.0 has no place for most control characters, for U+FFFE and U+FFFF nor for half a
// surrogate pair: each becomes U+FFFD, so the file always parses.
QString xmlSafe(const QString &text)
{
    QString safe = wellFormedText(text);
    for (QChar &c : safe) {
        // C0 controls other than newline, tab and carriage return, and the two noncharacters, are
        // replaced. For example U+0007 becomes U+FFFD, while "\n" survives for writeParagraphs to
        // split on.
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\t' && c != u'\r') ||
            c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = QChar::ReplacementCharacter;
    }
    return safe;
}

// Both writers in content() call this before their first element, so the body buffer and the
// header use the same prefixes and the spliced body matches the outer declarations.
void declareNamespaces(QXmlStreamWriter &xml)
{
    xml.writeNamespace(kOffice, QStringLiteral("office"));
    xml.writeNamespace(kStyle, QStringLiteral("style"));
    xml.writeNamespace(kText, QStringLiteral("text"));
    xml.writeNamespace(kTable, QStringLiteral("table"));
    xml.writeNamespace(kFo, QStringLiteral("fo"));
    xml.writeNamespace(kNumber, QStringLiteral("number"));
    xml.writeNamespace(kSvg, QStringLiteral("svg"));
    xml.writeNamespace(kFormula, QStringLiteral("of"));
}

// Fonts come from Styles::fonts in first-use order, already without duplicates, so each face is
// declared once.
void writeFontFaces(QXmlStreamWriter &xml, const QStringList &fonts)
{
    xml.writeStartElement(kOffice, QStringLiteral("font-face-decls"));
    for (const QString &font : fonts) {
        xml.writeEmptyElement(kStyle, QStringLiteral("font-face"));
        xml.writeAttribute(kStyle, QStringLiteral("name"), xmlSafe(font));
        xml.writeAttribute(kSvg, QStringLiteral("font-family"), xmlSafe(font));
    }
    xml.writeEndElement();
}

// Text of a cell: one paragraph per line, runs of blanks and tabs kept.
void writeParagraphs(QXmlStreamWriter &xml, const QString &text)
{
    // Carriage returns are dropped so "\r\n" counts as one break, and each line becomes one
    // text:p. "a\n\nb" gives three paragraphs, and empty text still gives one empty paragraph.
    const QStringList lines = xmlSafe(text).remove(u'\r').split(u'\n');
    for (const QString &line : lines) {
        xml.writeStartElement(kText, QStringLiteral("p"));
        QString run;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // A tab ends the pending run and becomes a text:tab element, since a literal tab would
            // be read as collapsible whitespace.
            if (c == u'\t') {
                xml.writeCharacters(run);
                run.clear();
                xml.writeEmptyElement(kText, QStringLiteral("tab"));
            } else if (c == u' ' && (i == 0 || line.at(i - 1) == u' ' || i + 1 == line.size())) {
                qsizetype n = 1;
                while (i + n < line.size() && line.at(i + n) == u' ')
                    ++n;
                xml.writeCharacters(run);
                run.clear();
                xml.writeEmptyElement(kText, QStringLiteral("s"));
                if (n > 1)
                    xml.writeAttribute(kText, QStringLiteral("c"), QString::number(n));
                // Skips the spaces just counted; the loop's own ++i then moves past the last of
                // them.
                i += n - 1;
            } else {
                run += c;
            }
        }
        xml.writeCharacters(run);
        xml.writeEndElement();
    }
}

// Collects, while the body is written, every style the body refers to. The position in each list
// is the number in that style's name (ce, N, co, ro), so the order of first use fixes the names
// and nothing may be removed or reordered.
struct Styles {
    QList<CellStyle> cells;
    // Maps a style to its position in cells, so repeated styles reuse one ce entry without a
    // linear search.
    QHash<CellStyle, int> cellIndex;
    QStringList numberFormats;
    QList<double> columnWidths;
    QList<double> rowHeights;
    QStringList fonts;

    int cell(const CellStyle &style)
    {
        const auto it = cellIndex.constFind(style);
        if (it != cellIndex.cend())
            return it.value();
        // The font and number format are registered only when a style is first seen; later uses
        // return from the hash above.
        if (!fonts.contains(style.font.name))
            fonts.append(style.font.name);
        // Only codes that parse as valid get a data style. Other codes are left out, and
        // writeCellStyle then finds no index and writes no data-style-name, so the reader's
        // default format applies.
        if (NumberFormat::parse(style.numberFormat).valid &&
            !numberFormats.contains(style.numberFormat))
            numberFormats.append(style.numberFormat);
        cells.append(style);
        cellIndex.insert(style, int(cells.size() - 1));
        return int(cells.size() - 1);
    }
    int column(double width)
    {
        // Widths are compared for exact equality, so 25.0 and 25.0000001 produce two column
        // styles.
        if (!columnWidths.contains(width))
            columnWidths.append(width);
        return int(columnWidths.indexOf(width));
    }
    int row(double height)
    {
        if (!rowHeights.contains(height))
            rowHeights.append(height);
        return int(rowHeights.indexOf(height));
    }
};

// ODF's number:style value: "long" for "dd", "mm", "yyyy" and the like, "short" otherwise.
QString partStyle(const FormatPart &part)
{
    return part.longForm ? QStringLiteral("long") : QStringLiteral("short");
}

// One section as a data style of its own; `maps` send the other values to the other sections.
void writeSectionStyle(QXmlStreamWriter &xml, const QString &name, const FormatSection &section,
                       bool isVolatile, const QList<QPair<QString, QString>> &maps)
{
    // Picks the data style element by section kind. Percent uses percentage-style, whose reader
    // multiplies the value by 100, so the '%' part itself is written only as literal text below.
    static const QHash<int, QString> elements = {
        {FormatSection::Plain, QStringLiteral("number-style")},
        {FormatSection::Number, QStringLiteral("number-style")},
        {FormatSection::Scientific, QStringLiteral("number-style")},
        {FormatSection::Percent, QStringLiteral("percentage-style")},
        {FormatSection::Date, QStringLiteral("date-style")},
        {FormatSection::Time, QStringLiteral("time-style")},
    };
    xml.writeStartElement(kNumber, elements.value(section.kind()));
    xml.writeAttribute(kStyle, QStringLiteral("name"), name);
    // Sections reached only through another style's maps are marked volatile so readers keep them
    // although no cell names them directly.
    if (isVolatile)
        xml.writeAttribute(kStyle, QStringLiteral("volatile"), QStringLiteral("true"));
    // One elapsed part ("[h]") is enough to stop truncation for the whole style, so 1.5 days shows
    // as 36 hours and not as 12.
    bool elapsed = false;
    for (const FormatPart &part : section.parts)
        elapsed = elapsed || part.elapsed;
    if (elapsed)
        xml.writeAttribute(kNumber, QStringLiteral("truncate-on-overflow"),
                           QStringLiteral("false"));
    if (!section.color.isEmpty()) {
        xml.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
        xml.writeAttribute(kFo, QStringLiteral("color"), section.color);
    }
    // A section with no parts still gets an empty text element, so the value shows as nothing.
    if (section.parts.isEmpty())
        xml.writeTextElement(kNumber, QStringLiteral("text"), QString());
    for (const FormatPart &part : section.parts) {
        // Writes one date or time field with its long or short style; it reads the current part
        // through the reference capture, so it is only valid inside this loop. AM/PM passes false
        // because that element takes no style.
        const auto field = [&](const char *element, bool withStyle = true) {
            xml.writeEmptyElement(kNumber, QLatin1String(element));
            if (withStyle)
                xml.writeAttribute(kNumber, QStringLiteral("style"), partStyle(part));
        };
        switch (part.kind) {
        case FormatPart::Literal:
        case FormatPart::Percent:
            xml.writeTextElement(kNumber, QStringLiteral("text"), xmlSafe(part.text));
            break;
        case FormatPart::Number:
            // decimal-places and min-decimal-places are both set so trailing zeros stay: 1.5 under
            // "0.00" shows 1.50.
            xml.writeEmptyElement(kNumber, QStringLiteral("number"));
            xml.writeAttribute(kNumber, QStringLiteral("decimal-places"),
                               QString::number(part.decimals));
            xml.writeAttribute(kNumber, QStringLiteral("min-decimal-places"),
                               QString::number(part.decimals));
            xml.writeAttribute(kNumber, QStringLiteral("min-integer-digits"),
                               QString::number(part.minIntegerDigits));
            if (part.grouping)
                xml.writeAttribute(kNumber, QStringLiteral("grouping"), QStringLiteral("true"));
            // The thousands divisor becomes display-factor. "#,##0," gives 1000, so 1500000 shows
            // as 1,500. The 'f' form with no decimals keeps large factors free of an exponent.
            if (section.divisor != 1)
                xml.writeAttribute(kNumber, QStringLiteral("display-factor"),
                                   QString::number(section.divisor, 'f', 0));
            break;
        case FormatPart::Scientific:
            xml.writeEmptyElement(kNumber, QStringLiteral("scientific-number"));
            xml.writeAttribute(kNumber, QStringLiteral("decimal-places"),
                               QString::number(part.decimals));
            xml.writeAttribute(kNumber, QStringLiteral("min-integer-digits"),
                               QString::number(part.minIntegerDigits));
            xml.writeAttribute(kNumber, QStringLiteral("min-exponent-digits"),
                               QString::number(part.exponentDigits));
            break;
        case FormatPart::Day:
            field("day");
            break;
        case FormatPart::DayOfWeek:
            field("day-of-week");
            break;
        case FormatPart::Month:
            field("month");
            break;
        // A month name is the month field marked textual; longForm chooses the full name over the
        // abbreviation.
        case FormatPart::MonthName:
            field("month");
            xml.writeAttribute(kNumber, QStringLiteral("textual"), QStringLiteral("true"));
            break;
        case FormatPart::Year:
            field("year");
            break;
        case FormatPart::Hours:
            field("hours");
            break;
        case FormatPart::Minutes:
            field("minutes");
            break;
        case FormatPart::Seconds:
            field("seconds");
            // Fractional seconds ("ss.00") are written only when present.
            if (part.decimals > 0)
                xml.writeAttribute(kNumber, QStringLiteral("decimal-places"),
                                   QString::number(part.decimals));
            break;
        case FormatPart::AmPm:
            field("am-pm", false);
            break;
        }
    }
    // Maps follow the fields; each one sends values meeting its condition to the named section
    // style.
    for (const auto &[condition, target] : maps) {
        xml.writeEmptyElement(kStyle, QStringLiteral("map"));
        xml.writeAttribute(kStyle, QStringLiteral("condition"), condition);
        xml.writeAttribute(kStyle, QStringLiteral("apply-style-name"), target);
    }
    xml.writeEndElement();
}

// A code of several sections is the last section's style, with maps to the others, as the
// readers of the format expect: "P0" for positives, "P1" for negatives.
void writeNumberStyle(QXmlStreamWriter &xml, const QString &name, const NumberFormat &format)
{
    // The last section is the base style under `name`; the earlier ones become name+"P0" and
    // name+"P1". For "0.00;[Red]-0.00", N0P0 shows values >= 0 and N0 itself shows negatives in
    // red. With three sections N0 shows zero, with >0 sent to P0 and <0 to P1. With one section
    // there are no maps.
    const QList<FormatSection> &sections = format.sections;
    QList<QPair<QString, QString>> maps;
    if (sections.size() == 2) {
        maps = {{QStringLiteral("value()>=0"), name + QStringLiteral("P0")}};
    } else if (sections.size() >= 3) {
        maps = {{QStringLiteral("value()>0"), name + QStringLiteral("P0")},
                {QStringLiteral("value()<0"), name + QStringLiteral("P1")}};
    }
    // The targets are written before the base style that maps to them.
    for (qsizetype i = 0; i + 1 < sections.size(); ++i)
        writeSectionStyle(xml, name + QStringLiteral("P%1").arg(i), sections.at(i), true, {});
    writeSectionStyle(xml, name, sections.last(), false, maps);
}

// An ISO duration for time cells: "PT36H30M00S".
QString durationText(double days)
{
    // Rounds the absolute value to whole milliseconds so the sign is added once in front.
    // 1.5208333 days is 131400000 ms, which gives 36 hours, 30 minutes and 0 seconds.
    const qint64 ms = std::llround(std::fabs(days) * 86400000.0);
    QString text = days < 0 ? QStringLiteral("-PT") : QStringLiteral("PT");
    // Hours are not wrapped at 24, and minutes and seconds are padded to two digits: -0.25 gives
    // "-PT6H00M00S".
    text += QStringLiteral("%1H%2M%3")
                .arg(ms / 3600000)
                .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
                .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
    // Milliseconds are added only when nonzero: half a second gives "PT0H00M00.500S".
    if (ms % 1000)
        text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('S');
}

// The value attributes of a number cell: dates and times as such, so readers treat them so.
// NaN and the infinities have no value in the format: they become an error cell, which a
// spreadsheet program shows as its error and a reader without formulas as the error's text.
void writeNumberValue(QXmlStreamWriter &xml, const Cell &cell)
{
    // Non-finite values get a formula cell whose cached result is an empty string, with the same
    // text shown as its paragraph.
    if (!std::isfinite(cell.number)) {
        xml.writeAttribute(kTable, QStringLiteral("formula"),
                           QStringLiteral("of:=") + notANumberText());
        xml.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("string"));
        xml.writeAttribute(kOffice, QStringLiteral("string-value"), QString());
        xml.writeTextElement(kText, QStringLiteral("p"), notANumberText());
        return;
    }
    // Seventeen significant digits round-trip any finite double exactly, so the value read back
    // equals the one stored.
    const QString value = QString::number(cell.number, 'g', 17);
    // The value type follows the first section's kind, so a code whose negative section differs
    // still types the cell by its positive form.
    switch (NumberFormat::parse(cell.style.numberFormat).kind()) {
    case FormatSection::Date: {
        const QDateTime when = dateTimeFromSerial(cell.number);
        xml.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("date"));
        // The serial's fraction becomes the time of day. Milliseconds are written only when
        // nonzero, so whole seconds keep the shorter form.
        xml.writeAttribute(
            kOffice, QStringLiteral("date-value"),
            when.toString(when.time().msec() ? "yyyy-MM-ddTHH:mm:ss.zzz" : "yyyy-MM-ddTHH:mm:ss"));
        return;
    }
    case FormatSection::Time:
        xml.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("time"));
        // Time cells store the serial as a duration, so 1.5 becomes "PT36H00M00S" and not a clock
        // time.
        xml.writeAttribute(kOffice, QStringLiteral("time-value"), durationText(cell.number));
        return;
    case FormatSection::Percent:
        xml.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("percentage"));
        // The stored value stays a fraction, e.g. 0.25; the percentage style shows it as 25%.
        xml.writeAttribute(kOffice, QStringLiteral("value"), value);
        return;
    default:
        xml.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("float"));
        xml.writeAttribute(kOffice, QStringLiteral("value"), value);
        return;
    }
}

// Called only after the body is complete, so numberFormats already holds every code and the N
// index found here matches the name that writeNumberStyle gave it.
void writeCellStyle(QXmlStreamWriter &xml, int index, const CellStyle &style, const Styles &styles)
{
    xml.writeStartElement(kStyle, QStringLiteral("style"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("ce%1").arg(index));
    xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
    const int format = int(styles.numberFormats.indexOf(style.numberFormat));
    // A code that failed to parse was never added, so indexOf gives -1 and the cell has no data
    // style.
    if (format >= 0)
        xml.writeAttribute(kStyle, QStringLiteral("data-style-name"),
                           QStringLiteral("N%1").arg(format));

    xml.writeEmptyElement(kStyle, QStringLiteral("table-cell-properties"));
    const QString line = QStringLiteral("0.06pt solid #000000");
    const QString none = QStringLiteral("none");
    // Each side is either a thin black line or none, chosen by its bit in style.borders.
    xml.writeAttribute(kFo, QStringLiteral("border-left"),
                       style.borders & LeftBorder ? line : none);
    xml.writeAttribute(kFo, QStringLiteral("border-right"),
                       style.borders & RightBorder ? line : none);
    xml.writeAttribute(kFo, QStringLiteral("border-top"), style.borders & TopBorder ? line : none);
    xml.writeAttribute(kFo, QStringLiteral("border-bottom"),
                       style.borders & BottomBorder ? line : none);
    // General alignment writes nothing, so the reader aligns by value type. Otherwise
    // text-align-source "fix" makes the fixed alignment apply, with Right mapped to "end" and
    // anything but Center and Right to "start".
    if (style.alignment != HorizontalAlignment::General) {
        xml.writeAttribute(kStyle, QStringLiteral("text-align-source"), QStringLiteral("fix"));
        xml.writeEmptyElement(kStyle, QStringLiteral("paragraph-properties"));
        const char *align = style.alignment == HorizontalAlignment::Center  ? "center"
                            : style.alignment == HorizontalAlignment::Right ? "end"
                                                                            : "start";
        xml.writeAttribute(kFo, QStringLiteral("text-align"), QLatin1String(align));
    }
    xml.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
    xml.writeAttribute(kStyle, QStringLiteral("font-name"), xmlSafe(style.font.name));
    xml.writeAttribute(kFo, QStringLiteral("font-size"), points(style.font.size));
    xml.writeAttribute(kFo, QStringLiteral("font-weight"),
                       style.font.bold ? QStringLiteral("bold") : QStringLiteral("normal"));
    xml.writeEndElement();
}

// Defaults to one row by one column, so spans.value() on a cell outside any merge adds no span
// attributes.
struct Span {
    int rows = 1;
    int columns = 1;
};

void writeTable(QXmlStreamWriter &xml, const Sheet &sheet, Styles &styles)
{
    xml.writeStartElement(kTable, QStringLiteral("table"));
    xml.writeAttribute(kTable, QStringLiteral("name"), xmlSafe(sheet.name()));

    // At least one column is declared even for a sheet with none; with zero rows the table has no
    // rows.
    const int columns = qMax(1, sheet.columnCount());
    const int rows = sheet.rowCount();
    for (int c = 0; c < columns; ++c) {
        xml.writeEmptyElement(kTable, QStringLiteral("table-column"));
        // Only columns with an explicit width get a style; the others keep the reader's default
        // width.
        if (sheet.columnWidthsMm().contains(c))
            xml.writeAttribute(
                kTable, QStringLiteral("style-name"),
                QStringLiteral("co%1").arg(styles.column(sheet.columnWidthsMm().value(c))));
    }

    QHash<QPair<int, int>, Span> spans;
    QSet<QPair<int, int>> covered;
    QHash<QPair<int, int>, CellStyle> coveredStyle;
    // For each merge, the top-left cell gets the span and every other cell in the range is marked
    // covered. Covered cells take the anchor's style when the anchor exists, so borders and fill
    // continue across the merged area.
    for (const CellRange &range : sheet.merges()) {
        spans.insert(
            {range.firstRow, range.firstColumn},
            Span{range.lastRow - range.firstRow + 1, range.lastColumn - range.firstColumn + 1});
        const Cell *first = sheet.cell(range.firstRow, range.firstColumn);
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
                if (r == range.firstRow && c == range.firstColumn)
                    continue;
                covered.insert({r, c});
                if (first)
                    coveredStyle.insert({r, c}, first->style);
            }
        }
    }

    // One iterator serves the whole table. This relies on sheet.cells() running in increasing
    // (row, column) order; the while loop skips entries past the last column, and entries past the
    // last row are never reached.
    auto cellIt = sheet.cells().cbegin();
    for (int r = 0; r < rows; ++r) {
        xml.writeStartElement(kTable, QStringLiteral("table-row"));
        if (sheet.rowHeightsMm().contains(r))
            xml.writeAttribute(
                kTable, QStringLiteral("style-name"),
                QStringLiteral("ro%1").arg(styles.row(sheet.rowHeightsMm().value(r))));
        int emptyRun = 0;
        // Pending empty cells go out as one element: three empty columns become one table-cell
        // with number-columns-repeated="3".
        const auto flushEmpty = [&] {
            if (emptyRun == 0)
                return;
            xml.writeEmptyElement(kTable, QStringLiteral("table-cell"));
            if (emptyRun > 1)
                xml.writeAttribute(kTable, QStringLiteral("number-columns-repeated"),
                                   QString::number(emptyRun));
            emptyRun = 0;
        };
        bool wroteCell = false;
        for (int c = 0; c < columns; ++c) {
            const Cell *cell = nullptr;
            while (cellIt != sheet.cells().cend() && cellIt->first < std::make_pair(r, c))
                ++cellIt;
            if (cellIt != sheet.cells().cend() && cellIt->first == std::make_pair(r, c))
                cell = &cellIt->second;
            // A covered cell keeps its own style if it has a cell, otherwise the anchor's style.
            // Its value is not written, because the anchor's span hides it.
            if (covered.contains({r, c})) {
                flushEmpty();
                xml.writeEmptyElement(kTable, QStringLiteral("covered-table-cell"));
                const CellStyle style = cell ? cell->style : coveredStyle.value({r, c});
                xml.writeAttribute(kTable, QStringLiteral("style-name"),
                                   QStringLiteral("ce%1").arg(styles.cell(style)));
                wroteCell = true;
                continue;
            }
            if (!cell) {
                ++emptyRun;
                continue;
            }
            flushEmpty();
            wroteCell = true;
            xml.writeStartElement(kTable, QStringLiteral("table-cell"));
            xml.writeAttribute(kTable, QStringLiteral("style-name"),
                               QStringLiteral("ce%1").arg(styles.cell(cell->style)));
            // Unmerged cells get the default Span, so no span attributes are written for them.
            const Span span = spans.value({r, c});
            if (span.columns > 1)
                xml.writeAttribute(kTable, QStringLiteral("number-columns-spanned"),
                                   QString::number(span.columns));
            if (span.rows > 1)
                xml.writeAttribute(kTable, QStringLiteral("number-rows-spanned"),
                                   QString::number(span.rows));
            // Cells that are neither number nor text are written with their style and no value.
            if (cell->kind == Cell::Number) {
                writeNumberValue(xml, *cell);
            } else if (cell->kind == Cell::Text) {
                xml.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("string"));
                writeParagraphs(xml, cell->text);
            }
            xml.writeEndElement();
        }
        // A row where nothing was written gets one cell repeated across every column, so each
        // table-row holds at least one cell.
        if (!wroteCell)
            emptyRun = columns;
        if (wroteCell)
            emptyRun = 0; // trailing empty cells need not be written
        flushEmpty();
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// Empty when the XML writer failed, so a broken file is never written.
QByteArray content(const Workbook &workbook)
{
    // The body is written first, so the styles it uses are known for the header.
    Styles styles;
    // The body goes into its own buffer first, because the styles, fonts and formats it uses are
    // only known after every table is written.
    QByteArray body;
    {
        QXmlStreamWriter xml(&body);
        declareNamespaces(xml);
        xml.writeStartElement(kOffice, QStringLiteral("body"));
        xml.writeStartElement(kOffice, QStringLiteral("spreadsheet"));
        for (const Sheet &sheet : workbook.sheets())
            writeTable(xml, sheet, styles);
        // A workbook without sheets still gets one empty table, since a spreadsheet document needs
        // at least one.
        if (workbook.sheets().isEmpty())
            writeTable(xml, Sheet(QStringLiteral("Planilha1")), styles);
        xml.writeEndElement();
        xml.writeEndElement();
        // hasError() reports a failed write to the buffer, and the empty result makes odsBytes
        // report the error.
        if (xml.hasError())
            return {};
    }

    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    declareNamespaces(xml);
    xml.writeStartElement(kOffice, QStringLiteral("document-content"));
    xml.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    writeFontFaces(xml, styles.fonts);
    xml.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    // N indices follow numberFormats' order, matching the data-style-name that writeCellStyle
    // computes by indexOf.
    for (int i = 0; i < styles.numberFormats.size(); ++i)
        writeNumberStyle(xml, QStringLiteral("N%1").arg(i),
                         NumberFormat::parse(styles.numberFormats.at(i)));
    for (int i = 0; i < styles.columnWidths.size(); ++i) {
        xml.writeStartElement(kStyle, QStringLiteral("style"));
        xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("co%1").arg(i));
        xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-column"));
        xml.writeEmptyElement(kStyle, QStringLiteral("table-column-properties"));
        xml.writeAttribute(kStyle, QStringLiteral("column-width"),
                           length(styles.columnWidths.at(i), "mm"));
        xml.writeEndElement();
    }
    for (int i = 0; i < styles.rowHeights.size(); ++i) {
        xml.writeStartElement(kStyle, QStringLiteral("style"));
        xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("ro%1").arg(i));
        xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-row"));
        xml.writeEmptyElement(kStyle, QStringLiteral("table-row-properties"));
        xml.writeAttribute(kStyle, QStringLiteral("row-height"),
                           length(styles.rowHeights.at(i), "mm"));
        // Optimal height is turned off so readers keep the given height and do not fit it to the
        // contents.
        xml.writeAttribute(kStyle, QStringLiteral("use-optimal-row-height"),
                           QStringLiteral("false"));
        xml.writeEndElement();
    }
    // Cell styles come last; the data styles they name are already declared in this same section.
    for (int i = 0; i < styles.cells.size(); ++i)
        writeCellStyle(xml, i, styles.cells.at(i), styles);
    xml.writeEndElement(); // automatic-styles
    xml.writeEndElement(); // document-content
    xml.writeEndDocument();
    if (xml.hasError())
        return {};

    // Splice the body in before the closing tag of the document.
    const QByteArray closing = "</office:document-content>";
    // The body buffer has no XML declaration, so it starts at "<office:body" and runs through the
    // closing body tag. It is inserted just before the last closing document-content tag, and its
    // repeated namespace declarations are harmless.
    const qsizetype bodyStart = body.indexOf("<office:body");
    out.insert(out.lastIndexOf(closing), body.mid(bodyStart));
    return out;
}

// styles.xml holds no workbook data: one Arial font face and a default cell style of Arial 10pt,
// which cells fall back to for anything their own styles leave out.
QByteArray stylesXml()
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    declareNamespaces(xml);
    xml.writeStartElement(kOffice, QStringLiteral("document-styles"));
    xml.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    writeFontFaces(xml, {QStringLiteral("Arial")});
    xml.writeStartElement(kOffice, QStringLiteral("styles"));
    xml.writeStartElement(kStyle, QStringLiteral("default-style"));
    xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
    xml.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
    xml.writeAttribute(kStyle, QStringLiteral("font-name"), QStringLiteral("Arial"));
    xml.writeAttribute(kFo, QStringLiteral("font-size"), QStringLiteral("10pt"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// The manifest lists the root entry with the package version and spreadsheet media type, then the
// two XML parts. The mimetype entry is not listed.
QByteArray manifest()
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(kManifest, QStringLiteral("manifest"));
    xml.writeStartElement(kManifest, QStringLiteral("manifest"));
    xml.writeAttribute(kManifest, QStringLiteral("version"), QStringLiteral("1.2"));
    const auto entry = [&](const QString &path, const QString &type) {
        xml.writeEmptyElement(kManifest, QStringLiteral("file-entry"));
        xml.writeAttribute(kManifest, QStringLiteral("full-path"), path);
        // Only the root entry carries the version attribute.
        if (path == u"/")
            xml.writeAttribute(kManifest, QStringLiteral("version"), QStringLiteral("1.2"));
        xml.writeAttribute(kManifest, QStringLiteral("media-type"), type);
    };
    entry(QStringLiteral("/"), kMimeType);
    entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    entry(QStringLiteral("styles.xml"), QStringLiteral("text/xml"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace

QByteArray odsBytes(const Workbook &workbook, QString *error)
{
    // An empty result means an XML write failed in content(); error is set only when the caller
    // passes a pointer.
    const QByteArray cells = content(workbook);
    if (cells.isEmpty()) {
        if (error)
            *error = QStringLiteral("Erro gerando o conteúdo da planilha");
        return {};
    }
    ZipWriter zip;
    // The mimetype entry comes first and uncompressed, as ODF packaging requires, so readers can
    // identify the file from its opening bytes.
    zip.addStored(QStringLiteral("mimetype"), kMimeType.toLatin1());
    zip.addDeflated(QStringLiteral("content.xml"), cells);
    zip.addDeflated(QStringLiteral("styles.xml"), stylesXml());
    zip.addDeflated(QStringLiteral("META-INF/manifest.xml"), manifest());
    return zip.finish();
}

} // namespace Spreadsheet
