/*
 * Checks TypedInput's readers for typed numbers, integers, dates and date-times. Each returns an
 * empty optional for refused text instead of a partly read value. Data rows pair the typed text
 * with whether it is accepted and the value read. Numbers take comma or dot as decimal mark and
 * dots as thousands groups. Dates are day/month/year, with two-digit years placed by a reference
 * year passed in, 2026 here.
 */
#include "platform/text/typedinput.h"

#include <QtTest>
#include <optional>

// What a hurried cashier types, read as a whole value or refused, never half read.
class TestTypedInput : public QObject
{
    Q_OBJECT

private slots:
    // A row with accepted false carries 0.0 as value, which is never compared.
    void numbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("dot as decimal mark") << "3500.50" << true << 3500.5;
        QTest::newRow("comma") << "3500,50" << true << 3500.5;
        // Dots group thousands in threes while the comma is the decimal mark.
        QTest::newRow("as shown") << "3.500,50" << true << 3500.5;
        QTest::newRow("millions grouped") << "1.234.567" << true << 1234567.0;
        QTest::newRow("millions grouped, decimals") << "1.234.567,8" << true << 1234567.8;
        // A single dot with no comma reads as a decimal mark even with three digits after it, so
        // this is 1.234, not 1234.
        QTest::newRow("one dot, no comma") << "1.234" << true << 1.234;
        QTest::newRow("negative") << "-12,5" << true << -12.5;
        QTest::newRow("blanks around") << " 7 " << true << 7.0;
        QTest::newRow("fraction only") << ",5" << true << 0.5;
        // A trailing comma with no fraction digits is accepted as a whole number.
        QTest::newRow("comma at the end") << "5," << true << 5.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        // Once a comma has appeared, a later dot is refused rather than taken as the decimal mark.
        QTest::newRow("dot after comma") << "3,500.50" << false << 0.0;
        // After the first dot every group must have exactly three digits, so "00" is refused.
        QTest::newRow("bad grouping") << "35.00,50" << false << 0.0;
        QTest::newRow("bad grouping without comma") << "3.50.0" << false << 0.0;
        // A letter O in place of a zero refuses the whole value.
        QTest::newRow("letter") << "35OO" << false << 0.0;
        QTest::newRow("blank inside") << "3 500" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("currency sign") << "R$ 10" << false << 0.0;
        QTest::newRow("lone sign") << "-" << false << 0.0;
        QTest::newRow("lone comma") << "," << false << 0.0;
        // A leading minus is accepted but a leading plus is not.
        QTest::newRow("plus sign") << "+5" << false << 0.0;
    }
    void numbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        const std::optional<double> n = TypedInput::number(typed);
        QCOMPARE(n.has_value(), accepted);
        if (accepted)
            QCOMPARE(*n, value);
    }

    void integers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qlonglong>("value");
        QTest::newRow("plain") << "42" << true << 42LL;
        QTest::newRow("grouped") << "1.500.000" << true << 1500000LL;
        // As with numbers, a lone dot is a decimal mark, so this would be 1.5 and is refused; two
        // dots make it grouping.
        QTest::newRow("one dot is a decimal mark") << "1.500" << false << 0LL;
        // Decimals that are all zero are allowed; any nonzero fraction refuses the value.
        QTest::newRow("zero decimals") << "12,00" << true << 12LL;
        QTest::newRow("decimals") << "12,5" << false << 0LL;
        QTest::newRow("dot decimals") << "12.5" << false << 0LL;
        // Refused as an integer even though number reads ",5" as 0.5.
        QTest::newRow("fraction only") << ",0" << false << 0LL;
    }
    void integers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(qlonglong, value);
        const std::optional<qlonglong> n = TypedInput::integer(typed);
        QCOMPARE(n.has_value(), accepted);
        if (accepted)
            QCOMPARE(*n, value);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("typed");
        // An invalid QDate in this column marks a row that must be refused.
        QTest::addColumn<QDate>("value"); // invalid: refused
        QTest::newRow("short day and month") << "1/3/1980" << QDate(1980, 3, 1);
        QTest::newRow("full") << "01/03/1980" << QDate(1980, 3, 1);
        QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);
        // The day is checked against its month, so 31 February is refused, not rolled over into
        // March.
        QTest::newRow("no such day") << "31/02/2020" << QDate();
        QTest::newRow("no leap day") << "29/02/2023" << QDate();
        QTest::newRow("month 13") << "1/13/2020" << QDate();
        // Two-digit years are placed by the reference year 2026 passed in dates().
        QTest::newRow("two-digit year, last century") << "1/3/80" << QDate(1980, 3, 1);
        QTest::newRow("two-digit year, this century") << "15/1/25" << QDate(2025, 1, 15);
        // With reference year 2026 the window runs from 1976 to 2075: 76 gives the earliest year
        // and 75 the latest.
        QTest::newRow("window start") << "1/1/76" << QDate(1976, 1, 1);
        QTest::newRow("window end") << "1/1/75" << QDate(2075, 1, 1);
        // Only two-digit or four-digit years are read.
        QTest::newRow("three-digit year") << "1/3/198" << QDate();
        QTest::newRow("dashes") << "01-03-1980" << QDate();
        QTest::newRow("no year") << "1/3" << QDate();
        QTest::newRow("letters") << "1/mar/1980" << QDate();
        QTest::newRow("trailing text") << "1/3/1980x" << QDate();
    }
    void dates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, value);
        // 2026 is the reference year for the two-digit rows.
        const std::optional<QDate> d = TypedInput::date(typed, 2026);
        QCOMPARE(d.has_value(), value.isValid());
        if (d)
            QCOMPARE(*d, value);
    }

    void dateTimes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("value");
        // With no time part, the time is midnight.
        QTest::newRow("date only") << "1/3/1980" << QDateTime(QDate(1980, 3, 1), QTime(0, 0));
        QTest::newRow("with minutes")
            << "1/3/1980 8:05" << QDateTime(QDate(1980, 3, 1), QTime(8, 5));
        QTest::newRow("with seconds")
            << "01/03/1980 08:05:09" << QDateTime(QDate(1980, 3, 1), QTime(8, 5, 9));
        // Hours run up to 23; 24:00 is refused.
        QTest::newRow("hour 24") << "1/3/1980 24:00" << QDateTime();
        // The date part is checked as in date(), and April has 30 days, so the whole value is
        // refused.
        QTest::newRow("bad date") << "31/4/1980 10:00" << QDateTime();
    }
    void dateTimes()
    {
        QFETCH(QString, typed);
        QFETCH(QDateTime, value);
        const std::optional<QDateTime> d = TypedInput::dateTime(typed, 2026);
        QCOMPARE(d.has_value(), value.isValid());
        if (d)
            QCOMPARE(*d, value);
    }
};

QTEST_GUILESS_MAIN(TestTypedInput)
#include "tst_typedinput.moc"
