/*
 * Checks the analysis screen's rules. calculatudo figures purity, fine and price per gram from the
 * weights and the field in focus, and calculatotalapagar gives the total. recalculaAnalise chooses
 * what a change of one field recomputes, and validacaoAnalise reports the first failing field.
 * LinhaAnaliseGravada and ValoresInsereAnalise build the stored row and its bound values.
 * LerIndicesPureza reads the two purity indices and EscalaTelaAnalise scales to the screen width.
 * Figures are compared by perto within a relative tolerance and printed to 12 significant digits
 * when a check fails.
 */
#include "data/ufuncoes.h"
#include "postings/uanaliseregras.h"

#include <QtTest>

// Registered so both enums can be QTest data columns.
Q_DECLARE_METATYPE(CampoAnalise)
Q_DECLARE_METATYPE(OrigemAnalise)

namespace
{

// With these indices, 10 dry and 9.4 liquid give a purity of 80.86376, the figure most rows start
// from.
const IndicesPureza Indices{2307.454, 2088.143};

bool perto(double a, double b)
{
    // The bound is 1e-9 relative to b, but never below 1e-9 absolute, so expected zeros still
    // compare.
    return std::abs(a - b) < 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

class TestUanaliseregras : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test so the text totals keep one format, dots for thousands and a
    // comma for decimals.
    void initTestCase() { FixarLocalidade(); }

    // The screen's computation, then the total, as a field change runs them.
    void calculaETotal_data()
    {
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("l");
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("teorDigitado");
        QTest::addColumn<double>("gramaDigitada");
        QTest::addColumn<CampoAnalise>("foco");
        QTest::addColumn<double>("teor");
        QTest::addColumn<double>("fino");
        QTest::addColumn<double>("grama");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("pagar");
        const auto outro = CampoAnalise::Outro, grama = CampoAnalise::Grama,
                   teor = CampoAnalise::Teor;
        // Price per gram is Ouro Mil × purity / 100 = 300 × 0.8086376 = 242.59128, fine is 10 ×
        // 0.8086376, and the total is 242.59128 × 10 real.
        QTest::newRow("weighed in liquid")
            << 10.0 << 9.4 << 300.0 << 10.0 << 0.0 << 0.0 << outro << 80.86376 << 8.086376
            << 242.59128 << 2425.9128 << "2.425,91";
        // Typed price over Ouro Mil gives the purity: 250 / 300 × 100 = 83.33, and fine is 8.33.
        QTest::newRow("loose, price per gram typed")
            << 10.0 << 0.0 << 300.0 << 10.0 << 0.0 << 250.0 << grama << 250.0 / 3 << 25.0 / 3
            << 250.0 << 2500.0 << "2.500,00";
        // Typed purity gives the price: 300 × 90 / 100 = 270, then 270 × 10 = 2700.
        QTest::newRow("loose, purity typed") << 10.0 << 0.0 << 300.0 << 10.0 << 90.0 << 0.0
                                             << teor << 90.0 << 9.0 << 270.0 << 2700.0
                                             << "2.700,00";
        QTest::newRow("loose, price per gram 0") << 10.0 << 0.0 << 300.0 << 10.0 << 0.0 << 0.0
                                                 << grama << 0.0 << 0.0 << 0.0 << 0.0 << "0,00";
        QTest::newRow("loose, purity 0") << 10.0 << 0.0 << 300.0 << 10.0 << 0.0 << 0.0 << teor
                                         << 0.0 << 0.0 << 0.0 << 0.0 << "0,00";
        // Without a dry weight nothing follows, even with a liquid weight given.
        QTest::newRow("no dry weight") << 0.0 << 9.4 << 300.0 << 10.0 << 0.0 << 0.0 << outro
                                       << 0.0 << 0.0 << 0.0 << 0.0 << "0,00";
        // Without a price per thousandth no purity follows from the price (not infinity).
        QTest::newRow("price per gram, no Ouro Mil") << 10.0 << 0.0 << 0.0 << 10.0 << 0.0
                                                     << 250.0 << grama << 0.0 << 0.0 << 250.0
                                                     << 2500.0 << "2.500,00";
        // A bought weight below the dry weight: the total follows the weight bought.
        QTest::newRow("real below dry") << 10.0 << 9.4 << 300.0 << 8.0 << 0.0 << 0.0 << outro
                                        << 80.86376 << 8.086376 << 242.59128 << 1940.73024
                                        << "1.940,73";
    }
    void calculaETotal()
    {
        QFETCH(double, s);
        QFETCH(double, l);
        QFETCH(double, m);
        QFETCH(double, r);
        QFETCH(double, teorDigitado);
        QFETCH(double, gramaDigitada);
        QFETCH(CampoAnalise, foco);
        ValoresAnalise v;
        v.pesoSolido = s;
        v.pesoLiquido = l;
        v.ouroMil = m;
        v.pesoReal = r;
        v.teor = teorDigitado;
        v.grama = gramaDigitada;
        // The stale 999 must be replaced by the computed total.
        v.total = 999; // what an earlier computation left
        QFETCH(double, teor);
        QFETCH(double, fino);
        QFETCH(double, grama);
        QFETCH(double, total);
        QFETCH(QString, pagar);
        // Warning is on, and each row stays inside the purity range.
        const CalculoAnalise c = calculatudo(v, foco, Indices, true);
        QVERIFY(!c.foraDaFaixa);
        ValoresAnalise res = c.valores;
        res.total = calculatotalapagar(res);
        const QString obtido = QStringLiteral("T %1 F %2 G %3 total %4")
                                   .arg(res.teor, 0, 'g', 12)
                                   .arg(res.fino, 0, 'g', 12)
                                   .arg(res.grama, 0, 'g', 12)
                                   .arg(res.total, 0, 'g', 12);
        QVERIFY2(perto(res.teor, teor) && perto(res.fino, fino) && perto(res.grama, grama) &&
                     perto(res.total, total),
                 qPrintable(obtido));
        // TextoTotalAnalise gives two decimals with grouped thousands.
        QCOMPARE(TextoTotalAnalise(res.total), pagar);
    }

    // Only the weighing's purity is bounded, 30 and 100 included, and only when warning.
    void faixaDoTeor_data()
    {
        QTest::addColumn<double>("indice1");
        QTest::addColumn<double>("indice2");
        QTest::addColumn<double>("l");
        QTest::addColumn<double>("teor");
        QTest::addColumn<bool>("fora");
        // Raising the liquid weight by 0.1 lifts the purity from 80.86 to 103.94, outside the
        // range.
        QTest::newRow("9,4 accepted") << 2307.454 << 2088.143 << 9.4 << 80.86376 << false;
        QTest::newRow("9,5 above 100") << 2307.454 << 2088.143 << 9.5 << 103.9383 << true;
        QTest::newRow("9,1 below 30") << 2307.454 << 2088.143 << 9.1 << 11.64014 << true;
        // With both weights 10 the purity equals indice1 − indice2, so 130 − 100 gives exactly 30
        // and 200 − 100 exactly 100, both accepted.
        QTest::newRow("exactly 30") << 130.0 << 100.0 << 10.0 << 30.0 << false;
        QTest::newRow("exactly 100") << 200.0 << 100.0 << 10.0 << 100.0 << false;
        // Just past either bound, 29.99 or 100.01, is out of range.
        QTest::newRow("29,99") << 129.99 << 100.0 << 10.0 << 29.99 << true;
        QTest::newRow("100,01") << 200.01 << 100.0 << 10.0 << 100.01 << true;
    }
    void faixaDoTeor()
    {
        QFETCH(double, indice1);
        QFETCH(double, indice2);
        QFETCH(double, l);
        QFETCH(double, teor);
        QFETCH(bool, fora);
        ValoresAnalise v;
        v.pesoSolido = 10;
        v.pesoLiquido = l;
        v.ouroMil = 300;
        const IndicesPureza indices{indice1, indice2};
        const CalculoAnalise avisando = calculatudo(v, CampoAnalise::Outro, indices, true);
        QCOMPARE(avisando.foraDaFaixa, fora);
        QVERIFY2(std::abs(avisando.valores.teor - teor) < 1e-4,
                 qPrintable(QString::number(avisando.valores.teor, 'g', 12)));
        // Without warning the values stay, whatever the purity.
        const CalculoAnalise calado = calculatudo(v, CampoAnalise::Outro, indices, false);
        QVERIFY(!calado.foraDaFaixa);
        // The figures are the same either way; only the flag depends on warning.
        QCOMPARE(calado.valores.teor, avisando.valores.teor);
    }

    // What follows a change of each field's value, whatever the way it changed: the weighing
    // from price, dry and liquid weights; gold not weighed in liquid from the field typed.
    void recalculoPorOrigem_data()
    {
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("l");
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("teorAntes");
        QTest::addColumn<double>("gramaAntes");
        QTest::addColumn<OrigemAnalise>("origem");
        QTest::addColumn<CampoAnalise>("digitado");
        QTest::addColumn<double>("real");
        QTest::addColumn<double>("teor");
        QTest::addColumn<double>("grama");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("fora");
        const auto outro = CampoAnalise::Outro, grama = CampoAnalise::Grama,
                   teor = CampoAnalise::Teor;
        // Shared by the weighed rows, where the purity stays fixed and only the price, real weight
        // or total moves.
        const double t = 80.86376; // 9,4 in liquid of 10 dry
        // Weighed in liquid, a purity and a price per gram already on the screen from 300.
        QTest::newRow("Ouro Mil after the weighing")
            << 10.0 << 9.4 << 200.0 << 10.0 << t << 242.59128 << OrigemAnalise::OuroMil << outro
            << 10.0 << t << 161.72752 << 1617.2752 << false;
        // Changing the dry weight leaves the real weight of 8, so the total is 242.59128 × 8.
        QTest::newRow("P. Solido: the real weight stays")
            << 10.0 << 9.4 << 300.0 << 8.0 << 0.0 << 0.0 << OrigemAnalise::PesoSolido << outro
            << 8.0 << t << 242.59128 << 1940.73024 << false;
        // Changing the liquid weight resets the real weight to the dry weight, 10.
        QTest::newRow("P. Liquido: the real weight restarts")
            << 10.0 << 9.4 << 300.0 << 8.0 << 0.0 << 0.0 << OrigemAnalise::PesoLiquido << outro
            << 10.0 << t << 242.59128 << 2425.9128 << false;
        // Only the total follows: 242.59128 × 5 = 1212.9564.
        QTest::newRow("P. Real") << 10.0 << 9.4 << 300.0 << 5.0 << t << 242.59128
                                 << OrigemAnalise::PesoReal << outro << 5.0 << t << 242.59128
                                 << 1212.9564 << false;
        // Out of 30-100 while the weights are typed: no warning yet.
        QTest::newRow("P. Liquido out of range, quiet")
            << 10.0 << 9.5 << 300.0 << 10.0 << 0.0 << 0.0 << OrigemAnalise::PesoLiquido << outro
            << 10.0 << 103.9383 << 311.81490 << 3118.1490 << false;
        // A typed 90 is replaced by the weighed purity 103.94, and because the purity field
        // changed, the range warning fires.
        QTest::newRow("Teor over a weighing out of range warns")
            << 10.0 << 9.5 << 300.0 << 10.0 << 90.0 << 0.0 << OrigemAnalise::Teor << outro
            << 10.0 << 103.9383 << 311.81490 << 3118.1490 << true;
        QTest::newRow("Teor typed, loose") << 10.0 << 0.0 << 300.0 << 10.0 << 90.0 << 0.0
                                           << OrigemAnalise::Teor << outro << 10.0 << 90.0
                                           << 270.0 << 2700.0 << false;
        // Loose gold with the price typed: purity is 250 / 300 × 100.
        QTest::newRow("Grama typed, loose") << 10.0 << 0.0 << 300.0 << 10.0 << 0.0 << 250.0
                                            << OrigemAnalise::Grama << outro << 10.0
                                            << 250.0 / 3 << 250.0 << 2500.0 << false;
        // Melted gold with the price per gram typed over: only the total follows.
        QTest::newRow("Grama typed, melted") << 10.0 << 9.4 << 300.0 << 10.0 << t << 260.0
                                             << OrigemAnalise::Grama << outro << 10.0 << t
                                             << 260.0 << 2600.0 << false;
        // Loose, with the price as the typed field: a new Ouro Mil of 200 gives 250 / 200 × 100 =
        // 125 purity, and no range flag is raised.
        QTest::newRow("Ouro Mil, loose, Grama typed")
            << 10.0 << 0.0 << 200.0 << 10.0 << 250.0 / 3 << 250.0 << OrigemAnalise::OuroMil
            << grama << 10.0 << 125.0 << 250.0 << 2500.0 << false;
        // Loose, with the purity as the typed field: the price follows, 200 × 90 / 100 = 180.
        QTest::newRow("Ouro Mil, loose, Teor typed")
            << 10.0 << 0.0 << 200.0 << 10.0 << 90.0 << 270.0 << OrigemAnalise::OuroMil << teor
            << 10.0 << 90.0 << 180.0 << 1800.0 << false;
        // With no real weight and nothing typed, everything stays 0.
        QTest::newRow("P. Solido, loose, nothing typed yet")
            << 10.0 << 0.0 << 300.0 << 0.0 << 0.0 << 0.0 << OrigemAnalise::PesoSolido << outro
            << 0.0 << 0.0 << 0.0 << 0.0 << false;
    }
    void recalculoPorOrigem()
    {
        QFETCH(double, s);
        QFETCH(double, l);
        QFETCH(double, m);
        QFETCH(double, r);
        QFETCH(double, teorAntes);
        QFETCH(double, gramaAntes);
        QFETCH(OrigemAnalise, origem);
        QFETCH(CampoAnalise, digitado);
        QFETCH(double, real);
        QFETCH(double, teor);
        QFETCH(double, grama);
        QFETCH(double, total);
        QFETCH(bool, fora);
        ValoresAnalise v;
        v.pesoSolido = s;
        v.pesoLiquido = l;
        v.ouroMil = m;
        v.pesoReal = r;
        v.teor = teorAntes;
        v.grama = gramaAntes;
        // Fine is made to agree with the starting purity, as the screen would hold it.
        v.fino = s * teorAntes / 100;
        v.total = 999;
        const CalculoAnalise c = recalculaAnalise(v, origem, digitado, Indices);
        const ValoresAnalise &res = c.valores;
        const QString obtido = QStringLiteral("R %1 T %2 G %3 total %4")
                                   .arg(res.pesoReal, 0, 'g', 12)
                                   .arg(res.teor, 0, 'g', 12)
                                   .arg(res.grama, 0, 'g', 12)
                                   .arg(res.total, 0, 'g', 12);
        // Looser bounds than perto because the expected figures are rounded to four or five
        // decimals.
        QVERIFY2(perto(res.pesoReal, real) && std::abs(res.teor - teor) < 1e-4 &&
                     std::abs(res.grama - grama) < 1e-4 && std::abs(res.total - total) < 1e-3,
                 qPrintable(obtido));
        // After every origin, fine must still equal dry weight × purity / 100.
        QVERIFY(perto(res.fino, res.pesoSolido * res.teor / 100));
        QCOMPARE(c.foraDaFaixa, fora);
    }

    void totalSemPrecoOuPeso_data()
    {
        QTest::addColumn<double>("l");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("total");
        // 250 per gram × 10 real = 2500.
        QTest::newRow("priced") << 0.0 << 250.0 << 10.0 << 2500.0;
        // Weighed gold missing a price or a weight gives a total of 0.
        QTest::newRow("liquid, no price") << 9.4 << 0.0 << 10.0 << 0.0;
        QTest::newRow("liquid, no weight") << 9.4 << 250.0 << 0.0 << 0.0;
        // Loose gold missing a price or a weight keeps the total it had, here 123.45.
        QTest::newRow("loose, no price: unchanged") << 0.0 << 0.0 << 10.0 << 123.45;
        QTest::newRow("loose, no weight: unchanged") << 0.0 << 250.0 << 0.0 << 123.45;
    }
    void totalSemPrecoOuPeso()
    {
        QFETCH(double, l);
        QFETCH(double, g);
        QFETCH(double, r);
        QFETCH(double, total);
        ValoresAnalise v;
        v.pesoLiquido = l;
        v.grama = g;
        v.pesoReal = r;
        v.total = 123.45;
        QCOMPARE(calculatotalapagar(v), total);
    }

    void validacaoNaOrdem_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("g");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<int>("foco");
        // The checks run in order real, dry weight, purity, price, and only the first failure is
        // reported.
        QTest::newRow("all wrong: real first")
            << 0.0 << 0.0 << 0.0 << 0.0 << "Peso real não pode ser igual a 0 ou negativo  !"
            << "Atenção" << int(FalhaAnalise::PesoReal);
        // A negative weight fails as zero does.
        QTest::newRow("dry weight") << 5.0 << -1.0 << 0.0 << 0.0
                                    << "Peso solido não pode ser igual a 0 ou negativo !"
                                    << "Aatenção" << int(FalhaAnalise::PesoSolido);
        // A purity failure puts focus on the liquid weight, and a price failure on Ouro Mil.
        QTest::newRow("purity, focus on liquid")
            << 5.0 << 10.0 << 0.0 << 0.0 << "Teor não pode ser igual a 0 ou negativo !"
            << "Atenção" << int(FalhaAnalise::PesoLiquido);
        QTest::newRow("price, focus on Ouro Mil")
            << 5.0 << 10.0 << 90.0 << 0.0 << "Preço da grama não pode ser igual a 0 ou negativo !"
            << "Atenção" << int(FalhaAnalise::OuroMil);
        // A foco of -1 marks a row that passes, so no failure is expected.
        QTest::newRow("passes") << 5.0 << 10.0 << 90.0 << 270.0 << "" << "" << -1;
    }
    void validacaoNaOrdem()
    {
        QFETCH(double, r);
        QFETCH(double, s);
        QFETCH(double, t);
        QFETCH(double, g);
        QFETCH(QString, mensagem);
        QFETCH(QString, titulo);
        QFETCH(int, foco);
        ValoresAnalise v;
        v.pesoReal = r;
        v.pesoSolido = s;
        v.teor = t;
        v.grama = g;
        const std::optional<FalhaAnalise> falha = validacaoAnalise(v);
        QCOMPARE(falha.has_value(), foco >= 0);
        if (!falha)
            return;
        QCOMPARE(falha->mensagem, mensagem);
        QCOMPARE(falha->titulo, titulo);
        QCOMPARE(int(falha->foco), foco);
    }

