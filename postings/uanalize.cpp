/*
 * Runs a full-screen, borderless gold-analysis dialog. The operator picks a mine and a client,
 * then types the thousandth price, the solid, liquid and real weights, and in some flows the
 * purity or the gram price; Enter unlocks each field in turn and Esc locks it and steps back. An
 * event filter on the dialog and every child routes keys to teclaEnter, teclaEsc and teclaFuncao.
 * A ComputedFields watcher calls recalcular on each change of a source field, and recalcular
 * writes purity, gram price, fine weight and total back. GravarTicket validates, inserts the row
 * in a checked transaction, prints after commit and resets the screen with cancelartudo.
 */
#include "postings/uanalize.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/uimagem.h"
#include "platform/env/environment.h"
#include "platform/env/mainwindowactions.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/fittinglabel.h"
#include "postings/analisemenu.h"
#include "postings/uanlizecotacao.h"
#include "postings/uticketimp.h"
#include "registries/usenha.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QValidator>
#include <QVBoxLayout>
#include <memory>
#include <tuple>

namespace
{

// Title shared by the warning and confirmation boxes of this screen.
const QString Atencao = QStringLiteral("Atenção");
// Section and file of the local settings that hold the chosen picture file and the expand flag.
// carregarImagem reads them and the picture menu actions write them.
const QString SecaoImagem = QStringLiteral("IMAGEMPDV");
const QString ArquivoIni = QStringLiteral("ConfLocais.ini");

// The combos take what is typed in upper case.
class Maiusculas : public QValidator
{
public:
    using QValidator::QValidator;
    // Upper-cases the text in place and accepts any input. The position argument is ignored, and
    // the 100-character cap comes from setMaxLength in Combo, not from here.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Starts from a copy of base, so family and other attributes carry over. Only size and weight
// change, and the default false also clears any bold inherited from base.
QFont Fonte(const QFont &base, int pontos, bool negrito = false)
{
    QFont f = base;
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

// Builds an editable, inline-completing, case-insensitive combo. NoInsert means Enter never adds
// the typed text, so only LerListas and AcrescentaNaLista fill the list. QComboBox ignores inserts
// past the 100000 cap.
QComboBox *Combo(const QString &nome, QWidget *dono)
{
    auto *c = new QComboBox(dono);
    c->setObjectName(nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert); // the list grows only after a save
    c->setMaxCount(100000);
    c->lineEdit()->setValidator(new Maiusculas(c));
    c->lineEdit()->setMaxLength(100);
    c->completer()->setCompletionMode(QCompleter::InlineCompletion);
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    c->setFont(Fonte(c->font(), 18, true));
    c->lineEdit()->setFont(c->font()); // the style sheet keeps the edit from inheriting it
    c->setMinimumHeight(46);
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return c;
}

// Builds an amount field shown through AmountEdit's display mask. It starts editable; buildLayout
// locks most of these fields.
AmountEdit *Valor(const QString &nome, const QString &mascara, QWidget *dono)
{
    auto *e = new AmountEdit(dono);
    e->setObjectName(nome);
    e->setDisplayFormat(mascara);
    e->setFont(Fonte(e->font(), 22, true));
    e->setMinimumWidth(200);
    e->setMinimumHeight(50);
    return e;
}

QLabel *Rotulo(const QString &texto, QWidget *dono)
{
    auto *l = new QLabel(texto, dono);
    l->setFont(Fonte(l->font(), 14, true));
    return l;
}

// Buttons neither take focus nor act as default. An Enter typed in a field therefore never presses
// one, and the key filter keeps control of the flow.
QPushButton *Botao(const QString &nome, const QString &texto, QWidget *dono)
{
    auto *b = new QPushButton(texto, dono);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus); // the fields keep the focus: Enter and Esc drive them
    b->setMinimumHeight(44);
    b->setFont(Fonte(b->font(), 12, true));
    return b;
}

// The mines' and the clients' lists, read again at every opening (another workstation may
// have added to them), in one statement: each of its rows names its list first.
void LerListas(QComboBox *garimpos, QComboBox *clientes)
{
    // Both lists are cleared first, so reopening the screen does not duplicate entries.
    garimpos->clear();
    clientes->clear();
    // The first column, 1 or 2, chooses the combo. Because of union all, a name stored twice in a
    // table is added twice.
    QSqlQuery q =
        ExecutarSql(DM->Con, QStringLiteral("select 1, garimpo from ANALIZEOURO_GARIMPOS\n"
                                            "union all\n"
                                            "select 2, cliente from ANALIZEOURO_CLIENTES"));
    while (q.next()) {
        const QString texto = TextoCampo(q.value(1));
        // Rows whose text EstaVazio reports empty are skipped.
        if (!EstaVazio(texto))
            (q.value(0).toInt() == 1 ? garimpos : clientes)->addItem(texto);
    }
}

// Adds the text only when it is non-empty and has no exact, case-sensitive match. A client typed a
// second time therefore adds nothing.
void AcrescentaNaLista(QComboBox *combo, const QString &texto)
{
    if (!texto.isEmpty() && combo->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo->addItem(texto);
}

} // namespace

// buildLayout must come before conectar, because conectar installs the key filter only on children
// that already exist. The dialog is then sized to the design size and scaled from the width of its
// screen.
TFanalize::TFanalize(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fanalize"));
    setWindowTitle(QStringLiteral("Analise de Ouro"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    buildLayout();
    conectar();
    // The screen is drawn for 1366 x 768, then scaled to the screen it opens on.
    resize(1366, 768);
    // Falls back to the primary screen, and to the design width when no screen is known.
    const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
    AjustaTelaAnalise(tela ? tela->geometry().width() : 1366);
}

// The form stays owned by the unique_ptr until FormShow succeeds, so it is deleted on every
// failure path. A DatabaseError is caught first and rethrown to the caller. Any other
// runtime_error becomes a warning and a null result, which callers must check.
TFanalize *TFanalize::Criar(QWidget *parent)
{
    auto form = std::make_unique<TFanalize>(parent);
    try {
        form->FormShow();
    } catch (const DatabaseError &) {
        throw;
    } catch (const std::runtime_error &erro) {
        Aviso(QString::fromStdString(erro.what()), Atencao);
        return nullptr;
    }
    return form.release();
}

void TFanalize::buildLayout()
{
    setFont(Fonte(font(), 11));
    // The selectors match the object names Panel1 and PanelTotal set below. Renaming those frames
    // drops their colours.
    setStyleSheet(QStringLiteral(
        "TFanalize { background: #e8ecf2; }"
        "QFrame#Panel1 { background: #1f3b63; }"
        "QFrame#Panel1 QLabel { color: white; }"
        "QGroupBox { font-weight: bold; border: 1px solid #9aa7b8; border-radius: 4px;"
        " margin-top: 14px; background: #f7f9fc; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
        "AmountEdit[readOnly=\"true\"] { background: #eef0f3; color: #203040; }"
        "QFrame#PanelTotal { background: #0f2a1a; border-radius: 6px; }"
        "QFrame#PanelTotal QLabel { color: #7CFC9A; }"));

    auto *cabecalho = new QFrame(this);
    cabecalho->setObjectName(QStringLiteral("Panel1"));
    lblEmpresa = new QLabel(cabecalho);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    lblEmpresa->setFont(Fonte(font(), 24, true));
    auto *titulo = new QLabel(QStringLiteral("Analise de Ouro"), cabecalho);
    titulo->setFont(Fonte(font(), 14));
    auto *linhaCabecalho = new QHBoxLayout(cabecalho);
    linhaCabecalho->setContentsMargins(16, 8, 16, 8);
    linhaCabecalho->addWidget(lblEmpresa, 1);
    linhaCabecalho->addWidget(titulo);

    cbgarimpo = Combo(QStringLiteral("cbgarimpo"), this);
    cbnome = Combo(QStringLiteral("cbnome"), this);
    eouromil = Valor(QStringLiteral("eouromil"), QStringLiteral("0.00"), this);
    epesosolido = Valor(QStringLiteral("epesosolido"), QStringLiteral("KG ,0.00;-KG ,0.00"), this);
    epesoliquido =
        Valor(QStringLiteral("epesoliquido"), QStringLiteral("KG ,0.00;-KG ,0.00"), this);
    epesoreal = Valor(QStringLiteral("epesoreal"), QStringLiteral("KG ,0.00;-KG ,0.00"), this);
    eteor = Valor(QStringLiteral("eteor"), QStringLiteral("% ,0.00;-% ,0.00"), this);
    egrama = Valor(QStringLiteral("egrama"), QStringLiteral("R$ ,0.00;-R$ ,0.00"), this);
    efino = Valor(QStringLiteral("efino"), QStringLiteral("kg ,0.00;-kg ,0.00"), this);
    // Hidden field that holds the numeric total. valores() and the watcher read it under the name
    // "Pagar", while lTotal shows it as text.
    etotal = Valor(QStringLiteral("etotal"), QStringLiteral("#,##0.00"), this);
    etotal->setVisible(false);
    // The fine weight is never unlocked anywhere in this screen; only calculation writes it.
    efino->setReadOnly(true);
    // These fields start locked. teclaEnter unlocks each as the flow reaches it, and teclaEsc
    // locks it again on the way back.
    for (AmountEdit *e : {eouromil, epesosolido, epesoliquido, epesoreal, egrama})
        e->setReadOnly(true); // the flow opens each in its turn

    lblCotacao = new QLabel(QStringLiteral("F7 - Ouro Mil Compra"), this);
    lblCotacao->setObjectName(QStringLiteral("lblCotacao"));
    lblCotacao->setFont(Fonte(font(), 11, true));
    lblCotacao->setStyleSheet(QStringLiteral("color: #8a5a00;"));

    auto *cliente = new QGroupBox(QStringLiteral("Cliente"), this);
    auto *gradeCliente = new QGridLayout(cliente);
    gradeCliente->addWidget(Rotulo(QStringLiteral("Garimpo"), this), 0, 0);
    gradeCliente->addWidget(cbgarimpo, 0, 1, 1, 3);
    gradeCliente->addWidget(Rotulo(QStringLiteral("Nome"), this), 1, 0);
    gradeCliente->addWidget(cbnome, 1, 1, 1, 3);
    gradeCliente->addWidget(Rotulo(QStringLiteral("Ouro Mil"), this), 2, 0);
    gradeCliente->addWidget(eouromil, 2, 1);
    gradeCliente->addWidget(lblCotacao, 2, 2, 1, 2);
    gradeCliente->setColumnStretch(3, 1);

    auto *pesagem = new QGroupBox(QStringLiteral("Pesagem"), this);
    auto *gradePesagem = new QGridLayout(pesagem);
    gradePesagem->addWidget(Rotulo(QStringLiteral("P. Solido"), this), 0, 0);
    gradePesagem->addWidget(epesosolido, 0, 1);
    gradePesagem->addWidget(Rotulo(QStringLiteral("P. Liquido"), this), 0, 2);
    gradePesagem->addWidget(epesoliquido, 0, 3);
    gradePesagem->addWidget(Rotulo(QStringLiteral("P. Real"), this), 1, 0);
    gradePesagem->addWidget(epesoreal, 1, 1);
    gradePesagem->setColumnStretch(4, 1);

    auto *resultado = new QGroupBox(QStringLiteral("Resultado"), this);
    auto *gradeResultado = new QGridLayout(resultado);
    gradeResultado->addWidget(Rotulo(QStringLiteral("Teor:"), this), 0, 0);
    gradeResultado->addWidget(eteor, 0, 1);
    gradeResultado->addWidget(Rotulo(QStringLiteral("Grama:"), this), 0, 2);
    gradeResultado->addWidget(egrama, 0, 3);
    gradeResultado->addWidget(Rotulo(QStringLiteral("Fino:"), this), 1, 0);
    gradeResultado->addWidget(efino, 1, 1);
    gradeResultado->addWidget(etotal, 1, 3);
    gradeResultado->setColumnStretch(4, 1);

    for (QGroupBox *grupo : {cliente, pesagem, resultado})
        grupo->setFont(Fonte(font(), 13, true));
    auto *campos = new QVBoxLayout;
    campos->setSpacing(14);
    campos->addWidget(cliente);
    campos->addWidget(pesagem);
    campos->addWidget(resultado);
    campos->addStretch(1);

    logoempresa = new QLabel(this);
    logoempresa->setObjectName(QStringLiteral("logoempresa"));
    logoempresa->setAlignment(Qt::AlignCenter);
    // With the Ignored policy a large pixmap cannot stretch the layout; the minimum size keeps an
    // area visible.
    logoempresa->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    logoempresa->setMinimumSize(200, 150);
    logoempresa->setFrameShape(QFrame::StyledPanel);
    // A right click emits customContextMenuRequested, which conectar connects to the PopupImagem
    // popup.
    logoempresa->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupImagem = new QMenu(this);
    MenuItem1 = PopupImagem->addAction(QStringLiteral("Expandir Imagem"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    // Its checked state is the expand flag that carregarImagem and expandirImagem persist in the
    // ini file.
    MenuItem1->setCheckable(true);
    MenuItem2 = PopupImagem->addAction(QStringLiteral("Limpar Imagem"));
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    MenuItem3 = PopupImagem->addAction(QStringLiteral("Selecionar Imagem"));
    MenuItem3->setObjectName(QStringLiteral("MenuItem3"));

    auto *painelTotal = new QFrame(this);
    painelTotal->setObjectName(QStringLiteral("PanelTotal"));
    auto *pagar = new QLabel(QStringLiteral("Pagar"), painelTotal);
    pagar->setFont(Fonte(font(), 18, true));
    // A long total is drawn smaller, never widening the screen past its edge.
    lTotal = new FittingLabel(painelTotal);
    lTotal->setText(QStringLiteral("0,00"));
    lTotal->setObjectName(QStringLiteral("lTotal"));
    lTotal->setFont(Fonte(font(), 48, true));
    lTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *colunaTotal = new QVBoxLayout(painelTotal);
    colunaTotal->setContentsMargins(16, 8, 16, 8);
    colunaTotal->addWidget(pagar);
    colunaTotal->addWidget(lTotal);

    auto *direita = new QVBoxLayout;
    direita->addWidget(logoempresa, 1);
    direita->addWidget(painelTotal);

    auto *meio = new QHBoxLayout;
    // Fields take three fifths of the width, and the picture and total take two fifths.
    meio->addLayout(campos, 3);
    meio->addLayout(direita, 2);

    loperador = new QLabel(this);
    loperador->setObjectName(QStringLiteral("loperador"));
    loperador->setFont(Fonte(font(), 12, true));
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(Rotulo(QStringLiteral("Operador:"), this));
    rodape->addWidget(loperador);
    rodape->addStretch(1);

    BGRAVAR = Botao(QStringLiteral("BGRAVAR"), QStringLiteral("&Gravar - F2"), this);
    BGRAVAR->setEnabled(false); // F2 and the flow save
    BCANCELAR = Botao(QStringLiteral("BCANCELAR"), QStringLiteral("&Cancelar - F3"), this);
    BSAIR = Botao(QStringLiteral("BSAIR"), QStringLiteral("&Sair - F4"), this);
    BREIMPRIMIR = Botao(QStringLiteral("BREIMPRIMIR"), QStringLiteral("Reimprimir - F5"), this);
    bimprimir = Botao(QStringLiteral("bimprimir"), QStringLiteral("Imprimir consulta - F6"), this);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {BGRAVAR, BCANCELAR, BSAIR, BREIMPRIMIR, bimprimir})
        botoes->addWidget(b);

    // Zero top and side margins let the header band reach the dialog edges.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(cabecalho);
    auto *corpo = new QVBoxLayout;
    corpo->setContentsMargins(12, 4, 12, 0);
    corpo->addLayout(meio, 1);
    corpo->addLayout(rodape);
    corpo->addLayout(botoes);
    layout->addLayout(corpo, 1);
}

void TFanalize::conectar()
{
    // The filter covers the dialog and every child that exists now. Widgets created later are not
    // watched.
    vigiar(this);
    for (QWidget *w : findChildren<QWidget *>())
        vigiar(w);

    // Purity, fine, price and total follow every change of the values they come from, typed,
    // pasted, put back after a refusal or set by code.
    m_calculo = new ComputedFields(this);
    // "Fino" is also the key recalcular passes to admit when bounding the stored fine weight.
    m_calculo->name(eteor, QStringLiteral("Teor"));
    m_calculo->name(egrama, QStringLiteral("Grama"));
    m_calculo->name(efino, QStringLiteral("Fino"));
    m_calculo->name(etotal, QStringLiteral("Pagar"));
    const std::initializer_list<std::tuple<AmountEdit *, const char *, OrigemAnalise>> origens = {
        {eouromil, "Ouro Mil", OrigemAnalise::OuroMil},
        {epesosolido, "P. Solido", OrigemAnalise::PesoSolido},
        {epesoliquido, "P. Liquido", OrigemAnalise::PesoLiquido},
        {epesoreal, "P. Real", OrigemAnalise::PesoReal},
        {eteor, "Teor", OrigemAnalise::Teor},
        {egrama, "Grama", OrigemAnalise::Grama}};
    // Each source field triggers recalcular with its own origin. The origin is captured by value,
    // so every lambda keeps its own.
    for (const auto &[campo, nome, origem] : origens)
        m_calculo->watch(campo, QString::fromUtf8(nome), [this, o = origem] { recalcular(o); });
    // On entry the gram price is rounded to two places and selected, e.g. 123.456 becomes 123.46.
    // The operator then types over a clean value.
    connect(egrama, &AmountEdit::entered, this, [this] {
        egrama->setValue(ArredondaABNT(egrama->value(), 2));
        egrama->selectAll();
    });
    // Same bound as the Enter check. Leaving the real-weight field with more than the solid weight
    // warns and brings focus back.
    connect(epesoreal, &AmountEdit::left, this, [this] {
        if (epesoreal->value() > epesosolido->value()) {
            Aviso(QStringLiteral("Peso real não pode ser maior que o peso sólido !"), Atencao);
            epesoreal->setFocus();
        }
    });
    // A zero solid weight holds focus unless the operator is going back to the price, mine or
    // client. campoDe maps a combo's inner editor to its combo, so that case is recognised.
    connect(epesosolido, &AmountEdit::left, this, [this] {
        QWidget *destino = campoDe(QApplication::focusWidget());
        if (epesosolido->value() == 0 && destino != eouromil && destino != cbgarimpo &&
            destino != cbnome)
            epesosolido->setFocus();
    });

    // The fields' own Enter, after the screen's (an Enter the screen left unconsumed).
    connect(epesosolido, &QLineEdit::returnPressed, this, [this] { epesoliquido->setFocus(); });
    connect(egrama, &QLineEdit::returnPressed, this, &TFanalize::BGRAVARClick);
    connect(eteor, &QLineEdit::returnPressed, this, &TFanalize::BGRAVARClick);

    connect(BGRAVAR, &QPushButton::clicked, this, &TFanalize::BGRAVARClick);
    connect(BCANCELAR, &QPushButton::clicked, this, &TFanalize::cancelartudo);
    // Closing goes through QDialog::close, the same path F4 takes.
    connect(BSAIR, &QPushButton::clicked, this, &QDialog::close);
    connect(BREIMPRIMIR, &QPushButton::clicked, this, &TFanalize::reimprimir);
    connect(bimprimir, &QPushButton::clicked, this, &TFanalize::bimprimirClick);

    // The click point is in label coordinates, so it is mapped to global coordinates before the
    // popup is shown.
    connect(logoempresa, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupImagem->popup(logoempresa->mapToGlobal(p)); });
    connect(MenuItem1, &QAction::triggered, this, &TFanalize::expandirImagem);
    connect(MenuItem2, &QAction::triggered, this, &TFanalize::limparImagem);
    connect(MenuItem3, &QAction::triggered, this, &TFanalize::selecionarImagem);
}

void TFanalize::vigiar(QWidget *w)
{
    w->installEventFilter(this);
}

void TFanalize::AjustaTelaAnalise(int larguraTela)
{
    // Identity scale (100 percent, factor 1) leaves size and fonts untouched.
    const EscalaTela escala = EscalaTelaAnalise(larguraTela);
    if (escala.percentual == 100 && escala.fator == 1.0)
        return;
    // The size set here is replaced by the full screen geometry in showEvent when the dialog has a
    // screen.
    resize(int(std::lround(width() * escala.fator)), int(std::lround(height() * escala.fator)));
    QList<QWidget *> widgets = findChildren<QWidget *>();
    widgets.prepend(this);
    // Only widgets with an explicitly set font are scaled; the rest inherit the change. E.g. at 80
    // percent a 18-point combo becomes 14.4 points. Calling this twice compounds the scale.
    for (QWidget *w : widgets) {
        if (!w->testAttribute(Qt::WA_SetFont))
            continue; // follows its parent's font
        QFont f = w->font();
        f.setPointSizeF(f.pointSizeF() * escala.percentual / 100.0);
        w->setFont(f);
    }
}

// Fills the header and lists, reloads the parameters, then draws the picture and resets the
// fields. cancelartudo must run after PrecoMilDia and DataMilDia are read, because it prefills the
// price from them.
void TFanalize::FormShow()
{
    const QString fantasia = DM->qrempresas.asString(QStringLiteral("FANTASIA"));
    // The trade name is shown when present, otherwise the legal name.
    lblEmpresa->setText(EstaVazio(fantasia) ? DM->qrempresas.asString(QStringLiteral("RAZAO"))
                                            : fantasia);
    loperador->setText(NomeUsuario);
    LerListas(cbgarimpo, cbnome);

    // The parameter query is closed and reopened so its values are read again on each opening.
    DM->qrParametros.close();
    DM->qrParametros.open(DM->Con, CodEmpresa);
    PrecoMilDia = DM->qrParametros.asFloat(QStringLiteral("PRECOMILPADRAO"));
    DataMilDia = DM->qrParametros.asDate(QStringLiteral("DATAMILPADRAO"));
    // The purity indices come from two parameter strings and feed every calculation through
    // IndicesAnalise.
    IndicesAnalise = LerIndicesPureza(DM->qrParametros.asString(QStringLiteral("PARAMETRO1")),
                                      DM->qrParametros.asString(QStringLiteral("PARAMETRO2")));
    carregarImagem();
    cancelartudo();
    PrepararEnquantoPreenche(this, {SqlInsereAnalise(), SqlTicketAnalise()});
}

void TFanalize::showEvent(QShowEvent *event)
{
    // Borderless and over the whole screen, with or without a window manager.
    if (const QScreen *tela = screen())
        setGeometry(tela->geometry());
    QDialog::showEvent(event);
}

// Snapshot of every amount field, including the hidden total. All calculation and validation
// functions read this snapshot.
ValoresAnalise TFanalize::valores() const
{
    ValoresAnalise v;
    v.pesoSolido = epesosolido->value();
    v.pesoLiquido = epesoliquido->value();
    v.ouroMil = eouromil->value();
    v.pesoReal = epesoreal->value();
    v.teor = eteor->value();
    v.grama = egrama->value();
    v.fino = efino->value();
    v.total = etotal->value();
    return v;
}

// Keeps the hidden numeric total and the displayed text in step; every total change here goes
// through this.
void TFanalize::setTotal(double total)
{
    etotal->setValue(total);
    lTotal->setText(TextoTotalAnalise(total));
}

void TFanalize::recalcular(OrigemAnalise origem)
{
    // Purity or gram price typed by the operator is remembered in m_digitado, so later
    // recalculations keep it as the given value. Other origins leave the remembered choice
    // unchanged.
    if (origem == OrigemAnalise::Teor)
        m_digitado = CampoAnalise::Teor;
    else if (origem == OrigemAnalise::Grama)
        m_digitado = CampoAnalise::Grama;
    const CalculoAnalise c = recalculaAnalise(valores(), origem, m_digitado, IndicesAnalise);
    const ValoresAnalise &r = c.valores;
    // What a save stores of the weight bought is held to the bound as well.
    if (!m_calculo->admit(QStringLiteral("Fino"), r.pesoReal * r.teor / 100))
        return;
    ComputedFields::Figures figuras = {
        {eteor, r.teor}, {egrama, r.grama}, {efino, r.fino}, {etotal, r.total}};
    // Only a liquid-weight change rewrites the real weight, and it is prepended so it is set
    // before the derived figures.
    if (origem == OrigemAnalise::PesoLiquido)
        figuras.prepend({epesoreal, r.pesoReal});
    // If the watcher refuses the figures, the displayed total is left as it was.
    if (!m_calculo->set(figuras))
        return;
    lTotal->setText(TextoTotalAnalise(r.total));
    // A result out of the accepted range warns and resets the whole screen, discarding what was
    // typed.
    if (c.foraDaFaixa) {
        Aviso(QStringLiteral("Material não e considerado ouro."), Atencao);
        cancelartudo();
    }
}

void TFanalize::calculatudo(bool avisar)
{
    // Full computation from the current snapshot. The avisar flag is passed through so the
    // calculation may warn.
    const CalculoAnalise c = ::calculatudo(valores(), m_digitado, IndicesAnalise, avisar);
    {
        // The three derived fields are written inside a Pause of the watcher. The total then goes
        // through setTotal after the scope closes.
        ComputedFields::Pause pausa(m_calculo);
        eteor->setValue(c.valores.teor);
        egrama->setValue(c.valores.grama);
        efino->setValue(c.valores.fino);
    }
    setTotal(c.valores.total);
    if (c.foraDaFaixa) {
        Aviso(QStringLiteral("Material não e considerado ouro."), Atencao);
        cancelartudo();
    }
}

void TFanalize::calculatotalapagar()
{
    // Recomputes only the total to pay from the fields as they stand.
    setTotal(::calculatotalapagar(valores()));
}

void TFanalize::cancelartudo()
{
    // The focus leaves the field typed in first: cleared, it shows its mask ("KG 0,00").
    cbgarimpo->setFocus();
    // Resets the lock state: the gram price is locked and purity is editable, whatever step the
    // flow was on.
    egrama->setReadOnly(true);
    eteor->setReadOnly(false);
    {
        ComputedFields::Pause pausa(m_calculo);
        for (AmountEdit *e :
             {efino, eouromil, epesosolido, epesoliquido, epesoreal, egrama, eteor})
            e->setValue(0);
    }
    // Forgets which of purity or gram price was typed, so the next calculation starts with neither
    // fixed.
    m_digitado = CampoAnalise::Outro;
    cbgarimpo->setEditText(QString());
    cbnome->setEditText(QString());
    setTotal(0);
    // The price is prefilled only when the quotation was fixed today. E.g. a quotation of 300
    // fixed on an earlier day leaves the field at 0, and the next save fixes a new one.
    if (DataMilDia == DataLancamento && PrecoMilDia > 0)
        eouromil->setValue(PrecoMilDia);
    PrecoFinoDia = 0;
    carregarPrecoFinoDia();
}

void TFanalize::carregarPrecoFinoDia()
{
    // No row gives a null value, which is taken as a price of 0.
    const QVariant maior = ValorSql(DM->Con, SqlPrecoFinoDia(), {CodEmpresa, DataLancamento});
    PrecoFinoDia = maior.isNull() ? 0 : maior.toDouble();
}

bool TFanalize::validacao()
{
    // An empty optional means the values pass. Otherwise the failure carries the message, title
    // and field to focus.
    const std::optional<FalhaAnalise> falha = validacaoAnalise(valores());
    if (!falha)
        return true;
    Aviso(falha->mensagem, falha->titulo);
    switch (falha->foco) {
    case FalhaAnalise::PesoReal:
        epesoreal->setFocus();
        break;
    case FalhaAnalise::PesoSolido:
        epesosolido->setFocus();
        break;
    case FalhaAnalise::PesoLiquido:
        epesoliquido->setFocus();
        break;
    case FalhaAnalise::OuroMil:
        eouromil->setFocus();
        break;
    }
    return false;
}

void TFanalize::GravarTicket(const QString &tipo)
{
    // The total is recomputed before validation so the saved total matches the fields. The price
    // is rounded to two places for the day quotation only.
    calculatotalapagar();
    const double precoArredondado = ArredondaABNT(eouromil->value(), 2);
    if (!validacao())
        return;

    const ValoresAnalise v = valores();
    const QString garimpo = cbgarimpo->currentText();
    const QString cliente = cbnome->currentText();
    const LinhaAnalise linha =
        LinhaAnaliseGravada(v, tipo, garimpo, cliente, PrecoFinoDia,
                            Environment::instance().now(), CodEmpresa, CodUsuario);
    // The first analysis of a working day fixes the day quotation.
    const bool fixaCotacao = DataMilDia != DataLancamento;
    // Copied so the after-commit lambda captures the save date by value.
    const QDate dataLancamento = DataLancamento;
    QString id;
    // The first lambda does the writes. The second describes the saved row by company and id for
    // GravarConferindo; id is filled by the first before the second can use it.
    GravarConferindo(
        [&](SaveTransaction &save) {
            if (fixaCotacao)
                ExecutarSql(DM->Con, SqlCotacaoDia(),
                            {precoArredondado, dataLancamento, CodEmpresa});
            QSqlQuery q = ExecutarSql(DM->Con, SqlInsereAnalise(), ValoresInsereAnalise(linha));
            // The insert must return a row carrying the new id; no row aborts the save with a
            // DatabaseError.
            if (!q.next())
                throw DatabaseError(QStringLiteral("A análise não foi gravada."));
            id = TextoCampo(q.value(0)).trimmed();
            if (fixaCotacao)
                save.afterCommit([precoMil = v.ouroMil, dataLancamento] {
                    PrecoMilDia = precoMil;
                    DataMilDia = dataLancamento;
                    DM->qrParametros.refresh();
                });
            // Printing is queued after commit, with the id captured by value once it is known.
            save.afterCommit([id] { ImprimeTicketAnalise(true, false, false, id, false); });
        },
        [&] {
            return LinhaGravada(QStringLiteral("ANALIZEOURO"),
                                {{QStringLiteral("CODEMPRESA"), CodEmpresa},
                                 {QStringLiteral("IDANALIZE"), id}});
        });

    // The lists grow for this screen only; their tables are kept elsewhere.
    AcrescentaNaLista(cbgarimpo, garimpo);
    AcrescentaNaLista(cbnome, cliente);
    // Reached only when GravarConferindo returns. If it throws, the lists are not extended and the
    // fields keep their values for another try.
    cancelartudo();
}

void TFanalize::BGRAVARClick()
{
    calculatotalapagar();
    // Saves with type "1", the Gravar button and F2 path. bimprimirClick uses type "0";
    // GravarTicket recomputes the total again either way.
    GravarTicket(QStringLiteral("1"));
}

void TFanalize::bimprimirClick()
{
    calculatotalapagar();
    GravarTicket(QStringLiteral("0"));
}

// ---- Keys

QWidget *TFanalize::campoDe(QObject *objeto) const
{
    // Walks up the parent chain until it reaches the dialog, so a combo's inner line edit resolves
    // to the combo. A widget outside this list resolves to null.
    const QList<QWidget *> campos = {cbgarimpo, cbnome,  eouromil, epesosolido, epesoliquido,
                                     epesoreal, eteor,   egrama,   efino};
    for (QObject *o = objeto; o && o != this; o = o->parent()) {
        if (o->isWidgetType() && campos.contains(static_cast<QWidget *>(o)))
            return static_cast<QWidget *>(o);
    }
    return nullptr;
}

bool TFanalize::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in widgets of this window are handled; everything else goes to the base
    // filter.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QWidget *>(watched)->window() != this)
        return QDialog::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    const int k = tecla->key();
    // Tab and Backtab are swallowed, so focus moves only through the Enter and Esc steps.
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
        return true; // the screen is driven by Enter and Esc only
    if (teclaFuncao(k))
        return true;
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        // teclaEnter can open dialogs and reset the screen. If the watched widget is destroyed
        // meanwhile, the event is reported consumed so Qt does not deliver it further.
        const QPointer<QObject> vivo(watched);
        const bool consumida = teclaEnter(campoDe(watched));
        return consumida || !vivo;
    }
    if (k == Qt::Key_Escape) {
        // Esc is always consumed, so it never reaches the dialog and rejects it.
        teclaEsc(campoDe(watched));
        return true;
    }
    return false;
}

void TFanalize::keyPressEvent(QKeyEvent *event)
{
    // Enter and Esc that reach the screen itself neither close it nor press a button.
    const int k = event->key();
    // Enter and Esc are accepted without action, so QDialog neither accepts nor rejects the screen
    // on them.
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (teclaFuncao(k)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFanalize::teclaFuncao(int tecla)
{
    // F2 to F8 map to save, reset, close, reprint, save with type "0", quotation and administrator
    // menu. Any other key returns false and is not consumed.
    switch (tecla) {
    case Qt::Key_F2:
        BGRAVARClick();
        return true;
    case Qt::Key_F3:
        cancelartudo();
        return true;
    case Qt::Key_F4:
        close();
        return true;
    case Qt::Key_F5:
        reimprimir();
        return true;
    case Qt::Key_F6:
        bimprimirClick();
        return true;
    case Qt::Key_F7:
        cotacao();
        return true;
    case Qt::Key_F8:
        menuAdministrador();
        return true;
    default:
        return false;
    }
}

void TFanalize::perguntarInclusao()
{
    // Saves only when the operator confirms; declining leaves the fields as they are.
    if (Confirma(QStringLiteral("Confirma inclusão ?"), Atencao))
        BGRAVARClick();
}

bool TFanalize::teclaEnter(QWidget *campo)
{
    // A true return consumes the Enter. A false return lets the field's own Enter handling run
    // after the step has moved focus.
    if (campo == cbgarimpo) {
        setTotal(0);
        cbnome->setFocus();
        return false;
    }
    if (campo == cbnome) {
        eouromil->setFocus();
        eouromil->setReadOnly(false);
        setTotal(0);
        return false;
    }
    if (campo == eouromil) {
        const double mil = eouromil->value();
        // Zero or negative price is refused, and focus stays on the price.
        if (mil <= 0) {
            Aviso(QStringLiteral("Preço informado para o mil não e válido !"), Atencao);
            setTotal(0);
            return false;
        }
        // A price above the day quotation is refused only when the quotation is today's and the
        // UTILIZACOTACAOANALIZE parameter is "S". E.g. with a quotation of 300, typing 310 is
        // refused and 290 passes.
        if (mil > PrecoMilDia && PrecoMilDia > 0 && DataMilDia == DataLancamento &&
            DM->qrParametros.asString(QStringLiteral("UTILIZACOTACAOANALIZE")) ==
                QLatin1String("S")) {
            Aviso(QStringLiteral("Valor do Ouro Mil maior que o valor da contação!"), Atencao);
            setTotal(0);
            return false;
        }
        eouromil->setReadOnly(true);
        epesosolido->setFocus();
        setTotal(0);
        epesosolido->setReadOnly(false);
        return false;
    }
    if (campo == epesosolido) {
        if (epesosolido->value() <= 0) {
            Aviso(QStringLiteral("Peso solido informado não e válido !"), Atencao);
            setTotal(0);
            return false;
        }
        epesosolido->setReadOnly(true);
        epesoliquido->setFocus();
        epesoliquido->setReadOnly(false);
        setTotal(0);
        return false;
    }
    if (campo == epesoliquido) {
        // A zero liquid weight means loose gold: real weight becomes the solid weight, and the
        // derived fields are cleared inside a pause.
        if (epesoliquido->value() <= 0) {
            // Loose gold: the operator types the purity or the price per gram.
            setTotal(0);
            {
                ComputedFields::Pause pausa(m_calculo);
                egrama->setValue(0);
                efino->setValue(0);
                eteor->setValue(0);
            }
            epesoliquido->setReadOnly(true);
            epesoreal->setValue(epesosolido->value());
            // The EDITATEORANALIZE parameter decides whether the operator types the purity ("S")
            // or the gram price.
            if (DM->qrParametros.asString(QStringLiteral("EDITATEORANALIZE")) ==
                QLatin1String("S")) {
                eteor->setReadOnly(false);
                eteor->setFocus();
            } else {
                egrama->setReadOnly(false);
                egrama->setFocus();
            }
            return false;
        }
        epesoliquido->setReadOnly(true);
        epesoreal->setFocus();
        epesoreal->setReadOnly(false);
        setTotal(0);
        // With a liquid weight, everything is computed at once with warnings enabled, then the
        // total is set.
        calculatudo(true);
        calculatotalapagar();
        return false;
    }
    if (campo == epesoreal) {
        if (epesoreal->value() > epesosolido->value()) {
            Aviso(QStringLiteral("Peso real não pode ser maior que o peso sólido !"), Atencao);
            return false;
        }
        if (epesoreal->value() <= 0) {
            Aviso(QStringLiteral("Peso real não pode ser igual a 0 ou negativo !"), Atencao);
            return false;
        }
        calculatotalapagar();
        // When the EDITAGRAMAFUNDIDOANALIZE parameter is "S", the operator may still adjust the
        // gram price before saving. Otherwise the save confirmation comes straight away.
        if (DM->qrParametros.asString(QStringLiteral("EDITAGRAMAFUNDIDOANALIZE")) ==
            QLatin1String("S")) {
            egrama->setReadOnly(false);
            egrama->setFocus();
            return false;
        }
        perguntarInclusao();
        return true;
    }
    // The gram price and purity steps run only while their fields are unlocked. A locked field
    // falls through to the final true and the Enter is swallowed.
    if (campo == egrama && !egrama->isReadOnly()) {
        if (egrama->value() <= 0) {
            Aviso(QStringLiteral("Preço da grama não pode ser igual a 0 ou negativo  !"), Atencao);
            return false;
        }
        calculatotalapagar();
        perguntarInclusao();
        return true;
    }
    if (campo == eteor && !eteor->isReadOnly()) {
        if (eteor->value() <= 0) {
            Aviso(QStringLiteral("Teor não pode ser igual a 0 ou negativo  !"), Atencao);
            return false;
        }
        calculatotalapagar();
        perguntarInclusao();
        return true;
    }
    // Enter on any other widget, or on a locked purity or gram field, is consumed and does
    // nothing.
    return true;
}

void TFanalize::teclaEsc(QWidget *campo)
{
    // Esc on the first field does nothing; there is no earlier step.
    if (campo == cbgarimpo)
        return;
    if (campo == cbnome) {
        cbgarimpo->setFocus();
    } else if (campo == eouromil) {
        eouromil->setReadOnly(true);
        cbnome->setFocus();
    } else if (campo == epesosolido) {
        epesosolido->setReadOnly(true);
        eouromil->setReadOnly(false);
        eouromil->setFocus();
    } else if (campo == epesoliquido) {
        epesoliquido->setReadOnly(true);
        epesosolido->setReadOnly(false);
        epesosolido->setFocus();
    } else if (campo == epesoreal) {
        epesoreal->setReadOnly(true);
        epesoliquido->setReadOnly(false);
        epesoliquido->setFocus();
    } else if (campo == egrama) {
        // Leaving the gram price discards it and the total, and returns to the liquid weight.
        egrama->setReadOnly(true);
        egrama->setValue(0);
        epesoliquido->setReadOnly(false);
        epesoliquido->setFocus();
        setTotal(0);
    }
}

void TFanalize::reimprimir()
{
    MainWindowActions *acoes = MainWindowActions::instance();
    // Reprinting needs the main window's actR004 action to be enabled. Without it, or with no main
    // window, a denial is shown.
    if (!acoes || !acoes->actionEnabled(QStringLiteral("actR004"))) {
        Aviso(QStringLiteral("Usuário sem acesso a reimpressão de analize."),
              QStringLiteral("Acesso Negado"));
        return;
    }
    acoes->runActionUnchecked(QStringLiteral("actR004"));
}

void TFanalize::cotacao()
{
    MainWindowActions *acoes = MainWindowActions::instance();
    // Without the actR002 action the key is ignored silently.
    if (!acoes || !acoes->actionEnabled(QStringLiteral("actR002")))
        return;
    Tfanlizecotacao dialogo(this);
    dialogo.cotacaoanalise = true;
    dialogo.Tag = 0;
    Environment::instance().execDialog(&dialogo);
    // A Tag of 1 left by the dialog is taken as confirmation. Its price becomes today's quotation
    // and the screen resets so the price field is prefilled.
    if (dialogo.Tag == 1) {
        PrecoMilDia = dialogo.eouromil->value();
        DataMilDia = DataLancamento;
        cancelartudo();
    }
}

void TFanalize::menuAdministrador()
{
    // Cleared before the password dialog, so the menu opens only if Confirmou is true after it
    // closes.
    Confirmou = false;
    {
        // The scope destroys the password dialog before the menu is created.
        TFSenhaAdmin senha(this);
        Environment::instance().execDialog(&senha);
    }
    if (!Confirmou)
        return;
    TFAnaliseMenu menu(this);
    Environment::instance().execDialog(&menu);
}

// ---- Picture

void TFanalize::carregarImagem()
{
    // The expand flag defaults to "N", so pictures start unscaled.
    MenuItem1->setChecked(LeIniTexto(SecaoImagem, ArquivoIni, QStringLiteral("EXPANDIR"),
                                     QStringLiteral("N")) == QLatin1String("S"));
    logoempresa->setScaledContents(MenuItem1->isChecked());
    m_arquivoImagem = LeIniTexto(SecaoImagem, ArquivoIni, QStringLiteral("IMAGEM"), QString());
    QPixmap figura;
    // A picture file named in the ini wins. An empty name, a missing file or a failed load falls
    // back to the company logo.
    if (!m_arquivoImagem.isEmpty() && QFile::exists(m_arquivoImagem) &&
        figura.load(m_arquivoImagem)) {
        logoempresa->setPixmap(figura);
        return;
    }
    carregarLogo();
}

void TFanalize::carregarLogo()
{
    // No company row or an empty LOGO field leaves the label blank.
    if (DM->qrempresas.isEmpty() || DM->qrempresas.asBytes(QStringLiteral("LOGO")).isEmpty()) {
        logoempresa->clear();
        return;
    }
    CarregaImagemCampo(DM->qrempresas.record(), QStringLiteral("LOGO"), logoempresa);
}

void TFanalize::expandirImagem()
{
    // The action's check mark has already toggled.
    GravaIniTexto(SecaoImagem, ArquivoIni, QStringLiteral("EXPANDIR"),
                  MenuItem1->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    // Applies the new check state at once, matching what was just saved.
    logoempresa->setScaledContents(MenuItem1->isChecked());
}

void TFanalize::limparImagem()
{
    // Forgets the file choice in the ini and on screen, then shows the company logo instead.
    GravaIniTexto(SecaoImagem, ArquivoIni, QStringLiteral("IMAGEM"), QString());
    m_arquivoImagem.clear();
    logoempresa->clear();
    carregarLogo();
}

void TFanalize::selecionarImagem()
{
    const QString arquivo = Environment::instance().openFileName(
        this, QStringLiteral("Selecionar Imagem"), QString(),
        QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif);;Todos os arquivos (*)"));
    // A cancelled dialog returns an empty name and changes nothing.
    if (arquivo.isEmpty())
        return;
    // The file name is saved even if loading then fails. The label keeps its previous picture, and
    // the next opening falls back to the logo.
    GravaIniTexto(SecaoImagem, ArquivoIni, QStringLiteral("IMAGEM"), arquivo);
    m_arquivoImagem = arquivo;
    QPixmap figura;
    if (figura.load(arquivo))
        logoempresa->setPixmap(figura);
}
