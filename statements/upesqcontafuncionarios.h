#pragma once

#include "statements/uextratoconta.h"

// "Conta Corrente Funcionário": one employee's postings in money and gold, with the
// previous balance (0 without a start date), a running balance per row that counts every
// posting whatever its TIPO4, the totals, deletion, the employee posting and the employee
// statement report. Opened as a page by the action "actP004".
class TFpesqcontafuncionarios : public TFExtratoConta
{
    Q_OBJECT

public:
    explicit TFpesqcontafuncionarios(QWidget *parent = nullptr);
    ~TFpesqcontafuncionarios() override;

    QLineEdit *Edit1 = nullptr; // the employee's name (edNome of the shared shape)

    // "Laçamento": the employee posting, only with its right.
    void BitBtn1Click();

protected:
    QString MontaSqlBase() const override;
    QString secaoConfiguracao() const override { return QStringLiteral("PesqContaFuncionarios"); }
    QString arquivoGrid() const override { return QStringLiteral("GridPesqContaFuncionario.ini"); }
    bool checarPesquisa() override;
    RegraTipo4 regraTipo4() const override { return RegraTipo4::Todas; }
    QString tipoPessoa() const override { return QStringLiteral("F"); }
    QString mensagemNaoLocalizado() const override;
    void escolherConta() override;
    void abrirLancamento() override { BitBtn1Click(); }
    QString mensagemExtratoSemConta() const override;
    QString layoutExtrato() const override { return QStringLiteral("extratofuncionario.lrf"); }
    QString basePDF() const override;
    void prepararRelatorio() override;
    bool previaAoEnviar() const override { return false; }
    void inicioRelatorio(Report &relatorio) override;

private:
    void colunas();

    std::unique_ptr<TableDataSource> m_cabecalho; // the header row, "qrrelatorio"
};
