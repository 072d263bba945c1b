#pragma once

#include "statements/uresumopadrao.h"
#include "statements/uresumoregras.h"

class DateEdit;

// "Apuração de Contas": the expense accounts over a period, one line each with its money and
// fine-gold balance, and the debits, credits and balances of their postings; the report
// "Apuração de Contas". Opened as a page by the action "actP008".
class TFapuracaocontas : public TFResumoPadrao
{
    Q_OBJECT

public:
    explicit TFapuracaocontas(QWidget *parent = nullptr);

    DateEdit *datacaixa = nullptr; // "Data Inicial:"
    DateEdit *datafinal = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Pesquisar"
    QPushButton *Button1 = nullptr; // "Extrato"
    QPushButton *BitBtn5 = nullptr; // "Sair"
    AmountEdit *debitoreal = nullptr, *creditoreal = nullptr, *saldoreal = nullptr;
    AmountEdit *debitomil = nullptr, *creditomil = nullptr, *saldomil = nullptr;

    void BuscaConta();
    void Button1Click();
    // Ascending, descending, then the search's own order again.
    void DBGrid1TitleClick(int coluna);

protected:
    void showEvent(QShowEvent *event) override;
    void valorRelatorio(const QString &nome, QVariant &valor) override;

private:
    void buildLayout();

    QString m_direcao; // "", "ASC", "DESC"
    QString m_campoOrdem;
};
