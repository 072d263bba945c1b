#pragma once

#include "statements/uextratocontasregras.h"
#include "statements/uextratopessoa.h"

#include <memory>

class AmountEdit;
class QGroupBox;
class TableDataSource;

// "Pesquisa entrada de ouro": what one gold supplier delivered in a period. Its postings
// signed (debits negative) with running money and fine sub-totals, the fine balance before
// the period, the credits and debits of fine, the money spent, the net gross, the average
// purity and the profit; and, when a client account names the supplier, that client's money
// account ("ficha") with what was closed, delivered and remains. Opens the closing and the
// gold remittance for the supplier and prints two report models. Opened as a page by the
// action "actR009".
class TFpesquisaentradaouro : public TFExtratoPessoa
{
    Q_OBJECT

public:
    explicit TFpesquisaentradaouro(QWidget *parent = nullptr);
    ~TFpesquisaentradaouro() override;

    QPushButton *BitBtn1 = nullptr; // "Fechamento"
    QPushButton *BitBtn2 = nullptr; // "Lacamento de ouro"
    QPushButton *BSAIR = nullptr;
    MemoryDataset *TMP_CC_CLIENTE = nullptr; // the supplier's rows: grid and report
    MemoryDataset *TMP_CC_ENTREGA = nullptr; // the linked client's rows: second model
    MemoryDataset *totais = nullptr;         // one row of figures for the report
    AmountEdit *edsaldoanteriormil = nullptr, *edcreditomil = nullptr, *eddebitomil = nullptr,
               *edsaldoperiodo = nullptr, *edsaldogeral = nullptr, *edbruto = nullptr,
               *edvalorgasto = nullptr, *edteormedio = nullptr, *edpercentuallucro = nullptr;
    QGroupBox *pnSaldoEntregue = nullptr; // the ficha, shown with a linked client
    AmountEdit *edsaldoanteriorficha = nullptr, *edsaldofichaperiodo = nullptr,
               *edsaldofichageral = nullptr, *edvalorfechado = nullptr,
               *edvalorentregue = nullptr, *edvalorrestante = nullptr;

    // The supplier of the typed code, or one picked in the person search; then its linked
    // client.
    void ChecaFornecedorEntrada();
    QString CodigoClienteVinculado() const { return m_clienteVinculado; }
    void BitBtn1Click();
    void BitBtn2Click();
    void bextratoClick() override;
    void deletaconta();

protected:
    QString MontaSqlBase() const override;
    QString secaoConfiguracao() const override { return QStringLiteral("Pesquisaentradaouro"); }
    QString arquivoGrid() const override { return QStringLiteral("GridPesqEntradaOuro.ini"); }
    QString tipoPessoa() const override { return QStringLiteral("O"); }
    void ecodSaiu() override { ChecaFornecedorEntrada(); }
    void pessoaEscolhida(bool localizada) override;
    bool checarPesquisa() override;
    FiltroExtrato filtroPesquisa() const override;
    RegraTipo4 regraTipo4() const override { return RegraTipo4::Todas; }
    ConvencaoSinal convencaoSinal() const override { return ConvencaoSinal::ComSinal; }
    QStringList colunasSaldo() const override { return {}; }
    QString ordemPesquisa() const override { return OrdemData; }
    bool temLocalizador() const override { return false; }
    // The figures come from walking every row (depoisDaPesquisa): no grouped read.
    TotaisExtrato totaisPeriodo(const FiltroExtrato &filtro, double anteriorR,
                                double anteriorO) override;
    std::pair<double, double> saldoAnterior(const FiltroExtrato &filtro) override;
    bool anteriorPelasSomas() const override { return false; }
    void mostrarTotais() override {}
    void depoisDaPesquisa() override;
    void inicioRelatorio(Report &relatorio) override;
    void valorRelatorio(const QString &nome, QVariant &valor) override;

private:
    void buildLayout();
    void criarDados();
    void ligarTeclas();
    void ClienteDoFornecedor();
    void abrirLancamento(int preparo);
    void preencherFornecedor();
    void preencherFicha();
    void preencherTotais();

    QString m_clienteVinculado;
    double m_anteriorValor = 0; // the supplier's money before the period
    std::unique_ptr<DatasetSource> m_fonteCliente, m_fonteEntrega, m_fonteTotais;
    std::unique_ptr<TableDataSource> m_empresa;
};

// The fields of TMP_CC_CLIENTE and TMP_CC_ENTREGA.
void CamposContaEntrada(MemoryDataset *dados);
// The fields of `totais`.
void CamposTotaisEntrada(MemoryDataset *dados);
