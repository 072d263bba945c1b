#pragma once

#include "platform/text/numbermask.h"
#include "platform/widgets/amountedit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QList>
#include <QMenu>
#include <QString>
#include <QtTest>
#include <utility>

// The ways a figure reaches an amount field, as a column of a table: a form's computed
// figures must follow the field's value whichever way it came.
namespace ValueEntry
{

enum class Way {
    Typing,       // keys over the selected text
    PasteText,    // AmountEdit::pasteText, what every paste comes to
    CtrlV,        // the clipboard by Ctrl+V
    ShiftInsert,  // the clipboard by Shift+Insert
    ContextMenu,  // the clipboard by the context menu's "Colar"
    MiddleButton, // the X11 selection by the middle button, into a field emptied to 0
    SetValue,     // set by code
    // Typed, then refused for its digits: the field goes back to the value it had.
    RefusedTyping,
    // As RefusedTyping, but the field is left before the refusal is shown.
    RefusedThenLeft,
};

inline const QList<std::pair<const char *, Way>> &ways()
{
    static const QList<std::pair<const char *, Way>> all = {{"typing", Way::Typing},
                                                            {"pasteText", Way::PasteText},
                                                            {"Ctrl+V", Way::CtrlV},
                                                            {"Shift+Insert", Way::ShiftInsert},
                                                            {"context menu", Way::ContextMenu},
                                                            {"middle button", Way::MiddleButton},
                                                            {"setValue", Way::SetValue}};
    return all;
}

// Whether `way` can be taken on this platform (the offscreen one has no X11 selection).
inline bool available(Way way)
{
    return way != Way::MiddleButton || QGuiApplication::clipboard()->supportsSelection();
}

// Digits more than an amount field takes: refused whatever the field held.
inline QString tooManyDigits()
{
    return QStringLiteral("12345678901234567");
}

inline void focusAndSelect(AmountEdit *edit)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
}

// Puts `text` into `edit` the way given, over what it holds; the event loop then runs the
// refusals and messages the field left for after the event. `other` is a field of the same
// form that the refused-then-left way leaves to.
inline void enter(AmountEdit *edit, Way way, const QString &text, QWidget *other = nullptr)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    switch (way) {
    case Way::Typing:
        focusAndSelect(edit);
        QTest::keyClicks(edit, text);
        break;
    case Way::PasteText:
        focusAndSelect(edit);
        edit->pasteText(text);
        break;
    case Way::CtrlV:
        clipboard->setText(text);
        focusAndSelect(edit);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::ShiftInsert:
        clipboard->setText(text);
        focusAndSelect(edit);
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Way::ContextMenu: {
        clipboard->setText(text);
        focusAndSelect(edit);
        const QPoint pos = edit->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, edit->mapToGlobal(pos));
        QApplication::sendEvent(edit, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY2(menu, "no context menu");
        // Named "edit-paste" by some Qt versions; else the one with the paste shortcut.
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        const QString shortcut = QKeySequence(QKeySequence::Paste).toString();
        for (QAction *action : menu->actions())
            if (!paste && !shortcut.isEmpty() && action->text().endsWith(shortcut))
                paste = action;
        QVERIFY2(paste && paste->isEnabled(), "no \"Colar\" in the context menu");
        paste->trigger();
        menu->close();
        break;
    }
    case Way::MiddleButton:
        clipboard->setText(text, QClipboard::Selection);
        edit->setValue(0);
        QTest::mouseClick(edit, Qt::MiddleButton, {}, edit->rect().center());
        break;
    case Way::SetValue: {
        bool ok = false;
        const double v = NumberMask::parse(text, &ok);
        QVERIFY2(ok, qPrintable(QStringLiteral("not a number: ") + text));
        edit->setValue(v);
        break;
    }
    case Way::RefusedTyping:
        focusAndSelect(edit);
        QTest::keyClicks(edit, text);
        break;
    case Way::RefusedThenLeft:
        focusAndSelect(edit);
        QTest::keyClicks(edit, text);
        QVERIFY(other);
        other->setFocus(Qt::TabFocusReason);
        break;
    }
    QCoreApplication::processEvents();
}

} // namespace ValueEntry
