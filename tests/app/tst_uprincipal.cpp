/*
 * Tests for the main window TFprincipal: the widgets it builds, and how per-user rights computed
 * by CalcularMenusUsuario from ModeloMenuPrincipal are applied through AplicarMenusUsuario to the
 * ribbon, the classic menus and the eight global release flags. It also covers pages and modal
 * forms wired to actions, the MainWindowActions singleton, exiting and the status bar clock. Most
 * tests build a fresh window, then apply menus, then act on actions found by object name.
 * TestEnvironment records messages and questions, answers dialogs through dialogHandler and
 * supplies the clock. Global session values are shared across tests, so init resets them before
 * each one.
 */
#include "app/uprincipal.h"
#include "data/uconflocais.h"
#include "data/ufuncoes.h"
#include "platform/env/mainwindowactions.h"
#include "platform/widgets/actionproxy.h"
#include "platform/widgets/ribbonbar.h"
#include "platform/widgets/tabbedworkarea.h"
#include "registries/umodelomenu.h"
#include "support/testenvironment.h"

#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

namespace
{

// Splits each "KEY=VALUE" line at its first '=': "C002=N" gives key "C002" and value "N". A line
// with no '=' gives the whole line as key and an empty value.
QList<DireitoUsuario> direitos(const QStringList &linhas)
{
    QList<DireitoUsuario> lista;
    for (const QString &linha : linhas)
        lista << DireitoUsuario{linha.section('=', 0, 0), linha.section('=', 1)};
    return lista;
}

// Reads the eight global release flags in this fixed order into a string of '1' and '0'. For
// example, "01000001" means only LiberaAlteraDataLancamento and LiberaBloqueioBot are set.
QString liberacoes()
{
    const bool flags[] = {LiberaDelecaoLancamento,   LiberaAlteraDataLancamento,
                          LiberaAlteraDataOps,       LiberaDelecaoOps,
                          LiberaMilAbaixoMinimo,     LiberaContaSemLimite,
                          LiberaConfidencialCliente, LiberaBloqueioBot};
    QString texto;
    for (bool flag : flags)
        texto += flag ? '1' : '0';
    return texto;
}

// Actions whose classic menu entries menusUsuario expects never to be visible, whatever rights the
// user has.
const QStringList DireitosOcultos = {"actL007", "actL008", "actL009", "actL010",
                                     "actL011", "actL012", "actL013"};

} // namespace

