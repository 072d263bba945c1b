#pragma once

#include "registries/usequenciasdados.h"

#include <QDialog>
#include <QList>

class DataGrid;
class MemoryDataset;
class QToolButton;

// The administrator reads and corrects the code counters of the current company. Every
// saved row (left, "Salvar", or the form closed) and every deleted row commits at once on
// the sequence connection; nothing is held open between saves, so codes can be handed out
// while the editor is open.
class Tfsequencias : public QDialog
{
    Q_OBJECT
public:
    explicit Tfsequencias(QWidget *parent = nullptr);

    DataGrid *DBGrid1 = nullptr;
    MemoryDataset *sequencias = nullptr;
    QWidget *DBNavigator1 = nullptr;
    // First, prior, next, last, insert, delete, edit, post, cancel, refresh.
    QList<QToolButton *> navegador;

    // Reads the company's counters again; unsaved changes are dropped.
    void Atualizar();
    // Saves the current row when it changed; false when it was refused or failed.
    bool Salvar();
    void Novo();
    void Apagar();
    void Cancelar();

    void done(int resultado) override;

private:
    struct Linha {
        LinhaSequencia mostrada; // as read (empty for a new row)
        bool nova = false;
        bool alterada = false;
    };

    void buildLayout();
    bool salvarLinha(int linha);
    LinhaSequencia valores(int linha) const;
    void linhaAtualMudou(int linha);
    void tomarCelula();

    QList<Linha> m_linhas; // one per dataset row, in the dataset's order
    int m_linhaAtual = -1;
    bool m_carregando = false;
};
