#include "platform/dataset/firebirdcursor.h"
#include "platform/dataset/memorydataset.h"
#include "platform/sql/firebirddriver.h"
#include "platform/widgets/datagrid.h"
#include "support/tablereads.h"
#include "support/testdatabase.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace
{

qint64 scalar(const QString &sql)
{
    QSqlQuery q = ExecutarSql(DM->Con, sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

qint64 oldestActive()
{
    return scalar(QStringLiteral("select MON$OLDEST_ACTIVE from MON$DATABASE"));
}

// Transactions the connection has started so far.
int startedTransactions()
{
    return FirebirdDriver::counters(DM->Con).transactions;
}

void commitSomeWork()
{
    for (int i = 0; i < 5; ++i)
        ExecutarSql(DM->Con, QStringLiteral("update VEZES set N = N + 1"));
}

QList<int> ids(MemoryDataset &ds)
{
    QList<int> list;
    for (int row = 0; row < ds.recordCount(); ++row)
        list << ds.value(row, QStringLiteral("ID")).toInt();
    return list;
}

} // namespace

class TestFirebirdCursor : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryTypeAsQtsDriverDoes()
    {
        TestDatabase db;
        ExecutarSql(DM->Con,
                    QStringLiteral("create table TIPOS (ID integer, A smallint, B integer, "
                                   "C bigint, D numeric(15,2), E numeric(4,1), F numeric(18,4), "
                                   "G double precision, H float, I date, J time, K timestamp, "
                                   "L char(3), M varchar(20), N blob sub_type 1, "
                                   "O blob sub_type 0, P boolean)"));
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into TIPOS values (1, -7, 2147483647, "
                                   "9007199254740993, -1234.56, 12.5, 1.2345, 2.5e-3, 1.5, "
                                   "'2024-02-29', '23:59:59.999', '1899-12-30 13:14:15.678', "
                                   "'aé', 'Ação: ''x''', ?, ?, true)"),
                    {QStringLiteral("memo é ç\nlinha 2"), QByteArray("\x00\xff\x01 bin", 8)});
        ExecutarSql(DM->Con, QStringLiteral("insert into TIPOS (ID) values (2)"));
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into TIPOS values (3, 0, 0, 0, 0, 0, 0, 0, "
                                   "0, '0001-01-01', '00:00', '9999-12-31 23:59:59', "
                                   "'', '', '', ?, false)"),
                    {QByteArray()});
        // Placeholders, and colons that are none: in a text, a quoted name and comments.
        const QString sql = QStringLiteral(
            "select * from TIPOS where coalesce(M, '') <> ':NADA' and ID >= :DE -- :NADA\n"
            "/* :NADA */ and ID <= :ATE order by ID");

        QSqlQuery qt(DM->Con);
        qt.setForwardOnly(true);
        QString plain = sql; // Qt's driver reads the colons in comments as placeholders
        plain.remove(QRegularExpression(QStringLiteral("--[^\n]*|/\\*.*\\*/")));
        QVERIFY(qt.prepare(plain));
        qt.bindValue(QStringLiteral(":DE"), 1);
        qt.bindValue(QStringLiteral(":ATE"), 3);
        QVERIFY(qt.exec());
        const QSqlRecord record = qt.record();

        MemoryDataset ds;
        ds.setFetchChunk(1);
        const int started = startedTransactions();
        QVERIFY2(ds.open(DM->Con, sql, {{"de", 1}, {":ATE", 3}}), qPrintable(ds.lastError()));
        // Read through the client library, in the connection's read transaction.
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(startedTransactions(), started);

        QCOMPARE(ds.fieldCount(), record.count());
        for (int f = 0; f < record.count(); ++f) {
            const QSqlField field = record.field(f);
            QCOMPARE(ds.field(f).name, field.name());
            QCOMPARE(ds.field(f).type, FieldTypes::fromSqlField(field));
            QCOMPARE(ds.field(f).size,
                     FieldTypes::isText(ds.field(f).type) ? field.length() / 4 : 0);
        }
        for (int row = 0; qt.next(); ++row) {
            for (int f = 0; f < record.count(); ++f) {
                const QVariant expected = qt.value(f);
                const QVariant actual = ds.value(row, f);
                const QByteArray where =
                    record.fieldName(f).toLatin1() + " row " + QByteArray::number(row);
                if (expected.isNull()) {
                    QVERIFY2(actual.isNull(), where);
                    continue;
                }
                QVERIFY2(actual.metaType() == expected.metaType(), where);
                if (expected.userType() == QMetaType::Double)
                    QVERIFY2(qFuzzyCompare(actual.toDouble() + 1, expected.toDouble() + 1), where);
                else
                    QVERIFY2(actual == expected, where + " " + actual.toString().toUtf8());
            }
        }
    }

    // A select's columns are learned without reading its rows ("where 1=2" made Firebird
    // read the whole table to answer nothing), and neither a dataset handed a query nor the
    // query's record asks the catalogue about NUMERIC columns (Qt's driver asked once per
    // such column whenever a record was read).
    void learningTheColumnsReadsNoRow()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("create table NUMEROS (ID integer, D numeric(15,2), "
                                            "E numeric(18,4), T varchar(10))"));
        ExecutarSql(DM->Con,
                    QStringLiteral("execute block as declare i integer = 0; begin "
                                   "while (i < 500) do begin insert into NUMEROS values "
                                   "(:i, :i * 0.01, :i * 0.001, 'N' || :i); i = i + 1; end end"));
        const QString sql = QStringLiteral("select ID, D, E, T from NUMEROS");
        MemoryDataset warm; // the table's layout loaded once, as any first use does
        QVERIFY(warm.describe(DM->Con, sql));
        QVERIFY(!warm.describe(DM->Con, QStringLiteral("select NADA from NUMEROS")));
        QVERIFY(!warm.lastError().isEmpty());

        const qint64 rows = rowsRead(QStringLiteral("NUMEROS"));
        const qint64 catalogue = rowsRead(QStringLiteral("RDB$RELATION_FIELDS"));
        MemoryDataset structure;
        QVERIFY2(structure.describe(DM->Con, sql), qPrintable(structure.lastError()));
        QCOMPARE(structure.fieldNames(), (QStringList{"ID", "D", "E", "T"}));
        QCOMPARE(structure.field(1).type, FieldType::Float);
        QCOMPARE(structure.field(3).size, 10);
        structure.close(); // its fields are its own: they stay
        QCOMPARE(structure.fieldCount(), 4);
        QCOMPARE(rowsRead(QStringLiteral("NUMEROS")), rows);
        {
            MemoryDataset empty; // the old way, to show the count sees a scan
            QVERIFY(empty.open(DM->Con, sql + QStringLiteral(" where 1=2")));
        }
        QVERIFY(rowsRead(QStringLiteral("NUMEROS")) >= rows + 500);

        QSqlQuery query(DM->Con);
        query.setForwardOnly(true);
        QVERIFY(query.exec(sql + QStringLiteral(" where ID < 3 order by ID")));
        MemoryDataset ds;
        ds.open(std::move(query));
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.field(1).type, FieldType::Float);
        QCOMPARE(ds.value(2, QStringLiteral("D")).toDouble(), 0.02);
        QCOMPARE(ds.value(1, QStringLiteral("T")).toString(), QStringLiteral("N1"));
        QCOMPARE(rowsRead(QStringLiteral("RDB$RELATION_FIELDS")), catalogue);
        QSqlQuery direta(DM->Con); // the connection's driver reads its record from the statement
        QVERIFY(direta.exec(sql));
        QCOMPARE(direta.record().count(), 4);
        QCOMPARE(direta.record().field(1).precision(), 2);
        QCOMPARE(rowsRead(QStringLiteral("RDB$RELATION_FIELDS")), catalogue);
    }

    void anOpenGridLetsTheOldestActiveTransactionMoveOn()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("create table VEZES (N integer)"));
        ExecutarSql(DM->Con, QStringLiteral("insert into VEZES values (0)"));
        ExecutarSql(DM->Con,
                    QStringLiteral("execute block as declare i integer = 0; begin "
                                   "while (i < 1000) do begin insert into PESSOAS (CODEMPRESA, "
                                   "CODPESSOA, NOME) values ('1', :i + 1, 'PESSOA ' || :i); "
                                   "i = i + 1; end end"));

        // A query of the connection left half read holds nothing back either: it reads in
        // the connection's read transaction, which Firebird starts already committed.
        {
            QSqlQuery held(DM->Con);
            held.setForwardOnly(true);
            QVERIFY(held.exec(QStringLiteral("select * from PESSOAS")));
            QVERIFY(held.next());
            const qint64 before = oldestActive();
            commitSomeWork();
            QVERIFY(oldestActive() > before);
        }

        MemoryDataset ds;
        DataGrid grid;
        QVERIFY(ds.open(DM->Con,
                        QStringLiteral("select CODPESSOA, NOME from PESSOAS where CODEMPRESA = "
                                       ":EMPRESA order by NOME"),
                        {{QStringLiteral(":EMPRESA"), QStringLiteral("1")}}));
        grid.setDataset(&ds);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(ds.hasPendingRows());
        QVERIFY(grid.model()->rowCount() < 1000);
        const qint64 before = oldestActive();
        commitSomeWork();
        const qint64 after = oldestActive();
        QVERIFY2(after > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));

        // The grid reads on to the end.
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid.model()->rowCount(), 1000);
        QCOMPARE(grid.currentIndex().row(), 999);
    }

    void reconnectingEndsTheOpenCursors()
    {
        TestDatabase db;
        for (int i = 1; i <= 20; ++i)
            ExecutarSql(DM->Con,
                        QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA, "
                                       "NOME) values ('1', ?, 'P')"),
                        {i});
        // The writers' connections attach when first used; now, so that they count alike.
        QVERIFY(FirebirdDriver::attachNow(DM->ConAuditoria));
        QVERIFY(FirebirdDriver::attachNow(DM->ConSequencia));
        const QString users =
            QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0");
        const qint64 attachments = scalar(users);
        MemoryDataset ds;
        ds.setFetchChunk(5);
        QVERIFY(ds.open(DM->Con, QStringLiteral("select CODPESSOA from PESSOAS")));
        QVERIFY(ds.hasPendingRows());

        DM->Reconectar();
        // The old attachment went away: no transaction of the grid kept it.
        QCOMPARE(scalar(users), attachments);
        ds.fetchAll();
        QVERIFY(!ds.hasPendingRows());
        QCOMPARE(ds.rowCount(), 5);
        QVERIFY(ds.open(DM->Con, QStringLiteral("select CODPESSOA from PESSOAS")));
        QCOMPARE(ds.recordCount(), 20);
    }

    void serverOrderIsTheMemoryOrder_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("direction");

        const QString byId = QStringLiteral("select ID, CODIGO, NOME, VALOR, DATA from ORDEM a "
                                            "order by a.ID");
        QTest::newRow("codes ascending") << byId << "CODIGO"
                                         << "ASC";
        QTest::newRow("codes descending") << byId << "CODIGO"
                                          << "DESC";
        QTest::newRow("names ascending") << byId << "NOME"
                                         << "ASC";
        QTest::newRow("names descending") << byId << "NOME"
                                          << "DESC";
        QTest::newRow("values descending") << byId << "VALOR"
                                           << "DESC";
        QTest::newRow("dates ascending") << byId << "DATA"
                                         << "ASC";
        // Ties keep the select's own order, whatever it is.
        QTest::newRow("ties by the select's order")
            << QStringLiteral("select a.ID, a.CODIGO, a.NOME, a.VALOR, a.DATA from ORDEM a "
                              "order by a.DATA desc nulls first, 1")
            << "VALOR"
            << "ASC";
        QTest::newRow("renamed columns")
            << QStringLiteral("select ID, CODIGO as COD, upper(NOME) as NOME from ORDEM "
                              "order by CODIGO, ID")
            << "NOME"
            << "ASC";
        // The select's order picks the rows: the server orders those rows only.
        QTest::newRow("first rows only")
            << QStringLiteral("select ID, CODIGO from ORDEM where NOME <> 'order by' "
                              "order by ID desc rows 12")
            << "CODIGO"
            << "ASC";
    }
    void serverOrderIsTheMemoryOrder()
    {
        QFETCH(QString, sql);
        QFETCH(QString, field);
        QFETCH(QString, direction);

        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("create table ORDEM (ID integer, CODIGO varchar(12), "
                                            "NOME varchar(30), VALOR double precision, "
                                            "DATA date)"));
        const QList<QVariantList> rows = {
            {"10", "José", 2.5, QDate(2026, 1, 2)},
            {"9", "JOSE", QVariant(), QDate()},
            {"011", "jose", 2.5, QDate(2026, 1, 2)},
            {QVariant(), "Ana", -1.0, QDate(2025, 5, 1)},
            {"11", "ana maria", 0.0, QDate()},
            {" 30", "ANA-MARIA", 2.5, QDate(2026, 1, 1)},
            {"-5", "Ânia", QVariant(), QDate(2026, 1, 2)},
            {"ABC", "Çarlos", 7.0, QDate(2025, 5, 1)},
            {"abc", "CARLOS", 7.0, QDate(2026, 1, 1)},
            {"Ábaco", "carla", 1.0, QDate()},
            {"abaco", QVariant(), 1.0, QDate(2024, 1, 1)},
            {"B-2", "(Z)", 0.5, QDate(2026, 1, 2)},
            {"B 2", " Z", 2.5, QDate(2026, 1, 1)},
            {"12A", "Z", -1.0, QDate(2024, 1, 1)},
            {"9", "z.a", 3.0, QDate(2025, 5, 1)},
            {"0", "Zé", 3.0, QDate()},
            {"-0", "ZE", 0.0, QDate(2026, 1, 2)},
            {"", "", 2.5, QDate(2026, 1, 1)},
            {"b2", "Ábaco", QVariant(), QDate(2024, 1, 1)},
            {"Z", "abaco", 1.0, QDate()},
        };
        for (int i = 0; i < rows.size(); ++i)
            ExecutarSql(DM->Con, QStringLiteral("insert into ORDEM values (?, ?, ?, ?, ?)"),
                        QVariantList{i + 1} + rows[i]);

        // Sorted in memory once every row is in.
        MemoryDataset memory;
        DataGrid memoryGrid;
        QVERIFY2(memory.open(DM->Con, sql), qPrintable(memory.lastError()));
        memoryGrid.setDataset(&memory);
        memory.fetchAll();
        const QList<int> natural = ids(memory);
        QVERIFY(memoryGrid.sortBy(field, direction));
        QVERIFY(!memory.serverOrdered());

        // Sorted by the server while rows are pending; they keep arriving lazily.
        MemoryDataset server;
        DataGrid serverGrid;
        server.setFetchChunk(3);
        QVERIFY(server.open(DM->Con, sql));
        serverGrid.setDataset(&server);
        QVERIFY(serverGrid.sortBy(field, direction));
        QVERIFY(server.serverOrdered());
        QCOMPARE(server.rowCount(), 3);
        if (ids(server) != ids(memory)) {
            QStringList a, b;
            for (int r = 0; r < server.recordCount(); ++r)
                a << server.value(r, field).toString();
            for (int r = 0; r < memory.recordCount(); ++r)
                b << memory.value(r, field).toString();
            qDebug() << "server" << a << "\nmemory" << b;
        }
        QCOMPARE(ids(server), ids(memory));
        QCOMPARE(serverGrid.titleFontColor(serverGrid.positionOfField(field)),
                 memoryGrid.titleFontColor(memoryGrid.positionOfField(field)));

        // Back to the select's own order.
        QVERIFY(server.setIndexName(QString()));
        QCOMPARE(ids(server), natural);
    }

    // Rows read along an index by their day come a day at a time, each day ordered by its
    // codes as numbers, and the running value of the arrival function follows that order, as
    // if the server had sorted by day and code; an order asked of the server keeps those ties.
    void runsComeOrderedByTheirTies()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("create table LINHAS (ID integer, DIA date, "
                                            "CODIGO varchar(12), VALOR double precision)"));
        ExecutarSql(DM->Con, QStringLiteral("create index IDX_LINHAS_DIA on LINHAS (DIA)"));
        const QList<QVariantList> rows = {
            {QDate(2025, 3, 2), "100", 1.0}, {QDate(2025, 3, 1), "99", 2.0},
            {QDate(2025, 3, 2), "9", 4.0},   {QDate(), "7", 8.0},
            {QDate(2025, 3, 1), "1000", 16.0}, {QDate(2025, 3, 3), "5", 32.0},
            {QDate(2025, 3, 2), "10", 4.0},  {QDate(), "3", 64.0},
            {QDate(2025, 3, 1), "98", 128.0}, {QDate(2025, 3, 2), "11", 1.0},
        };
        for (int i = 0; i < rows.size(); ++i)
            ExecutarSql(DM->Con, QStringLiteral("insert into LINHAS values (?, ?, ?, ?)"),
                        QVariantList{i + 1} + rows[i]);
        const QString sql = QStringLiteral("select ID, DIA, CODIGO, VALOR, "
                                           "cast(0 as double precision) as SOMA from LINHAS "
                                           "order by DIA");
        // Nulls first, then by day; in a day by the code's value.
        const QList<int> expected = {8, 4, 9, 2, 5, 3, 7, 10, 1, 6};

        MemoryDataset ds;
        double soma = 0;
        ds.setArrivalFunction(
            [&soma](MemoryDataset::ArrivingRecord &r) {
                soma += r.value(3).toDouble();
                r.setValue(4, soma);
            },
            [&soma] { soma = 0; });
        ds.setRunOrder(QStringLiteral("DIA"), {QStringLiteral("CODIGO")});
        ds.setFetchChunk(1);
        QVERIFY2(ds.open(DM->Con, sql), qPrintable(ds.lastError()));
        QCOMPARE(ds.rowCount(), 2); // the first day, the undated rows, and no more
        QVERIFY(ds.hasPendingRows());
        QCOMPARE(ids(ds), expected);
        double running = 0;
        for (int row = 0; row < ds.rowCount(); ++row) {
            running += ds.value(row, QStringLiteral("VALOR")).toDouble();
            QCOMPARE(ds.value(row, QStringLiteral("SOMA")).toDouble(), running);
        }

        // The same ties when the server orders while rows are pending, and the runs again
        // once the order goes.
        MemoryDataset memory;
        memory.setRunOrder(QStringLiteral("DIA"), {QStringLiteral("CODIGO")});
        QVERIFY(memory.open(DM->Con, sql));
        memory.fetchAll();
        QVERIFY(memory.setIndexFieldNames(QStringLiteral("VALOR")));
        MemoryDataset server;
        server.setRunOrder(QStringLiteral("DIA"), {QStringLiteral("CODIGO")});
        server.setFetchChunk(1);
        QVERIFY(server.open(DM->Con, sql));
        QVERIFY(server.setIndexFieldNames(QStringLiteral("VALOR")));
        QVERIFY(server.serverOrdered());
        QCOMPARE(ids(server), ids(memory));
        QVERIFY(server.setIndexFieldNames(QString()));
        QCOMPARE(ids(server), expected);
    }

    void whatTheServerRefusesWhileFetching()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("create table ORDEM (ID integer, CODIGO varchar(30))"));
        const QStringList codes = {"10", "99999999999999999999", "9", QString(), "A", "011"};
        for (int i = 0; i < codes.size(); ++i)
            ExecutarSql(DM->Con, QStringLiteral("insert into ORDEM values (?, ?)"),
                        {i + 1, codes[i].isNull() ? QVariant() : QVariant(codes[i])});
        const QString sql = QStringLiteral("select ID, CODIGO from ORDEM order by ID");

        MemoryDataset memory;
        QVERIFY(memory.open(DM->Con, sql));
        memory.fetchAll();
        QVERIFY(memory.setIndexFieldNames(QStringLiteral("CODIGO")));

        // The code beyond a bigint stops the server's order: every row still comes, sorted.
        MemoryDataset ds;
        ds.setFetchChunk(2);
        QVERIFY(ds.open(DM->Con, sql));
        QVERIFY(ds.hasPendingRows());
        QVERIFY(ds.setIndexFieldNames(QStringLiteral("CODIGO")));
        QVERIFY(!ds.serverOrdered());
        QCOMPARE(ids(ds), ids(memory));
        QCOMPARE(ds.recordCount(), codes.size());

        // A select the server refuses only at its first row is refused, not shown empty.
        MemoryDataset refused;
        QVERIFY(!refused.open(DM->Con, QStringLiteral("select cast(CODIGO as integer) as N "
                                                      "from ORDEM where ID = 5")));
        QVERIFY(!refused.lastError().isEmpty());
        QVERIFY(!refused.isOpen());
    }

    // An order the owner makes comes chunk after chunk as the rows are needed; one whose
    // first chunk the server refuses gives way to the server's order, with no error left.
    void ownersChunkedOrder()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("create table ORDEM (ID integer, CODIGO varchar(30))"));
        const QStringList codes = {"B", "A", "D", "C", "F", "E"};
        for (int i = 0; i < codes.size(); ++i)
            ExecutarSql(DM->Con, QStringLiteral("insert into ORDEM values (?, ?)"),
                        {i + 1, codes[i]});
        const QString sql = QStringLiteral("select ID, CODIGO from ORDEM order by ID");
        const auto chunked = [](const QString &text) {
            return [text](const QList<ServerOrder::Key> &, const QSqlDatabase &,
                          const QList<QPair<QString, QVariant>> &)
                       -> std::optional<MemoryDataset::ChunkedSelect> {
                // Two ids a chunk, from the last down.
                return MemoryDataset::ChunkedSelect{text, 3, [](int chunk) {
                                                        return QList<QPair<QString, QVariant>>{
                                                            {QStringLiteral(":a"), 6 - 2 * chunk},
                                                            {QStringLiteral(":b"), 5 - 2 * chunk}};
                                                    }};
            };
        };

        MemoryDataset ds;
        ds.setFetchChunk(1);
        ds.setOrderedChunks(chunked(
            QStringLiteral("select ID, CODIGO from ORDEM where ID in (:a, :b) order by ID desc")));
        QVERIFY(ds.open(DM->Con, sql));
        QVERIFY(ds.hasPendingRows());
        QVERIFY(ds.setIndexFieldNames(QStringLiteral("CODIGO")));
        QVERIFY(ds.serverOrdered());
        ds.fetchAll();
        QCOMPARE(ids(ds), QList<int>({6, 5, 4, 3, 2, 1}));
        QVERIFY2(ds.lastError().isEmpty(), qPrintable(ds.lastError()));

        MemoryDataset refused;
        refused.setFetchChunk(1);
        refused.setOrderedChunks(chunked(QStringLiteral(
            "select ID, CODIGO from ORDEM where ID in (:a, :b) and cast(CODIGO as integer) > 0")));
        QVERIFY(refused.open(DM->Con, sql));
        QVERIFY(refused.setIndexFieldNames(QStringLiteral("CODIGO")));
        QVERIFY(refused.serverOrdered());
        refused.fetchAll();
        QCOMPARE(ids(refused), QList<int>({2, 1, 4, 3, 6, 5}));
        QVERIFY2(refused.lastError().isEmpty(), qPrintable(refused.lastError()));
    }

    // Runs read one at a time come in the ties' order a run after another, the first rows
    // before the rest of their run; a run with no rows is passed over; after a run, the rest
    // of the rows read in runs ordered here; a run that cannot be found, or a rest the server
    // refuses, ends the rows with its reason kept; a first run the server refuses gives way
    // to the select, its runs ordered here.
    void runsReadByParts_data()
    {
        QTest::addColumn<QString>("partSql");
        QTest::addColumn<QString>("restSql"); // after the first run, the rest in runs
        QTest::addColumn<int>("failAfter");   // the run whose next cannot be found; 0: none
        QTest::addColumn<int>("firstScreen");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<bool>("parts");
        QTest::addColumn<QString>("error"); // a part of the reason kept; empty: none
        const QString part =
            QStringLiteral("select ID, DIA, CODIGO from RUNS where DIA = :dia order by ID");
        const QList<int> all = {2, 3, 9, 10, 11, 4, 7, 1, 5, 6, 8};
        const QList<int> first = {2, 3, 9, 10, 11};
        QTest::newRow("every run") << part << QString() << 0 << 6 << all << true << QString();
        QTest::newRow("a run, then the rest")
            << part
            << QStringLiteral("select ID, DIA, CODIGO from RUNS where DIA > :dia order by DIA") << 0
            << 7 << all << true << QString();
        QTest::newRow("the rest refused")
            << part
            << QStringLiteral("select ID, DIA, NADA from RUNS where DIA > :dia order by DIA") << 0
            << 5 << first << true << QStringLiteral("NADA");
        QTest::newRow("the third run not found")
            << part << QString() << 2 << 5 << first << true << QStringLiteral("no next run");
        QTest::newRow("the first run refused")
            << QStringLiteral("select ID, DIA, CODIGO from RUNS where DIA = :dia and "
                              "cast(CODIGO as integer) > 0")
            << QString() << 0 << 7 << all << false << QString();
    }
    void runsReadByParts()
    {
        QFETCH(QString, partSql);
        QFETCH(QString, restSql);
        QFETCH(int, failAfter);
        QFETCH(int, firstScreen);
        QFETCH(QList<int>, expected);
        QFETCH(bool, parts);
        QFETCH(QString, error);
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral(
                                 "create table RUNS (ID integer, DIA integer, CODIGO varchar(9))"));
        // Runs 1, 2 (none), 3, 5 (none of 4), stored out of the ids' order.
        const QList<std::pair<int, int>> rows = {{10, 1}, {4, 3}, {2, 1}, {8, 5}, {11, 1}, {1, 5},
                                                 {3, 1},  {7, 3}, {9, 1}, {6, 5}, {5, 5}};
        for (const auto &[id, dia] : rows)
            ExecutarSql(DM->Con, QStringLiteral("insert into RUNS values (?, ?, 'A')"), {id, dia});
        const QList<int> days = {1, 2, 3, 5};

        MemoryDataset ds;
        ds.setFetchChunk(6);
        ds.setRunOrder(QStringLiteral("DIA"), {QStringLiteral("ID")});
        int asked = 0;
        ds.setRunParts(MemoryDataset::RunParts{
            partSql,
            [&](const QSqlDatabase &, const MemoryDataset::RunPart *previous,
                QString *why) -> std::optional<MemoryDataset::RunPart> {
                ++asked;
                if (previous && !previous->rest.isEmpty())
                    return std::nullopt;
                if (previous && !restSql.isEmpty())
                    return MemoryDataset::RunPart{
                        {{QStringLiteral(":dia"), previous->run}}, previous->run, restSql};
                const int at = previous ? int(days.indexOf(previous->run.toInt())) + 1 : 0;
                if (failAfter > 0 && at == failAfter) {
                    *why = QStringLiteral("no next run");
                    return std::nullopt;
                }
                if (at >= days.size())
                    return std::nullopt;
                return MemoryDataset::RunPart{{{QStringLiteral(":dia"), days[at]}}, days[at], {}};
            }});
        QVERIFY(ds.open(DM->Con, QStringLiteral("select ID, DIA, CODIGO from RUNS order by DIA")));
        QCOMPARE(ds.lastSql() == partSql, parts);
        QCOMPARE(ds.rowCount(), firstScreen);
        ds.fetchAll();
        QCOMPARE(ids(ds), expected);
        QVERIFY2(error.isEmpty() ? ds.lastError().isEmpty() : ds.lastError().contains(error),
                 qPrintable(ds.lastError()));
        if (!parts)
            QCOMPARE(asked, 1);
    }

    // A page learns its columns from the select's description: nothing is run, so a select
    // that fails at its first row, or reads a whole ledger, costs nothing.
    void describeLearnsTheColumnsWithoutRunningTheSelect()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, QStringLiteral("create table CAB (ID integer, NOME varchar(40), "
                                            "VALOR numeric(15,2), FINO numeric(18,4), "
                                            "DATA date, CODIGO varchar(30))"));
        ExecutarSql(DM->Con, QStringLiteral("insert into CAB values (1, 'Ana', 1.5, 2.25, "
                                            "'2026-12-14', 'A')"));
        const QString sql = QStringLiteral(
            "select c.ID, c.NOME, c.VALOR, c.FINO, c.DATA, cast(c.CODIGO as integer) as N, "
            "c.VALOR * 2 as DOBRO, (select count(*) from CAB x where x.ID = c.ID) as QTD "
            "from CAB c where c.ID >= :DE");

        MemoryDataset ran;
        QVERIFY(!ran.open(DM->Con, sql, {{QStringLiteral("DE"), 0}})); // 'A' is no integer

        MemoryDataset described;
        QVERIFY2(described.describe(DM->Con, sql), qPrintable(described.lastError()));
        QVERIFY(!described.isOpen());
        MemoryDataset empty;
        QVERIFY(empty.open(DM->Con, sql + QStringLiteral(" and 1=2"), {{QStringLiteral("DE"), 0}}));
        QCOMPARE(described.fieldCount(), empty.fieldCount());
        for (int f = 0; f < empty.fieldCount(); ++f) {
            QCOMPARE(described.field(f).name, empty.field(f).name);
            QCOMPARE(described.field(f).type, empty.field(f).type);
            QCOMPARE(described.field(f).size, empty.field(f).size);
            QCOMPARE(described.field(f).precision, empty.field(f).precision);
        }

        MemoryDataset refused;
        QVERIFY(!refused.describe(DM->Con, QStringLiteral("select X from NAO_EXISTE")));
        QVERIFY(!refused.lastError().isEmpty());
        QCOMPARE(refused.fieldCount(), 0);
        // The refused text ended nothing of the connection's: its reads go on.
        QCOMPARE(scalar(QStringLiteral("select count(*) from CAB")), 1);
        QVERIFY2(described.describe(DM->Con, sql), qPrintable(described.lastError()));
    }
};

QTEST_MAIN(TestFirebirdCursor)
#include "tst_firebirdcursor.moc"
