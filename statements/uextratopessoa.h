#pragma once

#include "platform/env/environment.h"
#include "platform/env/mainwindowactions.h"
#include "statements/uextratopadrao.h"

#include <QLineEdit>

class QGridLayout;

// The statements of one person's account: the code typed, checked when the field is left,
// with the person's name beside it, and the period. The client, gold supplier, employee and
// expense-account statements build their filter around these fields.
class TFExtratoPessoa : public TFExtratoPadrao
{
    Q_OBJECT

public:
    ~TFExtratoPessoa() override;

    QLineEdit *ecod = nullptr;
    QLineEdit *edNome = nullptr; // the person's name, not editable
    DateEdit *dtinicio = nullptr;
    DateEdit *dtfinal = nullptr;

protected:
    explicit TFExtratoPessoa(QWidget *parent = nullptr);

    virtual QString tipoPessoa() const = 0; // PESSOAS.TIPO and CONTA.TIPO3
    // The code field left after it took the focus; a message box or a menu over it is no
    // leaving.
    virtual void ecodSaiu() = 0;

    // The filter's grid on painelFiltro: the code's caption over the code and the name, the
    // dates' captions over the dates (columns 2 and 3).
    QGridLayout *gradeFiltro(const QString &rotuloCodigo, const QString &rotuloInicio);

    // Shows the name of the typed code's person; false when the code is none.
    bool mostrarPessoa();
    // The typed code's person; when it is none ("Cliente não localizado !") or blank, one
    // picked in the person search. Then pessoaEscolhida() and the start date takes the focus.
    void checarOuEscolherPessoa();
    // After checarOuEscolherPessoa() filled the fields; `localizada`: the typed code was found.
    virtual void pessoaEscolhida(bool localizada) { Q_UNUSED(localizada); }

    // The search's checks in order: the code (`semConta`), the dates (blank ones pass with
    // `datasEmBranco`), the account hidden from the user.
    bool checarContaPeriodo(const QString &semConta, bool datasEmBranco = false);
    // The statement's checks: a code (`semConta`) and rows to print.
    bool checarExtrato(const QString &semConta, bool temLinhas);
    // Shows the warning, puts the focus on `campo` and answers false.
    static bool recusar(const QString &mensagem, QWidget *campo);
    QStringList sqlsDaPesquisa() const override;

    // The posting form of the main window's action `acao`, shown when the user's rights
    // enable that action: titled `titulo`, posting with TIPO3 tipoPessoa() and `tipo4` (a null
    // one leaves the form's own); a typed code is carried over with its name, and the posting's
    // kind takes the focus.
    template <class FormLancamento>
    void lancarParaPessoa(const QString &acao, const QString &titulo,
                          const QString &tipo4 = QString())
    {
        MainWindowActions *acoes = MainWindowActions::instance();
        if (!acoes || !acoes->actionEnabled(acao))
            return;
        FormLancamento form(nullptr);
        form.setWindowTitle(titulo);
        form.tipo3 = tipoPessoa();
        if (!tipo4.isNull())
            form.tipo4 = tipo4;
        if (!ecod->text().trimmed().isEmpty()) {
            form.ecod->setText(ecod->text().trimmed());
            form.Edit1->setText(edNome->text());
            form.cbtipo->setFocus();
        }
        Environment::instance().execDialog(&form);
    }

    // The code, the period, the person's kind and the company.
    FiltroExtrato filtroPessoa() const;
    // The report's heading: "NomeRel" (`nomeRel`), "CodConta", "NomeConta", "DataIniLanc",
    // "DataFinlanc"; false for any other name.
    bool valorCabecalho(const QString &nome, QVariant &valor, const QString &nomeRel) const;

    QList<DateEdit *> datasPeriodo() const override { return {dtinicio, dtfinal}; }
    QWidget *primeiroCampo() const override { return ecod; }
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Set when the code takes the focus; a check that moves the focus itself clears it first.
    bool VerificarCodigo = false;
};
