#include "data/uestatisticasindices.h"
#include "data/udm.h"
#include "data/utotaislancamentos.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QtTest>
#include <algorithm>

namespace
{

const QDate Hoje(2026, 3, 10);

// Postings with `pares` distinct (account, date) pairs, from code `primeiro` on.
void Lancar(int primeiro, int pares)
{
    ExecutarSql(DM->Con,
                QStringLiteral("execute block as declare i integer = 0; begin "
                               "while (i < %2) do begin "
                               "insert into CONTA (CODEMPRESA, IDCONTA, CODIGO, DATA, TIPO1, "
                               "TIPO2, TIPO3, TIPO4, VALOR) values ('1', %1 + :i, %1 + :i, "
                               "dateadd(day, mod(:i, 300), date '2025-01-01'), 'C', 'R', 'C', "
                               "'C', 10); i = i + 1; end end")
                    .arg(primeiro)
                    .arg(pares));
}

// The selectivity the server holds for the index of CONTA's account and date.
double Seletividade(const QString &indice = QStringLiteral("IDX_CONTA_CODIGO_DATA"))
{
    return ValorSql(DM->Con,
                    QStringLiteral("select rdb$statistics from rdb$indices where "
                                   "rdb$index_name = ?"),
                    {indice})
        .toDouble();
}

QDate Marca()
{
    return ValorSql(DM->Con, QStringLiteral("select DATAESTATISTICAS from CONFIGURACOES"))
        .toDate();
}

void Marcar(const QDate &dia)
{
    ExecutarSql(DM->Con, QStringLiteral("update CONFIGURACOES set DATAESTATISTICAS = ?"),
                {dia.isValid() ? QVariant(dia) : QVariant(QMetaType(QMetaType::QDate))});
}

bool Perto(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}

} // namespace

// The index statistics: refreshed at most once a day per database, in the background or right
// after the totals' fill, never on the way to the log-in (tests/app/tst_uinicializacao).
class TestUestatisticasindices : public QObject
{
    Q_OBJECT

private slots:
    // Another workstation's mark (or none) decides whether today's refresh runs.
    void dayRefreshRunsOnceADay_data()
    {
        QTest::addColumn<int>("marca"); // days from today; 99: never refreshed
        QTest::addColumn<bool>("roda");
        QTest::newRow("never") << 99 << true;
        QTest::newRow("yesterday") << -1 << true;
        QTest::newRow("a month ago") << -30 << true;
        QTest::newRow("today") << 0 << false;
        QTest::newRow("a clock ahead") << 1 << false;
    }
    void dayRefreshRunsOnceADay()
    {
        QFETCH(int, marca);
        QFETCH(bool, roda);
        TestDatabase db;
        const QDate antes = marca == 99 ? QDate() : Hoje.addDays(marca);
        Marcar(antes);
        Lancar(1, 300);
        QVERIFY(Perto(Seletividade(), 0));

        QCOMPARE(AtualizarEstatisticasDoDia(DM->Con, Hoje), roda);
        QVERIFY(Perto(Seletividade(), roda ? 1.0 / 300 : 0));
        QCOMPARE(Marca(), roda ? Hoje : antes);

        // The same day again: nothing more, whatever was posted meanwhile.
        Lancar(1001, 100);
        QVERIFY(!AtualizarEstatisticasDoDia(DM->Con, Hoje));
        QVERIFY(Perto(Seletividade(), roda ? 1.0 / 300 : 0));
        // The next day sees the new postings.
        QVERIFY(AtualizarEstatisticasDoDia(DM->Con, Hoje.addDays(std::max(marca, 0) + 1)));
        QVERIFY(Perto(Seletividade(), 1.0 / 400));
    }

    // A refresh told to stop before it begins leaves the day to the next start.
    void stoppedRefreshKeepsTheDayOpen()
    {
        TestDatabase db;
        Lancar(1, 300);
        const std::atomic<bool> parar{true};
        QVERIFY(!AtualizarEstatisticasDoDia(DM->Con, Hoje, &parar));
        QCOMPARE(Marca(), QDate());
        QVERIFY(Perto(Seletividade(), 0));
        QVERIFY(!AtualizarEstatisticasIndices(DM->Con, &parar));
        QVERIFY(Perto(Seletividade(), 0));
    }

    // In a thread of its own, on a connection of its own, while this connection goes on.
    void backgroundRefresh()
    {
        TestDatabase db;
        Lancar(1, 300);
        {
            AtualizacaoEstatisticas estatisticas(DM->location());
            estatisticas.iniciar(Hoje);
            QCOMPARE(ValorSql(DM->Con, "select count(*) from CONTA").toInt(), 300);
            QVERIFY(estatisticas.esperar(120000));
            QVERIFY(estatisticas.concluida());
        }
        QVERIFY(Perto(Seletividade(), 1.0 / 300));
        QCOMPARE(Marca(), Hoje);

        // A second start the same day (another workstation, or the program opened again).
        Lancar(1001, 100);
        AtualizacaoEstatisticas outra(DM->location());
        outra.iniciar(Hoje);
        QVERIFY(outra.esperar(120000));
        QVERIFY(!outra.concluida());
        QVERIFY(Perto(Seletividade(), 1.0 / 300));
    }

    // Closing the program stops the refresh at once: the day is marked only when every index
    // was done, so a refresh cut short runs again at the next start.
    void closingStopsTheRefresh()
    {
        TestDatabase db;
        Lancar(1, 300);
        for (int i = 0; i < 3; ++i) {
            const QDate dia = Hoje.addDays(i);
            AtualizacaoEstatisticas estatisticas(DM->location());
            estatisticas.iniciar(dia);
            estatisticas.parar();
            QVERIFY(estatisticas.esperar(0));
            QCOMPARE(Marca() == dia, estatisticas.concluida());
        }
        // Going away without a start, or twice stopped, does nothing.
        AtualizacaoEstatisticas nunca(DM->location());
        nunca.parar();
        nunca.parar();
    }

    // Right after the totals' fill: its new indexes get their statistics, and that is the day's.
    void fillRefreshesTheStatistics()
    {
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(Hoje, QTime(9, 0));
        Lancar(1, 300);
        QVERIFY(Perto(Seletividade(QStringLiteral("IDX_TOTAIS_SALDO_CODIGO")), 0));
        QVERIFY(PreencherTotais());
        QVERIFY(Seletividade(QStringLiteral("IDX_TOTAIS_SALDO_CODIGO")) > 0);
        QVERIFY(Perto(Seletividade(), 1.0 / 300));
        QCOMPARE(Marca(), Hoje);
        QVERIFY(!AtualizarEstatisticasDoDia(DM->Con, Hoje));
    }

    // Opening the connections never refreshes them (the program's start goes through here).
    void connectingDoesNotRefresh()
    {
        TestDatabase db;
        Lancar(1, 300);
        DM->Reconectar();
        TDM outro;
        outro.Conectar(DM->location());
        QVERIFY(Perto(Seletividade(), 0));
        QCOMPARE(Marca(), QDate());
    }
};

QTEST_GUILESS_MAIN(TestUestatisticasindices)
#include "tst_uestatisticasindices.moc"
