/*
 * Drives the lookup widget Tfrmpadraolookup with real key events against a test database. Each
 * test creates a TestDatabase, inserts four PESSOAS rows through pessoas(), and then builds a
 * Tela: a shown window that owns the lookup, points it at PESSOAS by its code and description
 * columns, and records every OnSelecionar code and every OnMontaSQL call. Tela::digita replaces
 * the edit's text and presses Enter, which starts a search. The tests then check the edit text,
 * Codigo and Descricao, the drop-down formLookUp and what the hooks recorded. In every test the
 * database and its rows come before the Tela, so the widget's first search already sees them.
 */
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "registries/uformlookup.h"
#include "registries/ufrmpadraolookup.h"
#include "support/testdatabase.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

class TestPadraoLookup : public QObject
{
    Q_OBJECT

    struct Tela {
        // Declared before lookup so it is built first and can take lookup as its child in the
        // initializer list; as the Qt parent, it also deletes the lookup.
        QWidget janela;
        Tfrmpadraolookup *lookup;
        // Every code handed to OnSelecionar, in order, including the empty code sent when a search
        // finds nothing.
        QStringList selecionados;
        // Counts OnMontaSQL calls, so it tells how many searches actually built SQL.
        int montagens = 0;

        Tela() : lookup(new Tfrmpadraolookup(&janela))
        {
            lookup->setConexao(DM->Con);
            lookup->Tabela = QStringLiteral("PESSOAS");
            lookup->CampoCodigo = QStringLiteral("CODPESSOA");
            lookup->CampoDescricao = QStringLiteral("NOME");
            // Captures this, which stays valid because Tela holds a QWidget and so can never be
            // copied or moved.
            lookup->OnSelecionar = [this](const QString &codigo, MemoryDataset *) {
                selecionados << codigo;
            };
            lookup->OnMontaSQL = [this](QStringList &) { ++montagens; };
            janela.resize(400, 120);
            janela.show();
            // Key events only reach a window that is exposed; if the wait fails, QVERIFY returns
            // from the constructor and the test is marked failed.
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            janela.activateWindow();
            // Focus goes to the description edit so that QTest key events typed into it behave as
            // they would for a user.
            lookup->edtDescricao->setFocus();
        }
        void digita(const QString &texto)
        {
            // Clearing first matters because after a choice the edit shows text such as "15 -
            // JOSE", which would otherwise prefix the new search.
            lookup->edtDescricao->clear();
            QTest::keyClicks(lookup->edtDescricao, texto);
            QTest::keyClick(lookup->edtDescricao, Qt::Key_Return);
        }
    };

    // Four rows for company '1' with codes 15 to 18: the prefix MARI matches codes 16, 17 and 18,
    // and JOSE matches only 15.
    static void pessoas()
    {
        const QList<QPair<QString, QString>> linhas{
            {"15", "JOSE"}, {"16", "MARIA"}, {"17", "MARIANA"}, {"18", "MARIO"}};
        for (const auto &linha : linhas)
            ExecutarSql(DM->Con,
                        QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME, TIPO) "
                                       "values ('1', ?, ?, 'C')"),
                        {linha.first, linha.second});
    }

