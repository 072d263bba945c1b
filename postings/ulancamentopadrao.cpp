/*
 * Implements the base of the posting dialogs. The field factories fix each field's width, mask and
 * maximum length, and adicionarLinha places each field in the grid and chains the tab order. The
 * constructor installs the dialog as event filter on itself and on every object under it, so
 * eventFilter sees the focus and F-key events of all fields. It dispatches them to the
 * aoEntrar/aoSair actions and to buttons carrying a "teclaF" property. A code field's look-up is
 * registered in m_contas, and a found code is recorded in m_conferidas until the field's text
 * changes. showEvent prepares the ledger insert before calling FormShow.
 */
#include "postings/ulancamentopadrao.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ulancamentoconta.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "postings/ulancclientesregras.h"
#include "postings/uticketimp.h"
#include "registries/upesqcli.h"

#include <QChildEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace
{

// A focus change that is the field's own, not a window or menu opening over it.
bool mudancaPropria(const QEvent *event)
{
    // Activation and pop-up reasons are excluded, so a warning box opened by a look-up, which
    // takes the focus from the field, does not run the field's leave action a second time.
    const Qt::FocusReason r = static_cast<const QFocusEvent *>(event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

// Only the objects present now are covered here; children added later reach eventFilter as
// ChildAdded and are covered there.
void observar(QObject *objeto, QObject *observador)
{
    objeto->installEventFilter(observador);
    for (QObject *filho : objeto->children())
        observar(filho, observador);
}

} // namespace

// Column 2 of the grid takes the spare width, so a field's complement (a name) stretches. The
// leading stretch in the button row pushes the buttons to the right.
TFLancamentoPadrao::TFLancamentoPadrao(QWidget *parent)
    : QDialog(parent), m_grade(new QGridLayout), m_corpo(new QHBoxLayout),
      m_botoes(new QHBoxLayout)
{
    auto *campos = new QFrame(this);
    campos->setObjectName(QStringLiteral("pnlCampos"));
    campos->setFrameShape(QFrame::StyledPanel);
    campos->setLayout(m_grade);
    m_grade->setHorizontalSpacing(8);
    m_grade->setVerticalSpacing(6);
    m_grade->setColumnStretch(2, 1);
    m_corpo->addWidget(campos, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_corpo, 1);
    m_botoes->addStretch(1);
    layout->addLayout(m_botoes);

    Navegacao = new EnterNavigation(this);
    Calculo = new ComputedFields(this);
    // Covers the panel and the helpers made so far; the fields that the derived constructor
    // creates later arrive through ChildAdded.
    observar(this, this);
}

// ---- Fields

QLineEdit *TFLancamentoPadrao::criarCodigo(const QString &nome)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(nome);
    // A typed code can never be longer than the CODIGO column allows.
    e->setMaxLength(TamanhoColunaConta(QStringLiteral("CODIGO")));
    e->setMaximumWidth(110);
    return e;
}

QLineEdit *TFLancamentoPadrao::criarNome(const QString &nome)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(nome);
    // Filled only by a look-up or the search; without focus, Tab and Enter pass over it.
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(260);
    return e;
}

QComboBox *TFLancamentoPadrao::criarLista(const QString &nome, const QStringList &itens)
{
    auto *c = new QComboBox(this);
    c->setObjectName(nome);
    c->addItems(itens);
    c->setMinimumWidth(150);
    c->setMaximumWidth(200);
    return c;
}

DateEdit *TFLancamentoPadrao::criarData(const QString &nome)
{
    auto *e = new DateEdit(this);
    e->setObjectName(nome);
    e->setMaximumWidth(110);
    return e;
}

AmountEdit *TFLancamentoPadrao::criarValor(const QString &nome, const QString &mascara)
{
    auto *e = new AmountEdit(this);
    e->setObjectName(nome);
    e->setDisplayFormat(mascara);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMaximumWidth(160);
    return e;
}

QLineEdit *TFLancamentoPadrao::criarHistorico(const QString &nome)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setMaxLength(TamanhoColunaConta(QStringLiteral("HISTORICO")));
    return e;
}

AmountEdit *TFLancamentoPadrao::criarBruto(const QString &nome)
{
    return criarValor(nome, QStringLiteral("KG ,0.00;-KG ,0.00"));
}

AmountEdit *TFLancamentoPadrao::criarTeor(const QString &nome)
{
    return criarValor(nome, QStringLiteral("% ,0.00;-% ,0.00"));
}

