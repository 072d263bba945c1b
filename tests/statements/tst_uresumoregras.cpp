/*
 * Checks the summary rules on hand-made account groups, with no database: the supplier's profit
 * with ABNT rounding, the supplier walk and its grand totals, the client lines and totals, and the
 * reckoning marks. Each test builds GrupoConta or SaldoConta values directly, passes them to one
 * rule function, and compares the result with worked figures. Unlike the reference walk in the
 * database test, the groups here carry unsigned amounts, and the rule functions apply the debit
 * sign themselves.
 */
#include "statements/uresumoregras.h"

#include <QtTest>

// The summaries' rules on hand-made groups, without a database.
class TestUresumoregras : public QObject
{
    Q_OBJECT

private:
    // Builds a group counting one line; the mark defaults to 0.
    static GrupoConta g(const QString &codigo, const QString &tipo1, const QString &tipo2,
                        double valor, double fino, double bruto = 0, int marca = 0)
    {
        return GrupoConta{codigo, tipo1, tipo2, marca, valor, fino, bruto, 1};
    }

private slots:
    void profitRoundsByAbnt_data()
    {
        QTest::addColumn<double>("creditos");
        QTest::addColumn<double>("debitos");
        QTest::addColumn<double>("lucro");
        // (-87.655 + 100) / 100 * 100 = 12.345, which ends on an exact half, so the even 4 is
        // kept; -87.645 gives 12.355, whose odd 5 rounds up to 12.36.
        QTest::newRow("exact half keeps the even digit") << 100.0 << -87.655 << 12.34;
        QTest::newRow("exact half raises the odd digit") << 100.0 << -87.645 << 12.36;
        QTest::newRow("above the half") << 100.0 << -87.6549 << 12.35;
        QTest::newRow("no debits") << 80.0 << 0.0 << 0.0;
        QTest::newRow("no credits") << 0.0 << -5.0 << 0.0;
        // A loss: (-90 + 80) / 80 * 100 = -12.5.
        QTest::newRow("loss") << 80.0 << -90.0 << -12.5;
    }
    void profitRoundsByAbnt()
    {
        QFETCH(double, creditos);
        QFETCH(double, debitos);
        QFETCH(double, lucro);
        QCOMPARE(LucroFornecedor(creditos, debitos), lucro);
    }

    void supplierWalk()
    {
        // Debit groups are given with positive fino, yet debitos comes out at -70, so the walk
        // signs debits itself; valorFechado is 5000 - 3000 = 2000, and valor is its negation.
        const PessoaResumo conta{"1", "30", "FORNECEDOR A"};
        // Gold in, money paid, gold sent on and money received; lower-case and other
        // letters are not credits or debits of the walk.
        const SaldoFornecedor s = SaldoDeFornecedor(
            conta, {g("30", "C", "O", 0, 80, 100), g("30", "C", "R", 5000, 0),
                    g("30", "D", "O", 0, 70, 0), g("30", "D", "R", 3000, 0),
                    g("30", "c", "R", 111, 11, 11), g("30", "X", "O", 7, 7, 7),
                    g("30", QString(), "O", 9, 9, 9)});
        QCOMPARE(s.codPessoa, "30");
        QCOMPARE(s.nome, "FORNECEDOR A");
        QCOMPARE(s.creditos, 80.0);
        QCOMPARE(s.debitos, -70.0);
        QCOMPARE(s.fino, 10.0);
        QCOMPARE(s.quantidade, 100.0);
        QCOMPARE(s.teor, 80.0);
        QCOMPARE(s.lucro, 12.5);
        QCOMPARE(s.valorFechado, 2000.0);
        QCOMPARE(s.valorGasto, 5000.0);
        QCOMPARE(s.valor, -2000.0);

        // No groups: every figure is zero, with no division.
        const SaldoFornecedor vazio = SaldoDeFornecedor(conta, {});
        QCOMPARE(vazio.quantidade, 0.0);
        QCOMPARE(vazio.teor, 0.0);
        QCOMPARE(vazio.lucro, 0.0);
        QCOMPARE(vazio.valor, 0.0);

        // Credits without debits: no profit; a negative gross: no purity.
        QCOMPARE(SaldoDeFornecedor(conta, {g("30", "C", "O", 0, 9, 10)}).lucro, 0.0);
        QCOMPARE(SaldoDeFornecedor(conta, {g("30", "C", "O", 0, 9, 10)}).teor, 90.0);
        // The debit's gross 5 is negated, so quantidade is 0 - 5 = -5 and purity falls back to 0.
        const SaldoFornecedor negativo =
            SaldoDeFornecedor(conta, {g("30", "C", "O", 0, 4, 0), g("30", "D", "O", 0, 1, 5)});
        QCOMPARE(negativo.quantidade, -5.0);
        QCOMPARE(negativo.teor, 0.0);
    }

