/*
 * Shows a MemoryDataset in a read-only table through a GridModel, and keeps the dataset's current
 * row and the view's current row in step in both directions. The model holds columns in logical
 * order, while the public methods take and return the positions the user sees, translated through
 * horizontalHeader(). setColumns makes a given visible order the model's logical order and puts
 * every section back at its own logical position. Title clicks step the dataset's sort through
 * sortBy, which recolours titles and remembers field and direction. Ctrl+End, or dragging the
 * scroll bar to its end, fetches every pending row in one call.
 */
#include "platform/widgets/datagrid.h"

#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/columndialog.h"
#include "platform/widgets/figuredelegate.h"
#include "platform/widgets/gridmodel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

namespace
{
// Title colour of the column sorted ascending; titleRed marks the column sorted descending.
const QColor titleBlue(Qt::blue); // $FF0000 in blue-green-red order
const QColor titleRed(Qt::red);   // $0000FF
} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), m_model(new GridModel(this)), m_popup(new QMenu(this))
{
    setModel(m_model);
    setItemDelegate(new FigureDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // One fixed height for every row: nothing measures the rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 6 pixels: a 16-pixel font gives 22-pixel rows.
    // rowHeight() reports this value.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
    verticalHeader()->hide();

    QHeaderView *titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsMovable(true);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setSortIndicatorShown(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(titles, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    // Copies a width the user drags into the model's column, so columns() and a later setColumns
    // keep it. A size of 0, as a hidden section reports, is ignored so the stored width survives.
    connect(titles, &QHeaderView::sectionResized, this, [this](int logicalIndex, int, int size) {
        if (logicalIndex < m_model->columns().size() && size > 0)
            m_model->column(logicalIndex).width = size;
    });

    QAction *configure = m_popup->addAction(QStringLiteral("Configurar Colunas"));
    configure->setObjectName(QStringLiteral("ConfigurarColunas"));
    connect(configure, &QAction::triggered, this, [this] {
        // configureColumns is false when the dialog is not accepted, so columnsConfigured is
        // emitted only after a confirmed change.
        if (configureColumns())
            emit columnsConfigured();
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // m_contextMenu is a QPointer, so a form menu that has been destroyed falls back to the
        // grid's own menu.
        QMenu *menu = m_contextMenu ? m_contextMenu.data() : m_popup;
        menu->popup(viewport()->mapToGlobal(pos));
    });

    // A reset leaves the view without a current index; the dataset's current row is selected
    // again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (MemoryDataset *ds = dataset())
            followDatasetRow(ds->currentRow());
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // The dataset then emits currentRowChanged into followDatasetRow, which returns at
                // once because that row is already current, so the two never loop.
                if (MemoryDataset *ds = dataset(); ds && current.isValid())
                    ds->setCurrentRow(current.row());
            });
    // A click on the row already current moves nothing in the view: the record follows it
    // all the same, so what is highlighted is what the form's buttons act on.
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) {
        if (MemoryDataset *ds = dataset(); ds && index.isValid())
            ds->setCurrentRow(index.row());
    });
}

void DataGrid::setDataset(MemoryDataset *dataset)
{
    // Drops every connection from the old dataset to this grid, so its row changes stop moving
    // this view.
    if (MemoryDataset *old = this->dataset())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataset(dataset);
    if (dataset)
        connect(dataset, &MemoryDataset::currentRowChanged, this, &DataGrid::followDatasetRow);
    // Columns are built from the fields only when the grid has none yet; columns set beforehand
    // are kept.
    if (m_model->columns().isEmpty() && dataset)
        setColumnsFromDataset();
}

MemoryDataset *DataGrid::dataset() const
{
    return m_model->dataset();
}

void DataGrid::followDatasetRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    // Keeps the cursor in the column it was in, or the first column when there was no current
    // index.
    const int column = current.isValid() ? current.column() : 0;
    setCurrentIndex(m_model->index(row, std::max(0, column)));
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Rows are fetched before the base class runs, so the row it reaches is the last of the whole
    // result and not of the rows read so far.
    if (action == MoveEnd && modifiers.testFlag(Qt::ControlModifier))
        fetchEverything();
    return QTableView::moveCursor(action, modifiers);
}

