#pragma once

#include "data/schema.h"

#include <QSqlDatabase>

// Reads the layout of an existing database from the server's system tables, in the terms
// of the declared schema (data/schema.h): tables with their columns in position order, types,
// NOT NULL, defaults, primary and foreign keys, the indexes that back no constraint, the
// triggers (header left empty, body as stored) and the sequences. Throws DatabaseError.
// `corpos` false leaves the triggers' bodies and the indexes' expressions empty: each is a
// blob, which costs round trips to read, and a check of what exists needs neither.
Schema LerCatalogo(const QSqlDatabase &db, bool corpos = true);

// The type text of a column from its RDB$FIELDS description.
QString TipoCatalogo(int fieldType, int subType, int precision, int scale, int characterLength);
