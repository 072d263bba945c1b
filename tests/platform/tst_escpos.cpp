#include "platform/escpos/escposencoder.h"
#include "platform/escpos/escposerror.h"
#include "platform/escpos/escposprinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

Q_DECLARE_METATYPE(EscPosSettings)

namespace
{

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
    int count = 0;

    QByteArray printToFile(EscPosSettings settings, const QString &text)
    {
        const QString path = dir.filePath(QStringLiteral("job%1.bin").arg(++count));
        settings.port = QStringLiteral("FILE:") + path;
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
        QTest::newRow("expanded, upper-case tag") << "tag_expanded" << with() << "<E>X</e>";
        QTest::newRow("condensed") << "tag_condensed" << with() << "<c>X</C>";
        QTest::newRow("combined then normal font")
            << "tags_combined" << with() << "<n><e>A</fn>\n<c><n>B</FN>";
        QTest::newRow("cuts") << "tags_cut" << with() << "A</corte_total>\nB</CORTE_PARCIAL>";
        QTest::newRow("alignment") << "tags_align" << with() << "<ce>T</ce>\n<AD>R</ad>\n</ae>L";
        QTest::newRow("spacing, feed and cut, CR dropped")
            << "job_spacing_feed_cut" << with([](EscPosSettings &s) {
                   s.lineSpacing = 30;
                   s.linesFed = 5;
                   s.cutPaper = true;
               })
            << "A\r\n\r\nB\r\n";

        const QString accents = QStringLiteral("çãÃõ€");
        for (int cp : {437, 850, 860, 1252})
            QTest::addRow("code page %d", cp)
                << QStringLiteral("cp%1").arg(cp)
                << with([cp](EscPosSettings &s) { s.codePage = cp; }) << accents;
        QTest::newRow("unknown code page prints as 850")
            << "cp850" << with([](EscPosSettings &s) { s.codePage = 1251; }) << accents;

        const QString tagged = QStringLiteral("<n>A</N> <x>");
        QTest::newRow("tags translated") << "mode_translate" << with() << tagged;
        QTest::newRow("tags ignored")
            << "mode_ignore" << with([](EscPosSettings &s) { s.ignoreTags = true; }) << tagged;
        QTest::newRow("ignore wins over translate") << "mode_ignore" << with([](EscPosSettings &s) {
            s.ignoreTags = true;
            s.translateTags = true;
        }) << tagged;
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
        QTest::newRow("bracket before tag") << "<<n>" << QByteArray("<\x1b\x45\x01\n");
        QTest::newRow("bar code without end") << "<ean13>123" << QByteArray("<ean13>123\n");
        QTest::newRow("look-alike of a bar code tag")
            << "<xean13>1</xean13>" << QByteArray("<xean13>1</xean13>\n");
        QTest::newRow("lone end of bar code") << "1</ean13>2" << QByteArray("12\n");
        QTest::newRow("missing character") << "✓ ok" << QByteArray("? ok\n");
    }
    void halfTagsPrintAsText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, line);
        QCOMPARE(hex(EscPosEncoder(EscPosSettings()).line(text)), hex(line));
    }

    // Transliteration must not depend on the locale the program was started under.
    void codePageIgnoresProcessLocale()
    {
        const QByteArray underUtf8 = EscPosEncoder(with([](EscPosSettings &s) {
                                         s.codePage = 437;
                                     })).line(QStringLiteral("ã"));
        const char *previous = setlocale(LC_ALL, nullptr);
        const QByteArray saved(previous ? previous : "C");
        setlocale(LC_ALL, "C");
        const QByteArray underC = EscPosEncoder(with([](EscPosSettings &s) {
                                      s.codePage = 437;
                                  })).line(QStringLiteral("ã"));
        setlocale(LC_ALL, saved.constData());
        QCOMPARE(underC, QByteArray("a\n"));
        QCOMPARE(underUtf8, underC);
    }

    void sendsChunksOfBufferedLines()
    {
        const EscPosEncoder encoder(with([](EscPosSettings &s) {
            s.linesBuffered = 2;
            s.linesFed = 3;
        }));
        const QList<QByteArray> chunks = encoder.job(QStringLiteral("1\n2\n3\n4\n5"));
        QCOMPARE(chunks.size(), 3);
        QCOMPARE(chunks[0], QByteArray("\x1b@\x1bt\x02"
                                       "1\n2\n"));
        QCOMPARE(chunks[1], QByteArray("3\n4\n"));
        QCOMPARE(chunks[2], QByteArray("5\n\x1b\x64\x03"));
        // Unbuffered, the same bytes go in one piece.
        QCOMPARE(EscPosEncoder(EscPosSettings()).job(QStringLiteral("1\n2\n3\n4\n5")).size(), 1);
    }

    void appendsJobsAndLogsOneLinePerJob()
    {
        const QString path = dir.filePath(QStringLiteral("append.bin"));
        const QString log = dir.filePath(QStringLiteral("impressora.log"));
        EscPosSettings s;
        s.port = QStringLiteral("file:") + path;
        s.logFile = log;
        s.codePage = 999;
        EscPosPrinter printer(s);
        printer.print(QStringLiteral("A"));
        printer.print(QStringLiteral("B"));
        QCOMPARE(readAll(path), QByteArray("\x1b@\x1bt\x02"
                                           "A\n\x1b@\x1bt\x02"
                                           "B\n"));

        s.port = QStringLiteral("FILE:") + dir.filePath(QStringLiteral("nada/x.bin"));
        printer.setSettings(s);
        QVERIFY_THROWS_EXCEPTION(EscPosError, printer.print(QStringLiteral("C")));

        const QList<QByteArray> lines = readAll(log).trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains("7 bytes OK") && lines[0].contains("999"), lines[0]);
        QVERIFY2(lines[2].contains("ERRO") && lines[2].contains("nada/x.bin"), lines[2]);
    }
};

QTEST_GUILESS_MAIN(TestEscPos)
#include "tst_escpos.moc"
