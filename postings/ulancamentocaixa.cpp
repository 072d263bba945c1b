/*
 * Entry dialogs of the cash front that each write one CONTA row. The base dialog marks rows
 * TIPO3/TIPO4 'C' and can go without a frame, showing a caption the user drags. It provides F4/F5
 * buttons, fills a new row with company, user, working date and closing price (novaLinha), and
 * writes it under a fresh id (gravarLinha), closing with Gravado. Tickets, vault and client-gold
 * dialogs each check their fields in BGRAVAR, set the kinds and amounts, and then call
 * gravarLinha.
 */
#include "postings/ulancamentocaixa.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/enternavigation.h"
#include "postings/ufrentecaixaregras.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

namespace
{

// Display patterns; the part after ';' formats negative values.
const QString kQuatroCasas = QStringLiteral(" ,0.0000;- ,0.0000");
const QString kFino = QStringLiteral("R$ ,0.0000;-R$ ,0.0000");

// Bruto and fino above 0 and a history: what a gold entry needs.
bool ouroInformado(const AmountEdit *bruto, const AmountEdit *fino, const QLineEdit *historico)
{
    // A history counts only when EstaVazio finds it not empty.
    return bruto->value() > 0 && fino->value() > 0 && !EstaVazio(historico->text());
}

} // namespace

// ---- TFLancamentoCaixa

TFLancamentoCaixa::TFLancamentoCaixa(QWidget *parent, bool botaoFechar)
    : TFLancamentoPadrao(parent)
{
    if (!botaoFechar) {
        // No window buttons at all: window managers keep a title bar's close button (and
        // more) whatever a window asks, so the dialog has no frame and shows its caption.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        // The caption label stands in for the title bar that the missing frame would have drawn.
        m_titulo = new QLabel(this);
        m_titulo->setObjectName(QStringLiteral("lblTitulo"));
        m_titulo->setAutoFillBackground(true);
        m_titulo->setForegroundRole(QPalette::HighlightedText);
        m_titulo->setBackgroundRole(QPalette::Highlight);
        m_titulo->setContentsMargins(8, 4, 8, 4);
        QFont negrito = m_titulo->font();
        negrito.setBold(true);
        m_titulo->setFont(negrito);
        // Subclass constructors set the title after this base constructor runs, so the label
        // follows the title through this signal.
        connect(this, &QWidget::windowTitleChanged, m_titulo, &QLabel::setText);
        // Inserted as the first item of the base dialog's box layout, above every field.
        static_cast<QBoxLayout *>(layout())->insertWidget(0, m_titulo);
        m_titulo->setCursor(Qt::SizeAllCursor);
        // The filter below turns presses on the caption into window moves.
        m_titulo->installEventFilter(this);
    }
    tipo3 = QStringLiteral("C");
    tipo4 = QStringLiteral("C");
}

void TFLancamentoCaixa::paintEvent(QPaintEvent *event)
{
    TFLancamentoPadrao::paintEvent(event);
    // Only frameless dialogs have a caption, so only they draw their own edge.
    if (!m_titulo)
        return;
    QPainter moldura(this); // the edge a window frame would draw
    moldura.setPen(palette().color(QPalette::Dark));
    // Shrunk by one pixel so the right and bottom lines fall inside the widget.
    moldura.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TFLancamentoCaixa::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_titulo)
        return TFLancamentoPadrao::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // The window manager moves it, as by a title bar; without one, the dialog itself.
        if (windowHandle() && windowHandle()->startSystemMove())
            return true;
        // The offset of the press from the window's corner. For example, a press at (300,200) on a
        // window at (250,180) gives (50,20), and moving the mouse to (400,260) puts the window at
        // (350,240).
        m_pegada = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        m_arrastando = true;
        return true;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Moves only during this drag and while the left button is still held.
        if (!m_arrastando || !(mouse->buttons() & Qt::LeftButton))
            break;
        move(mouse->globalPosition().toPoint() - m_pegada);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_arrastando)
            break;
        m_arrastando = false;
        return true;
    default:
        break;
    }
    return TFLancamentoPadrao::eventFilter(watched, event);
}

void TFLancamentoCaixa::criarBotoes()
{
    // F4 saves and F5 closes with Cancelado; both keys also work as the buttons' shortcuts.
    bgravar = criarBotao(QStringLiteral("BGRAVAR"), QStringLiteral("F4 - Gravar"), Qt::Key_F4,
                         [this] { BGRAVAR(); });
    bcancelar = criarBotao(QStringLiteral("BCANCELAR"), QStringLiteral("F5 - Cancelar"),
                           Qt::Key_F5, [this] { done(Cancelado); });
    // Enter on a button presses it (the buttons are no default buttons).
    Navegacao->onEnter(bgravar, [this] {
        BGRAVAR();
        // Stay keeps focus where it is, rather than moving on after Enter.
        return EnterNavigation::Stay;
    });
    Navegacao->onEnter(bcancelar, [this] {
        done(Cancelado);
        return EnterNavigation::Stay;
    });
}

