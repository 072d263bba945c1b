/*
 * Tests the report engine end to end. A layout is read from XML or .lrf files, data sources are
 * attached by name, Report::prepare lays rows out into pages of placed items, and ReportRenderer
 * draws those pages to PDF, a printer or an image. Helpers build small layouts, fill table sources
 * and read PDFs back through the external pdftotext tool for text, page breaks and word boxes.
 * ThreeRows joins a three-row table to the fixture layout with an onGetValue handler that keeps a
 * running subtotal; onBeginDoc resets it, so each prepare starts over. Each test checks the
 * prepared pages first, then what a renderer wrote.
 */
#include "platform/dataset/memorydataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/reportrenderer.h"
#include "platform/report/textfit.h"

#include <QBuffer>
#include <QDate>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QString fixture(const QString &name)
{
    // The fixtures folder comes from a build macro, joined to the literal at compile time.
    return QStringLiteral(TEST_FIXTURES_DIR "/report/") + name;
}

// The text pdftotext reads from a PDF, layout kept; pages end with a form feed.
QString pdfText(const QString &file)
{
    QProcess p;
    // "-layout" keeps columns on their lines so row checks can match one line, and "-" sends the
    // text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // On a timeout or a failed run, a marker string with the tool's error is returned, so later
    // comparisons fail and print the reason.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Words pdftotext finds on each page, with their boxes in points.
struct PdfWord {
    int page;
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QString &file)
{
    QProcess p;
    // "-bbox" writes an HTML-like listing: a page element per page and a word element per word
    // with its box in points.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The alternation matches either a page opening, used only to count pages, or a word with its
    // four coordinates and text.
    static const QRegularExpression re(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    // Starts at -1 so the first page tag makes it 0; words are numbered by page from zero.
    int page = -1;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        // Only "&amp;" is unescaped. Boxes run from top-left to bottom-right, and the checks below
        // compare bottoms with the paper's height measured from the top.
        words << PdfWord{page, m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return words;
}

// 72 points per inch over 25.4 mm per inch, about 2.835 points per millimetre. It turns layout
// millimetres into pdftotext's points.
constexpr double ptPerMm = 72.0 / 25.4;

ReportLayout layoutFrom(const QByteArray &xml)
{
    ReportLayout layout;
    QString error;
    // A layout that fails to read stops the whole run, because every later check would be
    // meaningless.
    if (!layout.fromXml(xml, &error))
        qFatal("layout: %s", qPrintable(error));
    return layout;
}

// A statement row whose history stretches, or not, beside an amount; a total below.
QByteArray historyLayout(bool stretch)
{
    // Paper 150 by 80 mm with 10 mm margins. __STRETCH__ becomes the stretch attribute or nothing,
    // so one layout serves the wrapping and the clipping tests. MAbaixo sits just under the 5 mm
    // history, so its move shows how far the memo grew.
    return QByteArray(R"(<report version="2">
 <page name="P" width="150" height="80" left="10" top="10" right="10" bottom="10">
  <band type="masterData" name="D" height="6" dataSource="qr">
   <memo name="MHist" x="0" y="0" width="40" height="5" size="9"__STRETCH__>[qr."HISTORICO"]</memo>
   <memo name="MValor" x="40" y="0" width="30" height="5" size="9" align="right">[qr."VALOR"]</memo>
   <memo name="MAbaixo" x="0" y="5" width="40" height="1" size="2">.</memo>
  </band>
  <band type="summary" name="S" height="6">
   <memo name="MFim" x="0" y="0" width="60" height="5">Fim do extrato</memo>
  </band>
 </page>
</report>)")
        .replace("__STRETCH__", stretch ? " stretch=\"1\"" : "");
}

// Long enough that the 40 mm memo at size 9 needs at least three lines, which the stretching test
// requires.
const QString longHistory = QStringLiteral(
    "Depósito em conta corrente referente à venda de ouro fino em barras conforme nota");

// Three postings, the third one on a new page of the small fixture layout.
struct ThreeRows {
    // Field order here must match the order of the values each addRow receives.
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
        // Resetting at the start of every prepare keeps a second preparation from adding to the
        // first one's sum.
        report.onBeginDoc = [this](Report &) { subtotal = 0; };
        report.onGetValue = [this](const QString &name, QVariant &value) {
            asked << name;
            if (name == QLatin1String("EmpFantasia"))
                value = QStringLiteral("Ouro Fino Ltda");
            else if (name == QLatin1String("NomeRel"))
                value = QStringLiteral("Extrato de Teste");
            else if (name == QLatin1String("SubTotal")) {
                // Adds the current row's VALOR, read through the report's own source, so it relies
                // on SubTotal being asked once per row in print order: 10, then 30.5, then 1265.
                subtotal += report.dataSource(QStringLiteral("qrdados"))
                                ->value(QStringLiteral("VALOR"))
                                .toDouble();
                value = subtotal;
            } else if (name == QLatin1String("Total"))
                value = subtotal;
        };
    }
};


// A history of `chars` characters made of numbered words, so every word can be found.
QStringList historyWords(int chars, const QString &prefix = QStringLiteral("h"))
{
    // Builds words such as "h0001" until the text joined with blanks reaches `chars`. `length`
    // starts at -1 because n words need only n-1 blanks. For chars 10: "h0001" makes 5, and
    // "h0002" makes 11, which stops the loop with two words.
    QStringList words;
    int length = -1;
    for (int i = 1; length < chars; ++i) {
        // Zero-padded to four digits, so words sort and read apart. Past 9999 words they grow to
        // five digits.
        words << prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        length += int(words.last().size()) + 1;
    }
    return words;
}

// Every item of every page lies on the paper above its bottom margin, and all but the page
// footer's `footerObject` above the footer's `footerHeight`.
QString placedPastThePaper(const PreparedReport &report, double bottomMargin,
                           double footerHeight = 0, const QString &footerObject = QString())
{
    // Returns an empty string when every item fits, or a message naming the first item found below
    // its limit.
    for (int p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages.at(p);
        for (const PreparedItem &item : page.items) {
            const bool footer = page.objectOf(item).name == footerObject;
            // The limit is the paper height minus the bottom margin, and also minus the footer for
            // anything but the footer's own object. On a 50 mm paper with 5 mm margin and 5 mm
            // footer, rows must end by 40 mm and the footer by 45 mm.
            const double end = page.paperSize.height() - bottomMargin - (footer ? 0 : footerHeight);
            // A thousandth of a millimetre of slack absorbs floating-point error in the summed
            // band heights.
            if (item.rect().bottom() > end + 1e-3)
                return QStringLiteral("page %1: %2 \"%3\" ends at %4 mm")
                    .arg(p + 1)
                    .arg(page.objectOf(item).name, item.text.left(30))
                    .arg(item.rect().bottom());
        }
    }
    return {};
}

// The words of an object's prints, page after page.
QStringList wordsOf(const PreparedReport &report, const QString &object)
{
    QStringList words;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &item : page.items) {
            // Names are matched without case, as the layout's own lookups are.
            if (page.objectOf(item).name.compare(object, Qt::CaseInsensitive) == 0)
                words << item.text.split(QRegularExpression(QStringLiteral("\\s+")),
                                         Qt::SkipEmptyParts);
        }
    }
    return words;
}

