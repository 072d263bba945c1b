#pragma once

#include "data/udm.h"

// Pages of the database cache written in the header of every database the program makes or
// upgrades. 12,000 pages of 16 KB are 192 MB: a ledger of a million postings (about 200 MB
// of pages, most of them postings that a balance walks) stays almost whole in memory, and a
// workstation running the embedded engine, which keeps a cache of its own in every process,
// still has room on a machine of 4 GB. A shop changes it with Firebird's gfix -buffers; the
// upgrade keeps a value it finds there.
inline constexpr int PaginasCacheBanco = 12000;

// The page cache held in the database's header when the engine opened the database (a
// change made while it is open shows once it is opened again); 0 when the header leaves it
// to the server's default. Throws DatabaseError.
int LerPaginasCache(const DatabaseLocation &location);
// The same on the attachment of an open connection, with no attachment of its own.
int LerPaginasCache(const QSqlDatabase &con);
// Writes the page cache in the header; it takes effect when the database is next opened by
// a process that holds it no longer. Needs the database's owner (or SYSDBA) on a server.
// Throws DatabaseError.
void GravarPaginasCache(const DatabaseLocation &location, int paginas);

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

// The database a command-line switch names: the first argument, else the settings' BASE of
// the program folder (on the settings' server when they name one).
DatabaseLocation LocalBancoLinhaComando(const QStringList &argumentos, const QString &pastaPrograma);
