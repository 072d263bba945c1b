#include "data/catalogue.h"

#include "data/udm.h"

#include <QMap>

QString TipoCatalogo(int fieldType, int subType, int precision, int scale, int characterLength)
{
    // Exact numbers with a scale, or declared NUMERIC/DECIMAL, keep their precision.
    const bool exact = (fieldType == 7 || fieldType == 8 || fieldType == 16) &&
                       (subType == 1 || subType == 2 || scale < 0);
    if (exact)
        return QStringLiteral("%1(%2,%3)")
            .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
            .arg(precision)
            .arg(-scale);
    switch (fieldType) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 16:
        return QStringLiteral("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(characterLength);
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(characterLength);
    case 23:
        return QStringLiteral("BOOLEAN");
    case 261:
        return subType == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT")
                            : QStringLiteral("BLOB SUB_TYPE BINARY");
    default:
        return QStringLiteral("TYPE %1").arg(fieldType);
    }
}

namespace
{

QString stripDefault(const QString &source)
{
    QString s = source.trimmed();
    if (s.startsWith(QStringLiteral("DEFAULT"), Qt::CaseInsensitive))
        s = s.mid(7).trimmed();
    return s;
}

// Columns of each constraint's or index's segments, in order.
QMap<QString, QStringList> indexSegments(const QSqlDatabase &db)
{
    QMap<QString, QStringList> segments;
    QSqlQuery q =
        ExecutarSql(db, QStringLiteral("select trim(rdb$index_name), trim(rdb$field_name) "
                                       "from rdb$index_segments "
                                       "order by rdb$index_name, rdb$field_position"));
    while (q.next())
        segments[q.value(0).toString()] << q.value(1).toString();
    return segments;
}

} // namespace

Schema LerCatalogo(const QSqlDatabase &db)
{
    Schema s;
    QMap<QString, int> tableIndex;

    QSqlQuery q = ExecutarSql(
        db, QStringLiteral(
                "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, "
                "coalesce(f.rdb$field_sub_type, 0), coalesce(f.rdb$field_precision, 0), "
                "coalesce(f.rdb$field_scale, 0), coalesce(f.rdb$character_length, 0), "
                "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
                "coalesce(rf.rdb$default_source, f.rdb$default_source) "
                "from rdb$relation_fields rf "
                "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null "
                "order by r.rdb$relation_id, rf.rdb$field_position"));
    while (q.next()) {
        const QString tableName = q.value(0).toString();
        if (!tableIndex.contains(tableName)) {
            tableIndex[tableName] = int(s.tables.size());
            s.tables << SchemaTable{tableName, {}, {}, {}};
        }
        SchemaColumn c;
        c.name = q.value(1).toString();
        c.type = TipoCatalogo(q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(),
                              q.value(5).toInt(), q.value(6).toInt());
        c.notNull = q.value(7).toInt() != 0;
        c.defaultValue = stripDefault(TextoCampo(q.value(8)));
        s.tables[tableIndex[tableName]].columns << c;
    }

    const QMap<QString, QStringList> segments = indexSegments(db);
    QStringList constraintIndexes;
    q = ExecutarSql(
        db, QStringLiteral("select trim(rc.rdb$relation_name), trim(rc.rdb$constraint_name), "
                           "trim(rc.rdb$constraint_type), trim(rc.rdb$index_name), "
                           "trim(ri.rdb$relation_name), trim(i.rdb$foreign_key) "
                           "from rdb$relation_constraints rc "
                           "join rdb$indices i on i.rdb$index_name = rc.rdb$index_name "
                           "left join rdb$indices ri on ri.rdb$index_name = i.rdb$foreign_key "
                           "order by rc.rdb$constraint_name"));
    while (q.next()) {
        const QString tableName = q.value(0).toString();
        const QString kind = q.value(2).toString();
        const QString index = q.value(3).toString();
        constraintIndexes << index;
        if (!tableIndex.contains(tableName))
            continue;
        SchemaTable &t = s.tables[tableIndex[tableName]];
        if (kind == QLatin1String("PRIMARY KEY"))
            t.primaryKey = segments.value(index);
        else if (kind == QLatin1String("FOREIGN KEY"))
            t.foreignKeys << SchemaForeignKey{q.value(1).toString(), segments.value(index),
                                              q.value(4).toString(),
                                              segments.value(q.value(5).toString())};
    }

    q = ExecutarSql(db, QStringLiteral("select trim(i.rdb$index_name), trim(i.rdb$relation_name), "
                                       "coalesce(i.rdb$unique_flag, 0), "
                                       "coalesce(i.rdb$index_type, 0), "
                                       "i.rdb$expression_source "
                                       "from rdb$indices i "
                                       "where coalesce(i.rdb$system_flag, 0) = 0 "
                                       "order by i.rdb$index_name"));
    while (q.next()) {
        const QString index = q.value(0).toString();
        if (constraintIndexes.contains(index))
            continue;
        // The expression is kept as typed: "(CAST(...))", without COMPUTED BY.
        QString expressao = TextoCampo(q.value(4)).trimmed();
        if (expressao.startsWith(QLatin1Char('(')) && expressao.endsWith(QLatin1Char(')')))
            expressao = expressao.mid(1, expressao.size() - 2).trimmed();
        s.indexes << SchemaIndex{index,
                                 q.value(1).toString(),
                                 segments.value(index),
                                 q.value(2).toInt() != 0,
                                 q.value(3).toInt() == 1,
                                 expressao};
    }

    q = ExecutarSql(db, QStringLiteral("select trim(rdb$trigger_name), trim(rdb$relation_name), "
                                       "rdb$trigger_source from rdb$triggers "
                                       "where coalesce(rdb$system_flag, 0) = 0 "
                                       "order by rdb$trigger_name"));
    while (q.next())
        s.triggers << SchemaTrigger{q.value(0).toString(), q.value(1).toString(), QString(),
                                    TextoCampo(q.value(2))};

    q = ExecutarSql(db, QStringLiteral("select trim(rdb$generator_name) from rdb$generators "
                                       "where coalesce(rdb$system_flag, 0) = 0 "
                                       "order by rdb$generator_name"));
    while (q.next())
        s.sequences << q.value(0).toString();
    return s;
}
