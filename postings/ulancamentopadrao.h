#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/ulancamentoconta.h"

class AmountEdit;
class ComputedFields;
class DateEdit;
class EnterNavigation;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
struct RecusaLancamento;

// The base of the modal posting forms: the field area (labels left, fields right, an
// optional block beside them, an optional button row), the field kinds with their masks
// and column lengths, Enter and Esc between the fields, account code fields with their
// look-up and the person search, the save question and the receipt after a save.
//
// A form derives, builds its fields in tab order in its constructor and implements the
// three steps of the save cycle (the ledger writer is data/ulancamentoconta.h):
//
//     class TFlancDespesas : public TFLancamentoPadrao {
//     public:
//         explicit TFlancDespesas(QWidget *parent = nullptr) : TFLancamentoPadrao(parent) {
//             setObjectName("FlancDespesas");
//             setWindowTitle("Lancamento Despesas");
//             cbtipo = criarLista("cbtipo", {"Debito", "Credito", "Crédito/Débito"});
//             ecod = criarCodigo("ecod");
//             Edit1 = criarNome("Edit1");
//             edata = criarData("edata");
//             evalor = criarValor("evalor");
//             ehistorico = criarHistorico("ehistorico");
//             adicionarLinha("Tipo:", cbtipo);
//             Label1 = adicionarLinha("Destino:", ecod, Edit1);
//             adicionarLinha("Data:", edata);
//             adicionarLinha("Valor:", evalor);
//             adicionarLinha("Histórico:", ehistorico);
//             primeiroCampo(cbtipo);                 // Esc there closes the form
//             campoHistorico(ehistorico);            // Enter there asks to save
//             ligarConta(ecod, Edit1, "D", [this] {  // left with a code: look it up
//                 return localizarPessoa(ecod, Edit1, {"D"}, "Conta não localizada !")
//                     .has_value();
//             });
//             aoSair(evalor, [this] { calculalancamento(); });
//         }
//     protected:
//         bool BGRAVAR() override;   // checks, rows, GravarLancamentosConta; false: refused
//         void BINCLUIR() override;  // prepares the next posting
//         void BCANCELAR() override; // "no" to the save question
//         void FormShow() override;  // each time the form is shown
//     };
//
// Enter and Esc are consumed (a dialog never closes or fires a button on them): Enter goes
// to the next field and Esc to the previous one; a field's own handling is added with
// Navegacao->onEnter / onEscape. A code field left by the user (not by a message box or a
// pop-up opening over it) runs its look-up when it holds a code; Enter in a blank one opens
// the person search (statements/upesqcli.h) and takes the chosen code and name.
class TFLancamentoPadrao : public QDialog
{
    Q_OBJECT

public:
    explicit TFLancamentoPadrao(QWidget *parent = nullptr);

    // Set by the opener. Tag: the cash front opens with 1 and reads 2 after a save.
    int Tag = 0;
    QString tipo3; // CONTA.TIPO3 of the rows written
    QString tipo4; // CONTA.TIPO4 of the rows written

    EnterNavigation *Navegacao;

    // Whether the code in the field has been looked up and found since it last changed.
    bool contaConferida(QLineEdit *codigo) const;
    // Looks the code up when it has not been (a code the opener filled in); false when it
    // is refused (the look-up has then warned and emptied the field).
    bool conferirConta(QLineEdit *codigo);

protected:
    // ---- Fields (made in tab order; each carries its component name)
    QLineEdit *criarCodigo(const QString &nome); // an account code, as long as CONTA.CODIGO
    QLineEdit *criarNome(const QString &nome);   // the account's name: read-only, no focus
    QComboBox *criarLista(const QString &nome, const QStringList &itens);
    DateEdit *criarData(const QString &nome);
    // An amount; `mascara` is its display ("KG ,0.00;-KG ,0.00", "% ,0.00;-% ,0.00").
    AmountEdit *criarValor(const QString &nome, const QString &mascara = QStringLiteral(",0.00"));
    QLineEdit *criarHistorico(const QString &nome); // as long as CONTA.HISTORICO
    // The gold amounts: the gross in kilograms, the purity in percent, the fine read-only.
    AmountEdit *criarBruto(const QString &nome);
    AmountEdit *criarTeor(const QString &nome);
    AmountEdit *criarFino(const QString &nome);
    // A button of the button row; `teclaF` (Qt::Key_F4 ...) presses it from anywhere.
    QPushButton *criarBotao(const QString &nome, const QString &texto, int teclaF,
                            std::function<void()> acao);

