/*
 * Tests the expense-account picker TFPesqPContas and the closing-account picker
 * TFPesqPContas_fechamento over persons inserted by pessoa. Local forms exercise BuscaContas and
 * the keys. PesquisarPlanoContas and PesquisarContaFechamento, driven by a dialogHandler, use the
 * resident globals, which cleanup deletes. init sets PesqCodEmpresa to "antes" so the tests can
 * tell whether a picker wrote it. remessa stores the company's list of clients and reopens the
 * parameters.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "registries/upesqpcontas.h"
#include "registries/upesqpcontas_fechamento.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The chart-of-accounts and closing-account pickers over a real database, driven by keys.
class TestUpesqpcontas : public QObject
{
    Q_OBJECT

private:
    // Shown and active, as on a desktop, so the focus moves as a user sees it.
    static bool mostrar(QWidget *w)
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }
    // Status defaults to "2"; the fixtures pass "1" for inactive accounts.
    static void pessoa(const QString &empresa, const QString &cod, const QString &tipo,
                       const QString &nome, const QString &status = "2")
    {
        ExecutarSql(DM->Con,
                    "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                    "values (?, ?, ?, ?, ?)",
                    {empresa, cod, tipo, nome, status});
    }
    // Company 1: expense accounts 9 ALUGUEL, 10 AGUA, 2 ENERGIA, an inactive one and an
    // account of another kind; company 2: an expense account of its own.
    static void planoContas()
    {
        pessoa("1", "9", "D", "ALUGUEL");
        pessoa("1", "10", "D", "AGUA");
        pessoa("1", "2", "D", "ENERGIA");
        pessoa("1", "11", "D", "ANTIGA", "1");
        pessoa("1", "12", "C", "CLIENTE");
        pessoa("2", "13", "D", "OUTRA EMPRESA");
    }
    // Codes in dataset record order, which is the order being checked.
    static QStringList codigos(MemoryDataset *ds)
    {
        QStringList lista;
        for (int r = 0; r < ds->recordCount(); ++r)
            lista << ds->value(r, "CODPESSOA").toString();
        return lista;
    }
    // Takes a QVariant so that a null list can be stored, then reopens qrParametros for company 1
    // so the picker reads the new row.
    static void remessa(const QVariant &lista)
    {
        ExecutarSql(DM->Con,
                    "insert into parametros (codempresa, conta_remesssa_ouro) "
                    "values ('1', ?)",
                    {lista});
        DM->qrParametros.open(DM->Con, "1");
    }

private slots:
    void init()
    {
        CodEmpresa = "1";
        Confirmou = false;
        PesqCodigo.clear();
        PesqNome.clear();
        PesqCodEmpresa = "antes";
    }
    void cleanup()
    {
        delete FPesqPContas;
        delete FPesqPContas_fechamento;
    }

    // Only the company's active expense accounts, by name or by code, "9" before "10".
    void listsActiveExpenseAccountsInBothOrders()
    {
        TestDatabase db;
        planoContas();
        TFPesqPContas f;
        // By name the list is AGUA 10, ALUGUEL 9, ENERGIA 2; 11 is inactive, 12 is a client and 13
        // belongs to company 2. By code, taken as a number, it is 2, 9, 10. The new BANCO 1
        // appears only after the list is read again.
        f.BuscaContas();
        QCOMPARE(codigos(f.sqlpcontas), (QStringList{"10", "9", "2"}));
        QCOMPARE(f.sqlpcontas->value(0, "STATUS").toString(), QString("Ativo"));
        QVERIFY(mostrar(&f));
        QTest::keyClick(f.epesquisa, Qt::Key_F2); // the code radio: the list is read again
        QVERIFY(f.RadioButton2->isChecked());
        QCOMPARE(codigos(f.sqlpcontas), (QStringList{"2", "9", "10"}));
        pessoa("1", "1", "D", "BANCO");
        f.BitBtn1->click(); // Pesquisar reads again, in the chosen order
        QCOMPARE(codigos(f.sqlpcontas), (QStringList{"1", "2", "9", "10"}));
    }

    // Typed by a user: Enter in the search box goes to the grid, Enter there answers.
    void choosingAnswersAndClosing()
    {
        TestDatabase db;
        TestEnvironment env;
        planoContas();
        int mostrado = 0;
        env.dialogHandler = [&](QDialog *d) {
            ++mostrado;
            auto *f = qobject_cast<TFPesqPContas *>(d);
            mostrar(f);
            // "AL" finds ALUGUEL 9, and Return must move the focus to the grid. The handler
            // returns -1 or -2 instead of the result when the focus or the closing goes wrong.
            QTest::keyClicks(f->epesquisa, "AL");
            QTest::keyClick(f->epesquisa, Qt::Key_Return);
            if (!f->DBGrid1->hasFocus())
                return -1;
            QTest::keyClick(f->DBGrid1, Qt::Key_Return);
            return f->isVisible() ? -2 : f->result();
        };
        QVERIFY(PesquisarPlanoContas());
        QCOMPARE(mostrado, 1);
        QCOMPARE(PesqCodigo, QString("9"));
        QCOMPARE(PesqNome, QString("ALUGUEL"));
        QCOMPARE(PesqCodEmpresa, QString("1"));
    }

    // The search box: a case-sensitive prefix of the name, or the exact code; what
    // matches nothing is cleared at once.
    void searchBox_data()
    {
        QTest::addColumn<bool>("porCodigo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("atual"); // the row the grid is on

        // By name, the grid starts on AGUA 10 and a failed prefix such as "al" or "LUG" is cleared
        // without moving it. By code, it starts on 2: "1" is kept as a prefix of 10 but does not
        // move; "4" and "0" are cleared; with "100", the "10" moves to 10 and the last "0" is
        // cleared while the grid stays on 10.
        QTest::newRow("name prefix") << false << "AG"
                                     << "AG"
                                     << "10";
        QTest::newRow("name grows") << false << "ALU"
                                    << "ALU"
                                    << "9";
        QTest::newRow("name case counts") << false << "al"
                                          << ""
                                          << "10";
        QTest::newRow("name is a prefix, not a part") << false << "LUG"
                                                      << ""
                                                      << "10";
        QTest::newRow("code typed digit by digit") << true << "10"
                                                   << "10"
                                                   << "10";
        QTest::newRow("code unknown") << true << "4"
                                      << ""
                                      << "2";
        QTest::newRow("code on its way") << true << "1"
                                         << "1"
                                         << "2";
        QTest::newRow("code is no prefix") << true << "0"
                                           << ""
                                           << "2";
        QTest::newRow("code grows past") << true << "100"
                                         << ""
                                         << "10";
    }

    void searchBox()
    {
        QFETCH(bool, porCodigo);
        QFETCH(QString, digitado);
        QFETCH(QString, caixa);
        QFETCH(QString, atual);
        TestDatabase db;
        planoContas();
        TFPesqPContas f;
        QVERIFY(mostrar(&f));
        f.BuscaContas();
        if (porCodigo)
            QTest::keyClick(f.epesquisa, Qt::Key_F2);
        // F3 on the form must put the focus in the search box before typing starts.
        QTest::keyClick(&f, Qt::Key_F3);
        QVERIFY(f.epesquisa->hasFocus());
        QTest::keyClicks(f.epesquisa, digitado);
        QCOMPARE(f.epesquisa->text(), caixa);
        QCOMPARE(f.sqlpcontas->fieldValue("CODPESSOA").toString(), atual);
        // The grid's current row must follow the dataset row located by typing.
        QCOMPARE(f.DBGrid1->currentIndex().row(), f.sqlpcontas->currentRow());
    }

    void functionKeysMoveTheFocus()
    {
        TestDatabase db;
        planoContas();
        TFPesqPContas f;
        QVERIFY(mostrar(&f));
        f.BuscaContas();
        // F4 goes to the grid, F2 to the code radio and F1 to the name radio, which also checks
        // it.
        QTest::keyClick(f.epesquisa, Qt::Key_F4);
        QVERIFY(f.DBGrid1->hasFocus());
        QTest::keyClick(f.DBGrid1, Qt::Key_F2);
        QVERIFY(f.RadioButton2->hasFocus());
        QTest::keyClick(f.RadioButton2, Qt::Key_F1);
        QVERIFY(f.RadioButton1->hasFocus());
        QVERIFY(f.RadioButton1->isChecked());
        QTest::keyClick(f.RadioButton1, Qt::Key_Return); // a radio's Enter: the search box
        QVERIFY(f.epesquisa->hasFocus());
        QTest::keyClick(f.epesquisa, Qt::Key_F4);
        QTest::keyClick(f.DBGrid1, Qt::Key_Escape); // the grid's Esc: the search box
        QVERIFY(f.epesquisa->hasFocus());
        QVERIFY(f.isVisible());
        QTest::keyClick(f.epesquisa, Qt::Key_Escape); // the search box's Esc closes
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QVERIFY(!Confirmou);
    }

    // Enter on an empty list closes the picker without an answer.
    void enterOnEmptyListClosesWithoutAnswer()
    {
        // No persons are inserted, so Return in the search box keeps the focus there. Enter on the
        // empty grid closes the picker, PesqCodigo stays empty and PesqCodEmpresa keeps "antes".
        TestDatabase db;
        TestEnvironment env;
        bool fechou = false;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFPesqPContas *>(d);
            mostrar(f);
            QTest::keyClick(f->epesquisa, Qt::Key_Return); // nothing to go to
            if (!f->epesquisa->hasFocus())
                return -1;
            QTest::keyClick(f->epesquisa, Qt::Key_F4);
            QTest::keyClick(f->DBGrid1, Qt::Key_Return);
            fechou = !f->isVisible();
            return f->result();
        };
        QVERIFY(!PesquisarPlanoContas());
        QVERIFY(fechou);
        QVERIFY(!Confirmou);
        QCOMPARE(PesqCodigo, QString());
        QCOMPARE(PesqCodEmpresa, QString("antes"));
    }

    // The resident picker keeps its search text and radio choice from one use to the next.
    void residentKeepsSearchAndRadio()
    {
        TestDatabase db;
        TestEnvironment env;
        planoContas();
        int uso = 0;
        QString textoNoSegundo;
        bool codigoNoSegundo = false;
        QStringList ordemNoSegundo;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFPesqPContas *>(d);
            mostrar(f);
            // First use: the code radio, Enter back to the search box, "10" typed, then Esc
            // closes. Second use: the handler records what the form shows and hides it. The
            // handler returns 0, and both calls answer false.
            if (++uso == 1) {
                QTest::keyClick(f->epesquisa, Qt::Key_F2);
                QTest::keyClick(f->RadioButton2, Qt::Key_Return);
                QTest::keyClicks(f->epesquisa, "10");
                QTest::keyClick(f->epesquisa, Qt::Key_Escape);
            } else {
                textoNoSegundo = f->epesquisa->text();
                codigoNoSegundo = f->RadioButton2->isChecked();
                ordemNoSegundo = codigos(f->sqlpcontas);
                f->hide();
            }
            return 0;
        };
        QVERIFY(!PesquisarPlanoContas());
        TFPesqPContas *primeiro = FPesqPContas;
        QVERIFY(!PesquisarPlanoContas());
        // The same object is reused, not rebuilt, which is why the text and the radio choice
        // survive.
        QCOMPARE(FPesqPContas.data(), primeiro);
        QCOMPARE(textoNoSegundo, QString("10"));
        QVERIFY(codigoNoSegundo);
        // The kept code choice also keeps the list in code order.
        QCOMPARE(ordemNoSegundo, (QStringList{"2", "9", "10"}));
    }

    // Suppliers, plus the clients the company's list names; PesqCodEmpresa untouched.
    void closingAccounts_data()
    {
        QTest::addColumn<QVariant>("lista");
        QTest::addColumn<QStringList>("esperados");

        // Null and empty lists give suppliers 3 and 4 only: 6 is inactive and 8 belongs to company
        // 2. "5,7" adds clients 5 and 7 but not 70, and quotes, blanks and an empty item between
        // commas are accepted; expense account 75 never appears.
        QTest::newRow("null") << QVariant() << QStringList{"3", "4"};
        QTest::newRow("empty") << QVariant("") << QStringList{"3", "4"};
        QTest::newRow("two clients") << QVariant("5,7") << QStringList{"3", "4", "5", "7"};
        QTest::newRow("quoted, spaced")
            << QVariant(" '5' ,, '7'") << QStringList{"3", "4", "5", "7"};
    }

    void closingAccounts()
    {
        QFETCH(QVariant, lista);
        QFETCH(QStringList, esperados);
        TestDatabase db;
        TestEnvironment env;
        pessoa("1", "3", "O", "FORNECEDOR A");
        pessoa("1", "4", "O", "FORNECEDOR B");
        pessoa("1", "6", "O", "FORNECEDOR INATIVO", "1");
        pessoa("2", "8", "O", "FORNECEDOR OUTRA");
        pessoa("1", "5", "C", "CLIENTE REMESSA");
        pessoa("1", "7", "C", "CLIENTE REMESSA 2");
        pessoa("1", "70", "C", "CLIENTE COMUM");
        pessoa("1", "75", "D", "DESPESA");
        remessa(lista);
        QStringList listados;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFPesqPContas_fechamento *>(d);
            mostrar(f);
            // F2 orders by code so the expected lists are ascending. "4" finds supplier 4, Return
            // moves to the grid and Return accepts; PesqCodEmpresa must still be "antes".
            QTest::keyClick(f->epesquisa, Qt::Key_F2);
            listados = codigos(f->sqlpcontas);
            QTest::keyClicks(f->epesquisa, "4");
            QTest::keyClick(f->epesquisa, Qt::Key_Return);
            QTest::keyClick(f->DBGrid1, Qt::Key_Return);
            return f->result();
        };
        QVERIFY(PesquisarContaFechamento());
        QCOMPARE(listados, esperados);
        QCOMPARE(PesqCodigo, QString("4"));
        QCOMPARE(PesqNome, QString("FORNECEDOR B"));
        QCOMPARE(PesqCodEmpresa, QString("antes"));
    }

    // A bad stored list is never dropped: the picker does not open and the error names it.
    void badStoredListStopsTheClosingPicker()
    {
        TestDatabase db;
        TestEnvironment env;
        pessoa("1", "3", "O", "FORNECEDOR A");
        // "x" is not a code. The handler counts dialogs, and the count must stay 0 because the
        // error is thrown before the picker is shown.
        remessa("5,x");
        int mostrado = 0;
        env.dialogHandler = [&](QDialog *) { return ++mostrado; };
        try {
            PesquisarContaFechamento();
            QFAIL("a bad list was read");
        } catch (const std::runtime_error &e) {
            const QString texto = QString::fromUtf8(e.what());
            QVERIFY2(texto.contains("CONTA_REMESSSA_OURO"), qPrintable(texto));
            QVERIFY2(texto.contains("\"x\""), qPrintable(texto));
        }
        QCOMPARE(mostrado, 0);
        QVERIFY(!Confirmou);
    }
};

// A full widget application is needed because these tests show forms and check focus.
QTEST_MAIN(TestUpesqpcontas)
#include "tst_upesqpcontas.moc"
