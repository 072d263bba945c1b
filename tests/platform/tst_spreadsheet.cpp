/*
 * Tests the Spreadsheet writers end to end. sampleWorkbook builds one small workbook, and
 * initTestCase writes it in each format of kSamples into a temporary directory, then has a
 * headless LibreOffice convert those files into CSV and .ods copies. Later slots read files back
 * in two ways: through a Python reader script, whose JSON output runReader, firstSheet and cellAt
 * pick apart, and through parseCsv for LibreOffice's CSV. The data-driven slots check
 * columnLetters, NumberFormat and validSheetName directly, while the others write their own
 * workbooks. readBack and openedByLibreOffice only read what initTestCase leaves in dir, and
 * QtTest runs initTestCase before every other slot.
 */
#include "platform/spreadsheet/biffwriter.h"
#include "platform/spreadsheet/compoundfile.h"
#include "platform/spreadsheet/numberformat.h"
#include "platform/spreadsheet/spreadsheetwriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Spreadsheet;

namespace
{

// Fixed interpreter path. initTestCase fails at once when it is absent, so every slot that reads
// files depends on it.
const QString kPython = QStringLiteral("/usr/bin/python3");
// Reader script found through the build's TEST_FIXTURES_DIR. It takes a mode (xls, ods, html or
// stream) and a file, and prints JSON on standard output for runReader.
const QString kReader = QStringLiteral(TEST_FIXTURES_DIR "/spreadsheet/read_spreadsheet.py");
// Title text with accents and a slash. It is compared verbatim in every format, including Excel 2
// and 5, so each of its characters has to survive Windows-1252.
const QString kTitle = QStringLiteral("OPS: Ourivesaria Ágata/São Paulo Data:13/12/2026");
// Six headers, one per column. Their count sets the last merged column (5) and the range of every
// per-column check.
const QStringList kHeaders = {"REMETENTE",  "FAVORECIDO", "AGÊNCIA",
                              "VALOR - R$", "FINO",       "OBSVERVAÇÕES"};
// Column widths in the units kCmPerWidthValue converts. For example, 30 becomes 30 × 0.26458332 ×
// 10 ≈ 79.4 mm in sampleWorkbook, and the checks compare against the same product written as value
// × 2.6458.
const QList<int> kWidthValues = {30, 30, 15, 15, 15, 50};
const QString kMoney = QStringLiteral("\"R$\" #,##0.00");
const QString kWeight = QStringLiteral("\"KG\" #,##0.00");
// Centimetres per width value. The × 10 in sampleWorkbook turns the product into the millimetres
// setColumnWidthMm takes.
constexpr double kCmPerWidthValue = 0.26458332;

// The export of payment orders in miniature: a merged title, bold bordered headers,
// texts with accents and one character Windows-1252 lacks, money and weight numbers.
Workbook sampleWorkbook()
{
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("OPS"));
    // Index of the final header column, 5, shared by the merge and the header loop.
    const int last = int(kHeaders.size()) - 1;
    CellStyle title;
    // readBack expects this font back as Arial, 18 points, bold.
    title.font = Font{QStringLiteral("ARIAL"), 18, true};
    title.borders = AllBorders;
    title.alignment = HorizontalAlignment::Center;
    sheet.setText(0, 0, kTitle, title);
    // Row 0, columns 0 to last. The Excel 2 and 5 readers see no merge here but centre-across
    // alignment on each of those columns, as readBack checks.
    sheet.merge({0, 0, 0, last});
    // Checked to within 0.05 mm by the readers and 0.3 mm after LibreOffice, except for Excel 2
    // after LibreOffice.
    sheet.setRowHeightMm(0, 12);

    CellStyle header;
    header.font.bold = true;
    header.borders = AllBorders;
    for (int c = 0; c <= last; ++c) {
        sheet.setText(1, c, kHeaders.at(c), header);
        // Millimetres per column: value × 0.26458332 × 10. For example, 15 gives about 39.7 mm.
        sheet.setColumnWidthMm(c, kWidthValues.at(c) * kCmPerWidthValue * 10);
    }
    CellStyle money;
    money.numberFormat = kMoney;
    CellStyle weight;
    weight.numberFormat = kWeight;
    sheet.setText(2, 0, QStringLiteral("João Ação"));
    // Ł and ź have no Windows-1252 code, so in the Excel 2 and 5 files they read back as '?'.
    sheet.setText(2, 1, QStringLiteral("Depósito Łódź"));
    // Digits stored as text must stay "0123" and must not become the number 123.
    sheet.setText(2, 2, QStringLiteral("0123"));
    // The binary and .ods files keep the raw 1234.5. HTML holds only the shown text, R$ 1.234,50.
    sheet.setNumber(2, 3, 1234.5, money);
    sheet.setNumber(2, 4, 12.345, weight);
    // The double space checks that no writer or reader collapses whitespace.
    sheet.setText(2, 5, QStringLiteral("dois  espaços"));
    sheet.setText(3, 0, QStringLiteral("Maria"));
    // A negative value puts the sign before the prefix: -R$ 0,50.
    sheet.setNumber(3, 3, -0.5, money);
    // A large value exercises grouping: KG 1.000.000,00 in Brazilian text, KG 1,000,000.00 in
    // LibreOffice's English.
    sheet.setNumber(3, 4, 1000000, weight);
    return book;
}

