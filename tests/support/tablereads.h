#pragma once

#include <QString>

// Rows of `table` (by its name in the catalogue, "CONTA", "RDB$RELATION_FIELDS") that the
// attachment of DM->Con has read so far, in sequence and through indexes, from Firebird's
// monitoring tables. They are read on a connection of their own, each time anew, so that a
// transaction kept open on DM->Con cannot show an old snapshot of them. For tests that a
// step reads no row of a table:
//
//     const qint64 before = rowsRead("CONTA");
//     form.open();
//     QCOMPARE(rowsRead("CONTA"), before);
qint64 rowsRead(const QString &table);