class TestUprincipal : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function, so globals changed by one test, such as
    // NomeUsuario or DataLancamento, do not leak into the next.
    void init()
    {
        NomeUsuario = QStringLiteral("MARIA");
        CodUsuario = QStringLiteral("2");
        UtilizaMenuRibbon = QStringLiteral("S");
        StyleRibbon = 0;
        DataLancamento = QDate();
    }

    // The window opens maximised; at 1100 × 720, the smallest screen it runs on, every caption
    // of every ribbon tab shows whole.
    void opensMaximisedWithWholeCaptions()
    {
        TFprincipal w;
        // The maximised state is checked straight after construction, before show or any menus are
        // applied.
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        // ADMIN in ribbon mode, so every tab and pane is shown and all captions are measured.
        w.AplicarMenusUsuario(CalcularMenusUsuario(ModeloMenuPrincipal(), true, "ADMIN", {}));
        // Leaving the maximised state first lets the resize to the smallest supported size take
        // effect.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1100, 720);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.width(), 1100);
        const QList<RibbonTab *> tabs = w.RibbonMenu->tabs();
        for (int t = 0; t < tabs.size(); ++t) {
            // Each tab is made current and events are processed so that its buttons get laid out
            // before they are measured.
            w.RibbonMenu->setCurrentIndex(t);
            QCoreApplication::processEvents();
            for (RibbonPane *pane : tabs[t]->panes()) {
                for (RibbonButton *button : pane->buttons()) {
                    if (button->isHidden())
                        continue;
                    // The button's right edge, mapped into window coordinates, must not pass the
                    // window width. The message names the caption.
                    QVERIFY2(button->mapTo(&w, QPoint(button->width(), 0)).x() <= w.width(),
                             qPrintable(button->caption()));
                    // Each line of a multi-line caption needs 6 pixels of spare room. A 60-pixel
                    // line needs a button at least 66 wide.
                    for (const QString &line : button->text().split('\n'))
                        QVERIFY2(button->fontMetrics().horizontalAdvance(line) + 6 <=
                                     button->width(),
                                 qPrintable(button->caption()));
                }
            }
        }
    }

    void components()
    {
        TFprincipal w;
        // Constructing the window makes it the global Fprincipal.
        QCOMPARE(Fprincipal, &w);
        QVERIFY(w.windowTitle().startsWith("Veltrano (Controle de Compra de Ouro) Versão : "));
        // findChild searches every descendant by objectName, so each name only has to exist
        // somewhere under the window.
        for (const char *nome : {"RibbonMenu", "MainMenu1", "MainMenu2", "PopupLiberacoes",
                                 "Panel2", "lblEmpresa", "TDINoteBook1", "TabSheet1", "logoempresa",
                                 "StatusBar1", "Timer2", "MenuItem20", "K004"})
            QVERIFY2(w.findChild<QObject *>(nome), nome);
        // A new window holds just the start page.
        QCOMPARE(w.TDINoteBook1->count(), 1);
        QCOMPARE(w.TDINoteBook1->tabText(0), QStringLiteral("Inicio"));
        // Timer2 is not started by construction. Its one-second interval drives the status bar
        // ticks tested in statusBar.
        QVERIFY(!w.Timer2->isActive());
        QCOMPARE(w.Timer2->interval(), 1000);

        // The six status bar labels are named StatusPanel0 to StatusPanel5 and are matched to
        // these widths by index. For example, StatusPanel3 is 300 wide and holds the long date.
        const int larguras[] = {70, 120, 150, 300, 70, 160};
        for (int i = 0; i < 6; ++i) {
            auto *painel =
                w.statusBar()->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(i));
            QVERIFY(painel);
            QCOMPARE(painel->width(), larguras[i]);
        }
        QCOMPARE(w.textoPainelStatus(0), QStringLiteral("Usuário:"));

        // Every action of the model, with its caption, tag and icon.
        for (const AcaoMenu &def : ModeloMenuPrincipal().acoes) {
            QAction *action = w.acao(def.nome);
            QVERIFY2(action, qPrintable(def.nome));
            QCOMPARE(action->text(), def.caption);
            QCOMPARE(action->property("tag").toInt(), def.tag);
            QVERIFY2(!action->icon().pixmap(32).isNull(), qPrintable(def.nome));
            QCOMPARE(action->isVisible(), def.tag != 30);
        }
        // Together with the loop above, this proves the window creates exactly the model's actions
        // and no others.
        QCOMPARE(w.acoes().size(), ModeloMenuPrincipal().acoes.size());
        // The drop-down "Liberações" is the last button of the first pane on tab 1, and it is
        // hidden from the start.
        QCOMPARE(w.RibbonMenu->tabs()[1]->panes()[0]->buttons().last()->caption(),
                 QStringLiteral("Liberações"));
        QVERIFY(w.RibbonMenu->tabs()[1]->panes()[0]->buttons().last()->isHidden());
    }

    void menusUsuario_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<bool>("ribbon");
        // "*" in habilitadas means every action is expected enabled.
        QTest::addColumn<QStringList>("habilitadas"); // "*" every action
        QTest::addColumn<QStringList>("abas");
        QTest::addColumn<QStringList>("paineis");
        QTest::addColumn<QStringList>("itens"); // classic items shown; "*" all but hidden rights
        QTest::addColumn<QString>("flags");

        const QStringList todasAbas = {"Cadastros", "Movimentação", "Rendimento", "Utilitários"};
        const QStringList todosPaineis = {
            "Cadastros/Geral",        "Cadastros/Lançamentos",  "Movimentação/Lançamentos",
            "Movimentação/Pesquisas", "Rendimento/Análise",     "Rendimento/Fechamento",
            "Utilitários/Segurança",  "Utilitários/Parametros", "Utilitários/Diversos"};
        // Classic menu items that stay visible even for a user with no rights.
        const QStringList sempre = {"actK002", "actK009", "actK010", "MenuItem20", "actSair"};

        // For ADMIN the refusal C002=N has no effect: everything is enabled and all eight flags
        // are set.
        QTest::newRow("ADMIN, ribbon")
            << "ADMIN" << QStringList{"C002=N"} << true << QStringList{"*"} << todasAbas
            << todosPaineis << QStringList{"*"} << "11111111";
        QTest::newRow("ADMIN, classic")
            << "ADMIN" << QStringList{} << false << QStringList{"*"} << todasAbas << todosPaineis
            << QStringList{"*"} << "11111111";
        // With no rights in ribbon mode, only the Utilitários tab and its Segurança pane remain.
        QTest::newRow("no rights, ribbon")
            << "MARIA" << QStringList{} << true << QStringList{} << QStringList{"Utilitários"}
            << QStringList{"Utilitários/Segurança"} << QStringList{"*"} << "00000000";
        // In classic mode every tab and pane keeps its visibility, and the rights show only in
        // which menu items appear.
        QTest::newRow("no rights, classic") << "MARIA" << QStringList{} << false << QStringList{}
                                            << todasAbas << todosPaineis << sempre << "00000000";
        // Granting C006 enables actC006 and reveals Cadastros/Geral. The refused C002 adds
        // nothing.
        QTest::newRow("Usuários refused, Empresa granted")
            << "MARIA" << QStringList{"C002=N", "C006=S"} << true << QStringList{"actC006"}
            << QStringList{"Cadastros", "Utilitários"}
            << QStringList{"Cadastros/Geral", "Utilitários/Segurança"} << QStringList{"*"}
            << "00000000";
        QTest::newRow("Usuários refused only")
            << "MARIA" << QStringList{"C002=N"} << true << QStringList{}
            << QStringList{"Utilitários"} << QStringList{"Utilitários/Segurança"}
            << QStringList{"*"} << "00000000";
        QTest::newRow("Usuários refused, classic")
            << "MARIA" << QStringList{"C002=N", "C006=S"} << false << QStringList{"actC006"}
            << todasAbas << todosPaineis << QStringList(sempre) + QStringList{"actC006"}
            << "00000000";
        // Keys and values must match exactly. A lowercase key, a lowercase "s", an "act" prefix or
        // a leading space each grant nothing.
        QTest::newRow("other letter case does not count")
            << "MARIA" << QStringList{"c006=S", "C003=s", "actC004=S", " C005=S"} << true
            << QStringList{} << QStringList{"Utilitários"} << QStringList{"Utilitários/Segurança"}
            << QStringList{"*"} << "00000000";
        // Refusing rows for always-available entries do not remove those entries from the classic
        // menu.
        QTest::newRow("only always-available rows")
            << "MARIA" << QStringList{"K002=N", "Sair=N"} << false << QStringList{} << todasAbas
            << todosPaineis << sempre << "00000000";
        // Read with the next row, L007 to L013 and L015 drive the eight flags in order. Here L008
        // sets the second flag and L015 the eighth, giving "01000001".
        QTest::newRow("hidden rights")
            << "MARIA" << QStringList{"L008=S", "L015=S", "K009=S", "L007=N"} << true
            << QStringList{"actL008", "actL015", "actK009"} << QStringList{"Utilitários"}
            << QStringList{"Utilitários/Segurança", "Utilitários/Diversos"} << QStringList{"*"}
            << "01000001";
        QTest::newRow("every hidden right")
            << "MARIA" << QStringList{"L007=S", "L008=S", "L009=S", "L010=S",
                                      "L011=S", "L012=S", "L013=S", "L015=S"}
            << false << QStringList{"actL007", "actL008", "actL009", "actL010",
                                    "actL011", "actL012", "actL013", "actL015"}
            << todasAbas << todosPaineis << sempre << "11111111";
        // actC005 sits on panes of two tabs, so one grant reveals both. P002=N refuses nothing
        // that was granted.
        QTest::newRow("supplier shows on two tabs")
            << "MARIA" << QStringList{"C005=S", "P002=N"} << true << QStringList{"actC005"}
            << QStringList{"Cadastros", "Rendimento", "Utilitários"}
            << QStringList{"Cadastros/Lançamentos", "Rendimento/Fechamento",
                           "Utilitários/Segurança"}
            << QStringList{"*"} << "00000000";
        // With duplicate keys the first row decides: P002 is granted and R003 is refused.
        QTest::newRow("first row of a key wins")
            << "MARIA" << QStringList{"P002=S", "P002=N", "R003=N", "R003=S"} << false
            << QStringList{"actP002"} << todasAbas << todosPaineis
            << QStringList(sempre) + QStringList{"actP002"} << "00000000";
    }
    void menusUsuario()
    {
        QFETCH(QString, usuario);
        QFETCH(QStringList, linhas);
        QFETCH(bool, ribbon);
        QFETCH(QStringList, habilitadas);
        QFETCH(QStringList, abas);
        QFETCH(QStringList, paineis);
        QFETCH(QStringList, itens);
        QFETCH(QString, flags);

        TFprincipal w;
        w.show();
        // The global user name is set to match the row before the menus are applied.
        NomeUsuario = usuario;
        w.AplicarMenusUsuario(
            CalcularMenusUsuario(ModeloMenuPrincipal(), ribbon, usuario, direitos(linhas)));

        // Applying the menus sets the global flags as a side effect. liberacoes reads them back.
        QCOMPARE(liberacoes(), flags);
        // Ribbon mode shows RibbonMenu and MainMenu2 and hides MainMenu1. Classic mode does the
        // reverse.
        QCOMPARE(w.RibbonMenu->isHidden(), !ribbon);
        QCOMPARE(w.MainMenu2->isHidden(), !ribbon);
        QCOMPARE(w.MainMenu1->isHidden(), ribbon);

        for (QAction *action : w.acoes()) {
            const int tag = action->property("tag").toInt();
            // Actions tagged 99 are expected enabled for every user, whatever the rows say.
            const bool esperado = tag == 99 || habilitadas.contains("*") ||
                                  habilitadas.contains(action->objectName());
            QVERIFY2(w.acaoHabilitada(action->objectName()) == esperado,
                     qPrintable(action->objectName()));
            // Enabled state is compared only on visible actions. acaoHabilitada above covers the
            // hidden ones.
            if (action->isVisible())
                QVERIFY2(action->isEnabled() == esperado, qPrintable(action->objectName()));
        }

        const QList<RibbonTab *> tabs = w.RibbonMenu->tabs();
        for (int a = 0; a < tabs.size(); ++a) {
            // A tab is expected visible exactly when its caption is listed in abas.
            QCOMPARE(w.RibbonMenu->isTabVisible(a), abas.contains(tabs[a]->caption()));
            for (RibbonPane *pane : tabs[a]->panes()) {
                const QString nome = tabs[a]->caption() + '/' + pane->caption();
                // Panes are named "Tab/Pane". A pane is hidden exactly when that name is not in
                // paineis.
                QVERIFY2(pane->isHidden() != paineis.contains(nome), qPrintable(nome));
                for (RibbonButton *button : pane->buttons()) {
                    if (button->isDropDown()) {
                        QVERIFY(button->isHidden()); // "Liberações" never shows
                        continue;
                    }
                    // A refused button stays on its pane, greyed.
                    QVERIFY(!button->isHidden());
                    // The button's enabled state must mirror its action's.
                    QCOMPARE(button->isEnabled(), button->action()->isEnabled());
                }
            }
        }

        for (QAction *topo : w.MainMenu1->actions()) {
            // Every classic menu entry is an ActionProxy wrapping a source action. The
            // hidden-rights check goes by that source's name, while the itens list matches the
            // proxy's own name.
            for (QAction *entry : topo->menu()->actions()) {
                auto *item = qobject_cast<ActionProxy *>(entry);
                QVERIFY(item);
                const bool oculto = DireitosOcultos.contains(item->source()->objectName());
                const bool esperado =
                    !oculto && (itens.contains("*") || itens.contains(item->objectName()));
                QVERIFY2(item->isVisible() == esperado, qPrintable(item->objectName()));
            }
        }
    }

    void auditoriaItem_data()
    {
        QTest::addColumn<QString>("auditoria");
        QTest::addColumn<bool>("visivel");
        // Only an exact uppercase "S" shows the audit item. "s" and an empty value hide it.
        QTest::newRow("S") << "S" << true;
        QTest::newRow("N") << "N" << false;
        QTest::newRow("s") << "s" << false;
        QTest::newRow("empty") << "" << false;
    }
    void auditoriaItem()
    {
        QFETCH(QString, auditoria);
        QFETCH(bool, visivel);
        TFprincipal w;
        NomeUsuario = QStringLiteral("ADMIN");
        w.AplicarMenusUsuario(CalcularMenusUsuario(ModeloMenuPrincipal(), false, "ADMIN", {}));
        // AuditoriaUsuario is set after the menus are applied and before AjustarItemAuditoria,
        // which reads it.
        AuditoriaUsuario = auditoria;
        w.AjustarItemAuditoria();
        QCOMPARE(w.itemMenuClassico("K004")->isVisible(), visivel);
        // Only the classic entry: the action itself and the ribbon button stay.
        QVERIFY(w.acao("actK004")->isVisible());
        // The indices are tab, pane and button.
        QVERIFY(!w.botaoRibbon(3, 0, 1)->isHidden());
        QCOMPARE(w.botaoRibbon(3, 0, 1)->action(), w.acao("actK004"));
    }

    // A page's action is hidden while the page is open, on the ribbon and in the menus.
    void pageActionHiddenWhileOpen()
    {
        TestEnvironment env;
        TFprincipal w;
        // Granting P002 enables actP002, so its trigger opens the page.
        w.AplicarMenusUsuario(
            CalcularMenusUsuario(ModeloMenuPrincipal(), true, "MARIA", direitos({"P002=S"})));
        int criados = 0;
        QPointer<QWidget> ultimo;
        // The factory counts its calls and keeps a guarded pointer to the last page, so the test
        // can tell reuse from re-creation and see deletion.
        w.ligarPagina("actP002", [&] {
            ++criados;
            auto *form = new QWidget;
            form->setWindowTitle("Caixa Dinheiro");
            ultimo = form;
            return form;
        });
        QAction *action = w.acao("actP002");
        RibbonButton *button = w.botaoRibbon(1, 1, 0);
        QCOMPARE(button->action(), action);
        ActionProxy *item = w.itemMenuClassico("actP002");

        // The first trigger creates the page, adds it as tab 1 and makes it current. It also hides
        // the action, its ribbon button and its classic item.
        action->trigger();
        QCOMPARE(criados, 1);
        QCOMPARE(w.TDINoteBook1->count(), 2);
        QCOMPARE(w.TDINoteBook1->currentWidget(), ultimo.data());
        QCOMPARE(w.paginaDaAcao("actP002"), ultimo.data());
        QVERIFY(!action->isVisible());
        QVERIFY(button->isHidden());
        QVERIFY(!item->isVisible());

        // A second trigger (from code) shows the same page.
        action->trigger();
        QCOMPARE(criados, 1);
        QCOMPARE(w.TDINoteBook1->count(), 2);

        // The page's own closing brings the action back, visible and enabled.
        action->setEnabled(false);
        ultimo->close();
        QCOMPARE(w.TDINoteBook1->count(), 1);
        QVERIFY(action->isVisible());
        QVERIFY(action->isEnabled());
        QVERIFY(!button->isHidden());
        QVERIFY(item->isVisible());
        // The page is deleted only once events run, so QTRY_VERIFY spins the event loop until the
        // pointer clears.
        QTRY_VERIFY(ultimo.isNull());
        QCOMPARE(w.paginaDaAcao("actP002"), nullptr);

        action->trigger();
        QCOMPARE(criados, 2);
        QVERIFY(!action->isVisible());
        // Closed from the tab's button this time.
        emit w.TDINoteBook1->tabCloseRequested(1);
        QVERIFY(action->isVisible());
        QVERIFY(env.messages.isEmpty());
    }

    void modalFormIsFreed()
    {
        TestEnvironment env;
        TFprincipal w;
        QPointer<QDialog> form;
        QObject *dono = nullptr;
        QString mostrado;
        // The factory receives the owner widget and builds the dialog under it.
        w.ligarModal("actL002", [&](QWidget *owner) {
            dono = owner;
            form = new QDialog(owner);
            form->setWindowTitle("Lancamento de Clientes");
            return form.data();
        });
        // The handler records the title and accepts, so no real dialog loop runs.
        env.dialogHandler = [&](QDialog *d) {
            mostrado = d->windowTitle();
            return int(QDialog::Accepted);
        };
        w.acao("actL002")->trigger();
        QCOMPARE(mostrado, QStringLiteral("Lancamento de Clientes"));
        QCOMPARE(dono, &w);
        // The form is gone after it runs. Unlike a page, the action never hides and no tab is
        // added.
        QVERIFY(form.isNull());
        QVERIFY(w.acao("actL002")->isVisible());
        QCOMPARE(w.TDINoteBook1->count(), 1);
    }

    // Forms reach the first main window's actions through MainWindowActions: its rights, its
    // captions, a trigger that respects the rights and a run that does not; none once it goes.
    void formsReachTheWindowsActions()
    {
        TestEnvironment env;
        // No instance exists before the first window is built.
        QVERIFY(!MainWindowActions::instance());
        QStringList executadas;
        {
            TFprincipal w;
            MainWindowActions *acoes = MainWindowActions::instance();
            QVERIFY(acoes);
            {
                // A second window neither replaces the instance nor clears it when destroyed.
                TFprincipal segunda;
                QCOMPARE(MainWindowActions::instance(), acoes);
            }
            QCOMPARE(MainWindowActions::instance(), acoes);
            for (const char *nome : {"actL002", "actL003"})
                w.ligarAcao(nome, [&executadas, nome] { executadas << nome; });
            // EstadoMenus is filled by hand, so only these two actions get explicit enabled
            // states.
            EstadoMenus estado;
            estado.acaoHabilitada.insert("actL002", true);
            estado.acaoHabilitada.insert("actL003", false);
            w.AplicarMenusUsuario(estado);
            QVERIFY(acoes->actionEnabled("actL002"));
            QVERIFY(!acoes->actionEnabled("actL003"));
            QCOMPARE(acoes->actionText("actL003"), w.acao("actL003")->text());
            QVERIFY(acoes->actionText("actX999").isNull());
            // triggerAction honours the rights, so the actL003 trigger does nothing.
            // runActionUnchecked then runs it anyway.
            acoes->triggerAction("actL002");
            acoes->triggerAction("actL003");
            acoes->runActionUnchecked("actL003");
        }
        // actL002 from the trigger, actL003 only from the unchecked run.
        QCOMPARE(executadas, QStringList({"actL002", "actL003"}));
        // The instance is cleared when the first window is destroyed.
        QVERIFY(!MainWindowActions::instance());
    }

    // Run while a modal window is in front (the analysis screen's administrator menu), a
    // modal form opens owned by that window, over it; without one, owned by the main window.
    void directActionOwnedByTheModalWindowInFront()
    {
        TestEnvironment env;
        TFprincipal w;
        QList<QObject *> donos;
        w.ligarModal("actK003", [&](QWidget *owner) {
            donos << owner;
            return new QDialog(owner);
        });
        int mostrados = 0;
        // The comma expression counts the dialog and returns 0.
        env.dialogHandler = [&](QDialog *) { return ++mostrados, 0; };
        // With no modal window in front, the owner is the main window.
        w.executarAcaoDireta("actK003");
        QDialog menu(&w);
        // open() shows the dialog as modal without blocking, so the next call runs while it is in
        // front.
        menu.open();
        QCOMPARE(QApplication::activeModalWidget(), &menu);
        w.executarAcaoDireta("actK003");
        QCOMPARE(donos, (QList<QObject *>{&w, &menu}));
        QCOMPARE(mostrados, 2);
    }

    void unwiredActionDoesNothing()
    {
        TestEnvironment env;
        int dialogs = 0;
        // Any dialog run through the environment is counted. None is expected.
        env.dialogHandler = [&](QDialog *) { return ++dialogs; };
        TFprincipal w;
        for (QAction *action : w.acoes()) {
            // actK002 opens the password change; actK009 and actK010 start the backup program
            // and the launcher (tests/app/tst_uprogramasexternos).
            static const QStringList ligadas = {"actSair", "actK005", "actK002", "actK009",
                                                "actK010"};
            if (ligadas.contains(action->objectName()))
                continue;
            // The actions wired to forms that need a database (tests/registries,
            // tests/payment_orders, tests/postings, tests/statements).
            static const QStringList registros = {"actC002", "actC003", "actC004", "actC005",
                                                  "actC006", "actC007", "actK003", "actK004",
                                                  "actK006", "actK008", "actK012", "actK013",
                                                  "actL002", "actL003", "actL004", "actL005",
                                                  "actL006", "actL014", "actP002", "actP003",
                                                  "actP004", "actP005", "actP006", "actP007",
                                                  "actP008", "actP009", "actP010", "actR002",
                                                  "actR003", "actR004", "actR005", "actR006",
                                                  "actR007", "actR008", "actR009", "actR010"};
            if (registros.contains(action->objectName()))
                continue;
            // Every remaining action is triggered and should show nothing, ask nothing and open no
            // page.
            action->trigger();
        }
        QCOMPARE(dialogs, 0);
        QVERIFY(env.messages.isEmpty());
        QVERIFY(env.questions.isEmpty());
        QCOMPARE(w.TDINoteBook1->count(), 1);
    }

    void sequencesOnlyForAdmin_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<bool>("abre");
        QTest::newRow("ADMIN") << "ADMIN" << true;
        QTest::newRow("other user") << "MARIA" << false;
        // The name check is case-sensitive: only "ADMIN" opens the form.
        QTest::newRow("admin in small letters") << "admin" << false;
    }
    void sequencesOnlyForAdmin()
    {
        QFETCH(QString, usuario);
        QFETCH(bool, abre);
        TestEnvironment env;
        TFprincipal w;
        NomeUsuario = usuario;
        int abertos = 0;
        w.ligarModal("actK005", [&](QWidget *owner) {
            ++abertos;
            return new QDialog(owner);
        });
        w.acao("actK005")->trigger();
        QCOMPARE(abertos, abre ? 1 : 0);
        if (abre) {
            QVERIFY(env.messages.isEmpty());
        } else {
            QCOMPARE(env.messages.size(), 1);
            QCOMPARE(env.messages[0].title, QStringLiteral("Atenção"));
            // A refused user gets a single "Atenção" message, and the form is not built.
            QVERIFY(env.messages[0].text.endsWith("Usuário não e administrador."));
        }
    }

    void exitAsks_data()
    {
        QTest::addColumn<bool>("resposta");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void exitAsks()
    {
        QFETCH(bool, resposta);
        TestEnvironment env;
        // The queued answer is given to the exit question.
        env.answers = {resposta};
        TFprincipal w;
        // The timer is started so that its stopping on exit can be observed.
        w.Timer2->start();
        w.acao("actSair")->trigger();
        QCOMPARE(env.questions.size(), 1);
        QCOMPARE(env.questions[0].title, QStringLiteral("Atenção"));
        QVERIFY(env.questions[0].text.endsWith("Deseja sair o sistema"));
        // Answering yes stops the timer. Answering no leaves it running.
        QCOMPARE(w.Timer2->isActive(), !resposta);
    }

    // Beside the ribbon, the file menu's "Sair" closes the window without a question.
    void fileMenuExitClosesWindow()
    {
        TestEnvironment env;
        TFprincipal w;
        w.show();
        w.Timer2->start();
        QAction *sair = nullptr;
        // Searches every submenu of MainMenu2 for an entry captioned "Sair". If several match, the
        // last one found is used.
        for (QMenu *menu : w.MainMenu2->findChildren<QMenu *>()) {
            for (QAction *entry : menu->actions()) {
                if (entry->text() == "Sair")
                    sair = entry;
            }
        }
        QVERIFY(sair);
        sair->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.Timer2->isActive());
        QVERIFY(env.questions.isEmpty());
    }

    void statusBar()
    {
        TestEnvironment env;
        // Sunday 13 December 2026 at noon, which panel 2 greets as "Boa tarde!".
        env.clock = QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0, 1));
        TFprincipal w;
        NomeUsuario = "MARIA";
        w.AplicarMenusUsuario(CalcularMenusUsuario(ModeloMenuPrincipal(), true, "MARIA", {}));
        DataLancamento = QDate(2026, 12, 10);
        w.AtualizarBarraStatus();
        QCOMPARE(w.textoPainelStatus(2), QStringLiteral("Boa tarde!"));
        QCOMPARE(w.textoPainelStatus(3), QStringLiteral("Domingo 13 de Dezembro de 2026"));
        QCOMPARE(w.textoPainelStatus(4), QStringLiteral("12:00:00"));
        QCOMPARE(w.textoPainelStatus(5), QStringLiteral("Data Lanc. 10/12/2026"));

        // A tick brings the working date back to today for a user without the right.
        w.Timer2->start();
        // The timeout signal is invoked directly, so the test need not wait a second.
        QMetaObject::invokeMethod(w.Timer2, "timeout");
        QCOMPARE(DataLancamento, QDate(2026, 12, 13));
        QCOMPARE(w.textoPainelStatus(5), QStringLiteral("Data Lanc. 13/12/2026"));
        // A tick does not stop the timer.
        QVERIFY(w.Timer2->isActive());

        // Granting L009 sets LiberaAlteraDataOps, and with it the tick keeps a working date that
        // differs from today.
        w.AplicarMenusUsuario(
            CalcularMenusUsuario(ModeloMenuPrincipal(), true, "MARIA", direitos({"L009=S"})));
        QVERIFY(LiberaAlteraDataOps);
        DataLancamento = QDate(2026, 12, 10);
        // At 18:00:34 the greeting becomes "Boa noite!".
        env.clock = QDateTime(QDate(2026, 12, 13), QTime(18, 0, 34, 561));
        QMetaObject::invokeMethod(w.Timer2, "timeout");
        QCOMPARE(DataLancamento, QDate(2026, 12, 10));
        QCOMPARE(w.textoPainelStatus(2), QStringLiteral("Boa noite!"));
    }
};

QTEST_MAIN(TestUprincipal)
#include "tst_uprincipal.moc"