    void supplierGrandTotals()
    {
        SaldoFornecedor a;
        a.creditos = 30;
        a.debitos = -20;
        a.quantidade = -40;
        a.valorFechado = 100;
        a.valorGasto = 150;
        a.valor = -100;
        a.lucro = 33.33;
        SaldoFornecedor b;
        b.creditos = 0;
        b.debitos = -5;
        // b adds only -5 of debits, so saldoFino is 30 - 25 = 5.
        const TotaisFornecedores t = TotalizaFornecedores({a, b});
        QCOMPARE(t.creditos, 30.0);
        QCOMPARE(t.debitos, -25.0);
        QCOMPARE(t.saldoFino, 5.0);
        QCOMPARE(t.bruto, -40.0);
        QCOMPARE(t.valorFechado, 100.0);
        QCOMPARE(t.valorGasto, 150.0);
        QCOMPARE(t.valorSaldo, -100.0);
        // A negative gross still gives the average purity; the profit keeps its decimals
        // and is no average of the lines.
        QCOMPARE(t.teorMedio, -75.0);
        QCOMPARE(t.percentualLucro, 5.0 / 30.0 * 100);
        QVERIFY(t.percentualLucro != 16.67);
        // No credits: both ratios are 0.
        QCOMPARE(TotalizaFornecedores({b}).percentualLucro, 0.0);
        QCOMPARE(TotalizaFornecedores({b}).teorMedio, 0.0);
    }

    // Client lines are built from account sums matched by code, and the totals are taken over
    // those lines.
    void clientLinesAndTotals()
    {
        const QList<PessoaResumo> clientes = {{"1", "1", "ANA"}, {"1", "3", "CARLA"},
                                              {"1", "4", "DANIEL"}};
        // Each client's sums by its code; an account of no listed client shows nowhere.
        const QList<SaldoCliente> linhas = SaldosClientes(
            clientes, {SaldoConta{"1", 110, 30, 5, 0, 4}, SaldoConta{"4", 0, 0, 3, 0, 1},
                       SaldoConta{"9", 70, 0, 0, 0, 1}});
        QCOMPARE(linhas.size(), 3);
        QCOMPARE(linhas.at(0).creditoReal, 110.0);
        QCOMPARE(linhas.at(0).creditoFino, 5.0);
        QCOMPARE(linhas.at(0).debitoReal, 30.0);
        QCOMPARE(linhas.at(0).saldoReal(), 80.0);
        QCOMPARE(linhas.at(1).codPessoa, "3"); // no postings: zeros, still listed
        QCOMPARE(linhas.at(1).saldoReal(), 0.0);
        QCOMPARE(linhas.at(1).saldoFino(), 0.0);
        const TotaisClientes t = TotalizaClientes(linhas);
        // saldoReal 80 is 110 - 30, and the gold figures total 5 + 3 = 8.
        QCOMPARE(t.saldoReal, 80.0);
        QCOMPARE(t.saldoFino, 8.0);
        QCOMPARE(t.creditoFino, 8.0);
        // Only the money balance decides what "saldo diferente de 0" shows.
        QVERIFY(SaldoClienteVisivel(linhas.at(0), true));
        // DANIEL has gold but zero money, so the nonzero-balance filter hides him.
        QVERIFY(!SaldoClienteVisivel(linhas.at(2), true));
        QVERIFY(SaldoClienteVisivel(linhas.at(2), false));
    }

    void reckoningMarks()
    {
        // NoPeriodo and ForaDeCliente are bits, so a group can carry both.
        const int periodo = NoPeriodo, fora = ForaDeCliente, ambos = NoPeriodo | ForaDeCliente;
        const QList<GrupoConta> grupos = {
            g("20", "D", "R", 100, 0, 0, ambos), g("20", "C", "R", 40, 0, 0, ambos),
            g("20", "D", "O", 0, 2, 0, ambos),   g("20", "D", "R", 500, 0, 0, fora),
            g("20", "C", "R", 25, 0, 0, periodo), g("0", "C", "R", 7, 0, 0, ambos),
            g("99", "C", "R", 1000, 0, 0, ambos)};
        // ALUGUEL's line takes every period group, the client posting included: -100 + 40 + 25 =
        // -35; LUZ has no groups and shows zeros.
        const QList<SaldoApuracao> linhas =
            LinhasApuracao({{"1", "20", "ALUGUEL"}, {"1", "21", "LUZ"}}, grupos);
        QCOMPARE(linhas.size(), 2);
        QCOMPARE(linhas.at(0).saldoReal, -35.0); // the client posting counts in the line
        QCOMPARE(linhas.at(0).saldoFino, -2.0);
        QCOMPARE(linhas.at(1).saldoReal, 0.0);
        // The totals take accounts 0, 20 and 21 but not 99; credits are 40 + 7 = 47, and the
        // balance spans all dates without the client-only group: -100 + 40 + 7 - 500 = -553.
        const TotaisApuracao t = TotaisDaApuracao({"0", "20", "21"}, grupos);
        QCOMPARE(t.debitoReal, -100.0);
        QCOMPARE(t.creditoReal, 47.0);
        QCOMPARE(t.saldoReal, -553.0); // every date, no client posting
        QCOMPARE(t.debitoFino, -2.0);
        QCOMPARE(t.creditoFino, 0.0);
        QCOMPARE(t.saldoFino, -2.0);
    }
};

QTEST_GUILESS_MAIN(TestUresumoregras)
#include "tst_uresumoregras.moc"
