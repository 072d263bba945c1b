#pragma once

#include <QString>

// The server's plan of a statement ("PLAN (A INDEX (IDX_CONTA_CODIGO_DATA))"), read through
// the client library on an attachment of its own to the database file; "(no plan)" when
// the statement cannot be prepared. Named placeholders (":conta") are read as "?".
// For plan tests and the benches:
//
//     DM->AtualizarEstatisticasIndices();
//     QVERIFY(plan(db.path(), sql).contains("IDX_CONTA_CODIGO_DATA"));
QString plan(const QString &databasePath, const QString &sql);
