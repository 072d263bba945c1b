// Loaded by bench_startup into the programs it starts (LD_PRELOAD): when the program's first
// window is exposed, writes the monotonic clock and the window's title to stderr as
// "startup-probe <ns> <title>", then closes that window as a user would, so the program ends
// by its own way (a refused log-in ends it).
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <ctime>

namespace
{

class Probe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_done || event->type() != QEvent::Expose)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || !window->isExposed())
            return false;
        m_done = true;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "startup-probe %lld %s\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                     qPrintable(window->title()));
        std::fflush(stderr);
        QTimer::singleShot(0, qApp, [window] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->windowHandle() == window)
                    w->close();
            }
        });
        return false;
    }

private:
    bool m_done = false;
};

void installProbe()
{
    qApp->installEventFilter(new Probe(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
