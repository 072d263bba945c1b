#pragma once

#include "data/udm.h"

#include <QDate>
#include <QSqlDatabase>
#include <atomic>
#include <memory>
#include <mutex>

class QThread;

// Index statistics. The server keeps an index's selectivity from when it was last computed:
// an index built on an empty table keeps 0, and the server picks poor plans as the table
// fills. Computing them reads every index whole (seconds on a large ledger), so the program
// does it at most once a day per database, after the main window shows and on a connection
// of its own (AtualizacaoEstatisticas), and right after the totals' fill
// (TDM::AtualizarEstatisticasIndices). CONFIGURACOES.DATAESTATISTICAS holds the day of the
// last complete refresh. A failure costs only speed: nothing here is raised.

// Recomputes every index of the program's tables on `con`, one statement each, stopping
// between two when `parar` is set. True when every index was done.
bool AtualizarEstatisticasIndices(const QSqlDatabase &con,
                                  const std::atomic<bool> *parar = nullptr);

// Records `hoje` as the day of the last complete refresh.
void MarcarEstatisticasAtualizadas(const QSqlDatabase &con, const QDate &hoje);

// The day's refresh, when no workstation did it on `hoje` (or later) yet. The day is taken
// first, so two workstations starting together do not both run it, and given back when the
// refresh does not complete. True when it ran to the end.
bool AtualizarEstatisticasDoDia(const QSqlDatabase &con, const QDate &hoje,
                                const std::atomic<bool> *parar = nullptr);

// The day's refresh in a thread of its own, on a connection of its own, so the user works
// meanwhile:
//
//     AtualizacaoEstatisticas estatisticas(DM->location());
//     estatisticas.iniciar(Environment::instance().today());
//     ...
//     // going away stops it: the statement running is cancelled on the server
class AtualizacaoEstatisticas
{
public:
    explicit AtualizacaoEstatisticas(const DatabaseLocation &local);
    ~AtualizacaoEstatisticas(); // parar()
    AtualizacaoEstatisticas(const AtualizacaoEstatisticas &) = delete;
    AtualizacaoEstatisticas &operator=(const AtualizacaoEstatisticas &) = delete;

    // Starts the refresh; a second call does nothing.
    void iniciar(const QDate &hoje);
    // Cancels the statement running on the server and waits for the thread, which gives the
    // day back when the refresh did not complete.
    void parar();
    // Waits up to `ms` for the refresh to end by itself; true when it has ended (or never
    // started).
    bool esperar(int ms);
    // The refresh ran to the end.
    bool concluida() const { return m_concluida; }

private:
    void executar(const QDate &hoje);

    DatabaseLocation m_local;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_concluida{false};
    // The thread's attachment while it is open, for the cancel; guarded by m_mutex.
    std::mutex m_mutex;
    unsigned int m_attachment = 0;
};
