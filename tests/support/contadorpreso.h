#pragma once

#include <QSemaphore>
#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

// Another workstation holding a counter row of SEQUENCIAS: on a thread and a connection of its
// own (a clone of `modelo`), PROXIMO of `tabela` set to `valor` in a transaction left open.
// Made, the row is held; soltarDepois() ends the hold a given time later, committing or not;
// without it the hold ends, undone, when the object goes. erro() holds what failed, if any.
class ContadorPreso
{
public:
    ContadorPreso(const QSqlDatabase &modelo, const QString &tabela, const QString &valor);
    ~ContadorPreso();
    ContadorPreso(const ContadorPreso &) = delete;
    ContadorPreso &operator=(const ContadorPreso &) = delete;

    void soltarDepois(int milissegundos, bool confirmar);
    QString erro() const { return m_erro; }

private:
    QSemaphore m_preso, m_soltar;
    std::atomic<int> m_espera{0};
    std::atomic<bool> m_confirmar{false};
    bool m_solto = false;
    QString m_erro;
    std::unique_ptr<QThread> m_estacao;
};
