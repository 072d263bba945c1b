#pragma once

#include "platform/widgets/gridsearch.h"

#include <QDialog>
#include <QHash>

class DataGrid;
class QLineEdit;
class QPushButton;

// The grid's filter (Ctrl+T, through GridTools): one box per visible column; a row stays
// when each filled box matches its column, '*' standing for any characters ("ANA*",
// "*SILVA*", "*/12/2026"). "Filtrar" applies it to the dataset, "Remover Filtro" shows all
// rows again; the grid's order and columns stay as they are.
class GridFilterDialog : public QDialog
{
    Q_OBJECT

public:
    // Shows `conditions` (the filter in force) in the boxes.
    GridFilterDialog(DataGrid *grid, const QList<GridSearch::FilterCondition> &conditions,
                     QWidget *parent = nullptr);

    // The box of a field (objectName "e" + field), nullptr when the grid does not show it.
    QLineEdit *edit(const QString &field) const;
    QPushButton *bFiltrar = nullptr;
    QPushButton *bRemover = nullptr;
    QPushButton *bCancelar = nullptr;

    // The conditions of the filled boxes; a box left as it was keeps its pattern.
    QList<GridSearch::FilterCondition> conditions() const;

    // Puts the conditions on the grid's dataset; false when the dataset cannot read them
    // (the filter does not change then).
    static bool apply(DataGrid *grid, const QList<GridSearch::FilterCondition> &conditions);

private:
    DataGrid *m_grid; // not owned
    QList<GridSearch::FilterCondition> m_initial;
    QHash<QString, QLineEdit *> m_edits; // upper-case field -> box
    QStringList m_fields;                // in column order
};