// Runs the reader script with the given arguments and waits up to two minutes. On a timeout or
// non-zero exit it logs standard error and returns an empty object. Output that is not a JSON
// object also yields an empty object.
QJsonObject runReader(const QStringList &arguments)
{
    QProcess python;
    python.start(kPython, QStringList{kReader} + arguments);
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Expects the reader's output to list sheets in a "sheets" array, and returns the first entry as
// an object.
QJsonObject firstSheet(const QJsonObject &read)
{
    return read.value(QStringLiteral("sheets")).toArray().first().toObject();
}

// Cells are keyed by zero-based "row,column", so row 2, column 3 is "2,3". A missing cell gives an
// empty object, whose values then read as an empty string, zero or false.
QJsonObject cellAt(const QJsonObject &sheet, int row, int column)
{
    return sheet.value(QStringLiteral("cells"))
        .toObject()
        .value(QStringLiteral("%1,%2").arg(row).arg(column))
        .toObject();
}

// Splits LibreOffice's CSV export. Commas separate fields and newlines end rows, except inside
// double quotes, where both stay in the field. A doubled quote inside quotes is one literal quote,
// and carriage returns outside quotes are dropped.
QList<QStringList> parseCsv(const QByteArray &bytes)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, "" adds one quote and skips both characters, so "a""b" yields a"b.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            rows << (row << field);
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // A last line without a newline still becomes a row. Input that ends in a newline adds no
    // empty row.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// One output of the shared sample: the writer's format, the file name inside dir, and the
// reader-script mode that reads it.
struct Sample {
    FileFormat format;
    QString fileName;
    QString reader;
};

// Labels become data tags in readBack_data. The three .xls variants share the xls reader, but
// their file names differ because all files share dir.
const QList<QPair<QString, Sample>> kSamples = {
    {"Excel 2", {FileFormat::Excel2, "amostra2.xls", "xls"}},
    {"Excel 5", {FileFormat::Excel5, "amostra5.xls", "xls"}},
    {"Excel 8", {FileFormat::Excel8, "amostra8.xls", "xls"}},
    {"Libre Office", {FileFormat::OpenDocument, "amostra.ods", "ods"}},
    {"HTML", {FileFormat::Html, "amostra_tabela.html", "html"}},
};

} // namespace

// Lets FileFormat pass through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(Spreadsheet::FileFormat)

class TestSpreadsheet : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Every file of the run lives in this one temporary directory, which is removed together with
    // the test object.
    QString path(const QString &name) const { return dir.filePath(name); }

    // LibreOffice, in a profile of its own so parallel runs do not collide.
    bool convert(const QStringList &files, const QString &target, const QString &outDir,
                 const QString &inputFilter = {})
    {
        // The profile lies inside dir, so it is deleted along with the converted files.
        QStringList arguments{QStringLiteral("-env:UserInstallation=file://") +
                                  dir.filePath("lo-profile"),
                              QStringLiteral("--headless"), QStringLiteral("--norestore")};
        // Callers pass a filter only for HTML input, as "HTML (StarCalc)".
        if (!inputFilter.isEmpty())
            arguments << QStringLiteral("--infilter=") + inputFilter;
        // All files go to one soffice call. Each lands in outDir under its base name with the
        // target's extension, which is how callers build the paths they open afterwards.
        arguments << QStringLiteral("--convert-to") << target << QStringLiteral("--outdir")
                  << outDir << files;
        QProcess office;
        office.start(QStringLiteral("soffice"), arguments);
        // Waits up to five minutes. A timeout counts as a failure, just like a non-zero exit code.
        const bool ok = office.waitForFinished(300000) && office.exitCode() == 0;
        if (!ok)
            qWarning() << office.readAllStandardError();
        return ok;
    }

