/*
 * A cash-desk page that shows the working day's money balances, closing figures and ticket
 * purchases above the list of account entries, and opens the posting dialogs. batualizarClick
 * reads the figures and the list and writes the bold labels, which are found by name through
 * m_figuras. A half-second timer keeps the quote label in step with the parameters record. The
 * buttons and the F2–F6 actions share the same slots. Most dialogs reopen after each save and are
 * placed near the "Fechamentos" block by posicionarDialogo. The grid's "Apagar" entry deletes the
 * current entry and refreshes the page.
 */
#include "postings/ufrentecaixa.h"

#include "data/udm.h"
#include "data/ucontaapagados.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "postings/ucotacao.h"
#include "postings/ucotacaomedia.h"
#include "postings/ufrentecaixaregras.h"
#include "postings/ulancamentocaixa.h"
#include "postings/ulancclientes.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>

TFfrentecaixa::TFfrentecaixa(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ffrentecaixa"));
    setWindowTitle(QStringLiteral("Frente de Caixa"));
    // The dataset must exist before buildLayout, which binds the grid to it.
    sqlconta = new MemoryDataset(this);
    buildLayout();

    connect(batualizar, &QPushButton::clicked, this, &TFfrentecaixa::batualizarClick);
    connect(btickets, &QPushButton::clicked, this, &TFfrentecaixa::bticketsClick);
    connect(blancamento, &QPushButton::clicked, this, &TFfrentecaixa::blancamentoClick);
    connect(bmediafechamento, &QPushButton::clicked, this,
            &TFfrentecaixa::bmediafechamentoClick);
    connect(blancamentocofre, &QPushButton::clicked, this,
            &TFfrentecaixa::blancamentocofreClick);
    connect(blancamentoouro, &QPushButton::clicked, this, &TFfrentecaixa::blancamentoouroClick);
    connect(bcotacao, &QPushButton::clicked, this, &TFfrentecaixa::bcotacaoClick);
    connect(bsair, &QPushButton::clicked, this, &QWidget::close);
    connect(MenuItem1, &QAction::triggered, this, &TFfrentecaixa::deletaconta);

    // The quote follows the parameters record whoever changed it (the parameters form too).
    auto *cotacao = new QTimer(this);
    // The quote label is polled every 500 ms. rcotacaoChange only writes when the text differs, so
    // an unchanged quote costs no repaint.
    cotacao->setInterval(500);
    connect(cotacao, &QTimer::timeout, this, &TFfrentecaixa::rcotacaoChange);
    cotacao->start();
}

// Each figure starts at "0,00" and is registered under its object name. figura() looks labels up
// by that name, so the names used in buildLayout must be the ones TextosFigurasCaixa returns.
QLabel *TFfrentecaixa::criarFigura(const QString &nome)
{
    auto *l = new QLabel(QStringLiteral("0,00"), this);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(120);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    m_figuras.insert(nome, l);
    return l;
}

