#pragma once

#include <QFlags>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <map>

// A workbook as the spreadsheet writers take it: sheets of cells with their look, merged
// ranges, column widths and row heights. Rows and columns count from 0 here; the
// letters of a column name count from 1 (columnLetters).
namespace Spreadsheet
{

struct Font {
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;

    friend bool operator==(const Font &, const Font &) = default;
};

enum class HorizontalAlignment { General, Left, Center, Right };

enum Border {
    NoBorder = 0,
    LeftBorder = 1,
    TopBorder = 2,
    RightBorder = 4,
    BottomBorder = 8,
    AllBorders = 15
};
Q_DECLARE_FLAGS(Borders, Border)

struct CellStyle {
    Font font;
    HorizontalAlignment alignment = HorizontalAlignment::General;
    Borders borders;
    // Number format in the common spreadsheet notation, e.g. "\"R$\" #,##0.00";
    // empty means general.
    QString numberFormat;

    friend bool operator==(const CellStyle &, const CellStyle &) = default;
};

size_t qHash(const Font &font, size_t seed = 0);
size_t qHash(const CellStyle &style, size_t seed = 0);

struct Cell {
    enum Kind { Blank, Text, Number };
    Kind kind = Blank;
    QString text;
    double number = 0;
    CellStyle style;
};

struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    friend bool operator==(const CellRange &, const CellRange &) = default;
};

class Sheet
{
public:
    explicit Sheet(const QString &name) : m_name(name) {}

    const QString &name() const { return m_name; }

    void setText(int row, int column, const QString &text, const CellStyle &style = {});
    void setNumber(int row, int column, double value, const CellStyle &style = {});
    // A cell with a look and no value (borders of a merged range, for instance).
    void setBlank(int row, int column, const CellStyle &style);
    const Cell *cell(int row, int column) const;

    // Merged ranges must not overlap; the first cell of the range holds the value.
    void merge(const CellRange &range) { m_merges.append(range); }
    const QList<CellRange> &merges() const { return m_merges; }

    void setColumnWidthMm(int column, double millimetres) { m_columnWidths[column] = millimetres; }
    void setRowHeightMm(int row, double millimetres) { m_rowHeights[row] = millimetres; }
    const QMap<int, double> &columnWidthsMm() const { return m_columnWidths; }
    const QMap<int, double> &rowHeightsMm() const { return m_rowHeights; }

    // Cells ordered by row, then column.
    using CellMap = std::map<std::pair<int, int>, Cell>;
    const CellMap &cells() const { return m_cells; }
    bool isEmpty() const { return m_cells.empty(); }
    int rowCount() const;    // last used row + 1, merges and sizes included
    int columnCount() const; // last used column + 1

private:
    void put(int row, int column, Cell cell);

    QString m_name;
    CellMap m_cells;
    QList<CellRange> m_merges;
    QMap<int, double> m_columnWidths;
    QMap<int, double> m_rowHeights;
};

class Workbook
{
public:
    // The sheet gets validSheetName(name), so every format and reader keeps the same name.
    Sheet &addSheet(const QString &name);
    const QList<Sheet> &sheets() const { return m_sheets; }
    Sheet &sheet(int index) { return m_sheets[index]; }

private:
    QList<Sheet> m_sheets;
};

// A name every reader takes as it is: "/ \ : * ? [ ]" become "-", no apostrophe at either
// end, at most 31 characters, not empty ("Planilha1"), different from `taken` without regard
// to letter case ("Nome (2)").
QString validSheetName(const QString &name, const QStringList &taken = {});

// 1 is "A", 26 is "Z", 27 is "AA", 703 is "AAA"; empty for anything below 1.
QString columnLetters(int column);

// The text with every lone UTF-16 surrogate (half of a pair, or a pair cut in two) replaced
// by U+FFFD, so no format is handed a character it cannot encode.
QString wellFormedText(const QString &text);

// What every format shows for a number that is not one (NaN, an infinity): the error a
// spreadsheet program shows for an invalid figure, never a zero nor "nan".
QString notANumberText();

} // namespace Spreadsheet

Q_DECLARE_OPERATORS_FOR_FLAGS(Spreadsheet::Borders)
