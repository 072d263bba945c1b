#pragma once

#include "postings/ulanccontas.h"

class AmountEdit;
class DateEdit;
class QComboBox;
class QLabel;
class QLineEdit;

// Postings on expense accounts ("Lancamento de Despesas"): a debit, a credit, or a transfer
// crediting ecod and debiting ecodDebito, in money or in gold (cbtipolanc, the last field).
// The expense statement may fill ecod and Edit1 before showing.
class TFlancDespesas : public TFLancamentoConta
{
    Q_OBJECT

public:
    explicit TFlancDespesas(QWidget *parent = nullptr);

    QComboBox *cbtipo;
    QLabel *Label1;
    QLineEdit *ecod;
    QLineEdit *Edit1;
    QLabel *Label14;
    QLineEdit *ecodDebito;
    QLineEdit *enomeDebito;
    DateEdit *edata;
    AmountEdit *evalor;
    AmountEdit *ebruto;
    AmountEdit *eouromil;
    AmountEdit *eteor;
    AmountEdit *efino;
    QLineEdit *ehistorico;
    QComboBox *cbtipolanc;

    void LIMPACAMPOS();
    void LEITURACAMPOS(bool enable);
    void cbtipoChange();
    void tipolanca(int mode);
    void calculalancamento();
    int modoLancamento() const { return m_modo; }

protected:
    bool BGRAVAR() override;
    void BINCLUIR() override;
    void BCANCELAR() override;
    void FormShow() override;

private:
    void buildLayout();
    void cbtipolancExit();

    int m_modo = 0; // 1 money, 0 gold
};
