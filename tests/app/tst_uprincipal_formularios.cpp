#include "app/umenususuario.h"
#include "app/uprincipal.h"
#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/widgets/tabbedworkarea.h"
#include "registries/umodelomenu.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QDialog>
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
};

QTEST_MAIN(TestUprincipalFormularios)
#include "tst_uprincipal_formularios.moc"
