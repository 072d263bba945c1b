/*
 * Presents a dataset's rows through the grid's own column list. Each grid column holds a field
 * name, and mapFields turns those names into the dataset's field numbers, kept in m_fields one per
 * column. setDataset forwards the dataset's row, data and reset signals so views stay in step. Any
 * change to the columns or to the dataset's fields rebuilds the map inside a model reset. data,
 * setData and flags read through the map, adding the column's colour, alignment, read-only rule
 * and value icons.
 */
#include "platform/widgets/gridmodel.h"

#include "platform/dataset/memorydataset.h"

#include <QFont>

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setDataset(MemoryDataset *dataset)
{
    beginResetModel();
    // Drops every connection from the old dataset so its signals no longer reach this model.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { beginResetModel(); });
        connect(dataset, &QAbstractItemModel::modelReset, this, [this] {
            mapFields();
            endResetModel();
        });
        connect(
            dataset, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
        connect(dataset, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        connect(
            dataset, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
        connect(dataset, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        connect(dataset, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to) {
                    // A changed dataset cell may show in any grid column, so the whole width of
                    // the changed rows is reported.
                    if (!m_columns.isEmpty())
                        emit dataChanged(index(from.row(), 0),
                                         index(to.row(), int(m_columns.size()) - 1));
                });
        // New dataset columns can shift field numbers, so the grid resets and maps its fields
        // again.
        connect(dataset, &QAbstractItemModel::columnsAboutToBeInserted, this,
                [this] { beginResetModel(); });
        connect(dataset, &QAbstractItemModel::columnsInserted, this, [this] {
            mapFields();
            endResetModel();
        });
        // The reset empties the field map so no cell reads through a field number of the destroyed
        // dataset.
        connect(dataset, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_fields.clear();
            endResetModel();
        });
    }
    mapFields();
    endResetModel();
}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    mapFields();
    endResetModel();
}

void GridModel::mapFields()
{
    // Must run whenever the columns or the dataset change, since data, setData and flags index
    // m_fields by column; a column maps to -1 when there is no dataset or the dataset has no such
    // field.
    m_fields.clear();
    for (const GridColumn &c : std::as_const(m_columns))
        m_fields << (m_dataset ? m_dataset->fieldIndex(c.fieldName) : -1);
}

int GridModel::fieldOf(int logical) const
{
    return logical >= 0 && logical < m_fields.size() ? m_fields[logical] : -1;
}

void GridModel::setTitleStyle(int logical, const QColor &fontColor, bool bold)
{
    // An out-of-range column is ignored; only that section's header is reported changed.
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].titleFontColor = fontColor;
    m_columns[logical].titleBold = bold;
    emit headerDataChanged(Qt::Horizontal, logical, logical);
}

void GridModel::setValueIcons(const QString &field, const QHash<QString, QIcon> &icons)
{
    // A field's map replaces any earlier one; every cell is reported changed, as the field may
    // show in any column.
    m_icons[field.toUpper()] = icons;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataset)
        return {};
    const GridColumn &c = m_columns[index.column()];
    const int field = m_fields[index.column()];
    if (role == Qt::BackgroundRole) {
        // clWindow and clDefault return no colour, leaving the view's own background; text that
        // does not parse also gives none.
        if (c.color.compare(QLatin1String("clWindow"), Qt::CaseInsensitive) == 0 ||
            c.color.compare(QLatin1String("clDefault"), Qt::CaseInsensitive) == 0)
            return {};
        const QColor color = GridColors::fromText(c.color);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentFromCode(c.alignment));
    if (field < 0)
        return {};
    // With icons for this field, the cell's value is trimmed and looked up: a value "S " listed as
    // "S" shows the icon and no text, while an unlisted value shows its text.
    const auto icons = m_icons.constFind(c.fieldName.toUpper());
    if (icons != m_icons.constEnd()) {
        const QString key = m_dataset->value(index.row(), field).toString().trimmed();
        if (icons->contains(key)) {
            if (role == Qt::DecorationRole)
                return icons->value(key);
            if (role == Qt::DisplayRole)
                return {};
        }
    }
    // The tooltip asks the dataset for display text, so it shows the value even on a cell whose
    // text is replaced by an icon.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return m_dataset->data(m_dataset->index(index.row(), field),
                               role == Qt::ToolTipRole ? Qt::DisplayRole : role);
    return {};
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Read-only columns and columns with no field refuse the edit; otherwise the dataset's own
    // result is returned.
    if (!index.isValid() || !m_dataset || m_columns[index.column()].readOnly)
        return false;
    const int field = m_fields[index.column()];
    return field >= 0 && m_dataset->setData(m_dataset->index(index.row(), field), value, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    const GridColumn &c = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return c.title;
    case Qt::ForegroundRole:
        return QColor(c.titleFontColor);
    case Qt::FontRole: {
        QFont font;
        font.setBold(c.titleBold);
        return font;
    }
    case Qt::BackgroundRole: {
        if (c.titleColor.compare(QLatin1String("clBtnFace"), Qt::CaseInsensitive) == 0)
            return {};
        const QColor color = GridColors::fromText(c.titleColor);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentFromCode(c.titleAlignment));
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !m_dataset)
        return Qt::NoItemFlags;
    const int field = m_fields[index.column()];
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Only the editable bit is taken from the dataset; selectable and enabled hold for every valid
    // cell.
    if (field >= 0 && !m_columns[index.column()].readOnly)
        f |= m_dataset->flags(m_dataset->index(index.row(), field)) & Qt::ItemIsEditable;
    return f;
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_dataset && m_dataset->canFetchMore({});
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid() && m_dataset)
        m_dataset->fetchMore({});
}
