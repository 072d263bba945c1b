/*
 * Declares a dialog that edits a copy of a grid's column list; the edited list is read back
 * through columns(), and m_loading marks the dialog's own updates to its widgets.
 */
#pragma once

#include "platform/widgets/gridcolumn.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// "Configurar Colunas": which columns show, in which order, their titles and widths.
class ColumnDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ColumnDialog(const QList<GridColumn> &columns, QWidget *parent = nullptr);

    QList<GridColumn> columns() const;

private:
    void buildLayout();
    void showColumn(int row);
    void moveCurrent(int step);

    QList<GridColumn> m_columns;
    QListWidget *m_list;
    QLineEdit *m_title;
    QSpinBox *m_width;
    QPushButton *m_up;
    QPushButton *m_down;
    bool m_loading = false;
};