private slots:
    // Writes the sample in every format and runs the LibreOffice conversions once, before any
    // other slot. readBack and openedByLibreOffice only read the files left in dir.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(QFile::exists(kPython), "Debian's python3 is needed for the readers");
        // Set before any file is written, so any use of the default locale by the writers sees the
        // Brazilian one the expected texts are written for.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const Workbook book = sampleWorkbook();
        QStringList spreadsheets;
        for (const auto &[label, sample] : kSamples) {
            QString error;
            QVERIFY2(writeWorkbook(book, path(sample.fileName), sample.format, &error),
                     qPrintable(error));
            // HTML files are converted separately below because they need an explicit input
            // filter.
            if (sample.format != FileFormat::Html)
                spreadsheets << path(sample.fileName);
        }
        // What LibreOffice makes of each file: the cells as shown (CSV) and the look (its
        // own .ods, read back like ours).
        const QString csv = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1");
        // Results land in csv/ and ods/ under each file's base name, for example amostra5.csv and
        // amostra5.ods.
        QVERIFY(convert(spreadsheets, csv, path("csv")));
        QVERIFY(convert(spreadsheets, QStringLiteral("ods"), path("ods")));
        const QString html = QStringLiteral("HTML (StarCalc)");
        // The HTML conversions share the csv/ and ods/ folders. The base name amostra_tabela keeps
        // them apart from the spreadsheets.
        QVERIFY(convert({path("amostra_tabela.html")}, csv, path("csv"), html));
        QVERIFY(convert({path("amostra_tabela.html")}, QStringLiteral("ods"), path("ods"), html));
    }

    // Columns count from 1 in a bijective base 26: 26 is Z, 27 is AA, 52 is AZ, 53 is BA, and 702
    // = 26 × 27 is ZZ. Column 0 has no letters.
    void columnLetters_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letters");
        QTest::newRow("first") << 1 << "A";
        QTest::newRow("last single") << 26 << "Z";
        QTest::newRow("first double") << 27 << "AA";
        QTest::newRow("carry inside") << 52 << "AZ";
        QTest::newRow("after AZ") << 53 << "BA";
        QTest::newRow("last double") << 702 << "ZZ";
        QTest::newRow("first triple") << 703 << "AAA";
        QTest::newRow("last column of big sheets") << 16384 << "XFD";
        QTest::newRow("zero") << 0 << "";
    }
    void columnLetters()
    {
        QFETCH(int, column);
        QFETCH(QString, letters);
        QCOMPARE(Spreadsheet::columnLetters(column), letters);
    }

    // Each row holds a code, a value and the text expected in the Brazilian locale. An empty
    // expected text means the parser must reject the code, as for General, fractions, conditions,
    // text-only sections, dates mixed with digits, and bare letters.
    void numberFormats_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("money") << kMoney << 1234567.891 << "R$ 1.234.567,89";
        QTest::newRow("negative money") << kMoney << -0.5 << "-R$ 0,50";
        // -0.001 rounds to 0,00, and the minus sign disappears with it.
        QTest::newRow("rounds to zero, no sign") << kMoney << -0.001 << "R$ 0,00";
        QTest::newRow("weight") << kWeight << 12.345 << "KG 12,35";
        QTest::newRow("no grouping") << "0.000" << 1234.5 << "1234,500";
        QTest::newRow("suffix") << "#,##0\\ \"g\"" << 1500.0 << "1.500 g";
        QTest::newRow("no leading zero") << "#.00" << 0.5 << ",50";
        QTest::newRow("leading zeros") << "00000" << 123.0 << "00123";
        QTest::newRow("percent") << "0.00%" << 0.125 << "12,50%";
        QTest::newRow("negative percent") << "0%" << -0.5 << "-50%";
        QTest::newRow("date") << "dd/mm/yyyy" << 46369.0 << "13/12/2026";
        QTest::newRow("short date") << "d/m/yy" << 46090.0 << "9/3/26";
        QTest::newRow("date and time") << "dd/mm/yyyy hh:mm" << 46369.5 << "13/12/2026 12:00";
        // 0.4375 of a day is 10:30:00. A value 0.3 s short of that must round up and not show
        // 10:29:59.
        QTest::newRow("seconds round up") << "hh:mm:ss" << 0.4375 - 0.3 / 86400 << "10:30:00";
        // 61.2 seconds as a fraction of a day, shown as 01:01,2 with the locale's decimal comma.
        QTest::newRow("tenths of seconds") << "mm:ss.0" << 61.2 / 86400 << "01:01,2";
        // [h] lets hours run past 24, so 1.5 days shows as 36 hours.
        QTest::newRow("elapsed hours") << "[h]:mm" << 1.5 << "36:00";
        QTest::newRow("twelve hours") << "h:mm AM/PM" << 0.75 << "6:00 PM";
        QTest::newRow("month name")
            << "d \"de\" mmmm \"de\" yyyy" << 46369.0 << "13 de dezembro de 2026";
        QTest::newRow("scientific") << "0.00E+00" << 12345.0 << "1,23E+04";
        // 9.996 rounds to 10.00, so the mantissa carries into the exponent: 1,00E+01, not
        // 10,00E+00.
        QTest::newRow("scientific carries") << "0.00E+00" << 9.996 << "1,00E+01";
        QTest::newRow("small scientific") << "0.0E-0" << 0.00042 << "4,2E-4";
        // Each comma after the digits divides by 1000: 1234567 becomes 1234.567, shown as 1.234,6.
        QTest::newRow("thousands") << "#,##0.0,\" mil\"" << 1234567.0 << "1.234,6 mil";
        QTest::newRow("currency tag") << "[$R$-416] #,##0.00" << 10.0 << "R$ 10,00";
        // _( and _) each become one space, and the * fill adds nothing here, giving " 5,00 ".
        QTest::newRow("padding and fill") << "_(* #,##0.00_)" << 5.0 << " 5,00 ";
        // Three sections: positive, negative (shown in parentheses without a sign, in red) and
        // zero.
        const QString sections = QStringLiteral("#,##0.00;[Red](#,##0.00);\"zero\"");
        QTest::newRow("positive section") << sections << 5.0 << "5,00";
        QTest::newRow("negative section") << sections << -5.0 << "(5,00)";
        QTest::newRow("zero section") << sections << 0.0 << "zero";
        // With only two sections, zero takes the first one.
        QTest::newRow("two sections: zero is positive") << "0;-0\" neg\"" << 0.0 << "0";
        // A fourth section applies to text only and is ignored for numbers.
        QTest::newRow("text section left out") << "0.0;-0.0;0;\"texto \"@" << -2.0 << "-2,0";
        QTest::newRow("general") << "" << 1.5 << "";
        QTest::newRow("general by name") << "General" << 1.5 << "";
        QTest::newRow("fraction") << "# ?/?" << 1.5 << "";
        QTest::newRow("condition") << "[<100]0;0.0" << 1.5 << "";
        QTest::newRow("text") << "@" << 1.5 << "";
        QTest::newRow("date with digits") << "dd/mm/yyyy 0.0" << 1.5 << "";
        QTest::newRow("letters") << "0 kg" << 1.5 << "";
    }
    // Validity must match whether an expected text is given. Invalid codes are only checked for
    // colour.
    void numberFormats()
    {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, shown);
        const NumberFormat format = NumberFormat::parse(code);
        QCOMPARE(format.valid, !shown.isEmpty());
        if (format.valid)
            QCOMPARE(format.format(value, QLocale(QLocale::Portuguese, QLocale::Brazil)), shown);
        // The single row whose value falls in a [Red] section must report #ff0000. The positive
        // and zero rows use the same code, and they and every other row must report no colour.
        const bool red = QTest::currentDataTag() == QByteArray("negative section");
        QCOMPARE(format.colorFor(value), red ? QStringLiteral("#ff0000") : QString());
    }

    // Dates, percentages and the other formats show in .ods and HTML as in .xls: each file
    // opened by LibreOffice shows the same text, and the readers find dates as dates.
    void formatsShownAlike()
    {
        // One format per row: the code as text in column 0 and the formatted number in column 1.
        struct Row {
            QString code;
            double value;
            QString shownByOffice; // LibreOffice's own locale (English here)
            QString odsCode;       // the .ods data style read back
        };
        // The .ods codes show what the writer turns each code into: date letters in upper case,
        // [h]:mm as H:MM, [Red] as a hex colour, and the currency space inside the quotes.
        const QList<Row> rows = {
            {"dd/mm/yyyy", 46369, "13/12/2026", "DD/MM/YYYY"},
            {"dd/mm/yyyy hh:mm", 46369.75, "13/12/2026 18:00", "DD/MM/YYYY HH:MM"},
            {"0.00%", 0.125, "12.50%", "0.00%"},
            {"[h]:mm", 1.5, "36:00", "H:MM"},
            {"0.00E+00", 12345, "1.23E+04", "0.00E+00"},
            {"#,##0.00;[Red](#,##0.00)", -5, "(5.00)", "#,##0.00;[#ff0000](#,##0.00)"},
            {kMoney, 1234.5, "R$ 1,234.50", "\"R$ \"#,##0.00"},
        };
        Workbook book;
        Sheet &sheet = book.addSheet(QStringLiteral("Formatos"));
        for (int r = 0; r < rows.size(); ++r) {
            CellStyle style;
            style.numberFormat = rows.at(r).code;
            // Column 0 only labels the row. The checks read column 1.
            sheet.setText(r, 0, rows.at(r).code);
            sheet.setNumber(r, 1, rows.at(r).value, style);
        }
        const QString outDir = path("formatos-csv");
        QStringList files;
        // Html comes last, so takeLast removes just the HTML file and the rest go to LibreOffice
        // without an input filter.
        for (const FileFormat format :
             {FileFormat::Excel5, FileFormat::Excel8, FileFormat::OpenDocument, FileFormat::Html}) {
            // int(format) in the name keeps Excel5 and Excel8, which share an extension, from
            // overwriting each other.
            const QString file =
                path(QStringLiteral("formatos%1%2").arg(int(format)).arg(fileExtension(format)));
            QString error;
            QVERIFY2(writeWorkbook(book, file, format, &error), qPrintable(error));
            files << file;
        }
        const QString html = files.takeLast();
        const QString csv = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1");
        QVERIFY(convert(files, csv, outDir));
        // Each converted CSV must have one line per row and LibreOffice's English text in column
        // 1, the same for the .xls and .ods sources.
        for (const QString &file : std::as_const(files)) {
            QFile shown(outDir + u'/' + QFileInfo(file).completeBaseName() + ".csv");
            QVERIFY2(shown.open(QIODevice::ReadOnly), qPrintable(file));
            const QList<QStringList> cells = parseCsv(shown.readAll());
            QCOMPARE(cells.size(), rows.size());
            for (int r = 0; r < rows.size(); ++r)
                QCOMPARE(cells.at(r).value(1), rows.at(r).shownByOffice);
        }

        // With HTML taken out, files.last() is the .ods file.
        const QJsonObject ods = firstSheet(runReader({"ods", files.last()}));
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonObject cell = cellAt(ods, r, 1);
            QCOMPARE(cell.value("format").toString(), rows.at(r).odsCode);
            QVERIFY(qAbs(cell.value("value").toDouble() - rows.at(r).value) < 1e-9);
        }
        // Row 0 holds the date and row 3 the [h]:mm duration. The reader must classify them as
        // date and time, not as plain numbers.
        QCOMPARE(cellAt(ods, 0, 1).value("type").toString(), QStringLiteral("date"));
        QCOMPARE(cellAt(ods, 3, 1).value("type").toString(), QStringLiteral("time"));

        // HTML holds only display text, so each cell must equal what NumberFormat renders in the
        // Brazilian locale. The two literal checks then pin down that rendering independently.
        const QJsonObject table = firstSheet(runReader({"html", html}));
        const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(cellAt(table, r, 1).value("value").toString(),
                     NumberFormat::parse(rows.at(r).code).format(rows.at(r).value, brazil));
        QCOMPARE(cellAt(table, 0, 1).value("value").toString(), QStringLiteral("13/12/2026"));
        QCOMPARE(cellAt(table, 2, 1).value("value").toString(), QStringLiteral("12,50%"));
    }

    // Forbidden characters become '-', apostrophes at either end are stripped, and names are cut
    // to 31 characters. An empty name becomes Planilha plus the next sheet number (3 when two are
    // taken). A clash that ignores case adds " (2)", shortening the base so the whole stays at 31:
    // 27 + 4.
    void sheetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("valid");
        QTest::newRow("kept") << "OPS" << QStringList() << "OPS";
        QTest::newRow("forbidden characters")
            << "a/b\\c:d*e?f[g]" << QStringList() << "a-b-c-d-e-f-g-";
        QTest::newRow("apostrophes at the ends") << "'Saldo'" << QStringList() << "Saldo";
        QTest::newRow("too long") << QString(40, u'x') << QStringList() << QString(31, u'x');
        QTest::newRow("empty") << "" << QStringList{"A", "B"} << "Planilha3";
        QTest::newRow("taken in other case") << "ops" << QStringList{"OPS"} << "ops (2)";
        QTest::newRow("long and taken")
            << QString(31, u'y') << QStringList{QString(31, u'y')} << QString(27, u'y') + " (2)";
    }
    void sheetNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, valid);
        QCOMPARE(validSheetName(name, taken), valid);
    }

    // Names with characters sheets may not hold reach every reader as written.
    void sheetNamesReadBack()
    {
        Workbook book;
        book.addSheet(QStringLiteral("OPS 01/2026")).setText(0, 0, QStringLiteral("a"));
        book.addSheet(QStringLiteral("OPS 01:2026")).setText(0, 0, QStringLiteral("b"));
        book.addSheet(QStringLiteral("Łódź [x]")).setText(0, 0, QStringLiteral("c"));
        // Slash and colon both map to '-', so the second name collides with the first and gets "
        // (2)". Brackets become '-' as well.
        const QStringList expected = {"OPS 01-2026", "OPS 01-2026 (2)", "Łódź -x-"};
        QStringList written;
        // The names are already sanitised once addSheet returns, before any file is written.
        for (const Sheet &sheet : book.sheets())
            written << sheet.name();
        QCOMPARE(written, expected);
        const QList<QPair<FileFormat, QString>> formats = {{FileFormat::Excel5, "xls"},
                                                           {FileFormat::Excel8, "xls"},
                                                           {FileFormat::OpenDocument, "ods"},
                                                           {FileFormat::Html, "html"}};
        QStringList files;
        for (const auto &[format, reader] : formats) {
            const QString file =
                path(QStringLiteral("nomes%1%2").arg(int(format)).arg(fileExtension(format)));
            QVERIFY(writeWorkbook(book, file, format));
            QStringList names;
            const QJsonArray sheets = runReader({reader, file}).value("sheets").toArray();
            for (const QJsonValue &sheet : sheets)
                names << sheet.toObject().value("name").toString();
            QStringList wanted = expected;
            if (format == FileFormat::Excel5) // Windows-1252 has no Ł nor ź
                wanted.last() = QStringLiteral("-ód- -x-");
            QCOMPARE(names, wanted);
            // HTML takes no part in the LibreOffice conversion below.
            if (format != FileFormat::Html)
                files << file;
        }
        // LibreOffice keeps them: it renames a name it refuses.
        QVERIFY(convert(files, QStringLiteral("ods"), path("nomes-ods")));
        // Each file converts to nomes-ods/ under its own base name.
        for (const QString &file : std::as_const(files)) {
            const QString converted =
                path("nomes-ods/" + QFileInfo(file).completeBaseName() + ".ods");
            QStringList names;
            const QJsonArray sheets = runReader({"ods", converted}).value("sheets").toArray();
            for (const QJsonValue &sheet : sheets)
                names << sheet.toObject().value("name").toString();
            // Only the first two names, which have no brackets, must come back unchanged.
            QCOMPARE(names.mid(0, 2), expected.mid(0, 2));
        }
    }

    // One row per kSamples entry. openedByLibreOffice and hostileCellsReadBack reuse these rows.
    void readBack_data()
    {
        QTest::addColumn<FileFormat>("format");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("reader");
        for (const auto &[label, sample] : kSamples)
            QTest::newRow(qPrintable(label)) << sample.format << sample.fileName << sample.reader;
    }
    // Each file read by an independent reader.
    void readBack()
    {
        QFETCH(FileFormat, format);
        QFETCH(QString, fileName);
        QFETCH(QString, reader);
        const QJsonObject sheet = firstSheet(runReader({reader, path(fileName)}));
        QVERIFY(!sheet.isEmpty());
        // Excel 2 and 5 store text in Windows-1252 and hold no real merge, which changes several
        // expectations below.
        const bool cp1252 = format == FileFormat::Excel2 || format == FileFormat::Excel5;
        // Widths from the xls reader come in 1/256 of a character, from the others in millimetres.
        const bool xls = reader == u"xls";
        const int last = int(kHeaders.size()) - 1;

        if (format != FileFormat::Excel2) // BIFF2 holds no sheet name
            QCOMPARE(sheet.value("name").toString(), QStringLiteral("OPS"));

        const QJsonObject title = cellAt(sheet, 0, 0);
        QCOMPARE(title.value("value").toString(), kTitle);
        // Compared after toUpper, so the letter case of the font name does not matter.
        QCOMPARE(title.value("font")["name"].toString().toUpper(), QStringLiteral("ARIAL"));
        QCOMPARE(title.value("font")["size"].toDouble(), 18.0);
        QVERIFY(title.value("font")["bold"].toBool());
        QCOMPARE(title.value("borders").toString(), QStringLiteral("LTRB"));
        if (cp1252) {
            // Centred across the title's columns, each of which carries the borders.
            for (int c = 0; c <= last; ++c) {
                QCOMPARE(cellAt(sheet, 0, c).value("align").toString(), QStringLiteral("across"));
                QCOMPARE(cellAt(sheet, 0, c).value("borders").toString(), QStringLiteral("LTRB"));
            }
            QVERIFY(sheet.value("merges").toArray().isEmpty());
        } else {
            QCOMPARE(title.value("align").toString(), QStringLiteral("center"));
            QCOMPARE(sheet.value("merges").toArray(), QJsonArray({QJsonArray({0, 0, 0, last})}));
        }
        // heights_mm is keyed by the row number as a string.
        QVERIFY(qAbs(sheet.value("heights_mm")["0"].toDouble() - 12) < 0.05);

        for (int c = 0; c <= last; ++c) {
            const QJsonObject header = cellAt(sheet, 1, c);
            QCOMPARE(header.value("value").toString(), kHeaders.at(c));
            QVERIFY(header.value("font")["bold"].toBool());
            QCOMPARE(header.value("borders").toString(), QStringLiteral("LTRB"));
            // For column 0, 30 × 2.6458 ≈ 79.4 mm. In .xls that is about 79.4 / 1.96 × 256 ≈ 10370
            // units, checked within 1.5 mm for the coarse unit and within 0.1 mm elsewhere.
            const double width = sheet.value("widths")[QString::number(c)].toDouble();
            if (xls) // in 1/256 of a digit of Arial 10, about 1.96 mm
                QVERIFY2(qAbs(width / 256 * 1.96 - kWidthValues.at(c) * 2.6458) < 1.5,
                         qPrintable(QString::number(width)));
            else
                QVERIFY2(qAbs(width - kWidthValues.at(c) * 2.6458) < 0.1,
                         qPrintable(QString::number(width)));
        }
        // Data cells must not inherit the header's bold.
        QVERIFY(!cellAt(sheet, 2, 0).value("font")["bold"].toBool());

        QCOMPARE(cellAt(sheet, 2, 0).value("value").toString(), QStringLiteral("João Ação"));
        // For Windows-1252, replace turns ź into '?' as well, so both Ł and ź are expected as '?'.
        QCOMPARE(cellAt(sheet, 2, 1).value("value").toString(),
                 cp1252 ? QStringLiteral("Depósito ?ódź").replace(u'ź', u'?')
                        : QStringLiteral("Depósito Łódź"));
        QCOMPARE(cellAt(sheet, 2, 2).value("value").toString(), QStringLiteral("0123"));
        QCOMPARE(cellAt(sheet, 2, 5).value("value").toString(), QStringLiteral("dois  espaços"));

        const QJsonObject money = cellAt(sheet, 2, 3);
        const QJsonObject weight = cellAt(sheet, 3, 4);
        // HTML keeps only formatted text, so money and weight are checked as shown strings and the
        // numeric checks are skipped.
        if (format == FileFormat::Html) {
            QCOMPARE(money.value("value").toString(), QStringLiteral("R$ 1.234,50"));
            QCOMPARE(cellAt(sheet, 3, 3).value("value").toString(), QStringLiteral("-R$ 0,50"));
            QCOMPARE(weight.value("value").toString(), QStringLiteral("KG 1.000.000,00"));
            return;
        }
        QCOMPARE(money.value("type").toString(), QStringLiteral("number"));
        QCOMPARE(money.value("value").toDouble(), 1234.5);
        QCOMPARE(cellAt(sheet, 3, 3).value("value").toDouble(), -0.5);
        QCOMPARE(weight.value("type").toString(), QStringLiteral("number"));
        QCOMPARE(weight.value("value").toDouble(), 1000000.0);
        // xls keeps each code as written. ods stores the prefix with its space inside the quotes.
        const QString moneyFormat = money.value("format").toString();
        const QString weightFormat = weight.value("format").toString();
        if (xls) {
            QCOMPARE(moneyFormat, kMoney);
            QCOMPARE(weightFormat, kWeight);
        } else {
            QCOMPARE(moneyFormat, QStringLiteral("\"R$ \"#,##0.00"));
            QCOMPARE(weightFormat, QStringLiteral("\"KG \"#,##0.00"));
        }
    }

    void openedByLibreOffice_data() { readBack_data(); }
    // LibreOffice opens each file with the same cells, the numbers in their formats, the
    // title over its columns and the header's look.
    void openedByLibreOffice()
    {
        QFETCH(FileFormat, format);
        QFETCH(QString, fileName);
        const QString base = QFileInfo(fileName).completeBaseName();
        // Relies on the csv/ and ods/ copies that initTestCase made.
        QFile csvFile(path("csv/" + base + ".csv"));
        QVERIFY2(csvFile.open(QIODevice::ReadOnly), "LibreOffice did not convert the file");
        const QList<QStringList> rows = parseCsv(csvFile.readAll());
        // At least the title, the headers and two data rows.
        QVERIFY(rows.size() >= 4);
        // The merged title shows in its first column only.
        QCOMPARE(rows.at(0).first(), kTitle);
        // mid keeps the comparison to the six headers even if the CSV has more columns.
        QCOMPARE(rows.at(1).mid(0, kHeaders.size()), kHeaders);
        const bool cp1252 = format == FileFormat::Excel2 || format == FileFormat::Excel5;
        QCOMPARE(rows.at(2).at(1),
                 cp1252 ? QStringLiteral("Depósito ?ód?") : QStringLiteral("Depósito Łódź"));
        if (format == FileFormat::Html) {
            // HTML cells are already Brazilian text, and LibreOffice shows them as written.
            QCOMPARE(rows.at(2).at(3), QStringLiteral("R$ 1.234,50"));
        } else {
            // LibreOffice shows numbers in its own locale (English here).
            QCOMPARE(rows.at(2).at(3), QStringLiteral("R$ 1,234.50"));
            QCOMPARE(rows.at(2).at(4), QStringLiteral("KG 12.35"));
            QCOMPARE(rows.at(3).at(3), QStringLiteral("-R$ 0.50"));
            QCOMPARE(rows.at(3).at(4), QStringLiteral("KG 1,000,000.00"));
        }

        const QJsonObject sheet = firstSheet(runReader({"ods", path("ods/" + base + ".ods")}));
        QVERIFY(!sheet.isEmpty());
        const int last = int(kHeaders.size()) - 1;
        const QJsonObject title = cellAt(sheet, 0, 0);
        QVERIFY(title.value("font")["bold"].toBool());
        // The .ods copy holds a merge of row 0 over all six columns for every format, including
        // Excel 2 and 5, whose own files use centre-across instead.
        QCOMPARE(sheet.value("merges").toArray(), QJsonArray({QJsonArray({0, 0, 0, last})}));
        QVERIFY(cellAt(sheet, 1, 2).value("font")["bold"].toBool());
        QVERIFY(!cellAt(sheet, 2, 2).value("font")["bold"].toBool());
        if (format == FileFormat::Html)
            return; // its import keeps neither sizes nor inline styles
        QCOMPARE(title.value("font")["size"].toDouble(), 18.0);
        QCOMPARE(title.value("align").toString(), QStringLiteral("center"));
        QCOMPARE(cellAt(sheet, 1, 2).value("borders").toString(), QStringLiteral("LTRB"));
        // .xls widths count digits of the default font: where Arial is missing, the font
        // standing in for it widens every column alike.
        const double scale = sheet.value("widths")["0"].toDouble() / (kWidthValues.at(0) * 2.6458);
        // scale is column 0's width over its intended millimetres and must be within 20% of 1.
        // Each column must then match value × 2.6458 × scale within 2%, so only a uniform stretch
        // passes. For example, a 95 mm column 0 gives scale 1.197, still accepted.
        QVERIFY2(qAbs(scale - 1) < 0.2, qPrintable(QString::number(scale)));
        for (int c = 0; c <= last; ++c) {
            const double width = sheet.value("widths")[QString::number(c)].toDouble();
            QVERIFY2(qAbs(width / (kWidthValues.at(c) * 2.6458 * scale) - 1) < 0.02,
                     qPrintable(QStringLiteral("column %1: %2 mm").arg(c).arg(width)));
        }
        if (format != FileFormat::Excel2) // it sizes BIFF2 rows to their fonts
            QVERIFY(qAbs(sheet.value("heights_mm")["0"].toDouble() - 12) < 0.3);
    }

    void hostileCellsReadBack_data() { readBack_data(); }
    // Half surrogate pairs, characters XML forbids and numbers that are no numbers: every
    // file still opens, in its reader and in LibreOffice, a broken character shows as U+FFFD
    // (or "?" where Windows-1252 is the code page) and NaN and the infinities as "#NUM!",
    // never as a zero or "nan".
    void hostileCellsReadBack()
    {
        QFETCH(FileFormat, format);
        QFETCH(QString, reader);
        // 0xD800 alone is an unpaired high surrogate and 0xDC00 alone an unpaired low one. Each
        // must read back as U+FFFD, or '?' in Windows-1252.
        const QChar high(0xD800), low(0xDC00), bad = QChar::ReplacementCharacter;
        // A valid surrogate pair. It must survive whole, except in Windows-1252, where it becomes
        // a single '?'.
        const QString smile = QString::fromUcs4(U"\U0001F600");
        // One written text and what each group of readers must return for it.
        struct Text {
            QString written;
            QString unicode; // .xls of Excel 8, HTML
            QString ods;     // XML 1.0 also forbids control characters and U+FFFF
            QString cp1252;  // Excel 2 and 5
        };
        // Cases: high half in the middle, low half at the start, low before high (two broken
        // halves), high half at the end, a control character with U+FFFF, and a valid pair
        // followed by text.
        const QList<Text> texts = {
            {QStringLiteral("a") + high + QStringLiteral("b"), QStringLiteral("a") + bad + QStringLiteral("b"), QStringLiteral("a") + bad + QStringLiteral("b"), "a?b"},
            {low + QStringLiteral("x"), bad + QStringLiteral("x"), bad + QStringLiteral("x"), "?x"},
            {QString(low) + high, QString(bad) + bad, QString(bad) + bad, "??"},
            {QStringLiteral("fim") + high, QStringLiteral("fim") + bad, QStringLiteral("fim") + bad, "fim?"},
            {QStringLiteral("ctl") + QChar(0x1) + QChar(0xFFFF), QStringLiteral("ctl") + QChar(0x1) + QChar(0xFFFF),
             QStringLiteral("ctl") + bad + bad, "ctl\x01?"},
            {smile + QStringLiteral(" ok"), smile + QStringLiteral(" ok"), smile + QStringLiteral(" ok"), "? ok"},
        };
        // NaN and both infinities, each written with the money format.
        const QList<double> numbers = {qQNaN(), qInf(), -qInf()};

        Workbook book;
        // The sheet name carries an unpaired surrogate too. It must read back as Aba followed by
        // U+FFFD, or as Aba- in Windows-1252.
        Sheet &sheet = book.addSheet(QStringLiteral("Aba") + high);
        CellStyle money;
        money.numberFormat = kMoney;
        for (int r = 0; r < texts.size(); ++r)
            sheet.setText(r, 0, texts.at(r).written);
        for (int r = 0; r < numbers.size(); ++r)
            sheet.setNumber(r, 1, numbers.at(r), money);
        // A finite value after the non-finite ones shows the money format still works in that
        // column.
        sheet.setNumber(numbers.size(), 1, 1234.5, money);
        // Pairs only, over three records of the shared strings of Excel 8: records hold an
        // odd number of characters, so one of the cuts falls inside a pair unless the writer
        // keeps pairs whole.
        const QString longText = smile.repeated(5000);
        // 5000 pairs make 10000 UTF-16 units. The text is compared whole in every format except
        // Excel 2 and 5.
        sheet.setText(texts.size(), 0, longText);

        // The format number in the name keeps the Excel 5 and Excel 8 files apart.
        const QString file = path(QStringLiteral("hostil%1%2").arg(int(format)).arg(
            fileExtension(format)));
        QString error;
        QVERIFY2(writeWorkbook(book, file, format, &error), qPrintable(error));

        const bool cp1252 = format == FileFormat::Excel2 || format == FileFormat::Excel5;
        // Chooses the expected text by format: Windows-1252 first, then .ods, otherwise the
        // Unicode form.
        const auto expected = [&](const Text &text) {
            return cp1252                                 ? text.cp1252
                   : format == FileFormat::OpenDocument ? text.ods
                                                          : text.unicode;
        };
        const QJsonObject read = firstSheet(runReader({reader, file}));
        QVERIFY2(!read.isEmpty(), "the reader could not open the file");
        if (format != FileFormat::Excel2)
            QCOMPARE(read.value("name").toString(), cp1252 ? QStringLiteral("Aba-") : QStringLiteral("Aba") + bad);
        for (int r = 0; r < texts.size(); ++r)
            QCOMPARE(cellAt(read, r, 0).value("value").toString(), expected(texts.at(r)));
        if (!cp1252)
            QCOMPARE(cellAt(read, texts.size(), 0).value("value").toString(), longText);
        // Every non-finite value must read as #NUM!. The xls reader must also report an error
        // cell, and the ods reader the formula of:=#NUM!.
        for (int r = 0; r < numbers.size(); ++r) {
            const QJsonObject cell = cellAt(read, r, 1);
            QCOMPARE(cell.value("value").toString(), QStringLiteral("#NUM!"));
            if (reader == u"xls")
                QCOMPARE(cell.value("type").toString(), QStringLiteral("error"));
            if (reader == u"ods")
                QCOMPARE(cell.value("formula").toString(), QStringLiteral("of:=#NUM!"));
        }

        // LibreOffice opens it and shows the same.
        const QString outDir = path(QStringLiteral("hostil-csv%1").arg(int(format)));
        const QString csv = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1");
        // HTML needs its input filter here as well. The spreadsheet formats need none.
        QVERIFY(convert({file}, csv, outDir,
                        format == FileFormat::Html ? QStringLiteral("HTML (StarCalc)")
                                                   : QString()));
        QFile shown(outDir + u'/' + QFileInfo(file).completeBaseName() + ".csv");
        QVERIFY2(shown.open(QIODevice::ReadOnly), "LibreOffice could not open the file");
        const QList<QStringList> rows = parseCsv(shown.readAll());
        // More rows than texts, because the long text sits in the row right after them.
        QVERIFY(rows.size() > texts.size());
        for (int r = 0; r < texts.size(); ++r) {
            if (format == FileFormat::Html && r == 4)
                continue; // its HTML import drops control characters
            QCOMPARE(rows.at(r).value(0), expected(texts.at(r)));
        }
        for (int r = 0; r < numbers.size(); ++r)
            QCOMPARE(rows.at(r).value(1), QStringLiteral("#NUM!"));
        // Row 3 holds 1234.5: LibreOffice's English display for the spreadsheets, the Brazilian
        // text for HTML.
        QCOMPARE(rows.at(numbers.size()).value(1),
                 format == FileFormat::Html ? QStringLiteral("R$ 1.234,50") : QStringLiteral("R$ 1,234.50"));
    }

    // A failed write must report an error and create no file. When the target already exists, its
    // old contents must stay byte for byte.
    void failedWriteLeavesNoFile()
    {
        Workbook book = sampleWorkbook();
        // The parent folder does not exist, so the write cannot create the file.
        const QString missingFolder = path("nao-existe/planilha.ods");
        QString error;
        QVERIFY(!writeWorkbook(book, missingFolder, FileFormat::OpenDocument, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(missingFolder));

        // More rows than the format holds: refused, and the old file stays as it was.
        const QString existing = path("existente.xls");
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("antigo");
        old.close();
        // Row index 16384 is the 16385th row. Excel 2 and 5 refuse it, while Excel 8 accepts it,
        // as the last check shows.
        book.sheet(0).setNumber(16384, 0, 1);
        QVERIFY(!writeWorkbook(book, existing, FileFormat::Excel2, &error));
        QVERIFY(!writeWorkbook(book, existing, FileFormat::Excel5, &error));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("antigo"));
        // A successful Excel 8 write then replaces the old contents.
        QVERIFY(writeWorkbook(book, existing, FileFormat::Excel8, &error));
    }

    // Strings longer than one record of the shared string table continue in the next one,
    // also in the middle of a string and with characters beyond Latin-1.
    void longTextsInExcel8()
    {
        Workbook book;
        Sheet &sheet = book.addSheet(QStringLiteral("Longos"));
        QStringList texts;
        for (int i = 0; i < 6; ++i) {
            QString text;
            // Lengths run 3000, 3997 and so on up to 7985. Odd i gives Latin letters. Even i
            // repeats ç with Ł at every seventh position from the first, so those strings hold a
            // character beyond Latin-1.
            for (int k = 0; k < 3000 + i * 997; ++k)
                text += QChar(i % 2 ? u'a' + k % 26 : (k % 7 ? u'ç' : u'Ł'));
            texts << text;
            sheet.setText(i, 0, text);
        }
        // 3000 short strings add volume to the shared string table. Only the last one is checked.
        for (int i = 0; i < 3000; ++i)
            sheet.setText(6 + i, 1, QStringLiteral("Depósito %1").arg(i));
        QString error;
        const QString file = path("longos.xls");
        QVERIFY2(writeWorkbook(book, file, FileFormat::Excel8, &error), qPrintable(error));
        const QJsonObject read = firstSheet(runReader({"xls", file}));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(cellAt(read, i, 0).value("value").toString(), texts.at(i));
        QCOMPARE(cellAt(read, 6 + 2999, 1).value("value").toString(),
                 QStringLiteral("Depósito 2999"));
    }

    // Streams too big for the header's own FAT list need DIFAT sectors.
    void compoundFileStreams_data()
    {
        QTest::addColumn<int>("size");
        // Under 4096 bytes, the stream reads back padded with zeros to 4096.
        QTest::newRow("tiny, padded") << 10;
        // One byte past the 4096 that compoundFileStreams pads to.
        QTest::newRow("one sector over the cut-off") << 4097;
        QTest::newRow("past the header's FAT slots") << 8 * 1024 * 1024;
    }
    void compoundFileStreams()
    {
        QFETCH(int, size);
        QByteArray stream(size, '\0');
        // Seeded with the size, so each row's bytes are the same on every run.
        QRandomGenerator random(size);
        for (char &c : stream)
            c = char(random.bounded(256));
        const QString file = path(QStringLiteral("cf%1.bin").arg(size));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Writes the bytes as a single stream named Workbook. The reader's stream mode reports
        // that stream's size and SHA-1.
        out.write(compoundFile(QStringLiteral("Workbook"), stream));
        out.close();
        const QJsonObject read = runReader({"stream", file, "Workbook"});
        QByteArray expected = stream;
        // A 10-byte stream is expected back as 4096 bytes: the 10 bytes followed by 4086 zeros.
        if (expected.size() < 4096)
            expected.append(4096 - expected.size(), '\0');
        QCOMPARE(read.value("size").toInt(), int(expected.size()));
        // SHA-1 of the expected bytes in lower-case hex, as toHex produces it.
        QCOMPARE(read.value("sha1").toString().toLatin1(),
                 QCryptographicHash::hash(expected, QCryptographicHash::Sha1).toHex());
    }
};

// Uses a core application without a GUI, which is enough for QProcess and file work.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
