/*
 * Drives the all-clients balance form TFcontaclientes over resumo::razao, with the cut-off
 * defaulting to DataLancamento (15/03/2025). A search lists the clients of the chosen closing
 * kind, leaving out the clients named in the parameters ('5') and the remittance client (6), and
 * fills the money and fine totals; the zero-balance box then hides rows without changing the
 * totals. The locate button hands the form's own dataset to TFcontaclientesLoc, and the report
 * button writes a PDF that is either sent by WhatsApp or saved where the file dialog points, read
 * back through pdftotext.
 */
#include "resumofixture.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/radiogroup.h"
#include "statements/ucontaclientes.h"
#include "statements/ucontaclientesloc.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// "Conta Corrente Todos Clientes" driven as a user does, its report read back from PDF.
class TestUcontaclientes : public QObject
{
    Q_OBJECT

private:
    static void ativar(QWidget *w)
    {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    // Types the date and presses Enter, which must move focus to the search button, then presses
    // Enter there.
    static void pesquisar(TFcontaclientes &f, const QString &data)
    {
        f.datacaixa->setFocus();
        f.datacaixa->clear();
        QTest::keyClicks(f.datacaixa, data);
        QTest::keyClick(f.datacaixa, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.BitBtn1);
        QTest::keyClick(f.BitBtn1, Qt::Key_Return);
    }
    static QStringList codigos(TFcontaclientes &f)
    {
        QStringList r;
        for (int i = 0; i < f.dados()->rowCount(); ++i)
            r << f.dados()->value(i, "CODPESSOA").toString();
        return r;
    }
    // Runs pdftotext keeping the layout and sending the text to standard output; it waits at most
    // 30 seconds, and if the tool is missing the text is empty and every contains check fails.
    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", file, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "1";
        NomeUsuario = "CAIXA1";
        DataLancamento = QDate(2025, 3, 15);
        DataSistema = QDate(2025, 3, 20);
    }

