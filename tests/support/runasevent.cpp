/*
 * Runs the given work synchronously inside QObject::event of a handler on the stack: sendEvent
 * delivers the User event through the application's notify() before it returns.
 */
#include "support/runasevent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {
class Handler : public QObject
{
public:
    explicit Handler(std::function<void()> work) : m_work(std::move(work)) {}
    bool event(QEvent *e) override
    {
        // Other event types keep the base handling.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        m_work();
        return true;
    }

private:
    std::function<void()> m_work;
};
} // namespace

void runAsEvent(std::function<void()> work)
{
    Handler h(std::move(work));
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&h, &e);
}
