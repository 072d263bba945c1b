#pragma once

#include "data/condicaosql.h"

#include <QDialog>

class DataGrid;
class DateEdit;
class MemoryDataset;
class QPushButton;

// The shape of the reprint and deletion lists: a period, the purchase analyses of it in a
// grid, F2 searches, F3 acts on the current row, F4 closes. Showing sets both dates to today
// and searches.
class TFListaAnalise : public QDialog
{
    Q_OBJECT

public:
    DateEdit *dataInicial = nullptr;
    DateEdit *dataFinal = nullptr;
    QPushButton *BitBtn2 = nullptr;       // "Pesquisar - F2"
    QPushButton *breimpresssao = nullptr; // the F3 action
    QPushButton *botaoSair = nullptr;
    DataGrid *DBGrid1 = nullptr;
    MemoryDataset *qrtickets = nullptr;

    // Dates := today, then the list.
    void FormShow();
    // Loads the list of the period; a database error is shown.
    void buscatickets();
    // IDANALIZE of the current row; empty when the list is empty.
    QString idAtual() const;

protected:
    struct Nomes {
        QString caption;
        QString dataInicial, rotuloInicial;
        QString dataFinal, rotuloFinal;
        QString acao;            // caption of breimpresssao
        QString sair, rotuloSair; // objectName and caption of the close button
    };
    struct Coluna {
        const char *campo;
        const char *titulo;
        int largura;
    };
    TFListaAnalise(QWidget *parent, const Nomes &nomes, const QList<Coluna> &colunas);

    virtual CondicaoSql sqlLista() const = 0;
    // F3 on a list that is not empty.
    virtual void executaAcao() = 0;

    void showEvent(QShowEvent *event) override;

private:
    void buildLayout(const Nomes &nomes, const QList<Coluna> &colunas);
    void acao();
    bool m_mostrado = false;
};
