#pragma once

#include <QWidget>
#include <functional>

class DataGrid;
class MemoryDataset;

// The drop-down list of the generic lookup: a grid of matches under the edit, without
// titles; Enter or a double click confirms, Esc cancels, and it closes when left.
class TformLookUp : public QWidget
{
    Q_OBJECT

public:
    explicit TformLookUp(QWidget *parent = nullptr);

    void setDataset(MemoryDataset *dataset); // not owned
    DataGrid *FGridConsulta;

    std::function<void()> OnConfirmar;
    std::function<void()> OnCancelar;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirmar();
};
