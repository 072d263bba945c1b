/*
 * Reads a Firebird database's user tables, columns, keys, indexes, triggers and sequences from its
 * RDB$ system tables into a Schema, using two queries. The first query returns one row per column,
 * and a map from table name to position in s.tables lets each row find its table. The second query
 * is a union of five kinds of rows, ordered by kind. That order ensures the index segments are
 * gathered before the constraints use them, and every constraint index is known before the plain
 * indexes are read. TipoCatalogo turns a column's stored type numbers into its type text.
 */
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
        // Sub-type 1 is text; any other sub-type is written as binary.
        return subType == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT")
                            : QStringLiteral("BLOB SUB_TYPE BINARY");
    default:
        // An unlisted type code does not fail; it comes out as "TYPE n".
        return QStringLiteral("TYPE %1").arg(fieldType);
    }
}

namespace
{

QString stripDefault(const QString &source)
{
    QString s = source.trimmed();
    // The stored default source keeps its keyword, so "DEFAULT 0" becomes "0"; 7 is the length of
    // "DEFAULT".
    if (s.startsWith(QStringLiteral("DEFAULT"), Qt::CaseInsensitive))
        s = s.mid(7).trimmed();
    return s;
}

} // namespace

Schema LerCatalogo(const QSqlDatabase &db, bool corpos)
{
    Schema s;
    QMap<QString, int> tableIndex;

    // System relations and views are left out. A NOT NULL flag or default set on the column wins
    // over the one on its domain, and a default is cut to 250 characters.
    QSqlQuery q = ExecutarSql(
        db, QStringLiteral(
                "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, "
                "coalesce(f.rdb$field_sub_type, 0), coalesce(f.rdb$field_precision, 0), "
                "coalesce(f.rdb$field_scale, 0), coalesce(f.rdb$character_length, 0), "
                "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
                // A text in the row rather than a blob read apart: a default is short.
                "cast(substring(coalesce(rf.rdb$default_source, f.rdb$default_source) "
                "from 1 for 250) as varchar(250)) "
                "from rdb$relation_fields rf "
                "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null "
                "order by r.rdb$relation_id, rf.rdb$field_position"));
    while (q.next()) {
        const QString tableName = q.value(0).toString();
        // A table's first row creates its entry, and later rows of that table find it through the
        // map.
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

    // Everything else in one statement, each kind of row in turn (a round trip to the server
    // for each would cost more than its rows): the indexes' columns, the constraints, the
    // indexes, the triggers and the sequences.
    const QString texto = corpos ? QStringLiteral("blob sub_type text")
                                 : QStringLiteral("varchar(1)");
    const QString nulo = QStringLiteral("cast(null as varchar(63))");
    const QString semTexto = QStringLiteral("cast(null as %1)").arg(texto);
    const auto nome = [](const QString &coluna) {
        return QStringLiteral("cast(trim(%1) as varchar(63))").arg(coluna);
    };
    // Every branch has nine columns: kind, two names, three more texts, two numbers and one text
    // body. Slots a kind does not use are null.
    const QStringList partes{
        // 1: index, column, position
        QStringLiteral("select 1, %1, %2, %3, %3, %3, rdb$field_position, 0, %4 "
                       "from rdb$index_segments")
            .arg(nome(QStringLiteral("rdb$index_name")), nome(QStringLiteral("rdb$field_name")),
                 nulo, semTexto),
        // 2: table, constraint, kind, index, referenced table, referenced index
        QStringLiteral("select 2, %1, %2, %3, %4, %5, 0, 0, %6 "
                       "from rdb$relation_constraints rc "
                       "join rdb$indices i on i.rdb$index_name = rc.rdb$index_name "
                       "left join rdb$indices ri on ri.rdb$index_name = i.rdb$foreign_key")
            .arg(nome(QStringLiteral("rc.rdb$constraint_name")),
                 nome(QStringLiteral("rc.rdb$relation_name")),
                 nome(QStringLiteral("rc.rdb$constraint_type")),
                 nome(QStringLiteral("rc.rdb$index_name")),
                 QStringLiteral("%1 || '/' || %2")
                     .arg(nome(QStringLiteral("coalesce(ri.rdb$relation_name, '')")),
                          nome(QStringLiteral("coalesce(i.rdb$foreign_key, '')"))),
                 semTexto),
        // 3: index, table, unique, descending, expression
        QStringLiteral("select 3, %1, %2, %3, %3, %3, coalesce(i.rdb$unique_flag, 0), "
                       "coalesce(i.rdb$index_type, 0), %4 from rdb$indices i "
                       "where coalesce(i.rdb$system_flag, 0) = 0")
            .arg(nome(QStringLiteral("i.rdb$index_name")),
                 nome(QStringLiteral("i.rdb$relation_name")), nulo,
                 corpos ? QStringLiteral("i.rdb$expression_source") : semTexto),
        // 4: trigger, table, body
        QStringLiteral("select 4, %1, %2, %3, %3, %3, 0, 0, %4 from rdb$triggers "
                       "where coalesce(rdb$system_flag, 0) = 0")
            .arg(nome(QStringLiteral("rdb$trigger_name")),
                 nome(QStringLiteral("rdb$relation_name")), nulo,
                 corpos ? QStringLiteral("rdb$trigger_source") : semTexto),
        // 5: sequence
        QStringLiteral("select 5, %1, %2, %2, %2, %2, 0, 0, %3 from rdb$generators "
                       "where coalesce(rdb$system_flag, 0) = 0")
            .arg(nome(QStringLiteral("rdb$generator_name")), nulo, semTexto)};
    // The ordering is by kind, then first name, then column 7. For segments, column 7 is the field
    // position, so each index's columns arrive in order; the loop relies on kinds 1, 2 and 3
    // arriving in that sequence.
    q = ExecutarSql(db, partes.join(QStringLiteral(" union all ")) +
                            QStringLiteral(" order by 1, 2, 7"));
    QMap<QString, QStringList> segments;
    QStringList constraintIndexes;
    while (q.next()) {
        const int tipo = q.value(0).toInt();
        const QString a = q.value(1).toString(), b = q.value(2).toString();
        if (tipo == 1) {
            // Maps each index name to its columns in position order.
            segments[a] << b;
        } else if (tipo == 2) {
            const QString kind = q.value(3).toString();
            const QString index = q.value(4).toString();
            // The referenced table and index travel as one text joined by '/' and are split back
            // here. For constraints other than foreign keys, both parts are empty.
            const QStringList referencia = q.value(5).toString().split(QLatin1Char('/'));
            // Every constraint's index is recorded, even when its table is skipped below, so that
            // kind 3 rows can leave these indexes out.
            constraintIndexes << index;
            if (!tableIndex.contains(b))
                continue;
            SchemaTable &t = s.tables[tableIndex[b]];
            if (kind == QLatin1String("PRIMARY KEY"))
                t.primaryKey = segments.value(index);
            else if (kind == QLatin1String("FOREIGN KEY"))
                t.foreignKeys << SchemaForeignKey{a, segments.value(index),
                                                  referencia.value(0),
                                                  segments.value(referencia.value(1))};
        } else if (tipo == 3) {
            // Indexes that back a primary, foreign or other constraint stay out of s.indexes; only
            // free-standing indexes are listed.
            if (constraintIndexes.contains(a))
                continue;
            // The expression is kept as typed: "(CAST(...))", without COMPUTED BY.
            QString expressao = TextoCampo(q.value(8)).trimmed();
            // "(CAST(X))" becomes "CAST(X)"; only one outer pair of parentheses is removed.
            if (expressao.startsWith(QLatin1Char('(')) && expressao.endsWith(QLatin1Char(')')))
                expressao = expressao.mid(1, expressao.size() - 2).trimmed();
            // A nonzero unique flag means unique, and index type 1 means descending.
            s.indexes << SchemaIndex{a,
                                     b,
                                     segments.value(a),
                                     q.value(6).toInt() != 0,
                                     q.value(7).toInt() == 1,
                                     expressao};
        } else if (tipo == 4) {
            s.triggers << SchemaTrigger{a, b, QString(), TextoCampo(q.value(8))};
        } else if (tipo == 5) {
            s.sequences << a;
        }
    }
    return s;
}
