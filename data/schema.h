#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The database layout the program expects, declared once. Database creation runs its
// statements; the upgrade compares it with the catalogue of an existing database; the
// catalogue tests check a created database against it.
//
// Types are written the way the catalogue reader (data/catalogue.h) reports them:
// "VARCHAR(12)", "INTEGER", "BIGINT", "DOUBLE PRECISION", "FLOAT", "NUMERIC(18,2)", "DATE",
// "TIME", "TIMESTAMP", "BLOB SUB_TYPE TEXT", "BLOB SUB_TYPE BINARY".

struct SchemaColumn {
    QString name;
    QString type;
    bool notNull = false;
    QString defaultValue; // an SQL expression ("'N'", "current_date", "0.00"); empty: none

    // "NAME TYPE [DEFAULT x] [NOT NULL]", as CREATE TABLE and ALTER TABLE ADD take it.
    QString definition() const;
    // The characters a CHAR or VARCHAR column holds; 0 for other types.
    int textLength() const;
};

struct SchemaForeignKey {
    QString name;
    QStringList columns;
    QString referencedTable;
    QStringList referencedColumns;
};

struct SchemaTable {
    QString name;
    QList<SchemaColumn> columns; // in their positions
    QStringList primaryKey;      // empty: the table has none
    QList<SchemaForeignKey> foreignKeys;

    QString primaryKeyName() const { return QStringLiteral("PK_") + name; }
    const SchemaColumn *column(const QString &columnName) const; // nullptr when absent
    QString createStatement() const;                             // without the foreign keys
    QString foreignKeyStatement(const SchemaForeignKey &key) const;
};

struct SchemaIndex {
    QString name;
    QString table;
    QStringList columns; // empty for an index on an expression
    bool unique = false;
    bool descending = false;
    // An index on an expression ("CAST(CODAUDITORIA AS BIGINT)"), without the outer
    // parentheses; the server uses it for a condition or an order on the same expression.
    QString expression;

    QString createStatement() const;
};

// A trigger: `header` is what follows the table name ("ACTIVE BEFORE INSERT POSITION 0"),
// `body` the PSQL from "AS" to the final "END".
struct SchemaTrigger {
    QString name;
    QString table;
    QString header;
    QString body;

    QString createStatement() const;
};

struct Schema {
    int version = 0;
    QList<SchemaTable> tables;
    QStringList sequences;
    QList<SchemaIndex> indexes;
    QList<SchemaTrigger> triggers;
    // Indexes an earlier layout made and this one has not: dropped where found.
    QStringList droppedIndexes;

    const SchemaTable *table(const QString &name) const; // nullptr when absent
    // Every statement that builds the layout in an empty database, in order: sequences,
    // tables, foreign keys, indexes, triggers.
    QStringList creationStatements() const;
};

// The current layout; `version` is the number stored in CONFIGURACOES.VERSAODB.
const Schema &CurrentSchema();

// The row of CONFIGURACOES that holds the layout version.
inline const QString CodigoVersaoBanco = QStringLiteral("000001");
