#pragma once

#include "data/databaseerror.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ibase.h>

struct DatabaseLocation;

// A transaction of its own on a connection's attachment, started through the client library
// for what the driver's transactions cannot ask: a bounded wait for a row another
// workstation holds, or no wait at all, and a snapshot of its own. Rolled back unless
// confirmed.
//
//     TransacaoDireta tr(DM->Con, 0, TransacaoDireta::Isolamento::Instantaneo);
//     tr.Executar("update ... where chave = ?", {"1"}); // throws FalhaTransacao
//     tr.Confirmar();

// A failure inside the transaction, with what the decision to try again needs.
struct FalhaTransacao {
    DatabaseError erro;
    bool bloqueio = false; // the wait for a held row ran out
    bool conflito = false; // the row changed or is held by another transaction
};

class TransacaoDireta
{
public:
    enum class Isolamento { LeituraConfirmada, Instantaneo };

    // `esperaSegundos` > 0: a held row is waited for that long; 0: the statement fails at
    // once. Throws FalhaTransacao.
    TransacaoDireta(const QSqlDatabase &con, int esperaSegundos,
                    Isolamento isolamento = Isolamento::LeituraConfirmada);
    // On an attachment made through the client library (see Anexar).
    TransacaoDireta(isc_db_handle banco, int esperaSegundos,
                    Isolamento isolamento = Isolamento::LeituraConfirmada);
    ~TransacaoDireta();
    TransacaoDireta(const TransacaoDireta &) = delete;
    TransacaoDireta &operator=(const TransacaoDireta &) = delete;

    // Runs a statement whose parameters are texts (the server converts them to the column's
    // type: dates as "yyyy-mm-dd"); answers the first column of its first row as text:
    // invalid without a row, null without a value. Throws FalhaTransacao.
    QVariant Executar(const QString &sql, const QStringList &parametros = {});

    // Every row of a select, parameters as above: numbers as double, anything else as text
    // (dates "yyyy-mm-dd", OCTETS as their bytes read as Latin-1), null as a null QVariant.
    // Throws FalhaTransacao.
    QList<QVariantList> Consultar(const QString &sql, const QStringList &parametros = {});

    // Throws FalhaTransacao.
    void Confirmar();

private:
    void iniciar(int esperaSegundos, Isolamento isolamento);
    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
};

// The attachment under a connection of the driver; throws FalhaTransacao when it is closed.
isc_db_handle HandleDoBanco(const QSqlDatabase &con);

// A new attachment through the client library to `local`, with the character set of the
// driver's connections; the caller detaches it (isc_detach_database). Throws DatabaseError.
isc_db_handle Anexar(const DatabaseLocation &local);

// Whether a column of the client library's description holds a number its reads give as one.
bool ColunaNumerica(short sqltype);
