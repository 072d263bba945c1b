#pragma once

#include "payment_orders/uopficharegras.h"

#include <QString>
#include <optional>

// What the order sheet reads and writes. Every statement is of the current company.

// The name of an active client (type 'C') of the company; none when there is no such
// client. Throws DatabaseError.
std::optional<QString> NomeContaDebitoOP(const QString &codigo);

// The newest order whose account holds the typed text, as the sheet copies it (sender,
// payee, branch, CPF/CNPJ, bank, city, gold purchase, debit account, document, fee,
// address, district); none when there is none. Throws DatabaseError.
std::optional<FichaOP> CopiaFichaPorConta(const QString &conta);

// The outcome of a save.
struct GravacaoFichaOP {
    bool gravada = false; // false: the order is no longer open, nothing was written
    QString codops;
};

// Writes the sheet in one save: a new order (`codopsAlterando` empty) takes the next code of
// OPS, the company, the user and the server's date; a change rewrites the order only while
// its state is still 0, null or 1. The debit account is written only when one is typed.
// The audit row (table "OPS", "INCLUSAO" or "ALTERACAO") follows the commit. Throws
// DatabaseError with "Erro: " + the failure's text; then nothing was written.
GravacaoFichaOP GravarFichaOP(const FichaOP &ficha, const QString &codopsAlterando);
