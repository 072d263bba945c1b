#pragma once

#include "data/condicaosql.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// A read with named parameters (":name"), each bound once, positioned before its first
// row; for statements built with a CondicaoSql. Throws DatabaseError.
QSqlQuery ExecutarConsulta(const QSqlDatabase &db, const QString &sql,
                           const ParametrosSql &parametros);