    void searchTotalsAndHiddenZeroBalances()
    {
        TestDatabase db;
        TestEnvironment env;
        resumo::razao();
        TFcontaclientes f;
        ativar(&f);
        QCOMPARE(f.datacaixa->date(), QDate(2025, 3, 15));
        // The BEDITAR button is not visible within the form.
        QVERIFY(!f.BEDITAR->isVisibleTo(&f));
        // The date is typed unpadded; the 16/03 posting of 1000 and ANA's posting with tipo3 F
        // stay out.
        pesquisar(f, "15/3/2025");
        // EXCLUIDO and REMESSA are left out by the parameters, while CARLA appears without any
        // postings.
        QCOMPARE(codigos(f), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(f.creditoreal->value(), 2100.0); // ANA 100 and BRUNO's gold posting 2000
        QCOMPARE(f.debitoreal->value(), 30.0);
        QCOMPARE(f.saldoreal->value(), 2070.0);
        // Fine credits are ANA 5, BRUNO 10 and DANIEL 3; the only fine debit is BRUNO's 4, so the
        // fine balance is 18 - 4 = 14.
        QCOMPARE(f.creditomil->value(), 18.0);
        QCOMPARE(f.debitomil->value(), 4.0);
        QCOMPARE(f.saldomil->value(), 14.0);
        // The first row is ANA: 100 - 30 = 70, shown with a decimal comma.
        QCOMPARE(f.dados()->displayText(0, f.dados()->fieldIndex("SALDOREAL")), "70,00");

        // Zero money balances hidden (CARLA, and DANIEL who holds gold); totals unchanged.
        f.chsaldozero->setChecked(true);
        // Button 0 of the closing kind is chosen with the box ticked, and the search reruns from
        // the button with the date left at 15/03.
        f.rdtipofechamento->button(0)->click();
        f.BitBtn1->click();
        QCOMPARE(codigos(f), (QStringList{"1", "2"}));
        QCOMPARE(f.saldoreal->value(), 2070.0);
        QCOMPARE(f.saldomil->value(), 14.0);

        // Gold clients by the registry, every date.
        f.chsaldozero->setChecked(false);
        // Button 2 lists the clients whose registry marks gold (tipo2 "1"): BRUNO and DANIEL,
        // REMESSA still excluded; with a blank date BRUNO's 2000 is the only money credit.
        f.rdtipofechamento->button(2)->click();
        pesquisar(f, "");
        QCOMPARE(codigos(f), (QStringList{"2", "4"}));
        QCOMPARE(f.creditoreal->value(), 2000.0);
        QVERIFY(env.messages.isEmpty());
    }

    void locateByNamePrefix()
    {
        TestDatabase db;
        TestEnvironment env;
        resumo::razao();
        TFcontaclientes f;
        ativar(&f);
        f.BitBtn1->click();
        MemoryDataset *entregue = nullptr;
        // The handler runs in place of the locate dialog's exec: it keeps the dataset it was
        // given, types a prefix and Enter, and returns the dialog's own result; any other dialog
        // gets 0.
        env.dialogHandler = [&](QDialog *d) {
            auto *loc = qobject_cast<TFcontaclientesLoc *>(d);
            if (!loc)
                return 0;
            entregue = loc->DadosLocalizar;
            loc->show();
            loc->Edit1->setFocus();
            QTest::keyClicks(loc->Edit1, "DAN");
            QTest::keyClick(loc->Edit1, Qt::Key_Return);
            return loc->result();
        };
        f.BitBtn2->click();
        // The locate box works on the form's dataset itself, so its current row becomes the grid's
        // row, and focus goes back to the grid.
        QCOMPARE(entregue, f.dados());
        QCOMPARE(f.dados()->fieldValue("NOME").toString(), "DANIEL");
        QCOMPARE(QApplication::focusWidget(), f.DBGrid1);
    }

    void reportAsPdfAndSentByWhatsApp()
    {
        TestDatabase db;
        TestEnvironment env;
        resumo::razao();
        QDir().mkpath(PastaLayouts);
        QVERIFY(QFile::copy(TEST_SOURCE_DIR "/layouts/extratogeralclientes.lrf",
                            PastaLayouts + "extratogeralclientes.lrf"));
        TFcontaclientes f;
        ativar(&f);
        // Nothing searched yet.
        f.Button1->click();
        // Before a search there is nothing to print, so the message is the only outcome.
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, "CAIXA1,\nNão existem dados filtrados para emitir extrato");
        QCOMPARE(env.messages.first().title, "Atenção");

        f.chsaldozero->setChecked(true);
        pesquisar(f, "15/3/2025");
        int contatos = 0;
        // The one dialog opened, the WhatsApp contact choice, is cancelled, yet the PDF is already
        // written.
        env.dialogHandler = [&](QDialog *) {
            ++contatos; // the WhatsApp contacts: cancelled
            return 0;
        };
        f.chkWhatsApp->setChecked(true);
        f.Button1->click();
        QCOMPARE(contatos, 1);
        const QStringList pdfs = QDir(PastaPDF).entryList({"*.pdf"}, QDir::Files);
        // The name carries DataSistema as ddMMyyyy (20032025) followed by _1.
        QCOMPARE(pdfs, QStringList{"SALDO_GERAL_CLIENTES__20032025_1.pdf"});
        const QString texto = pdfText(PastaPDF + "/" + pdfs.first());
        QVERIFY2(texto.contains("Extrato Geral de Clientes"), qPrintable(texto));
        QVERIFY(texto.contains("Data Caixa: 15/03/2025"));
        QVERIFY(texto.contains("Saldo: Sim"));
        QVERIFY(texto.contains("ANA"));
        QVERIFY(texto.contains("BRUNO"));
        QVERIFY(!texto.contains("CARLA")); // hidden by the box
        QVERIFY(!texto.contains("DANIEL"));
        QVERIFY2(texto.contains("2.070,00"), qPrintable(texto)); // totals over every client
        QVERIFY(texto.contains("14,00"));

        // "Exportar PDF" asks for the file.
        f.chkWhatsApp->setChecked(false);
        // The file dialog is answered with this path, and the export writes there.
        env.fileAnswer = QDir(PastaPDF).filePath("saldos.pdf");
        f.bExportPDF->click();
        QVERIFY(pdfText(env.fileAnswer).contains("Extrato Geral de Clientes"));
        // After the export the report's layout holds no pages.
        QVERIFY(f.frReport1->layout().pages.isEmpty());
    }
};

QTEST_MAIN(TestUcontaclientes)
#include "tst_ucontaclientes.moc"
