#pragma once

#include <QDialog>
#include <QString>

class DataGrid;
class MemoryDataset;
class QComboBox;
class QLineEdit;
class QPushButton;

// The person picker "Pesquisa de Pessoas/Despesas": lists the active persons of one type
// and answers through Confirmou, PesqCliTipo, PesqCliCodigo, PesqCliNome, PesqCliCpfCnpj and
// PesqCodEmpresa (data/ufuncoes.h). One resident instance, FPesqCli, serves every caller;
// callers go through PesquisarPessoa:
//
//     if (PesquisarPessoa("C")) {            // 'C' client, 'F' employee, 'D' expense, 'O' supplier
//         ecod->setText(PesqCliCodigo);
//         Edit1->setText(PesqCliNome);
//     } else {
//         ecod->clear();                      // cancelled
//         Edit1->clear();
//     }
class TFPesqCli : public QDialog
{
    Q_OBJECT

public:
    explicit TFPesqCli(QWidget *parent = nullptr);

    // Stores the type of person to list.
    void SetTipoPessoa(const QString &tipo);
    QString tipoPessoa() const { return TipoPessoa; }
    // Lists the persons of the stored type, ordered by the field choice, and clears the
    // search text. A bad CONTA_REMESSSA_OURO (type 'O') and database errors are raised.
    void buscacliente();
    // Accepts the selected row; with no rows Confirmou stays false and the form stays open.
    void btaceitarClick();

    MemoryDataset *Tpessoas;
    QComboBox *cbcampo;
    QLineEdit *EditCliente;
    QPushButton *btpesquisar;
    QPushButton *btaceitar;
    DataGrid *GRID_PESSOAS;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void EditClienteChange();
    void cbcampoChange();
    bool temLinhas();

    QString TipoPessoa;
};

// The resident picker, made at start-up (CriarFormsResidentes).
inline TFPesqCli *FPesqCli = nullptr;

// The calling sequence every caller uses: Confirmou := false, the type set, the list read
// again, the picker shown modally (Environment::execDialog). True when a person was chosen;
// the answers are then in the PesqCli... globals. Makes FPesqCli when there is none yet.
bool PesquisarPessoa(const QString &tipo);
