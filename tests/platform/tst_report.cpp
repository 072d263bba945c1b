#include "platform/dataset/memorydataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/reportrenderer.h"

#include <QBuffer>
#include <QDate>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(TEST_FIXTURES_DIR "/report/") + name;
}

// The text pdftotext reads from a PDF, layout kept; pages end with a form feed.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Three postings, the third one on a new page of the small fixture layout.
struct ThreeRows {
    TableDataSource source{QStringLiteral("qrdados"),
                           {QStringLiteral("DATA"), QStringLiteral("HISTORICO"),
                            QStringLiteral("VALOR")}};
    Report report;
    double subtotal = 0;
    QStringList asked;

    ThreeRows()
    {
        source.addRow({QDate(2026, 12, 1), QStringLiteral("Compra de ouro"), 10.0});
        source.addRow({QDate(2026, 12, 2), QStringLiteral("Venda"), 20.5});
        source.addRow({QDate(2026, 12, 3), QStringLiteral("Depósito em conta"), 1234.5});
        report.loadFromFile(fixture(QStringLiteral("tres_linhas.lrf")));
        report.addDataSource(&source);
        report.onBeginDoc = [this](Report &) { subtotal = 0; };
        report.onGetValue = [this](const QString &name, QVariant &value) {
            asked << name;
            if (name == QLatin1String("EmpFantasia"))
                value = QStringLiteral("Ouro Fino Ltda");
            else if (name == QLatin1String("NomeRel"))
                value = QStringLiteral("Extrato de Teste");
            else if (name == QLatin1String("SubTotal")) {
                subtotal += report.dataSource(QStringLiteral("qrdados"))
                                ->value(QStringLiteral("VALOR"))
                                .toDouble();
                value = subtotal;
            } else if (name == QLatin1String("Total"))
                value = subtotal;
        };
    }
};

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void layoutRoundTrip()
    {
        ReportLayout layout;
        QString error;
        QVERIFY2(layout.load(fixture(QStringLiteral("tres_linhas.lrf")), &error), qPrintable(error));
        QCOMPARE(layout.pages.size(), 2);
        QCOMPARE(layout.pages[0].bands.size(), 5);
        QVERIFY(!layout.pages[1].visible);
        QCOMPARE(layout.variables, QStringList({QStringLiteral("Antigas"),
                                                QStringLiteral(" DoArquivo")}));
        const ReportObject *title = layout.findObject(QStringLiteral("memotitvalor"));
        QVERIFY(title);
        QVERIFY(title->bold);
        QCOMPARE(title->frame, int(ReportObject::BottomSide));
        QVERIFY(title->alignment & Qt::AlignRight);
        QCOMPARE(title->geometry, QRectF(75, 0, 25, 5));

        // Written and read again, the layout is the same down to its XML.
        ReportObject picture;
        picture.kind = ReportObject::Kind::Picture;
        picture.name = QStringLiteral("Logo");
        picture.picture = QByteArray("\x89PNG\r\n\x1A\n-bytes", 14);
        layout.pages[0].bands[0].objects << picture;
        ReportLayout again;
        QVERIFY(again.fromXml(layout.toXml(), &error));
        QCOMPARE(again.toXml(), layout.toXml());
        QCOMPARE(again.findObject(QStringLiteral("Logo"))->picture, picture.picture);
    }

    void rejectsBadFiles_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("newer version") << QByteArray("<report version=\"2\"/>");
        QTest::newRow("no version") << QByteArray("<report/>");
        QTest::newRow("other root") << QByteArray("<html version=\"1\"/>");
        QTest::newRow("not xml") << QByteArray("\x01\x02garbage");
        QTest::newRow("unknown band")
            << QByteArray("<report version=\"1\"><page><band type=\"x\"/></page></report>");
        QTest::newRow("cut short") << QByteArray("<report version=\"1\"><page name=\"a\">");
    }
    void rejectsBadFiles()
    {
        QFETCH(QByteArray, xml);
        ReportLayout layout;
        layout.title = QStringLiteral("kept");
        QString error;
        QVERIFY(!layout.fromXml(xml, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(layout.title, QStringLiteral("kept"));
    }

    void threeRowsTextsOrderAndPageBreak()
    {
        ThreeRows t;
        const PreparedReport &prepared = t.report.prepare();
        QCOMPARE(prepared.pages.size(), 2);
        QCOMPARE(prepared.pages[0].texts(),
                 QStringList({"Ouro Fino Ltda", "Extrato de Teste", "Data", "Histórico", "Valor",
                              "Sub-Total", "01/12/2026", "Compra de ouro", "10,00", "10,00",
                              "oculto 01/12/2026", "02/12/2026", "Venda", "20,50", "30,50",
                              "oculto 02/12/2026", "Página 1 de 2"}));
        // The header of the rows comes again above the row that went to the next page.
        QCOMPARE(prepared.pages[1].texts(),
                 QStringList({"Ouro Fino Ltda", "Extrato de Teste", "Data", "Histórico", "Valor",
                              "Sub-Total", "03/12/2026", "Depósito em conta", "1.234,50",
                              "1.265,00", "oculto 03/12/2026", "Total: 1.265,00",
                              "Página 2 de 2"}));
        // Positions: the second row sits one band below the first, the footer at the bottom.
        const PreparedPage &first = prepared.pages[0];
        QCOMPARE(first.item("MemoData", 0)->rect(), QRectF(10, 26, 25, 5));
        QCOMPARE(first.item("MemoData", 1)->rect(), QRectF(10, 34, 25, 5));
        QCOMPARE(first.item("MemoPagina")->rect().top(), 60.0 - 10 - 8 + 2);
        QCOMPARE(first.paperSize, QSizeF(150, 60));
    }

    void subtotalEvaluatedOncePerRow()
    {
        ThreeRows t;
        t.report.prepare();
        QCOMPARE(t.asked.count(QStringLiteral("SubTotal")), 3);
        QCOMPARE(t.asked.count(QStringLiteral("Total")), 1);
        // Once per printed header: two pages, so twice.
        QCOMPARE(t.asked.count(QStringLiteral("EmpFantasia")), 2);
        // Total pages are filled in afterwards, never asked of the form.
        QVERIFY(!t.asked.contains(QStringLiteral("TOTALPAGES")));
        // A second preparation starts the running values again.
        const PreparedReport &again = t.report.prepare();
        QCOMPARE(again.pages[1].item("MemoTotal")->text(), QStringLiteral("Total: 1.265,00"));
    }

    void beginDocHidesMemosAndShowsPages()
    {
        ThreeRows t;
        t.report.onBeginDoc = [&t](Report &r) {
            t.subtotal = 0;
            r.findObject(QStringLiteral("MemoOculto"))->visible = false;
            r.findPage(QStringLiteral("Page2"))->visible = true;
            r.addVariables(QStringLiteral("Local"), {QStringLiteral("SubTotal")});
        };
        const PreparedReport &prepared = t.report.prepare();
        QCOMPARE(prepared.pages.size(), 3);
        for (const PreparedPage &page : prepared.pages) {
            for (const QString &text : page.texts())
                QVERIFY2(!text.startsWith(QLatin1String("oculto")), qPrintable(text));
        }
        QCOMPARE(prepared.pages[2].texts().first(),
                 QStringLiteral("Segunda página de Ouro Fino Ltda"));
        QCOMPARE(prepared.pages[0].item("MemoPagina")->text(), QStringLiteral("Página 1 de 3"));
        QVERIFY(t.report.variables().contains(QStringLiteral(" SubTotal")));

        // Hiding the first page leaves only the second.
        t.report.onBeginDoc = [](Report &r) {
            r.findPage(QStringLiteral("Page1"))->visible = false;
        };
        QCOMPARE(t.report.prepare().pages.size(), 1);
    }

    void enterObjectChangesTextOfOnePrint()
    {
        ThreeRows t;
        int entered = 0;
        t.report.onEnterObject = [&](ReportObject &o) {
            if (o.name == QLatin1String("MemoTitValor"))
                o.text = QStringLiteral("Preço Fino");
            if (o.name == QLatin1String("MemoValor")) {
                ++entered;
                o.text = QStringLiteral("[qrdados.\"HISTORICO\"]");
            }
            if (o.name == QLatin1String("MemoHist") &&
                t.source.value(QStringLiteral("VALOR")).toDouble() > 100)
                o.visible = false;
        };
        const PreparedReport &prepared = t.report.prepare();
        QCOMPARE(entered, 3);
        QCOMPARE(prepared.pages[0].item("MemoTitValor")->text(), QStringLiteral("Preço Fino"));
        QCOMPARE(prepared.pages[0].item("MemoValor", 1)->text(), QStringLiteral("Venda"));
        QVERIFY(!prepared.pages[1].item("MemoHist"));
        // The layout itself is left as it was.
        QCOMPARE(t.report.findObject(QStringLiteral("MemoValor"))->text,
                 QStringLiteral("[qrdados.\"VALOR\"]"));
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("printed");
        QTest::newRow("quoted field") << "[qr.\"VALOR\"]" << "" << "1.234.567,89";
        QTest::newRow("bare field") << "[qr.valor]" << "" << "1.234.567,89";
        QTest::newRow("field only by name") << "[HISTORICO]" << "" << "Saque";
        QTest::newRow("source display format") << "[qr.FINO]" << "" << "KG 12,346";
        QTest::newRow("memo format wins") << "[qr.FINO]" << "0.0" << "12,3";
        QTest::newRow("negative section") << "[qr.NEG]" << "#,##0.00;(#,##0.00)" << "(5,00)";
        QTest::newRow("integer") << "[qr.QTD]" << "" << "7";
        QTest::newRow("date") << "Em [qr.DATA]." << "" << "Em 05/12/2026.";
        QTest::newRow("null field") << "<[qr.NADA]>" << "" << "<>";
        QTest::newRow("unknown variable") << "a[Ninguem]b" << "" << "ab";
        QTest::newRow("variable beats field") << "[Historico]" << "" << "da variável";
        QTest::newRow("two expressions") << "[qr.QTD] x [qr.HISTORICO]" << "" << "7 x Saque";
        QTest::newRow("unclosed bracket") << "[sem fim" << "" << "[sem fim";
        QTest::newRow("page") << "[Page#]/[TotalPages]" << "" << "1/1";
    }
    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, mask);
        QFETCH(QString, printed);
        TableDataSource source(QStringLiteral("qr"),
                               {"VALOR", "HISTORICO", "FINO", "NEG", "QTD", "DATA", "NADA"});
        source.addRow({1234567.891, QStringLiteral("Saque"), 12.3456, -5.0, 7,
                       QDate(2026, 12, 5), QVariant()});
        source.setDisplayFormat(QStringLiteral("fino"), QStringLiteral("KG #,##0.000"));
        Report report;
        ReportPage page;
        ReportBand band;
        band.dataSource = QStringLiteral("qr");
        ReportObject memo;
        memo.name = QStringLiteral("M");
        memo.text = text;
        memo.format = mask;
        memo.geometry = QRectF(0, 0, 50, 5);
        band.objects << memo;
        page.bands << band;
        report.layout().pages << page;
        report.addDataSource(&source);
        report.onGetValue = [&text](const QString &name, QVariant &value) {
            if (name == QLatin1String("Historico") && text == QLatin1String("[Historico]"))
                value = QStringLiteral("da variável");
        };
        QCOMPARE(report.prepare().pages[0].item("M")->text(), printed);
    }

    void missingDataSourceIsAnError()
    {
        Report report;
        report.loadFromFile(fixture(QStringLiteral("tres_linhas.lrf")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, report.prepare());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 report.loadFromFile(fixture(QStringLiteral("naoexiste.lrf"))));
    }

    void modelSourceReadsEveryRow()
    {
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("CODIGO"), QStringLiteral("NOME")});
        for (int i = 1; i <= 60; ++i) {
            model.appendRow({new QStandardItem(QString::number(i)),
                             new QStandardItem(QStringLiteral("Cliente %1").arg(i))});
        }
        ModelDataSource source(QStringLiteral("qrdados"), &model);
        QVERIFY(source.hasField(QStringLiteral("nome")));
        QCOMPARE(source.valueAt(59, QStringLiteral("Nome")).toString(),
                 QStringLiteral("Cliente 60"));

        ThreeRows t;
        t.report.addDataSource(&source); // replaces the table of the same name
        t.report.findObject(QStringLiteral("MemoHist"))->text = QStringLiteral("[NOME]");
        t.report.findObject(QStringLiteral("MemoData"))->text = QStringLiteral("[qrdados.CODIGO]");
        const PreparedReport &prepared = t.report.prepare();
        QStringList names;
        for (const PreparedPage &page : prepared.pages) {
            for (int i = 0;; ++i) {
                const PreparedItem *item = page.item(QStringLiteral("MemoHist"), i);
                if (!item)
                    break;
                names << item->text();
            }
        }
        QCOMPARE(names.size(), 60);
        QCOMPARE(names.first(), QStringLiteral("Cliente 1"));
        QCOMPARE(names.last(), QStringLiteral("Cliente 60"));
        // Two rows a page; the total no longer fits on the 30th and opens one more.
        QCOMPARE(prepared.pages.size(), 31);
        QVERIFY(!prepared.pages[29].item("MemoTotal"));
        QCOMPARE(prepared.pages.last().texts().mid(2),
                 QStringList({"Total: 0,00", "Página 31 de 31"}));
    }

    void datasetCursorFollowsThePrintedRow()
    {
        MemoryDataset dataset;
        dataset.addField(QStringLiteral("DATA"), FieldType::Date);
        dataset.addField(QStringLiteral("HISTORICO"), FieldType::String, 60);
        dataset.addField(QStringLiteral("VALOR"), FieldType::Float);
        dataset.setDisplayFormat(2, QStringLiteral("#,##0.000"), QString());
        dataset.setDisplayLabel(1, QStringLiteral("Histórico")); // titles are not field names
        dataset.open();
        dataset.appendRecord({QDate(2026, 12, 1), QStringLiteral("Compra de ouro"), 10.0});
        dataset.appendRecord({QDate(2026, 12, 2), QStringLiteral("Venda"), 20.5});
        dataset.appendRecord({QDate(2026, 12, 3), QStringLiteral("Depósito em conta"), 1234.5});
        dataset.setCurrentRow(1);
        int moves = 0;
        connect(&dataset, &MemoryDataset::currentRowChanged, this, [&] { ++moves; });

        ThreeRows t;
        DatasetSource source(QStringLiteral("qrdados"), &dataset);
        t.report.addDataSource(&source);
        QStringList seen;
        // The form reads its own dataset's current record, as forms do in their events.
        t.report.onGetValue = [&](const QString &name, QVariant &value) {
            if (name == QLatin1String("SubTotal")) {
                seen << dataset.fieldValue(QStringLiteral("HISTORICO")).toString();
                value = dataset.fieldValue(QStringLiteral("VALOR"));
            }
        };
        const PreparedReport &prepared = t.report.prepare();
        QCOMPARE(seen, QStringList({"Compra de ouro", "Venda", "Depósito em conta"}));
        QCOMPARE(prepared.pages[1].item("MemoValor")->text(), QStringLiteral("1.234,500"));
        QCOMPARE(prepared.pages[0].item("MemoHist", 1)->text(), QStringLiteral("Venda"));
        QCOMPARE(dataset.currentRow(), 1);
        QCOMPARE(moves, 0);
    }

    void pdfReadBack()
    {
        ThreeRows t;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("extrato.pdf"));
        ReportRenderer::exportPdf(t.report.prepare(), file, QStringLiteral("Extrato"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        const QString text = pdfText(file);
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        QVERIFY2(pages[0].contains(QStringLiteral("Ouro Fino Ltda")), qPrintable(text));
        QVERIFY(pages[0].contains(QStringLiteral("Compra de ouro")));
        QVERIFY(pages[0].contains(QStringLiteral("Página 1 de 2")));
        QVERIFY(pages[0].indexOf(QStringLiteral("Compra de ouro")) <
                pages[0].indexOf(QStringLiteral("Venda")));
        QVERIFY(!pages[0].contains(QStringLiteral("Depósito em conta")));
        QVERIFY(pages[1].contains(QStringLiteral("Depósito em conta")));
        QVERIFY(pages[1].contains(QStringLiteral("1.265,00")));
        // Row text stays on one line, in column order.
        QRegularExpression row(QStringLiteral("02/12/2026\\s+Venda\\s+20,50\\s+30,50"));
        QVERIFY2(row.match(pages[0]).hasMatch(), qPrintable(pages[0]));
    }

    void pdfToUnwritablePlaceThrows()
    {
        ThreeRows t;
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            ReportRenderer::exportPdf(t.report.prepare(),
                                      QStringLiteral("/nonexistent-folder/x/extrato.pdf")));
    }

    void printerGetsEveryPage()
    {
        ThreeRows t;
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("impressora.pdf")));
        QVERIFY(ReportRenderer::print(t.report.prepare(), printer));
        const QString text = pdfText(dir.filePath(QStringLiteral("impressora.pdf")));
        QCOMPARE(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), 2);
        QVERIFY(text.contains(QStringLiteral("Depósito em conta")));
    }

    void textExport()
    {
        ThreeRows t;
        const QString text = t.report.prepare().toText();
        const QStringList pages = text.split(QLatin1Char('\f'));
        QCOMPARE(pages.size(), 2);
        const QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first().simplified(), QStringLiteral("Ouro Fino Ltda Extrato de Teste"));
        QVERIFY(lines.contains(QRegularExpression(
            QStringLiteral("^\\s*01/12/2026\\s+Compra de ouro\\s+10,00\\s+10,00$"))));
        QVERIFY2(lines.last().trimmed() == QStringLiteral("Página 1 de 2"), qPrintable(text));
        // Right-aligned amounts end in the same column.
        const auto lineOf = [&](const QString &s) {
            for (const QString &l : lines) {
                if (l.contains(s))
                    return l;
            }
            return QString();
        };
        QCOMPARE(lineOf(QStringLiteral("Compra")).indexOf(QStringLiteral("10,00")) + 5,
                 lineOf(QStringLiteral("Venda")).indexOf(QStringLiteral("20,50")) + 5);
    }

    void pageImageDrawsInk()
    {
        ThreeRows t;
        const QImage image = ReportRenderer::pageImage(t.report.prepare().pages[0], 96);
        QCOMPARE(image.size(), QSize(567, 227)); // 150 x 60 mm at 96 dpi
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        QVERIFY(dark > 500);
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
