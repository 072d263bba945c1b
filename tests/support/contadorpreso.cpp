/*
 * Holds a SEQUENCIAS row from another connection. The constructor starts a thread that clones the
 * connection, runs the update in an open transaction, and signals m_preso. The constructor waits
 * on that signal, so the row is held (or m_erro is set) when it returns. The thread then waits on
 * m_soltar; soltarDepois() sets the delay and the commit flag before releasing it, and the
 * destructor releases with a rollback when that was never called, then joins.
 */
#include "support/contadorpreso.h"

#include <QSqlError>
#include <QSqlQuery>

ContadorPreso::ContadorPreso(const QSqlDatabase &modelo, const QString &tabela,
                             const QString &valor)
{
    // The clone is opened inside the thread, because a Qt connection must be used on the thread
    // that made it.
    m_estacao.reset(QThread::create([this, modelo, tabela, valor] {
        const QString nome = QStringLiteral("outraestacao");
        {
            QSqlDatabase outra = QSqlDatabase::cloneDatabase(modelo, nome);
            if (!outra.open() || !outra.transaction())
                m_erro = outra.lastError().text();
            QSqlQuery trava(outra);
            trava.prepare(QStringLiteral("update sequencias set proximo = ? where tabela = ?"));
            trava.addBindValue(valor);
            trava.addBindValue(tabela);
            if (m_erro.isEmpty() && !trava.exec())
                m_erro = trava.lastError().text();
            trava.finish();
            // Released even after an error, so the constructor never blocks forever.
            m_preso.release();
            m_soltar.acquire();
            QThread::msleep(ulong(m_espera.load()));
            if (m_confirmar)
                outra.commit();
            else
                outra.rollback();
            outra.close();
        }
        // Removed after the inner scope has destroyed the query and the connection object.
        QSqlDatabase::removeDatabase(nome);
    }));
    m_estacao->start();
    m_preso.acquire();
}

ContadorPreso::~ContadorPreso()
{
    if (!m_solto)
        soltarDepois(0, false);
    m_estacao->wait();
}

void ContadorPreso::soltarDepois(int milissegundos, bool confirmar)
{
    m_espera = milissegundos;
    m_confirmar = confirmar;
    m_solto = true;
    m_soltar.release();
}
