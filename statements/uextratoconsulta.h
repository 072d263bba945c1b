#pragma once

#include "statements/uextratoregras.h"

#include <QStringList>
#include <optional>
#include <utility>

class MemoryDataset;

// The reads of a statement search, free of widgets (the forms and the ledger bench use
// them): the previous balance, the rows with their running columns, the period's totals.
// Every value is bound; database errors are thrown as DatabaseError.

// Signed sums of the postings before the start (money, fine); 0 without a start date.
std::pair<double, double> SaldoAnteriorExtrato(const FiltroExtrato &filtro);

// Opens the rows on `dados` (its fields already set, or taken from the query). The walk
// starts at `caminhada`'s state and writes each row's balance into `colunasSaldo` (money,
// fine; empty: none) as the rows arrive, so the grid loads as it scrolls.
void AbrirLinhasExtrato(MemoryDataset *dados, SaldoCorrente &caminhada, const QString &sqlBase,
                        const FiltroExtrato &filtro, const QString &ordem,
                        const QStringList &colunasSaldo);

// The period's totals from one grouped read under the walk's rules.
TotaisExtrato TotaisExtratoPeriodo(const FiltroExtrato &filtro, double anteriorR,
                                   double anteriorO, RegraTipo4 regra, ConvencaoSinal sinal);

// The name of the active person of kind `tipo` (PESSOAS.TIPO) with `codigo` in the company
// CodEmpresa; nothing when the code is none (letters, too long, unknown or inactive).
std::optional<QString> LocalizarPessoa(const QString &tipo, const QString &codigo);