QPushButton *TFfrentecaixa::criarBotao(const QString &nome, const QString &texto)
{
    auto *b = new QPushButton(texto, this);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

void TFfrentecaixa::buildLayout()
{
    batualizar = criarBotao(QStringLiteral("batualizar"), QStringLiteral("Atualizar"));
    btickets = criarBotao(QStringLiteral("btickets"), QStringLiteral("F2 - Lanc.Tickets  "));
    blancamento = criarBotao(QStringLiteral("blancamento"), QStringLiteral("F3 - Lanc.Cliente  "));
    bmediafechamento =
        criarBotao(QStringLiteral("bmediafechamento"), QStringLiteral("F4 - Média Fech.  "));
    blancamentocofre =
        criarBotao(QStringLiteral("blancamentocofre"), QStringLiteral("F5 - Lanc.Cofre    "));
    blancamentoouro =
        criarBotao(QStringLiteral("blancamentoouro"), QStringLiteral("F6 - Lanc. Ouro    "));
    bcotacao = criarBotao(QStringLiteral("bcotacao"), QStringLiteral("..."));
    bcotacao->setMaximumWidth(32);
    bsair = criarBotao(QStringLiteral("bsair"), QStringLiteral("&Sair"));

    // Three blocks of figures: the money balances, the closings, the ticket purchases.
    const auto bloco = [this](const QString &titulo,
                              const QList<QPair<QString, QString>> &linhas,
                              QWidget *aoLadoDaCotacao = nullptr) {
        // Each block has a title row across three columns, then one label and one figure per row.
        // Only the lbcotacao row gets the extra widget in the third column. The stretch after the
        // last row keeps the rows at the top.
        auto *quadro = new QFrame(this);
        quadro->setFrameShape(QFrame::StyledPanel);
        auto *g = new QGridLayout(quadro);
        auto *t = new QLabel(QStringLiteral("<b>%1</b>").arg(titulo), quadro);
        g->addWidget(t, 0, 0, 1, 3);
        int linha = 1;
        for (const auto &[rotulo, nome] : linhas) {
            g->addWidget(new QLabel(rotulo, quadro), linha, 0);
            g->addWidget(criarFigura(nome), linha, 1);
            if (nome == QLatin1String("lbcotacao") && aoLadoDaCotacao)
                g->addWidget(aoLadoDaCotacao, linha, 2);
            ++linha;
        }
        g->setRowStretch(linha, 1);
        g->setColumnStretch(1, 1);
        return quadro;
    };
    auto *figuras = new QHBoxLayout;
    figuras->addWidget(bloco(QStringLiteral("Caixa"),
                             {{QStringLiteral("Saldo Anterior:"), QStringLiteral("lbsaldoanterior")},
                              {QStringLiteral("Débitos:"), QStringLiteral("lbdebitos")},
                              {QStringLiteral("Créditos:"), QStringLiteral("lbcreditos")},
                              {QStringLiteral("Saldo:"), QStringLiteral("lbsaldo")}}));
    // Kept because posicionarDialogo places the dialogs relative to this block.
    m_fechamentos =
        bloco(QStringLiteral("Fechamentos"),
              {{QStringLiteral("Cotação:"), QStringLiteral("lbcotacao")},
               {QStringLiteral("Valor Fechado:"), QStringLiteral("lbvalorfechado")},
               {QStringLiteral("Fino Fechado:"), QStringLiteral("lbfinofechado")}},
              bcotacao);
    m_fechamentos->setObjectName(QStringLiteral("Fechamentos"));
    figuras->addWidget(m_fechamentos);
    figuras->addWidget(bloco(QStringLiteral("Tickets"),
                             {{QStringLiteral("Comp. dia Fino:"), QStringLiteral("lbcomprado")},
                              {QStringLiteral("Comp. dia Bruto:"), QStringLiteral("lbcompradobruto")},
                              {QStringLiteral("Teor Médio:"), QStringLiteral("lbteormedio")},
                              {QStringLiteral("Valor Gasto:"), QStringLiteral("lbvalorgasto")},
                              {QStringLiteral("Média Grama:"), QStringLiteral("lbmediagrama")},
                              {QStringLiteral("Retenção:"), QStringLiteral("lbretencao")}}));

    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {btickets, blancamento, bmediafechamento, blancamentocofre,
                           blancamentoouro})
        botoes->addWidget(b);
    botoes->addStretch(1);
    botoes->addWidget(batualizar);
    botoes->addWidget(bsair);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(sqlconta);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->addColumn(QStringLiteral("TIPO1"), QStringLiteral(" "), 20);
    DBGrid1->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"), 64);
    DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("Destino"), 200);
    DBGrid1->addColumn(QStringLiteral("HISTORICO"), QStringLiteral("Histórico"), 200);
    DBGrid1->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 96, 1);
    DBGrid1->addColumn(QStringLiteral("MIL"), QStringLiteral("Mil"), 96, 1);
    DBGrid1->addColumn(QStringLiteral("FINO"), QStringLiteral("Fino"), 80, 1);
    DBGrid1->addColumn(QStringLiteral("BRUTO"), QStringLiteral("Bruto"), 80, 1);
    DBGrid1->addColumn(QStringLiteral("TEOR"), QStringLiteral("Teor"), 80, 1);
    DBGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 128);
    // The grid's menu is reused, and deletion acts on the grid's current row.
    QMenu *menuGrid = DBGrid1->popupMenu();
    menuGrid->clear(); // the list's one entry
    MenuItem1 = menuGrid->addAction(QStringLiteral("Apagar"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));

    // The panel's menu carries the F-keys, which work anywhere on this page only.
    PopupMenu1 = new QMenu(QStringLiteral("Lançamentos"), this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char *nome, const QString &texto, Qt::Key tecla,
                             void (TFfrentecaixa::*operacao)()) {
        QAction *a = PopupMenu1->addAction(texto);
        a->setObjectName(QLatin1String(nome));
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, operacao);
        addAction(a);
    };
    item("F2Tickets", QStringLiteral("F2 - Tickets"), Qt::Key_F2, &TFfrentecaixa::bticketsClick);
    item("F3Lancamentos", QStringLiteral("F3 - Lançamentos"), Qt::Key_F3,
         &TFfrentecaixa::blancamentoClick);
    item("F4Media", QStringLiteral("F4 - Média de fechamentos"), Qt::Key_F4,
         &TFfrentecaixa::bmediafechamentoClick);
    item("F5Cofre", QStringLiteral("F5 - Laçamento cofre"), Qt::Key_F5,
         &TFfrentecaixa::blancamentocofreClick);
    item("F6Ouro", QStringLiteral("F6 - Lançamento ouro"), Qt::Key_F6,
         &TFfrentecaixa::blancamentoouroClick);
    // A right click on the panel, outside the grid, opens the F-key menu at the cursor.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(figuras);
    layout->addLayout(botoes);
    layout->addWidget(DBGrid1, 1);
}

