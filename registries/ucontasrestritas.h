#pragma once

#include <QDialog>

class DataGrid;
class MemoryDataset;
class QLineEdit;
class QMenu;
class Tfrmpadraolookup;

// The accounts hidden from each user of the company (PESSOABLOQUSUARIO). Every choice is
// written at once, each statement committing on its own.
class TFContasrestritas : public QDialog
{
    Q_OBJECT

public:
    explicit TFContasrestritas(QWidget *parent = nullptr);

    QLineEdit *edtFiltro = nullptr;
    DataGrid *RxDBGrid1 = nullptr;
    MemoryDataset *qrUsuario = nullptr;
    Tfrmpadraolookup *frmpadraolookup1 = nullptr;
    DataGrid *RxDBGrid2 = nullptr;
    MemoryDataset *qrContas = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MenuItem1 = nullptr; // Excluir

    // The user under the cursor; empty when the list is empty.
    QString usuarioAtual() const;
    // Reloads the hidden accounts of the user under the cursor.
    void CarregarContas();
    // Hides the account from the user under the cursor; nothing when it already is.
    void Selecionar(const QString &codPessoa);
    void MenuItem1Click();
    void edtFiltroChange(const QString &texto);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void AbrirUsuarios();
    void MontarSql(QStringList &sql);

    bool m_aberto = false;
};
