#pragma once

#include "postings/ulanccontas.h"

class AmountEdit;
class DateEdit;
class QComboBox;
class QLineEdit;

// Money postings on an employee ("Lancamento de Funcionarios"): a credit does not count in
// the cash books, a debit does. The employee statement may fill ecod and Edit1 before
// showing; the clerk then starts at the kind with that employee chosen.
class TFlancfuncionarios : public TFLancamentoConta
{
    Q_OBJECT

public:
    explicit TFlancfuncionarios(QWidget *parent = nullptr);

    QLineEdit *ecod;
    QLineEdit *Edit1;
    QComboBox *cbtipo;
    DateEdit *edata;
    AmountEdit *evalor;
    AmountEdit *eouromil;
    AmountEdit *efino;
    QLineEdit *ehistorico;

    void LIMPACAMPOS();
    void LEITURACAMPOS(bool enable);
    void calculalancamento();

protected:
    bool BGRAVAR() override;
    void BINCLUIR() override;
    void BCANCELAR() override;
    void FormShow() override;

private:
    void buildLayout();
};
