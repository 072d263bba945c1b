#pragma once

#include <QSize>

class QMessageBox;
class QWidget;

// Keeps top-level windows whole on a small screen (1366x768 with a panel) and their titles
// readable in the window manager's title bar.
//
//     resize(ScreenFit::boundedSize(this, QSize(980, 760)));   // a preview, a designer
//     ScreenFit::makeRoomForTitle(&box);                         // before showing it
//     ScreenFit::fixToContents(this, QSize(730, 573));           // a form of one size
namespace ScreenFit
{

// The room a top-level window has: the available area of its screen (panels left out) less
// the frame the window manager draws around it.
QSize windowRoom(const QWidget *window);
// `preferred` cut down to windowRoom(window).
QSize boundedSize(const QWidget *window, const QSize &preferred);
// The width a window needs for its title bar to show the whole title, with the program's
// name that window managers add after it and the bar's buttons.
int titleWidth(const QWidget *window);
// Widens a message box to titleWidth(), within windowRoom(); call it before showing the box.
void makeRoomForTitle(QMessageBox *box);
// Gives a form that has nothing to gain from resizing its one size: what its contents ask,
// at least `atLeast` and titleWidth() wide, within windowRoom(). Window managers then draw
// no resize handle below it.
void fixToContents(QWidget *window, const QSize &atLeast = QSize());

} // namespace ScreenFit
