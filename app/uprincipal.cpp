/*
 * Builds the main window and routes its commands. Each model action becomes one QAction, shown as
 * a ribbon button and through proxy entries of two menu bars, and every trigger reaches
 * executarAcao by name. executarAcao dispatches to the page, modal or plain handler bound by
 * ligarPagina, ligarModal or ligarAcao. Pages open as tabs of the work area, one copy each, or in
 * their own dialog when a modal window covers the main window. Menus_usuario computes the rights
 * state and AplicarMenusUsuario applies it by index, which relies on the ribbon and bars being
 * built in the model's order. Timer2 refreshes the working date and the status bar.
 */
#include "app/uprincipal.h"

#include "app/uaplicacao.h"

#include "app/ubarrastatus.h"
#include "app/ufocusmanager.h"
#include "data/uauditoria.h"
#include "data/uconflocais.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/env/environment.h"
#include "platform/widgets/actionproxy.h"
#include "platform/widgets/ribbonbar.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/tabbedworkarea.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

// The resource initialiser must be called from the global namespace.
static void iniciarRecursos()
{
    Q_INIT_RESOURCE(icons);
}

namespace
{

// Highlight colour handed to the focus manager.
const QColor CorRealce(0xFF, 0xFF, 0xA8); // pale yellow
// Widths in pixels of the six status-bar panels; the index is the panel number used by
// AtualizarBarraStatus and setTextoPainelStatus.
const int LargurasPaineis[] = {70, 120, 150, 300, 70, 160};

// Both sizes come from the compiled-in resources. An empty name gives a null icon, so the action
// shows no image.
QIcon icone(const QString &nome)
{
    QIcon icon;
    if (nome.isEmpty())
        return icon;
    icon.addFile(QStringLiteral(":/icons/16/%1.png").arg(nome), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/32/%1.png").arg(nome), QSize(32, 32));
    return icon;
}

} // namespace

TFprincipal::TFprincipal(QWidget *parent) : QMainWindow(parent)
{
    // Runs first so that the ":/icons" paths used by criarAcoes and the menus resolve.
    iniciarRecursos();
    setObjectName(QStringLiteral("Fprincipal"));
    setWindowTitle(QStringLiteral("Veltrano (Controle de Compra de Ouro) Versão : ") +
                   QStringLiteral(VELTRANOSIS_VERSION));
    resize(1100, 720); // when it leaves the maximised state
    setWindowState(windowState() | Qt::WindowMaximized);
    FocusManager = new TFocusManager(this, CorRealce);
    // criarAcoes must run before buildLayout, because the ribbon and the menu bars look actions up
    // by name and a name not yet created gives a null action.
    criarAcoes();
    buildLayout();

    // The interval is set but the timer is not started here; Timer2Timer restarts it after each
    // tick.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TFprincipal::Timer2Timer);
    // pageClosed feeds paginaFechada, which shows the page's action again.
    connect(TDINoteBook1, &TabbedWorkArea::pageClosed, this, &TFprincipal::paginaFechada);

    ligarFormularios();
    // Only the first main window becomes the global Fprincipal and the action target; the
    // destructor clears them only while they still point at this window.
    if (!Fprincipal)
        Fprincipal = this;
    if (!MainWindowActions::instance())
        MainWindowActions::setInstance(this);
}

TFprincipal::~TFprincipal()
{
    if (Fprincipal == this)
        Fprincipal = nullptr;
    if (MainWindowActions::instance() == this)
        MainWindowActions::setInstance(nullptr);
}

void TFprincipal::criarAcoes()
{
    // Each action is owned by the window and found through m_acaoPorNome; with a duplicate name
    // the map keeps the later action. Each lambda captures the name by value.
    for (const AcaoMenu &def : ModeloMenuPrincipal().acoes) {
        auto *action = new QAction(icone(def.icone), def.caption, this);
        action->setObjectName(def.nome);
        action->setProperty("tag", def.tag);
        action->setVisible(def.visivel);
        const QString nome = def.nome;
        connect(action, &QAction::triggered, this, [this, nome] { executarAcao(nome); });
        m_acoes << action;
        m_acaoPorNome.insert(def.nome, action);
    }
}

void TFprincipal::buildLayout()
{
    // montarMenus must precede montarMenuPaginas, which adds to MainMenu2, and TDINoteBook1 must
    // also exist by then.
    montarMenus();
    auto *menus = new QWidget(this);
    auto *menusLayout = new QVBoxLayout(menus);
    menusLayout->setContentsMargins(0, 0, 0, 0);
    menusLayout->setSpacing(0);
    // Both bars sit stacked in the menu widget; AplicarMenusUsuario shows one set per mode.
    menusLayout->addWidget(MainMenu1);
    menusLayout->addWidget(MainMenu2);
    setMenuWidget(menus);

    RibbonMenu = new RibbonBar(this);
    RibbonMenu->setObjectName(QStringLiteral("RibbonMenu"));
    montarRibbon();

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setStyleSheet(
        QStringLiteral("QFrame#Panel2 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 #f3f6fa, stop:1 #dfe6ef); border-bottom: 1px solid #b9c4d2; }"));
    lblEmpresa = new QLabel(Panel2);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    QFont fonteEmpresa = lblEmpresa->font();
    fonteEmpresa.setPointSize(fonteEmpresa.pointSize() + 3);
    fonteEmpresa.setBold(true);
    lblEmpresa->setFont(fonteEmpresa);
    lblEmpresa->setStyleSheet(QStringLiteral("color: #1f3a5f; background: transparent;"));
    auto *faixa = new QHBoxLayout(Panel2);
    faixa->setContentsMargins(10, 4, 10, 4);
    faixa->addWidget(lblEmpresa);

    TDINoteBook1 = new TabbedWorkArea(this);
    TDINoteBook1->setObjectName(QStringLiteral("TDINoteBook1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet1->setAutoFillBackground(true);
    QPalette branco = TabSheet1->palette();
    branco.setColor(QPalette::Window, Qt::white);
    TabSheet1->setPalette(branco);
    logoempresa = new QLabel(TabSheet1);
    logoempresa->setObjectName(QStringLiteral("logoempresa"));
    logoempresa->setAlignment(Qt::AlignCenter);
    auto *inicio = new QVBoxLayout(TabSheet1);
    inicio->addWidget(logoempresa);
    // The fixed start page holds the company logo set by setLogoEmpresa.
    TDINoteBook1->setFixedPage(TabSheet1, QStringLiteral("Inicio"));
    montarMenuPaginas();

    auto *central = new QWidget(this);
    auto *coluna = new QVBoxLayout(central);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(RibbonMenu);
    coluna->addWidget(Panel2);
    coluna->addWidget(TDINoteBook1, 1);
    setCentralWidget(central);

    QStatusBar *barra = statusBar();
    barra->setObjectName(QStringLiteral("StatusBar1"));
    barra->setSizeGripEnabled(false);
    for (int i = 0; i < int(std::size(LargurasPaineis)); ++i) {
        auto *painel = new QLabel(barra);
        painel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        painel->setFixedWidth(LargurasPaineis[i]);
        painel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        painel->setContentsMargins(3, 0, 3, 0);
        // Panel 1 is centred. Panel 0 keeps the fixed "Usuário:" caption, and panels 2 to 5 are
        // filled by AtualizarBarraStatus.
        if (i == 1)
            painel->setAlignment(Qt::AlignCenter);
        barra->addWidget(painel);
        m_paineisStatus << painel;
    }
    m_paineisStatus[0]->setText(QStringLiteral("Usuário:"));

    // The ribbon shows until the user's rights choose otherwise.
    MainMenu1->hide();
}

void TFprincipal::montarRibbon()
{
    const ModeloMenu &modelo = ModeloMenuPrincipal();
    // Tabs, panes and buttons are added in the model's order, the order CalcularMenusUsuario uses
    // for its visibility lists.
    for (const AbaRibbon &aba : modelo.ribbon) {
        RibbonTab *tab = RibbonMenu->addTab(aba.caption);
        for (const PainelRibbon &painel : aba.paineis) {
            RibbonPane *pane = tab->addPane(painel.caption);
            for (const BotaoRibbon &botao : painel.botoes) {
                if (!botao.dropDown()) {
                    // The button shows the shared QAction, so enabling or disabling that action
                    // changes the button too.
                    pane->addButton(acao(botao.acao));
                    continue;
                }
                auto *menu = new QMenu(this);
                menu->setObjectName(QStringLiteral("PopupLiberacoes"));
                for (const QString &item : botao.itensMenu)
                    menu->addAction(acao(item));
                // PopupLiberacoes ends up holding the last dropdown menu built.
                PopupLiberacoes = menu;
                RibbonButton *button =
                    pane->addDropDownButton(botao.caption, icone(botao.icone), menu);
                button->setProperty("tag", botao.tag);
                button->setVisible(botao.visivel);
            }
        }
    }
}

QMenuBar *TFprincipal::montarMenuBar(const QList<MenuTopo> &menus, const QString &nome,
                                     QList<QList<ActionProxy *>> *itens)
{
    auto *barra = new QMenuBar(this);
    barra->setObjectName(nome);
    // Not native, so the bar stays inside the window's menu widget.
    barra->setNativeMenuBar(false);
    for (const MenuTopo &topo : menus) {
        QMenu *menu = barra->addMenu(topo.caption);
        QList<ActionProxy *> entradas;
        for (const ItemMenu &item : topo.itens) {
            QAction *origem = nullptr;
            if (item.acao.isEmpty()) {
                // "Dados Servidor" has its own handler and no action of the list.
                origem = new QAction(item.caption, this);
                origem->setIcon(icone(QStringLiteral("network-server")));
                connect(origem, &QAction::triggered, this, &TFprincipal::MenuItem20Click);
            } else if (itens == &m_itensArquivo && item.acao == QLatin1String("actSair")) {
                // Beside the ribbon, "Sair" closes the window, which ends the program.
                origem = new QAction(icone(QStringLiteral("system-log-out")),
                                     QStringLiteral("Sair"), this);
                // This closes through closeEvent, with no confirmation, unlike actSairExecute.
                connect(origem, &QAction::triggered, this, &QWidget::close);
            } else {
                origem = acao(item.acao);
            }
            // entradas keeps the proxies in item order, so m_itensClassico[m][i] lines up with
            // EstadoMenus::itemVisivel[m][i].
            auto *entrada = new ActionProxy(origem, menu);
            // The object name falls back to the action name; itemMenuClassico searches by it.
            entrada->setObjectName(item.nome.isEmpty() ? item.acao : item.nome);
            entrada->setProperty("tag", item.tag);
            menu->addAction(entrada);
            entradas << entrada;
        }
        itens->append(entradas);
    }
    return barra;
}

void TFprincipal::montarMenus()
{
    const ModeloMenu &modelo = ModeloMenuPrincipal();
    MainMenu1 = montarMenuBar(modelo.menuClassico, QStringLiteral("MainMenu1"), &m_itensClassico);
    MainMenu2 = montarMenuBar(modelo.menuArquivo, QStringLiteral("MainMenu2"), &m_itensArquivo);
}

void TFprincipal::montarMenuPaginas()
{
    // Beside the ribbon the work area adds its page commands to the window's menu.
    MainMenu2->addMenu(TDINoteBook1->createPageMenu(QStringLiteral("Janelas"), MainMenu2));
}

QAction *TFprincipal::acao(const QString &nome) const
{
    return m_acaoPorNome.value(nome);
}

bool TFprincipal::acaoHabilitada(const QString &nome) const
{
    // A name never set by AplicarMenusUsuario or paginaFechada reads as enabled.
    return m_habilitadas.value(nome, true);
}

void TFprincipal::triggerAction(const QString &name)
{
    if (QAction *action = acao(name))
        action->trigger();
}

QString TFprincipal::actionText(const QString &name) const
{
    const QAction *action = acao(name);
    return action ? action->text() : QString();
}

void TFprincipal::restyleMenus()
{
    RibbonMenu->setRibbonStyle(StyleRibbon);
}

QWidget *TFprincipal::paginaDaAcao(const QString &acao) const
{
    QWidget *form = m_paginas.value(acao);
    // The stored form may be null or deleted; the work area answers whether it still holds it.
    return TDINoteBook1->findPage(form);
}

ActionProxy *TFprincipal::itemMenuClassico(const QString &nome) const
{
    for (const QList<ActionProxy *> &menu : m_itensClassico) {
        for (ActionProxy *item : menu) {
            if (item->objectName() == nome)
                return item;
        }
    }
    return nullptr;
}

RibbonButton *TFprincipal::botaoRibbon(int aba, int painel, int botao) const
{
    return RibbonMenu->tabs().value(aba)->panes().value(painel)->buttons().value(botao);
}

void TFprincipal::ligarPagina(const QString &acao, FabricaPagina fabrica)
{
    // Each binding replaces any earlier one for the same action and sets one of the three
    // callables; executarAcao tests them in the order page, modal, plain.
    m_ligacoes[acao] = Ligacao{std::move(fabrica), {}, {}};
}

void TFprincipal::ligarModal(const QString &acao, FabricaModal fabrica)
{
    m_ligacoes[acao] = Ligacao{{}, std::move(fabrica), {}};
}

void TFprincipal::ligarAcao(const QString &acao, std::function<void()> executar)
{
    m_ligacoes[acao] = Ligacao{{}, {}, std::move(executar)};
}

void TFprincipal::executarAcao(const QString &nome)
{
    // actSair never reaches the bindings.
    if (nome == QLatin1String("actSair")) {
        actSairExecute();
        return;
    }
    // The one handler that checks again: sequences belong to the administrator.
    if (nome == QLatin1String("actK005") && NomeUsuario != QLatin1String("ADMIN")) {
        Aviso(QStringLiteral("Usuário não e administrador."), QStringLiteral("Atenção"));
        return;
    }
    const auto ligacao = m_ligacoes.constFind(nome);
    // An action with no binding does nothing.
    if (ligacao == m_ligacoes.constEnd())
        return;
    if (ligacao->pagina) {
        // The registries record the access before their page opens.
        const AcaoMenu *def = ModeloMenuPrincipal().acao(nome);
        if (def && !def->textoAuditoria.isEmpty())
            GravarAuditoria(def->textoAuditoria, def->tabelaAuditoria, QStringLiteral("ACESSO"));
        abrirPagina(nome, ligacao->pagina);
    } else if (ligacao->modal) {
        // The form lives only until execDialog returns, when unique_ptr deletes it; a factory that
        // answers null opens nothing.
        std::unique_ptr<QDialog> form(ligacao->modal(this));
        if (form)
            Environment::instance().execDialog(form.get());
    } else if (ligacao->executar) {
        ligacao->executar();
    }
}

void TFprincipal::executarAcaoDireta(const QString &nome)
{
    const auto ligacao = m_ligacoes.constFind(nome);
    QWidget *naFrente = QApplication::activeModalWidget();
    // A modal binding with a modal window in front opens over that window. A page binding while
    // the main window is covered or hidden opens in its own dialog. Everything else, including a
    // modal binding with nothing in front, takes executarAcao's path.
    if (ligacao != m_ligacoes.constEnd() && ligacao->modal && naFrente) {
        // Owned by the window in front, so it opens over it: owned by the main window it
        // would open behind a full-screen window and, modal, leave nothing to click.
        std::unique_ptr<QDialog> form(ligacao->modal(naFrente));
        if (form)
            Environment::instance().execDialog(form.get());
        return;
    }
    const bool encoberta = naFrente || !isVisible();
    if (ligacao == m_ligacoes.constEnd() || !ligacao->pagina || !encoberta) {
        executarAcao(nome);
        return;
    }
    const AcaoMenu *def = ModeloMenuPrincipal().acao(nome);
    if (def && !def->textoAuditoria.isEmpty())
        GravarAuditoria(def->textoAuditoria, def->tabelaAuditoria, QStringLiteral("ACESSO"));
    abrirPaginaEmJanela(nome, ligacao->pagina);
}

namespace
{

// Closes the window around a page form when the form closes itself.
class FechaJanelaDaPagina : public QObject
{
public:
    // Parented to the dialog, so it is destroyed with it.
    FechaJanelaDaPagina(QWidget *form, QDialog *janela) : QObject(janela), m_janela(janela)
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // accept ends the dialog's exec, so a form closing itself also ends abrirPaginaEmJanela.
        if (event->type() == QEvent::Close)
            m_janela->accept();
        // The base filter lets the close event go on to the form.
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog *m_janela; // the parent
};

} // namespace

void TFprincipal::abrirPaginaEmJanela(const QString &nome, const FabricaPagina &fabrica)
{
    QWidget *dono = QApplication::activeModalWidget();
    // The dialog lives on the stack, so it is destroyed after execDialog returns and takes the
    // form with it. Nothing records the form, so unlike abrirPagina the action stays visible.
    QDialog janela(dono ? dono : this);
    janela.setObjectName(QStringLiteral("JanelaPagina_") + nome);
    QWidget *form = fabrica();
    if (!form)
        return;
    janela.setWindowTitle(form->windowTitle());
    auto *layout = new QVBoxLayout(&janela);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form); // the window owns and frees it
    new FechaJanelaDaPagina(form, &janela);
    // The size is the form's size hint, at least 900 by 600, then bounded to the screen by
    // ScreenFit.
    janela.resize(ScreenFit::boundedSize(&janela, form->sizeHint().expandedTo(QSize(900, 600))));
    Environment::instance().execDialog(&janela);
}

void TFprincipal::abrirPagina(const QString &nome, const FabricaPagina &fabrica)
{
    // The QPointer turns null once the form is deleted, so a closed page is rebuilt by the factory
    // on the next open, while an open page is reused.
    QPointer<QWidget> &form = m_paginas[nome];
    if (!TDINoteBook1->findPage(form)) {
        form = fabrica();
        if (!form)
            return;
        // Lets paginaFechada find the action from the closing form.
        m_acaoDaPagina.insert(form, nome);
    }
    TDINoteBook1->openPage(form);
    // Hidden so that a second copy cannot be opened; the page's closing shows it again.
    acao(nome)->setVisible(false);
}

void TFprincipal::paginaFechada(QObject *form)
{
    // take removes the entry. An unknown form gives an empty name, which finds no action, so
    // nothing changes.
    const QString nome = m_acaoDaPagina.take(form);
    if (QAction *action = acao(nome)) {
        action->setVisible(true);
        // The action comes back enabled and is recorded as enabled, whatever its state was before
        // the page opened.
        action->setEnabled(true);
        m_habilitadas.insert(nome, true);
    }
}

void TFprincipal::Menus_usuario()
{
    QList<DireitoUsuario> direitos;
    // ADMIN skips the query. The read can throw DatabaseError before anything is applied.
    if (NomeUsuario != QLatin1String("ADMIN"))
        direitos = LerDireitosUsuario(DM->Con, CodUsuario);
    AplicarMenusUsuario(CalcularMenusUsuario(
        ModeloMenuPrincipal(), UtilizaMenuRibbon == QLatin1String("S"), NomeUsuario, direitos));
}

void TFprincipal::AplicarMenusUsuario(const EstadoMenus &estado)
{
    // Ribbon mode shows RibbonMenu and MainMenu2; classic mode shows MainMenu1 only.
    RibbonMenu->setVisible(estado.usarRibbon);
    RibbonMenu->setRibbonStyle(StyleRibbon);
    MainMenu2->setVisible(estado.usarRibbon);
    MainMenu1->setVisible(!estado.usarRibbon);

    // Only actions named in the state change; the others keep their current state.
    for (auto it = estado.acaoHabilitada.constBegin(); it != estado.acaoHabilitada.constEnd();
         ++it) {
        m_habilitadas.insert(it.key(), it.value());
        if (QAction *action = acao(it.key()))
            action->setEnabled(it.value());
    }
    const LiberacoesUsuario &l = estado.liberacoes;
    LiberaDelecaoLancamento = l.delecaoLancamento;
    LiberaAlteraDataLancamento = l.alteraDataLancamento;
    LiberaAlteraDataOps = l.alteraDataOps;
    LiberaDelecaoOps = l.delecaoOps;
    LiberaMilAbaixoMinimo = l.milAbaixoMinimo;
    LiberaContaSemLimite = l.contaSemLimite;
    LiberaConfidencialCliente = l.confidencialCliente;
    LiberaBloqueioBot = l.bloqueioBot;

    const QList<RibbonTab *> abas = RibbonMenu->tabs();
    // The walk goes by index, bounded at each level by both the state's lists and the built
    // widgets. An empty optional leaves the widget as built, and for ADMIN the lists are empty.
    for (int a = 0; a < estado.abaVisivel.size() && a < abas.size(); ++a) {
        const QList<RibbonPane *> paineis = abas[a]->panes();
        for (int p = 0; p < estado.painelVisivel[a].size() && p < paineis.size(); ++p) {
            const QList<RibbonButton *> botoes = paineis[p]->buttons();
            for (int b = 0; b < estado.botaoVisivel[a][p].size() && b < botoes.size(); ++b) {
                if (estado.botaoVisivel[a][p][b])
                    botoes[b]->setVisible(*estado.botaoVisivel[a][p][b]);
            }
            if (estado.painelVisivel[a][p])
                paineis[p]->setVisible(*estado.painelVisivel[a][p]);
        }
        if (estado.abaVisivel[a])
            RibbonMenu->setTabVisible(a, *estado.abaVisivel[a]);
    }
    // Classic items follow the same index rules through their proxies.
    for (int m = 0; m < estado.itemVisivel.size() && m < m_itensClassico.size(); ++m) {
        for (int i = 0; i < estado.itemVisivel[m].size() && i < m_itensClassico[m].size(); ++i) {
            if (estado.itemVisivel[m][i])
                m_itensClassico[m][i]->setEntryVisible(*estado.itemVisivel[m][i]);
        }
    }
}

void TFprincipal::AjustarItemAuditoria()
{
    // K004 is matched by object name, which is the item name or its action name; when no item
    // matches, nothing happens.
    if (ActionProxy *item = itemMenuClassico(QStringLiteral("K004")))
        item->setEntryVisible(AuditoriaUsuario == QLatin1String("S"));
}

void TFprincipal::AtualizarBarraStatus()
{
    const TextosBarraStatus textos =
        MontarBarraStatus(Environment::instance().now(), DataLancamento);
    // Panel 1 is set only through setTextoPainelStatus.
    m_paineisStatus[2]->setText(textos.saudacao);
    m_paineisStatus[3]->setText(textos.data);
    m_paineisStatus[4]->setText(textos.hora);
    m_paineisStatus[5]->setText(textos.dataLancamento);
}

QString TFprincipal::textoPainelStatus(int painel) const
{
    // value gives null for an index outside 0 to 5, so this answers an empty string and the setter
    // ignores it.
    return m_paineisStatus.value(painel) ? m_paineisStatus[painel]->text() : QString();
}

void TFprincipal::setTextoPainelStatus(int painel, const QString &texto)
{
    if (QLabel *label = m_paineisStatus.value(painel))
        label->setText(texto);
}

void TFprincipal::setNomeEmpresa(const QString &nome)
{
    lblEmpresa->setText(nome);
}

void TFprincipal::setLogoEmpresa(const QPixmap &logo)
{
    logoempresa->setPixmap(logo);
}

void TFprincipal::Timer2Timer()
{
    // Stopped while it works, so that ticks never overlap.
    Timer2->stop();
    // Uses the actL009 right as last applied, where a name never applied counts as allowed.
    DataLancamento = DataLancamentoAposTimer(NomeUsuario, acaoHabilitada(QStringLiteral("actL009")),
                                             DataLancamento, Environment::instance().today());
    AtualizarBarraStatus();
    // The timer restarts only after the work is done, so the next tick comes a full second after
    // this one ends.
    Timer2->start();
}

void TFprincipal::MenuItem20Click()
{
    // Without DM the message shows an empty host and database.
    const DatabaseLocation local = DM ? DM->location() : DatabaseLocation();
    Aviso(QStringLiteral("Servidor = ") + local.host + QStringLiteral(" : ") + local.database,
          QStringLiteral("Dados do sistema"));
}

void TFprincipal::actSairExecute()
{
    // Declining leaves everything running.
    if (!Confirma(QStringLiteral("Deseja sair o sistema"), QStringLiteral("Atenção")))
        return;
    Timer2->stop();
    QCoreApplication::quit();
}

void TFprincipal::closeEvent(QCloseEvent *event)
{
    Timer2->stop();
    // The program's own exit is recorded before the event loop is told to quit.
    MarcarSaidaPropria();
    event->accept();
    QCoreApplication::quit();
}
