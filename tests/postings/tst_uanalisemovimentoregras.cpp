/*
 * Checks the pure rules behind the analysis movement list. TotaisMovimentoAnalise yields averages
 * and totals over rows, with or without the quotation. TotalPagoAvulso, FinoAvulso and TeorAvulso
 * figure loose gold. MensagemSemCotacao lists the dates without a quotation. The functions that
 * return optional give nothing when an input they divide by is zero, and the totals give nothing
 * for an empty list.
 */
#include "postings/uanalisemovimentoregras.h"

#include <QtTest>
#include <cmath>

// Registers the row list so it can be a QTest data column.
Q_DECLARE_METATYPE(QList<LinhaTotalAnalise>)

class TestUanalisemovimentoregras : public QObject
{
    Q_OBJECT

private slots:
    void totais_data()
    {
        QTest::addColumn<QList<LinhaTotalAnalise>>("linhas");
        QTest::addColumn<bool>("cotacao");
        // fino médio, teor médio, peso total, total de fino, total pago
        QTest::addColumn<QList<double>>("esperado");
        const LinhaTotalAnalise a{10, 2500, 8, 80, 312.5};
        const LinhaTotalAnalise b{20, 3000, 18, 90, 200};
        QTest::newRow("one row: its own purity and fine")
            << QList<LinhaTotalAnalise>{a} << false << QList<double>{312.5, 80, 10, 8, 2500};
        QTest::newRow("one row, quotation: still its fine weight")
            << QList<LinhaTotalAnalise>{a} << true << QList<double>{312.5, 80, 10, 8, 2500};
        // The averages are ratios of sums, not means of each row's figures: 5500 paid over 26 fine
        // is about 211.54, and 26 fine over 30 weight is 86.67%. They stay the same with the
        // quotation on, where only the total fine changes.
        QTest::newRow("two rows") << QList<LinhaTotalAnalise>{a, b} << false
                                  << QList<double>{5500.0 / 26, 26.0 / 30 * 100, 30, 26, 5500};
        // Each analysis at its own day's price: 2500/312,5 + 3000/200 = 8 + 15.
        QTest::newRow("two prices, quotation")
            << QList<LinhaTotalAnalise>{a, b} << true
            << QList<double>{5500.0 / 26, 26.0 / 30 * 100, 30, 23, 5500};
        const LinhaTotalAnalise zero{};
        // All zeros must give zeros, not NaN or infinity, which the isfinite check catches.
        QTest::newRow("zeros: no division by zero")
            << QList<LinhaTotalAnalise>{zero, zero} << true << QList<double>{0, 0, 0, 0, 0};
        // A row without fine or price still adds its weight and payment, while the averages stay
        // 0.
        QTest::newRow("a row without fine weight or price")
            << QList<LinhaTotalAnalise>{LinhaTotalAnalise{5, 100, 0, 0, 0}, zero} << true
            << QList<double>{0, 0, 5, 0, 100};
    }
    void totais()
    {
        QFETCH(QList<LinhaTotalAnalise>, linhas);
        QFETCH(bool, cotacao);
        QFETCH(QList<double>, esperado);
        const auto t = TotaisMovimentoAnalise(linhas, cotacao);
        QVERIFY(t);
        const QList<double> obtido{t->finoMedio, t->teorMedio, t->pesoTotal, t->totalFino,
                                   t->totalPago};
        for (int i = 0; i < obtido.size(); ++i) {
            // The index in the message tells which of the five figures went wrong.
            QVERIFY2(std::isfinite(obtido[i]), qPrintable(QString::number(i)));
            QVERIFY2(qAbs(obtido[i] - esperado[i]) < 1e-9,
                     qPrintable(QStringLiteral("%1: %2 != %3").arg(i).arg(obtido[i]).arg(
                         esperado[i])));
        }
    }

    // An empty list yields no totals at all.
    void totaisSemLinhas() { QVERIFY(!TotaisMovimentoAnalise({}, true)); }

    void avulso()
    {
        QCOMPARE(TotalPagoAvulso(250, 10), 2500.0);
        // 2500 paid over 300 per thousandth gives 8.333 fine.
        QCOMPARE(QString::number(*FinoAvulso(2500, 300), 'f', 2), QStringLiteral("8.33"));
        QVERIFY(!FinoAvulso(2500, 0));
        QVERIFY(!FinoAvulso(0, 300));
        const IndicesPureza indices;
        // The default indices give 80.86 for 10 dry and 9.4 liquid, the same figure that 2307.454
        // and 2088.143 give in the analysis rules tests.
        QCOMPARE(QString::number(*TeorAvulso(10, 9.4, indices), 'f', 2), QStringLiteral("80.86"));
        // No range check: a weighing far from gold still gives its figure.
        QVERIFY(*TeorAvulso(10, 9.9, indices) > 100);
        QVERIFY(!TeorAvulso(10, 0, indices));
        QVERIFY(!TeorAvulso(0, 9.4, indices));
    }

    void mensagemSemCotacao()
    {
        // Each date appears as dd/MM/yyyy on its own line after the heading.
        QCOMPARE(MensagemSemCotacao({QDate(2026, 3, 9), QDate(2026, 3, 10)}),
                 QStringLiteral("Lançamentos sem cotação\nData: 09/03/2026\nData: 10/03/2026"));
    }
};

QTEST_GUILESS_MAIN(TestUanalisemovimentoregras)
#include "tst_uanalisemovimentoregras.moc"
