/*
 * Drives the expense-account summary form TFapuracaocontas over the resumo::razao ledger, with
 * init resetting the session to company 1, user CAIXA1 and 20/03/2025. A search lists the expense
 * accounts with their money and fine balances, fills the total fields and writes the text and
 * parameters of its two queries to SqlApuracaoContas.txt and SqlApuracaoContas2.txt beside the
 * executable. Title clicks sort the loaded rows or search again, and the report button previews
 * the result or, for ADMIN, opens the designer. Each slot builds its own database and environment.
 */
#include "resumofixture.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "statements/uapuracaocontas.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QtTest>

// "Apuração de Contas" driven as a user does.
class TestUapuracaocontas : public QObject
{
    Q_OBJECT

private:
    static void ativar(QWidget *w)
    {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    static QStringList coluna(TFapuracaocontas &f, const char *campo)
    {
        QStringList r;
        for (int i = 0; i < f.dados()->rowCount(); ++i)
            r << f.dados()->value(i, campo).toString();
        return r;
    }
    static QString lerArquivo(const QString &nome)
    {
        // A file that cannot be opened reads as empty, so the contains checks then fail rather
        // than crash.
        QFile f(QDir(PastaExecutavel()).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "1";
        NomeUsuario = "CAIXA1";
        DataSistema = QDate(2025, 3, 20);
        DataLancamento = DataSistema;
    }

    void monthLinesTotalsAndDiagnosticFiles()
    {
        TestDatabase db;
        TestEnvironment env;
        resumo::razao();
        TFapuracaocontas f;
        ativar(&f);
        // The period defaults to the month of DataSistema: 20/03/2025 gives 01/03 to 31/03.
        QCOMPARE(f.datacaixa->date(), QDate(2025, 3, 1));
        QCOMPARE(f.datafinal->date(), QDate(2025, 3, 31));
        QCOMPARE(QApplication::focusWidget(), f.datacaixa);
        // Enter walks from the start date to the end date and then on the search button, as a user
        // would.
        QTest::keyClick(f.datacaixa, Qt::Key_Return);
        QTest::keyClick(f.datafinal, Qt::Key_Return);
        QTest::keyClick(f.BitBtn1, Qt::Key_Return);
        // CAIXA (code 0) is not listed although it is an expense account, while LUZ appears with 0
        // although it has no postings.
        QCOMPARE(coluna(f, "NOME"), (QStringList{"ALUGUEL", "LUZ"}));
        // ALUGUEL's -35 is the March debit of 100 against the credits 40 and 25; the February 500
        // lies outside the period.
        QCOMPARE(coluna(f, "SALDOREAL"), (QStringList{"-35", "0"}));
        QCOMPARE(coluna(f, "SALDOFINO"), (QStringList{"-2", "0"}));
        QCOMPARE(f.debitoreal->value(), -100.0);
        QCOMPARE(f.creditoreal->value(), 47.0);
        QCOMPARE(f.saldoreal->value(), -553.0);
        QCOMPARE(f.debitomil->value(), -2.0);
        QCOMPARE(f.saldomil->value(), -2.0);
        QVERIFY(lerArquivo("SqlApuracaoContas.txt").contains(":codempresa = 1"));
        QVERIFY(lerArquivo("SqlApuracaoContas2.txt").contains(":data2 = 2025-03-31"));

        // Blank dates: every date.
        f.datacaixa->clear();
        f.datafinal->clear();
        f.BitBtn1->click();
        // Blank dates take in every date: the February debit of 500 turns -35 into -535 and the
        // debit total -100 into -600.
        QCOMPARE(coluna(f, "SALDOREAL"), (QStringList{"-535", "0"}));
        QCOMPARE(f.debitoreal->value(), -600.0);
        // With no end date the second query carries no :data2 parameter at all.
        QVERIFY(!lerArquivo("SqlApuracaoContas2.txt").contains(":data2"));
        QVERIFY(env.messages.isEmpty());
    }

    // Ascending, descending, then the search's order again; another column starts over.
    void threeClicksOnATitle()
    {
        TestDatabase db;
        TestEnvironment env;
        resumo::razao();
        resumo::pessoa("22", "D", "AGUA");
        TFapuracaocontas f;
        ativar(&f);
        f.BitBtn1->click();
        const QStringList natural = coluna(f, "NOME");
        // Before any click the rows come in the search's own order, not by name: AGUA, code 22,
        // comes last.
        QCOMPARE(natural, (QStringList{"ALUGUEL", "LUZ", "AGUA"}));
        const int nome = f.DBGrid1->positionOfField("NOME");
        // Emitting titleClicked stands in for a click on the header at that position.
        const auto clicar = [&](int posicao) { emit f.DBGrid1->titleClicked(posicao); };
        clicar(nome);
        QCOMPARE(coluna(f, "NOME"), (QStringList{"AGUA", "ALUGUEL", "LUZ"}));
        QCOMPARE(f.DBGrid1->titleFontColor(nome), QColor(Qt::blue));
        clicar(nome);
        QCOMPARE(coluna(f, "NOME"), (QStringList{"LUZ", "ALUGUEL", "AGUA"}));
        QCOMPARE(f.DBGrid1->titleFontColor(nome), QColor(Qt::red));
        // Renaming in the database between clicks shows whether the third click re-sorts the
        // loaded rows or searches again; the new name appearing proves it searched.
        ExecutarSql(DM->Con, "update pessoas set nome = 'ALUGUEL NOVO' where codpessoa = '20'");
        clicar(nome);
        QCOMPARE(coluna(f, "NOME"), (QStringList{"ALUGUEL NOVO", "LUZ", "AGUA"})); // searched
        QCOMPARE(f.DBGrid1->titleFontColor(nome), QColor(Qt::black));
        const int saldo = f.DBGrid1->positionOfField("SALDOREAL");
        // Another column starts from ascending, smallest balance first; back on NOME it starts
        // over ascending too, and the SALDOREAL title returns to black.
        clicar(saldo);
        QCOMPARE(coluna(f, "SALDOREAL"), (QStringList{"-35", "0", "0"}));
        clicar(nome);
        QCOMPARE(coluna(f, "NOME").first(), "AGUA");
        QCOMPARE(f.DBGrid1->titleFontColor(saldo), QColor(Qt::black));
    }

    void reportPreviewOrDesigner()
    {
        TestDatabase db;
        TestEnvironment env;
        resumo::razao();
        QDir().mkpath(PastaLayouts);
        QVERIFY(QFile::copy(TEST_SOURCE_DIR "/layouts/apuracaodecontas.lrf",
                            PastaLayouts + "apuracaodecontas.lrf"));
        TFapuracaocontas f;
        ativar(&f);
        f.Button1->click();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, "CAIXA1,\nNão existem dados filtrados para emitir extrato");

        f.BitBtn1->click();
        QString texto;
        int designer = 0;
        // Every dialog is answered 0 without running; the preview is detected by copying the
        // prepared report as text, the designer by counting.
        env.dialogHandler = [&](QDialog *d) {
            if (qobject_cast<ReportPreview *>(d))
                texto = f.frReport1->prepared().toText();
            if (qobject_cast<ReportDesigner *>(d))
                ++designer;
            return 0;
        };
        f.Button1->click();
        QVERIFY2(texto.contains("Apuração de Contas"), qPrintable(texto));
        QVERIFY(texto.contains("ALUGUEL"));
        QVERIFY(texto.contains("-35,00"));
        QVERIFY(texto.contains("LUZ"));
        QCOMPARE(designer, 0);

        // Only the user name changes: as ADMIN the same button opens the designer and no preview,
        // so texto stays empty.
        NomeUsuario = "ADMIN";
        texto.clear();
        f.Button1->click();
        QCOMPARE(designer, 1);
        QVERIFY(texto.isEmpty());
    }
};

QTEST_MAIN(TestUapuracaocontas)
#include "tst_uapuracaocontas.moc"
