#pragma once

#include "data/condicaosql.h"

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <future>
#include <ibase.h>
#include <memory>

// A select read through the client library on the attachment of a connection, in a read-only
// snapshot transaction of its own (one consistent view for the whole statement), each value
// read in place: for reads of tens of thousands of rows, where making a QVariant of every
// value costs more than the engine's own work.
//
//     LeituraDireta l(DM->Con, "select CODIGO, VALOR from ... where ATE = :ate", {{":ate", d}});
//     while (l.proxima())
//         somar(l.bytes(0), l.real(1));
//
// Parameters are named (":name", each bound once) and sent as texts the server converts
// (dates as "yyyy-mm-dd"). Numbers come as doubles, texts as the bytes of the attachment's
// character set (OCTETS as stored). Throws DatabaseError.
class LeituraDireta
{
public:
    LeituraDireta(const QSqlDatabase &con, const QString &sql, const ParametrosSql &parametros);
    // On an attachment of the client library, from any thread.
    LeituraDireta(isc_db_handle banco, const QString &sql, const ParametrosSql &parametros);
    ~LeituraDireta();
    LeituraDireta(const LeituraDireta &) = delete;
    LeituraDireta &operator=(const LeituraDireta &) = delete;

    // Moves to the next row; false past the last one.
    bool proxima();

    int colunas() const;
    bool nulo(int coluna) const;
    double real(int coluna) const;                 // 0 when null
    QByteArrayView bytes(int coluna) const;        // empty when null
    QString texto(int coluna) const;               // null when null
    QVariant valor(int coluna) const;              // a double or a text, a null of that kind
    bool octetos(int coluna) const;                // a text of bytes (OCTETS)

private:
    void abrir(const QString &sql, const ParametrosSql &parametros);

    struct Private;
    std::unique_ptr<Private> d;
};

// Every row of a select as texts (null: a null QString), read beside the caller's own work:
// on a thread of its own, on the audit connection's attachment, idle meanwhile, so that a
// screen's two reads (its list and its sums) take as long as the longer. Read now, on the
// main connection, when the audit one is not attached. DatabaseError comes out of get().
std::future<QList<QStringList>> LerTextosAoLado(const CondicaoSql &consulta);
// The same, each value as LeituraDireta::valor gives it: a double, or a text (dates as
// "yyyy-mm-dd"). On the code connection's attachment (DM->ConSequencia, idle as well while a
// screen reads) a second read goes beside the first; on an attachment made for the read alone
// (Propria: attached on the read's thread, detached after it) any number more; read now, on
// the main connection, when the one asked for is not attached.
enum class ConexaoAoLado { Auditoria, Codigos, Propria };
// `ler` over the rows of `consulta` beside the caller's work, as the two above read them.
std::future<void> LerAoLado(const CondicaoSql &consulta, std::function<void(LeituraDireta &)> ler,
                            ConexaoAoLado conexao = ConexaoAoLado::Auditoria);
// Tests only: called on the thread of a read beside on the audit or code connection's
// attachment, "antes" its statement starts and, for LerAoLado's, "depois" its `ler` is done.
inline std::function<void(const char *etapa, const QString &sql)> LeituraAoLadoParaTestes;
std::future<QList<QVariantList>> LerValoresAoLado(const CondicaoSql &consulta,
                                                  ConexaoAoLado conexao = ConexaoAoLado::Auditoria);
