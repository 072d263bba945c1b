/*
 * Qt Test cases that drive the company parameters form through its real widgets and keystrokes
 * against a test database, then check the stored columns, the audit rows and the messages the form
 * raised. Each test builds a fresh TestDatabase and TestEnvironment, seeds rows with ExecutarSql,
 * opens DM->qrParametros for company 1 and only then constructs TFparametros. TestEnvironment
 * records messages and questions, feeds queued answers, and hands every modal dialog to
 * dialogHandler, which clicks through it and returns its result. The helpers read back through the
 * same DM->Con connection the form writes to.
 */
#include "app/uprincipal.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "registries/uparametros.h"
#include "registries/upesqpcontas.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The company parameters form over a real database, typed as a user types.
class TestUparametros : public QObject
{
    Q_OBJECT

private:
    // Shown and active, as on a desktop, so the focus moves as a user sees it.
    static bool mostrar(QWidget *w)
    {
        // The result goes to QVERIFY, so a window that never becomes active fails the test instead
        // of letting later key clicks land elsewhere.
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }
    static QLineEdit *edit(TFparametros &f, const QString &coluna)
    {
        // qobject_cast yields null when the column's field is another widget type, which is why
        // DateEdit and AmountEdit fields are cast separately.
        return qobject_cast<QLineEdit *>(f.campo(coluna));
    }
    static QCheckBox *check(TFparametros &f, const QString &coluna)
    {
        return qobject_cast<QCheckBox *>(f.campo(coluna));
    }
    // Replaces a field's text from the keyboard.
    static void digitar(QWidget *campo, const QString &texto)
    {
        // Focus comes first so the keys reach this field. Ctrl+A then Delete empties it, so the
        // typed text replaces the old value instead of being appended to it.
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(campo, Qt::Key_Delete);
        // Characters are sent one by one, so the field's own filtering applies, as when "12a3"
        // ends up as "123" in an account field.
        QTest::keyClicks(campo, texto);
    }
    static QVariant coluna(const QString &nome, const QString &empresa = "1")
    {
        // The column name is concatenated because it is an identifier, while the company code is
        // bound as a parameter. Callers here pass only literal names.
        return ValorSql(DM->Con, "select " + nome + " from parametros where codempresa = ?",
                        {empresa});
    }
    static QStringList auditorias(const QString &operacao = "ALTERACAO")
    {
        // Lists the audit contents for PARAMETROS of one operation in codauditoria order, so tests
        // can compare the exact list and see it grow with each save.
        QStringList textos;
        QSqlQuery q = ExecutarSql(DM->Con,
                                  "select conteudo from auditoria where tabela = 'PARAMETROS' "
                                  "and operacao = ? order by codauditoria",
                                  {operacao});
        while (q.next())
            textos << TextoCampo(q.value(0));
        return textos;
    }
    // Company 1 with a few stored values; company 2 with its own row.
    static void parametros()
    {
        // Company 1 gets the values the tests compare against: ticket account 3, parametro1
        // "2307,454", price 310.5, flag N and a start date. Company 2's row shows that a save
        // touches only company 1.
        ExecutarSql(DM->Con, "insert into parametros (codempresa, conta_ticket, parametro1, "
                             "precomilpadrao, impticketconta, datainicialops) "
                             "values ('1', '3', '2307,454', 310.5, 'N', '2026-01-02')");
        ExecutarSql(DM->Con,
                    "insert into parametros (codempresa, conta_ticket) values ('2', '99')");
        // Opened after the inserts so the dataset holds company 1's new row.
        DM->qrParametros.open(DM->Con, "1");
    }
    static void despesa(const QString &cod, const QString &nome, const QString &status = "2")
    {
        // Expense entries of tipo D for the account picker. Status defaults to 2, and the picker
        // test passes 1 for an entry it expects to be left out of the list.
        ExecutarSql(DM->Con,
                    "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                    "values ('1', ?, 'D', ?, ?)",
                    {cod, nome, status});
    }

private slots:
    void init()
    {
        // Runs before each test to set the session globals read by the code under test. With
        // AuditoriaUsuario at S, saves are expected to write audit rows.
        CodEmpresa = "1";
        CodUsuario = "3";
        NomeUsuario = "ADMIN";
        AuditoriaUsuario = "S";
    }
    void cleanup() { delete FPesqPContas; }

