#pragma once

#include "registries/ucadastropadrao.h"

class QLabel;
class QLineEdit;
class QPushButton;

class QDialog;

// Companies: the rows of EMPRESA. Start-up also opens it modally to complete the current
// company (CodEmpresaCompletar); Tag answers 1 when the user saved, 0 otherwise.
class TFempresa : public TFCadastroPadrao
{
    Q_OBJECT

public:
    explicit TFempresa(QWidget *parent = nullptr);

    QString CodEmpresaCompletar;
    int Tag = 0;

    QLineEdit *edit(const QString &campo) const;
    QLabel *foto = nullptr;
    QPushButton *BitBtn2 = nullptr; // load a picture
    QPushButton *BitBtn3 = nullptr; // clear it
    QLineEdit *DBEditCnpj = nullptr;

    void CarregarLogo();
    void LimparLogo();

protected:
    bool validar() override;
    QString codigoNovo() override;
    void antesGravar() override;
    void depoisGravar() override;
    void depoisCancelar() override;
    void depoisInserir() override;
    void aoMostrar() override;
    void depoisMostrar() override;
    QString tituloErroExclusao() const override { return QStringLiteral("Erro Excluindo"); }
    bool temLancamentos(const QString &codigo) override;
    void filtrarPesquisa(const QString &texto) override;

private:
    void buildFields();
    void buildSearchExtras();
    void mostrarLogo();
};

// Start-up's completion of the current company: the form in a modal window on the company.
// Answers the CNPJ saved (digits only), empty when the user did not save.
QString CompletarEmpresa(const QString &codEmpresa, QWidget *parent = nullptr);
