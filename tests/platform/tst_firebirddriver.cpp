#include "platform/sql/firebirddriver.h"
#include "support/testdatabase.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace
{

// Another connection to the test's database, as another workstation holds one.
class OutraConexao
{
public:
    explicit OutraConexao(const QString &opcoes = {})
    {
        m_db = DM->location().connection(QStringLiteral("outra"));
        m_db.setConnectOptions(opcoes);
        m_db.open();
    }
    ~OutraConexao()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("outra"));
    }
    QSqlDatabase &db() { return m_db; }

private:
    QSqlDatabase m_db;
};

QVariant valor(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {})
{
    return ValorSql(db, sql, valores);
}

// Transactions of this attachment besides its read transaction and the one reading MON$.
int transacoesAbertas(const QSqlDatabase &db)
{
    return valor(db, QStringLiteral("select count(*) from MON$TRANSACTIONS where "
                                    "MON$ATTACHMENT_ID = current_connection and "
                                    "MON$TRANSACTION_ID <> current_transaction and "
                                    "MON$READ_ONLY = 0"))
        .toInt();
}

} // namespace

class TestFirebirdDriver : public QObject
{
    Q_OBJECT

private slots:
    // Each kind of column comes back as the value and type Qt's own driver gives, and every
    // parameter reaches the column as that driver sends it.
    void valuesGoAndComeAsQtsDriverDoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QVariant>("enviado");
        QTest::addColumn<QVariant>("lido");
        QTest::addColumn<int>("metaTipo");
        QTest::newRow("smallint") << "smallint" << QVariant(-7) << QVariant(-7) << int(QMetaType::Int);
        QTest::newRow("integer from a double") << "integer" << QVariant(3.7) << QVariant(4)
                                               << int(QMetaType::Int);
        QTest::newRow("integer from text") << "integer" << QVariant("42") << QVariant(42)
                                           << int(QMetaType::Int);
        QTest::newRow("bigint") << "bigint" << QVariant(qlonglong(9007199254740993))
                                << QVariant(qlonglong(9007199254740993))
                                << int(QMetaType::LongLong);
        QTest::newRow("numeric(15,2)") << "numeric(15,2)" << QVariant(-1234.565)
                                       << QVariant(-1234.56) << int(QMetaType::Double);
        QTest::newRow("numeric(4,1)") << "numeric(4,1)" << QVariant(12.5) << QVariant(12.5)
                                      << int(QMetaType::Double);
        QTest::newRow("double") << "double precision" << QVariant(2.5e-3) << QVariant(2.5e-3)
                                << int(QMetaType::Double);
        QTest::newRow("float") << "float" << QVariant(1.5) << QVariant(1.5)
                               << int(QMetaType::Double);
        QTest::newRow("date") << "date" << QVariant(QDate(2024, 2, 29))
                              << QVariant(QDate(2024, 2, 29)) << int(QMetaType::QDate);
        QTest::newRow("date from text") << "date" << QVariant("2020-01-05")
                                        << QVariant(QDate(2020, 1, 5)) << int(QMetaType::QDate);
        QTest::newRow("time") << "time" << QVariant(QTime(23, 59, 59, 999))
                              << QVariant(QTime(23, 59, 59, 999)) << int(QMetaType::QTime);
        QTest::newRow("timestamp") << "timestamp"
                                   << QVariant(QDateTime(QDate(1899, 12, 30), QTime(13, 14, 15, 678)))
                                   << QVariant(QDateTime(QDate(1899, 12, 30), QTime(13, 14, 15, 678)))
                                   << int(QMetaType::QDateTime);
        QTest::newRow("char, padded") << "char(3)" << QVariant("aé")
                                      << QVariant(QStringLiteral("aé") + QString(9, ' '))
                                      << int(QMetaType::QString);
        QTest::newRow("varchar") << "varchar(20)" << QVariant("Ação: 'x'")
                                 << QVariant("Ação: 'x'") << int(QMetaType::QString);
        QTest::newRow("varchar from a number") << "varchar(20)" << QVariant(12) << QVariant("12")
                                               << int(QMetaType::QString);
        QTest::newRow("text blob") << "blob sub_type 1" << QVariant("memo é ç\nlinha 2")
                                   << QVariant(QStringLiteral("memo é ç\nlinha 2").toUtf8())
                                   << int(QMetaType::QByteArray);
        QTest::newRow("binary blob") << "blob sub_type 0" << QVariant(QByteArray("\x00\xff\x01", 3))
                                     << QVariant(QByteArray("\x00\xff\x01", 3))
                                     << int(QMetaType::QByteArray);
        QTest::newRow("boolean") << "boolean" << QVariant(true) << QVariant(true)
                                 << int(QMetaType::Bool);
        QTest::newRow("null") << "integer" << QVariant(QMetaType(QMetaType::QString)) << QVariant()
                              << int(QMetaType::Int);
        QTest::newRow("null text") << "varchar(5)" << QVariant(QString()) << QVariant()
                                   << int(QMetaType::QString);
        QTest::newRow("empty text") << "varchar(5)" << QVariant(QStringLiteral("")) << QVariant("")
                                    << int(QMetaType::QString);
        QTest::newRow("invalid date") << "date" << QVariant(QDate()) << QVariant()
                                      << int(QMetaType::QDate);
        QTest::newRow("invalid timestamp") << "timestamp" << QVariant(QDateTime()) << QVariant()
                                           << int(QMetaType::QDateTime);
    }
    void valuesGoAndComeAsQtsDriverDoes()
    {
        QFETCH(QString, tipo);
        QFETCH(QVariant, enviado);
        QFETCH(QVariant, lido);
        QFETCH(int, metaTipo);
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("create table T (V %1)").arg(tipo));
        ExecutarSql(DM->Con, QStringLiteral("insert into T (V) values (?)"), {enviado});
        QSqlQuery q = ExecutarSql(DM->Con, QStringLiteral("select V from T"));
        QCOMPARE(q.record().field(0).metaType().id(), metaTipo);
        QCOMPARE(q.record().field(0).name(), QStringLiteral("V"));
        QCOMPARE(q.record().field(0).tableName(), QStringLiteral("T"));
        QVERIFY(q.next());
        const QVariant v = q.value(0);
        QCOMPARE(v.metaType().id(), metaTipo);
        if (!lido.isValid())
            QVERIFY(v.isNull());
        else if (metaTipo == QMetaType::Double)
            QVERIFY2(qFuzzyCompare(v.toDouble(), lido.toDouble()), qPrintable(v.toString()));
        else
            QCOMPARE(v, lido);
        QVERIFY(!q.next());
    }

    // Errors read as Qt's driver words them: the server's lines joined, SQLCODE as the code.
    void errorsCarryTheServersLines()
    {
        TestDatabase db;
        QSqlQuery q(DM->Con);
        QVERIFY(!q.prepare(QStringLiteral("select * from NAO_EXISTE")));
        QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("-204"));
        QVERIFY2(q.lastError().databaseText().contains(QStringLiteral(" - Table unknown - ")),
                 qPrintable(q.lastError().databaseText()));
        ExecutarSql(DM->Con, QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA) "
                                            "values ('1', '7')"));
        try {
            ExecutarSql(DM->Con, QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA) "
                                                "values ('1', ?)"),
                        {QStringLiteral("7")});
            QFAIL("a repeated key went in");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("-violation of PRIMARY or UNIQUE KEY")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("\n-Problematic key value is")),
                     qPrintable(e.message()));
        }
    }

    // What the program's statements relied on with Qt's driver: a search for a text longer
    // than its column runs and finds nothing, a text longer than its column is refused, not
    // cut; a null for a parameter the server describes as never null (a NOT NULL column's)
    // goes as its type's zero.
    void longTextsAndNullsOfNotNullColumnsGoAsWithQtsDriver()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("create table CORTE (A varchar(5), N integer not "
                                            "null, T varchar(3) not null, B integer)"));
        ExecutarSql(DM->Con, QStringLiteral("insert into CORTE values (?, ?, ?, ?)"),
                    {QStringLiteral("12345"), QVariant(QMetaType::fromType<int>()),
                     QVariant(QMetaType::fromType<QString>()),
                     QVariant(QMetaType::fromType<int>())});
        QSqlQuery q = ExecutarSql(DM->Con, QStringLiteral("select A, N, T, B from CORTE"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("12345"));
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toString(), QString(""));
        QVERIFY(q.value(3).isNull());
        for (const QString &longo : {QString(150, QLatin1Char('A')), QString(150, QChar(0xE9))}) {
            QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from CORTE where A like ?"),
                              {longo})
                         .toInt(),
                     0);
            try {
                ExecutarSql(DM->Con, QStringLiteral("update CORTE set A = ?"), {longo});
                QFAIL("a text longer than its column went in");
            } catch (const DatabaseError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("string right truncation")),
                         qPrintable(e.message()));
            }
        }
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select A from CORTE")).toString(),
                 QStringLiteral("12345"));
    }

    // A prepared select with named placeholders runs again after reading its rows to the end
    // (its statement went back to be kept and is taken anew).
    void aNamedSelectRunsAgainAfterItsEnd()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME) "
                                            "values ('1', '7', 'P')"));
        QSqlQuery q(DM->Con);
        q.setForwardOnly(true);
        QVERIFY(q.prepare(QStringLiteral("select count(*) from PESSOAS where CODEMPRESA = "
                                         ":codempresa and CODPESSOA = :codpessoa")));
        for (int vez = 0; vez < 3; ++vez) {
            q.bindValue(QStringLiteral(":codempresa"), QStringLiteral("1"));
            q.bindValue(QStringLiteral(":codpessoa"), QStringLiteral("7"));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY(!q.next());
        }
    }

    // Outside a transaction of its own a connection starts none per statement: a select reads
    // in the read transaction kept open, a write commits as it completes (another connection
    // sees it at once), a change of layout takes effect at once; inside one everything waits
    // for its commit or goes with its rollback.
    void whereEachStatementRuns()
    {
        TestDatabase db;
        OutraConexao outra;
        const FirebirdDriver::Counters antes = FirebirdDriver::counters(DM->Con);
        for (int i = 1; i <= 3; ++i)
            ExecutarSql(DM->Con, QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA, "
                                                "NOME) values ('1', ?, 'P')"),
                        {i});
        QCOMPARE(valor(outra.db(), QStringLiteral("select count(*) from PESSOAS")).toInt(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(valor(DM->Con, QStringLiteral("select count(*) from PESSOAS")).toInt(), 3);
        const FirebirdDriver::Counters depois = FirebirdDriver::counters(DM->Con);
        QCOMPARE(depois.executions - antes.executions, 6);
        // One statement of each text prepared; the read and the autocommit transactions.
        QCOMPARE(depois.prepares - antes.prepares, 2);
        QVERIFY2(depois.transactions - antes.transactions <= 2,
                 qPrintable(QString::number(depois.transactions - antes.transactions)));

        ExecutarSql(DM->Con, QStringLiteral("create table NOVA (X integer)"));
        ExecutarSql(outra.db(), QStringLiteral("insert into NOVA values (1)"));
        // The table just written is no longer in the connection's use: an index can be made.
        ExecutarSql(DM->Con, QStringLiteral("create index IDX_PESSOAS_NOME_TESTE on PESSOAS (NOME)"));

        QVERIFY(DM->Con.transaction());
        ExecutarSql(DM->Con, QStringLiteral("delete from PESSOAS"));
        QCOMPARE(valor(DM->Con, QStringLiteral("select count(*) from PESSOAS")).toInt(), 0);
        QCOMPARE(valor(outra.db(), QStringLiteral("select count(*) from PESSOAS")).toInt(), 3);
        QVERIFY(DM->Con.rollback());
        QCOMPARE(valor(DM->Con, QStringLiteral("select count(*) from PESSOAS")).toInt(), 3);
    }

    // The autocommit transaction ends once the connection has been idle a moment, so that an
    // idle workstation holds back no garbage; the read transaction holds none by itself.
    void anIdleConnectionHoldsNothingOpen()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA) "
                                            "values ('1', '1')"));
        QCOMPARE(transacoesAbertas(DM->Con), 1); // the autocommit one
        QTRY_COMPARE_WITH_TIMEOUT(transacoesAbertas(DM->Con), 0,
                                  FirebirdDriver::IdleWriteMs * 5);
    }

    // A statement prepared ahead (while a window is filled) serves its first run, whatever
    // its placeholders, as a run takes the text; one kept already is not prepared again.
    void aStatementPreparedAheadServesItsRun_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("kept");
        QTest::newRow("positional")
            << QStringLiteral("select NOME from PESSOAS where CODEMPRESA = ? and CODPESSOA = ?")
            << false;
        QTest::newRow("named")
            << QStringLiteral("select NOME from PESSOAS where CODEMPRESA = :e and CODPESSOA = :c")
            << false;
        QTest::newRow("kept already")
            << QStringLiteral("select NOME from PESSOAS where CODEMPRESA = :e and CODPESSOA = :c")
            << true;
        QTest::newRow("a write")
            << QStringLiteral(
                   "update PESSOAS set NOME = NOME where CODEMPRESA = :e and CODPESSOA = :c")
            << false;
    }
    void aStatementPreparedAheadServesItsRun()
    {
        QFETCH(QString, sql);
        QFETCH(bool, kept);
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME) "
                                            "values ('1', '7', 'SETE')"));
        if (kept)
            ExecutarSql(DM->Con, sql, {QStringLiteral("1"), QStringLiteral("7")});
        const int antes = FirebirdDriver::counters(DM->Con).prepares;
        FirebirdDriver::prepareAhead(DM->Con, {sql});
        QCOMPARE(FirebirdDriver::counters(DM->Con).prepares - antes, kept ? 0 : 1);
        QSqlQuery q = ExecutarSql(DM->Con, sql, {QStringLiteral("1"), QStringLiteral("7")});
        if (q.isSelect()) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("SETE"));
        }
        QCOMPARE(FirebirdDriver::counters(DM->Con).prepares - antes, kept ? 0 : 1);
    }

    // A statement run again is not prepared again; one that changes the layout lets the kept
    // ones go first (they could hold what it changes), and a query left half read keeps its
    // statement from the next one of the same text.
    void preparedStatementsAreKept()
    {
        TestDatabase db;
        for (int i = 1; i <= 5; ++i)
            ExecutarSql(DM->Con, QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA, "
                                                "NOME) values ('1', ?, 'P')"),
                        {i});
        const QString sql = QStringLiteral("select CODPESSOA from PESSOAS order by CODPESSOA");
        ExecutarSql(DM->Con, sql);
        const int preparados = FirebirdDriver::counters(DM->Con).prepares;
        {
            QSqlQuery a = ExecutarSql(DM->Con, sql);
            QVERIFY(a.next());
            QSqlQuery b = ExecutarSql(DM->Con, sql); // `a` still reads: another statement
            int linhas = 0;
            while (b.next())
                ++linhas;
            QCOMPARE(linhas, 5);
            QVERIFY(a.next());
            QCOMPARE(a.value(0).toString(), QStringLiteral("2"));
        }
        QCOMPARE(FirebirdDriver::counters(DM->Con).prepares, preparados + 1);
        ExecutarSql(DM->Con, sql);
        QCOMPARE(FirebirdDriver::counters(DM->Con).prepares, preparados + 1);

        ExecutarSql(DM->Con, QStringLiteral("alter table PESSOAS add EXTRA integer"));
        ExecutarSql(DM->Con, QStringLiteral("update PESSOAS set EXTRA = 1"));
        QCOMPARE(valor(DM->Con, QStringLiteral("select sum(EXTRA) from PESSOAS")).toInt(), 5);
    }

    // A connection opened deferred reads as open and attaches at its first use; a failed
    // attachment is the error of that use and of the next ones.
    void aDeferredConnectionAttachesWhenFirstUsed()
    {
        TestDatabase db;
        const QString usuarios =
            QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0");
        const int antes = valor(DM->Con, usuarios).toInt();
        {
            QSqlDatabase adiada = DM->location().connection(QStringLiteral("adiada"));
            QVERIFY(FirebirdDriver::openDeferred(adiada));
            QVERIFY(adiada.isOpen());
            QCOMPARE(valor(DM->Con, usuarios).toInt(), antes);
            QCOMPARE(valor(adiada, QStringLiteral("select 7 from rdb$database")).toInt(), 7);
            QCOMPARE(valor(DM->Con, usuarios).toInt(), antes + 1);
            adiada.close();

            QVERIFY(FirebirdDriver::openDeferred(adiada));
            FirebirdDriver::attachInBackground(adiada);
            QVERIFY(FirebirdDriver::attachNow(adiada));
            QCOMPARE(valor(DM->Con, usuarios).toInt(), antes + 1);
            adiada.close();

            adiada.setDatabaseName(db.path() + QStringLiteral(".nao-existe"));
            QVERIFY(FirebirdDriver::openDeferred(adiada));
            for (int vez = 0; vez < 2; ++vez) {
                try {
                    ValorSql(adiada, QStringLiteral("select 1 from rdb$database"));
                    QFAIL("a database that is not there answered");
                } catch (const DatabaseError &e) {
                    QVERIFY2(e.message().contains(QStringLiteral("nao-existe")),
                             qPrintable(e.message()));
                }
            }
            adiada.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("adiada"));
    }

    // FIREBIRD_LOCK_TIMEOUT bounds the wait for a row another connection holds (the server
    // counts it in whole seconds of its clock: two seconds end after one to two).
    void aLockTimeoutBoundsTheWait()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA) "
                                            "values ('1', '1')"));
        OutraConexao outra(FirebirdDriver::LockTimeoutOption + QStringLiteral("=2"));
        QVERIFY(DM->Con.transaction());
        ExecutarSql(DM->Con, QStringLiteral("update PESSOAS set NOME = 'A'"));
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ExecutarSql(outra.db(), QStringLiteral(
                                                                "update PESSOAS set NOME = 'B'")));
        QVERIFY2(relogio.elapsed() >= 900 && relogio.elapsed() < 4000,
                 qPrintable(QString::number(relogio.elapsed())));
        QVERIFY(DM->Con.rollback());
    }
};

QTEST_MAIN(TestFirebirdDriver)
#include "tst_firebirddriver.moc"