    // Two changed fields make one update of those two and one audit row naming them, new
    // value then old; an untouched column keeps what another workstation wrote meanwhile;
    // the form stays editing and a save without changes writes nothing.
    void savingWritesOnlyTheChangedColumns()
    {
        TestDatabase db;
        TestEnvironment env;
        parametros();
        TFparametros f;
        QVERIFY(mostrar(&f));
        QVERIFY(f.Registro->editing());
        QCOMPARE(edit(f, "CONTA_TICKET")->text(), QString("3"));
        QCOMPARE(qobject_cast<DateEdit *>(f.campo("DATAINICIALOPS"))->text(),
                 QString("02/01/2026"));
        QVERIFY(!check(f, "IMPTICKETCONTA")->isChecked());

        // Written behind the form's back after it loaded, as another workstation would. The later
        // check that CONTA_COFRE is still 8 shows that the save writes only the changed columns.
        ExecutarSql(DM->Con, "update parametros set conta_cofre = '8' where codempresa = '1'");
        digitar(edit(f, "PARAMETRO1"), "2300,5");
        check(f, "IMPTICKETCONTA")->setFocus();
        QTest::keyClick(check(f, "IMPTICKETCONTA"), Qt::Key_Space);
        // Typed text stays in the widgets. The dataset still holds the old value until Button1
        // saves.
        QCOMPARE(DM->qrParametros.asString("PARAMETRO1"), QString("2307,454")); // not yet
        f.Button1->click();

        QVERIFY(env.messages.isEmpty());
        QCOMPARE(coluna("PARAMETRO1").toString(), QString("2300,5"));
        QCOMPARE(coluna("IMPTICKETCONTA").toString(), QString("S"));
        QCOMPARE(coluna("CONTA_COFRE").toString(), QString("8"));
        QVERIFY(coluna("MOSTRAOURO_CAIXA_DH").isNull());
        QCOMPARE(coluna("CONTA_TICKET", "2").toString(), QString("99"));
        // Each changed column appears as "NAME = new , old", and pairs are joined by " ; ".
        QCOMPARE(auditorias(), (QStringList{"PARAMETRO1 = 2300,5 , 2307,454 ; "
                                            "IMPTICKETCONTA = S , N"}));
        QCOMPARE(DM->qrParametros.asString("IMPTICKETCONTA"), QString("S"));
        QVERIFY(f.Registro->editing());

        // With no change since the last save, no audit row is added and the count stays at 1.
        f.Button1->click(); // nothing changed since
        QCOMPARE(auditorias().size(), 1);
        auto *preco = qobject_cast<AmountEdit *>(f.campo("PRECOMILPADRAO"));
        // The audit below shows the stored 315.25 with a comma as "315,25 , 310,5".
        digitar(preco, "315.25"); // a point alone is the decimal mark
        f.Button1->click();
        QCOMPARE(coluna("PRECOMILPADRAO").toDouble(), 315.25);
        QCOMPARE(auditorias().size(), 2);
        QCOMPARE(auditorias().last(), QString("PRECOMILPADRAO = 315,25 , 310,5"));
    }

    // A company without a row gets it on the first save, audited as an insertion.
    void firstSaveInsertsTheRow()
    {
        TestDatabase db;
        TestEnvironment env;
        // With no row seeded, the dataset is empty and the form opens in insert mode.
        DM->qrParametros.open(DM->Con, "1");
        QVERIFY(DM->qrParametros.isEmpty());
        TFparametros f;
        QVERIFY(mostrar(&f));
        QVERIFY(f.Registro->inserting());
        digitar(edit(f, "CONTA_REMESSSA_OURO"), "5,7");
        // Typed as day/month/short year, so "1/3/26" is stored as 1 March 2026.
        digitar(qobject_cast<DateEdit *>(f.campo("DATAFINALOPS")), "1/3/26");
        f.Button1->click();
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(db.count("PARAMETROS"), 1);
        QCOMPARE(coluna("CONTA_REMESSSA_OURO").toString(), QString("5,7"));
        QCOMPARE(coluna("DATAFINALOPS").toDate(), QDate(2026, 3, 1));
        const QStringList inclusoes = auditorias("INCLUSAO");
        QCOMPARE(inclusoes.size(), 1);
        // Matched by substring, so the rest of the insertion text is left unchecked.
        QVERIFY2(inclusoes.first().contains("CODEMPRESA = 1"), qPrintable(inclusoes.first()));
        QVERIFY2(inclusoes.first().contains("CONTA_REMESSSA_OURO = 5,7"),
                 qPrintable(inclusoes.first()));
        QVERIFY(!DM->qrParametros.isEmpty());
        QVERIFY(f.Registro->editing() && !f.Registro->inserting());

        // The audit's old value is empty, "CONTA_COFRE = 4 , ", because the column was null in the
        // row the insert made.
        digitar(edit(f, "CONTA_COFRE"), "4"); // the next save changes the row it made
        f.Button1->click();
        QCOMPARE(db.count("PARAMETROS"), 1);
        QCOMPARE(auditorias(), (QStringList{"CONTA_COFRE = 4 , "}));
    }

