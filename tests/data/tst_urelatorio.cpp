/*
 * Tests the report helpers: answers to system variables, the replaced variable list, daily
 * numbered PDF names, and ImprimeRelatorio in its preview, design and PDF modes. Each test uses a
 * ProgramFolder as the program folder and a TestEnvironment that stands in for message boxes, the
 * save dialog's answer, the clock and modal dialogs. FormReport plays the calling form: it
 * supplies three rows and answers its own variables after the system's. init resets the company
 * globals and the system date before every test. Written PDFs are checked through the text that
 * the external pdftotext tool extracts.
 */
#include "data/urelatorio.h"
#include "data/ufuncoes.h"
#include "platform/report/report.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "support/programfolder.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QProcess>
#include <QtTest>

namespace {

// Runs pdftotext with -layout and "-" as output, so the text keeps its column layout and arrives
// on stdout without a temporary file. If the tool is missing or takes longer than 30 s, whatever
// was read comes back, possibly empty, and the callers' contains() checks then fail.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sets the company and user globals that ValorVariavelSistema reads, so the rows of
// systemVariables_data can expect fixed answers. init calls it before every test, so a test that
// changes one of these globals does not affect the next.
void setCompany()
{
    EmpresaFantasia = QStringLiteral("Ouro Fino");
    EmpresaRazao = QStringLiteral("Ouro Fino Comércio de Metais Ltda");
    NomeUsuario = QStringLiteral("MARIA");
    TextoContato = QStringLiteral("Suporte: (11) 4000-0000");
    EmpresaEndereco = QStringLiteral("Rua das Minas");
    EmpresaNumero = QStringLiteral("120");
    EmpresaBairro = QStringLiteral("Centro");
    EmpresaCep = QStringLiteral("01001-000");
    EmpresaCidade = QStringLiteral("São Paulo - SP");
    EmpresaFone = QStringLiteral("(11) 3333-4444");
    EmpresaFrequencia = QStringLiteral("7");
}

// A form's report: three rows, the form's value event answering after the system's.
struct FormReport {
    // The source name "qrdados" is the one that layout texts use in field references, as the saved
    // [qrdados."HISTORICO"] in designerSavesTheLayout shows.
    TableDataSource source{QStringLiteral("qrdados"),
                           {QStringLiteral("DATA"), QStringLiteral("HISTORICO"),
                            QStringLiteral("VALOR")}};
    Report report;
    // Running sum behind SubTotal. onBeginDoc sets it back to zero, so each preparation of the
    // report starts its sums fresh.
    double subtotal = 0;

    FormReport()
    {
        source.addRow({QDate(2026, 12, 1), QStringLiteral("Compra de ouro"), 10.0});
        source.addRow({QDate(2026, 12, 2), QStringLiteral("Venda"), 20.5});
        source.addRow({QDate(2026, 12, 3), QStringLiteral("Depósito em conta"), 1234.5});
        report.addDataSource(&source);
        report.onBeginDoc = [this](Report &) { subtotal = 0; };
        // The system's answer comes first, so the form overrides only NomeRel, SubTotal and Total,
        // and every other name keeps the system's value. Each SubTotal request adds the current
        // row's VALOR, giving 10.0, 30.5 and 1265.0 over the three rows. Total then repeats
        // 1265.0, which the PDF check finds as "1.265,00".
        report.onGetValue = [this](const QString &name, QVariant &value) {
            ValorVariavelSistema(name, value);
            if (name == QLatin1String("NomeRel"))
                value = QStringLiteral("Extrato de Cliente");
            else if (name == QLatin1String("SubTotal"))
                value = subtotal += source.value(QStringLiteral("VALOR")).toDouble();
            else if (name == QLatin1String("Total"))
                value = subtotal;
        };
    }
};

// The printing rows compare these object names with "ReportPreview" and "ReportDesigner", so those
// dialogs are expected to carry their class name as objectName.
QString dialogName(QDialog *dialog)
{
    return dialog->objectName();
}

} // namespace

