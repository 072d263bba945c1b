#pragma once

#include "statements/uresumopadrao.h"
#include "statements/uresumoregras.h"

class DateEdit;
class QCheckBox;
class RadioGroup;

// "Conta Corrente Todos Clientes": every client's credits, debits and balances in money and
// fine gold up to a cut-off day, with their totals, and the report "Extrato Geral de
// Clientes". Opened as a page by the action "actP007".
class TFcontaclientes : public TFResumoPadrao
{
    Q_OBJECT

public:
    explicit TFcontaclientes(QWidget *parent = nullptr);

    DateEdit *datacaixa = nullptr;      // blank: every date
    RadioGroup *rdtipofechamento = nullptr; // "Todos", "Real", "Ouro"
    QCheckBox *chsaldozero = nullptr;
    QCheckBox *chkWhatsApp = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Pesquisar"
    QPushButton *BitBtn2 = nullptr; // "Localizar"
    QPushButton *Button1 = nullptr; // "Extrato"
    QPushButton *bExportPDF = nullptr;
    QPushButton *BEDITAR = nullptr; // "Editar Layout", ADMIN only
    QPushButton *BitBtn5 = nullptr; // "Sair"
    AmountEdit *debitoreal = nullptr, *creditoreal = nullptr, *saldoreal = nullptr;
    AmountEdit *debitomil = nullptr, *creditomil = nullptr, *saldomil = nullptr;

    const TotaisClientes &totais() const { return m_totais; }

    void buscaconta();
    void BitBtn2Click();
    enum class Modo { Extrato, ExportarPDF, Editar };
    void Button1Click(Modo modo);

protected:
    void showEvent(QShowEvent *event) override;
    void inicioRelatorio(Report &relatorio) override;
    void valorRelatorio(const QString &nome, QVariant &valor) override;

private:
    void buildLayout();

    TotaisClientes m_totais;
};