    // Only Sair leaves, and it drops the edits: the saved values are what others see.
    void sairDropsTheEdits()
    {
        TestDatabase db;
        TestEnvironment env;
        parametros();
        TFparametros f;
        QVERIFY(mostrar(&f));
        digitar(edit(f, "CONTA_TICKET"), "44");
        // Escape in a field and close() both leave the form open. Only Button3 hides it, with
        // Rejected, ends editing and restores the dataset's 3.
        QTest::keyClick(edit(f, "CONTA_TICKET"), Qt::Key_Escape); // a field back, no more
        QVERIFY(f.isVisible());
        f.close();
        QVERIFY(f.isVisible());
        f.Button3->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QVERIFY(!f.Registro->editing());
        QCOMPARE(DM->qrParametros.asString("CONTA_TICKET"), QString("3"));
        QCOMPARE(coluna("CONTA_TICKET").toString(), QString("3"));
        QVERIFY(auditorias().isEmpty());
    }

    // "....": the chart-of-accounts picker fills the field; Esc there leaves it alone.
    void accountButtonsUseThePicker()
    {
        TestDatabase db;
        TestEnvironment env;
        parametros();
        despesa("9", "TRANSITO OURO");
        despesa("10", "COFRE");
        despesa("11", "ANTIGA", "1");
        QStringList listados;
        bool escolher = true;
        // Records the codes the picker lists before any filtering, types "CO" in the search field,
        // then either confirms with Return on the grid or cancels with Escape. Any other dialog
        // gets -1.
        env.dialogHandler = [&](QDialog *d) {
            auto *p = qobject_cast<TFPesqPContas *>(d);
            if (!p)
                return -1;
            mostrar(p);
            listados.clear();
            for (int r = 0; r < p->sqlpcontas->recordCount(); ++r)
                listados << p->sqlpcontas->value(r, "CODPESSOA").toString();
            QTest::keyClicks(p->epesquisa, "CO");
            QTest::keyClick(p->epesquisa, escolher ? Qt::Key_Return : Qt::Key_Escape);
            if (escolher)
                QTest::keyClick(p->DBGrid1, Qt::Key_Return);
            return p->result();
        };
        TFparametros f;
        QVERIFY(mostrar(&f));
        edit(f, "CONTA_TRANSITO")->setFocus();
        // Enter in an account field moves focus to its "...." button instead of saving.
        QTest::keyClick(edit(f, "CONTA_TRANSITO"), Qt::Key_Return); // Enter: to its "...."
        QVERIFY(f.botaoConta("CONTA_TRANSITO")->hasFocus());
        QTest::keyClick(f.botaoConta("CONTA_TRANSITO"), Qt::Key_Return);
        // Entry 11 has status 1 and is not listed. Only 10 and 9 appear, in that order.
        QCOMPARE(listados, (QStringList{"10", "9"}));
        // Return on the grid picks the current row after the "CO" search, which gives 10.
        QCOMPARE(edit(f, "CONTA_TRANSITO")->text(), QString("10"));
        escolher = false;
        f.botaoConta("CONTA_TICKET")->click();
        // The cancelled picker leaves the stored 3 in place.
        QCOMPARE(edit(f, "CONTA_TICKET")->text(), QString("3"));
        f.Button1->click();
        QCOMPARE(coluna("CONTA_TRANSITO").toString(), QString("10"));
        QCOMPARE(coluna("CONTA_TICKET").toString(), QString("3"));
        // Only CONTA_TRANSITO changed, and its old value was null, so one pair with an empty old
        // side is audited.
        QCOMPARE(auditorias(), (QStringList{"CONTA_TRANSITO = 10 , "}));
    }