QString TFLancamentoCaixa::contaParametro(const QString &nome)
{
    return DM->qrParametros.asString(nome).trimmed();
}

LancamentoConta TFLancamentoCaixa::novaLinha()
{
    LancamentoConta l;
    l.codEmpresa = CodEmpresa;
    l.codUsuario = CodUsuario;
    // Both dates are the working date; TFlancouro overwrites the typing date afterwards.
    l.data = DataLancamento;
    l.dataDigitacao = DataLancamento;
    l.tipo3 = QStringLiteral("C");
    l.tipo4 = QStringLiteral("C");
    // The closing price as read at the moment the row is built.
    l.cotacao = DM->qrParametros.asFloat(QStringLiteral("PRECO_FECHAMENTO"));
    return l;
}

void TFLancamentoCaixa::gravarLinha(LancamentoConta linha, bool avisarErro)
{
    try {
        // A new id on each attempt, so a failed save does not reuse it.
        linha.idConta = ProximoCodigo(QStringLiteral("CONTA"));
        GravarLancamentosConta({linha}, QString()); // these entries write no audit row
    } catch (const DatabaseError &e) {
        // Without warnings the error leaves through the caller, and the dialog stays open.
        if (!avisarErro)
            throw;
        Aviso(e.message(), QStringLiteral("Erro salvando dados"));
        return;
    }
    // Reached only when the write succeeded.
    done(Gravado);
}

// ---- TFlanctickets

TFlanctickets::TFlanctickets(QWidget *parent) : TFLancamentoCaixa(parent, true)
{
    setObjectName(QStringLiteral("Flanctickets"));
    setWindowTitle(QStringLiteral("Lançamento de Tickets"));
    rbruto = criarValor(QStringLiteral("rbruto"), kQuatroCasas);
    rgrama = criarValor(QStringLiteral("rgrama"));
    rmil = criarValor(QStringLiteral("rmil"));
    rtotalpagar = criarValor(QStringLiteral("rtotalpagar"));
    rfino = criarValor(QStringLiteral("rfino"), kFino);
    rteor = criarValor(QStringLiteral("rteor"), kQuatroCasas);
    // The computed fields are display only, and focus skips them.
    for (AmountEdit *calculado : {rtotalpagar, rfino, rteor}) {
        calculado->setReadOnly(true);
        calculado->setFocusPolicy(Qt::NoFocus);
    }
    adicionarLinha(QStringLiteral("Bruto"), rbruto);
    adicionarLinha(QStringLiteral("Valor Grama"), rgrama);
    adicionarLinha(QStringLiteral("Mil"), rmil);
    adicionarLinha(QStringLiteral("Total a Pagar"), rtotalpagar);
    adicionarLinha(QStringLiteral("Fino"), rfino);
    adicionarLinha(QStringLiteral("Teor"), rteor);
    criarBotoes();
    primeiroCampo(rbruto);
    // Any change to the three inputs recomputes the three results; inputs that are not all above 0
    // show zeros.
    calcularAoMudar({rbruto, rgrama, rmil}, [this] { rgramaChange(); });
}

void TFlanctickets::rgramaChange()
{
    const ValoresTicket t = CalcularTicket(rbruto->value(), rgrama->value(), rmil->value());
    Calculo->set({{rteor, t.teor}, {rfino, t.fino}, {rtotalpagar, t.totalPagar}});
}

bool TFlanctickets::BGRAVAR()
{
    const QString conta = contaParametro(QStringLiteral("CONTA_TICKET"));
    if (conta.isEmpty())
        return recusar(QStringLiteral("Conta de ticket não configurada"));
    // Recomputed from the inputs rather than read back from the shown fields.
    const ValoresTicket t = CalcularTicket(rbruto->value(), rgrama->value(), rmil->value());
    if (!t.valido)
        return recusar(QStringLiteral("Valores não informados"), rbruto);
    LancamentoConta l = novaLinha();
    l.codigo = conta;
    // A money debit on the ticket account: what LerFigurasCaixa sums as the value bought.
    l.tipo1 = QStringLiteral("D");
    l.tipo2 = QStringLiteral("R");
    l.valor = ValorLancamento(t.totalPagar);
    l.bruto = rbruto->value();
    l.mil = rgrama->value(); // the price per gram, not the "Mil" typed
    l.teor = t.teor;
    l.fino = t.fino;
    l.historico = QStringLiteral("Ticket");
    // Database errors are not warned here; they are rethrown to whoever called BGRAVAR.
    gravarLinha(l, false);
    return true;
}

