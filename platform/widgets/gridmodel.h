#pragma once

#include "platform/widgets/gridcolumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>

class MemoryDataset;

// The columns of a data grid over a dataset: column i shows the field of columns()[i]
// with the column's title, colours and alignment. Rows are the dataset's rows.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridModel(QObject *parent = nullptr);

    void setDataset(MemoryDataset *dataset); // not owned
    MemoryDataset *dataset() const { return m_dataset; }
    const QList<GridColumn> &columns() const { return m_columns; }
    void setColumns(const QList<GridColumn> &columns);
    GridColumn &column(int logical) { return m_columns[logical]; }
    // Field number of a column in the dataset, -1 when the dataset lacks it.
    int fieldOf(int logical) const;
    void setTitleStyle(int logical, const QColor &fontColor, bool bold);
    // Shows an icon in place of the listed values of a field.
    void setValueIcons(const QString &field, const QHash<QString, QIcon> &icons);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void mapFields();

    QPointer<MemoryDataset> m_dataset;
    QList<GridColumn> m_columns;
    QList<int> m_fields;
    QHash<QString, QHash<QString, QIcon>> m_icons; // field in upper case
};
