#pragma once

#include "statements/uextratoconta.h"

// "Pesquisa Lancamentos de Plano de Contas": one expense account's postings of a period in
// posting order, with the previous balance, credits, debits and balances in money and fine
// (only postings with TIPO4 'C' count; the others are listed), the expense posting and the
// report "Extrato de Conta". Opened as a page by the action "actP005".
class TFpesqcontaDespesas : public TFExtratoConta
{
    Q_OBJECT

public:
    explicit TFpesqcontaDespesas(QWidget *parent = nullptr);

    // "Lançamento": the expense posting, only with its right.
    void BitBtn1Click();

protected:
    QString MontaSqlBase() const override;
    QString secaoConfiguracao() const override { return QStringLiteral("PesqContaDespesas"); }
    QString arquivoGrid() const override { return QString(); }
    bool checarPesquisa() override;
    RegraTipo4 regraTipo4() const override { return RegraTipo4::SomenteC; }
    QStringList colunasSaldo() const override { return {}; }
    QString ordemPesquisa() const override;
    PassoOrdem passoTitulo(const EstadoOrdem &atual, const QString &campo,
                           int coluna) const override;
    QString tipoPessoa() const override { return QStringLiteral("D"); }
    QString mensagemNaoLocalizado() const override;
    void escolherConta() override;
    void abrirLancamento() override { BitBtn1Click(); }
    QString mensagemExtratoSemConta() const override;
    QString layoutExtrato() const override { return QStringLiteral("extratolanccontas.lrf"); }
    QString basePDF() const override;
    void prepararRelatorio() override;
    void inicioRelatorio(Report &relatorio) override;
    void valorRelatorio(const QString &nome, QVariant &valor) override;

private:
    void colunas();
};