private slots:
    // With MostraCodigo on, the edit shows the code, " - " and the description; with it off, only
    // the description.
    void oneMatchIsTakenAtOnce_data()
    {
        QTest::addColumn<bool>("mostraCodigo");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("with the code") << true << "15 - JOSE";
        QTest::newRow("description alone") << false << "JOSE";
    }
    void oneMatchIsTakenAtOnce()
    {
        QFETCH(bool, mostraCodigo);
        QFETCH(QString, mostrado);
        TestDatabase db;
        pessoas();
        Tela tela;
        tela.lookup->MostraCodigo = mostraCodigo;
        // A single hit is taken at once: the list never opens and OnSelecionar receives its code.
        tela.digita(QStringLiteral("jose")); // typed in upper case
        QCOMPARE(tela.lookup->edtDescricao->text(), mostrado);
        QCOMPARE(tela.lookup->Codigo, QStringLiteral("15"));
        QCOMPARE(tela.lookup->Descricao, QStringLiteral("JOSE"));
        QVERIFY(tela.lookup->Selecionado);
        QVERIFY(!tela.lookup->formLookUp->isVisible());
        QCOMPARE(tela.selecionados, QStringList{"15"});

        // Enter on the choice as shown starts no search.
        QTest::keyClick(tela.lookup->edtDescricao, Qt::Key_Return);
        // The count is still 1, so only the first search built SQL.
        QCOMPARE(tela.montagens, 1);
        // Nor does Enter on an empty edit.
        tela.lookup->edtDescricao->clear();
        QTest::keyClick(tela.lookup->edtDescricao, Qt::Key_Return);
        QCOMPARE(tela.montagens, 1);
    }

    // A second search that finds nothing clears the first choice yet still calls OnSelecionar,
    // this time with an empty code.
    void noMatchClearsTheEditAndStillTells()
    {
        TestDatabase db;
        pessoas();
        Tela tela;
        tela.digita(QStringLiteral("JOSE"));
        tela.digita(QStringLiteral("XYZ"));
        QVERIFY(tela.lookup->edtDescricao->text().isEmpty());
        QVERIFY(tela.lookup->Codigo.isEmpty());
        QVERIFY(tela.lookup->Descricao.isEmpty());
        QCOMPARE(tela.selecionados, (QStringList{"15", ""}));
        QVERIFY(!tela.lookup->formLookUp->isVisible());
    }

    // Several hits open the list instead of choosing, and a choice is only made from the grid.
    void manyMatchesDropTheListUnderTheEdit()
    {
        TestDatabase db;
        pessoas();
        Tela tela;
        tela.digita(QStringLiteral("MARI"));
        TformLookUp *lista = tela.lookup->formLookUp;
        QVERIFY(lista->isVisible());
        QCOMPARE(lista->height(), 200);
        QCOMPARE(lista->width(), 360);
        QLineEdit *edit = tela.lookup->edtDescricao;
        // The list's top-left corner is one pixel left of the edit and one pixel below its bottom
        // edge, in global coordinates.
        QCOMPARE(lista->pos(), edit->mapToGlobal(QPoint(-1, edit->height() + 1)));
        // Three rows match MARI, and nothing is selected until the user picks one.
        QCOMPARE(tela.lookup->qrPesquisa->rowCount(), 3);
        QVERIFY(tela.selecionados.isEmpty());

        // Down to the second row, Enter takes it.
        DataGrid *grade = lista->FGridConsulta;
        // The grid gains focus only after events run, so QTRY_VERIFY polls until it does.
        QTRY_VERIFY(grade->hasFocus());
        QTest::keyClick(grade, Qt::Key_Down);
        QTest::keyClick(grade, Qt::Key_Return);
        QVERIFY(!lista->isVisible());
        // Which row is second is not fixed here; the checks compare against whatever Codigo now
        // holds.
        const QString escolhido = tela.lookup->Codigo;
        QCOMPARE(tela.selecionados, QStringList{escolhido});
        QCOMPARE(edit->text(), escolhido + QStringLiteral(" - ") + tela.lookup->Descricao);

        // Esc closes the list and leaves the choice as it was.
        tela.digita(QStringLiteral("MARI"));
        QVERIFY(lista->isVisible());
        QTRY_VERIFY(grade->hasFocus());
        QTest::keyClick(grade, Qt::Key_Escape);
        QVERIFY(!lista->isVisible());
        QCOMPARE(tela.lookup->Codigo, escolhido);
        QCOMPARE(tela.selecionados.size(), 1);
        QTRY_VERIFY(edit->hasFocus());
    }

    // Text made only of spaces, searched through the magnifier button Image2 without pressing
    // Enter, applies no filter and lists all four rows.
    void blankTextAndTheMagnifierListEverything()
    {
        TestDatabase db;
        pessoas();
        Tela tela;
        QTest::keyClicks(tela.lookup->edtDescricao, QStringLiteral("   "));
        tela.lookup->Image2->click();
        QVERIFY(tela.lookup->formLookUp->isVisible());
        QCOMPARE(tela.lookup->qrPesquisa->recordCount(), 4);
    }

    // The columns set by OnConfigurarGrade add up to 100 + 400 = 500 pixels, and the list grows to
    // 520, which is wider than the default 360.
    void wideColumnLayoutsWidenTheList()
    {
        TestDatabase db;
        pessoas();
        Tela tela;
        tela.lookup->OnConfigurarGrade = [](DataGrid *grade) {
            grade->clearColumns();
            grade->addColumn(QStringLiteral("CODPESSOA"), QStringLiteral("Código"), 100);
            grade->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"), 400);
        };
        tela.digita(QStringLiteral("MARI"));
        QCOMPARE(tela.lookup->formLookUp->width(), 520);
        QCOMPARE(tela.lookup->formLookUp->FGridConsulta->columnTotal(), 2);
    }

    // A select replaced through OnMontaSQL is run as given: when it fails, Pesquisa throws
    // std::runtime_error and the earlier code 15 stays chosen.
    void ownSelectIsSearchedAndFailuresKeepTheChoice()
    {
        TestDatabase db;
        pessoas();
        Tela tela;
        tela.digita(QStringLiteral("JOSE"));
        tela.lookup->OnMontaSQL = [](QStringList &sql) {
            sql = QStringList{QStringLiteral("select CODPESSOA, NOME from PESSOAS_NAO_HA")};
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, tela.lookup->Pesquisa(QStringLiteral("X")));
        QCOMPARE(tela.lookup->Codigo, QStringLiteral("15"));

        tela.lookup->OnMontaSQL = [](QStringList &sql) {
            sql = QStringList{QStringLiteral("select CODPESSOA, NOME, 'X' as EXTRA from PESSOAS")};
        };
        // A custom select that has an extra column still finds the single row 18, and the result
        // keeps the EXTRA field.
        tela.lookup->Pesquisa(QStringLiteral("MARIO"));
        QCOMPARE(tela.lookup->Codigo, QStringLiteral("18"));
        QVERIFY(tela.lookup->qrPesquisa->hasField(QStringLiteral("EXTRA")));
        // Removes the log file named after the table from the working directory after the failed
        // query above.
        QFile::remove(QStringLiteral("Log_erro_consulta_PESSOAS.txt"));
    }
};

// QTEST_MAIN is needed because the tests create and show real widgets.
QTEST_MAIN(TestPadraoLookup)
#include "tst_ufrmpadraolookup.moc"
