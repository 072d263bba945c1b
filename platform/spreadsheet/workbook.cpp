/*
 * Implements the in-memory workbook: hashes for fonts and styles, cell storage keyed by (row,
 * column), a sheet's used extent, sheet naming, column letters and text cleanup. Every Sheet
 * setter goes through put, so a later value at the same position replaces the earlier one.
 * Workbook::addSheet passes each name through validSheetName, checking it against the names of the
 * sheets already added.
 */
#include "platform/spreadsheet/workbook.h"

#include <QHashFunctions>

#include <algorithm>

namespace Spreadsheet
{

// Hashes exactly the fields that operator== compares, here and for CellStyle below, so equal
// values hash alike as QHash needs.
size_t qHash(const Font &font, size_t seed)
{
    return qHashMulti(seed, font.name, font.size, font.bold);
}

size_t qHash(const CellStyle &style, size_t seed)
{
    return qHashMulti(seed, style.font, int(style.alignment), int(style.borders),
                      style.numberFormat);
}

void Sheet::put(int row, int column, Cell cell)
{
    Q_ASSERT(row >= 0 && column >= 0);
    m_cells[{row, column}] = std::move(cell);
}

void Sheet::setText(int row, int column, const QString &text, const CellStyle &style)
{
    put(row, column, Cell{Cell::Text, text, 0, style});
}

void Sheet::setNumber(int row, int column, double value, const CellStyle &style)
{
    put(row, column, Cell{Cell::Number, QString(), value, style});
}

void Sheet::setBlank(int row, int column, const CellStyle &style)
{
    put(row, column, Cell{Cell::Blank, QString(), 0, style});
}

const Cell *Sheet::cell(int row, int column) const
{
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? nullptr : &it->second;
}

int Sheet::rowCount() const
{
    // The map is ordered by row first, so its last key holds the largest row, while columns need
    // the full scan below. Cells at (0,5) and (3,1) give 4 rows and 6 columns.
    int count = m_cells.empty() ? 0 : m_cells.rbegin()->first.first + 1;
    for (const CellRange &range : m_merges)
        count = std::max(count, range.lastRow + 1);
    if (!m_rowHeights.isEmpty())
        count = std::max(count, m_rowHeights.lastKey() + 1);
    return count;
}

int Sheet::columnCount() const
{
    int count = 0;
    for (const auto &[position, cell] : m_cells)
        count = std::max(count, position.second + 1);
    for (const CellRange &range : m_merges)
        count = std::max(count, range.lastColumn + 1);
    if (!m_columnWidths.isEmpty())
        count = std::max(count, m_columnWidths.lastKey() + 1);
    return count;
}

Sheet &Workbook::addSheet(const QString &name)
{
    QStringList taken;
    for (const Sheet &sheet : std::as_const(m_sheets))
        taken << sheet.name();
    m_sheets.append(Sheet(validSheetName(name, taken)));
    return m_sheets.last();
}

QString validSheetName(const QString &name, const QStringList &taken)
{
    constexpr int MaxLength = 31;
    QString valid = name;
    for (QChar &c : valid)
        if (QStringLiteral("/\\:*?[]").contains(c) || c.unicode() < 0x20)
            c = u'-';
    // Leading apostrophes are removed before the cut and trailing ones after it, because cutting
    // to 31 characters can leave an apostrophe at the end.
    while (valid.startsWith(u'\''))
        valid.remove(0, 1);
    valid = valid.left(MaxLength);
    while (valid.endsWith(u'\''))
        valid.chop(1);
    // A name that is empty or only spaces becomes Planilha plus one more than the taken count, so
    // with two names taken it is Planilha3.
    if (valid.trimmed().isEmpty())
        valid = QStringLiteral("Planilha%1").arg(taken.size() + 1);
    const QString base = valid;
    // The suffix replaces the tail of the base, so the result stays within 31 characters. With
    // "Vendas" taken, "vendas" becomes "vendas (2)", and then "vendas (3)" if that is taken too.
    for (int n = 2; taken.contains(valid, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        valid = base.left(MaxLength - suffix.size()) + suffix;
    }
    return valid;
}

QString columnLetters(int column)
{
    QString letters;
    // Bijective base 26: decrementing first makes 26 give Z rather than a carry. For 27, the value
    // 26 gives 'A' and leaves 1, then 0 gives 'A', so the result is AA.
    while (column > 0) {
        --column;
        letters.prepend(QChar(u'A' + column % 26));
        column /= 26;
    }
    return letters;
}

QString wellFormedText(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // A valid pair is kept by stepping over its low half; every other surrogate is lone and
        // gets replaced.
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString notANumberText()
{
    return QStringLiteral("#NUM!");
}

} // namespace Spreadsheet