void DataGrid::verticalScrollbarValueChanged(int value)
{
    // Only a drag held at the maximum fetches; reaching the end with the wheel or the arrows does
    // not.
    if (verticalScrollBar()->isSliderDown() && value == verticalScrollBar()->maximum())
        fetchEverything();
    QTableView::verticalScrollbarValueChanged(value);
}

void DataGrid::fetchEverything()
{
    MemoryDataset *ds = dataset();
    // Without a dataset or pending rows, the wait cursor is not shown.
    if (!ds || !ds->hasPendingRows())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ds->fetchAll(); // one insertion: the view lays itself out once
    QGuiApplication::restoreOverrideCursor();
}

int DataGrid::logical(int position) const
{
    return horizontalHeader()->logicalIndex(position);
}

QList<GridColumn> DataGrid::columns() const
{
    QList<GridColumn> ordered;
    const QHeaderView *titles = horizontalHeader();
    const QList<GridColumn> &all = m_model->columns();
    // Walks the visible positions, maps each one to its logical index and takes visibility from
    // the header rather than the stored flag. If the user dragged logical column 2 to the front,
    // the list starts with all[2].
    for (int position = 0; position < all.size(); ++position) {
        const int l = titles->logicalIndex(position);
        GridColumn c = all[l];
        c.visible = !titles->isSectionHidden(l);
        ordered << c;
    }
    return ordered;
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    QHeaderView *titles = horizontalHeader();
    // The model's order is the order shown: undo any move the user made before.
    for (int l = 0; l < columns.size(); ++l) {
        // Logical indexes are placed in ascending order, so positions 0..l-1 already hold logical
        // 0..l-1 and moving section l to l leaves them alone. Shown [2,0,1]: l=0 sits at 1 and
        // moves to give [0,2,1]; l=1 sits at 2 and moves to give [0,1,2].
        const int position = titles->visualIndex(l);
        if (position != l)
            titles->moveSection(position, l);
    }
    for (int l = 0; l < columns.size(); ++l) {
        // A negative width becomes 0.
        titles->resizeSection(l, std::max(0, columns[l].width));
        titles->setSectionHidden(l, !columns[l].visible);
    }
}

int DataGrid::columnTotal() const
{
    return int(m_model->columns().size());
}

GridColumn DataGrid::column(int position) const
{
    // An out-of-range position yields a default-constructed GridColumn.
    return columns().value(position);
}

void DataGrid::setColumn(int position, const GridColumn &column)
{
    // Edits a copy in visible order; setColumns then makes that order the model's logical order.
    QList<GridColumn> all = columns();
    if (position < 0 || position >= all.size())
        return;
    all[position] = column;
    setColumns(all);
}

void DataGrid::addColumn(const QString &field, const QString &title, int width, int alignment)
{
    QList<GridColumn> all = columns();
    GridColumn c;
    c.fieldName = field;
    c.title = title;
    c.width = width;
    c.alignment = alignment;
    all << c;
    setColumns(all);
}

void DataGrid::clearColumns()
{
    setColumns({});
}

void DataGrid::setColumnsFromDataset()
{
    QList<GridColumn> all;
    if (MemoryDataset *ds = dataset()) {
        for (int f = 0; f < ds->fieldCount(); ++f) {
            const Field &field = ds->field(f);
            GridColumn c;
            c.fieldName = field.name;
            // The title falls back to the field name when the field has no display label.
            c.title = field.displayLabel.isEmpty() ? field.name : field.displayLabel;
            c.alignment = FieldTypes::isNumeric(field.type) ? 1 : 0;
            // 7 pixels per unit of field size, 80 when the size is unknown, kept within 40..300:
            // size 10 gives 70, size 3 gives 40 and size 60 gives 300.
            c.width = std::clamp(field.size > 0 ? field.size * 7 : 80, 40, 300);
            all << c;
        }
    }
    setColumns(all);
}

