#pragma once

#include "postings/ulancamentopadrao.h"

#include <QHash>
#include <QString>
#include <optional>

class AmountEdit;
class DateEdit;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

// State of the client posting that outlives the form: it keeps its values from one opening
// of the form to the next while the program runs.
namespace ULancClientes
{
inline int ModoLancamento = 0;      // 1 money ("Dinheiro"), 0 gold ("Ouro")
inline QString MoedaConta;          // PESSOAS.TIPO2 of the last debited client looked up
inline double LimiteConta = 0;      // its PESSOAS.LIMITE
inline int TipoLimite = 2;          // 1 balance and limit in fine gold, 2 in money
inline double SaldoDisponivel = 0;  // its limit plus its balance
} // namespace ULancClientes

// Debits, credits and transfers on client accounts ("Lancamento de Clientes"), in money or
// in gold. The opener sets the caption, tipo3 and tipo4 ('C', 'C'), Tag (1 from the cash
// front: after a save Tag becomes 2 and the form closes) and may fill ecod and Edit1.
// The balance block shows the debited client's limit, balance and available amount, covered
// for an account restricted to the user.
class TFlancClientes : public TFLancamentoPadrao
{
    Q_OBJECT

public:
    explicit TFlancClientes(QWidget *parent = nullptr);

    QString bloqueialimite; // PESSOAS.BLOQUEIALIMITE of the debited client

    QComboBox *cbtipo;
    QLabel *Label1;
    QLineEdit *ecod;
    QLineEdit *Edit1;
    QLabel *Label14;
    QLineEdit *ecodDebito;
    QLineEdit *enomeDebito;
    QComboBox *cbtipolanc;
    DateEdit *edata;
    AmountEdit *evalor;
    AmountEdit *ebruto;
    AmountEdit *eouromil;
    AmountEdit *eteor;
    AmountEdit *efino;
    QLineEdit *ehistorico;

    QLabel *lblimite;
    QLabel *lbdebito;
    QLabel *lbdebito2;
    QLabel *lbsaldo;
    QLabel *lbmoeda;
    QLabel *lbsituacao;
    QFrame *pnlTampaSaldo;

    void LimpaCampos();
    void LEITURACAMPOS(bool enable);
    void cbtipoChange();
    void tipolanca(int mode);
    void calculalancamento(int mode);
    void VerificaLimite(const QString &code);

protected:
    bool BGRAVAR() override;
    void BINCLUIR() override;
    void BCANCELAR() override;
    void FormShow() override;

private:
    // What the last look-up of a code field found (only while its code is unchanged).
    struct ContaLida {
        PessoaConta pessoa;
        bool debitada = false; // looked up as the debited account: limit data below
        int tipoLimite = 2;
        double saldoDisponivel = 0;
    };

    void buildLayout();
    QFrame *blocoSaldo();
    void cbtipolancExit();
    void evalorExit();
    void efinoEnter();
    bool localizarConta(QLineEdit *codigo, QLineEdit *nome);
    bool debitada(QLineEdit *codigo) const;
    // The account the price and limit checks use; its look-up runs when it never did.
    std::optional<ContaLida> contaDaConferencia(QLineEdit *codigo, bool comoDebitada);

    QHash<QLineEdit *, ContaLida> m_lidas;
};