    // ---- Layout: one row per field, label on the left; the label is returned.
    QLabel *adicionarLinha(const QString &rotulo, QWidget *campo, QWidget *complemento = nullptr);
    // A block beside the fields (a balance), top-aligned.
    void adicionarLateral(QWidget *bloco);
    QGridLayout *grade() const { return m_grade; }

    // ---- Keys
    void primeiroCampo(QWidget *campo);       // Esc there closes the form
    void campoHistorico(QLineEdit *historico); // Enter there asks "Deseja salvar o registro ?"
    // The user left the field or entered it (a message box or a pop-up opening over it does
    // not count). AmountEdit and DateEdit have their own signals for the same.
    void aoSair(QWidget *campo, std::function<void()> acao);
    void aoEntrar(QWidget *campo, std::function<void()> acao);
    // An amount emptied and selected when entered, for typing over.
    void zerarAoEntrar(AmountEdit *campo);

    // ---- Computed figures
    // `calcular` runs on every change of the value of one of `entradas`, however it came:
    // typed, pasted, put back after a refusal, set by code or by a picker (ComputedFields).
    // It sets the figures through Calculo->set(); a figure past the amounts' bound refuses
    // the change, naming the field by its label.
    void calcularAoMudar(std::initializer_list<AmountEdit *> entradas,
                         std::function<void()> calcular);
    ComputedFields *Calculo;

    // ---- Money or gold
    // 1 money, 0 gold, by the list's text ("Dinheiro" is money).
    static int modoDaLista(const QComboBox *lista);
    // Money opens the value and closes gross and purity, gold the reverse; gross and purity
    // are emptied either way.
    static void habilitarModo(int modo, AmountEdit *valor, AmountEdit *bruto, AmountEdit *teor);
    // The debited account's row (label, code, name) shows for a transfer only; hidden, its
    // code and name are emptied.
    static void mostrarContaDebito(bool transferencia, QLabel *rotulo, QLineEdit *codigo,
                                   QLineEdit *nome);

    // ---- Account codes
    // `localizar` runs when the field is left holding a code; it answers whether the code
    // was found (localizarPessoa does the usual). Enter in the blank field searches persons
    // of `tipoPessoa`, after which the focus stays on the code or, `avancarAposPesquisa`,
    // moves on once a person was chosen; Enter in a filled one moves on.
    void ligarConta(QLineEdit *codigo, QLineEdit *nome, const QString &tipoPessoa,
                    std::function<bool()> localizar, bool avancarAposPesquisa = false);
    // Looks up an active person of one of `tipos`: found, the name goes to `nome` and the
    // code counts as looked up; not found, the warning `mensagem` ("Atenção"), code and
    // name emptied and the focus back on the code.
    std::optional<PessoaConta> localizarPessoa(QLineEdit *codigo, QLineEdit *nome,
                                               const QStringList &tipos, const QString &mensagem);
    // Forgets the look-ups (the fields were cleared).
    void esquecerContas();

    // ---- Save cycle
    // Runs the save; true when it ended (saved, or its error shown) and the next posting may
    // be prepared; false when a check refused it and the entries stay. Errors that reach the
    // application's handler are thrown.
    virtual bool BGRAVAR() = 0;
    virtual void BINCLUIR() = 0;  // prepares a new posting
    virtual void BCANCELAR() = 0; // the answer "no" to the save question
    virtual void FormShow() {}    // each time the form is shown
    // A refused check's warning ("Atenção") and the focus on its field. False, for BGRAVAR.
    bool recusar(const RecusaLancamento &recusa);
    bool recusar(const QString &mensagem, QWidget *campo = nullptr);
    // The save question: yes runs BGRAVAR then BINCLUIR, no BCANCELAR then BINCLUIR.
    void perguntarSalvar();

    // The receipt of a saved posting when the company's IMPTICKETCONTA is 'S' (asks first).
    static void ImprimirReciboConta(const QString &idConta);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Conta {
        QLineEdit *nome = nullptr;
        QString tipoPessoa;
        std::function<bool()> localizar;
    };

    QGridLayout *m_grade;
    QHBoxLayout *m_corpo;
    QHBoxLayout *m_botoes;
    int m_linhas = 0;
    QWidget *m_ultimoCampo = nullptr;
    QHash<QObject *, std::function<void()>> m_aoSair;
    QHash<QObject *, std::function<void()>> m_aoEntrar;
    QHash<QLineEdit *, Conta> m_contas;
    QHash<QLineEdit *, QString> m_conferidas; // code field -> the code found
};
