#pragma once

#include <QString>

#include <functional>

class QSqlDatabase;

// Code sequences (table SEQUENCIAS): one counter per company and table; PROXIMO holds the
// last code handed out. Codes are texts holding integers.

// The key column of a table, as the sequences know it: "CONTA" -> "IDCONTA",
// "PESSOAS" -> "CODPESSOA" ...; any other name -> "CODIGO". Exact letter case.
QString CampoChaveSequencia(const QString &tabela);

// The code that follows a stored PROXIMO: "1" when it is 0 or no integer, else PROXIMO + 1.
QString CodigoSeguinte(const QString &proximo);

// The next code of `tabela` for the current company (CodEmpresa), committed at once on the
// sequence connection, whatever the caller's transaction does afterwards. A table without a
// counter starts from its highest key + 1 (CONTA: the highest of CONTA and its archive
// CONTA_APAGADOS). Requests of several workstations at the same moment never get the same
// code; a counter row that another workstation holds is waited for a few seconds at most.
// Raises DatabaseError when no code can be had (then in words for the user when the row
// stayed held); then no counter has moved.
QString ProximoCodigo(const QString &tabela);

// The same on a given connection and company (ProximoCodigo passes the sequence connection).
// A counter row another workstation holds is waited for in tries of as long as the
// connection's transactions wait for a locked row (TDM gives the sequence connection
// TempoEsperaTentativaSegundos, FirebirdDriver::LockTimeoutOption), for
// TempoEsperaSequenciaSegundos in all.
QString ProximoCodigoEm(QSqlDatabase &con, const QString &tabela, const QString &codEmpresa);
// Its statement, for the sequence connection to prepare ahead.
QString SqlProximoCodigo();
// That statement with the company and the table as the given SQL operands (parameters, or a
// statement's own variables): it stores the next code and returns it, null without a counter.
QString SqlAvancarContador(const QString &codEmpresa, const QString &tabela);
// Runs `pedido`, a request that moves the counter of `tabela`, as ProximoCodigo runs its own:
// again at once when another workstation's request changed the row under it, and raising
// DatabaseError in words for the user once the row stayed held; any other error raised as is.
void RepetirPedidoDeCodigo(const QString &tabela, const std::function<void()> &pedido);

// How long a request waits for the counter row another workstation holds.
inline constexpr int TempoEsperaSequenciaSegundos = 5;
// How long one try waits for it. Firebird 3 ends a wait that runs out as an update conflict,
// as when the other workstation's code came first; so the wait goes in short tries, and the
// one that follows a commit gets the next code at once.
inline constexpr int TempoEsperaTentativaSegundos = 1;
