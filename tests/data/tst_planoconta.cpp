#include "data/udm.h"
#include "support/plan.h"
#include "support/testdatabase.h"

#include <QtTest>

// A one-account statement must read that account's postings through its index, not walk
// the period's postings of every account.
class TestPlanoConta : public QObject
{
    Q_OBJECT

private slots:
    void oneAccountGoesThroughItsIndexOnceStatisticsAreFresh()
    {
        TestDatabase db;
        // 20000 postings over 500 accounts and two years, growing with the date.
        ExecutarSql(DM->Con,
                    "execute block as declare i integer = 0; begin "
                    "while (i < 20000) do begin "
                    "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, TIPO3, "
                    "VALOR) values ('1', :i + 1, dateadd(day, :i / 28, date '2024-01-01'), "
                    "mod(:i * 7919, 500) + 1, 'C', 'R', 'C', 10); i = i + 1; end end");
        QVERIFY(DM->AtualizarEstatisticasIndices());

        const QString sql =
            QStringLiteral("select a.* from conta a where a.codigo = ? and a.data between ? and ? "
                           "and a.codempresa = ? order by a.data");
        const QString p = plan(db.path(), sql);
        QVERIFY2(p.contains(QLatin1String("IDX_CONTA_CODIGO_DATA")), qPrintable(p));
        QCOMPARE(plan(db.path(), QStringLiteral("select nada from lugar_nenhum")),
                 QStringLiteral("(no plan)"));
    }
};

QTEST_GUILESS_MAIN(TestPlanoConta)
#include "tst_planoconta.moc"
