/*
 * Tests the user picker TFPesqOperador on a TestDatabase filled by usuarios. Some tests build a
 * local form, show it with mostrar and drive it with keys. Others call PesquisarOperador with a
 * dialogHandler that drives the global FPesqOperador. The answers land in PesqCodigo,
 * PesqCodEmpresa and Confirmou, which init resets before each test, and rows are read from the
 * QTableWidget ListView1.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "registries/upesqoperador.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

// The user picker over a real database, driven by keys.
class TestUpesqoperador : public QObject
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
    // ativo is "S" for an active user and "N" for an inactive one.
    static void usuario(const QString &empresa, const QString &cod, const QString &nome,
                        const QString &ativo)
    {
        ExecutarSql(DM->Con,
                    "insert into usuario (codempresa, codusuario, usuario, ativo) "
                    "values (?, ?, ?, ?)",
                    {empresa, cod, nome, ativo});
    }
    static void usuarios()
    {
        // The placeholder code -99999 must never be listed, Mariana is inactive but still listed,
        // and MARIO belongs to company 2, so company 1 lists users 1, 2 and 3.
        usuario("1", "-99999", "RESERVADO", "S");
        usuario("1", "1", "MARIA", "S");
        usuario("1", "2", "Mariana", "N");
        usuario("1", "3", "JOSE", "S");
        usuario("2", "4", "MARIO", "S");
    }
    static QList<QStringList> linhas(QTableWidget *lista)
    {
        QList<QStringList> todas;
        for (int r = 0; r < lista->rowCount(); ++r) {
            QStringList linha;
            // Column 0 is skipped; the tests expect the columns from 1 onward to be code, name,
            // active and company.
            for (int c = 1; c < lista->columnCount(); ++c)
                linha << lista->item(r, c)->text();
            todas << linha;
        }
        return todas;
    }

private slots:
    void init()
    {
        CodEmpresa = "1";
        Confirmou = false;
        PesqCodigo.clear();
        PesqCodEmpresa.clear();
    }
    // Deletes the global form that PesquisarOperador may have made; local forms go at the end of
    // their scope.
    void cleanup() { delete FPesqOperador; }

    // Enter in the search box lists; inactive users show "Não"; names match as typed.
    void search_data()
    {
        QTest::addColumn<bool>("porCodigo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("codigos");

        // A blank text lists everything. "ARI" matches MARIA but not Mariana, and "aria" matches
        // only Mariana. Forty M's and a typed quote give an empty list rather than an error.
        QTest::newRow("blank lists all") << false << "  " << QStringList{"1", "2", "3"};
        QTest::newRow("name part, case counts") << false << "ARI" << QStringList{"1"};
        QTest::newRow("lower case part") << false << "aria" << QStringList{"2"};
        QTest::newRow("by code") << true << "2" << QStringList{"2"};
        QTest::newRow("placeholder code hidden") << true << "-99999" << QStringList{};
        QTest::newRow("longer than the column") << false << QString(40, 'M') << QStringList{};
        QTest::newRow("quote typed") << false << "O'BRIEN" << QStringList{};
    }

    void search()
    {
        QFETCH(bool, porCodigo);
        QFETCH(QString, texto);
        QFETCH(QStringList, codigos);
        TestDatabase db;
        usuarios();
        TFPesqOperador f;
        QVERIFY(mostrar(&f));
        if (porCodigo)
            QTest::keyClick(f.epesquisa, Qt::Key_F2);
        QTest::keyClick(&f, Qt::Key_F3);
        QTest::keyClicks(f.epesquisa, texto);
        QTest::keyClick(f.epesquisa, Qt::Key_Return);
        // Return must move the focus to the list even when nothing was found.
        QVERIFY(f.ListView1->hasFocus());
        QStringList achados;
        for (const QStringList &linha : linhas(f.ListView1))
            achados << linha.first();
        QCOMPARE(achados, codigos);
    }

    void rowsShowCodeNameActiveAndCompany()
    {
        TestDatabase db;
        usuarios();
        TFPesqOperador f;
        QVERIFY(mostrar(&f));
        // BitBtn1 lists all users without a search text; the third row, JOSE, is not checked field
        // by field.
        f.BitBtn1->click();
        const QList<QStringList> todas = linhas(f.ListView1);
        QCOMPARE(todas.size(), 3);
        QCOMPARE(todas.at(0), (QStringList{"1", "MARIA", "Sim", "1"}));
        QCOMPARE(todas.at(1), (QStringList{"2", "Mariana", "Não", "1"}));
    }

    // Enter on a row answers code and company; Esc in the list goes back to the search box,
    // Esc there closes without an answer.
    void choosingAndLeaving()
    {
        TestDatabase db;
        TestEnvironment env;
        usuarios();
        int uso = 0;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFPesqOperador *>(d);
            mostrar(f);
            // First use: Return lists all, Ctrl+End goes to the last row, JOSE 3, and Return
            // accepts, answering code 3 and company 1. Second use: F4 to the list, Esc back to the
            // search box, Esc to close. The handler returns -1 when the focus is wrong and -2 when
            // the form is still shown, instead of the dialog's result.
            if (++uso == 1) {
                QTest::keyClick(f->epesquisa, Qt::Key_Return);
                QTest::keyClick(f->ListView1, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClick(f->ListView1, Qt::Key_Return);
            } else {
                QTest::keyClick(f->epesquisa, Qt::Key_F4);
                QTest::keyClick(f->ListView1, Qt::Key_Escape);
                if (!f->epesquisa->hasFocus())
                    return -1;
                QTest::keyClick(f->epesquisa, Qt::Key_Escape);
            }
            return f->isVisible() ? -2 : f->result();
        };
        QVERIFY(PesquisarOperador());
        QCOMPARE(PesqCodigo, QString("3"));
        QCOMPARE(PesqCodEmpresa, QString("1"));
        QVERIFY(!PesquisarOperador());
        // Both uses reached the handler, and the second closed with no answer.
        QCOMPARE(uso, 2);
        QVERIFY(!Confirmou);
    }

    // Without a selected row Enter does nothing.
    void enterWithoutRowDoesNothing()
    {
        TestDatabase db;
        TFPesqOperador f;
        QVERIFY(mostrar(&f));
        // No users are inserted, so the list stays empty and Enter on it must neither close nor
        // confirm.
        QTest::keyClick(f.epesquisa, Qt::Key_Return); // no users at all
        QTest::keyClick(f.ListView1, Qt::Key_Return);
        QVERIFY(f.isVisible());
        QVERIFY(!Confirmou);
    }
};

// A full widget application is needed because these tests check focus on shown forms.
QTEST_MAIN(TestUpesqoperador)
#include "tst_upesqoperador.moc"
