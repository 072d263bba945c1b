/*
 * Exercises Tfsequencias, the grid editor for the per-company SEQUENCIAS counters, against a test
 * database. Cells are typed through the grid's own editor and saved with navigator buttons, by
 * leaving the row, or with Salvar, then checked against the table and ProximoCodigo. The counter
 * holds the last code handed out, so ProximoCodigo returns PROXIMO plus one and stores that value.
 * init sets CodEmpresa to '1', and the form lists only that company's counters. Helpers read and
 * seed counters with bound SQL and find navigator buttons by object name.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "registries/usequencias.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

class TestUsequencias : public QObject
{
    Q_OBJECT

private:
    // Returns the stored counter itself, not the next code that ProximoCodigo would hand out.
    static QString proximo(const QString &tabela, const QString &empresa = QStringLiteral("1"))
    {
        return ValorSql(DM->Con,
                        QStringLiteral("select proximo from sequencias where codempresa = ? and "
                                       "tabela = ?"),
                        {empresa, tabela})
            .toString();
    }
    // CAMPO comes from CampoChaveSequencia, the same rule the form applies to new rows; for CONTA
    // it gives IDCONTA, as newRowCarriesCompanyAndKeyColumn checks.
    static void semente(const QString &tabela, const QString &valor,
                        const QString &empresa = QStringLiteral("1"))
    {
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into sequencias (codempresa, tabela, campo, proximo) "
                                   "values (?, ?, ?, ?)"),
                    {empresa, tabela, CampoChaveSequencia(tabela), valor});
    }
    // Looks up the navigator child by objectName, such as nbPost; it returns null if no child has
    // that name.
    static QToolButton *botao(Tfsequencias &form, const char *nome)
    {
        return form.DBNavigator1->findChild<QToolButton *>(QString::fromLatin1(nome));
    }
    // Returns the first model row whose TABELA equals the text exactly, or -1 if there is none.
    static int linhaDe(Tfsequencias &form, const QString &tabela)
    {
        for (int r = 0; r < form.sequencias->rowCount(); ++r)
            if (form.sequencias->value(r, "TABELA").toString() == tabela)
                return r;
        return -1;
    }
    // Types into a cell as the user does: F2, all of it replaced, Enter.
    static void digitar(Tfsequencias &form, int linha, int coluna, const QString &texto)
    {
        if (!form.isVisible()) {
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
        }
        form.DBGrid1->setFocus();
        form.DBGrid1->setCurrentIndex(form.DBGrid1->model()->index(linha, coluna));
        // F2 opens the cell editor, and the widget that then has focus is taken as that editor.
        QTest::keyClick(form.DBGrid1, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // Selecting all and deleting clears the old value, so an empty text leaves the cell blank.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, texto);
        // Return commits the text to the row; saving to the database needs a post, a row change or
        // Salvar.
        QTest::keyClick(editor, Qt::Key_Return);
    }

private slots:
    void init()
    {
        CodEmpresa = QStringLiteral("1");
    }

    void correctedCounterGivesTheNextCode()
    {
        TestDatabase db;
        TestEnvironment env;
        semente("PESSOAS", "7");
        semente("CONTA", "900");
        semente("PESSOAS", "3", "2"); // another company's counter is not listed
        Tfsequencias form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Two rows are listed: company 2's PESSOAS counter is not shown.
        QCOMPARE(form.sequencias->rowCount(), 2);
        QCOMPARE(form.DBGrid1->column(0).title, QStringLiteral("Tabela"));
        QCOMPARE(form.DBGrid1->column(1).title, QStringLiteral("Código"));
        QCOMPARE(botao(form, "nbRefresh")->toolTip(), QStringLiteral("Atualizar"));

        // The user's own save is running on the main connection and is rolled back.
        {
            // The counter edit is saved apart from this transaction, so PROXIMO stays at 50 after
            // the rollback at the end of the block.
            SaveTransaction save;
            ExecutarSql(DM->Con, QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA) "
                                                "values ('1', '99')"));
            digitar(form, linhaDe(form, "PESSOAS"), 1, QStringLiteral("50"));
            QTest::mouseClick(botao(form, "nbPost"), Qt::LeftButton);
        }
        QCOMPARE(proximo("PESSOAS"), QStringLiteral("50"));
        // PROXIMO 50 gives 51 as the next code.
        QCOMPARE(ProximoCodigo(QStringLiteral("PESSOAS")), QStringLiteral("51"));
        QCOMPARE(proximo("PESSOAS", "2"), QStringLiteral("3"));

        // Leaving a changed row saves it too.
        digitar(form, linhaDe(form, "CONTA"), 1, QStringLiteral("950"));
        // Going to the first row and then the last leaves the edited CONTA row wherever it sits,
        // and leaving it saves it.
        QTest::mouseClick(botao(form, "nbFirst"), Qt::LeftButton);
        QTest::mouseClick(botao(form, "nbLast"), Qt::LeftButton);
        QCOMPARE(proximo("CONTA"), QStringLiteral("950"));
        QVERIFY(env.messages.isEmpty());
    }

    // Any non-digit text, including a minus sign, a comma or an empty cell, gets the same message
    // quoting the typed text. A digit string longer than 12 gets the length message with its
    // count.
    void counterTakesDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString digitos = QStringLiteral("Código inválido \"%1\": informe somente números.");
        QTest::newRow("letter") << "5a" << digitos.arg("5a");
        QTest::newRow("blank") << "" << digitos.arg("");
        QTest::newRow("negative") << "-3" << digitos.arg("-3");
        QTest::newRow("decimal") << "12,5" << digitos.arg("12,5");
        QTest::newRow("13 digits")
            << "1234567890123"
            << "Código muito longo (13 dígitos): informe no máximo 12 dígitos.";
        QTest::newRow("twenty digits")
            << "12345678901234567890"
            << "Código muito longo (20 dígitos): informe no máximo 12 dígitos.";
    }
    void counterTakesDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestDatabase db;
        TestEnvironment env;
        semente("PESSOAS", "7");
        Tfsequencias form;
        digitar(form, 0, 1, typed);
        // Salvar refuses, shows one warning and writes nothing, so PROXIMO stays 7 and the next
        // code is still 8.
        QVERIFY(!form.Salvar());
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Atenção"));
        QCOMPARE(env.messages[0].text, message);
        QCOMPARE(proximo("PESSOAS"), QStringLiteral("7"));
        QCOMPARE(ProximoCodigo(QStringLiteral("PESSOAS")), QStringLiteral("8"));
        // Cancelar brings the stored value back, and the form then closes.
        QTest::mouseClick(botao(form, "nbCancel"), Qt::LeftButton);
        QCOMPARE(form.sequencias->value(0, "PROXIMO").toString(), QStringLiteral("7"));
        form.reject();
        // After the cancel, closing adds no message.
        QCOMPARE(env.messages.size(), 1);
    }

    // Deleting a counter row removes it from the database at once. The next ProximoCodigo then
    // starts from the highest CODPESSOA, compared as a number: among 5, 80 and 9 it takes 80 and
    // gives 81, not 4 from the deleted counter.
    void deletedRowReseedsFromTheHighestKey()
    {
        TestDatabase db;
        TestEnvironment env;
        for (const char *codigo : {"5", "80", "9"})
            ExecutarSql(DM->Con,
                        QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA) values "
                                       "('1', ?)"),
                        {codigo});
        semente("PESSOAS", "3");
        semente("CONTA", "10");
        Tfsequencias form;
        form.sequencias->setCurrentRow(linhaDe(form, "PESSOAS"));
        QTest::mouseClick(botao(form, "nbDelete"), Qt::LeftButton);
        // Gone at once, with the editor still open and no other row saved.
        QCOMPARE(db.count("SEQUENCIAS", "TABELA = 'PESSOAS'"), 0);
        QCOMPARE(form.sequencias->rowCount(), 1);
        QCOMPARE(ProximoCodigo(QStringLiteral("PESSOAS")), QStringLiteral("81"));
        QCOMPARE(proximo("CONTA"), QStringLiteral("10"));
    }

    void newRowCarriesCompanyAndKeyColumn()
    {
        TestDatabase db;
        TestEnvironment env;
        Tfsequencias form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::mouseClick(botao(form, "nbInsert"), Qt::LeftButton);
        // The table is required.
        digitar(form, 0, 1, QStringLiteral("10"));
        QVERIFY(!form.Salvar());
        QCOMPARE(env.messages.value(0).title, QStringLiteral("Atenção"));
        QCOMPARE(db.count("SEQUENCIAS"), 0);

        // Typed in small letters, the table is stored as CONTA, with CAMPO IDCONTA and the company
        // from CodEmpresa.
        digitar(form, 0, 0, QStringLiteral("conta"));
        QVERIFY(form.Salvar());
        QCOMPARE(db.count("SEQUENCIAS", "CODEMPRESA = '1' and TABELA = 'CONTA' and "
                                        "CAMPO = 'IDCONTA' and PROXIMO = '10'"),
                 1);
        // The new counter at 10 gives 11, and PROXIMO becomes 11.
        QCOMPARE(ProximoCodigo(QStringLiteral("CONTA")), QStringLiteral("11"));

        // A second counter for the same table is refused by the database.
        QTest::mouseClick(botao(form, "nbInsert"), Qt::LeftButton);
        digitar(form, 1, 0, QStringLiteral("CONTA"));
        digitar(form, 1, 1, QStringLiteral("2"));
        QVERIFY(!form.Salvar());
        QCOMPARE(env.messages.last().title, QStringLiteral("Erro salvando dados"));
        // After the database refuses the duplicate, the failed row is dropped from the grid;
        // QTRY_COMPARE waits for that.
        QTRY_COMPARE(form.sequencias->rowCount(), 1);
        QCOMPARE(proximo("CONTA"), QStringLiteral("11"));
    }

    // While the form shows 50, two codes are handed out and the store reaches 52. A value written
    // from that stale row is refused even when it is higher, and the grid reloads 52. From the
    // reloaded row a lower value is written.
    void staleRowNeverWindsTheCounterBack()
    {
        TestDatabase db;
        TestEnvironment env;
        semente("PESSOAS", "50");
        Tfsequencias form;
        // Codes are handed out while the editor is open.
        QCOMPARE(ProximoCodigo(QStringLiteral("PESSOAS")), QStringLiteral("51"));
        QCOMPARE(ProximoCodigo(QStringLiteral("PESSOAS")), QStringLiteral("52"));

        // The row still shows 50 while the store holds 52, so 60 is refused with an error message.
        digitar(form, 0, 1, QStringLiteral("60"));
        QVERIFY(!form.Salvar());
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Erro salvando dados"));
        QCOMPARE(proximo("PESSOAS"), QStringLiteral("52"));
        // What the database holds is shown again.
        QTRY_COMPARE(form.sequencias->value(0, "PROXIMO").toString(), QStringLiteral("52"));

        // Lowered on purpose from the fresh row: written.
        digitar(form, 0, 1, QStringLiteral("40"));
        // The row now matches the store, so lowering the counter to 40 is written and the next
        // code is 41.
        QVERIFY(form.Salvar());
        QCOMPARE(proximo("PESSOAS"), QStringLiteral("40"));
        QCOMPARE(ProximoCodigo(QStringLiteral("PESSOAS")), QStringLiteral("41"));
        // Nothing was left open on the sequence connection.
        QVERIFY(!DM->TransSequencia.isActive());
    }
};

QTEST_MAIN(TestUsequencias)
#include "tst_usequencias.moc"