AmountEdit *TFLancamentoPadrao::criarFino(const QString &nome)
{
    AmountEdit *e = criarValor(nome, QStringLiteral("KG ,0.00"));
    // The fine is only ever set by computation, never typed.
    e->setReadOnly(true);
    return e;
}

QPushButton *TFLancamentoPadrao::criarBotao(const QString &nome, const QString &texto, int teclaF,
                                            std::function<void()> acao)
{
    auto *b = new QPushButton(texto, this);
    b->setObjectName(nome);
    // Not auto-default, so Enter in a field never presses a button through the dialog.
    b->setAutoDefault(false);
    // The action is copied into the lambda and lives as long as the connection.
    connect(b, &QPushButton::clicked, this, [acao] { acao(); });
    m_botoes->addWidget(b);
    // Buttons continue the tab chain after the last row, so they must be created after the fields.
    if (m_ultimoCampo)
        setTabOrder(m_ultimoCampo, b);
    m_ultimoCampo = b;
    if (teclaF) {
        // The button's F-key works from any field.
        Navegacao->keepEnter(b); // Enter on the button presses it
        // Read back by eventFilter's KeyPress case, which compares it with the pressed key (for
        // example Qt::Key_F4).
        b->setProperty("teclaF", teclaF);
    }
    return b;
}

// ---- Layout

