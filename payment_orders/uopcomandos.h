#pragma once

#include "payment_orders/uopregras.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// What the order list writes: marks, the commands over marked orders and the deletion.
// Each change writes only the columns it changes, by CODEMPRESA and CODOPS of the current
// company, so a change another station made to the order's other columns (a liquidation
// flag, say) survives.
//
//     const QList<OrdemOP> feitas = ExecutarComandoOP(ComandoOP::Fechar, elegiveis,
//                                                     [&](int n) { mostraProgresso(n); });
//
// A command changes an order only while its state is still the one the list showed: an
// order that another station confirmed, closed or cancelled in the meantime makes the whole
// command fail ("OP 12 alterada em outra estação"), so a stale list never closes an order
// twice nor revives a cancelled one. Another station writing the same order at the same
// instant makes the command fail too, nothing of it written; its error then begins with a line
// that says so ("Erro: Outra estação alterou a OP 12 no mesmo instante; nada foi gravado."),
// above the server's own text.

// The order as the database holds it now; none when it is gone. Throws DatabaseError.
std::optional<OrdemOP> LerOrdemOP(const QString &codops);

// One order's mark, committed at once. Throws DatabaseError (lost to another station: with
// the line above).
void GravarMarcaOP(const QString &codops, bool marcada);
// The marks of many orders in one save; `progresso(n)` runs before the n-th (from 1).
// Throws DatabaseError with "Erro: " + the failure's text; then no mark changed.
void GravarMarcasOP(const QStringList &codigos, bool marcada,
                    const std::function<void(int)> &progresso = {});

// Inside an open save: applies the command to one order the list showed, with its ledger
// postings (close, readjust) or without them (cancel of a closed order). Answers the order
// as written. Throws DatabaseError.
OrdemOP AplicarComandoOP(ComandoOP comando, const OrdemOP &lista);

// The command over the orders in one save: all of them change, with their postings, or
// none. `progresso(n)` runs before the n-th order (from 1) and `progresso(0)` before the
// commit. Answers the orders as written. Throws DatabaseError with "Erro: " + the failure's
// text.
QList<OrdemOP> ExecutarComandoOP(ComandoOP comando, const QList<OrdemOP> &ordens,
                                 const std::function<void(int)> &progresso = {});

// Whether a liquidation took the order (cancelled or not). Throws DatabaseError.
bool OpVinculadaLiquidacao(const QString &codops);
// Deletes the order in one save: its row goes to OPS_APAGADOS with the deleting user, the
// postings of a closed order go, the order goes; the audit row ("EXCLUSAO", table "OPS")
// follows the commit. Throws DatabaseError with "Erro: " + the failure's text; then
// nothing changed.
void ExcluirOP(const QString &codops);
