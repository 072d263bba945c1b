/*
 * Drives the balances-and-profit search over the resumo fixture ledger, the way a user would. It
 * checks the per-person rows, the grand totals, the grid layout saved to a file and the PDF
 * report. Each slot has its own database and environment, and init sets the session globals. The
 * system date set there, 20/03/2025, appears in the PDF name.
 */
#include "resumofixture.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "statements/upesquisaentradaourosaldos.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

// "Apuração de Saldos e Lucro" driven as a user does, its report read back from PDF.
class TestUpesquisaentradaourosaldos : public QObject
{
    Q_OBJECT

private:
    // Waits until the window is active so that key clicks and focus checks reach the form.
    static void ativar(QWidget *w)
    {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    // Runs pdftotext with -layout writing to standard output, waits at most 30 seconds, and
    // returns whatever it printed.
    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", file, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Returns the row whose CODPESSOA equals the code, or -1 when no row has it.
    static int linha(TFpesquisaentradaourosaldos &f, const QString &codigo)
    {
        for (int i = 0; i < f.dados()->rowCount(); ++i) {
            if (f.dados()->value(i, "CODPESSOA").toString() == codigo)
                return i;
        }
        return -1;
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

    void searchLinesAndGrandTotals()
    {
        TestDatabase db;
        TestEnvironment env;
        resumo::razao();
        TFpesquisaentradaourosaldos f;
        ativar(&f);
        QVERIFY(!f.beditar->isVisibleTo(&f));
        // Focus starts on bpesquisar, so pressing Return alone runs the search.
        QCOMPARE(QApplication::focusWidget(), f.bpesquisar);
        QTest::keyClick(f.bpesquisar, Qt::Key_Return);
        MemoryDataset *d = f.dados();
        QCOMPARE(d->rowCount(), 4); // 30, 31, 32 and the remittance client 6
        const int a = linha(f, "30");
        QCOMPARE(d->value(a, "NOME").toString(), "FORNECEDOR A");
        QCOMPARE(d->value(a, "LUCRO").toDouble(), 12.5);
        // TEOR is displayed with three decimals and a decimal comma.
        QCOMPARE(d->displayText(a, d->fieldIndex("TEOR")), "80,000");
        QCOMPARE(d->value(a, "VALORFECHADO").toDouble(), 2000.0);
        QCOMPARE(d->value(a, "VALORGASTO").toDouble(), 5000.0);
        QCOMPARE(d->value(a, "VALOR").toDouble(), -2000.0);
        QCOMPARE(d->value(linha(f, "6"), "LUCRO").toDouble(), 0.0); // no debits
        QCOMPARE(d->value(linha(f, "6"), "TEOR").toDouble(), 90.0);
        QCOMPARE(d->value(linha(f, "31"), "QUANTIDADE").toDouble(), 0.0);
        QCOMPARE(d->value(linha(f, "32"), "TEOR").toDouble(), 0.0); // gross -5
        // Grand totals: credits 80 + 9 + 4, debits -70 - 1, gross 100 + 10 - 5.
        QCOMPARE(f.edcreditomil->value(), 93.0);
        QCOMPARE(f.eddebitomil->value(), -71.0);
        // edsaldoperiodo adds credits and debits: 93 - 71 = 22.
        QCOMPARE(f.edsaldoperiodo->value(), 22.0);
        QCOMPARE(f.edbruto->value(), 105.0);
        // edteormedio is credits over gross, 93/105*100. edpercentuallucro is the period balance
        // over credits, 22/93*100 ≈ 23.655.
        QCOMPARE(f.edteormedio->value(), 93.0 / 105.0 * 100);
        QCOMPARE(f.edpercentuallucro->value(), 22.0 / 93.0 * 100); // every decimal
        QCOMPARE(f.edvalorgasto->value(), 5000.0);
        QCOMPARE(f.edvalorfechado->value(), 2000.0);
        QCOMPARE(f.edvalorsaldo->value(), -2000.0);
        QVERIFY(env.messages.isEmpty());
    }

    void columnsKeptInTheirFile()
    {
        TestDatabase db;
        TestEnvironment env;
        {
            // The form is closed and destroyed at the end of this block, before the file is
            // checked.
            TFpesquisaentradaourosaldos f;
            ativar(&f);
            GridColumn c = f.DBGrid1->column(1);
            c.width = 333;
            f.DBGrid1->setColumn(1, c);
            f.close();
        }
        QVERIFY(QFile::exists(QDir(PastaExecutavel()).filePath("GridPesquisaEntradaOuroSaldos.ini")));
        TFpesquisaentradaourosaldos f;
        // A new form reads the widened column back from that file.
        QCOMPARE(f.DBGrid1->column(1).width, 333);
    }

    void reportAsPdfAndSentByWhatsApp()
    {
        TestDatabase db;
        TestEnvironment env;
        resumo::razao();
        QDir().mkpath(PastaLayouts);
        QVERIFY(QFile::copy(TEST_SOURCE_DIR "/layouts/entradadeourosaldo.lrf",
                            PastaLayouts + "entradadeourosaldo.lrf"));
        TFpesquisaentradaourosaldos f;
        ativar(&f);
        f.bextrato->click();
        // Before any search, the statement is refused, and the message starts with the user name.
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, "CAIXA1,\nNão existem dados filtrados para emitir extrato");

        f.bpesquisar->click();
        int contatos = 0;
        // Every dialog counts as the contact dialog, which is the only one expected with WhatsApp
        // ticked.
        env.dialogHandler = [&](QDialog *) {
            ++contatos;
            return 0;
        };
        f.chkWhatsApp->setChecked(true);
        f.bextrato->setFocus();
        QTest::keyClick(f.bextrato, Qt::Key_Return);
        QCOMPARE(contatos, 1);
        const QStringList pdfs = QDir(PastaPDF).entryList({"*.pdf"}, QDir::Files);
        // The name carries the system date as 20032025 and a trailing _1.
        QCOMPARE(pdfs, QStringList{"SALDO_FORNECEDORES__20032025_1.pdf"});
        const QString texto = pdfText(PastaPDF + "/" + pdfs.first());
        QVERIFY2(texto.contains("Saldo de Fornecedores"), qPrintable(texto));
        // 23,66 is 22/93*100 rounded, and 80,000 is supplier 30's TEOR with three decimals.
        for (const char *t : {"FORNECEDOR A", "FORNECEDOR B", "FORNECEDOR C", "REMESSA",
                              "12,50", "80,000", "5.000,00", "-2.000,00", "93,00", "-71,00",
                              "105,00", "23,66"})
            QVERIFY2(texto.contains(QString::fromUtf8(t)), t);
    }
};

QTEST_MAIN(TestUpesquisaentradaourosaldos)
#include "tst_upesquisaentradaourosaldos.moc"
