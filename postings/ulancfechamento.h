#pragma once

#include "postings/ulanccontas.h"

class AmountEdit;
class DateEdit;
class QComboBox;
class QLabel;
class QLineEdit;

// Closings and remittances with a gold supplier, or with a client the company lists as a
// remittance client (CONTA_REMESSSA_OURO). The gold-entries statement opens it through
// Preparar. After a save only the amounts clear: supplier, kind, currency and history stay
// for the next one.
class TFlancFechamento : public TFLancamentoConta
{
    Q_OBJECT

public:
    explicit TFlancFechamento(QWidget *parent = nullptr);

    // The two ways the statement opens it: a closing settles gold in money ("Debito",
    // "Dinheiro"), a remittance sends gold ("Credito", "Ouro"). With a supplier's code the
    // history is proposed and the code and name filled in; without one they stay empty.
    enum Preparo { Fechamento, LancamentoOuro };
    void Preparar(Preparo preparo, const QString &codigo = {}, const QString &nome = {});

    QLineEdit *ecod;
    QLineEdit *edNome;
    QComboBox *cbtipo;
    QComboBox *cbtipolanc;
    DateEdit *edata;
    QLabel *lbvalor;
    AmountEdit *evalor;
    QLabel *lbbruto;
    AmountEdit *ebruto;
    AmountEdit *eouromil;
    QLabel *lbteor;
    AmountEdit *eteor;
    AmountEdit *efino;
    QLineEdit *ehistorico;

    void LIMPACAMPOS();
    // The currency of cbtipolanc: gold opens gross and purity and closes the value, money
    // the reverse; both clear gross and purity.
    void cbtipolancExit();
    void calculalancamento(int mode);
    int modoMoeda() const { return m_modo; }

protected:
    bool BGRAVAR() override;
    void BINCLUIR() override;
    void BCANCELAR() override;
    void FormShow() override;

private:
    void buildLayout();
    void novoLancamento(); // amounts cleared, the working date
    bool localizarConta();

    int m_modo = 1; // 1 money, 0 gold
};