// ---- TFlanccofre

TFlanccofre::TFlanccofre(QWidget *parent) : TFLancamentoCaixa(parent, false)
{
    setObjectName(QStringLiteral("Flanccofre"));
    setWindowTitle(QStringLiteral("Lançamento Cofre"));
    rbruto = criarValor(QStringLiteral("rbruto"), kQuatroCasas);
    rfino = criarValor(QStringLiteral("rfino"), kFino);
    ehistorico = criarHistorico(QStringLiteral("ehistorico"));
    // The history holds at most 80 characters.
    ehistorico->setMaxLength(80);
    adicionarLinha(QStringLiteral("Bruto"), rbruto);
    adicionarLinha(QStringLiteral("Fino"), rfino);
    adicionarLinha(QStringLiteral("Histórico"), ehistorico);
    criarBotoes();
    primeiroCampo(rbruto);
}

bool TFlanccofre::BGRAVAR()
{
    const QString conta = contaParametro(QStringLiteral("CONTA_COFRE"));
    if (conta.isEmpty())
        return recusar(QStringLiteral("Conta de Cofre não configurada"));
    if (!ouroInformado(rbruto, rfino, ehistorico))
        return recusar(QStringLiteral("Valores não informados"), rbruto);
    LancamentoConta l = novaLinha();
    l.codigo = conta;
    // A gold credit on the vault account: purity 0 and the fine as typed.
    l.tipo1 = QStringLiteral("C");
    l.tipo2 = QStringLiteral("O");
    l.bruto = rbruto->value();
    l.teor = 0;
    l.fino = rfino->value();
    l.historico = ehistorico->text();
    gravarLinha(l, true);
    return true;
}

// ---- TFlancouro

TFlancouro::TFlancouro(QWidget *parent) : TFLancamentoCaixa(parent, false)
{
    setObjectName(QStringLiteral("Flancouro"));
    setWindowTitle(QStringLiteral("Lançamento Cofre"));
    ecod = criarCodigo(QStringLiteral("ecod"));
    Edit1 = criarNome(QStringLiteral("Edit1"));
    // Index 0 is a debit and index 1 a credit, as the save maps them.
    cbtipo = criarLista(QStringLiteral("cbtipo"),
                        {QStringLiteral("Debito"), QStringLiteral("Credito")});
    rbruto = criarValor(QStringLiteral("rbruto"), kQuatroCasas);
    rfino = criarValor(QStringLiteral("rfino"), kFino);
    ehistorico = criarHistorico(QStringLiteral("ehistorico"));
    ehistorico->setMaxLength(80);
    adicionarLinha(QStringLiteral("Destino:"), ecod, Edit1);
    adicionarLinha(QStringLiteral("Tipo:"), cbtipo);
    adicionarLinha(QStringLiteral("Bruto"), rbruto);
    adicionarLinha(QStringLiteral("Fino"), rfino);
    adicionarLinha(QStringLiteral("Histórico"), ehistorico);
    criarBotoes();
    primeiroCampo(ecod);
    // Ties the code field to the name field, with localizarCliente as the lookup.
    ligarConta(
        ecod, Edit1, QStringLiteral("C"), [this] { return localizarCliente(); }, true);
    ecod->setFocus();
}

bool TFlancouro::localizarCliente()
{
    // Only persons of kind "C" are accepted; true when one was found.
    return localizarPessoa(ecod, Edit1, {QStringLiteral("C")},
                           QStringLiteral("Cliente não localizado !"))
        .has_value();
}

bool TFlancouro::BGRAVAR()
{
    // The checks run in this order: code, then values, then the client lookup.
    if (EstaVazio(ecod->text()))
        return recusar(QStringLiteral("Conta não informada"), ecod);
    if (!ouroInformado(rbruto, rfino, ehistorico))
        return recusar(QStringLiteral("Valores não informados"), ecod);
    // Looked up again: F4 saves from inside the code, and the client may have changed.
    if (!localizarCliente())
        return false;
    LancamentoConta l = novaLinha();
    l.codigo = ecod->text().trimmed();
    // Unlike the other dialogs, the typing date here is the system date.
    l.dataDigitacao = DataSistema;
    // Any index other than 1 saves a debit.
    l.tipo1 = cbtipo->currentIndex() == 1 ? QStringLiteral("C") : QStringLiteral("D");
    l.tipo2 = QStringLiteral("O");
    l.bruto = rbruto->value();
    l.teor = 0;
    l.fino = rfino->value();
    l.historico = ehistorico->text();
    gravarLinha(l, true);
    return true;
}