QLabel *TFLancamentoPadrao::adicionarLinha(const QString &rotulo, QWidget *campo,
                                           QWidget *complemento)
{
    auto *label = new QLabel(rotulo, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The buddy link is also how calcularAoMudar finds the label that names a field.
    label->setBuddy(campo);
    // A refused figure or field is named as its label reads ("Fino :" is "Fino").
    if (auto *valor = qobject_cast<AmountEdit *>(campo))
        Calculo->name(valor, QString(rotulo).remove(QLatin1Char(':')).trimmed());
    m_grade->addWidget(label, m_linhas, 0);
    // Three placements. With a complement, the field goes in column 1 and the complement in the
    // stretching column 2. A width-capped field, such as a code at 110, is left-aligned in column
    // 1. An uncapped field, such as the history, spans columns 1 and 2.
    if (complemento) {
        m_grade->addWidget(campo, m_linhas, 1);
        m_grade->addWidget(complemento, m_linhas, 2);
    } else if (campo->maximumWidth() < QWIDGETSIZE_MAX) {
        m_grade->addWidget(campo, m_linhas, 1, Qt::AlignLeft);
    } else {
        m_grade->addWidget(campo, m_linhas, 1, 1, 2); // a long text: the whole line
    }
    // Tab order is the order of the rows, whatever the layout did to the widgets' parents.
    if (m_ultimoCampo)
        setTabOrder(m_ultimoCampo, campo);
    if (complemento)
        setTabOrder(campo, complemento);
    // The next row, or the first button, chains its tab order from here.
    m_ultimoCampo = complemento ? complemento : campo;
    ++m_linhas;
    m_grade->setRowStretch(m_linhas, 1);
    return label;
}

void TFLancamentoPadrao::adicionarLateral(QWidget *bloco)
{
    m_corpo->addWidget(bloco, 0, Qt::AlignTop);
}

// ---- Keys

void TFLancamentoPadrao::primeiroCampo(QWidget *campo)
{
    Navegacao->closeOnEscape(campo);
}

void TFLancamentoPadrao::campoHistorico(QLineEdit *historico)
{
    // Stay: navigation does not move on, whatever the answer; BINCLUIR decides where the focus
    // goes next.
    Navegacao->onEnter(historico, [this] {
        perguntarSalvar();
        return EnterNavigation::Stay;
    });
}

// Amount and date fields tell it themselves, once their text has been read.
void TFLancamentoPadrao::aoSair(QWidget *campo, std::function<void()> acao)
{
    // Other widgets hold one action each in m_aoSair, so a second call replaces the first.
    // ligarConta already uses this slot for a code field. For amount and date fields, connections
    // accumulate instead.
    if (auto *valor = qobject_cast<AmountEdit *>(campo))
        connect(valor, &AmountEdit::left, this, acao);
    else if (auto *data = qobject_cast<DateEdit *>(campo))
        connect(data, &DateEdit::left, this, acao);
    else
        m_aoSair.insert(campo, std::move(acao));
}

void TFLancamentoPadrao::aoEntrar(QWidget *campo, std::function<void()> acao)
{
    if (auto *valor = qobject_cast<AmountEdit *>(campo))
        connect(valor, &AmountEdit::entered, this, acao);
    else if (auto *data = qobject_cast<DateEdit *>(campo))
        connect(data, &DateEdit::entered, this, acao);
    else
        m_aoEntrar.insert(campo, std::move(acao));
}

void TFLancamentoPadrao::zerarAoEntrar(AmountEdit *campo)
{
    // Because setValue(0) is a value change, a field also watched by calcularAoMudar recomputes as
    // soon as it is entered.
    aoEntrar(campo, [campo] {
        campo->setValue(0);
        campo->selectAll();
    });
}

// ---- Computed figures

void TFLancamentoPadrao::calcularAoMudar(std::initializer_list<AmountEdit *> entradas,
                                         std::function<void()> calcular)
{
    // For each input, the label whose buddy is the field gives its name in refusals ("Valor:"
    // becomes "Valor"). Without a label, the object name is used. For this reason, call this after
    // adicionarLinha.
    for (AmountEdit *campo : entradas) {
        const QLabel *rotulo = nullptr;
        for (const QLabel *l : findChildren<QLabel *>())
            if (l->buddy() == campo)
                rotulo = l;
        Calculo->watch(campo,
                       rotulo ? rotulo->text().remove(QLatin1Char(':')).trimmed()
                              : campo->objectName(),
                       calcular);
    }
}

// ---- Money or gold

int TFLancamentoPadrao::modoDaLista(const QComboBox *lista)
{
    // An exact text match only; "Ouro" or any other item gives 0.
    return lista->currentText() == QLatin1String("Dinheiro") ? 1 : 0;
}

void TFLancamentoPadrao::habilitarModo(int modo, AmountEdit *valor, AmountEdit *bruto,
                                       AmountEdit *teor)
{
    // Example: modo 1 enables the value and disables gross and purity. Both modes zero gross and
    // purity.
    valor->setEnabled(modo != 0);
    bruto->setEnabled(modo == 0);
    teor->setEnabled(modo == 0);
    bruto->setValue(0);
    teor->setValue(0);
}

void TFLancamentoPadrao::mostrarContaDebito(bool transferencia, QLabel *rotulo, QLineEdit *codigo,
                                            QLineEdit *nome)
{
    // The entries are kept only while the row is shown, so switching between the two transfer
    // kinds keeps a typed code.
    if (!transferencia) {
        codigo->clear();
        nome->clear();
    }
    for (QWidget *w : std::initializer_list<QWidget *>{rotulo, codigo, nome})
        w->setVisible(transferencia);
}

bool TFLancamentoPadrao::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Brings a field created after construction under the same filter.
        observar(static_cast<QChildEvent *>(event)->child(), this);
        break;
    case QEvent::FocusIn:
        if (mudancaPropria(event))
            if (const auto acao = m_aoEntrar.value(watched))
                acao();
        break;
    case QEvent::FocusOut:
        if (mudancaPropria(event))
            if (const auto acao = m_aoSair.value(watched))
                acao();
        break;
    case QEvent::KeyPress: {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        // Only unmodified F1 to F12 are handled; Shift+F4 and the like pass through.
        if (tecla->key() < Qt::Key_F1 || tecla->key() > Qt::Key_F12 || tecla->modifiers())
            break;
        // The first enabled button with that key that is visible within the dialog is clicked. The
        // event is consumed so the field never sees it. The keys of hidden or disabled buttons do
        // nothing.
        for (QPushButton *b : findChildren<QPushButton *>()) {
            if (b->property("teclaF").toInt() == tecla->key() && b->isEnabled() &&
                b->isVisibleTo(this)) {
                b->click();
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Account codes

void TFLancamentoPadrao::ligarConta(QLineEdit *codigo, QLineEdit *nome, const QString &tipoPessoa,
                                    std::function<bool()> localizar, bool avancarAposPesquisa)
{
    // A second call for the same field replaces its registration.
    m_contas.insert(codigo, Conta{nome, tipoPessoa, std::move(localizar)});
    // Any change, typed or set by code, makes the code count as not looked up again.
    connect(codigo, &QLineEdit::textChanged, this, [this, codigo] { m_conferidas.remove(codigo); });
    aoSair(codigo, [this, codigo] {
        if (!EstaVazio(codigo->text()))
            m_contas.value(codigo).localizar();
    });
    Navegacao->onEnter(codigo, [this, codigo, avancarAposPesquisa] {
        // A filled field just advances; its look-up runs when it is left.
        if (!EstaVazio(codigo->text()))
            return EnterNavigation::Next;
        const Conta conta = m_contas.value(codigo);
        const bool escolheu = PesquisarPessoa(conta.tipoPessoa);
        // The picker belongs to the main window: the form takes the keyboard back.
        activateWindow();
        codigo->setFocus();
        if (escolheu) {
            // setText fires textChanged, so a picked code is not counted as looked up until
            // localizar runs on leaving.
            codigo->setText(PesqCliCodigo);
            conta.nome->setText(PesqCliNome);
            if (avancarAposPesquisa)
                return EnterNavigation::Next;
        } else {
            codigo->clear();
            conta.nome->clear();
        }
        return EnterNavigation::Stay;
    });
}

std::optional<PessoaConta> TFLancamentoPadrao::localizarPessoa(QLineEdit *codigo, QLineEdit *nome,
                                                               const QStringList &tipos,
                                                               const QString &mensagem)
{
    // The trimmed text is looked up, but the untrimmed text is recorded, matching what
    // contaConferida compares: " 12" is searched as "12" and stored as " 12".
    const QString texto = codigo->text().trimmed();
    std::optional<PessoaConta> pessoa = LocalizarPessoaConta(texto, tipos);
    if (!pessoa) {
        Aviso(mensagem, QStringLiteral("Atenção"));
        codigo->clear();
        nome->clear();
        codigo->setFocus();
        return std::nullopt;
    }
    nome->setText(pessoa->nome);
    // Recorded last, after nothing else has changed the code's text.
    m_conferidas.insert(codigo, codigo->text());
    return pessoa;
}

bool TFLancamentoPadrao::contaConferida(QLineEdit *codigo) const
{
    // A blank field never counts as looked up.
    return !EstaVazio(codigo->text()) && m_conferidas.value(codigo) == codigo->text();
}

bool TFLancamentoPadrao::conferirConta(QLineEdit *codigo)
{
    // Example: the opener sets ecod to "12", and textChanged drops any earlier record. The
    // registered localizar then runs, and the answer is true only if it also recorded the code
    // through localizarPessoa. An unregistered field gives false.
    if (contaConferida(codigo))
        return true;
    const auto conta = m_contas.constFind(codigo);
    if (conta == m_contas.constEnd() || EstaVazio(codigo->text()))
        return false;
    return conta->localizar() && contaConferida(codigo);
}

void TFLancamentoPadrao::esquecerContas()
{
    // The registrations in m_contas stay; only the found codes are forgotten.
    m_conferidas.clear();
}

// ---- Save cycle

bool TFLancamentoPadrao::recusar(const RecusaLancamento &recusa)
{
    // The field is found by object name among the dialog's descendants, which is why every factory
    // sets one; an empty name moves no focus.
    return recusar(recusa.mensagem,
                   recusa.foco.isEmpty() ? nullptr : findChild<QWidget *>(recusa.foco));
}

bool TFLancamentoPadrao::recusar(const QString &mensagem, QWidget *campo)
{
    Aviso(mensagem, QStringLiteral("Atenção"));
    if (campo)
        campo->setFocus();
    // Always false, so BGRAVAR can end with `return recusar(...)`.
    return false;
}

void TFLancamentoPadrao::perguntarSalvar()
{
    // BINCLUIR runs only when BGRAVAR reports the save ended; a refused check leaves the entries
    // as they are for correction.
    if (Confirma(QStringLiteral("Deseja salvar o registro ?"), QStringLiteral("Atenção"))) {
        if (BGRAVAR())
            BINCLUIR();
    } else {
        BCANCELAR();
        BINCLUIR();
    }
}

void TFLancamentoPadrao::ImprimirReciboConta(const QString &idConta)
{
    // Only the exact value "S" prints.
    if (DM->qrParametros.asString(QStringLiteral("IMPTICKETCONTA")) != QLatin1String("S"))
        return;
    ImprimeReciboConta(true, false, true, idConta, false);
}

void TFLancamentoPadrao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system, such as a restore, skip the preparation and
    // FormShow; only shows made by code reach them.
    if (event->spontaneous())
        return;
    PrepararEnquantoPreenche(this, {SqlInserirLancamentoConta()});
    FormShow();
}