    // The row stores the fine weight bought (P. Real), not the one weighed.
    void linhaGravada_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<double>("l");
        QTest::addColumn<QString>("fundido");
        QTest::newRow("melted purchase") << "1" << 9.4 << "2";
        QTest::newRow("loose purchase") << "1" << 0.0 << "1";
        QTest::newRow("consultation") << "0" << 9.4 << "0";
        QTest::newRow("loose consultation") << "0" << 0.0 << "0";
    }
    void linhaGravada()
    {
        QFETCH(QString, tipo);
        QFETCH(double, l);
        QFETCH(QString, fundido);
        ValoresAnalise v;
        v.pesoSolido = 10;
        v.pesoLiquido = l;
        v.pesoReal = 8;
        v.teor = 90;
        v.ouroMil = 300.456;
        v.grama = 270.41;
        v.fino = 9;
        v.total = 2163.28;
        const QDateTime agora(QDate(2026, 3, 10), QTime(14, 30, 5, 789));
        // Garimpo comes before client among the arguments.
        const LinhaAnalise linha =
            LinhaAnaliseGravada(v, tipo, "SERRA", "ANA", 312.5, agora, "1", "4");
        // Fine bought is 8 real × 90 / 100 = 7.2, not the weighed 9.
        QCOMPARE(linha.pesoFino, 7.2);
        QCOMPARE(linha.pesoSeco, 10.0);
        QCOMPARE(linha.pesoReal, 8.0);
        // Ouro Mil is stored as typed, without rounding.
        QCOMPARE(linha.precoMil, 300.456);
        QCOMPARE(linha.precoFino, 312.5);
        // A purchase ("1") stores 2 when weighed in liquid and 1 when loose; a consultation stores
        // 0 either way.
        QCOMPARE(linha.fundido, fundido);
        QCOMPARE(linha.data, QDate(2026, 3, 10));
        // The stored time keeps whole seconds and drops the 789 milliseconds.
        QCOMPARE(linha.horario, QTime(14, 30, 5));
        const QVariantList valores = ValoresInsereAnalise(linha);
        // One value for each ':' placeholder in the insert text, so the two cannot drift apart.
        QCOMPARE(valores.size(), SqlInsereAnalise().count(QLatin1Char(':')));
        // In the bound values the client comes before the garimpo.
        QCOMPARE(valores.at(9).toString(), QStringLiteral("ANA"));
        QCOMPARE(valores.at(10).toString(), QStringLiteral("SERRA"));
    }

    void indices()
    {
        // A comma decimal is read, and a blank second index falls back to 2088.143.
        IndicesPureza i = LerIndicesPureza(QStringLiteral("2307,454"), QStringLiteral(" "));
        QCOMPARE(i.indice1, 2307.454);
        QCOMPARE(i.indice2, 2088.143);
        // An empty first index falls back to 2307.454 on its own, and a dot decimal is read too.
        i = LerIndicesPureza(QString(), QStringLiteral("2000.5"));
        QCOMPARE(i.indice1, 2307.454);
        QCOMPARE(i.indice2, 2000.5);
        // A letter O in place of a zero, or trailing text, throws std::runtime_error whose message
        // names the parameter at fault.
        for (const auto &[p1, p2, nome] :
             {std::tuple{"23O7,454", "2088,143", "PARAMETRO1"},
              std::tuple{"2307,454", "2088,143x", "PARAMETRO2"}}) {
            try {
                LerIndicesPureza(QString::fromUtf8(p1), QString::fromUtf8(p2));
                QFAIL("a purity index that is no number was read");
            } catch (const std::runtime_error &e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String(nome)), e.what());
            }
        }
    }

    void escala_data()
    {
        QTest::addColumn<int>("largura");
        QTest::addColumn<double>("fator");
        QTest::addColumn<int>("percentual");
        // The factor is the width over 1366: 1920 / 1366 = 1.40556, shown as 141%, and 1024 / 1366
        // = 0.74963, shown as 75%.
        QTest::newRow("1366") << 1366 << 1.0 << 100;
        QTest::newRow("1920") << 1920 << 1.40556 << 141;
        QTest::newRow("1024") << 1024 << 0.74963 << 75;
    }
    void escala()
    {
        QFETCH(int, largura);
        QFETCH(double, fator);
        QFETCH(int, percentual);
        const EscalaTela e = EscalaTelaAnalise(largura);
        QVERIFY2(std::abs(e.fator - fator) < 1e-5, qPrintable(QString::number(e.fator)));
        QCOMPARE(e.percentual, percentual);
    }
};

QTEST_GUILESS_MAIN(TestUanaliseregras)
#include "tst_uanaliseregras.moc"
