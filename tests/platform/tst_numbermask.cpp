/*
 * Checks NumberMask against data-driven cases. parse reads typed figures in Brazilian style, or
 * refuses them and returns 0.0. format renders a value through a mask. digitCount and fitsDigits
 * bound a figure to fifteen digits. decimals reads the places a mask shows, and readPasted sorts
 * pasted text into outcomes. Each `_data` slot builds rows whose named columns the slot of the
 * same name fetches, and QtTest runs the body once per row.
 */
#include "platform/text/numbermask.h"

#include <QtTest>
#include <cmath>

// Typed numbers, as a hurried cashier types them: read whole or refused, never half read.
class TestNumberMask : public QObject
{
    Q_OBJECT

private slots:
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        // A single point with two digits after it cannot be a thousands group, so it reads as the
        // decimal mark.
        QTest::newRow("dot as decimal mark") << "3500.50" << true << 3500.5;
        QTest::newRow("comma") << "3500,50" << true << 3500.5;
        // Points group thousands and the comma marks decimals, which is how the masks print
        // figures.
        QTest::newRow("as shown") << "3.500,50" << true << 3500.5;
        // Several points, each followed by exactly three digits, all group thousands, so 1.234.567
        // is one million and more.
        QTest::newRow("millions grouped") << "1.234.567" << true << 1234567.0;
        QTest::newRow("millions grouped, decimals") << "1.234.567,8" << true << 1234567.8;
        // In Brazil a point before exactly three digits groups thousands.
        QTest::newRow("one dot, no comma") << "1.234" << true << 1234.0;
        QTest::newRow("thousands typed") << "2.500" << true << 2500.0;
        QTest::newRow("money copied") << "R$ 3.500" << true << 3500.0;
        QTest::newRow("negative money copied") << "-R$ 1.000" << true << -1000.0;
        // A point followed by one digit, or by four, cannot group thousands, so the point is the
        // decimal mark.
        QTest::newRow("a point before one digit") << "1.5" << true << 1.5;
        QTest::newRow("a point before four digits") << "12.3456" << true << 12.3456;
        // When the whole part is a lone zero or absent, "500" cannot be a thousands group, so the
        // point is taken as the decimal mark.
        QTest::newRow("a zero leads no group") << "0.500" << true << 0.5;
        QTest::newRow("no whole part leads no group") << ".500" << true << 0.5;
        // Four whole digits cannot stand before a thousands group, and three digits after a point
        // could be a group. The text is refused rather than guessed.
        QTest::newRow("thousands or decimals") << "1234.567" << false << 0.0;
        // A leading zero may not start a grouped figure, so the text is refused.
        QTest::newRow("a zero before a group") << "01.500" << false << 0.0;
        QTest::newRow("negative") << "-12,5" << true << -12.5;
        QTest::newRow("currency and blanks") << " R$ 3.500,50 " << true << 3500.5;
        QTest::newRow("fraction only") << ",5" << true << 0.5;
        // A trailing comma with nothing after it reads as the whole number.
        QTest::newRow("comma at the end") << "5," << true << 5.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        // A point after the decimal comma is the English order, and it is refused.
        QTest::newRow("dot after comma") << "3,500.50" << false << 0.0;
        // The group after the first point has only two digits, so the grouping is broken and the
        // text is refused.
        QTest::newRow("bad grouping") << "35.00,50" << false << 0.0;
        QTest::newRow("bad grouping without comma") << "3.50.0" << false << 0.0;
        QTest::newRow("letter") << "35OO" << false << 0.0;
        // Exponents and words such as "inf" are refused, so no typed text can become a huge or
        // infinite value.
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("lone sign") << "-" << false << 0.0;
        QTest::newRow("lone comma") << "," << false << 0.0;
    }
    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        // `ok` starts at the opposite of the expected answer, so a parse that never writes `ok`
        // fails the first comparison.
        bool ok = !accepted;
        const double n = NumberMask::parse(typed, &ok);
        QCOMPARE(ok, accepted);
        // A refused text must also return exactly 0.0, not a partial value.
        QCOMPARE(n, accepted ? value : 0.0);
    }

    // Amounts keep their exact cents however many whole digits they have; smaller values
    // still round on their 15 significant digits (1.005 is the 1.005 typed).
    void shownWithTheirCents_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fourteen whole digits")
            << "#,##0.00" << 12345678901234.56 << "12.345.678.901.234,56";
        QTest::newRow("a sum of fourteen")
            << "#,##0.00" << 13580346791925.89 << "13.580.346.791.925,89";
        QTest::newRow("fifteen whole digits")
            << "#,##0.00" << 123456789012345.67 << "123.456.789.012.345,67";
        // Two mask sections split by a semicolon. The second is used for negatives and carries its
        // own minus sign before the currency.
        QTest::newRow("negative") << "R$ ,0.00;-R$ ,0.00" << -12345678901234.56
                                  << "-R$ 12.345.678.901.234,56";
        QTest::newRow("half typed") << "#,##0.00" << 1.005 << "1,01";
        QTest::newRow("half of a big one")
            << "#,##0.00" << 1234567890123.455 << "1.234.567.890.123,46";
        // 0.1 + 0.2 is held as 0.30000000000000004. Rounding to 15 significant digits drops the
        // noise and leaves 0,3.
        QTest::newRow("noise of a sum") << "0.###############" << 0.1 + 0.2 << "0,3";
        QTest::newRow("noise of a product")
            << "0.###############" << 242.59128000000101 << "242,591280000001";
        QTest::newRow("plain big")
            << "0.###############" << 12345678901234.56 << "12345678901234,56";
        // Four decimals shown: no made-up zero where the value holds a digit.
        QTest::newRow("four decimals, big")
            << " ,0.0000;- ,0.0000" << 123456789012.3456 << " 123.456.789.012,3456";
        QTest::newRow("four decimals, held")
            << " ,0.0000;- ,0.0000" << 12345678901.2345 << " 12.345.678.901,2345";
    }
    void shownWithTheirCents()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(NumberMask::format(mask, value), shown);
        // For two-place masks above a trillion, rounding the value to cents must equal reading the
        // shown text back. This proves the printed cents are the cents held.
        if (mask.endsWith(QLatin1String("0.00")) && std::fabs(value) > 1e12)
            QCOMPARE(NumberMask::round(value, 2), NumberMask::parse(shown));
    }

    // One bound for the digits a figure holds, counted as a field shows it: whole digits,
    // then the decimals typed or the places shown, whichever are more.
    void digitsOfTypedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("digits");
        // 3 whole digits, plus the 2 places shown because none are typed, gives 5.
        QTest::newRow("small") << "300" << 2 << 5;
        QTest::newRow("fifteen digits") << "123.456.789.012,345" << 0 << 15;
        // 13 whole digits plus 2 decimals gives 15, the bound itself, so the figure still fits.
        QTest::newRow("fifteen with cents shown") << "1234567890123,45" << 2 << 15;
        // 14 whole digits plus 2 cents gives 16, one past the bound.
        QTest::newRow("fourteen whole digits and cents") << "12.345.678.901.234,56" << 2 << 16;
        QTest::newRow("sixteen digits") << "1234567890123456" << 0 << 16;
        // 4 whole digits plus 12 typed decimals, which is more than the 2 places shown, gives 16.
        QTest::newRow("sixteen with decimals") << "1234,567890123456" << 2 << 16;
        QTest::newRow("twelve whole digits, four decimals") << "123456789012" << 4 << 16;
        QTest::newRow("eleven whole digits, four decimals") << "12345678901" << 4 << 15;
        // 1 whole digit plus 17 typed decimals gives 18.
        QTest::newRow("a long decimal") << "1,00000000000000001" << 2 << 18;
        // Trailing zeros of the decimals are not counted: 1 whole digit plus max(1 typed, 2 shown)
        // gives 3.
        QTest::newRow("zeros after the last digit") << "1,500000000000000000000" << 2 << 3;
        // Zeros in the whole part do count, so twenty zeros after the 1 give 21.
        QTest::newRow("zeros of a round figure") << "100000000000000000000" << 0 << 21;
        QTest::newRow("a half") << "0,5" << 2 << 2;
        QTest::newRow("a tiny one") << "0,000000000000001" << 2 << 1;
        // An unreadable text and an empty text both give -1, which never fits.
        QTest::newRow("no number") << "1.2.3" << 2 << -1;
        QTest::newRow("empty") << "" << 2 << -1;
    }
    void digitsOfTypedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(int, decimals);
        QFETCH(int, digits);
        QCOMPARE(NumberMask::digitCount(typed, decimals), digits);
        // fitsDigits must agree with digitCount: true only when the count is between 0 and 15.
        QCOMPARE(NumberMask::fitsDigits(typed, decimals), digits >= 0 && digits <= 15);
    }

    // What a form asks of a figure it computes, rounded to the places its field shows.
    void computedFiguresFitOrNot_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("fits");
        // 13 whole digits plus 2 places gives 15, the largest that fits.
        QTest::newRow("the largest with cents") << 9999999999999.99 << 2 << true;
        // 1e13 has 14 whole digits, so with cents it needs 16.
        QTest::newRow("one cent more") << 1e13 << 2 << false;
        QTest::newRow("negative") << -9999999999999.99 << 2 << true;
        // Rounded to 2 places, this becomes 10000000000000,00, which is 16 digits.
        QTest::newRow("rounds up past the bound") << 9999999999999.996 << 2 << false;
        QTest::newRow("four decimals") << 99999999999.9999 << 4 << true;
        // Rounded to 4 places, 12 whole digits plus 4 gives 16.
        QTest::newRow("twelve whole digits, four decimals") << 123456789012.346 << 4 << false;
        QTest::newRow("a fraction") << 2.0 / 3.0 << 2 << true;
        // 9.98e16 already has 17 whole digits.
        QTest::newRow("a total of seventeen digits") << 9.98e16 << 2 << false;
        QTest::newRow("no decimals") << 999999999999999.0 << 0 << true;
        // NaN and infinity never fit, whatever the places.
        QTest::newRow("not a number") << std::nan("") << 2 << false;
        QTest::newRow("infinite") << HUGE_VAL << 2 << false;
    }
    void computedFiguresFitOrNot()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, fits);
        QCOMPARE(NumberMask::fitsDigits(value, decimals), fits);
    }

    void decimalsOfMasks()
    {
        QCOMPARE(NumberMask::decimals(QStringLiteral("KG ,0.00;-KG ,0.00")), 2);
        QCOMPARE(NumberMask::decimals(QStringLiteral(" ,0.0000;- ,0.0000")), 4);
        QCOMPARE(NumberMask::decimals(QStringLiteral("#,##0")), 0);
        // Each '#' after the point counts as a place, even though it is optional.
        QCOMPARE(NumberMask::decimals(QStringLiteral("0.###############")), 15);
    }

    void pastedTexts_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("number");
        // Turns the enum into an int so it can sit in an int column and be compared as one.
        const auto n = [](NumberMask::Pasted p) { return int(p); };
        using P = NumberMask::Pasted;
        QTest::newRow("blanks around") << " 300 " << n(P::Number) << "300";
        QTest::newRow("tab and line end") << "\t3.500,50\r\n" << n(P::Number) << "3.500,50";
        QTest::newRow("point as decimal mark") << "3500.50" << n(P::Number) << "3500.50";
        // The currency prefix is dropped, and the number keeps its text as written, without being
        // reformatted.
        QTest::newRow("money as shown") << "R$ 3.500,50" << n(P::Number) << "3.500,50";
        QTest::newRow("negative money") << "-R$ 3,00" << n(P::Number) << "-3,00";
        QTest::newRow("weight as shown") << "kg 2,35" << n(P::Number) << "2,35";
        QTest::newRow("purity as shown") << "% 80,13" << n(P::Number) << "80,13";
        // Blanks between digits are reported apart from other bad text, so the field can say why
        // the paste was refused.
        QTest::newRow("blanks inside") << " 3 00,5 " << n(P::InnerBlanks) << "";
        QTest::newRow("a blank between thousands") << "3 500,50" << n(P::InnerBlanks) << "";
        QTest::newRow("two numbers") << "300\n400" << n(P::InnerBlanks) << "";
        QTest::newRow("only blanks") << " \n " << n(P::Blank) << "";
        QTest::newRow("words") << "trezentos" << n(P::NotANumber) << "";
        QTest::newRow("English grouping") << "3,500.50" << n(P::NotANumber) << "";
        QTest::newRow("exponent") << "3e2" << n(P::NotANumber) << "";
        QTest::newRow("two signs") << "--3" << n(P::NotANumber) << "";
        QTest::newRow("currency inside") << "3R$00" << n(P::NotANumber) << "";
        QTest::newRow("twenty digits") << "12345678901234567890" << n(P::TooManyDigits) << "";
        QTest::newRow("sixteen digits") << "1234,567890123456" << n(P::TooManyDigits) << "";
        QTest::newRow("thousands as money") << "R$ 3.500" << n(P::Number) << "3.500";
        // Surrounding blanks are trimmed before the figure is judged, so this paste is ambiguous
        // for the same reason as in parse.
        QTest::newRow("thousands or decimals") << " 1234.567 " << n(P::Ambiguous) << "";
        QTest::newRow("a date") << "15/12/26" << n(P::NotANumber) << "";
    }
    void pastedTexts()
    {
        QFETCH(QString, pasted);
        QFETCH(int, outcome);
        QFETCH(QString, number);
        QString read;
        // `read` receives the kept number text. In every row whose outcome is not Number it stays
        // empty.
        QCOMPARE(int(NumberMask::readPasted(pasted, &read)), outcome);
        QCOMPARE(read, number);
    }
};

// A core application is enough here, because these checks need no fonts or painting.
QTEST_GUILESS_MAIN(TestNumberMask)
#include "tst_numbermask.moc"
