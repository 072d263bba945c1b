#pragma once

#include "statements/uextratopessoa.h"

#include <memory>

class AmountEdit;
class QCheckBox;
class QComboBox;
class TableDataSource;

// The shape the employee and expense-account statements share: one account picked by its
// code, an optional type and currency, the previous balance and the totals of the period in
// money and fine, a posting button, and the statement printed from the form itself
// ("Extrato", "Editar Layout" for ADMIN, "Enviar WhatsApp?"). The type and currency narrow
// the rows, never the previous balance.
class TFExtratoConta : public TFExtratoPessoa
{
    Q_OBJECT

public:
    ~TFExtratoConta() override;

    QComboBox *rdtipo = nullptr;  // "Todos", "Credito", "Debito"
    QComboBox *rdmoeda = nullptr; // "Todos", "Real", "Ouro"
    QPushButton *BitBtn1 = nullptr; // the account's posting form
    QPushButton *beditar = nullptr; // "Editar Layout", ADMIN only
    QPushButton *BitBtn5 = nullptr; // "Sair"
    QCheckBox *chkWhatsApp = nullptr;
    AmountEdit *saldoareal = nullptr, *debitoreal = nullptr, *creditoreal = nullptr,
               *saldoreal = nullptr;
    AmountEdit *saldoaouro = nullptr, *debitoouro = nullptr, *creditoouro = nullptr,
               *saldoouro = nullptr;

    // Leaving a filled code: the account must be an active one of the statement's kind.
    void ecodExit();
    void bextratoClick() override;
    // Prints the statement: preview, or the designer with `editar`; with "Enviar
    // WhatsApp?" ticked, to a PDF that is then sent.
    void imprimirExtrato(bool editar);

protected:
    // Which of the period's totals the panel lists first.
    enum class OrdemTotais { CreditosPrimeiro, DebitosPrimeiro };

    // `rotuloCodigo`: the code's caption; `textoLancamento`: the posting button's.
    TFExtratoConta(const QString &rotuloCodigo, const QString &textoLancamento, OrdemTotais ordem,
                   QWidget *parent = nullptr);

    // ---- What the two statements answer.
    virtual QString mensagemNaoLocalizado() const = 0; // the code is no active account
    virtual void escolherConta() = 0;                 // Enter in an empty code: the picker
    virtual void abrirLancamento() = 0;               // the posting button
    virtual QString mensagemExtratoSemConta() const = 0;
    virtual QString layoutExtrato() const = 0;
    virtual QString basePDF() const = 0; // folder, prefix and perhaps the code
    // Further rows the report reads (prepared before printing).
    virtual void prepararRelatorio() {}
    // Whether the statement sent by WhatsApp is previewed too, or only exported.
    virtual bool previaAoEnviar() const { return true; }

    FiltroExtrato filtroPesquisa() const override;
    std::pair<double, double> saldoAnterior(const FiltroExtrato &filtro) override;
    bool anteriorPelasSomas() const override { return false; }
    void ecodSaiu() override { ecodExit(); }
    void mostrarTotais() override;
    bool temLocalizador() const override { return false; }
    void valorRelatorio(const QString &nome, QVariant &valor) override;

    // Hides the grid's receipt entries (the statements here print none).
    void semRecibos();

private:
    void buildLayout(const QString &rotuloCodigo, const QString &textoLancamento,
                     OrdemTotais ordem);
    void ligarTeclas();

    std::unique_ptr<TableDataSource> m_empresa;
};
