#pragma once

#include "platform/widgets/gridsearch.h"

#include <QObject>
#include <QPointer>

class DataGrid;
class GridFindDialog;

// Switches on a data grid's own keys, each working on the grid's dataset (locate, filter,
// sortBy), never through a proxy model:
//   Ctrl+F  find (GridFindDialog: Localizar, Próximo, "Registro não encontrado")
//   Ctrl+T  filter with '*' wildcards (GridFilterDialog), and its removal there
//   Ctrl+S  sort (GridSortDialog)
//   Ctrl+Q  quick filter: only the rows holding the current cell's value in its column
//   Ctrl+H  all rows again (the filter removed)
//   Ctrl+W  the columns dialog (DataGrid::configureColumns)
// The entries also go into the grid's pop-up menu. The filter replaces the dataset's
// filter: a form that filters the same dataset itself leaves Filter and QuickFilter off.
//
//     GridTools::enable(DBGrid1);                                  // all of them
//     GridTools::enable(DBGrid1, GridTools::Find | GridTools::Columns);
//
// Dialogs run through Environment::execDialog, so tests fill and accept them.
class GridTools : public QObject
{
    Q_OBJECT

public:
    enum Feature {
        Find = 0x1,
        Filter = 0x2,
        Sort = 0x4,
        QuickFilter = 0x8, // Ctrl+Q and Ctrl+H
        Columns = 0x10,
        AllFeatures = 0x1f,
    };
    Q_DECLARE_FLAGS(Features, Feature)

    // Owned by the grid; calling it again for the same grid returns the same object.
    static GridTools *enable(DataGrid *grid, Features features = AllFeatures);

    void find();
    void filter();
    void sort();
    void quickFilter();
    void removeFilter();
    void chooseColumns();

    // The filter in force, as the dialogs and the quick filter set it.
    QList<GridSearch::FilterCondition> conditions() const { return m_conditions; }

signals:
    void filterChanged();

private:
    GridTools(DataGrid *grid, Features features);
    void setConditions(const QList<GridSearch::FilterCondition> &conditions);

    DataGrid *m_grid; // the parent
    Features m_features;
    QList<GridSearch::FilterCondition> m_conditions;
    QPointer<GridFindDialog> m_find;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GridTools::Features)
