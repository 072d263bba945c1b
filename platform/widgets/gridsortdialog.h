#pragma once

#include <QDialog>

class DataGrid;
class QComboBox;
class QPushButton;
class QRadioButton;

// The grid's sort (Ctrl+S, through GridTools): a column and a direction, applied through
// DataGrid::sortBy, as a title click would (titles coloured, the "IDX_" index for
// descending). Calculated columns do not sort.
class GridSortDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GridSortDialog(DataGrid *grid, QWidget *parent = nullptr);

    QComboBox *cbCampo = nullptr;
    QRadioButton *rbCrescente = nullptr;
    QRadioButton *rbDecrescente = nullptr;
    QPushButton *bOrdenar = nullptr;
    QPushButton *bCancelar = nullptr;

private:
    DataGrid *m_grid; // not owned
};
