#include "app/umenususuario.h"
#include "app/uprincipal.h"
#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/widgets/tabbedworkarea.h"
#include "registries/umodelomenu.h"
#include "registries/upesqcli.h"
#include "registries/upesqpcontas.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace
{
// A 1366 × 768 screen less a panel of 40 pixels, and a window manager's frame around a
// window that is not maximised (a title bar and thin borders, with some to spare).
const QSize Tela(1366, 768 - 40);
const QSize Quadro(12, 40);
// The maximised main window loses its title bar only.
const int TituloPrincipal = 34;

QString medida(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// The shop's company and its administrator, logged in.
void sessaoAdmin()
{
    CodEmpresa = QStringLiteral("1");
    CodUsuario = QStringLiteral("1");
    NomeUsuario = QStringLiteral("ADMIN");
    DataSistema = DataLancamento = QDate::currentDate();
    ExecutarSql(DM->Con, "insert into empresa (codempresa, fantasia, razao, cnpj) values "
                         "('1', 'LOJA', 'LOJA LTDA', '12345678000190')");
    ExecutarSql(DM->Con, "insert into parametros (codempresa) values ('1')");
    ExecutarSql(DM->Con, "insert into usuario (codempresa, codusuario, usuario, ativo) "
                         "values ('1', '1', 'ADMIN', 'S')");
    DM->AbrirEmpresa(CodEmpresa);
}

QString nome(const QWidget *w)
{
    return !w ? QStringLiteral("nothing") : w->objectName().isEmpty() ? w->windowTitle()
                                                                      : w->objectName();
}
} // namespace

// Every page and dialog the main window opens fits that screen: with a page open the main
// window can stay maximised, and no dialog asks for more than the room a frame leaves.
class TestUprincipalFormularios : public QObject
{
    Q_OBJECT

private slots:
    void everyFormFitsASmallScreen()
    {
        TestDatabase db;
        TestEnvironment env;
        sessaoAdmin();

        const QSize sala = Tela - Quadro;
        QStringList grandes;
        QStringList vistos;
        env.dialogHandler = [&](QDialog *d) {
            vistos << d->windowTitle();
            // A full-screen window (the analysis screen) covers the panel on purpose.
            if (d->windowState() & Qt::WindowFullScreen)
                return int(QDialog::Rejected);
            const QSize pedido = d->minimumSizeHint().expandedTo(d->minimumSize());
            if (pedido.width() > sala.width() || pedido.height() > sala.height())
                grandes << d->windowTitle() + " asks at least " + medida(pedido);
            if (d->width() > sala.width() || d->height() > sala.height())
                grandes << d->windowTitle() + " opens at " + medida(d->size());
            return int(QDialog::Rejected);
        };

        TFprincipal w;
        w.AplicarMenusUsuario(CalcularMenusUsuario(ModeloMenuPrincipal(), true, "ADMIN", {}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Exiting and starting the external programs open nothing of ours.
        const QStringList fora = {"actSair", "actK009", "actK010"};
        QStringList falhas;
        for (QAction *action : w.acoes()) {
            const QString nome = action->objectName();
            if (fora.contains(nome))
                continue;
            try {
                action->trigger();
            } catch (const std::exception &e) {
                falhas << nome + ": " + QString::fromUtf8(e.what());
            }
            QCoreApplication::processEvents();
            while (w.TDINoteBook1->count() > 1) {
                QWidget *pagina = w.TDINoteBook1->widget(1);
                vistos << pagina->windowTitle();
                const QSize pedido = w.minimumSizeHint().expandedTo(w.minimumSize());
                if (pedido.width() > Tela.width() ||
                    pedido.height() > Tela.height() - TituloPrincipal)
                    grandes << pagina->windowTitle() + " makes the main window at least " +
                                   medida(pedido);
                w.TDINoteBook1->closePage(1);
                QCoreApplication::processEvents();
            }
        }
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join('\n')));
        QVERIFY2(grandes.isEmpty(), qPrintable(grandes.join('\n')));
        // The pages and dialogs were really looked at.
        for (const char *titulo : {"Cadastro de Empresas", "Auditoria do sistema", "Sequencias",
                                   "Contas Restritas", "Parametros do Sistema"})
            QVERIFY2(vistos.contains(QString::fromUtf8(titulo)), titulo);
    }

    // Every window opened from the window in front comes in front of it, however deep the
    // chain and whoever owns it (the resident pickers belong to the main window): each one
    // runs modal and active, with its opener as transient owner. The chains start at the
    // full-screen analysis screen and at a window kept on top of the others.
    void everyWindowOpensInFrontOfItsOpener_data()
    {
        QTest::addColumn<QString>("inicio");
        // What each window does once it shows, in the order they open: a key, a button
        // clicked, the password accepted, a picker called, or nothing ("fim").
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<QStringList>("janelas"); // the windows that opened, in order
        const QStringList admin = {"F8", "senha", "clicar BParametros"};
        const QStringList menu = {"Fanalize", "FSenhaAdmin", "FAnaliseMenu"};
        QTest::newRow("analysis, F8, parameters, closing account picker")
            << "actR003" << admin + QStringList{"clicar BTCONTA_FECHAMEMENTO", "fim"}
            << menu + QStringList{"Fparametros", "FPesqPContas"};
        QTest::newRow("analysis, F8, parameters, vault account picker")
            << "actR003" << admin + QStringList{"clicar BTCONTA_COFRE", "fim"}
            << menu + QStringList{"Fparametros", "FPesqPContas"};
        QTest::newRow("analysis, F8, users")
            << "actR003" << QStringList{"F8", "senha", "clicar BUsuarios", "fim"}
            << menu + QStringList{"JanelaPagina_actC002"};
        QTest::newRow("analysis, F8, company")
            << "actR003" << QStringList{"F8", "senha", "clicar BEmpresa", "fim"}
            << menu + QStringList{"JanelaPagina_actC006"};
        QTest::newRow("analysis, F8, local settings")
            << "actR003" << QStringList{"F8", "senha", "clicar BConfiguracoes", "fim"}
            << menu + QStringList{"Fconfigurar"};
        QTest::newRow("analysis, F7, quote")
            << "actR003" << QStringList{"F7", "fim"}
            << QStringList{"Fanalize", "fanlizecotacao"};
        QTest::newRow("window on top, chart-of-accounts picker")
            << "topo" << QStringList{"pesquisarContas", "fim"}
            << QStringList{"Topo", "FPesqPContas"};
        QTest::newRow("window on top, client search")
            << "topo" << QStringList{"pesquisarCliente", "fim"}
            << QStringList{"Topo", "FPesqCli"};
    }
    void everyWindowOpensInFrontOfItsOpener()
    {
        QFETCH(QString, inicio);
        QFETCH(QStringList, passos);
        QFETCH(QStringList, janelas);
        TestDatabase db;
        TestEnvironment env;
        sessaoAdmin();
        TFprincipal w;
        w.AplicarMenusUsuario(CalcularMenusUsuario(ModeloMenuPrincipal(), true, "ADMIN", {}));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Resident, owned by the main window, as start-up makes them.
        FPesqPContas = new TFPesqPContas(&w);
        FPesqCli = new TFPesqCli(&w);

        QStringList abertas;
        QStringList falhas;
        env.dialogHandler = [&](QDialog *d) {
            const int passo = int(abertas.size());
            abertas << nome(d);
            // Its opener is the window in front now, while it is not shown yet.
            const QPointer<QWidget> abridor = Environment::frontWindow();
            const QString acao = passos.value(passo, QStringLiteral("fim"));
            QTimer::singleShot(0, d, [&, d, acao, abridor] {
                const QWindow *dono =
                    d->windowHandle() ? d->windowHandle()->transientParent() : nullptr;
                if (!abridor || dono != abridor->windowHandle())
                    falhas << nome(d) + " owned by " +
                                  (dono ? dono->title() : QStringLiteral("nothing")) +
                                  ", opened from " + nome(abridor);
                if (!QTest::qWaitForWindowActive(d))
                    falhas << nome(d) + " is not active";
                if (QApplication::activeModalWidget() != d)
                    falhas << nome(d) + " is not the modal window in front, " +
                                  nome(QApplication::activeModalWidget()) + " is";
                const QPointer<QDialog> vivo(d);
                int resultado = QDialog::Rejected;
                if (acao == QLatin1String("senha")) {
                    Confirmou = true;
                    resultado = QDialog::Accepted;
                } else if (acao.startsWith(QLatin1String("clicar "))) {
                    auto *b = d->findChild<QAbstractButton *>(acao.mid(7));
                    b ? b->click() : void(falhas << nome(d) + " has no " + acao.mid(7));
                } else if (acao.startsWith(QLatin1Char('F'))) {
                    QTest::keyClick(d, Qt::Key(Qt::Key_F1 + acao.mid(1).toInt() - 1));
                } else if (acao == QLatin1String("pesquisarContas")) {
                    PesquisarPlanoContas();
                } else if (acao == QLatin1String("pesquisarCliente")) {
                    PesquisarPessoa(QStringLiteral("C"));
                }
                if (vivo && vivo->isVisible())
                    vivo->done(resultado);
            });
            return d->exec();
        };

        if (inicio == QLatin1String("topo")) {
            QDialog topo(&w, Qt::Dialog | Qt::WindowStaysOnTopHint);
            topo.setObjectName(QStringLiteral("Topo"));
            topo.setWindowTitle(QStringLiteral("Sempre na frente"));
            topo.resize(500, 400);
            Environment::instance().execDialog(&topo);
        } else {
            w.acao(inicio)->trigger();
        }
        QCOMPARE(abertas, janelas);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join('\n')));
    }
};

QTEST_MAIN(TestUprincipalFormularios)
#include "tst_uprincipal_formularios.moc"
