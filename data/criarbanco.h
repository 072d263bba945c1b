#pragma once

#include "data/udm.h"

// Creates a new database with the complete current schema and its version row
// (CONFIGURACOES '000001' = the schema's version), through the Firebird client library:
// character set WIN1252, collation WIN_PTBR. An existing file is never overwritten.
// A database that fails half-way is dropped again. Throws DatabaseError.
// `gravacaoSincrona` false leaves the database without a flush to disk after each write
// (throwaway test databases only).
void CriarBanco(const DatabaseLocation &location, bool gravacaoSincrona = true);

// The command-line switch "-CRIARBANCO [path]": creates the database at the path, or at the
// settings' BASE of the program folder `pastaPrograma` (on the settings' server when they
// name one), prints the result and answers the exit code (0 when created).
int CriarBancoLinhaComando(const QStringList &argumentos, const QString &pastaPrograma);
