// A direct read runs a statement the connection keeps prepared (a screen's sums read at every
// search must not prepare again: on a network that is a round trip, embedded a large union
// takes milliseconds to compile), in a snapshot of its own that sees what was committed
// before it began.
#include "data/leituradireta.h"
#include "data/transacaodireta.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/sql/firebirddriver.h"
#include "support/testdatabase.h"

#include <QtTest>

namespace
{

const QString Leitura = QStringLiteral("select ID, VALOR from VALORES where ID >= :desde order by ID");

QList<double> ler(LeituraDireta &l, int ate = -1)
{
    QList<double> valores;
    while ((ate < 0 || valores.size() < ate) && l.proxima())
        valores << l.real(1);
    return valores;
}

int preparados()
{
    return FirebirdDriver::counters(DM->Con).prepares;
}

// Snapshot transactions of an attachment (the reads' own; the monitoring read runs in one
// of another kind).
int snapshots(const QSqlDatabase &db,
              const QString &attachment = QStringLiteral("current_connection"))
{
    return ValorSql(db, QStringLiteral("select count(*) from MON$TRANSACTIONS where "
                                       "MON$ATTACHMENT_ID = %1 and MON$ISOLATION_MODE = 1")
                            .arg(attachment))
        .toInt();
}

} // namespace

class TestLeituraDireta : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        ExecutarSql(DM->Con, QStringLiteral("create table VALORES (ID integer, VALOR numeric(15,2))"));
        for (int i = 1; i <= 5; ++i)
            ExecutarSql(DM->Con, QStringLiteral("insert into VALORES values (?, ?)"),
                        {i, i * 1.25});
    }
    void cleanup() { m_db.reset(); }

    // Read to its end, left half-way, read again: one prepare, every read from its first row.
    void aReadAgainTakesTheKeptStatement()
    {
        const int antes = preparados();
        {
            LeituraDireta l(DM->Con, Leitura, {{QStringLiteral(":desde"), 1}});
            QCOMPARE(ler(l), (QList<double>{1.25, 2.5, 3.75, 5, 6.25}));
        }
        {
            LeituraDireta l(DM->Con, Leitura, {{QStringLiteral(":desde"), 2}});
            QCOMPARE(ler(l, 2), (QList<double>{2.5, 3.75})); // its cursor still open
        }
        {
            LeituraDireta l(DM->Con, Leitura, {{QStringLiteral(":desde"), 4}});
            QCOMPARE(ler(l), (QList<double>{5, 6.25}));
        }
        QCOMPARE(preparados(), antes + 1);
    }

    // Each read sees what was committed before it began, the last change included, though
    // the statement was prepared before that change.
    void eachReadSeesWhatWasCommittedBeforeIt()
    {
        {
            LeituraDireta l(DM->Con, Leitura, {{QStringLiteral(":desde"), 5}});
            QCOMPARE(ler(l), QList<double>{6.25});
        }
        ExecutarSql(DM->Con, QStringLiteral("update VALORES set VALOR = 7.5 where ID = 5"));
        LeituraDireta l(DM->Con, Leitura, {{QStringLiteral(":desde"), 5}});
        QCOMPARE(ler(l), QList<double>{7.5});
    }

    // A read's snapshot is committed a moment after the caller's work is done, one waiting at
    // most, and before its attachment closes, which then goes.
    void aReadsSnapshotEndsAfterTheCallersWork()
    {
        for (int i = 0; i < 3; ++i) {
            LeituraDireta l(DM->Con, Leitura, {{QStringLiteral(":desde"), 1}});
            QCOMPARE(ler(l).size(), 5);
        }
        QCOMPARE(snapshots(DM->Con), 1);
        QTRY_COMPARE(snapshots(DM->Con), 0);

        const QString id = ValorSql(DM->Con, QStringLiteral("select current_connection from "
                                                            "RDB$DATABASE"))
                               .toString();
        {
            LeituraDireta l(DM->Con, Leitura, {{QStringLiteral(":desde"), 4}});
            QCOMPARE(ler(l).size(), 2);
        }
        QSqlDatabase outra = DM->location().connection(QStringLiteral("outra"));
        QVERIFY(outra.open());
        QCOMPARE(snapshots(outra, id), 1);
        DM->Con.close();
        QCOMPARE(ValorSql(outra, QStringLiteral("select count(*) from MON$ATTACHMENTS where "
                                                "MON$ATTACHMENT_ID = ") +
                                     id)
                     .toInt(),
                 0);
        outra.close();
        outra = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("outra"));
    }

    // A statement the server refuses is reported, and the connection reads on.
    void aRefusedStatementIsReportedAndTheNextReadRuns()
    {
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 LeituraDireta(DM->Con, QStringLiteral("select NADA from VALORES"), {}));
        LeituraDireta l(DM->Con, Leitura, {{QStringLiteral(":desde"), 3}});
        QCOMPARE(ler(l).size(), 3);
    }

    // On a bare attachment (a read beside on another thread) the statement is prepared there.
    void aReadOnABareAttachment()
    {
        LeituraDireta l(HandleDoBanco(DM->Con), Leitura, {{QStringLiteral(":desde"), 4}});
        QCOMPARE(ler(l), (QList<double>{5, 6.25}));
    }

private:
    std::unique_ptr<TestDatabase> m_db;
};

QTEST_MAIN(TestLeituraDireta)
#include "tst_leituradireta.moc"