int DataGrid::positionOfField(const QString &field) const
{
    const QList<GridColumn> all = columns();
    for (int position = 0; position < all.size(); ++position) {
        // Only the argument is trimmed: " Valor " matches a column named "VALOR".
        if (all[position].fieldName.compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            return position;
    }
    return -1;
}

void DataGrid::setColumnVisible(int position, bool visible)
{
    if (position >= 0 && position < columnTotal())
        horizontalHeader()->setSectionHidden(logical(position), !visible);
}

void DataGrid::setTitleStyle(int position, const QColor &fontColor, bool bold)
{
    if (position >= 0 && position < columnTotal())
        m_model->setTitleStyle(logical(position), fontColor, bold);
}

QColor DataGrid::titleFontColor(int position) const
{
    if (position < 0 || position >= columnTotal())
        return {};
    // The model stores columns in logical order, so the position is translated first.
    return m_model->columns()[logical(position)].titleFontColor;
}

void DataGrid::setAllTitles(const QColor &fontColor, bool bold)
{
    // Every column is styled, so logical indexes are used without translation.
    for (int l = 0; l < columnTotal(); ++l)
        m_model->setTitleStyle(l, fontColor, bold);
}

void DataGrid::setValueIcons(const QString &field, const QHash<QString, QIcon> &icons)
{
    m_model->setValueIcons(field, icons);
}

bool DataGrid::sortBy(const QString &field, const QString &direction)
{
    MemoryDataset *ds = dataset();
    const int position = positionOfField(field);
    // The field must be a column of the grid and also a field of the dataset.
    if (!ds || position < 0 || !ds->hasField(field))
        return false;
    // The previously sorted title goes back to black; it stays bold only in AscDescOff mode.
    if (const int previous = positionOfField(m_sortField); previous >= 0)
        setTitleStyle(previous, Qt::black, m_titleSort == TitleSort::AscDescOff);
    // Takes the name in the dataset's own letter case, so m_sortField matches the field whatever
    // case the caller used.
    const QString name = ds->field(ds->fieldIndex(field)).name;
    const QString dir = direction.trimmed().toUpper();
    if (dir == QLatin1String("ASC")) {
        ds->setIndexFieldNames(name);
        setTitleStyle(position, titleBlue, true);
    } else if (dir == QLatin1String("DESC")) {
        const QString index = QStringLiteral("IDX_") + name;
        // The descending index is created by addIndex only when selecting it by name fails, then
        // selected.
        if (!ds->setIndexName(index)) {
            ds->addIndex(index, name, true);
            ds->setIndexName(index);
        }
        setTitleStyle(position, titleRed, true);
    } else {
        // Any other direction, empty included, clears the index to give the natural order.
        ds->setIndexName(QString());
        setTitleStyle(position, Qt::black, true);
    }
    m_sortField = name;
    // An unrecognised direction is stored as empty, like the natural order.
    m_sortDirection = dir == QLatin1String("ASC") || dir == QLatin1String("DESC") ? dir : QString();
    emit sortChanged(m_sortField, m_sortDirection);
    return true;
}

void DataGrid::onTitleClicked(int logicalIndex)
{
    // titleClicked carries the visible position, as the rest of the interface does.
    const int position = horizontalHeader()->visualIndex(logicalIndex);
    emit titleClicked(position);
    MemoryDataset *ds = dataset();
    if (m_titleSort == TitleSort::None || !ds || !ds->isOpen())
        return;
    const int field = m_model->fieldOf(logicalIndex);
    // fieldOf is negative for a column that shows no dataset field.
    if (field < 0 || ds->field(field).kind != FieldKind::Data)
        return; // calculated columns do not sort
    const QString name = ds->field(field).name;
    const bool same = name.compare(m_sortField, Qt::CaseInsensitive) == 0;
    // Another field starts at ASC. The same field goes ASC to DESC, then DESC to empty in
    // AscDescOff or back to ASC in AscDesc. Field names are compared ignoring case.
    QString next = QStringLiteral("ASC");
    if (same && m_sortDirection == QLatin1String("ASC"))
        next = QStringLiteral("DESC");
    else if (same && m_sortDirection == QLatin1String("DESC"))
        next = m_titleSort == TitleSort::AscDescOff ? QString() : QStringLiteral("ASC");
    sortBy(name, next);
}

bool DataGrid::configureColumns()
{
    ColumnDialog dialog(columns(), this);
    if (Environment::instance().execDialog(&dialog) != QDialog::Accepted)
        return false;
    // The dialog's list, in visible order, becomes the model's logical order.
    setColumns(dialog.columns());
    return true;
}

void DataGrid::setContextMenu(QMenu *menu)
{
    // Held through a QPointer and not owned: destroying the menu brings back the grid's own.
    m_contextMenu = menu;
}

int DataGrid::rowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}
