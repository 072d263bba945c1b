#pragma once

#include "postings/uanalisemovimentoregras.h"
#include "postings/urelatorioanalise.h"

class AmountEdit;
class QComboBox;

// "Movimento de Análise de ouro queimado": the purchase analyses of a period, of one mining
// site and one client or of all ("GERAL"), their totals, the ticket of a row, the fine price
// of past days ("Cotação", quotation mode only) and the report "relanalisemovimento.lrf",
// whose second page lists the analyses of the period that were deleted.
class TFanalize_movimento : public TFRelatorioAnalise
{
    Q_OBJECT

public:
    explicit TFanalize_movimento(QWidget *parent = nullptr);

    QComboBox *cbgarimpo = nullptr;
    QComboBox *cbnome = nullptr;
    QPushButton *breimpresssao = nullptr;
    QPushButton *bCotacao = nullptr;
    AmountEdit *efinomedio = nullptr;
    AmountEdit *eteormedio = nullptr;
    AmountEdit *epesototal = nullptr;
    AmountEdit *etotalfino = nullptr;
    AmountEdit *etotalpago = nullptr;
    MemoryDataset *qrticketsApagados = nullptr;

    // Dates := the working date, the site and client boxes filled with "GERAL" chosen, the
    // price column of the mode. Nothing is searched.
    void FormShow();
    // "Pesquisar": checks the dates and, in quotation mode, the fine prices, then lists the
    // analyses with their totals and the deleted ones of the period.
    void BitBtn2Click();
    void breimpresssaoClick();
    void bCotacaoClick();

    bool modoCotacao() const;
    FiltroMovimentoAnalise filtro() const;

protected:
    void showEvent(QShowEvent *event) override;
    QStringList variaveisLocais() const override;
    void comecoRelatorio(Report &relatorio) override;
    void valorRelatorio(const QString &nome, QVariant &valor) override;
    void entraObjeto(ReportObject &objeto) override;

private:
    void buildLayout();
    void mostraTotais();
    bool m_mostrado = false;
};
