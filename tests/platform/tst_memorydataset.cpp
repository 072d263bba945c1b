/*
 * Exercises MemoryDataset, a QAbstractItemModel holding typed fields, and RecordStore, the column
 * storage behind its rows. Tests declare fields with addField, open the dataset, and fill it with
 * appendRecord or appendRecords. They then check the visible order under setIndexFieldNames or
 * setIndexName, filtering through setFilter plus setFiltered, locate, calculated fields, display
 * text and closing. Values are always read by visible row, so each check also covers the mapping
 * from view position to stored record. The RecordStore test drives columns directly through
 * appends, edits, a removal, row copies and squeeze, and every value must read back unchanged.
 */
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordstore.h"

#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QTime>
#include <QtTest>
#include <algorithm>
#include <climits>

// Rows are given as texts; the field types convert them.
static void fill(MemoryDataset &ds, const QList<QVariantList> &rows)
{
    // Also called after close(), where it reopens the dataset and the fields, index and filter set
    // earlier still apply.
    ds.open();
    for (const QVariantList &row : rows)
        ds.appendRecord(row);
}

// Reads one field as text for every visible row, so the result shows both order and filtering.
static QStringList column(MemoryDataset &ds, const QString &field)
{
    QStringList values;
    for (int row = 0; row < ds.recordCount(); ++row)
        values << ds.value(row, field).toString();
    return values;
}

class TestMemoryDataset : public QObject
{
    Q_OBJECT

private slots:
    void sortsAscendingByFieldAndDescendingByIndex_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("ascending");

