#include "platform/text/numbermask.h"

#include <QtTest>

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
        QTest::newRow("dot as decimal mark") << "3500.50" << true << 3500.5;
        QTest::newRow("comma") << "3500,50" << true << 3500.5;
        QTest::newRow("as shown") << "3.500,50" << true << 3500.5;
        QTest::newRow("millions grouped") << "1.234.567" << true << 1234567.0;
        QTest::newRow("millions grouped, decimals") << "1.234.567,8" << true << 1234567.8;
        QTest::newRow("one dot, no comma") << "1.234" << true << 1.234;
        QTest::newRow("negative") << "-12,5" << true << -12.5;
        QTest::newRow("currency and blanks") << " R$ 3.500,50 " << true << 3500.5;
        QTest::newRow("fraction only") << ",5" << true << 0.5;
        QTest::newRow("comma at the end") << "5," << true << 5.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("dot after comma") << "3,500.50" << false << 0.0;
        QTest::newRow("bad grouping") << "35.00,50" << false << 0.0;
        QTest::newRow("bad grouping without comma") << "3.50.0" << false << 0.0;
        QTest::newRow("letter") << "35OO" << false << 0.0;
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
        bool ok = !accepted;
        const double n = NumberMask::parse(typed, &ok);
        QCOMPARE(ok, accepted);
        QCOMPARE(n, accepted ? value : 0.0);
    }
};

QTEST_GUILESS_MAIN(TestNumberMask)
#include "tst_numbermask.moc"
