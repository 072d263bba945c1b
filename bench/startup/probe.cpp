// Loaded by bench_startup into the programs it starts (LD_PRELOAD): when a window of the
// program is exposed for the first time, writes the monotonic clock and the window's title to
// stderr as "startup-probe <ns> <title>", then closes that window as a user would, so the
// program goes on, and ends by its own way (a refused log-in ends it). Also writes
// "startup-probe-app <ns>" when the application object is made (the libraries loaded).
#include <QApplication>
#include <QEvent>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <ctime>

namespace
{

qint64 monotonicNs();

class Probe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || !window->isExposed() || m_seen.contains(window))
            return false;
        m_seen.insert(window);
        std::fprintf(stderr, "startup-probe %lld %s\n", static_cast<long long>(monotonicNs()),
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
    QSet<QWindow *> m_seen;
};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void installProbe()
{
    std::fprintf(stderr, "startup-probe-app %lld\n", static_cast<long long>(monotonicNs()));
    qApp->installEventFilter(new Probe(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
