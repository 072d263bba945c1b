#pragma once

#include "platform/widgets/gridsearch.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The grid's find (Ctrl+F, through GridTools): a column, the text, whole value or its
// start, letter case. "Localizar" searches from the top, "Próximo" from the row after the
// current one; the grid moves to the row found, and "Registro não encontrado" is shown
// (Environment's message) when there is none. The dialog stays open for the next search;
// GridTools keeps one per grid, so the text and options stay for the next Ctrl+F.
class GridFindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GridFindDialog(DataGrid *grid, QWidget *parent = nullptr);

    QComboBox *cbCampo = nullptr; // the grid's visible columns, by title
    QLineEdit *eTexto = nullptr;
    QCheckBox *chInicio = nullptr; // "Início do campo" (text columns); else the whole value
    QCheckBox *chMaiusculas = nullptr; // "Diferenciar maiúsculas e minúsculas"
    QPushButton *bLocalizar = nullptr;
    QPushButton *bProximo = nullptr;
    QPushButton *bFechar = nullptr;

    // Fills the columns again and selects the grid's current column.
    void prepare();
    GridSearch::FindRequest request() const;
    // The row found, -1 (and the message) when none.
    int findFirst();
    int findNext();

private:
    int find(int fromRow);

    DataGrid *m_grid; // not owned
};
