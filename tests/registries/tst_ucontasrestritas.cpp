/*
 * Tests the form TFContasrestritas, which hides chosen accounts (PESSOAS rows) from a chosen user
 * and writes each choice to PESSOABLOQUSUARIO as soon as it is made. preparar seeds users and
 * people that cover the listing rules. escolherConta chooses an account by typing into the lookup
 * frame. oferecidas lists what the lookup offers, and ocultas lists what the grid shows as hidden
 * for the current user. The tests cover hiding per user, the user list and its filter, repeated
 * and empty choices, removal through the context menu, and the database refusing a duplicate row.
 */
#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "registries/ucontasrestritas.h"
#include "registries/uformlookup.h"
#include "registries/ufrmpadraolookup.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QLineEdit>
#include <QMenu>
#include <QtTest>

// Accounts hidden from users: chosen through the lookup, written at once.
class TestUcontasrestritas : public QObject
{
    Q_OBJECT

private:
    // Codes of the active and the inactive user, filled in by preparar and compared with
    // usuarioAtual and with CodUsuario.
    QString ana, beto;

    // Users: 7 is deleted ('E'), 6 is inactive ('N') and 5 is active ('S'). ANA is inserted last
    // but listed first, and only 5 and 6 appear. People: 11 to 15, all of type 'C', with different
    // mixes of NOME and RAZAO.
    void preparar()
    {
        const auto usuario = [](const QString &codigo, const QString &nome, const QString &ativo) {
            ExecutarSql(DM->Con,
                        "insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO, ATIVO) "
                        "values ('1', ?, ?, ?)",
                        {codigo, nome, ativo});
        };
        ana = "5";
        beto = "6";
        usuario("7", "CARLA", "E"); // deleted: never listed
        usuario(beto, "BETO", "N"); // inactive: listed
        usuario(ana, "ANA", "S");
        const auto pessoa = [](const QString &codigo, const QVariant &nome, const QVariant &razao) {
            ExecutarSql(DM->Con,
                        "insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME, RAZAO, TIPO) "
                        "values ('1', ?, ?, ?, 'C')",
                        {codigo, nome, razao});
        };
        pessoa("11", "JOSE", QVariant());
        // Only a company name; the hidden list later shows this account by that name.
        pessoa("12", "", "OURO FINO LTDA");
        pessoa("13", "", QVariant()); // no name at all: never offered
        // A name with a quote, for the search in hiddenAccountIsHiddenFromThatUserOnly.
        pessoa("14", "D'AVILA", "");
        pessoa("15", "JOSEFA", "");
    }
    // Clears the description field, types the text and presses Return, which chooses the matching
    // account; a text that matches nothing chooses nothing.
    static void escolherConta(TFContasrestritas &f, const QString &texto)
    {
        QLineEdit *edit = f.frmpadraolookup1->edtDescricao;
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, texto);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The accounts the lookup offers to the user under the cursor.
    static QStringList oferecidas(TFContasrestritas &f)
    {
        QStringList codigos;
        // Pesquisa("*") opens the lookup list with every offered account, and Escape closes it
        // again. If the list stays open or the form does not get focus back, a marker list is
        // returned that fails any comparison.
        f.frmpadraolookup1->Pesquisa("*");
        QTest::keyClick(f.frmpadraolookup1->formLookUp->FGridConsulta, Qt::Key_Escape);
        f.activateWindow();
        if (!f.frmpadraolookup1->formLookUp->isHidden() || !QTest::qWaitForWindowActive(&f))
            return {"the list did not close"};
        MemoryDataset *q = f.frmpadraolookup1->qrPesquisa;
        for (int i = 0; i < q->rowCount(); ++i)
            codigos << q->value(i, "CODPESSOA").toString().trimmed();
        codigos.sort();
        return codigos;
    }
    // The CONTA column of qrContas in grid order: the hidden accounts of the user under the
    // cursor.
    static QStringList ocultas(TFContasrestritas &f)
    {
        QStringList contas;
        for (int i = 0; i < f.qrContas->rowCount(); ++i)
            contas << f.qrContas->value(i, "CONTA").toString();
        return contas;
    }

private slots:
    // The logged-in user is code 1, which preparar does not insert; the user whose accounts are
    // hidden is the one chosen in the form's own list.
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "1";
        NomeUsuario = "ADMIN";
    }

    void hiddenAccountIsHiddenFromThatUserOnly()
    {
        TestDatabase db;
        TestEnvironment env;
        preparar();
        TFContasrestritas f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(f.usuarioAtual(), ana);
        // 13 is missing because it has neither a name nor a company name.
        QCOMPARE(oferecidas(f), (QStringList{"11", "12", "14", "15"}));

        escolherConta(f, "OURO");
        QCOMPARE(ocultas(f), QStringList{"OURO FINO LTDA"});
        // After a choice, both the typed text and the chosen code are cleared, ready for the next
        // search.
        QVERIFY(f.frmpadraolookup1->edtDescricao->text().isEmpty());
        QVERIFY(f.frmpadraolookup1->Codigo.isEmpty());
        QCOMPARE(oferecidas(f), (QStringList{"11", "14", "15"}));

        // A quote in the search text is searched for, as typed.
        escolherConta(f, "D'AV");
        QCOMPARE(ocultas(f).size(), 2);
        // Counts by code and user, so the quoted search must have found person 14.
        QCOMPARE(db.count("PESSOABLOQUSUARIO", "CODUSUARIO = ? and CODPESSOA = '14'", {ana}), 1);

        // Another user: the list follows at once and the account is offered again.
        QTest::keyClicks(f.edtFiltro, "be");
        QCOMPARE(f.edtFiltro->text(), QString("BE"));
        QCOMPARE(f.usuarioAtual(), beto);
        QCOMPARE(ocultas(f), QStringList());
        QCOMPARE(oferecidas(f), (QStringList{"11", "12", "14", "15"}));

        // ContaRestritaUsuario answers for the global CodUsuario: for ana, 12 is hidden and 11 is
        // not; for beto, nothing is hidden.
        CodUsuario = ana;
        QVERIFY(ContaRestritaUsuario("12"));
        QVERIFY(!ContaRestritaUsuario("11"));
        CodUsuario = beto;
        QVERIFY(!ContaRestritaUsuario("12"));
        QVERIFY(env.messages.isEmpty());
    }

    void usersListAndFilter()
    {
        TestDatabase db;
        TestEnvironment env;
        preparar();
        TFContasrestritas f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QStringList nomes;
        for (int i = 0; i < f.qrUsuario->rowCount(); ++i)
            nomes << f.qrUsuario->value(i, "USUARIO").toString();
        QCOMPARE(nomes, (QStringList{"ANA", "BETO"}));

        QTest::keyClicks(f.edtFiltro, "B");
        QCOMPARE(f.usuarioAtual(), beto);
        // "BZ" matches no name, so the cursor stays on BETO; clearing the filter does not move it
        // either.
        QTest::keyClicks(f.edtFiltro, "Z"); // no name starts so: the cursor stays
        QCOMPARE(f.usuarioAtual(), beto);
        f.edtFiltro->clear();
        QCOMPARE(f.usuarioAtual(), beto);
    }

    void choosingTwiceKeepsOneRowAndExcluirRemoves()
    {
        TestDatabase db;
        TestEnvironment env;
        preparar();
        TFContasrestritas f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Removing with no row in the list deletes nothing.
        f.MenuItem1Click(); // an empty list: nothing happens
        QCOMPARE(db.count("PESSOABLOQUSUARIO"), 0);

        // Choosing the same account twice leaves one row, and an empty code is ignored.
        f.Selecionar("11");
        f.Selecionar("11");
        f.Selecionar(""); // a search that found nothing
        QCOMPARE(db.count("PESSOABLOQUSUARIO"), 1);
        QCOMPARE(ocultas(f), QStringList{"JOSE"});

        escolherConta(f, "ZZZ"); // finds nothing, does nothing
        QCOMPARE(db.count("PESSOABLOQUSUARIO"), 1);

        // A right click on the list opens its one menu, "Excluir", and nothing over it.
        f.RxDBGrid2->setFocus();
        f.qrContas->setCurrentRow(0);
        // The signal is emitted directly, standing in for a right click. The form's PopupMenu1
        // must open instead of the grid's own popupMenu, and it must hold MenuItem1 only.
        emit f.RxDBGrid2->customContextMenuRequested(QPoint(5, 5));
        QTRY_VERIFY(f.PopupMenu1->isVisible());
        QVERIFY(!f.RxDBGrid2->popupMenu()->isVisible());
        QCOMPARE(f.PopupMenu1->actions(), QList<QAction *>{f.MenuItem1});
        // The menu is closed before the action is triggered so that no popup stays open into the
        // next checks.
        f.PopupMenu1->hide();
        f.MenuItem1->trigger();
        QCOMPARE(db.count("PESSOABLOQUSUARIO"), 0);
        QCOMPARE(ocultas(f), QStringList());
        QVERIFY(env.messages.isEmpty());
    }

    // PESSOABLOQUSUARIO refuses a second row with the same company, person and user by throwing
    // DatabaseError, and the first row stays.
    void duplicateRowIsRefusedByTheDatabase()
    {
        TestDatabase db;
        const QString sql = "insert into PESSOABLOQUSUARIO (CODEMPRESA, CODPESSOA, CODUSUARIO) "
                            "values ('1', '11', '5')";
        ExecutarSql(DM->Con, sql);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ExecutarSql(DM->Con, sql));
        QCOMPARE(db.count("PESSOABLOQUSUARIO"), 1);
    }
};

QTEST_MAIN(TestUcontasrestritas)
#include "tst_ucontasrestritas.moc"
