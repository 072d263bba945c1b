#pragma once

#include "platform/widgets/gridcolumn.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QTableView>

class GridModel;
class MemoryDataset;
class QMenu;

// The data grid of the search, statement and list screens: a read-only table over a
// dataset whose columns the user moves, resizes, hides and retitles. Rows have one fixed
// height and rows arrive as the user scrolls, so a grid over a large result opens at once.
// Column positions in this interface are the positions the user sees.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    // What a title click does on its own: nothing but titleClicked, ascending and
    // descending by turns, or ascending, descending and back to the natural order.
    enum class TitleSort { None, AscDesc, AscDescOff };

    explicit DataGrid(QWidget *parent = nullptr);

    void setDataset(MemoryDataset *dataset); // not owned
    MemoryDataset *dataset() const;

    QList<GridColumn> columns() const;
    void setColumns(const QList<GridColumn> &columns);
    int columnTotal() const;
    GridColumn column(int position) const;
    void setColumn(int position, const GridColumn &column);
    void addColumn(const QString &field, const QString &title, int width, int alignment = 0);
    void clearColumns();
    // One column per field of the dataset, titled by the field.
    void setColumnsFromDataset();
    // Position of the first column showing the field (letter case ignored); -1 when none.
    int positionOfField(const QString &field) const;
    void setColumnVisible(int position, bool visible);

    void setTitleStyle(int position, const QColor &fontColor, bool bold);
    QColor titleFontColor(int position) const;
    void setAllTitles(const QColor &fontColor, bool bold);

    // Icons in place of some values of a field (the posting kinds, for instance).
    void setValueIcons(const QString &field, const QHash<QString, QIcon> &icons);

    void setTitleSort(TitleSort mode) { m_titleSort = mode; }
    // Sorts the dataset by a field: "ASC", "DESC" (index "IDX_" + field) or empty for the
    // natural order, colouring the titles. False when the field is no column of the grid.
    bool sortBy(const QString &field, const QString &direction);
    QString sortField() const { return m_sortField; }
    QString sortDirection() const { return m_sortDirection; }

    // The column dialog; true when the user confirmed it.
    bool configureColumns();
    // The grid's own menu ("Configurar Colunas" and the entries of GridTools).
    QMenu *popupMenu() const { return m_popup; }
    // A form's menu that a right click opens in place of the grid's own (not owned; nullptr
    // gives the grid's own back). The grid's entries keep working through their keys.
    void setContextMenu(QMenu *menu);

    int rowHeight() const;

signals:
    void titleClicked(int position);
    void sortChanged(const QString &field, const QString &direction);
    void columnsConfigured();

protected:
    // Ctrl+End goes to the last row of the result, reading every pending row in one go.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Dragging the scroll bar to its end does the same.
    void verticalScrollbarValueChanged(int value) override;

private:
    void fetchEverything();
    int logical(int position) const;
    void onTitleClicked(int logicalIndex);
    void followDatasetRow(int row);

    GridModel *m_model;
    QMenu *m_popup;
    QPointer<QMenu> m_contextMenu;
    TitleSort m_titleSort = TitleSort::None;
    QString m_sortField;
    QString m_sortDirection;
};
