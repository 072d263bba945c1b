/*
 * Renders a workbook as an HTML page. htmlBytes writes the document head and calls writeTable once
 * per sheet. writeTable emits the column widths, then each row's cells, turning merged ranges into
 * colspan and rowspan and skipping the cells a merge covers. A cell's look comes from cellCss plus
 * numberColor as an inline style, and its content from cellText, which formats numbers through
 * NumberFormat in the given locale. All text is HTML-escaped before it enters the page.
 */
#include "platform/spreadsheet/htmlwriter.h"

#include "platform/spreadsheet/numberformat.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace Spreadsheet
{

namespace
{

// Single quotes are removed from the font name so it cannot close the quoted CSS value. Each
// border bit set adds a 1px black line on that side. General alignment adds no rule and leaves
// alignment to the reader.
QString cellCss(const CellStyle &style)
{
    QStringList css;
    css << QStringLiteral("font-family:'%1'").arg(QString(style.font.name).remove(u'\''))
        << QStringLiteral("font-size:%1pt").arg(style.font.size)
        << (style.font.bold ? QStringLiteral("font-weight:bold")
                            : QStringLiteral("font-weight:normal"));
    const auto border = [&](Border side, const char *name) {
        if (style.borders & side)
            css << QStringLiteral("border-%1:1px solid #000").arg(QLatin1String(name));
    };
    border(LeftBorder, "left");
    border(TopBorder, "top");
    border(RightBorder, "right");
    border(BottomBorder, "bottom");
    switch (style.alignment) {
    case HorizontalAlignment::General:
        break;
    case HorizontalAlignment::Left:
        css << QStringLiteral("text-align:left");
        break;
    case HorizontalAlignment::Center:
        css << QStringLiteral("text-align:center");
        break;
    case HorizontalAlignment::Right:
        css << QStringLiteral("text-align:right");
        break;
    }
    return css.join(u';');
}

QString cellText(const Cell &cell, const QLocale &locale)
{
    // Escaping before the newline replacement keeps the inserted <br> tags from being escaped
    // themselves.
    if (cell.kind == Cell::Text)
        return cell.text.toHtmlEscaped().replace(u'\n', QLatin1String("<br>"));
    if (cell.kind == Cell::Blank)
        return {};
    // NaN and infinities never reach the number format; they show notANumberText().
    if (!std::isfinite(cell.number))
        return notANumberText();
    return NumberFormat::parse(cell.style.numberFormat).format(cell.number, locale).toHtmlEscaped();
}

// The colour a number's format gives it ("[Red]" for negatives, say).
QString numberColor(const Cell &cell)
{
    if (cell.kind != Cell::Number || !std::isfinite(cell.number))
        return {};
    const QString color = NumberFormat::parse(cell.style.numberFormat).colorFor(cell.number);
    // The leading ';' lets the result be appended straight after cellCss's declarations.
    return color.isEmpty() ? QString() : QStringLiteral(";color:") + color;
}

void writeTable(QString &html, const Sheet &sheet, const QLocale &locale)
{
    html += QStringLiteral("<table title=\"%1\" style=\"border-collapse:collapse\">\n")
                .arg(sheet.name().toHtmlEscaped());
    const int columns = sheet.columnCount();
    const int rows = sheet.rowCount();
    for (int c = 0; c < columns; ++c) {
        if (sheet.columnWidthsMm().contains(c))
            html += QStringLiteral("<col style=\"width:%1mm\">")
                        .arg(sheet.columnWidthsMm().value(c), 0, 'f', 2);
        else
            html += QStringLiteral("<col>");
    }
    html += u'\n';

    // spans is keyed by each merge's top-left cell, and covered holds every other cell of the
    // range. A merge of rows 0–1 and columns 0–2 puts (0,0) in spans and five cells in covered, so
    // row 0 writes one td with colspan 3 and rowspan 2, and row 1 writes none for those columns.
    QHash<QPair<int, int>, CellRange> spans;
    QSet<QPair<int, int>> covered;
    for (const CellRange &range : sheet.merges()) {
        spans.insert({range.firstRow, range.firstColumn}, range);
        for (int r = range.firstRow; r <= range.lastRow; ++r)
            for (int c = range.firstColumn; c <= range.lastColumn; ++c)
                if (r != range.firstRow || c != range.firstColumn)
                    covered.insert({r, c});
    }

    for (int r = 0; r < rows; ++r) {
        if (sheet.rowHeightsMm().contains(r))
            html += QStringLiteral("<tr style=\"height:%1mm\">")
                        .arg(sheet.rowHeightsMm().value(r), 0, 'f', 2);
        else
            html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c) {
            // A covered cell gets no td at all; writing one would push the row's later cells to
            // the right of the span.
            if (covered.contains({r, c}))
                continue;
            const Cell *cell = sheet.cell(r, c);
            html += QStringLiteral("<td");
            if (spans.contains({r, c})) {
                const CellRange range = spans.value({r, c});
                if (range.lastColumn > range.firstColumn)
                    html += QStringLiteral(" colspan=\"%1\"")
                                .arg(range.lastColumn - range.firstColumn + 1);
                if (range.lastRow > range.firstRow)
                    html +=
                        QStringLiteral(" rowspan=\"%1\"").arg(range.lastRow - range.firstRow + 1);
            }
            if (cell) {
                // The whole style is escaped because a font name may hold '"' or '&', which would
                // otherwise end or corrupt the attribute.
                html += QStringLiteral(" style=\"%1\"")
                            .arg((cellCss(cell->style) + numberColor(*cell)).toHtmlEscaped());
                // <b> as well, for readers that skip the inline style.
                const QString text = cellText(*cell, locale);
                // Only non-empty text is wrapped, so blank bold cells get no empty <b>.
                html += u'>' + (cell->style.font.bold && !text.isEmpty()
                                    ? QStringLiteral("<b>%1</b>").arg(text)
                                    : text);
            } else {
                // A cell with no data still gets an empty td, which keeps later columns in place.
                html += u'>';
            }
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n");
}

} // namespace

QByteArray htmlBytes(const Workbook &workbook, const QLocale &locale)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n");
    // The page title comes from the first sheet; with no sheets it is empty and the body holds no
    // table.
    const QString title =
        workbook.sheets().isEmpty() ? QString() : workbook.sheets().first().name();
    html += QStringLiteral("<title>%1</title>\n</head>\n<body>\n").arg(title.toHtmlEscaped());
    for (const Sheet &sheet : workbook.sheets())
        writeTable(html, sheet, locale);
    html += QStringLiteral("</body>\n</html>\n");
    // Half a surrogate pair would reach UTF-8 as "?": U+FFFD, as in the other formats.
    return wellFormedText(html).toUtf8();
}

} // namespace Spreadsheet
