/*
 * Keeps the server's index selectivity figures current at most once a day per database, and
 * records the day of the last complete run in CONFIGURACOES. The day's run reads the mark, claims
 * the day with a conditional update, recomputes every user index one statement at a time and hands
 * the day back if it stops early. AtualizacaoEstatisticas runs that same sequence on a thread with
 * its own connection. It shares the stop flag and the open attachment handle with parar(), which
 * sets the flag, cancels the running statement on the server and waits for the thread to end.
 */
#include "data/uestatisticasindices.h"

#include "data/schema.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QDeadlineTimer>
#include <QThread>
#include <ibase.h>
#include <type_traits>

// m_attachment is declared as unsigned int; this check keeps that field the same type as the
// client library handle it stores.
static_assert(std::is_same_v<isc_db_handle, unsigned int>,
              "the attachment is kept as the client library's handle");

namespace
{

bool parado(const std::atomic<bool> *parar)
{
    // A null flag means the caller cannot stop the run, so it counts as never set.
    return parar && parar->load();
}

// The day of the last complete refresh (invalid: never); false when it cannot be read.
bool lerMarca(const QSqlDatabase &con, QDate *dia)
{
    QSqlQuery q(con);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select DATAESTATISTICAS from CONFIGURACOES where CODIGO = ?")))
        return false;
    // The mark lives in the CONFIGURACOES row whose CODIGO is CodigoVersaoBanco. A missing row or
    // a failed query both give false, so the caller skips the refresh.
    q.addBindValue(CodigoVersaoBanco);
    if (!q.exec() || !q.next())
        return false;
    *dia = q.value(0).toDate();
    return true;
}

// Sets the mark from `de` to `para`, only while it still holds `de`: whoever changed it
// meanwhile keeps it. True when this call changed it.
bool trocarMarca(const QSqlDatabase &con, const QDate &de, const QDate &para)
{
    QSqlQuery q(con);
    if (!q.prepare(QStringLiteral("update CONFIGURACOES set DATAESTATISTICAS = ? where CODIGO = ? "
                                  "and DATAESTATISTICAS is not distinct from ?")))
        return false;
    // An invalid QDate is bound as a typed SQL null. "is not distinct from" treats null as equal
    // to null, so a never-set mark can still be matched and claimed.
    q.addBindValue(para.isValid() ? QVariant(para) : QVariant(QMetaType(QMetaType::QDate)));
    q.addBindValue(CodigoVersaoBanco);
    q.addBindValue(de.isValid() ? QVariant(de) : QVariant(QMetaType(QMetaType::QDate)));
    // Exactly one row must change. If another workstation already moved the mark, the condition
    // matches nothing and this call reports false.
    return q.exec() && q.numRowsAffected() == 1;
}

} // namespace

bool AtualizarEstatisticasIndices(const QSqlDatabase &con, const std::atomic<bool> *parar)
{
    QStringList indices;
    {
        // The catalogue query is read to the end and released in this block before any SET
        // STATISTICS statement runs on the same connection.
        QSqlQuery q(con);
        q.setForwardOnly(true);
        // trim drops the blanks the catalogue pads names with. Joining rdb$relations and keeping
        // system_flag 0 leaves only indices of user tables.
        if (!q.exec(QStringLiteral(
                "select trim(i.rdb$index_name) from rdb$indices i "
                "join rdb$relations r on r.rdb$relation_name = i.rdb$relation_name "
                "where coalesce(r.rdb$system_flag, 0) = 0")))
            return false;
        while (q.next())
            indices << q.value(0).toString();
    }
    for (const QString &indice : std::as_const(indices)) {
        // The stop flag is checked only between statements; one that is already running is ended
        // by the server-side cancel in parar().
        if (parado(parar))
            return false;
        // Index names come from the catalogue, quoted as identifiers.
        QString nome = indice;
        // Embedded quotes are doubled for a quoted identifier: a name A"B becomes "A""B".
        nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        QSqlQuery q(con);
        if (!q.exec(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(nome)))
            return false;
    }
    return true;
}

