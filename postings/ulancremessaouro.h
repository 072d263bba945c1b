#pragma once

#include "postings/ulanccontas.h"

class AmountEdit;
class DateEdit;
class QLineEdit;

// Gold sent out of the shop ("Remessa de Ouro"), posted as a gold debit on the company's
// cash account (CODCONTACAIXA) at the working date.
class TFlancremessaouro : public TFLancamentoConta
{
    Q_OBJECT

public:
    explicit TFlancremessaouro(QWidget *parent = nullptr);

    // The form with its cash account looked up; without one the clerk is told "Conta de
    // remessa de ouro não configurada contate o administrador" and there is no form.
    static TFlancremessaouro *Criar(QWidget *parent);

    QLineEdit *ecod;
    QLineEdit *nomeconta;
    DateEdit *edata;
    AmountEdit *evalor;
    AmountEdit *ebruto;
    AmountEdit *eouromil;
    AmountEdit *eteor;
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
    bool localizarContaCaixa();
};