// Whether `words` come in this order among the words of a text (others between them).
bool inOrder(const QStringList &words, const QString &text)
{
    const QStringList all = text.split(QRegularExpression(QStringLiteral("\\s+")),
                                       Qt::SkipEmptyParts);
    // `at` only moves forward, so each word must appear after the one before it. A repeated word
    // needs its own later occurrence.
    qsizetype at = 0;
    for (const QString &w : words) {
        at = all.indexOf(w, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}
} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    // The Brazilian default locale gives point grouping, comma decimals and day-first dates, which
    // every expected text below assumes.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void layoutRoundTrip()
    {
        ReportLayout layout;
        QString error;
        QVERIFY2(layout.load(fixture(QStringLiteral("tres_linhas.lrf")), &error), qPrintable(error));
        // The fixture has two pages; the second is hidden until a form shows it.
        QCOMPARE(layout.pages.size(), 2);
        QCOMPARE(layout.pages[0].bands.size(), 5);
        QVERIFY(!layout.pages[1].visible);
        QCOMPARE(layout.variables, QStringList({QStringLiteral("Antigas"),
                                                QStringLiteral(" DoArquivo")}));
        // Looked up in lower case while the object is named MemoTitValor elsewhere, so findObject
        // ignores case.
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
        // Binary bytes must survive writing to XML and reading back unchanged, which the last
        // check compares.
        picture.picture = QByteArray("\x89PNG\r\n\x1A\n-bytes", 14);
        layout.pages[0].bands[0].objects << picture;
        ReportLayout again;
        QVERIFY(again.fromXml(layout.toXml(), &error));
        // Comparing the two XML outputs catches any attribute dropped or altered by reading.
        QCOMPARE(again.toXml(), layout.toXml());
        QCOMPARE(again.findObject(QStringLiteral("Logo"))->picture, picture.picture);
    }

    void rejectsBadFiles_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Each row must be refused: a version above 2, a missing version, a wrong root, non-XML
        // bytes, an unknown band type and a file cut short.
        QTest::newRow("newer version") << QByteArray("<report version=\"3\"/>");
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
        // Setting a title first shows that a failed read leaves the layout as it was.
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
        // Items come in print order: page header, column titles, then each row's memos including
        // the "oculto" memo, then the page footer.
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
        // Coordinates are in millimetres on the whole paper, margin included. The second row sits
        // 8 mm below the first, so the data band is 8 mm tall.
        QCOMPARE(first.item("MemoData", 0)->rect(), QRectF(10, 26, 25, 5));
        QCOMPARE(first.item("MemoData", 1)->rect(), QRectF(10, 34, 25, 5));
        // Paper 60 less the bottom margin 10 less the 8 mm footer puts the footer at 42, and the
        // memo sits 2 mm into it, at 44.
        QCOMPARE(first.item("MemoPagina")->rect().top(), 60.0 - 10 - 8 + 2);
        QCOMPARE(first.paperSize, QSizeF(150, 60));
    }

    void subtotalEvaluatedOncePerRow()
    {
        ThreeRows t;
        t.report.prepare();
        // SubTotal is asked once per row, even though the third row moved to a new page.
        QCOMPARE(t.asked.count(QStringLiteral("SubTotal")), 3);
        QCOMPARE(t.asked.count(QStringLiteral("Total")), 1);
        // Once per printed header: two pages, so twice.
        QCOMPARE(t.asked.count(QStringLiteral("EmpFantasia")), 2);
        // Total pages are filled in afterwards, never asked of the form.
        QVERIFY(!t.asked.contains(QStringLiteral("TOTALPAGES")));
        // A second preparation starts the running values again.
        const PreparedReport &again = t.report.prepare();
        QCOMPARE(again.pages[1].item("MemoTotal")->text, QStringLiteral("Total: 1.265,00"));
    }

    void beginDocHidesMemosAndShowsPages()
    {
        ThreeRows t;
        // This handler replaces the one from ThreeRows, so it must reset the subtotal itself.
        t.report.onBeginDoc = [&t](Report &r) {
            t.subtotal = 0;
            r.findObject(QStringLiteral("MemoOculto"))->visible = false;
            r.findPage(QStringLiteral("Page2"))->visible = true;
            r.addVariables(QStringLiteral("Local"), {QStringLiteral("SubTotal")});
        };
        const PreparedReport &prepared = t.report.prepare();
        // Showing the second layout page adds a third prepared page after the two of rows.
        QCOMPARE(prepared.pages.size(), 3);
        for (const PreparedPage &page : prepared.pages) {
            for (const QString &text : page.texts())
                QVERIFY2(!text.startsWith(QLatin1String("oculto")), qPrintable(text));
        }
        QCOMPARE(prepared.pages[2].texts().first(),
                 QStringLiteral("Segunda página de Ouro Fino Ltda"));
        QCOMPARE(prepared.pages[0].item("MemoPagina")->text, QStringLiteral("Página 1 de 3"));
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
        // Runs each time an object is about to print; what it changes holds for that print only.
        t.report.onEnterObject = [&](ReportObject &o) {
            if (o.name == QLatin1String("MemoTitValor"))
                o.text = QStringLiteral("Preço Fino");
            if (o.name == QLatin1String("MemoValor")) {
                // Counts prints of MemoValor, one per row, three in all.
                ++entered;
                // The new text is an expression, still evaluated after the handler, so the value
                // column shows the history.
                o.text = QStringLiteral("[qrdados.\"HISTORICO\"]");
            }
            // The source's current row is the row being printed, so only the 1234.5 row, the one
            // on page two, loses its history.
            if (o.name == QLatin1String("MemoHist") &&
                t.source.value(QStringLiteral("VALOR")).toDouble() > 100)
                o.visible = false;
        };
        const PreparedReport &prepared = t.report.prepare();
        QCOMPARE(entered, 3);
        QCOMPARE(prepared.pages[0].item("MemoTitValor")->text, QStringLiteral("Preço Fino"));
        QCOMPARE(prepared.pages[0].item("MemoValor", 1)->text, QStringLiteral("Venda"));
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
        // A double field with no mask prints grouped with two decimals: 1234567.891 becomes
        // 1.234.567,89.
        QTest::newRow("quoted field") << "[qr.\"VALOR\"]" << "" << "1.234.567,89";
        QTest::newRow("bare field") << "[qr.valor]" << "" << "1.234.567,89";
        QTest::newRow("field only by name") << "[HISTORICO]" << "" << "Saque";
        // The display format is set under the field name in lower case and still applies. It
        // rounds 12.3456 to three places after its prefix.
        QTest::newRow("source display format") << "[qr.FINO]" << "" << "KG 12,346";
        QTest::newRow("memo format wins") << "[qr.FINO]" << "0.0" << "12,3";
        // -5 takes the mask's second section, which wraps the amount in parentheses without a
        // minus sign.
        QTest::newRow("negative section") << "[qr.NEG]" << "#,##0.00;(#,##0.00)" << "(5,00)";
        QTest::newRow("integer") << "[qr.QTD]" << "" << "7";
        QTest::newRow("date") << "Em [qr.DATA]." << "" << "Em 05/12/2026.";
        // Null fields and unknown names print as nothing, while the text around them stays.
        QTest::newRow("null field") << "<[qr.NADA]>" << "" << "<>";
        QTest::newRow("unknown variable") << "a[Ninguem]b" << "" << "ab";
        // onGetValue answers Historico here, and that answer wins over the field of the same name.
        QTest::newRow("variable beats field") << "[Historico]" << "" << "da variável";
        QTest::newRow("two expressions") << "[qr.QTD] x [qr.HISTORICO]" << "" << "7 x Saque";
        // A bracket with no closing bracket is printed as typed.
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
        // Answers only for the one row whose text is "[Historico]", so every other row reads
        // fields.
        report.onGetValue = [&text](const QString &name, QVariant &value) {
            if (name == QLatin1String("Historico") && text == QLatin1String("[Historico]"))
                value = QStringLiteral("da variável");
        };
        QCOMPARE(report.prepare().pages[0].item("M")->text, printed);
    }

    void missingDataSourceIsAnError()
    {
        Report report;
        report.loadFromFile(fixture(QStringLiteral("tres_linhas.lrf")));
        // prepare throws when the layout names a source that was never added, and loading throws
        // for a missing file.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, report.prepare());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 report.loadFromFile(fixture(QStringLiteral("naoexiste.lrf"))));
    }

    void modelSourceReadsEveryRow()
    {
        // Sixty rows, far more than the fixture's two rows a page, to walk a model source through
        // many page breaks.
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("CODIGO"), QStringLiteral("NOME")});
        for (int i = 1; i <= 60; ++i) {
            model.appendRow({new QStandardItem(QString::number(i)),
                             new QStandardItem(QStringLiteral("Cliente %1").arg(i))});
        }
        ModelDataSource source(QStringLiteral("qrdados"), &model);
        // Field names are matched without case.
        QVERIFY(source.hasField(QStringLiteral("nome")));
        // Row 59 is the sixtieth, counted from zero.
        QCOMPARE(source.valueAt(59, QStringLiteral("Nome")).toString(),
                 QStringLiteral("Cliente 60"));

        ThreeRows t;
        t.report.addDataSource(&source); // replaces the table of the same name
        t.report.findObject(QStringLiteral("MemoHist"))->text = QStringLiteral("[NOME]");
        t.report.findObject(QStringLiteral("MemoData"))->text = QStringLiteral("[qrdados.CODIGO]");
        const PreparedReport &prepared = t.report.prepare();
        QStringList names;
        for (const PreparedPage &page : prepared.pages) {
            // item(name, i) returns null after the last print of that object on the page, which
            // ends the loop.
            for (int i = 0;; ++i) {
                const PreparedItem *item = page.item(QStringLiteral("MemoHist"), i);
                if (!item)
                    break;
                names << item->text;
            }
        }
        QCOMPARE(names.size(), 60);
        QCOMPARE(names.first(), QStringLiteral("Cliente 1"));
        QCOMPARE(names.last(), QStringLiteral("Cliente 60"));
        // Two rows a page; the total no longer fits on the 30th and opens one more.
        QCOMPARE(prepared.pages.size(), 31);
        // The thirtieth page, index 29, holds the last two rows but no total.
        QVERIFY(!prepared.pages[29].item("MemoTotal"));
        // mid(2) skips the page header's two texts. The total is 0,00 because the model has no
        // VALOR field for SubTotal to add.
        QCOMPARE(prepared.pages.last().texts().mid(2),
                 QStringList({"Total: 0,00", "Página 31 de 31"}));
    }

    void datasetCursorFollowsThePrintedRow()
    {
        MemoryDataset dataset;
        dataset.addField(QStringLiteral("DATA"), FieldType::Date);
        dataset.addField(QStringLiteral("HISTORICO"), FieldType::String, 60);
        dataset.addField(QStringLiteral("VALOR"), FieldType::Float);
        // Field 2 is VALOR, so the value column prints three decimals, 1.234,500.
        dataset.setDisplayFormat(2, QStringLiteral("#,##0.000"), QString());
        // The display label differs from the field name, and expressions still use the field name.
        dataset.setDisplayLabel(1, QStringLiteral("Histórico")); // titles are not field names
        dataset.open();
        dataset.appendRecord({QDate(2026, 12, 1), QStringLiteral("Compra de ouro"), 10.0});
        dataset.appendRecord({QDate(2026, 12, 2), QStringLiteral("Venda"), 20.5});
        dataset.appendRecord({QDate(2026, 12, 3), QStringLiteral("Depósito em conta"), 1234.5});
        // The cursor is left on the second record, and the report must hand it back there.
        dataset.setCurrentRow(1);
        int moves = 0;
        // Counts cursor changes seen from outside; the report walks the rows without emitting one.
        connect(&dataset, &MemoryDataset::currentRowChanged, this, [&] { ++moves; });

        ThreeRows t;
        DatasetSource source(QStringLiteral("qrdados"), &dataset);
        t.report.addDataSource(&source);
        QStringList seen;
        // The form reads its own dataset's current record, as forms do in their events.
        t.report.onGetValue = [&](const QString &name, QVariant &value) {
            if (name == QLatin1String("SubTotal")) {
                seen << dataset.fieldValue(QStringLiteral("HISTORICO")).toString();
                // SubTotal takes the raw VALOR of the record the dataset holds as current during
                // the print, which the seen list checks row by row.
                value = dataset.fieldValue(QStringLiteral("VALOR"));
            }
        };
        const PreparedReport &prepared = t.report.prepare();
        QCOMPARE(seen, QStringList({"Compra de ouro", "Venda", "Depósito em conta"}));
        QCOMPARE(prepared.pages[1].item("MemoValor")->text, QStringLiteral("1.234,500"));
        QCOMPARE(prepared.pages[0].item("MemoHist", 1)->text, QStringLiteral("Venda"));
        QCOMPARE(dataset.currentRow(), 1);
        QCOMPARE(moves, 0);
    }

    void pdfReadBack()
    {
        ThreeRows t;
        // The temporary folder and its PDF are removed when the test ends.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("extrato.pdf"));
        ReportRenderer::exportPdf(t.report.prepare(), file, QStringLiteral("Extrato"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Every PDF starts with these five bytes.
        QVERIFY(f.read(5) == "%PDF-");
        const QString text = pdfText(file);
        // pdftotext ends each page with a form feed. SkipEmptyParts drops the empty piece after
        // the last one.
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
        // An unwritable target throws instead of returning quietly.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            ReportRenderer::exportPdf(t.report.prepare(),
                                      QStringLiteral("/nonexistent-folder/x/extrato.pdf")));
    }

    void printerGetsEveryPage()
    {
        ThreeRows t;
        QTemporaryDir dir;
        // A printer writing PDF to a file lets the printed pages be read back with the same tool.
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
        // Pages of plain text are joined by form feeds with none after the last, so a plain split
        // gives exactly two parts.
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
        // Both amounts are five characters long, so adding 5 compares the columns where they end.
        QCOMPARE(lineOf(QStringLiteral("Compra")).indexOf(QStringLiteral("10,00")) + 5,
                 lineOf(QStringLiteral("Venda")).indexOf(QStringLiteral("20,50")) + 5);
    }

    void pageImageDrawsInk()
    {
        ThreeRows t;
        // 150/25.4*96 is 566.9 and 60/25.4*96 is 226.8; each is rounded to the nearest pixel.
        const QImage image = ReportRenderer::pageImage(t.report.prepare().pages[0], 96);
        QCOMPARE(image.size(), QSize(567, 227)); // 150 x 60 mm at 96 dpi
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        QVERIFY(dark > 500);
    }

    void bandsPrintInTheLayoutsOrder()
    {
        TableDataSource a(QStringLiteral("a"), {QStringLiteral("NOME")});
        a.addRow({QStringLiteral("A1")});
        a.addRow({QStringLiteral("A2")});
        TableDataSource b(QStringLiteral("b"), {QStringLiteral("NOME")});
        for (const char *n : {"B1", "B2", "B3"})
            b.addRow({QString::fromLatin1(n)});
        Report report;
        // Two lists, each with its header and footer; the page footer stands between them
        // in the file and still prints at the bottom.
        report.loadFromFile(fixture(QStringLiteral("duas_listas.lrf")));
        report.addDataSource(&a);
        report.addDataSource(&b);
        const PreparedReport &prepared = report.prepare();
        QCOMPARE(prepared.pages.size(), 2);
        QCOMPARE(prepared.pages[0].texts(),
                 QStringList({"Duas listas", "Clientes", "A1", "A2", "Fim clientes", "Fornecedores",
                              "B1", "B2", "Página 1"}));
        // The second list's own header comes again above its rows on the next page.
        QCOMPARE(prepared.pages[1].texts(), QStringList({"Duas listas", "Fornecedores", "B3",
                                                         "Fim fornecedores", "Página 2"}));
        // Paper 70 less the 10 mm bottom margin less the 6 mm footer: the page footer sits at the
        // bottom although the file lists it between the lists.
        QCOMPARE(prepared.pages[0].item("MPag")->rect().top(), 70.0 - 10 - 6);

        // Written again, the file keeps its order.
        ReportLayout again = layoutFrom(report.layout().toXml());
        QStringList names;
        for (const ReportBand &band : again.pages[0].bands)
            names << band.name;
        QCOMPARE(names, QStringList({"PH", "H1", "D1", "F1", "PF", "H2", "D2", "F2"}));
    }

    // Headers one after the other head one list; a new page repeats those that say so, and
    // a line printed once above the first row (an opening balance) stays on the first page.
    void followingHeadersRepeatEachAsItSays()
    {
        TableDataSource a(QStringLiteral("a"), {QStringLiteral("NOME")});
        for (int i = 1; i <= 12; ++i)
            a.addRow({QStringLiteral("A%1").arg(i)});
        Report report;
        // A 60 mm page with 5 mm margins has 50 mm of body. Two 5 mm headers and twelve 5 mm rows
        // need 70 mm, so the list runs onto a second page.
        report.setLayout(layoutFrom(R"(<report version="2">
 <page name="P" width="100" height="60" left="5" top="5" right="5" bottom="5">
  <band type="masterHeader" name="H" height="5">
   <memo name="MTitulos" x="0" y="0" width="60" height="5">Titulos</memo>
  </band>
  <band type="masterHeader" name="HS" height="5" repeatOnNewPage="0">
   <memo name="MSaldo" x="0" y="0" width="60" height="5">Saldo anterior</memo>
  </band>
  <band type="masterData" name="D" height="5" dataSource="a">
   <memo name="MNome" x="0" y="0" width="60" height="5">[a."NOME"]</memo>
  </band>
  <band type="masterFooter" name="F" height="5">
   <memo name="MFim" x="0" y="0" width="60" height="5">Fim</memo>
  </band>
 </page>
</report>)"));
        report.addDataSource(&a);
        const PreparedReport &prepared = report.prepare();
        QVERIFY(prepared.pages.size() >= 2);
        QStringList primeira = prepared.pages[0].texts();
        QCOMPARE(primeira.mid(0, 3), QStringList({"Titulos", "Saldo anterior", "A1"}));
        for (int i = 1; i < prepared.pages.size(); ++i) {
            const QStringList textos = prepared.pages[i].texts();
            // Every later page starts with the repeating header, and the one marked
            // repeatOnNewPage="0" never comes back.
            QCOMPARE(textos.first(), QStringLiteral("Titulos"));
            QVERIFY(!textos.contains(QStringLiteral("Saldo anterior")));
        }
        // The list footer follows the last row, on the last page.
        QCOMPARE(prepared.pages.last().texts().last(), QStringLiteral("Fim"));
    }

    void stretchingMemoWrapsAndGrowsItsBand()
    {
        TableDataSource source(QStringLiteral("qr"),
                               {QStringLiteral("HISTORICO"), QStringLiteral("VALOR")});
        source.addRow({longHistory, 1500.0});
        source.addRow({QStringLiteral("Saque"), 20.0});
        Report report;
        report.setLayout(layoutFrom(historyLayout(true)));
        report.addDataSource(&source);
        const PreparedPage &page = report.prepare().pages.at(0);

        const PreparedItem *history = page.item("MHist");
        const QStringList lines = history->text.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 3, qPrintable(history->text));
        // Every word is kept, none cut, and no ellipsis.
        QCOMPARE(lines.join(QLatin1Char(' ')), longHistory);
        // A stretching memo draws whole, without clipping to its original 5 mm.
        QVERIFY(!history->clip);
        const double grown = history->rect().height();
        // More than 10 mm means at least a third 5 mm line.
        QVERIFY2(grown > 5 * 2, qPrintable(QString::number(grown)));
        // What was below the memo moved down with it, and so did the next row.
        QCOMPARE(page.item("MAbaixo")->rect().top(), 10 + grown);
        // The amount beside the memo stays at the top of its row.
        QCOMPARE(page.item("MValor")->rect().top(), 10.0);
        // The next row starts one 6 mm band later, pushed down by what the history grew beyond its
        // 5 mm.
        QCOMPARE(page.item("MHist", 1)->rect().top(), 10 + 6 + (grown - 5));
        QCOMPARE(page.item("MHist", 1)->text, QStringLiteral("Saque"));
        QCOMPARE(page.item("MHist", 1)->rect().height(), 5.0);
        // The summary follows two 6 mm rows plus the same growth.
        QCOMPARE(page.item("MFim")->rect().top(), 10 + 12 + (grown - 5));

        // Drawn line by line inside its grown box: ink reaches the third line.
        const QImage image = ReportRenderer::pageImage(page, 300);
        const double pxPerMm = 300 / 25.4;
        int inkRows = 0;
        // Scans from 20 mm, past the first two 5 mm lines, to the memo's bottom, and across 11 to
        // 49 mm, inside the 40 mm memo that starts at 10 mm. Each pixel row with any ink counts
        // once.
        for (int y = int((10 + 10) * pxPerMm); y < int((10 + grown) * pxPerMm); ++y) {
            for (int x = int(11 * pxPerMm); x < int(49 * pxPerMm); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    ++inkRows;
                    break;
                }
            }
        }
        // At 300 dpi a millimetre is about 11.8 pixels, so more than 10 inked rows means real text
        // in the third line.
        QVERIFY(inkRows > 10);

        // The PDF's text has the lines in order, beside the amount, words whole.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("esticado.pdf"));
        ReportRenderer::exportPdf(report.prepared(), file);
        const QStringList pdfLines = pdfText(file).split(QLatin1Char('\n'));
        // The first memo line and the amount share the PDF's first line, since the amount sits at
        // the top of the row.
        QVERIFY2(pdfLines.value(0).simplified() == lines.at(0) + QStringLiteral(" 1.500,00"),
                 qPrintable(pdfLines.join(QLatin1Char('\n'))));
        for (int i = 1; i < lines.size(); ++i)
            QCOMPARE(pdfLines.value(i).simplified(), lines.at(i));
    }

    void longTextEndsWithEllipsisInItsBox()
    {
        TableDataSource source(QStringLiteral("qr"),
                               {QStringLiteral("HISTORICO"), QStringLiteral("VALOR")});
        // The appended word lies past the cut, so no part of it may print.
        source.addRow({longHistory + QStringLiteral(" restante"), 1500.0});
        Report report;
        report.setLayout(layoutFrom(historyLayout(false)));
        report.addDataSource(&source);
        const PreparedReport &prepared = report.prepare();
        const PreparedItem *history = prepared.pages[0].item("MHist");
        // U+2026 is the horizontal ellipsis that marks a cut text.
        QVERIFY2(history->text.endsWith(QChar(0x2026)), qPrintable(history->text));
        // Without its ellipsis, the printed text is a prefix of the history.
        QVERIFY(longHistory.startsWith(history->text.chopped(1)));
        QVERIFY(!history->text.contains(QLatin1Char('\n')));
        // A memo that does not stretch keeps its 5 mm height, and the band does not grow.
        QCOMPARE(history->rect().height(), 5.0);

        // In the PDF the cut text stays inside its column and the amount beside it is whole.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cortado.pdf"));
        ReportRenderer::exportPdf(prepared, file);
        const QString text = pdfText(file);
        QVERIFY2(text.contains(history->text.chopped(1).trimmed() + QChar(0x2026)),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("restante")));
        QVERIFY(!text.contains(QStringLiteral("nota")));
        // The ellipsis and the whole amount appear on the same line, with only blanks between
        // them.
        QRegularExpression row(QStringLiteral("\u2026\\s+1\\.500,00"));
        QVERIFY2(row.match(text).hasMatch(), qPrintable(text));
        const QRectF box = history->rect();
        for (const PdfWord &w : pdfWords(file)) {
            if (w.text.endsWith(QChar(0x2026)))
                QVERIFY2(
                    w.box.right() <= (box.right()) * ptPerMm + 0.1,
                    qPrintable(QStringLiteral("%1 ends at %2 pt").arg(w.text).arg(w.box.right())));
        }
    }


    // Repeated headers of a group that together fill more than a page: a new page repeats
    // them in order while they leave room for the rows, and stops at the first that would
    // not; every row prints once, on the paper.
    void repeatedHeadersLeaveRoomForTheRows_data()
    {
        QTest::addColumn<QList<double>>("headers");
        QTest::addColumn<bool>("stretchingRows");
        // The headers on the first pages; the last entry holds for the pages after.
        QTest::addColumn<QList<QList<int>>>("titles");
        // A 50 mm page: 5 mm margins, a 5 mm page footer, 35 mm of body; rows of 5 mm.
        QTest::newRow("three headers of 12 mm, more than the page")
            << QList<double>{12, 12, 12} << false << QList<QList<int>>{{0, 1}, {0, 2}, {0, 1}};
        // With 33 mm of headers on 35 mm of body, all three print on the first page. Later pages
        // repeat two, 22 mm, which leaves 13 mm for rows; a third would leave 2 mm, less than one
        // row.
        QTest::newRow("three of 11 mm: the third waits")
            << QList<double>{11, 11, 11} << false << QList<QList<int>>{{0, 1, 2}, {0, 1}};
        // One 16 mm header leaves 19 mm; a second would leave 3 mm, less than a 5 mm row, so only
        // the first repeats.
        QTest::newRow("two of 16 mm") << QList<double>{16, 16} << false
                                      << QList<QList<int>>{{0, 1}, {0}};
        // A 34 mm header would leave 1 mm, so it does not repeat at all.
        QTest::newRow("one of 34 mm") << QList<double>{34} << false
                                      << QList<QList<int>>{{0}, {}};
        // Three 5 mm headers leave 20 mm, so all repeat on every page.
        QTest::newRow("small headers all repeat")
            << QList<double>{5, 5, 5} << false << QList<QList<int>>{{0, 1, 2}};
        QTest::newRow("stretching rows under 12 mm headers")
            << QList<double>{12, 12, 12} << true << QList<QList<int>>{{0, 1}, {0, 2}, {0, 1}};
    }
    void repeatedHeadersLeaveRoomForTheRows()
    {
        QFETCH(QList<double>, headers);
        QFETCH(bool, stretchingRows);
        QFETCH(QList<QList<int>>, titles);
        QByteArray xml = R"(<report version="2">
 <page name="P" width="100" height="50" left="5" top="5" right="5" bottom="5">
  <band type="pageFooter" name="PF" height="5">
   <memo name="MPag" x="0" y="0" width="60" height="5">Página [PAGE#]</memo>
  </band>
)";
        // Adds one masterHeader per entry, named H0, H1 and so on, each with a 4 mm memo inside
        // its given height.
        for (int i = 0; i < headers.size(); ++i)
            xml += QStringLiteral(
                       "  <band type=\"masterHeader\" name=\"H%1\" height=\"%2\">\n"
                       "   <memo name=\"MH%1\" x=\"0\" y=\"0\" width=\"60\" height=\"4\">"
                       "Titulo %1</memo>\n  </band>\n")
                       .arg(i)
                       .arg(headers.at(i))
                       .toUtf8();
        xml += QByteArray(R"(  <band type="masterData" name="D" height="5" dataSource="a">
   <memo name="MNome" x="0" y="0" width="60" height="5"__STRETCH__>[a."NOME"]</memo>
  </band>
 </page>
</report>)")
                   .replace("__STRETCH__", stretchingRows ? " stretch=\"1\"" : "");
        TableDataSource a(QStringLiteral("a"), {QStringLiteral("NOME")});
        QStringList rows;
        // Twenty-five rows, enough to cross several pages under any of these headers.
        for (int i = 1; i <= 25; ++i) {
            rows << QStringLiteral("Linha %1").arg(i);
            a.addRow({rows.last()});
        }
        Report report;
        report.setLayout(layoutFrom(xml));
        report.addDataSource(&a);
        const PreparedReport &prepared = report.prepare();
        // The footer memo may reach the bottom margin; everything else must end above the 5 mm
        // footer.
        const QString past = placedPastThePaper(prepared, 5, 5, QStringLiteral("MPag"));
        QVERIFY2(past.isEmpty(), qPrintable(past));

        QStringList printed;
        for (int p = 0; p < prepared.pages.size(); ++p) {
            const PreparedPage &page = prepared.pages.at(p);
            QStringList shown;
            for (const PreparedItem &item : page.items) {
                const QString name = page.objectOf(item).name;
                if (name == QLatin1String("MNome"))
                    printed << item.text;
                else if (name.startsWith(QLatin1String("MH")))
                    shown << item.text;
            }
            QStringList expected;
            // Pages after the last listed entry use the last entry.
            for (int i : titles.at(std::min(p, int(titles.size()) - 1)))
                expected << QStringLiteral("Titulo %1").arg(i);
            QCOMPARE(shown, expected);
        }
        // Every row prints once, in order, however the headers split the pages.
        QCOMPARE(printed, rows);
    }

    // A stretching memo that needs more than the room a page has goes on over as many pages
    // as it takes, each part under the next page's headers: no word lost, no ellipsis, no
    // part below the paper; the row's other columns print once, beside its first lines, and
    // the next row follows the last part. The PDF reads the same.
    void stretchingMemoGoesOnOverPages_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<bool>("header");
        QTest::addColumn<double>("pageHeight");
        QTest::newRow("2,000 characters under a repeated header") << 2000 << true << 80.0;
        QTest::newRow("2,000 characters, no header") << 2000 << false << 80.0;
        QTest::newRow("6,000 characters on A4") << 6000 << true << 297.0;
        // About a page's worth of text: it must start a new page, not leave a sliver behind.
        QTest::newRow("a page's worth exactly starts a page") << 600 << true << 80.0;
    }
    void stretchingMemoGoesOnOverPages()
    {
        QFETCH(int, chars);
        QFETCH(bool, header);
        QFETCH(double, pageHeight);
        // The body is the page height less 20 mm of margins less 6 mm of page header and 6 mm of
        // page footer: 48 mm on an 80 mm page. The history has a top and bottom frame and the
        // footer shows the total page count.
        const QByteArray xml =
            QByteArray(R"(<report version="2">
 <page name="P" width="150" height="__H__" left="10" top="10" right="10" bottom="10">
  <band type="pageHeader" name="PH" height="6">
   <memo name="MEmpresa" x="0" y="0" width="80" height="5">Ouro Fino</memo>
  </band>
  __HEADER__
  <band type="masterData" name="D" height="6" dataSource="qr">
   <memo name="MHist" x="0" y="0" width="60" height="5" size="9" stretch="1" frame="top,bottom">[qr."HISTORICO"]</memo>
   <memo name="MValor" x="60" y="0" width="30" height="5" size="9" align="right">[qr."VALOR"]</memo>
   <memo name="MAbaixo" x="0" y="5" width="40" height="1" size="2">.</memo>
  </band>
  <band type="summary" name="S" height="6">
   <memo name="MFim" x="0" y="0" width="60" height="5">Fim do extrato</memo>
  </band>
  <band type="pageFooter" name="PF" height="6">
   <memo name="MPag" x="0" y="1" width="60" height="5">Página [PAGE#] de [TOTALPAGES]</memo>
  </band>
 </page>
</report>)")
                .replace("__H__", QByteArray::number(pageHeight))
                .replace("__HEADER__",
                         header ? R"(<band type="masterHeader" name="H" height="6">
   <memo name="MTitulo" x="0" y="0" width="60" height="5">Histórico</memo>
  </band>)"
                                : "");
        // The first row's text is prefixed "a" and the second, a third as long, "b", so every
        // printed word can be traced to its row and position.
        const QStringList first = historyWords(chars, QStringLiteral("a"));
        const QStringList second = historyWords(chars / 3, QStringLiteral("b"));
        TableDataSource source(QStringLiteral("qr"),
                               {QStringLiteral("HISTORICO"), QStringLiteral("VALOR")});
        source.addRow({first.join(QLatin1Char(' ')), 1500.0});
        source.addRow({second.join(QLatin1Char(' ')), 20.0});
        source.addRow({QStringLiteral("Saque"), 30.0});
        Report report;
        report.setLayout(layoutFrom(xml));
        report.addDataSource(&source);
        const PreparedReport &prepared = report.prepare();

        // 10 mm bottom margin and a 6 mm footer: only the footer memo may end below the body.
        const QString past = placedPastThePaper(prepared, 10, 6, QStringLiteral("MPag"));
        QVERIFY2(past.isEmpty(), qPrintable(past));
        // Joined across pages, the history prints give every word exactly once, in order, followed
        // by the last row's single word.
        QCOMPARE(wordsOf(prepared, QStringLiteral("MHist")),
                 first + second + QStringList{QStringLiteral("Saque")});
        QVERIFY(prepared.pages.size() >= 2);
        for (const PreparedPage &page : prepared.pages) {
            for (const PreparedItem &item : page.items) {
                QVERIFY2(!item.text.contains(QChar(0x2026)), qPrintable(item.text));
                if (page.objectOf(item).name == QLatin1String("MHist"))
                    QVERIFY(!item.clip);
            }
            // Every page the rows reach repeats their header (the summary's own page needs
            // none).
            if (header && page.item(QStringLiteral("MHist")))
                QVERIFY(page.texts().contains(QStringLiteral("Histórico")));
        }
        // One amount per row, on the page where its history begins.
        QStringList amounts;
        for (const PreparedPage &page : prepared.pages) {
            for (const PreparedItem &item : page.items) {
                if (page.objectOf(item).name == QLatin1String("MValor"))
                    amounts << item.text;
            }
        }
        // Each amount prints once, even when its history spans several pages.
        QCOMPARE(amounts, QStringList({"1.500,00", "20,00", "30,00"}));
        QVERIFY(prepared.pages.first().item(QStringLiteral("MValor")));
        QCOMPARE(prepared.pages.last().texts().contains(QStringLiteral("Fim do extrato")), true);
        const QString total = QString::number(prepared.pages.size());
        // Every page's footer shows the final page count, filled in after all pages were laid out.
        for (int p = 0; p < prepared.pages.size(); ++p)
            QCOMPARE(prepared.pages.at(p).item(QStringLiteral("MPag"))->text,
                     QStringLiteral("Página %1 de %2").arg(p + 1).arg(total));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("longo.pdf"));
        ReportRenderer::exportPdf(prepared, file);
        const QString text = pdfText(file);
        // pdftotext ends each page with one form feed, so their count equals the page count.
        QCOMPARE(text.count(QLatin1Char('\f')), int(prepared.pages.size()));
        QVERIFY2(inOrder(first + second, text), qPrintable(text.left(2000)));
        for (const PdfWord &w : pdfWords(file))
            QVERIFY2(w.box.bottom() <= (pageHeight - 10) * ptPerMm + 0.5, qPrintable(w.text));
    }

    // The shipped layouts whose memos stretch, each fed a 2,000-character text in every
    // stretching field: every word prints, nothing below the paper.
    void shippedLayoutsKeepLongTexts()
    {
        const QDir folder(QStringLiteral(TEST_SOURCE_DIR "/layouts"));
        // Matches source."FIELD" or source.FIELD in brackets, capturing the source and the field.
        static const QRegularExpression fieldRef(
            QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\.\\s*\"?([A-Za-z0-9_]+)\"?\\]"));
        int checked = 0;
        for (const QString &file : folder.entryList({QStringLiteral("*.lrf")}, QDir::Files)) {
            Report report;
            report.loadFromFile(folder.filePath(file));
            // The fields each source must have, and those stretching memos show.
            QMap<QString, QStringList> fields;
            QSet<QString> longFields;
            QStringList stretching;
            QSet<QString> perRow; // stretching memos printed once per row of their source
            for (const ReportPage &page : report.layout().pages) {
                for (const ReportBand &band : page.bands) {
                    // Every band's source gets an entry even when no memo names its fields, so
                    // prepare finds each one.
                    if (!band.dataSource.isEmpty() && !fields.contains(band.dataSource))
                        fields[band.dataSource] = {};
                    for (const ReportObject &o : band.objects) {
                        for (auto it = fieldRef.globalMatch(o.text); it.hasNext();) {
                            const auto m = it.next();
                            if (!fields[m.captured(1)].contains(m.captured(2)))
                                fields[m.captured(1)] << m.captured(2);
                            // Only fields shown by visible stretching memos get the long text; the
                            // rest get "1".
                            if (o.stretch && o.visible)
                                longFields << m.captured(1) + u'.' + m.captured(2);
                        }
                        if (o.stretch && o.visible && o.text.contains(fieldRef)) {
                            stretching << o.name;
                            // A stretching memo in a master data band that reads its own source
                            // prints once per row.
                            if (band.type == ReportBand::Type::MasterData &&
                                o.text.contains(band.dataSource + u'.'))
                                perRow << o.name;
                        }
                    }
                }
            }
            // Layouts without a visible stretching memo that shows a field are skipped.
            if (stretching.isEmpty())
                continue;
            ++checked;
            // The report receives raw pointers, so these owners keep every source alive through
            // prepare and the checks.
            std::vector<std::unique_ptr<TableDataSource>> sources;
            QMap<QString, QStringList> expected; // per object: its words in print order
            for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
                auto source = std::make_unique<TableDataSource>(it.key(), it.value());
                // Three rows each. A long field's words are prefixed with its first two letters
                // and the row number, so each row's text can be told apart.
                for (int row = 0; row < 3; ++row) {
                    QVariantList values;
                    for (const QString &field : it.value()) {
                        if (longFields.contains(it.key() + u'.' + field))
                            values << historyWords(2000, field.left(2) + QString::number(row))
                                          .join(QLatin1Char(' '));
                        else
                            values << QStringLiteral("1");
                    }
                    source->addRow(values);
                }
                report.addDataSource(source.get());
                sources.push_back(std::move(source));
            }
            // An exception from any layout becomes a failure naming that file.
            try {
                report.prepare();
            } catch (const std::exception &e) {
                QFAIL(qPrintable(file + QStringLiteral(": ") + QString::fromUtf8(e.what())));
            }
            const PreparedReport &prepared = report.prepared();
            const ReportPage &page = report.layout().pages.first();
            // The first layout page's bottom margin is the limit checked for every prepared page.
            const QString past = placedPastThePaper(prepared, page.bottomMargin);
            QVERIFY2(past.isEmpty(), qPrintable(file + QStringLiteral(": ") + past));
            for (const QString &name : std::as_const(stretching)) {
                const QStringList words = wordsOf(prepared, name);
                const ReportObject *o = report.layout().findObject(name);
                const auto m = fieldRef.match(o->text);
                QStringList wanted;
                // Per-row memos must show all three rows' texts. Any other stretching memo checks
                // only row 0's.
                const int rows =
                    perRow.contains(name) ? report.dataSource(m.captured(1))->rowCount() : 1;
                // The expected words use the same prefix rule as the data built above.
                for (int row = 0; row < rows; ++row)
                    wanted << historyWords(2000, m.captured(2).left(2) + QString::number(row));
                QVERIFY2(inOrder(wanted, words.join(QLatin1Char(' '))),
                         qPrintable(file + u' ' + name));
                QVERIFY2(!words.join(QLatin1Char(' ')).contains(QChar(0x2026)),
                         qPrintable(file + u' ' + name));
            }
        }
        // At least seven shipped layouts must have been checked.
        QVERIFY(checked >= 7);
    }


    // A figure wider than its box is drawn smaller, every digit kept, down to 60% of its
    // size; a text, or a figure that would need less, ends with an ellipsis as before.
    void figuresShowWholeInTheirBoxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("whole");
        // Twenty characters in 22 mm at size 7: the figure fits only if drawn smaller.
        QTest::newRow("an amount of trillions") << "9.999.999.999.999,99" << 22.0 << true;
        QTest::newRow("a negative amount") << "-1.240,83" << 10.0 << true;
        QTest::newRow("money with its sign") << "R$ 99.831.801.570.612,34" << 30.0 << true;
        QTest::newRow("a weight") << "KG 1.234.567,89" << 17.0 << true;
        QTest::newRow("a date and time") << "14/12/2026 10:30:00" << 20.0 << true;
        QTest::newRow("a code") << "123456789012" << 13.0 << true;
        QTest::newRow("that fits") << "1.500,00" << 22.0 << true;
        // At 12 mm the figure would need less than 60% of its size, so it is cut with an ellipsis
        // instead.
        QTest::newRow("too wide even at 60%") << "9.999.999.999.999,99" << 12.0 << false;
        // Words are never shrunk, only cut.
        QTest::newRow("a text") << "Depósito em conta de terceiros" << 22.0 << false;
    }
    void figuresShowWholeInTheirBoxes()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(bool, whole);
        Report report;
        // Three memos side by side. The bars before and after let the PDF text show the figure
        // sits between them: %1 is the figure's width and %2 where the right bar starts.
        report.setLayout(layoutFrom(QStringLiteral(R"(<report version="2">
 <page name="P" width="150" height="40" left="10" top="10" right="10" bottom="10">
  <band type="reportTitle" name="T" height="6">
   <memo name="MAntes" x="0" y="0" width="30" height="4.5" size="7">|</memo>
   <memo name="MFigura" x="30" y="0" width="%1" height="4.5" size="7" align="right">[Figura]</memo>
   <memo name="MDepois" x="%2" y="0" width="30" height="4.5" size="7">|</memo>
  </band>
 </page>
</report>)")
                                        .arg(width)
                                        .arg(30 + width)
                                        .toUtf8()));
        report.onGetValue = [&](const QString &name, QVariant &value) {
            if (name == QLatin1String("Figura"))
                value = text;
        };
        const PreparedReport &prepared = report.prepare();
        const PreparedPage &page = prepared.pages.first();
        const PreparedItem *item = page.item(QStringLiteral("MFigura"));
        // The size shown is the one recorded for this print, after any shrinking.
        const double size = page.objectOf(*item).fontSize;
        if (whole) {
            QCOMPARE(item->text, text);
            QVERIFY(!item->clip);
            // The size stays between 60% of 7 (4.2) and 7; the small slack absorbs rounding.
            QVERIFY2(size >= 7 * 0.6 - 1e-9 && size <= 7, qPrintable(QString::number(size)));
        } else {
            QVERIFY2(item->text.endsWith(QChar(0x2026)), qPrintable(item->text));
            // A cut text keeps its full size.
            QCOMPARE(size, 7.0);
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("figura.pdf"));
        ReportRenderer::exportPdf(prepared, file);
        const QString shown = pdfText(file).simplified();
        if (whole)
            QVERIFY2(shown.contains(QStringLiteral("| ") + text + QStringLiteral(" |")), qPrintable(shown));
        // Drawn inside its box, whatever its size.
        for (const PdfWord &w : pdfWords(file)) {
            if (w.text == u"|")
                continue;
            // Every word but the bars lies inside the figure's box, between 40 mm (margin 10 plus
            // x 30) and 40 plus the width, in points with half a point of slack.
            QVERIFY2(w.box.left() >= (10 + 30) * ptPerMm - 0.5 &&
                         w.box.right() <= (10 + 30 + width) * ptPerMm + 0.5,
                     qPrintable(w.text));
        }
    }

    // Amounts of trillions in the shipped order reports, cash statements and receipts: each
    // memo showing an amount shows it whole, on every page.
    void shippedLayoutsShowAmountsWhole_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *file :
             {"rel1.lrf", "rel2.lrf", "rel3.lrf", "rel1_extendido.lrf", "rel2_extendido.lrf",
              "rel3_extendido.lrf", "extratocaixa.lrf", "extratocaixa2.lrf", "extratocaixa3.lrf",
              "extratocaixa4.lrf", "reciboops.lrf", "reciboconta.lrf", "recibocontatransf.lrf",
              "reciboopsliquidacao.lrf", "ticket.lrf", "extratocliente9.lrf"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }
    void shippedLayoutsShowAmountsWhole()
    {
        QFETCH(QString, file);
        const QString amount = QStringLiteral("9.999.999.999.999,99");
        // Field and variable names that hold money, compared in upper case.
        const QSet<QString> money = {"VALOR",     "TAXA",      "CREDITO",   "DEBITO",
                                     "CREDITOR",  "DEBITOR",   "TOTALPAGO", "SUBTOTALR",
                                     "SANTERIORR", "CREDITOSR", "DEBITOSR", "SATUALR"};
        // Matches a memo whose whole text is one reference, with or without a source, capturing
        // the field name second.
        static const QRegularExpression ref(
            QStringLiteral("^\\[(?:([A-Za-z_][A-Za-z0-9_]*)\\.\\s*\"?)?([A-Za-z0-9_]+)\"?\\]$"));
        // Requires a source, so every field a layout reads gets a column below.
        static const QRegularExpression anyField(
            QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\.\\s*\"?([A-Za-z0-9_]+)\"?\\]"));
        Report report;
        report.loadFromFile(QStringLiteral(TEST_SOURCE_DIR "/layouts/") + file);
        QMap<QString, QStringList> fields;
        QStringList amountMemos;
        for (const ReportPage &page : report.layout().pages) {
            for (const ReportBand &band : page.bands) {
                if (!band.dataSource.isEmpty() && !fields.contains(band.dataSource))
                    fields[band.dataSource] = {};
                for (const ReportObject &o : band.objects) {
                    for (auto it = anyField.globalMatch(o.text); it.hasNext();) {
                        const auto m = it.next();
                        if (!fields[m.captured(1)].contains(m.captured(2)))
                            fields[m.captured(1)] << m.captured(2);
                    }
                    const auto m = ref.match(o.text.trimmed());
                    // Only visible memos that show nothing but one money field are checked.
                    if (o.visible && m.hasMatch() && money.contains(m.captured(2).toUpper()))
                        amountMemos << o.name;
                }
            }
        }
        QVERIFY(!amountMemos.isEmpty());
        std::vector<std::unique_ptr<TableDataSource>> sources;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            auto source = std::make_unique<TableDataSource>(it.key(), it.value());
            for (int row = 0; row < 2; ++row) {
                QVariantList values;
                for (const QString &field : it.value())
                    values << (money.contains(field.toUpper()) ? QVariant(9999999999999.99)
                                                               : QVariant(QStringLiteral("1")));
                source->addRow(values);
            }
            report.addDataSource(source.get());
            sources.push_back(std::move(source));
        }
        // Money variables the form supplies get the same amount.
        report.onGetValue = [&](const QString &name, QVariant &value) {
            if (money.contains(name.toUpper()))
                value = 9999999999999.99;
        };
        const PreparedReport &prepared = report.prepare();
        int shown = 0;
        for (const PreparedPage &page : prepared.pages) {
            for (const PreparedItem &item : page.items) {
                if (!amountMemos.contains(page.objectOf(item).name))
                    continue;
                ++shown;
                // The memo's text holds every digit of the amount and no ellipsis.
                QVERIFY2(item.text.contains(amount) && !item.text.contains(QChar(0x2026)),
                         qPrintable(page.objectOf(item).name + QStringLiteral(": ") + item.text));
            }
        }
        // At least one amount memo must actually print, or the checks above proved nothing.
        QVERIFY(shown > 0);
    }

    void stretchIsWrittenAsVersionTwo()
    {
        ReportLayout plain = layoutFrom(historyLayout(false));
        // Without stretching memos the layout is still written as version 1; stretch is what
        // raises it to 2.
        QVERIFY(plain.toXml().contains("version=\"1\""));
        ReportLayout stretching = layoutFrom(historyLayout(true));
        QVERIFY(stretching.findObject(QStringLiteral("MHist"))->stretch);
        const QByteArray xml = stretching.toXml();
        QVERIFY(xml.contains("version=\"2\""));
        QVERIFY(xml.contains("stretch=\"1\""));
        // The stretch flag survives writing and reading.
        QVERIFY(layoutFrom(xml).findObject(QStringLiteral("MHist"))->stretch);
    }

    void refusesGeometryBeyondThePaper_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("band");
        QTest::addColumn<QByteArray>("object");
        const QByteArray page = R"(width="150" height="60")";
        const QByteArray band = R"(height="10")";
        // Positions, sizes and margins that leave the paper, or are not finite, are all refused.
        QTest::newRow("far right")
            << page << band << QByteArray(R"(x="1.6e12" y="0" width="10" height="5")");
        QTest::newRow("wider than the paper")
            << page << band << QByteArray(R"(x="0" y="0" width="900" height="5")");
        QTest::newRow("far left") << page << band
                                  << QByteArray(R"(x="-50" y="0" width="10" height="5")");
        QTest::newRow("far below")
            << page << band << QByteArray(R"(x="0" y="1e9" width="10" height="5")");
        QTest::newRow("not a number")
            << page << band << QByteArray(R"(x="nan" y="0" width="10" height="5")");
        QTest::newRow("infinite") << page << band
                                  << QByteArray(R"(x="0" y="0" width="inf" height="5")");
        QTest::newRow("huge font")
            << page << band << QByteArray(R"(x="0" y="0" width="10" height="5" size="1e9")");
        QTest::newRow("huge band") << page << QByteArray(R"(height="1e7")")
                                   << QByteArray(R"(x="0" y="0" width="10" height="5")");
        QTest::newRow("huge paper") << QByteArray(R"(width="1e12" height="60")") << band
                                    << QByteArray(R"(x="0" y="0" width="10" height="5")");
        QTest::newRow("margins past the paper")
            << QByteArray(R"(width="150" height="60" left="100" right="100")") << band
            << QByteArray(R"(x="0" y="0" width="10" height="5")");
    }
    void refusesGeometryBeyondThePaper()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, band);
        QFETCH(QByteArray, object);
        // A one-memo layout built from the row's page, band and object attributes.
        const QByteArray xml = "<report version=\"1\"><page name=\"P\" " + page +
                               "><band type=\"masterData\" name=\"B\" " + band +
                               "><memo name=\"Longe\" " + object +
                               ">x</memo></band></page></report>";
        ReportLayout layout;
        layout.title = QStringLiteral("kept");
        QString error;
        QVERIFY(!layout.fromXml(xml, &error));
        // The error names the cause: "fora do papel".
        QVERIFY2(error.contains(QStringLiteral("fora do papel")), qPrintable(error));
        QCOMPARE(layout.title, QStringLiteral("kept"));
        // An object at the paper's right edge is fine.
        QVERIFY(layout.fromXml("<report version=\"1\"><page name=\"P\" width=\"150\" "
                               "height=\"60\"><band type=\"masterData\" name=\"B\" "
                               "height=\"10\"><memo name=\"M\" x=\"-10\" y=\"-5\" "
                               "width=\"150\" height=\"5\">x</memo></band></page></report>",
                               &error));
    }

    void sharedFontsDrawTheSameTextAtTheSamePlaces()
    {
        // Styles alternate item by item, so a font kept from one item for the next shows.
        PreparedPage page;
        // One bare page, filled directly, with no layout or data source.
        page.paperSize = QSizeF(150, 60);
        const struct {
            const char *text;
            double size;
            bool bold, italic, underline;
            Qt::Alignment align;
        } memos[] = {{"Compra de ouro", 9, false, false, false, Qt::AlignLeft},
                     {"1.234,50", 9, true, false, false, Qt::AlignRight},
                     {"Venda WAVE", 12, false, true, false, Qt::AlignHCenter},
                     {"Total geral", 9, false, false, true, Qt::AlignLeft},
                     {"99.999,99", 9, true, false, false, Qt::AlignRight},
                     {"Saque AVTA", 7, false, false, false, Qt::AlignRight}};
        double y = 10;
        int n = 0;
        for (const auto &m : memos) {
            ReportObject o;
            o.name = QStringLiteral("M%1").arg(n++);
            o.text = QString::fromUtf8(m.text);
            o.fontSize = m.size;
            o.bold = m.bold;
            o.italic = m.italic;
            o.underline = m.underline;
            o.alignment = m.align | Qt::AlignVCenter;
            // n was already incremented, so the first item sits at x 70 and the next at 10,
            // alternating with each item.
            o.geometry = QRectF(10 + (n % 2) * 60, y, 55, 6);
            page.add(o);
            y += 7;
        }
        // Clipping is turned off so both drawings show every glyph.
        for (PreparedItem &item : page.items)
            item.clip = false;
        PreparedReport report;
        report.pages << page;
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("compartilhadas.pdf"));
        ReportRenderer::exportPdf(report, shared);

        // The same items, each drawn on its own with a font of its own.
        const QString alone = dir.filePath(QStringLiteral("isoladas.pdf"));
        {
            // The reference PDF is drawn directly at 300 dpi with no margins, on paper of the same
            // size.
            QPdfWriter writer(alone);
            writer.setResolution(300);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setPageSize(QPageSize(page.paperSize, QPageSize::Millimeter));
            QPainter p(&writer);
            const double k = 300 / 25.4;
            for (const PreparedItem &item : page.items) {
                const PreparedObject &o = page.objectOf(item);
                p.save();
                // The point size is scaled by 300 over the device's logical DPI, so glyphs come
                // out at the same size as in the report's PDF.
                p.setFont(TextFitter::font(o.fontFamily,
                                           o.fontSize * 300 / p.device()->logicalDpiY(), o.bold,
                                           o.italic, o.underline));
                p.setPen(o.color);
                const QRectF r(item.x * k, item.y * k, item.width * k, item.height * k);
                // The padding is taken off both sides, turned from millimetres to device pixels
                // like the box.
                p.drawText(r.adjusted(TextFitter::padding * k, 0, -TextFitter::padding * k, 0),
                           int(o.alignment), item.text);
                p.restore();
            }
        }
        const QList<PdfWord> got = pdfWords(shared), expected = pdfWords(alone);
        // Eleven words: three, one, two, two, one and two across the six memos.
        QCOMPARE(got.size(), 11);
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].text, expected[i].text);
            // Same words, same order, and boxes within 0.05 points of the reference.
            QVERIFY2(std::abs(got[i].box.left() - expected[i].box.left()) < 0.05 &&
                         std::abs(got[i].box.right() - expected[i].box.right()) < 0.05 &&
                         std::abs(got[i].box.top() - expected[i].box.top()) < 0.05,
                     qPrintable(got[i].text));
        }
        // And where the layout puts them: left text from the box's padding, right text up
        // to it, on the box's line.
        QCOMPARE(got[0].text, QStringLiteral("Compra"));
        // The first item sits at x 70 mm, so its text starts at 70 mm plus the padding.
        QVERIFY(std::abs(got[0].box.left() - (70 + TextFitter::padding) * ptPerMm) < 0.5);
        QCOMPARE(got[3].text, QStringLiteral("1.234,50"));
        // The second item spans 10 to 65 mm, so right-aligned text ends at 65 mm less the padding.
        QVERIFY(std::abs(got[3].box.right() - (65 - TextFitter::padding) * ptPerMm) < 0.5);
        // The second item's box runs from 17 to 23 mm, and its text lies inside that band.
        QVERIFY(got[3].box.top() > 17 * ptPerMm && got[3].box.bottom() < 23 * ptPerMm);
    }
};

// A GUI application is needed here, because fonts, painting, images and printing are used.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
