#pragma once

#include "postings/ulancamentopadrao.h"

class AmountEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The entry dialogs of the cash front: each save writes one CONTA row in one save, without
// an audit row, and closes with 1 (OK), so the cash front opens the dialog again for the
// next entry; "F5 - Cancelar" closes with 2, Esc on the first field with 0.
class TFLancamentoCaixa : public TFLancamentoPadrao
{
    Q_OBJECT

public:
    enum Resultado { Gravado = 1, Cancelado = 2 };

    QPushButton *bgravar = nullptr;   // "F4 - Gravar"
    QPushButton *bcancelar = nullptr; // "F5 - Cancelar"

protected:
    // `botaoFechar` false: no window buttons, the dialog showing its caption itself.
    explicit TFLancamentoCaixa(QWidget *parent, bool botaoFechar);
    void paintEvent(QPaintEvent *event) override;
    // The caption strip of a dialog without a window frame moves it, as a title bar does.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The buttons, after the fields.
    void criarBotoes();
    // A row of the company, the user and the working date with TIPO3 and TIPO4 'C' and the
    // closing quote; id and the rest are the dialog's.
    static LancamentoConta novaLinha();
    // Writes the row with a new id and closes with OK. `avisarErro`: a failure is shown
    // ("Erro salvando dados") and the entries stay; otherwise it is thrown unchanged.
    void gravarLinha(LancamentoConta linha, bool avisarErro);
    // The parameter (an account of the company), trimmed.
    static QString contaParametro(const QString &nome);

    void BINCLUIR() override {}
    void BCANCELAR() override {}

private:
    QLabel *m_titulo = nullptr; // the caption, on a dialog without a window frame
    QPoint m_pegada;            // where the caption was grabbed, from the dialog's corner
    bool m_arrastando = false;  // moved here, the window manager not doing it
};

// "Lançamento de Tickets": one ticket purchase, a money debit on the ticket account.
class TFlanctickets : public TFLancamentoCaixa
{
    Q_OBJECT

public:
    explicit TFlanctickets(QWidget *parent = nullptr);

    AmountEdit *rbruto;
    AmountEdit *rgrama;
    AmountEdit *rmil;
    AmountEdit *rtotalpagar;
    AmountEdit *rfino;
    AmountEdit *rteor;

    void rgramaChange();

protected:
    bool BGRAVAR() override;
};

// "Lançamento Cofre": one gold credit on the vault account.
class TFlanccofre : public TFLancamentoCaixa
{
    Q_OBJECT

public:
    explicit TFlanccofre(QWidget *parent = nullptr);

    AmountEdit *rbruto;
    AmountEdit *rfino;
    QLineEdit *ehistorico;

protected:
    bool BGRAVAR() override;
};

// The gold entry (also captioned "Lançamento Cofre"): one gold debit or credit on a client.
class TFlancouro : public TFLancamentoCaixa
{
    Q_OBJECT

public:
    explicit TFlancouro(QWidget *parent = nullptr);

    QLineEdit *ecod;
    QLineEdit *Edit1;
    QComboBox *cbtipo;
    AmountEdit *rbruto;
    AmountEdit *rfino;
    QLineEdit *ehistorico;

protected:
    bool BGRAVAR() override;

private:
    bool localizarCliente();
};