void TFfrentecaixa::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows that come from the window system, such as restoring a minimised window, neither move
    // the focus nor reload.
    if (event->spontaneous())
        return;
    // The F-keys belong to the page's own widgets: the keyboard comes in with the page, or
    // nothing would answer them until a click into the panel.
    if (!isAncestorOf(QApplication::focusWidget()))
        DBGrid1->setFocus();
    // The list is loaded only while still closed, so later shows keep what is on screen.
    if (!sqlconta->isOpen())
        batualizarClick(); // FormShow: the first time the page shows
}

void TFfrentecaixa::rcotacaoChange()
{
    // Reads 0 when the data module is missing or the parameters are closed, so the timer can run
    // before the database is ready.
    const double cotacao =
        DM && DM->qrParametros.isOpen()
            ? DM->qrParametros.asFloat(QStringLiteral("PRECO_FECHAMENTO"))
            : 0.0;
    const QString texto = TextoCotacaoCaixa(cotacao);
    QLabel *l = figura(QStringLiteral("lbcotacao"));
    if (l->text() != texto)
        l->setText(texto);
}

void TFfrentecaixa::batualizarClick()
{
    // Everything is read first: a failure leaves the panel as it was, never half refreshed.
    const QDate data = DataLancamento;
    // The figures are read before the list is touched. An exception from LerFigurasCaixa leaves
    // the labels and the list as they were and goes to the caller.
    const FigurasCaixa figuras = LerFigurasCaixa(data);
    const CondicaoSql lista = SqlListaCaixa(FiltroCaixaParametros(), data);
    sqlconta->close();
    if (!sqlconta->open(DM->Con, lista.texto, lista.parametros))
        throw DatabaseError(sqlconta->lastError());
    // Applied after every open, since each open yields fresh fields.
    FormataCamposValor(sqlconta); // sqlcontaAfterOpen
    // Labels are only written once the list has opened.
    for (const TextoFigura &t : TextosFigurasCaixa(figuras))
        figura(t.nome)->setText(t.texto);
    rcotacaoChange();
}

// Sizes the dialog to its contents, then picks a spot on the panel's screen. Nothing is moved when
// there is no screen or the figures block is hidden. Example: a framed 400×300 dialog counts as
// 412×340 and is centred on the panel, 8 px below the grid's top. With the grid top at 500 that
// gives a top of 508 and a bottom of 847, which fits a screen ending at 1079. With the grid top at
// 800 the bottom would be 1147, so the dialog goes 8 px below the figures block.
void TFfrentecaixa::posicionarDialogo(QDialog *dialogo) const
{
    dialogo->adjustSize();
    const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela || !m_fechamentos->isVisible())
        return;
    const QRect livre = tela->availableGeometry();
    const QRect figuras(m_fechamentos->mapToGlobal(QPoint(0, 0)), m_fechamentos->size());
    // A window manager's frame around a framed dialog (none around the borderless ones).
    const bool moldura = !dialogo->windowFlags().testFlag(Qt::FramelessWindowHint);
    const QSize tamanho = dialogo->size() + (moldura ? QSize(12, 40) : QSize(2, 2));
    const QPoint meio = mapToGlobal(QPoint(width() / 2, 0));
    const int margem = 8;
    // Over the list, the buttons left in sight too; else just below the figures.
    QRect alvo(QPoint(meio.x() - tamanho.width() / 2,
                      DBGrid1->mapToGlobal(QPoint(0, 0)).y() + margem),
               tamanho);
    if (alvo.bottom() > livre.bottom())
        alvo.moveTop(figuras.bottom() + margem);
    if (alvo.bottom() > livre.bottom()) {
        // No room below: beside the block, on the side with more room, as high as it fits.
        const int direita = livre.right() - figuras.right();
        const int esquerda = figuras.left() - livre.left();
        alvo.moveLeft(direita >= esquerda ? figuras.right() + margem
                                          : figuras.left() - margem - tamanho.width());
        alvo.moveTop(std::max(livre.top(), std::min(figuras.top(), livre.bottom() -
                                                                       tamanho.height())));
    }
    // std::max keeps the upper bound at or above the lower one when the dialog is larger than the
    // screen, as std::clamp requires. The dialog then sits at the top-left of the free area.
    alvo.moveLeft(std::clamp(alvo.left(), livre.left(),
                             std::max(livre.left(), livre.right() - tamanho.width())));
    alvo.moveTop(std::clamp(alvo.top(), livre.top(),
                            std::max(livre.top(), livre.bottom() - tamanho.height())));
    dialogo->move(alvo.topLeft());
}

