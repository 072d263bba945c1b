#pragma once

#include "statements/uresumopadrao.h"
#include "statements/uresumoregras.h"

// "Apuração de Saldos e Lucro": every gold supplier and remittance client reduced to one
// line of totals of its supplier postings over all dates (gross, fine credited and debited,
// money closed, spent and remaining, average purity, profit), the grand totals and the
// report "Saldo de Fornecedores". Opened as a page by the action "actR010".
class TFpesquisaentradaourosaldos : public TFResumoPadrao
{
    Q_OBJECT

public:
    explicit TFpesquisaentradaourosaldos(QWidget *parent = nullptr);

    QPushButton *bpesquisar = nullptr;
    QPushButton *bextrato = nullptr;
    QPushButton *bExportPDF = nullptr;
    QPushButton *beditar = nullptr; // ADMIN only
    QPushButton *BSAIR = nullptr;
    QCheckBox *chkWhatsApp = nullptr;
    AmountEdit *edbruto = nullptr, *edcreditomil = nullptr, *eddebitomil = nullptr,
               *edsaldoperiodo = nullptr, *edvalorgasto = nullptr, *edvalorfechado = nullptr,
               *edvalorsaldo = nullptr, *edteormedio = nullptr, *edpercentuallucro = nullptr;

    const TotaisFornecedores &totais() const { return m_totais; }

    void buscaconta();
    enum class Modo { Extrato, ExportarPDF, Editar };
    void bextratoClick(Modo modo);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void inicioRelatorio(Report &relatorio) override;
    void valorRelatorio(const QString &nome, QVariant &valor) override;

private:
    void buildLayout();

    TotaisFornecedores m_totais;
};