void MarcarEstatisticasAtualizadas(const QSqlDatabase &con, const QDate &hoje)
{
    QSqlQuery q(con);
    // This update has no condition, unlike trocarMarca, and any failure is silently ignored.
    if (q.prepare(QStringLiteral("update CONFIGURACOES set DATAESTATISTICAS = ? where CODIGO = ?"))) {
        q.addBindValue(hoje);
        q.addBindValue(CodigoVersaoBanco);
        q.exec();
    }
}

bool AtualizarEstatisticasDoDia(const QSqlDatabase &con, const QDate &hoje,
                                const std::atomic<bool> *parar)
{
    QDate marca;
    // A mark dated today or later means the refresh has already run. Cancelling before the claim
    // leaves the mark as it was.
    if (!lerMarca(con, &marca) || (marca.isValid() && marca >= hoje) || parado(parar))
        return false;
    // Another workstation that took the day between the read and here keeps it.
    if (!trocarMarca(con, marca, hoje))
        return false;
    // Once the day is claimed, the outcome is either a complete run (true) or an attempt to
    // restore the old mark. If both restore attempts fail, the mark stays at today and the refresh
    // is not retried until a later day.
    if (AtualizarEstatisticasIndices(con, parar))
        return true;
    // A cancel may still be pending on the attachment: one more try.
    if (!trocarMarca(con, hoje, marca))
        trocarMarca(con, hoje, marca);
    return false;
}

// ---- AtualizacaoEstatisticas

AtualizacaoEstatisticas::AtualizacaoEstatisticas(const DatabaseLocation &local) : m_local(local) {}

AtualizacaoEstatisticas::~AtualizacaoEstatisticas()
{
    // Destroying the object therefore always cancels and joins the thread first; the thread's
    // lambda captures this.
    parar();
}

void AtualizacaoEstatisticas::iniciar(const QDate &hoje)
{
    // A started thread is kept, even after it finishes, so the refresh can run only once per
    // object.
    if (m_thread)
        return;
    // hoje is captured by value, so the caller's date may go away before the thread reads it.
    m_thread.reset(QThread::create([this, hoje] { executar(hoje); }));
    m_thread->start(QThread::LowPriority);
}

void AtualizacaoEstatisticas::parar()
{
    if (!m_thread)
        return;
    // The flag is set before the cancel, so the loop stops at its next check even if no statement
    // is running at that moment.
    m_parar = true;
    {
        // The lock keeps executar from clearing the handle and closing the connection while the
        // cancel is being issued.
        std::lock_guard<std::mutex> trava(m_mutex);
        if (m_attachment) {
            // fb_cancel_operation takes a pointer to a handle, so the stored value is copied into
            // a local.
            isc_db_handle handle = m_attachment;
            ISC_STATUS_ARRAY status = {};
            fb_cancel_operation(status, &handle, fb_cancel_raise);
        }
    }
    m_thread->wait();
}

bool AtualizacaoEstatisticas::esperar(int ms)
{
    // When no thread was ever started, it reports true at once.
    return !m_thread || m_thread->wait(QDeadlineTimer(ms));
}

void AtualizacaoEstatisticas::executar(const QDate &hoje)
{
    // The object's address makes the connection name unique per object, so two instances never
    // share a named connection.
    const QString nome = QStringLiteral("Estatisticas#%1").arg(quintptr(this));
    {
        QSqlDatabase con = m_local.connection(nome);
        // If a stop arrived before the thread started, the database is never opened.
        if (!m_parar && con.open()) {
            const QVariant handle = con.driver()->handle();
            // The driver handle is reinterpreted only when its size matches the client handle.
            // Otherwise nothing is stored and parar cannot cancel on the server; the stop flag
            // still applies.
            if (handle.isValid() && handle.metaType().sizeOf() == int(sizeof(isc_db_handle))) {
                std::lock_guard<std::mutex> trava(m_mutex);
                m_attachment = *static_cast<const isc_db_handle *>(handle.constData());
            }
            m_concluida = AtualizarEstatisticasDoDia(con, hoje, &m_parar);
            {
                std::lock_guard<std::mutex> trava(m_mutex);
                // The handle is cleared under the lock before close, so parar never cancels on a
                // closed attachment.
                m_attachment = 0;
            }
            con.close();
        }
    }
    // This runs outside the block, after con has been destroyed, because Qt expects no
    // QSqlDatabase copy to be alive when a connection is removed.
    QSqlDatabase::removeDatabase(nome);
}
