/*
 * Tests how the main window turns rows of USUARIO_ACESSOS into enabled actions, ribbon tabs and
 * the Libera* flags, and what its menu actions do when triggered. Each test builds a fresh
 * TestDatabase, inserts rights rows through `direito`, makes a TFprincipal and calls Menus_usuario
 * before checking the results. The session globals are reset before every test, because some tests
 * overwrite the user, the user name and the menu style. The later tests cover the ADMIN user, a
 * failing query, the audit row written on opening a registry, and the server-data message.
 */
#include "app/uprincipal.h"
#include "data/uauditoria.h"
#include "data/uconflocais.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/widgets/actionproxy.h"
#include "platform/widgets/ribbonbar.h"
#include "platform/widgets/tabbedworkarea.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QMenuBar>
#include <QtTest>

namespace
{

// Writes one rights row through DM->Con, so the TestDatabase must already be connected. The menu
// code doubles as NOME_MENU, and GRUPO and VALOR are always 0.
void direito(const QString &empresa, const QString &usuario, const QString &menu,
             const QString &acesso)
{
    ExecutarSql(DM->Con,
                "insert into USUARIO_ACESSOS (CODEMPRESA, CODUSUARIO, MENU, NOME_MENU, ACESSO, "
                "GRUPO, VALOR) values (?, ?, ?, ?, ?, 0, 0)",
                {empresa, usuario, menu, menu, acesso});
}

} // namespace

