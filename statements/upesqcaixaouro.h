#pragma once

#include "statements/ucaixaregras.h"
#include "statements/uextratopadrao.h"

#include <QList>

class QPushButton;
class RadioGroup;

// "Pesquisa de lancamentos em Ouro": the shop's gold postings that count in the cash for a
// period, gross and fine, with the previous balances, credits, debits and balances; the
// analysis check of a transit posting ("Conf. Análize" or a double click), deletion and
// the gold cash report by "Modelo:". Opened as a page by the action "actP006".
class TFpesqcaixaouro : public TFExtratoPadrao
{
    Q_OBJECT

public:
    explicit TFpesqcaixaouro(QWidget *parent = nullptr);

    DateEdit *datacaixa = nullptr;
    DateEdit *datafinal = nullptr;
    RadioGroup *rdrelatorio = nullptr; // "Fino", "Bruto"
    QPushButton *BitBtn2 = nullptr;    // "Conf. Análize"
    QPushButton *BitBtn5 = nullptr;    // "Sair"
    AmountEdit *saldoabruto = nullptr, *debitobruto = nullptr, *creditobruto = nullptr,
               *saldobruto = nullptr;
    AmountEdit *saldoafino = nullptr, *debitofino = nullptr, *creditofino = nullptr,
               *saldofino = nullptr;

    // "Conf. Análize" and the double click: the analysis check of the selected posting
    // when it is on the transit account, else the warning.
    void BitBtn2Click();
    void bextratoClick() override;

protected:
    QString MontaSqlBase() const override { return MontaSqlCaixaOuro(); }
    QString secaoConfiguracao() const override { return {}; }
    QString arquivoGrid() const override { return {}; }
    QList<DateEdit *> datasPeriodo() const override { return {datacaixa, datafinal}; }
    bool checarPesquisa() override;
    FiltroExtrato filtroPesquisa() const override;
    RegraTipo4 regraTipo4() const override { return RegraTipo4::SomenteC; }
    ConvencaoSinal convencaoSinal() const override { return ConvencaoSinal::ComSinal; }
    QStringList colunasSaldo() const override { return {}; }
    bool testaContaRestrita() const override { return false; }
    std::pair<double, double> saldoAnterior(const FiltroExtrato &filtro) override;
    TotaisExtrato totaisPeriodo(const FiltroExtrato &filtro, double anteriorBruto,
                                double anteriorFino) override;
    QString ordemPesquisa() const override { return OrdemData; }
    void mostrarTotais() override;
    void inicioRelatorio(Report &relatorio) override;
    void valorRelatorio(const QString &nome, QVariant &valor) override;
    QWidget *primeiroCampo() const override;

private:
    void buildLayout();

    ParametrosCaixa m_parametros;
};
