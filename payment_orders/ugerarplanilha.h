#pragma once

#include <QDialog>

class DataGrid;
class MemoryDataset;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Exportar Planilha": writes the orders of a list into a new spreadsheet file, with the
// list's own columns ("Padrão") or the bank's deposit columns ("Depósito"), and can send the
// file by WhatsApp. The caller sets the prefix, the grid and its dataset before showing it.
// Folder, format and model are kept in [PesqOP] of ConfLocais.ini.
class TfrmGerarPlanilha : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGerarPlanilha(QWidget *parent = nullptr);

    QString PrefixoExporta;
    DataGrid *GridExporta = nullptr;       // not owned
    MemoryDataset *DadosExporta = nullptr; // not owned
    QString ArquivoGerado;                 // the file of the last export; empty when none

    QComboBox *editFormato = nullptr;
    QComboBox *editModelo = nullptr;
    QLineEdit *DirectoryEdit1 = nullptr;
    QToolButton *btPasta = nullptr;
    QCheckBox *chkWhatsApp = nullptr;
    QPushButton *BitBtn1 = nullptr; // Exportar
    QPushButton *BitBtn2 = nullptr; // Sair

    // Writes the file, then sends it when asked. An error while the rows are read is shown
    // as "Erro gerando arquivo" (no file is left) and then raised to the caller.
    void Exportar();
    void GeraPlanilha();

    // Format chosen: the item index, or 4 (the HTML table) while a stored 4 is kept.
    int formatoEscolhido() const;

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void lerConfiguracao();
    void gravarConfiguracao();
    void escolherPasta();

    bool m_configuracaoLida = false;
};
