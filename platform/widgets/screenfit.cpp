#include "platform/widgets/screenfit.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace
{
// The frame of a window not shown yet: a title bar and thin borders, as most window managers
// draw them, with some to spare.
const QMargins defaultFrame(6, 34, 6, 6);
// The icon and the buttons of a title bar, and its padding.
const int titleBarExtras = 110;
} // namespace

namespace ScreenFit
{

QSize windowRoom(const QWidget *window)
{
    const QWidget *top = window ? window->window() : nullptr;
    QScreen *screen = top ? top->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QMargins frame = defaultFrame;
    if (top && top->isVisible() && top->windowHandle()) {
        const QMargins real = top->windowHandle()->frameMargins();
        if (!real.isNull())
            frame = real;
    }
    const QRect area = screen->availableGeometry();
    return QSize(area.width() - frame.left() - frame.right(),
                 area.height() - frame.top() - frame.bottom());
}

QSize boundedSize(const QWidget *window, const QSize &preferred)
{
    return preferred.boundedTo(windowRoom(window));
}

int titleWidth(const QWidget *window)
{
    if (!window)
        return 0;
    QString title = window->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !title.contains(program))
        title += QStringLiteral(" — ") + program;
    QFont font = window->font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + titleBarExtras;
}

void makeRoomForTitle(QMessageBox *box)
{
    if (!box)
        return;
    // A message box sizes itself from its layout when shown: the room goes in there, in its
    // first row, so that no row (and no spacing) is added below the buttons.
    const int width = std::min(titleWidth(box), windowRoom(box).width());
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 0, 1,
                      grid->columnCount());
}

void fixToContents(QWidget *window, const QSize &atLeast)
{
    if (!window)
        return;
    window->ensurePolished();
    QSize size = window->sizeHint().expandedTo(atLeast);
    size.setWidth(std::max(size.width(), titleWidth(window)));
    window->setFixedSize(boundedSize(window, size));
}

} // namespace ScreenFit
