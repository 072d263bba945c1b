#include "platform/escpos/escposencoder.h"
#include "platform/escpos/escposerror.h"
#include "platform/escpos/escposprinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

// Lets EscPosSettings be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(EscPosSettings)

namespace
{

// With no change given, the defaults are returned untouched.
EscPosSettings with(const std::function<void(EscPosSettings &)> &change = {})
{
    EscPosSettings s;
    if (change)
        change(s);
    return s;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which matchesGoldenBytes treats as a
    // missing fixture.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper();
}

} // namespace

// Printer bytes through the file port, against golden files.
class TestEscPos : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Numbers the job files so each case writes its own file; the printer appends to an existing
    // file, so a shared name would mix jobs from earlier cases.
    int count = 0;

    QByteArray printToFile(EscPosSettings settings, const QString &text)
    {
        // Pre-increment, so the first job is job1.bin.
        const QString path = dir.filePath(QStringLiteral("job%1.bin").arg(++count));
        settings.port = QStringLiteral("FILE:") + path;
        // settings is a copy, so pointing its port at the file leaves the caller's value
        // unchanged.
        EscPosPrinter(settings).print(text);
        return readAll(path);
    }

private slots:
    void matchesGoldenBytes_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<EscPosSettings>("settings");
        QTest::addColumn<QString>("text");

        QTest::newRow("bold") << "tag_bold" << with() << "<n>X</n>";
        // Tags match in any case, and the closing tag need not share the opening tag's case.
        QTest::newRow("expanded, upper-case tag") << "tag_expanded" << with() << "<E>X</e>";
        QTest::newRow("condensed") << "tag_condensed" << with() << "<c>X</C>";
        // </fn> returns to the normal font after several modes were switched on.
        QTest::newRow("combined then normal font")
            << "tags_combined" << with() << "<n><e>A</fn>\n<c><n>B</FN>";
        QTest::newRow("cuts") << "tags_cut" << with() << "A</corte_total>\nB</CORTE_PARCIAL>";
        QTest::newRow("alignment") << "tags_align" << with() << "<ce>T</ce>\n<AD>R</ad>\n</ae>L";
        // Every \r is dropped, so "\r\n" lines print the same as "\n" lines.
        QTest::newRow("spacing, feed and cut, CR dropped")
            << "job_spacing_feed_cut" << with([](EscPosSettings &s) {
                   s.lineSpacing = 30;
                   s.linesFed = 5;
                   s.cutPaper = true;
               })
            << "A\r\n\r\nB\r\n";

        const QString accents = QStringLiteral("çãÃõ€");
        // Each supported code page has its own golden file, named cp437, cp850 and so on.
        for (int cp : {437, 850, 860, 1252})
            QTest::addRow("code page %d", cp)
                << QStringLiteral("cp%1").arg(cp)
                << with([cp](EscPosSettings &s) { s.codePage = cp; }) << accents;
        // 1251 has no golden file of its own and must match the 850 output byte for byte.
        QTest::newRow("unknown code page prints as 850")
            << "cp850" << with([](EscPosSettings &s) { s.codePage = 1251; }) << accents;

        const QString tagged = QStringLiteral("<n>A</N> <x>");
        QTest::newRow("tags translated") << "mode_translate" << with() << tagged;
        QTest::newRow("tags ignored")
            << "mode_ignore" << with([](EscPosSettings &s) { s.ignoreTags = true; }) << tagged;
        // With both flags set, the output must equal the ignore-mode golden file, so ignoreTags
        // takes priority.
        QTest::newRow("ignore wins over translate") << "mode_ignore" << with([](EscPosSettings &s) {
            s.ignoreTags = true;
            s.translateTags = true;
        }) << tagged;
        // With translation off and ignoring off, tags are printed as their own characters.
        QTest::newRow("tags as text")
            << "mode_text" << with([](EscPosSettings &s) { s.translateTags = false; }) << tagged;

        QTest::newRow("EAN-13, defaults") << "ean13" << with() << "<EAN13>789012345678</ean13>";
        QTest::newRow("EAN-8") << "ean8" << with() << "<ean8>1234567</ean8>";
        QTest::newRow("Code 128, height, width and HRI")
            << "code128" << with([](EscPosSettings &s) {
                   s.barcode.width = 3;
                   s.barcode.height = 100;
                   s.barcode.hri = true;
               })
            << "<code128>ABC-12</code128>";
        QTest::newRow("QR code, defaults")
            << "qrcode" << with() << "<qrcode>https://x.y/1</QRCODE>";
        QTest::newRow("stored logo") << "logo" << with() << "</logo>";
    }
    void matchesGoldenBytes()
    {
        QFETCH(QString, golden);
        QFETCH(EscPosSettings, settings);
        QFETCH(QString, text);
        const QByteArray expected =
            readAll(QStringLiteral(TEST_FIXTURES_DIR "/escpos/%1.bin").arg(golden));
        // Without this, a missing fixture would yield an empty expected value and the failure
        // would not point at the file.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(hex(printToFile(settings, text)), hex(expected));
    }

    // A tag that is not whole, or not ours, is text; nothing is lost around it.
    void halfTagsPrintAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("unknown word") << "<b>x" << QByteArray("<b>x\n");
        QTest::newRow("no closing bracket") << "a <n b" << QByteArray("a <n b\n");
        // The first "<" cannot start a tag because another "<" follows, so it prints as text and
        // the second opens a real bold tag.
        QTest::newRow("bracket before tag") << "<<n>" << QByteArray("<\x1b\x45\x01\n");
        QTest::newRow("bar code without end") << "<ean13>123" << QByteArray("<ean13>123\n");
        QTest::newRow("look-alike of a bar code tag")
            << "<xean13>1</xean13>" << QByteArray("<xean13>1</xean13>\n");
        // A closing bar code tag with no opening one is dropped, and the text on both sides joins
        // up.
        QTest::newRow("lone end of bar code") << "1</ean13>2" << QByteArray("12\n");
        // A character the code page cannot show prints as "?".
        QTest::newRow("missing character") << "✓ ok" << QByteArray("? ok\n");
    }
    void halfTagsPrintAsText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, line);
        QCOMPARE(hex(EscPosEncoder(EscPosSettings()).line(text)), hex(line));
    }

    // A value marked literal prints as the text it holds in every tag mode: its tags are
    // not obeyed, its control characters print as blanks, the tags around it still work.
    void literalValuesPrintAsText_data()
    {
        QTest::addColumn<int>("mode"); // 0 translate, 1 ignore, 2 text
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("cut inside bold") << 0 << "<n>"
                                         << "A</corte_total>B"
                                         << "</n>"
                                         << QByteArray("\x1b\x45\x01"
                                                       "A</corte_total>B\x1b\x45\x00\n",
                                                       23);
        QTest::newRow("bar code") << 0 << ""
                                  << "<ean13>1</ean13>"
                                  << "" << QByteArray("<ean13>1</ean13>\n");
        QTest::newRow("a tag the value would complete") << 0 << "<"
                                                        << "n>x"
                                                        << "" << QByteArray("<n>x\n");
        QTest::newRow("control bytes") << 0 << ""
                                       << QStringLiteral("A\x1b"
                                                         "d\x05\tB\r\nC\x7f")
                                       << "" << QByteArray("A d  B  C \n");
        QTest::newRow("tags ignored") << 1 << "<n>"
                                      << "<n>x</n>"
                                      << "</n>" << QByteArray("<n>x</n>\n");
        QTest::newRow("tags as text") << 2 << ""
                                      << "<n>x"
                                      << "" << QByteArray("<n>x\n");
    }
    void literalValuesPrintAsText()
    {
        QFETCH(int, mode);
        QFETCH(QString, before);
        QFETCH(QString, value);
        QFETCH(QString, after);
        QFETCH(QByteArray, line);
        EscPosSettings s;
        // The mode column maps to the two flags: 0 translates, 1 ignores, and 2 clears both so
        // tags print as text.
        s.ignoreTags = mode == 1;
        s.translateTags = mode == 0;
        const QString literal = EscPosEncoder::literal(value);
        // literal marks characters without adding any, so its length equals the value's.
        QCOMPARE(literal.size(), value.size());
        QCOMPARE(hex(EscPosEncoder(s).line(before + literal + after)), hex(line));
    }

    // Data between a layout's own bar code tags holds the value's "<" as it was.
    void literalValueInsideDataTags()
    {
        const EscPosEncoder encoder{EscPosSettings()};
        const QString value = QStringLiteral("a<b>c");
        // plain undoes literal and recovers the original value.
        QCOMPARE(EscPosEncoder::plain(EscPosEncoder::literal(value)), value);
        // A marked value placed between the layout's own bar code tags must encode exactly like
        // the unmarked value.
        QCOMPARE(encoder.line(QStringLiteral("<qrcode>") + EscPosEncoder::literal(value) +
                              QStringLiteral("</qrcode>")),
                 encoder.line(QStringLiteral("<qrcode>a<b>c</qrcode>")));
        QCOMPARE(encoder.line(QStringLiteral("<code128>") + EscPosEncoder::literal(value) +
                              QStringLiteral("</code128>")),
                 encoder.line(QStringLiteral("<code128>a<b>c</code128>")));
    }

    // Printers take alignment and cuts only at the start of a line.
    void startOfLineTags_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("line");
        // The length is given because the bytes contain a NUL.
        QTest::newRow("cut alone on its line")
            << false << "</corte_total>" << QByteArray("\x1dV\x00\n", 4);
        // Only mode tags come before the alignment tag, so it still counts as start of line and
        // its bytes follow the bold bytes.
        QTest::newRow("only modes before it") << false << "<n></ce>X"
                                              << QByteArray("\x1b"
                                                            "E\x01\x1b"
                                                            "a\x00X\n",
                                                            8);
        // The bar code ends its line, and the alignment reset and the cut follow on the next line
        // in the order written.
        QTest::newRow("after a bar code, end and cut in order")
            << false << "<ce><ean8>1234567</ean8></ce></corte_parcial>"
            << QByteArray("\x1b"
                          "a\x01\x1dH\x00\x1dkD\x07"
                          "1234567\n\x1b"
                          "a\x00\x1dV\x01",
                          24);
        // With tags ignored, only the text and the line end remain.
        QTest::newRow("ignored") << true << "<ce>X</ce>" << QByteArray("X\n");
    }
    void startOfLineTags()
    {
        QFETCH(bool, ignore);
        QFETCH(QString, text);
        QFETCH(QByteArray, line);
        EscPosSettings s;
        s.ignoreTags = ignore;
        QCOMPARE(hex(EscPosEncoder(s).line(text)), hex(line));
    }

    // "{" selects a code set in Code 128 data, so a "{" of the text goes doubled.
    void code128DoublesBraces()
    {
        const EscPosEncoder encoder{EscPosSettings()};
        // "a{b" becomes six data bytes, "{Ba{{b": the two-byte code-set prefix the encoder adds,
        // then the text with its brace doubled, and the length byte counts all six.
        QCOMPARE(encoder.line(QStringLiteral("<code128>a{b</code128>")),
                 QByteArray("\x1dH\x00\x1dkI\x06{Ba{{b\n", 14));
        // Text that itself begins with "{B" has its brace doubled, so it cannot be read as a
        // selector.
        QCOMPARE(encoder.line(QStringLiteral("<code128>{B1</code128>")),
                 QByteArray("\x1dH\x00\x1dkI\x06{B{{B1\n", 14));
        // At the 255-byte limit a pair is not cut apart.
        const QByteArray cut = encoder.line(
            QStringLiteral("<code128>%1{</code128>").arg(QString(252, QLatin1Char('x'))));
        // Index 6 holds the length byte after the six header bytes; the prefix plus 252 letters
        // plus the doubled brace would be 256, so the pair is dropped whole and the length is 2 +
        // 252 = 254.
        QCOMPARE(int(uchar(cut.at(6))), 254);
        QVERIFY(cut.endsWith(QByteArray(252, 'x') + '\n'));
    }

    // EAN data of the wrong size or with letters is refused, never printed half right.
    void eanRefusesBadData_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("EAN-13 too short") << "<ean13>78901234567</ean13>";
        QTest::newRow("EAN-13 too long") << "<ean13>78901234567890</ean13>";
        QTest::newRow("EAN-13 letter") << "<ean13>78901234567X</ean13>";
        QTest::newRow("EAN-13 blank") << "<ean13> 789012345678</ean13>";
        QTest::newRow("EAN-8 too short") << "<ean8>123456</ean8>";
        QTest::newRow("EAN-8 too long") << "<ean8>123456789</ean8>";
        QTest::newRow("EAN-8 empty") << "<ean8></ean8>";
    }
    void eanRefusesBadData()
    {
        QFETCH(QString, text);
        // Each case gets its own output and log file through the shared counter.
        const QString path = dir.filePath(QStringLiteral("ean%1.bin").arg(++count));
        const QString log = path + QStringLiteral(".log");
        EscPosSettings s;
        s.port = QStringLiteral("FILE:") + path;
        s.logFile = log;
        try {
            // The valid "antes" line comes first, yet the whole job is refused, so the later check
            // that no file exists proves no earlier line was sent.
            EscPosPrinter(s).print(QStringLiteral("antes\n") + text);
            QFAIL("printed");
        } catch (const EscPosError &e) {
            QVERIFY2(e.cause().contains(QStringLiteral("dígitos")), qPrintable(e.message()));
            // The printer label appears only once in the message, even though the error comes from
            // the encoder and passes through the printer.
            QCOMPARE(e.message().count(QStringLiteral("Impressora")), 1);
        }
        QVERIFY(!QFile::exists(path)); // nothing sent
        QVERIFY(readAll(log).contains("ERRO"));
        // The right sizes, with and without the check digit, print.
        for (const char *ok : {"<ean13>7890123456789</ean13>", "<ean8>12345670</ean8>"})
            QVERIFY(EscPosEncoder(s).line(QString::fromLatin1(ok)).contains("\x1dk"));
    }

    // Transliteration must not depend on the locale the program was started under.
    void codePageIgnoresProcessLocale()
    {
        const QByteArray underUtf8 = EscPosEncoder(with([](EscPosSettings &s) {
                                         s.codePage = 437;
                                     })).line(QStringLiteral("ã"));
        // The result of setlocale is copied at once, because the pointer it returns may be
        // overwritten by the next call.
        const char *previous = setlocale(LC_ALL, nullptr);
        const QByteArray saved(previous ? previous : "C");
        setlocale(LC_ALL, "C");
        const QByteArray underC = EscPosEncoder(with([](EscPosSettings &s) {
                                      s.codePage = 437;
                                  })).line(QStringLiteral("ã"));
        setlocale(LC_ALL, saved.constData());
        // Under 437, "ã" must print as a plain "a".
        QCOMPARE(underC, QByteArray("a\n"));
        QCOMPARE(underUtf8, underC);
    }

    void sendsChunksOfBufferedLines()
    {
        const EscPosEncoder encoder(with([](EscPosSettings &s) {
            s.linesBuffered = 2;
            s.linesFed = 3;
        }));
        // Five lines with two per chunk give three chunks; the first also carries the job's
        // opening bytes, and the last line gets its "\n" even without one in the text.
        const QList<QByteArray> chunks = encoder.job(QStringLiteral("1\n2\n3\n4\n5"));
        QCOMPARE(chunks.size(), 3);
        QCOMPARE(chunks[0], QByteArray("\x1b@\x1bt\x02"
                                       "1\n2\n"));
        QCOMPARE(chunks[1], QByteArray("3\n4\n"));
        // Only the last chunk carries the line feed for linesFed, after the final line.
        QCOMPARE(chunks[2], QByteArray("5\n\x1b\x64\x03"));
        // Unbuffered, the same bytes go in one piece.
        QCOMPARE(EscPosEncoder(EscPosSettings()).job(QStringLiteral("1\n2\n3\n4\n5")).size(), 1);
    }

    void appendsJobsAndLogsOneLinePerJob()
    {
        const QString path = dir.filePath(QStringLiteral("append.bin"));
        const QString log = dir.filePath(QStringLiteral("impressora.log"));
        EscPosSettings s;
        // The port prefix is accepted in lower case too.
        s.port = QStringLiteral("file:") + path;
        s.logFile = log;
        // 999 is not a known page, yet the job bytes match the default's selection bytes, while
        // the log still records 999.
        s.codePage = 999;
        EscPosPrinter printer(s);
        printer.print(QStringLiteral("A"));
        printer.print(QStringLiteral("B"));
        // Both jobs are appended to one file; each is 7 bytes: 5 opening bytes, the letter and
        // "\n".
        QCOMPARE(readAll(path), QByteArray("\x1b@\x1bt\x02"
                                           "A\n\x1b@\x1bt\x02"
                                           "B\n"));

        // The folder "nada" does not exist, so opening the output fails and print throws.
        s.port = QStringLiteral("FILE:") + dir.filePath(QStringLiteral("nada/x.bin"));
        printer.setSettings(s);
        QVERIFY_THROWS_EXCEPTION(EscPosError, printer.print(QStringLiteral("C")));

        // One log line per job: two successes and then the failure naming the path it could not
        // open.
        const QList<QByteArray> lines = readAll(log).trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains("7 bytes OK") && lines[0].contains("999"), lines[0]);
        QVERIFY2(lines[2].contains("ERRO") && lines[2].contains("nada/x.bin"), lines[2]);
    }
};

QTEST_GUILESS_MAIN(TestEscPos)
#include "tst_escpos.moc"
