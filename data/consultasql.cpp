/*
 * Prepares the statement, binds each parameter by name and executes it. A failure at prepare or at
 * execution throws DatabaseError carrying the statement text.
 */
#include "data/consultasql.h"

#include "data/databaseerror.h"

#include <QSqlError>

QSqlQuery ExecutarConsulta(const QSqlDatabase &db, const QString &sql,
                           const ParametrosSql &parametros)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError::fromSqlError(q.lastError(), sql);
    for (const auto &p : parametros)
        q.bindValue(p.first, p.second);
    if (!q.exec())
        throw DatabaseError::fromSqlError(q.lastError(), sql);
    return q;
}