// The rights as the program reads them from USUARIO_ACESSOS.
class TestMenusUsuario : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row: company 1, non-admin user 2, ribbon menu in its
    // first style.
    void init()
    {
        CodEmpresa = QStringLiteral("1");
        CodUsuario = QStringLiteral("2");
        NomeUsuario = QStringLiteral("MARIA");
        UtilizaMenuRibbon = QStringLiteral("S");
        StyleRibbon = 0;
    }

    void rightsRows_data()
    {
        // Each entry is split on ';' in rightsRows into company, user, menu code and access
        // letter.
        QTest::addColumn<QStringList>("linhas"); // empresa;usuario;menu;acesso
        QTest::addColumn<QStringList>("habilitadas");
        QTest::newRow("granted and refused")
            << QStringList{"1;2;C006;S", "1;2;C002;N"} << QStringList{"actC006"};
        // Menu codes must match in case: the lowercase c006 and p002 grant nothing, so only C003
        // comes out enabled.
        QTest::newRow("other letter case does not count")
            << QStringList{"1;2;c006;S", "1;2;p002;S", "1;2;C003;S"} << QStringList{"actC003"};
        QTest::newRow("another user's rows") << QStringList{"1;3;C006;S"} << QStringList{};
        // The company column is not filtered: a company 2 row still enables P002 for user 2 while
        // CodEmpresa is 1.
        QTest::newRow("rows of another company count")
            << QStringList{"2;2;P002;S"} << QStringList{"actP002"};
        // L009 is expected to set LiberaAlteraDataOps as well as enable its action; the refused
        // L007 stays off.
        QTest::newRow("hidden rights")
            << QStringList{"1;2;L009;S", "1;2;L007;N"} << QStringList{"actL009"};
    }
    void rightsRows()
    {
        QFETCH(QStringList, linhas);
        QFETCH(QStringList, habilitadas);
        TestDatabase db;
        for (const QString &linha : linhas) {
            const QStringList c = linha.split(';');
            direito(c[0], c[1], c[2], c[3]);
        }
        TFprincipal w;
        w.Menus_usuario();
        for (const AcaoMenu &def : ModeloMenuPrincipal().acoes) {
            // Actions tagged 99 are expected enabled whatever the rows say; every other action is
            // enabled only when its name is listed.
            const bool esperado = def.tag == 99 || habilitadas.contains(def.nome);
            QVERIFY2(w.acaoHabilitada(def.nome) == esperado, qPrintable(def.nome));
        }
        QCOMPARE(LiberaAlteraDataOps, habilitadas.contains("actL009"));
        QCOMPARE(LiberaDelecaoLancamento, false);
        // "Cadastros" shows exactly when one of its registries is granted.
        const bool cadastros = habilitadas.contains("actC006") || habilitadas.contains("actC003");
        // Tab 0 is expected to show only when a registry right is granted (C006 or C003 in these
        // rows); tab 3 shows in every case.
        QCOMPARE(w.RibbonMenu->isTabVisible(0), cadastros);
        QVERIFY(w.RibbonMenu->isTabVisible(3));
    }

    void adminHoldsEveryRight()
    {
        TestDatabase db;
        NomeUsuario = QStringLiteral("ADMIN");
        CodUsuario = QStringLiteral("1");
        // A refusing row for the admin, yet every action must come out enabled, because the name
        // ADMIN decides. With the ribbon turned off, the classic menu bar shows instead.
        direito("1", "1", "C002", "N");
        UtilizaMenuRibbon = QStringLiteral("N");
        TFprincipal w;
        w.Menus_usuario();
        for (QAction *action : w.acoes())
            QVERIFY2(w.acaoHabilitada(action->objectName()), qPrintable(action->objectName()));
        QVERIFY(LiberaDelecaoLancamento && LiberaBloqueioBot && LiberaConfidencialCliente);
        QVERIFY(w.itemMenuClassico("actC002")->isVisible());
        QVERIFY(w.RibbonMenu->isHidden());
        QVERIFY(!w.MainMenu1->isHidden());
    }

    void failingQueryRaises()
    {
        TestDatabase db;
        TFprincipal w;
        // The connection is dropped after the window is built, so the rights query inside
        // Menus_usuario fails and must raise DatabaseError.
        DM->Desconectar();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, w.Menus_usuario());
    }

    void registryAccessAudited_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("texto");
        QTest::newRow("users") << "actC002"
                               << "USUARIO"
                               << "Acessou o cadastro de usuários";
        QTest::newRow("clients") << "actC003"
                                 << "CLIENTE"
                                 << "Acessou o cadastro de Clientes";
        QTest::newRow("employees") << "actC004"
                                   << "FUNCIONARIO"
                                   << "Acessou o cadastro de Funcionários";
        QTest::newRow("suppliers") << "actC005"
                                   << "FORNECEDOR"
                                   << "Acessou o cadastro de Fornecedores";
        QTest::newRow("company") << "actC006"
                                 << "EMPRESA"
                                 << "Acessou o cadastro de Empresas";
        QTest::newRow("expenses") << "actC007"
                                  << "DESPESA"
                                  << "Acessou o cadastro de Despesas";
        // An empty table marks an action that must write no audit row.
        QTest::newRow("a statement writes none") << "actP002"
                                                 << ""
                                                 << "";
    }
    void registryAccessAudited()
    {
        QFETCH(QString, acao);
        QFETCH(QString, tabela);
        QFETCH(QString, texto);
        TestDatabase db;
        TestEnvironment env;
        NomeTerminal = QStringLiteral("CAIXA-1");
        TFprincipal w;
        int abertos = 0;
        // The page factory is replaced so that opening is counted. QCOMPARE returns from the
        // function it sits in on failure, so it is wrapped in an inner lambda because the factory
        // must return a QWidget.
        w.ligarPagina(acao, [&] {
            ++abertos;
            // The row is already there when the form is made.
            if (!tabela.isEmpty())
                [&] { QCOMPARE(db.count("AUDITORIA"), 1); }();
            return new QWidget;
        });
        w.acao(acao)->trigger();
        QCOMPARE(abertos, 1);
        if (tabela.isEmpty()) {
            QCOMPARE(db.count("AUDITORIA"), 0);
            return;
        }
        // The access row carries the user and terminal of the session and no IDCONTA.
        QCOMPARE(db.count("AUDITORIA",
                          "OPERACAO = 'ACESSO' and TABELA = ? and CONTEUDO = ? and "
                          "CODUSUARIO = ? and TERMINAL = ? and IDCONTA is null",
                          {tabela, texto, CodUsuario, NomeTerminal}),
                 1);
    }

    void dadosServidor()
    {
        TestDatabase db;
        TestEnvironment env;
        NomeUsuario.clear();
        TFprincipal w;
        w.itemMenuClassico("MenuItem20")->trigger();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Dados do sistema"));
        // The message joins the connection's host and database path. The test database file is
        // named Dados.FDB.
        QCOMPARE(env.messages[0].text,
                 "Servidor = " + DM->location().host + " : " + DM->location().database);
        QVERIFY(env.messages[0].text.endsWith("Dados.FDB"));
    }
};

QTEST_MAIN(TestMenusUsuario)
#include "tst_menususuario.moc"