        // Texts that are integers compare as numbers, and " 30" with its leading blank still sorts
        // as 30.
        QTest::newRow("codes are texts of integers")
            << int(FieldType::String) << QVariantList{"10", "9", "100", "2", " 30"}
            << QStringList{"2", "9", "10", " 30", "100"};
        // Case and accents do not change the order, so "Álvaro" falls between "alberto" and
        // "bruno".
        QTest::newRow("names ignore case and accents order")
            << int(FieldType::String) << QVariantList{"bruno", "Álvaro", "alberto", "Carla"}
            << QStringList{"alberto", "Álvaro", "bruno", "Carla"};
        // Numeric texts come before the other texts.
        QTest::newRow("codes among texts")
            << int(FieldType::String) << QVariantList{"B1", "10", "A2", "9"}
            << QStringList{"9", "10", "A2", "B1"};
        // The null value sorts first and reads back as empty text.
        QTest::newRow("floats with nulls first")
            << int(FieldType::Float) << QVariantList{2.5, QVariant(), -1.0, 10.0}
            << QStringList{"", "-1", "2.5", "10"};
        QTest::newRow("dates") << int(FieldType::Date)
                               << QVariantList{QDate(2026, 12, 5), QDate(2025, 1, 31),
                                               QDate(2026, 1, 2)}
                               << QStringList{"2025-01-31", "2026-01-02", "2026-12-05"};
    }
    void sortsAscendingByFieldAndDescendingByIndex()
    {
        QFETCH(int, type);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, ascending);

        MemoryDataset ds;
        ds.addField(QStringLiteral("CAMPO"), FieldType(type), 20);
        // ORDEM holds each record's arrival position, so the last check can see that arrival order
        // is restored.
        ds.addField(QStringLiteral("ORDEM"), FieldType::Integer);
        ds.open();
        for (int i = 0; i < values.size(); ++i)
            ds.appendRecord({values[i], i});
        // The test expects this index, declared with true, to give the reverse of the field-name
        // order.
        ds.addIndex(QStringLiteral("IDX_CAMPO"), QStringLiteral("CAMPO"), true);

        // The field name is given in lower case and is still accepted.
        QVERIFY(ds.setIndexFieldNames(QStringLiteral("campo")));
        QStringList shown;
        for (int row = 0; row < ds.recordCount(); ++row) {
            const QVariant v = ds.value(row, 0);
            // Dates are turned into ISO text so that the expected list can be written as strings.
            shown << (v.userType() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                       : v.toString());
        }
        QCOMPARE(shown, ascending);

        QVERIFY(ds.setIndexName(QStringLiteral("IDX_CAMPO")));
        QStringList descending;
        for (int row = 0; row < ds.recordCount(); ++row) {
            const QVariant v = ds.value(row, 0);
            descending << (v.userType() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                            : v.toString());
        }
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(descending, ascending);

        // Back to the order of arrival.
        QVERIFY(ds.setIndexName(QString()));
        for (int row = 0; row < ds.recordCount(); ++row)
            QCOMPARE(ds.value(row, 1).toInt(), row);
    }

    void equalKeysKeepTheirOrderAndUnknownNamesAreRefused()
    {
        MemoryDataset ds;
        ds.addField(QStringLiteral("GRUPO"), FieldType::String, 5);
        ds.addField(QStringLiteral("ID"), FieldType::Integer);
        fill(ds, {{"B", 1}, {"A", 2}, {"B", 3}, {"A", 4}});
        QVERIFY(ds.setIndexFieldNames(QStringLiteral("GRUPO")));
        // Ties keep their arrival order: the A records 2 then 4, then the B records 1 then 3.
        QCOMPARE(column(ds, QStringLiteral("ID")), (QStringList{"2", "4", "1", "3"}));

        // Unknown names make both setters return false and leave the index field names and the
        // visible order as they were.
        QVERIFY(!ds.setIndexFieldNames(QStringLiteral("NAOEXISTE")));
        QVERIFY(!ds.setIndexName(QStringLiteral("IDX_NAOEXISTE")));
        QCOMPARE(ds.indexFieldNames(), QStringLiteral("GRUPO"));
        QCOMPARE(column(ds, QStringLiteral("ID")), (QStringList{"2", "4", "1", "3"}));
    }

    void appendedAndEditedRowsFollowTheOrder()
    {
        MemoryDataset ds;
        ds.addField(QStringLiteral("CODIGO"), FieldType::String, 12);
        fill(ds, {{"5"}, {"20"}, {"100"}});
        QVERIFY(ds.setIndexFieldNames(QStringLiteral("CODIGO")));

        // appendRecord returns the visible row the record lands in. "30" sorts between "20" and
        // "100", so it lands at row 2 and becomes the current row.
        QCOMPARE(ds.appendRecord({"30"}), 2);
        QCOMPARE(ds.currentRow(), 2);
        QCOMPARE(column(ds, QStringLiteral("CODIGO")), (QStringList{"5", "20", "30", "100"}));

        // Editing the key moves the record: "5" becomes "1000" and goes to the end.
        ds.setValue(0, QStringLiteral("CODIGO"), QStringLiteral("1000"));
        QCOMPARE(column(ds, QStringLiteral("CODIGO")), (QStringList{"20", "30", "100", "1000"}));
        // The edited record stays the current one wherever it went.
        ds.setCurrentRow(1);
        // Row 1 holds "30"; changing it to "1" moves it to row 0, and the current row follows it
        // there.
        ds.setValue(1, QStringLiteral("CODIGO"), QStringLiteral("1"));
        QCOMPARE(ds.currentRow(), 0);
        QCOMPARE(ds.fieldValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("1"));
    }

    // A dataset filled in one go tells its views once, however many rows, and moves its
    // current row once; the rows are all there, in the order one-by-one appends give them.
    void bulkAppendResetsOnce_data()
    {
        QTest::addColumn<QString>("order");  // index field names; empty: order of arrival
        QTest::addColumn<QString>("filter"); // empty: none
        QTest::addColumn<int>("before");     // rows appended one by one first
        QTest::addColumn<int>("current");
        QTest::newRow("arrival order") << "" << "" << 0 << 0;
        // 100000 lies past the last row, so the current row is expected to be clamped to the last
        // one.
        QTest::newRow("after earlier rows, current last") << "" << "" << 3 << 100000;
        QTest::newRow("ordered by code, ties as they came") << "CODIGO" << "" << 2 << 5;
        QTest::newRow("filtered") << "" << "GRUPO = 'A'" << 1 << 0;
        // -3 is clamped to row 0.
        QTest::newRow("ordered and filtered") << "CODIGO" << "GRUPO = 'B'" << 0 << -3;
    }
    void bulkAppendResetsOnce()
    {
        QFETCH(QString, order);
        QFETCH(QString, filter);
        QFETCH(int, before);
        QFETCH(int, current);
        // Row i holds the code i*7919 % 97 as text, group B when i is divisible by 3 and A
        // otherwise, and ID i. For example, i = 1 gives code "62" and group A. Codes repeat, so
        // ordered runs contain ties.
        const auto rows = [](int from, int count) {
            QList<QVariantList> r;
            for (int i = from; i < from + count; ++i)
                r << QVariantList{QString::number(i * 7919 % 97), QString(i % 3 ? "A" : "B"), i};
            return r;
        };
        // The same rows one by one, for what the bulk append must give.
        MemoryDataset single, bulk;
        for (MemoryDataset *ds : {&single, &bulk}) {
            ds->addField(QStringLiteral("CODIGO"), FieldType::String, 12);
            ds->addField(QStringLiteral("GRUPO"), FieldType::String, 1);
            ds->addField(QStringLiteral("ID"), FieldType::Integer);
            ds->open();
            // Order and filter are set before any rows, so both datasets insert their rows under
            // the same rules.
            if (!order.isEmpty())
                QVERIFY(ds->setIndexFieldNames(order));
            if (!filter.isEmpty()) {
                QVERIFY(ds->setFilter(filter));
                ds->setFiltered(true);
            }
            for (const QVariantList &r : rows(0, before))
                ds->appendRecord(r);
        }
        for (const QVariantList &r : rows(before, 5000))
            single.appendRecord(r);

        // The spies attach after the one-by-one rows, so they count only the bulk append.
        QSignalSpy resets(&bulk, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&bulk, &QAbstractItemModel::rowsInserted);
        QSignalSpy moves(&bulk, &MemoryDataset::currentRowChanged);
        bulk.appendRecords(rows(before, 5000), current);
        // The bulk append must give exactly one reset, no row insertions and one current-row
        // change.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserts.size(), 0);
        QCOMPARE(moves.size(), 1);
        const int shown = bulk.rowCount();
        QCOMPARE(shown, single.rowCount());
        // Even filtered to group B, about a third of 5000 rows remain, so this size check still
        // has rows to compare.
        QVERIFY(shown > 1000);
        QCOMPARE(bulk.currentRow(), std::clamp(current, 0, shown - 1));
        QCOMPARE(moves.first().first().toInt(), bulk.currentRow());
        // The same IDs in the same visible order as one-by-one appends means ties in CODIGO kept
        // their arrival order.
        QCOMPARE(column(bulk, QStringLiteral("ID")), column(single, QStringLiteral("ID")));

        // Nothing to append: nothing told.
        bulk.appendRecords({});
        QCOMPARE(resets.size(), 1);
        QCOMPARE(moves.size(), 1);
        // Without the filter every record is there.
        bulk.setFiltered(false);
        // Rows added before the bulk append count as well.
        QCOMPARE(bulk.rowCount(), before + 5000);
    }

    void filtersByPattern_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QStringList>("ids");

        // '*' matches any run of characters, and only the first two names contain "silva" in any
        // case.
        QTest::newRow("contains, any case") << "NOME = '*silva*'" << true << QStringList{"1", "3"};
        // Only "ana silva" has "silva" in lower case.
        QTest::newRow("contains, exact case") << "NOME = '*silva*'" << false << QStringList{"3"};
        QTest::newRow("begins with") << "NOME = 'jo*'" << true << QStringList{"1", "2"};
        // Without '*' the whole value must match; "joão" matches "JOÃO" only because case is
        // ignored, accented letters included.
        QTest::newRow("whole value") << "NOME = 'joão'" << true << QStringList{"2"};
        // A doubled quote inside the quoted text stands for one quote.
        QTest::newRow("quote in the text") << "NOME = '*d''avila*'" << true << QStringList{"4"};
        // Dates are matched against their yyyy-mm-dd text.
        QTest::newRow("date as yyyy-mm-dd")
            << "DATA = '*2026-12-05*'" << true << QStringList{"2", "4"};
        // "and" joins the two conditions, and a record must meet both.
        QTest::newRow("two conditions")
            << "NOME = 'j*' and DATA = '2026-12-05'" << true << QStringList{"2"};
        // Floats are matched against digits with a decimal point, unlike the comma used for
        // display.
        QTest::newRow("number as digits") << "VALOR = '1234.5'" << true << QStringList{"3"};
    }
    void filtersByPattern()
    {
        QFETCH(QString, filter);
        QFETCH(bool, caseInsensitive);
        QFETCH(QStringList, ids);

        MemoryDataset ds;
        ds.addField(QStringLiteral("ID"), FieldType::Integer);
        ds.addField(QStringLiteral("NOME"), FieldType::String, 40);
        ds.addField(QStringLiteral("DATA"), FieldType::Date);
        ds.addField(QStringLiteral("VALOR"), FieldType::Float);
        fill(ds, {{1, "JOSE SILVA", QDate(2026, 12, 4), 10.0},
                  {2, "JOÃO", QDate(2026, 12, 5), 20.0},
                  {3, "ana silva", QDate(2026, 12, 6), 1234.5},
                  {4, "PEDRO D'AVILA", QDate(2026, 12, 5), 0.0}});
        // Set before setFilter; the rows show that the case setting takes effect.
        ds.setFilterCaseInsensitive(caseInsensitive);
        QVERIFY(ds.setFilter(filter));
        ds.setFiltered(true);
        QCOMPARE(column(ds, QStringLiteral("ID")), ids);

        ds.setFiltered(false);
        // Once filtering is off, every record counts again.
        QCOMPARE(ds.recordCount(), 4);
    }

    void refusesAFilterItCannotRead()
    {
        MemoryDataset ds;
        ds.addField(QStringLiteral("NOME"), FieldType::String, 40);
        fill(ds, {{"A"}, {"B"}});
        QVERIFY(ds.setFilter(QStringLiteral("NOME = 'A'")));
        ds.setFiltered(true);
        // LIKE is not understood: setFilter returns false, and the previous filter stays stored
        // and in force.
        QVERIFY(!ds.setFilter(QStringLiteral("NOME LIKE 'B'")));
        QCOMPARE(ds.filter(), QStringLiteral("NOME = 'A'"));
        QCOMPARE(column(ds, QStringLiteral("NOME")), QStringList{"A"});
    }

    void locatesAndMovesTheCurrentRow_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("row");

        QTest::newRow("exact text") << "NOME" << QVariantList{"MARIA"} << 0 << 1;
        // Without options, text comparison is exact, so a lower-case name finds nothing.
        QTest::newRow("exact text, wrong case") << "NOME" << QVariantList{"maria"} << 0 << -1;
        QTest::newRow("any case") << "NOME" << QVariantList{"maria"}
                                  << int(MemoryDataset::CaseInsensitive) << 1;
        // PartialKey matches a leading part of the value: "MAR" finds "MARIA".
        QTest::newRow("partial key")
            << "NOME" << QVariantList{"MAR"} << int(MemoryDataset::PartialKey) << 1;
        // The text "7,5" does not match the Float 7.5; the numeric value below does.
        QTest::newRow("number") << "VALOR" << QVariantList{"7,5"} << 0 << -1;
        QTest::newRow("number as value") << "VALOR" << QVariantList{7.5} << 0 << 2;
        // Several fields are separated by ';' with one value each; only the second JOSE has 3.0.
        QTest::newRow("two fields") << "NOME;VALOR" << QVariantList{"JOSE", 3.0} << 0 << 3;
        QTest::newRow("missing field") << "NADA" << QVariantList{"X"} << 0 << -1;
    }
    void locatesAndMovesTheCurrentRow()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, row);

        MemoryDataset ds;
        ds.addField(QStringLiteral("NOME"), FieldType::String, 40);
        ds.addField(QStringLiteral("VALOR"), FieldType::Float);
        fill(ds, {{"JOSE", 1.0}, {"MARIA", 2.0}, {"ANA", 7.5}, {"JOSE", 3.0}});
        ds.setCurrentRow(0);
        QCOMPARE(ds.locate(fields, values, MemoryDataset::LocateOptions(options)), row);
        // A failed locate returns -1 and leaves the current row where it was, at 0.
        QCOMPARE(ds.currentRow(), row < 0 ? 0 : row);
    }

    void calculatedFieldsReadTheirRecord()
    {
        MemoryDataset ds;
        ds.addField(QStringLiteral("STATUS"), FieldType::String, 1);
        ds.addField(QStringLiteral("STATUSDESCRICAO"), FieldType::String, 30,
                    FieldKind::Calculated);
        ds.setCalcFunction(
            QStringLiteral("STATUSDESCRICAO"), [](const MemoryDataset::FieldReader &record) {
                return record(QStringLiteral("STATUS")).toString() == QLatin1String("2")
                           ? QStringLiteral("Sim")
                           : QStringLiteral("Não");
            });
        fill(ds, {{"2"}, {"1"}});
        QCOMPARE(ds.value(0, QStringLiteral("STATUSDESCRICAO")).toString(), QStringLiteral("Sim"));
        QCOMPARE(ds.value(1, QStringLiteral("STATUSDESCRICAO")).toString(), QStringLiteral("Não"));
        // Writing a calculated field changes nothing.
        ds.setValue(1, QStringLiteral("STATUSDESCRICAO"), QStringLiteral("Sim"));
        QCOMPARE(ds.value(1, QStringLiteral("STATUSDESCRICAO")).toString(), QStringLiteral("Não"));
        // Calculated values can serve as an index key: "Não" sorts before "Sim", which puts STATUS
        // 1 first.
        QVERIFY(ds.setIndexFieldNames(QStringLiteral("STATUSDESCRICAO")));
        QCOMPARE(column(ds, QStringLiteral("STATUS")), (QStringList{"1", "2"}));
    }

    void displaysValuesInBrazilianForm_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");

        QTest::newRow("float, no format")
            << int(FieldType::Float) << "" << QVariant(1234.5) << "1234,5";
        // The format gives dot thousands separators and a decimal comma with two places, rounding
        // .891 to 89.
        QTest::newRow("float, amount format")
            << int(FieldType::Float) << "#,##0.00" << QVariant(1234567.891) << "1.234.567,89";
        // An integer shown with this format still gets two decimal places.
        QTest::newRow("integer, amount format")
            << int(FieldType::Integer) << "#,##0.00" << QVariant(5) << "5,00";
        QTest::newRow("negative amount")
            << int(FieldType::Float) << "#,##0.00" << QVariant(-0.5) << "-0,50";
        // Dates without a format display as day/month/year.
        QTest::newRow("date") << int(FieldType::Date) << "" << QVariant(QDate(2026, 12, 5))
                              << "05/12/2026";
        // A null value displays as empty text, even with a format set.
        QTest::newRow("null") << int(FieldType::Float) << "#,##0.00" << QVariant() << "";
    }
    void displaysValuesInBrazilianForm()
    {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);

        MemoryDataset ds;
        ds.addField(QStringLiteral("V"), FieldType(type));
        // The format is set by column index before any rows exist; an empty format leaves the
        // default display.
        ds.setDisplayFormat(0, format, format);
        fill(ds, {{value}});
        QCOMPARE(ds.data(ds.index(0, 0), Qt::DisplayRole).toString(), shown);
    }

    void compactRowsKeepEveryValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("values");

        const QVariant none;
        // The texts include null and empty as distinct values, a 70000-character text, and a
        // character outside the Basic Multilingual Plane.
        QTest::newRow("texts") << int(FieldType::String)
                               << QVariantList{"Ação É ç", none, "", QString(70000, u'ã'),
                                               QString::fromUtf8("\xf0\x9f\x98\x80 ok")};
        QTest::newRow("integers") << int(FieldType::Integer)
                                  << QVariantList{INT_MIN, 0, none, INT_MAX, -1};
        // -9007199254740993 cannot be held exactly in a double, so any trip through a double would
        // change it.
        QTest::newRow("large integers")
            << int(FieldType::LargeInt)
            << QVariantList{Q_INT64_C(-9007199254740993), none, Q_INT64_C(9223372036854775807)};
        // -0.0 and 1e300 test the edges of float storage.
        QTest::newRow("doubles") << int(FieldType::Float)
                                 << QVariantList{0.1, -1234.56, none, 1e300, -0.0};
        QTest::newRow("dates") << int(FieldType::Date)
                               << QVariantList{QDate(1, 1, 1), none, QDate(2024, 2, 29),
                                               QDate(9999, 12, 31)};
        QTest::newRow("times") << int(FieldType::Time)
                               << QVariantList{QTime(0, 0), QTime(23, 59, 59, 999), none};
        QTest::newRow("date-times")
            << int(FieldType::DateTime)
            << QVariantList{QDateTime(QDate(1899, 12, 30), QTime(13, 14, 15, 678)), none,
                            QDateTime(QDate(2026, 3, 1), QTime(0, 0))};
        // One blob holds a zero byte and another is just over 16 MiB, at 16777221 bytes.
        QTest::newRow("blobs") << int(FieldType::Blob)
                               << QVariantList{QByteArray("\0\xff\x01", 3), none,
                                               QByteArray((1 << 24) + 5, 'x')};
        QTest::newRow("booleans") << int(FieldType::Boolean) << QVariantList{true, none, false};
    }
    void compactRowsKeepEveryValue()
    {
        QFETCH(int, type);
        QFETCH(QVariantList, values);

        MemoryDataset ds;
        ds.addField(QStringLiteral("V"), FieldType(type));
        ds.addField(QStringLiteral("ID"), FieldType::Integer);
        ds.open();
        for (int i = 0; i < values.size(); ++i)
            ds.appendRecord({values[i], i});
        // Compares each visible row with values[order[row]]: the ID must match, nullness must
        // match, and a non-null value must have the field type's metatype and be equal.
        auto check = [&](const QList<int> &order) {
            QCOMPARE(ds.rowCount(), order.size());
            for (int row = 0; row < order.size(); ++row) {
                const QVariant expected = values[order[row]];
                const QVariant actual = ds.value(row, 0);
                QCOMPARE(ds.value(row, 1).toInt(), order[row]);
                QCOMPARE(actual.isNull(), expected.isNull());
                if (!expected.isNull()) {
                    QCOMPARE(actual.metaType(), FieldTypes::metaType(FieldType(type)));
                    QCOMPARE(actual, expected);
                }
            }
        };
        QList<int> all;
        for (int i = 0; i < values.size(); ++i)
            all << i;
        check(all);
        // QCOMPARE inside the lambda returns only from the lambda, so the test stops here itself
        // after a failure.
        if (QTest::currentTestFailed())
            return;

        // Edits many times over (old values are dropped from the buffers), then a removal.
        for (int round = 0; round < 20; ++round) {
            for (int row = 0; row < values.size(); ++row)
                ds.setValue(row, 0, values[(row + round) % values.size()]);
        }
        // Puts every row back to its own value before the final check.
        for (int row = 0; row < values.size(); ++row)
            ds.setValue(row, 0, values[row]);
        // Removes visible row 1, which is value index 1, often the null.
        ds.removeRecord(1);
        QList<int> rest;
        for (int i = 0; i < values.size(); ++i)
            if (i != 1)
                rest << i;
        check(rest);
    }

    // A text column keeps repeating values once each (their numbers growing from one byte to
    // four) and goes back to a text per row when most rows hold their own; a number column
    // holds no array until a value comes. Every value reads back through appends, edits,
    // removals and copies, whatever the column went through.
    void storedValuesSurviveEveryEncoding_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("values"); // distinct texts, in turns
        // 1000 rows cycle through 3 distinct texts.
        QTest::newRow("a few values") << 1000 << 3;
        // 300 distinct texts, more than one byte can number.
        QTest::newRow("values past a byte") << 1200 << 300;
        // 70000 distinct texts, past what two bytes can number.
        QTest::newRow("values past two bytes") << 140010 << 70000;
        // As many distinct texts as rows, so most rows hold their own.
        QTest::newRow("a value per row") << 70000 << 70000;
    }
    void storedValuesSurviveEveryEncoding()
    {
        QFETCH(int, rows);
        QFETCH(int, values);
        // Row r: the text of r % values (every seventh null, every eleventh empty); the number
        // only from the middle on.
        const auto text = [values](int r) -> QVariant {
            if (r % 7 == 3)
                return {};
            if (r % 11 == 5)
                return QString();
            return QStringLiteral("Valor %1 ação").arg(r % values);
        };
        // Null for the first half; from rows / 2 onward, r * 0.25.
        const auto number = [rows](int r) -> QVariant {
            return r < rows / 2 ? QVariant() : QVariant(r * 0.25);
        };
        RecordStore store;
        store.addColumn(FieldType::String);
        store.addColumn(FieldType::Float);
        store.addColumn(FieldType::Integer);
        for (int r = 0; r < rows; ++r) {
            // appendRow returns the new row's index, and the cells are then filled one by one.
            const int row = store.appendRow();
            store.setValue(row, 0, text(r));
            store.setValue(row, 1, number(r));
            store.setInteger(row, 2, r);
        }
        // Edits: new values and old ones, then back.
        for (int r = 0; r < rows; r += 97) {
            store.setValue(r, 0, QStringLiteral("outro %1").arg(r));
            store.setValue(r, 1, -1.5);
        }
        for (int r = 0; r < rows; r += 97) {
            store.setValue(r, 0, text(r));
            store.setValue(r, 1, number(r));
        }
        // Rows after 1 move down by one, so visible row n ≥ 1 now holds the data of r = n + 1.
        store.removeRow(1);
        RecordStore copy;
        copy.addColumn(FieldType::String);
        copy.addColumn(FieldType::Float);
        copy.addColumn(FieldType::Integer);
        for (int row = 0; row < store.rowCount(); ++row)
            copy.appendRowFrom(store, row);
        // The copy is taken before squeeze, so both the squeezed store and the copy built from the
        // unsqueezed one are checked.
        store.squeeze();
        for (const RecordStore *s : {&store, &copy}) {
            QCOMPARE(s->rowCount(), rows - 1);
            for (int row = 0; row < s->rowCount(); ++row) {
                const int r = row < 1 ? row : row + 1;
                QCOMPARE(s->integer(row, 2), r);
                const QVariant t = s->value(row, 0), n = s->value(row, 1);
                QVERIFY2(t.isNull() == text(r).isNull() && t.toString() == text(r).toString(),
                         qPrintable(QStringLiteral("row %1: %2").arg(row).arg(t.toString())));
                QVERIFY2(n.isNull() == number(r).isNull() && n.toDouble() == number(r).toDouble(),
                         qPrintable(QStringLiteral("row %1").arg(row)));
                QCOMPARE(s->isNull(row, 1), number(r).isNull());
                // For a null text, the stored bytes must equal the UTF-8 of empty text.
                QCOMPARE(s->utf8View(row, 0), text(r).toString().toUtf8());
            }
        }
    }

    void closingKeepsFieldsIndexesAndFilter()
    {
        MemoryDataset ds;
        ds.addField(QStringLiteral("NOME"), FieldType::String, 10);
        ds.addIndex(QStringLiteral("IDX_NOME"), QStringLiteral("NOME"), true);
        QVERIFY(ds.setFilter(QStringLiteral("NOME = 'A*'")));
        ds.setFiltered(true);
        // The index and filter are set before any rows exist: the index must put "AC" before "AB",
        // and "B" is filtered out.
        QVERIFY(ds.setIndexName(QStringLiteral("IDX_NOME")));
        fill(ds, {{"AB"}, {"B"}, {"AC"}});
        QCOMPARE(column(ds, QStringLiteral("NOME")), (QStringList{"AC", "AB"}));

        QSignalSpy closed(&ds, &MemoryDataset::closed);
        ds.close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!ds.isOpen());
        QCOMPARE(ds.rowCount(), 0);
        // Closing empties the rows but keeps the field.
        QCOMPARE(ds.fieldCount(), 1);
        fill(ds, {{"AZ"}, {"A0"}, {"Z"}});
        // After reopening, the index and filter still apply: "Z" is dropped and "AZ" comes before
        // "A0".
        QCOMPARE(column(ds, QStringLiteral("NOME")), (QStringList{"AZ", "A0"}));
    }
};

QTEST_GUILESS_MAIN(TestMemoryDataset)
#include "tst_memorydataset.moc"