    // Input that readers would paste into SQL is refused before anything is written.
    void badInputIsRefused_data()
    {
        // Columns are the field, the typed text, and the text the warning must contain.
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("nomeado");

        // Lists are separated by commas, as "5,7" is accepted elsewhere, so a semicolon is
        // refused.
        QTest::newRow("list semicolon") << "CONTA_REMESSSA_OURO"
                                        << "5;7"
                                        << "\"5;7\"";
        QTest::newRow("list letter") << "CONTA_CLIENTE_EXCLUIDA"
                                     << "5,x"
                                     << "\"x\"";
        QTest::newRow("list injection") << "CONTA_REMESSSA_OURO"
                                        << "5) or (1=1"
                                        << "\"5) or (1=1\"";
        // PARAMETRO2 refuses a point even though PARAMETRO1 accepts "2300,5".
        QTest::newRow("index with a point") << "PARAMETRO2"
                                            << "2088.143"
                                            << "\"2088.143\"";
        // An impossible date is named in the warning without quotes.
        QTest::newRow("date") << "DATAINICIALOPS"
                              << "31/02/2026"
                              << "31/02/2026";
    }

    void badInputIsRefused()
    {
        QFETCH(QString, coluna);
        QFETCH(QString, digitado);
        QFETCH(QString, nomeado);
        TestDatabase db;
        TestEnvironment env;
        parametros();
        TFparametros f;
        QVERIFY(mostrar(&f));
        // A valid change is made first, so the refusal is seen to block the whole save:
        // CONTA_TICKET stays 3 in the database.
        digitar(edit(f, "CONTA_TICKET"), "5");
        digitar(f.campo(coluna), digitado);
        // Focus leaves the bad field before the click, and the refusal must put it back there.
        f.Button1->setFocus();
        f.Button1->click();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().title, QString("Atenção"));
        QVERIFY2(env.messages.first().text.contains(nomeado),
                 qPrintable(env.messages.first().text));
        QVERIFY(f.campo(coluna)->hasFocus());
        // Qualified because the local QFETCH variable named coluna hides the helper.
        QCOMPARE(TestUparametros::coluna("CONTA_TICKET").toString(), QString("3"));
        QVERIFY(auditorias().isEmpty());
    }

    // Account fields take digits only; a stored bad code must be mended before saving.
    void accountFieldsHoldDigits()
    {
        TestDatabase db;
        TestEnvironment env;
        parametros();
        // Stored directly, bypassing the field's digit filtering, so only the save-time check can
        // catch it.
        ExecutarSql(DM->Con, "update parametros set conta_cofre = '7 or 1=1' "
                             "where codempresa = '1'");
        TFparametros f;
        QVERIFY(mostrar(&f));
        digitar(edit(f, "CONTA_ANALIZE"), "12a3");
        QCOMPARE(edit(f, "CONTA_ANALIZE")->text(), QString("123"));
        f.Button1->click();
        QCOMPARE(env.messages.size(), 1);
        // The save is refused while naming the stored value, and focus goes to the field to mend.
        // After the mend the next save passes and the message count stays at 1.
        QVERIFY(env.messages.first().text.contains("\"7 or 1=1\""));
        QVERIFY(edit(f, "CONTA_COFRE")->hasFocus());
        digitar(edit(f, "CONTA_COFRE"), "7");
        f.Button1->click();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(coluna("CONTA_ANALIZE").toString(), QString("123"));
        QCOMPARE(coluna("CONTA_COFRE").toString(), QString("7"));
    }

    // A save the database refuses keeps the typed values, writes nothing and no audit row;
    // the same values go through once the cause is gone.
    void failedSaveKeepsTheTypedValues()
    {
        TestDatabase db;
        TestEnvironment env;
        parametros();
        // A database exception and a before-update trigger that raises it when conta_cofre becomes
        // 66, so the save fails inside the database.
        ExecutarSql(DM->Con, "create exception E_PARAMETROS 'Parametros bloqueados'");
        ExecutarSql(DM->Con, "create trigger PARAMETROS_TESTE for parametros before update "
                             "as begin if (new.conta_cofre = '66') then "
                             "exception E_PARAMETROS; end");
        TFparametros f;
        QVERIFY(mostrar(&f));
        digitar(edit(f, "CONTA_COFRE"), "66");
        digitar(edit(f, "CONTA_TICKET"), "5");
        f.Button1->click();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().title, QString("Erro salvando dados"));
        QVERIFY2(env.messages.first().text.contains("Parametros bloqueados"),
                 qPrintable(env.messages.first().text));
        QCOMPARE(edit(f, "CONTA_COFRE")->text(), QString("66"));
        QCOMPARE(edit(f, "CONTA_TICKET")->text(), QString("5"));
        QVERIFY(f.Registro->editing());
        QCOMPARE(coluna("CONTA_TICKET").toString(), QString("3"));
        QVERIFY(coluna("CONTA_COFRE").isNull());
        QVERIFY(auditorias().isEmpty());
        // The failed save leaves no transaction open.
        QVERIFY(!DM->trans.isActive());

        // The same form and the same typed values save once the trigger is gone. CONTA_COFRE's old
        // value was null, hence "66 ,  ;".
        ExecutarSql(DM->Con, "drop trigger PARAMETROS_TESTE");
        f.Button1->click();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(coluna("CONTA_COFRE").toString(), QString("66"));
        QCOMPARE(auditorias(), (QStringList{"CONTA_COFRE = 66 ,  ; CONTA_TICKET = 5 , 3"}));
    }

    // The purge asks first; on yes it empties the archive of every company, unaudited.
    void purgeAsksFirst()
    {
        TestDatabase db;
        TestEnvironment env;
        parametros();
        // Archive rows for both companies, to show the purge is not limited to company 1.
        for (const char *empresa : {"1", "2"})
            ExecutarSql(DM->Con,
                        "insert into conta_apagados (codempresa, idconta, valor) "
                        "values (?, '7', 10)",
                        {QString::fromLatin1(empresa)});
        TFparametros f;
        QVERIFY(mostrar(&f));
        // The queued answer to the confirmation question. With false, both rows remain.
        env.answers = {false};
        f.BitBtn1->click();
        QCOMPARE(env.questions.size(), 1);
        QCOMPARE(env.questions.first().title, QString("Atenção"));
        QCOMPARE(db.count("CONTA_APAGADOS"), 2);
        env.answers = {true};
        f.BitBtn1->click();
        QCOMPARE(db.count("CONTA_APAGADOS"), 0);
        // No audit rows at all, so the purge itself is not audited.
        QCOMPARE(db.count("AUDITORIA"), 0);
        QVERIFY(env.messages.isEmpty());
    }

    // From the main window: the action opens the form modally; what was saved is there
    // when the program starts again.
    void actionOpensTheFormAndSavedValuesStay()
    {
        TestDatabase db;
        TestEnvironment env;
        parametros();
        despesa("21", "COFRE CENTRAL");
        // Serves two nested dialogs: the picker, where F4 in the search field and Return on the
        // grid pick the only expense, 21, and the parameters form opened by the action, which
        // picks, saves, then leaves with Button3.
        env.dialogHandler = [&](QDialog *d) {
            if (auto *p = qobject_cast<TFPesqPContas *>(d)) {
                mostrar(p);
                QTest::keyClick(p->epesquisa, Qt::Key_F4);
                QTest::keyClick(p->DBGrid1, Qt::Key_Return);
                return p->result();
            }
            auto *f = qobject_cast<TFparametros *>(d);
            if (!f)
                return -1;
            mostrar(f);
            f->botaoConta("CONTA_COFRE")->click();
            f->Button1->click();
            f->Button3->click();
            return f->result();
        };
        {
            // Scoped so the main window is destroyed before the reconnect.
            TFprincipal w;
            w.acao("actK003")->trigger();
        }
        QVERIFY(env.messages.isEmpty());
        // A fresh connection and a reopened dataset stand for a restart, so 21 must come from the
        // database.
        DM->Reconectar();
        DM->qrParametros.open(DM->Con, "1");
        QCOMPARE(DM->qrParametros.asString("CONTA_COFRE"), QString("21"));
        TFparametros f;
        QCOMPARE(edit(f, "CONTA_COFRE")->text(), QString("21"));
        QCOMPARE(auditorias().size(), 1);
    }
};

// Creates the application object and runs every private slot as a test, with init and cleanup
// around each.
QTEST_MAIN(TestUparametros)
#include "tst_uparametros.moc"
