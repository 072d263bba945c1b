#pragma once

#include "platform/dataset/field.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class RecordStore;

// A select read through the Firebird client library on the attachment of a Qt connection,
// in a read-only read-committed transaction of its own. Firebird starts such a transaction
// already committed, so a cursor left open for hours holds back neither the oldest active
// transaction nor the garbage collection of any station, as Qt's own cursor (a snapshot
// transaction) does. Rows go straight into a RecordStore, with no QVariant in between.
class FirebirdCursor
{
public:
    struct Column {
        QString name;   // as the select names it
        QString source; // the table column it reads, when it reads one
        FieldType type = FieldType::Unknown;
        int size = 0;      // characters of a text column
        int precision = 0; // bytes of the column's value
    };

    // Prepares `sql` with its named bindings (":NAME"); its columns are known then. Null when
    // this cursor cannot run it (not a Firebird connection, not a select, a parameter of a
    // kind it does not send, or any error): the caller then runs the query through Qt, which
    // reports the error in its own words.
    static std::unique_ptr<FirebirdCursor> prepare(const QSqlDatabase &db, const QString &sql,
                                                   const QList<QPair<QString, QVariant>> &bindings);
    // What Qt's driver says of a select prepare() gave no cursor for (empty if it runs there).
    static QString refusal(const QSqlDatabase &db, const QString &sql,
                           const QList<QPair<QString, QVariant>> &bindings);
    ~FirebirdCursor();
    FirebirdCursor(const FirebirdCursor &) = delete;
    FirebirdCursor &operator=(const FirebirdCursor &) = delete;

    // Runs the prepared statement; false when the server refuses it.
    bool execute();
    const std::vector<Column> &columns() const { return m_columns; }
    // Moves to the next row; false at the end, on an error or once released.
    bool next();
    // Reads the first row now, so that what the server does only while fetching (a sort, a
    // conversion) fails here rather than looking like an empty result; next() gives that row.
    // False on an error (see error()).
    bool fetchFirst();
    // The server's message when an error ended the result; empty at a plain end.
    QString error() const;
    // Copies the row into `row` of `store`: column c goes to store column target[c] (-1 none).
    void read(RecordStore &store, int row, const std::vector<int> &target);
    // An integer column of the current row (0 when null).
    qint64 integer(int column) const;

    // Ends every open cursor of the connection (before it closes or reconnects): a
    // transaction left on an attachment would keep it from detaching.
    static void releaseAll(const QSqlDatabase &db);

    // ":NAME" placeholders (outside quotes and comments) replaced by "?"; the names in order.
    // False when the text also holds "?" placeholders.
    static bool positionalSql(const QString &sql, QString *positional, QStringList *names);

private:
    struct Private;
    explicit FirebirdCursor(std::unique_ptr<Private> d);
    void release();

    std::unique_ptr<Private> d;
    std::vector<Column> m_columns;
};
