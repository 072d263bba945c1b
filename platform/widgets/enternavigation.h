#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

class QKeyEvent;
class QWidget;

// Enter moves to the next field and Esc to the previous one, in tab order, inside a form.
// Both keys are consumed, so a dialog never closes or fires its default button on them.
// The form sees the keys first (key preview): every widget of the form, including those
// added later, is watched; widgets of other windows (pop-ups, message boxes) are not.
//
//     auto *nav = new EnterNavigation(this);            // owned by the form
//     nav->closeOnEscape(cbtipo);                        // Esc on the first field closes
//     nav->onEnter(ecod, [this] {                        // a field's own Enter
//         if (ecod->text().isEmpty()) { buscarCliente(); return EnterNavigation::Stay; }
//         return EnterNavigation::Next;
//     });
//     nav->onEnter(ehistorico, [this] { perguntarSalvar(); return EnterNavigation::Stay; });
//     nav->keepEnter(bconfirmar);                        // Enter reaches the button itself
//
// Memos (QPlainTextEdit, QTextEdit not read-only) keep Enter for their new lines unless
// onEnter is set for them. Enter with Ctrl, Alt or Shift is left alone. Read-only fields
// (computed figures) are passed over, unless stopOn(); a DateEdit holding no date keeps the focus
// (DateEdit::checkInput) instead of passing it on.
class EnterNavigation : public QObject
{
    Q_OBJECT

public:
    // What happens after a handler ran; the key is consumed in every case.
    enum Outcome {
        Stay,     // nothing more (the handler moved the focus itself, or kept it)
        Next,     // the focus moves to the next field
        Previous, // the focus moves to the previous field
        // The key goes on to the focused widget's own key handling (a line edit's
        // returnPressed, a button's click), never to the dialog around it.
        ToField,
    };
    using Handler = std::function<Outcome()>;

    explicit EnterNavigation(QWidget *form);

    QWidget *form() const { return m_form; }

    // Handlers for one field. `field` may be a composite (a combo, a spin box, an edit
    // with buttons): a key in any of its children counts as a key in it.
    void onEnter(QWidget *field, Handler handler);
    void onEscape(QWidget *field, Handler handler);
    // Esc in `field` closes the form (a dialog rejects).
    void closeOnEscape(QWidget *field);
    // Enter in `field` goes to the field's own handling (ToField) without a handler.
    void keepEnter(QWidget *field, bool keep = true);
    // A read-only field the focus still stops on, because coming into it does work (a
    // computed figure rounded as it is entered).
    void stopOn(QWidget *field);

    // Switched off, the form's keys pass untouched.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Moves the focus to the next or previous focusable field of the form, wrapping
    // around; false when there is none.
    bool focusNext();
    bool focusPrevious();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);
    bool handleKey(QWidget *target, QKeyEvent *event);
    QWidget *registered(QWidget *target, const QHash<QWidget *, Handler> &handlers) const;
    bool isMemo(QWidget *target) const;
    bool moveFocus(bool next, QWidget *from);
    // The next (or previous) field that can take the focus, read-only or not.
    QWidget *nextField(bool next, QWidget *from) const;
    void deliver(QWidget *target, QKeyEvent *event);

    QPointer<QWidget> m_form;
    QHash<QWidget *, Handler> m_enter;
    QHash<QWidget *, Handler> m_escape;
    QSet<QWidget *> m_stops;
    bool m_enabled = true;
    bool m_delivering = false;
};
