#pragma once

#include "platform/dataset/field.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The select a dataset sends when it asks the server for an order while rows are still
// pending. The server orders as the dataset does in memory: nulls first, then texts holding
// integers by their value ("9" before "10" and "011"), then the other texts, all texts by a
// collation that ignores case and accents (the database's WIN_PTBR; Qt's collator over the
// texts without their accents in memory). Rows the keys find equal keep the order of the
// plain select as far as its own ORDER BY names columns of its result: those columns follow
// the keys.
namespace ServerOrder
{

struct Key {
    QString column; // a column name of the select's result
    FieldType type = FieldType::Unknown;
    int size = 0; // characters of a text column
    bool descending = false;
};

// Where a word or a sign of `sql` begins outside strings, quoted names, comments and
// parentheses: where the select's own clauses and list separators can be.
QSet<qsizetype> topLevelStarts(const QString &sql);

// Whether the server can order by a column of this type (not by blobs).
bool sortable(FieldType type);

// The ORDER BY items of the keys over the columns of the derived table `alias` (quoted).
QStringList orderItems(const QList<Key> &keys, const QString &alias);

// `sql` wrapped as a derived table and ordered by the keys; `names` are the columns of its
// result and `sources` the table columns they read (empty for expressions). Empty when the
// result's columns cannot be named from outside (an unnamed or repeated name). Column names
// are quoted, never read as SQL.
QString orderedSelect(const QString &sql, const QStringList &names, const QStringList &sources,
                      const QList<Key> &keys);

} // namespace ServerOrder
