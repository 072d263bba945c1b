#pragma once

#include "registries/uauditoriafiltro.h"

#include <QWidget>

class DataGrid;
class DateEdit;
class MemoryDataset;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;

// The audit trail with its filters: the content text of the selected row and, for a
// deletion, the deleted posting or payment order. Opened as a page of the work area; the
// list stays empty until "Filtrar".
class TFauditoria : public QWidget
{
    Q_OBJECT
public:
    explicit TFauditoria(QWidget *parent = nullptr);

    DateEdit *data1 = nullptr;
    DateEdit *data2 = nullptr;
    QTimeEdit *hora1 = nullptr;
    QTimeEdit *hora2 = nullptr;
    QComboBox *CBUSUARIO = nullptr;
    QComboBox *CBTABELAS = nullptr;
    QComboBox *CBOPERACAO = nullptr;
    QLineEdit *edconteudo = nullptr;
    QPushButton *Button1 = nullptr; // Filtrar
    QPushButton *BitBtn5 = nullptr; // Sair

    MemoryDataset *tauditoria = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr; // Conteúdo alterado

    QTabWidget *pgdeletados = nullptr;
    QWidget *tsContaApagada = nullptr;
    QWidget *tsOpApagada = nullptr;
    MemoryDataset *sqlconta_apagada = nullptr;
    DataGrid *DBGrid2 = nullptr;
    MemoryDataset *tbop = nullptr;
    DataGrid *DBGrid3 = nullptr;

    FiltroAuditoria filtro() const;
    void Filtrar();

private:
    void buildLayout();
    void carregarUsuarios();
    void mostrarLinha(int linha);
    bool abrir(MemoryDataset *dataset, const QString &sql, const ParametrosSql &parametros);
};