class TestUrelatorio : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function. Fixing DataSistema keeps the day part of PDF
    // names independent of the real clock.
    void init()
    {
        setCompany();
        DataSistema = QDate(2026, 12, 5);
    }

    // Name lookup ignores letter case (usuario, USUARIO, ENDNUMEROEMP). TotalPaginas is answered
    // with an empty string. NomeRel, which belongs to the form, and a name that only shares a
    // prefix (SubTotalR) leave the value as it was.
    void systemVariables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("usuario") << "usuario" << QVariant(QStringLiteral("MARIA"));
        QTest::newRow("USUARIO") << "USUARIO" << QVariant(QStringLiteral("MARIA"));
        QTest::newRow("Usuario") << "Usuario" << QVariant(QStringLiteral("MARIA"));
        QTest::newRow("EmpFantasia") << "empfantasia" << QVariant(QStringLiteral("Ouro Fino"));
        QTest::newRow("EmpRazaoSocial")
            << "EmpRazaoSocial" << QVariant(QStringLiteral("Ouro Fino Comércio de Metais Ltda"));
        QTest::newRow("ContatoEmpresa")
            << "ContatoEmpresa" << QVariant(QStringLiteral("Suporte: (11) 4000-0000"));
        QTest::newRow("EndLogradouroEmp")
            << "EndLogradouroEmp" << QVariant(QStringLiteral("Rua das Minas"));
        QTest::newRow("EndNumeroEmp") << "ENDNUMEROEMP" << QVariant(QStringLiteral("120"));
        QTest::newRow("EndBairroEmp") << "EndBairroEmp" << QVariant(QStringLiteral("Centro"));
        QTest::newRow("EndCepEmp") << "EndCepEmp" << QVariant(QStringLiteral("01001-000"));
        QTest::newRow("EndCidadeEmp")
            << "EndCidadeEmp" << QVariant(QStringLiteral("São Paulo - SP"));
        QTest::newRow("FoneEmp") << "FoneEmp" << QVariant(QStringLiteral("(11) 3333-4444"));
        QTest::newRow("FrequenciaEmp") << "FrequenciaEmp" << QVariant(QStringLiteral("7"));
        QTest::newRow("TotalPaginas empty") << "TotalPaginas" << QVariant(QString());
        QTest::newRow("NomeRel left to the form") << "NomeRel" << QVariant(QStringLiteral("x"));
        QTest::newRow("other name untouched") << "SubTotalR" << QVariant(QStringLiteral("x"));
    }
    void systemVariables()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        // Presetting "x" lets the rows that expect "x" prove that the call left the value
        // untouched.
        QVariant answer = QStringLiteral("x");
        ValorVariavelSistema(name, answer);
        QCOMPARE(answer, value);
    }

    void registraReplacesTheVariableList()
    {
        Report report;
        // These entries were already present, one of them read from a file. The expected list
        // below has none of them, so the call replaces the list rather than appending to it. The
        // group name has no leading blank, and each entry under it has one.
        report.variables() << QStringLiteral("Antigas") << QStringLiteral(" DoArquivo");
        RegistraVariaveisSistema(&report);
        QCOMPARE(report.variables(),
                 QStringList({"Variaveis Sistema", " EmpFantasia", " EmpRazaoSocial", " Usuario",
                              " NomeRel", " ContatoEmpresa", " EndLogradouroEmp", " EndNumeroEmp",
                              " EndBairroEmp", " EndCepEmp", " EndCidadeEmp", " FoneEmp",
                              " FrequenciaEmp", " TotalPaginas"}));
    }

    // Names are base + "_" + day of DataSistema + "_" + n + ".pdf". The clock is set past midnight
    // on the following day, and the day part still follows DataSistema, not the clock.
    void pdfNames()
    {
        ProgramFolder folder;
        TestEnvironment env;
        env.clock = QDateTime(QDate(2026, 12, 6), QTime(0, 30)); // after midnight
        const QString base = folder.path() + QStringLiteral("PDF/REL_CAIXA");
        // The naming call creates the PDF folder itself, which the next check confirms.
        QCOMPARE(NomeArquivoPDF(base), base + QStringLiteral("_05122026_1.pdf"));
        QVERIFY(QDir(folder.path() + QStringLiteral("PDF")).exists());
        // Two calls before any export give the same name.
        QCOMPARE(NomeArquivoPDF(base), base + QStringLiteral("_05122026_1.pdf"));
        // With _1 and _2 of this base and day already on disk, the next name takes _3.
        folder.write(QStringLiteral("PDF/REL_CAIXA_05122026_1.pdf"), "x");
        folder.write(QStringLiteral("PDF/REL_CAIXA_05122026_2.pdf"), "x");
        QCOMPARE(NomeArquivoPDF(base), base + QStringLiteral("_05122026_3.pdf"));
        // Another day's files do not count.
        folder.write(QStringLiteral("PDF/OPS_04122026_1.pdf"), "x");
        // A file of another base and another day leaves the numbering of OPS at _1.
        QCOMPARE(NomeArquivoPDF(folder.path() + QStringLiteral("PDF/OPS")),
                 folder.path() + QStringLiteral("PDF/OPS_05122026_1.pdf"));
        // A prefix ending in "_" without a key; the old folder separator; missing parents.
        QCOMPARE(NomeArquivoPDF(folder.path() + QStringLiteral("PDF\\novo\\SALDO_FORNECEDORES_")),
                 folder.path() + QStringLiteral("PDF/novo/SALDO_FORNECEDORES__05122026_1.pdf"));
        QVERIFY(QDir(folder.path() + QStringLiteral("PDF/novo")).exists());
    }

    // "arquivo" is a plain file, so the folders below it cannot be created. NomeArquivoPDF then
    // throws std::runtime_error instead of returning a name.
    void pdfNameFolderThatCannotBeMade()
    {
        ProgramFolder folder;
        folder.write(QStringLiteral("arquivo"), "x");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 NomeArquivoPDF(folder.path() + QStringLiteral("arquivo/sub/X")));
    }

    // An absent layout makes ImprimeRelatorio return false after exactly one "Atenção" message
    // addressed to the user. The dialog counter staying at zero shows that neither the preview nor
    // the designer opened.
    void missingLayoutWarnsOnce()
    {
        ProgramFolder folder;
        TestEnvironment env;
        int dialogs = 0;
        // The comma expression counts the dialog and then returns 0 as its result.
        env.dialogHandler = [&](QDialog *) { return ++dialogs, 0; };
        FormReport form;
        QVERIFY(!ImprimeRelatorio(&form.report, QStringLiteral("naoexiste.lrf"), false, true,
                                  QString()));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Atenção"));
        // No download server: the lookup answers nothing, so the name part is empty.
        QCOMPARE(env.messages[0].text, QStringLiteral("MARIA,\nLayout de relatório  não encontrado"));
        QCOMPARE(dialogs, 0);
    }

    // What each call shows and writes, the layout lying in the folder with other letters.
    void printing_data()
    {
        // Rows give the design and pdf flags, the name passed by the caller, the name answered to
        // the save dialog, the expected result, the dialogs shown (comma-joined) and the files
        // written relative to the folder. Design wins over pdf and returns false. An empty typed
        // answer counts as a cancelled save. A typed name without an extension gets ".PDF", and a
        // typed ".pdf" is kept. A caller's name is used as given. With pdf off, a caller's name
        // still writes the file and then opens the preview.
        QTest::addColumn<bool>("design");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("callerName");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("written");
        QTest::newRow("preview") << false << false << "" << "" << true << "ReportPreview" << "";
        QTest::newRow("design") << true << false << "" << "" << false << "ReportDesigner" << "";
        QTest::newRow("design wins over pdf")
            << true << true << "" << "" << false << "ReportDesigner" << "";
        QTest::newRow("pdf dialog cancelled") << false << true << "" << "" << false << "" << "";
        QTest::newRow("pdf typed without extension")
            << false << true << "" << "saida/extrato" << true << "" << "saida/extrato.PDF";
        QTest::newRow("pdf typed in lower case")
            << false << true << "" << "saida/extrato.pdf" << true << "" << "saida/extrato.pdf";
        QTest::newRow("pdf name from caller")
            << false << true << "PDF/CONTA_CLIENTE_12_05122026_1.pdf" << "" << true << ""
            << "PDF/CONTA_CLIENTE_12_05122026_1.pdf";
        QTest::newRow("caller name kept as given")
            << false << true << "PDF/sem_extensao" << "" << true << "" << "PDF/sem_extensao";
        QTest::newRow("name without pdf: file and preview")
            << false << false << "PDF/REL_CAIXA_05122026_1.pdf" << "" << true << "ReportPreview"
            << "PDF/REL_CAIXA_05122026_1.pdf";
    }
    void printing()
    {
        QFETCH(bool, design);
        QFETCH(bool, pdf);
        QFETCH(QString, callerName);
        QFETCH(QString, typedName);
        QFETCH(bool, result);
        QFETCH(QString, shown);
        QFETCH(QString, written);

        ProgramFolder folder;
        QDir().mkpath(folder.path() + QStringLiteral("PDF"));
        QDir().mkpath(folder.path() + QStringLiteral("saida"));
        QDir().mkpath(folder.path() + QStringLiteral("LayOuts"));
        // The fixture is copied as "Tres_Linhas.LRF" while the call asks for "tres_linhas.lrf", so
        // finding the layout in LayOuts has to ignore letter case.
        QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES_DIR "/report/tres_linhas.lrf"),
                            folder.path() + QStringLiteral("LayOuts/Tres_Linhas.LRF")));
        TestEnvironment env;
        // With no typed name, fileAnswer stays null, which the "pdf dialog cancelled" row treats
        // as the user cancelling the save dialog.
        env.fileAnswer = typedName.isEmpty() ? QString() : folder.path() + typedName;
        QStringList dialogs;
        QStringList previewTexts;
        // Records every modal dialog by name. While the preview is open, it also keeps that
        // preview's first-page texts. Returning 0 closes the dialog.
        env.dialogHandler = [&](QDialog *dialog) {
            dialogs << dialogName(dialog);
            if (auto *preview = qobject_cast<ReportPreview *>(dialog))
                previewTexts = preview->report().pages.value(0).texts();
            return 0;
        };
        FormReport form;
        int begins = 0;
        // Replaces FormReport's handler so preparations can be counted, while still resetting the
        // subtotal as the original did.
        form.report.onBeginDoc = [&](Report &) { ++begins, form.subtotal = 0; };
        // Caller names in the data are relative; here they are made absolute inside the folder.
        const QString caller = callerName.isEmpty() ? QString() : folder.path() + callerName;
        QCOMPARE(ImprimeRelatorio(&form.report, QStringLiteral("tres_linhas.lrf"), design, pdf,
                                  caller),
                 result);
        QCOMPARE(dialogs.join(','), shown);
        QVERIFY(env.messages.isEmpty());
        // The variables of the layout file gave way to the system's.
        QCOMPARE(form.report.variables().first(), QStringLiteral("Variaveis Sistema"));
        QVERIFY(!form.report.variables().contains(QStringLiteral(" DoArquivo")));
        // Prepared once at most, even when both a file and the preview come out.
        QCOMPARE(begins, shown.isEmpty() && written.isEmpty() ? 0 : 1);

        // Lists the files in both output folders, PDF first, as relative paths, so the joined list
        // compares directly with written.
        const QStringList pdfs = [&] {
            QStringList found;
            for (const QString &sub : {QStringLiteral("PDF"), QStringLiteral("saida")}) {
                for (const QString &f : QDir(folder.path() + sub).entryList(QDir::Files))
                    found << sub + QLatin1Char('/') + f;
            }
            return found;
        }();
        QCOMPARE(pdfs.join(','), written);
        if (!written.isEmpty()) {
            const QString text = pdfText(folder.path() + written);
            QVERIFY2(text.contains(QStringLiteral("Ouro Fino")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Extrato de Cliente")));
            QVERIFY(text.contains(QStringLiteral("Depósito em conta")));
            // 1.265,00 is 10.0 + 20.5 + 1234.5, the form's Total printed with a dot for thousands
            // and a comma for decimals.
            QVERIFY(text.contains(QStringLiteral("1.265,00")));
        }
        // The first text of the open preview is the company's trade name, taken from EmpFantasia.
        if (shown == QLatin1String("ReportPreview"))
            QCOMPARE(previewTexts.value(0), QStringLiteral("Ouro Fino"));
    }

    // This form's handler never calls ValorVariavelSistema, yet the trade name still appears
    // first. So ImprimeRelatorio answers system variables on its own, and the form's NomeRel
    // answer still reaches the second text.
    void systemVariablesWithoutTheFormsAnswer()
    {
        ProgramFolder folder;
        folder.write(QStringLiteral("LayOuts/tres_linhas.lrf"), [] {
            QFile f(QStringLiteral(TEST_FIXTURES_DIR "/report/tres_linhas.lrf"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }());
        TestEnvironment env;
        QStringList firstTexts;
        env.dialogHandler = [&](QDialog *dialog) {
            if (auto *preview = qobject_cast<ReportPreview *>(dialog))
                firstTexts = preview->report().pages.value(0).texts().mid(0, 2);
            return 0;
        };
        FormReport form;
        // This form answers only its own report name.
        form.report.onGetValue = [](const QString &name, QVariant &value) {
            if (name == QLatin1String("NomeRel"))
                value = QStringLiteral("Relatório de analise");
        };
        QVERIFY(ImprimeRelatorio(&form.report, QStringLiteral("tres_linhas.lrf"), false, false,
                                 QString()));
        QCOMPARE(firstTexts, QStringList({"Ouro Fino", "Relatório de analise"}));
    }

    // With design on, ImprimeRelatorio returns false. The form's onBeginDoc still runs before the
    // designer shows, and the edits made in the designer are written back to the same layout file.
    void designerSavesTheLayout()
    {
        ProgramFolder folder;
        QDir().mkpath(folder.path() + QStringLiteral("LayOuts"));
        QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES_DIR "/report/tres_linhas.lrf"),
                            folder.path() + QStringLiteral("LayOuts/tres_linhas.lrf")));
        TestEnvironment env;
        FormReport form;
        bool beganBeforeDesign = false;
        bool offered = false;
        form.report.onBeginDoc = [&](Report &r) {
            beganBeforeDesign = true;
            // A form hiding a memo for printing does not hide it in the saved layout.
            r.findObject(QStringLiteral("MemoOculto"))->visible = false;
        };
        env.dialogHandler = [&](QDialog *dialog) {
            auto *designer = qobject_cast<ReportDesigner *>(dialog);
            if (!designer)
                return 0;
            // System variables and the form's fields are offered.
            offered = designer->layout().variables.contains(QStringLiteral(" EmpFantasia"));
            // Sets the selection that the property table and text box below edit. The checks show
            // this selection is MemoHist.
            designer->select({0, 2, 1});
            // Edited through the designer's own widgets: property table, text, field list.
            auto *table = designer->findChild<QTableWidget *>(QStringLiteral("tbPropriedades"));
            // Finds the width row by its caption and types "55,5" with a decimal comma; the saved
            // geometry reads 55.5.
            for (int row = 0; row < table->rowCount(); ++row) {
                if (table->item(row, 0)->text() == QStringLiteral("Largura (mm)"))
                    table->item(row, 1)->setText(QStringLiteral("55,5"));
            }
            auto *text = designer->findChild<QPlainTextEdit *>(QStringLiteral("edTexto"));
            // The text becomes "!" and the cursor moves to its start, so the field that the
            // double-click inserts lands before the "!". The result is [qrdados."HISTORICO"]!.
            text->setPlainText(QStringLiteral("!"));
            text->moveCursor(QTextCursor::Start);
            auto *fields = designer->findChild<QTreeWidget *>(QStringLiteral("tvVariaveis"));
            const auto found = fields->findItems(QStringLiteral("HISTORICO"),
                                                 Qt::MatchExactly | Qt::MatchRecursive);
            // Emitting the signal acts as a double-click on the field entry, which inserts the
            // field's reference at the text cursor.
            if (!found.isEmpty())
                emit fields->itemDoubleClicked(found.first(), 0);
            // The new memo gets the default name Memo1. It becomes the sixth and last object of
            // band 2, as the last two checks expect.
            designer->addObject(ReportObject::Kind::Memo);
            designer->save();
            return 0;
        };
        QVERIFY(!ImprimeRelatorio(&form.report, QStringLiteral("tres_linhas.lrf"), true, false,
                                  QString()));
        QVERIFY(beganBeforeDesign);
        QVERIFY(offered);
        ReportLayout saved;
        QVERIFY(saved.load(folder.path() + QStringLiteral("LayOuts/tres_linhas.lrf")));
        QCOMPARE(saved.findObject(QStringLiteral("MemoHist"))->text,
                 QStringLiteral("[qrdados.\"HISTORICO\"]!"));
        QCOMPARE(saved.findObject(QStringLiteral("MemoHist"))->geometry.width(), 55.5);
        QVERIFY(saved.findObject(QStringLiteral("MemoOculto"))->visible);
        QCOMPARE(saved.pages[0].bands[2].objects.size(), 6);
        QCOMPARE(saved.pages[0].bands[2].objects.last().name, QStringLiteral("Memo1"));
    }
};

QTEST_MAIN(TestUrelatorio)
#include "tst_urelatorio.moc"