void TFfrentecaixa::bticketsClick()
{
    // A fresh form is made for each round and destroyed before the refresh. The panel refreshes
    // after every close, and the form reopens only while it returns Gravado.
    for (;;) {
        std::unique_ptr<TFlanctickets> f(new TFlanctickets(this));
        posicionarDialogo(f.get());
        const int resultado = Environment::instance().execDialog(f.get());
        f.reset();
        batualizarClick();
        if (resultado != TFLancamentoCaixa::Gravado)
            break;
    }
}

void TFfrentecaixa::blancamentoClick()
{
    // The form's Tag carries the outcome. It starts at 1; any value above 0 refreshes the panel,
    // and 2 opens a new form. This form is not positioned.
    for (;;) {
        std::unique_ptr<TFlancClientes> f(new TFlancClientes(this));
        f->setWindowTitle(QStringLiteral("Lancamento de Clientes"));
        f->tipo3 = QStringLiteral("C");
        f->tipo4 = QStringLiteral("C");
        f->Tag = 1;
        Environment::instance().execDialog(f.get());
        const int tag = f->Tag;
        f.reset();
        if (tag > 0)
            batualizarClick();
        if (tag != 2)
            break;
    }
}

void TFfrentecaixa::blancamentocofreClick()
{
    // Reopens a new form after each Gravado result and stops at any other result.
    for (;;) {
        std::unique_ptr<TFlanccofre> f(new TFlanccofre(this));
        posicionarDialogo(f.get());
        if (Environment::instance().execDialog(f.get()) != TFLancamentoCaixa::Gravado)
            break;
    }
}

void TFfrentecaixa::blancamentoouroClick()
{
    for (;;) {
        std::unique_ptr<TFlancouro> f(new TFlancouro(this));
        posicionarDialogo(f.get());
        if (Environment::instance().execDialog(f.get()) != TFLancamentoCaixa::Gravado)
            break;
    }
}

void TFfrentecaixa::bcotacaoClick()
{
    // The quote label is updated as soon as the dialog closes, without waiting for the timer.
    std::unique_ptr<TFCotacao> f(new TFCotacao(this));
    Environment::instance().execDialog(f.get());
    f.reset();
    rcotacaoChange();
}

void TFfrentecaixa::bmediafechamentoClick()
{
    try {
        // Everything is computed and asked before the one save.
        double preco = 0;
        bool gravar = true;
        // Answering no saves the day's average from CotacaoMediaDia directly. Answering yes shows
        // the averages read for the day, and the price in emedia is saved only if the dialog
        // leaves Tag at 1.
        if (!Confirma(QStringLiteral("Considera saldo anterior"), QStringLiteral("Atenção"))) {
            preco = CotacaoMediaDia(DataLancamento);
        } else {
            const CotacaoMedia media = LerCotacaoMedia(DataLancamento);
            std::unique_ptr<TFcotacaomedia> Fcotacaomedia(new TFcotacaomedia(this));
            Fcotacaomedia->preencher(media);
            Fcotacaomedia->Tag = 0;
            Environment::instance().execDialog(Fcotacaomedia.get());
            gravar = Fcotacaomedia->Tag == 1;
            preco = Fcotacaomedia->emedia->value();
        }
        if (gravar)
            GravarPrecoFechamento(preco);
    } catch (const DatabaseError &e) {
        // Errors are rethrown with an "Erro: " prefix; a database error keeps its SQL code. The
        // quote label is only refreshed when nothing was thrown.
        throw DatabaseError(QStringLiteral("Erro: ") + e.message(), e.sqlCode());
    } catch (const std::exception &e) {
        throw std::runtime_error((QStringLiteral("Erro: ") + QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    rcotacaoChange();
}

void TFfrentecaixa::deletaconta()
{
    // Without permission only a notice is shown. With permission, a row must be current for
    // anything to be deleted.
    if (!LiberaDelecaoLancamento) {
        Aviso(QStringLiteral("Usuário sem permissão para deleção"),
              QStringLiteral("Acesso Negado"));
    } else if (sqlconta->isOpen() && sqlconta->currentRow() >= 0) {
        // IDCONTA is trimmed before use. The panel is refreshed so the balances match the list
        // again.
        const QString id = sqlconta->fieldValue(QStringLiteral("IDCONTA")).toString().trimmed();
        ExcluirLancamentoConta(id); // archives it and its transfer pair, with the audit
        batualizarClick();
    }
    // The grid gets the focus whenever the list has rows, including after a refused deletion.
    if (sqlconta->isOpen() && !sqlconta->isEmpty())
        DBGrid1->setFocus();
}
