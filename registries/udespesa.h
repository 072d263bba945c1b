#pragma once

#include "registries/ucadastropadrao.h"

class QCheckBox;
class QLineEdit;

// Expense accounts: rows of PESSOAS of type 'D' of the current company.
class TFDespesa : public TFCadastroPadrao
{
    Q_OBJECT

public:
    explicit TFDespesa(QWidget *parent = nullptr);

    QLineEdit *DBEdit1 = nullptr;     // Codigo
    QCheckBox *DBCheckBox1 = nullptr; // Ativo
    QLineEdit *DBEdit2 = nullptr;     // Despesa
    QLineEdit *DBEdit3 = nullptr;     // Data cadastro
    QLineEdit *DBEdit4 = nullptr;     // Usuário cadastro

protected:
    void depoisInserir() override;
    bool validar() override;
    QString codigoNovo() override;
    void enterPesquisa() override;

private:
    void buildFields();
};
