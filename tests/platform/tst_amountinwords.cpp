/*
 * Checks AmountInWords::reais, which spells an amount of reais and centavos in Portuguese words,
 * with three tables. The first covers upper-case spelling across the joins of hundreds, thousands,
 * millions, billions and trillions. The second covers rounding of double inputs to whole centavos
 * under the default lower case. The third covers the inputs that must throw std::domain_error
 * instead of returning text.
 */
#include "platform/br/amountinwords.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <stdexcept>

class TestAmountInWords : public QObject
{
    Q_OBJECT

private slots:
    void upperCase_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one centavo") << 0.01 << "UM CENTAVO";
        // One real and one centavo take the singular forms, joined by "E".
        QTest::newRow("one real one centavo") << 1.01 << "UM REAL E UM CENTAVO";
        QTest::newRow("twenty one") << 21.00 << "VINTE E UM REAIS";
        QTest::newRow("cento e um") << 101.10 << "CENTO E UM REAIS E DEZ CENTAVOS";
        // Exactly 100 is "CEM", while 101 at the row above is "CENTO E UM".
        QTest::newRow("cem") << 100.0 << "CEM REAIS";
        // After "MIL", an "E" comes before a round hundred or a number under 100 ("MIL E CEM",
        // "MIL E VINTE"). It does not come before "DUZENTOS E TRINTA...", as the next row shows.
        QTest::newRow("mil e cem") << 1100.00 << "MIL E CEM REAIS";
        QTest::newRow("mil e vinte") << 1020.00 << "MIL E VINTE REAIS";
        QTest::newRow("thousands then hundreds")
            << 1234.56 << "MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS";
        QTest::newRow("quatorze mil") << 14000.0 << "QUATORZE MIL REAIS";
        // A round million or billion takes "DE REAIS". A million with units, at the "milhão and
        // units" row, takes "E UM REAIS" instead.
        QTest::newRow("milhão de reais") << 1000000.50 << "UM MILHÃO DE REAIS E CINQUENTA CENTAVOS";
        QTest::newRow("milhões e quinhentos mil")
            << 2500000.00 << "DOIS MILHÕES E QUINHENTOS MIL REAIS";
        QTest::newRow("milhão and units") << 1000001.0 << "UM MILHÃO E UM REAIS";
        QTest::newRow("bilhões de reais") << 3e9 << "TRÊS BILHÕES DE REAIS";
        QTest::newRow("mixed groups") << 1200300.0 << "UM MILHÃO DUZENTOS MIL E TREZENTOS REAIS";
        QTest::newRow("zero") << 0.0 << "ZERO REAIS";
        // This is fifteen nines, one below 1e15, which the refusal table rejects.
        QTest::newRow("largest")
            << 999999999999999.0
            << "NOVECENTOS E NOVENTA E NOVE TRILHÕES NOVECENTOS E NOVENTA E NOVE BILHÕES "
               "NOVECENTOS E NOVENTA E NOVE MILHÕES NOVECENTOS E NOVENTA E NOVE MIL "
               "NOVECENTOS E NOVENTA E NOVE REAIS";
    }
    void upperCase()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(AmountInWords::reais(amount, AmountInWords::LetterCase::Upper), expected);
    }

    // Amounts come from doubles typed with two decimals; the binary value of 1.005 lies
    // a hair under it and must still read as it was typed.
    void roundsToWholeCentavos_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half up") << 1.005 << "um real e um centavo";
        QTest::newRow("below half") << 2.004 << "dois reais";
        // 0.1 + 0.2 is slightly above 0.3 as a double and still reads as thirty centavos.
        QTest::newRow("sum of doubles") << 0.1 + 0.2 << "trinta centavos";
        // 0.999 rounds to 1.00, so no centavos are spoken.
        QTest::newRow("rounds into reais") << 0.999 << "um real";
        // A negative amount is spelt as its absolute value with "menos" in front.
        QTest::newRow("negative") << -1.5 << "menos um real e cinquenta centavos";
        // Fourteen whole digits keep their centavos, as the figure beside them shows.
        QTest::newRow("fourteen whole digits")
            << 12345678901234.56
            << "doze trilhões trezentos e quarenta e cinco bilhões seiscentos e setenta e oito "
               "milhões novecentos e um mil duzentos e trinta e quatro reais e cinquenta e seis "
               "centavos";
    }
    void roundsToWholeCentavos()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(AmountInWords::reais(amount), expected);
    }

    // Never "zero reais" or a wrong text for what cannot be spelt.
    void refusesWhatItCannotSpell_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("a thousand trillion") << 1e15;
        QTest::newRow("minus a thousand trillion") << -1e15;
        // After rounding to whole centavos this reaches 1e15, one past the largest amount spelt.
        QTest::newRow("rounds up to the limit") << 999999999999999.995;
        QTest::newRow("huge") << 1e300;
        // NaN and both infinities have no centavos to round and are refused like the oversized
        // values.
        QTest::newRow("NaN") << std::nan("");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }
    void refusesWhatItCannotSpell()
    {
        QFETCH(double, amount);
        // Each row must throw std::domain_error; returning any text fails the row.
        QVERIFY_THROWS_EXCEPTION(std::domain_error, AmountInWords::reais(amount));
    }
};

QTEST_GUILESS_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
