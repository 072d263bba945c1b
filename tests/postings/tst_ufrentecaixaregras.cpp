/*
 * Checks the cash front's calculations without widgets. CalcularTicket and CalcularCotacaoMedia
 * are run over tables of inputs and expected results. GravarPrecoFechamento is run against a
 * database with no parameters row, to show the failure is reported and leaves nothing behind.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "postings/ufrentecaixaregras.h"
#include "support/testdatabase.h"

#include <QtTest>

// The rules of the cash front without a screen: ticket amounts and the average quote.
class TestUfrentecaixaregras : public QObject
{
    Q_OBJECT

private slots:
    void ticket_data()
    {
        QTest::addColumn<double>("bruto");
        QTest::addColumn<double>("grama");
        QTest::addColumn<double>("mil");
        QTest::addColumn<double>("teor");
        QTest::addColumn<double>("fino");
        QTest::addColumn<double>("total");
        // Purity is gram price over thousandth price times 100 (270 / 300 gives 90). Fine is gross
        // times purity / 100 (9). The amount is gross times gram price (2700).
        QTest::newRow("10 / 270 / 300") << 10.0 << 270.0 << 300.0 << 90.0 << 9.0 << 2700.0;
        // Purity keeps four decimals and the fine follows it; the amount to pay two.
        QTest::newRow("repeating purity")
            << 3.5 << 250.0 << 300.0 << 83.3333 << 2.9167 << 875.0;
        // Any zero or negative input gives zeros throughout, not a partial result.
        QTest::newRow("gross 0") << 0.0 << 270.0 << 300.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("price 0") << 10.0 << 0.0 << 300.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("thousandth 0") << 10.0 << 270.0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative") << 10.0 << -270.0 << 300.0 << 0.0 << 0.0 << 0.0;
    }
    void ticket()
    {
        QFETCH(double, bruto);
        QFETCH(double, grama);
        QFETCH(double, mil);
        QFETCH(double, teor);
        QFETCH(double, fino);
        QFETCH(double, total);
        const ValoresTicket t = CalcularTicket(bruto, grama, mil);
        QCOMPARE(t.teor, teor);
        QCOMPARE(t.fino, fino);
        QCOMPARE(t.totalPagar, total);
        // A ticket counts as valid exactly when its amount to pay is nonzero.
        QCOMPARE(t.valido, total != 0);
    }

    void average_data()
    {
        QTest::addColumn<QList<double>>("entrada"); // balance, previous quote, day value, day quote
        QTest::addColumn<QList<double>>("saida");   // previous qty, day qty, total qty, average
        // Each quantity is value over quote: 3000 / 300 gives 10. The average is the total value
        // over the total quantity.
        QTest::newRow("both") << QList<double>{700, 290, 4550, 305}
                              << QList<double>{700 / 290.0, 4550 / 305.0,
                                               700 / 290.0 + 4550 / 305.0,
                                               5250 / (700 / 290.0 + 4550 / 305.0)};
        QTest::newRow("day only") << QList<double>{0, 0, 3000, 300}
                                  << QList<double>{0, 10, 10, 300};
        QTest::newRow("previous only") << QList<double>{600, 300, 0, 0}
                                       << QList<double>{2, 0, 2, 300};
        // A negative balance brought forward has no quantity; the totals still add it.
        QTest::newRow("negative balance") << QList<double>{-500, 290, 3000, 300}
                                          << QList<double>{0, 10, 10, 250};
        // With no quantity, the average falls back to the day's quote. Failing that, it uses the
        // previous quote, and failing both it is 0.
        QTest::newRow("quote without value") << QList<double>{0, 0, 0, 305}
                                             << QList<double>{0, 0, 0, 305};
        QTest::newRow("previous quote only") << QList<double>{0, 290, 0, 0}
                                             << QList<double>{0, 0, 0, 290};
        QTest::newRow("nothing") << QList<double>{0, 0, 0, 0} << QList<double>{0, 0, 0, 0};
    }
    void average()
    {
        QFETCH(QList<double>, entrada);
        QFETCH(QList<double>, saida);
        const CotacaoMedia m =
            CalcularCotacaoMedia(entrada[0], entrada[1], entrada[2], entrada[3]);
        QCOMPARE(m.quantidadeAnterior, saida[0]);
        QCOMPARE(m.quantidadeAtual, saida[1]);
        QCOMPARE(m.qtdTotal, saida[2]);
        QCOMPARE(m.media, saida[3]);
        QCOMPARE(m.saldoTotal, entrada[0] + entrada[2]);
    }

    // Without a parameters row nothing is stored or audited, and the caller hears of it.
    void storingWithoutParameters()
    {
        // No preparar call here, so no parameters row exists.
        TestDatabase db;
        CodEmpresa = "1";
        DM->AbrirEmpresa("1");
        // The failure reaches the caller as a DatabaseError, no row or audit is written, and the
        // transaction is closed.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, GravarPrecoFechamento(300));
        QCOMPARE(db.count("PARAMETROS"), 0);
        QCOMPARE(db.count("AUDITORIA"), 0);
        QVERIFY(!DM->trans.isActive());
    }
};

QTEST_GUILESS_MAIN(TestUfrentecaixaregras)
#include "tst_ufrentecaixaregras.moc"
