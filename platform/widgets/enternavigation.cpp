#include "platform/widgets/enternavigation.h"

#include "platform/widgets/dateedit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace
{
// A field shown to be read, not typed in: a computed figure, a name found by its code.
bool readOnly(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return rich->isReadOnly();
    return false;
}
} // namespace

EnterNavigation::EnterNavigation(QWidget *form) : QObject(form), m_form(form)
{
    watch(form);
}

void EnterNavigation::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

void EnterNavigation::onEnter(QWidget *field, Handler handler)
{
    m_enter.insert(field, std::move(handler));
    connect(field, &QObject::destroyed, this, [this, field] {
        m_enter.remove(field);
        m_escape.remove(field);
    });
}

void EnterNavigation::onEscape(QWidget *field, Handler handler)
{
    m_escape.insert(field, std::move(handler));
    connect(field, &QObject::destroyed, this, [this, field] {
        m_enter.remove(field);
        m_escape.remove(field);
    });
}

void EnterNavigation::closeOnEscape(QWidget *field)
{
    onEscape(field, [this] {
        if (m_form)
            m_form->close();
        return Stay;
    });
}

void EnterNavigation::stopOn(QWidget *field)
{
    m_stops.insert(field);
    connect(field, &QObject::destroyed, this, [this, field] { m_stops.remove(field); });
}

void EnterNavigation::keepEnter(QWidget *field, bool keep)
{
    if (keep)
        onEnter(field, [] { return ToField; });
    else
        m_enter.remove(field);
}

bool EnterNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        watch(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    if (event->type() != QEvent::KeyPress || !m_enabled || m_delivering || !m_form ||
        !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target->window() != m_form->window())
        return false; // a pop-up list or a message box of the form
    return handleKey(target, static_cast<QKeyEvent *>(event));
}

QWidget *EnterNavigation::registered(QWidget *target,
                                     const QHash<QWidget *, Handler> &handlers) const
{
    for (QWidget *w = target; w; w = w->parentWidget()) {
        if (handlers.contains(w))
            return w;
        if (w == m_form)
            break;
    }
    return nullptr;
}

bool EnterNavigation::isMemo(QWidget *target) const
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
        return !plain->isReadOnly();
    if (auto *rich = qobject_cast<QTextEdit *>(target))
        return !rich->isReadOnly();
    // The viewport of a memo never holds the focus, but its parent may be asked.
    return false;
}

bool EnterNavigation::handleKey(QWidget *target, QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool escape = event->key() == Qt::Key_Escape;
    if ((!enter && !escape) || modifiers != Qt::NoModifier)
        return false;

    Outcome outcome = enter ? Next : Previous;
    const QHash<QWidget *, Handler> &handlers = enter ? m_enter : m_escape;
    if (QWidget *field = registered(target, handlers)) {
        const Handler handler = handlers.value(field); // the handler may change the table
        const QPointer<EnterNavigation> self(this);
        const QPointer<QWidget> alive(target);
        outcome = handler();
        if (!self || !alive)
            return true; // the handler closed the form (the event went with it)
    } else if (enter && isMemo(target)) {
        return false; // a new line
    }
    switch (outcome) {
    case Next:
        moveFocus(true, target);
        break;
    case Previous:
        moveFocus(false, target);
        break;
    case ToField:
        deliver(target, event);
        break;
    case Stay:
        break;
    }
    event->accept(); // else the key would go on to the parents, the dialog among them
    return true;
}

void EnterNavigation::deliver(QWidget *target, QKeyEvent *event)
{
    // Straight to the widget: neither this filter nor the dialog around it sees the key.
    m_delivering = true;
    static_cast<QObject *>(target)->event(event);
    m_delivering = false;
}

bool EnterNavigation::focusNext()
{
    return moveFocus(true, QApplication::focusWidget());
}

bool EnterNavigation::focusPrevious()
{
    return moveFocus(false, QApplication::focusWidget());
}

bool EnterNavigation::moveFocus(bool next, QWidget *current)
{
    if (!m_form)
        return false;
    if (!current || !m_form->isAncestorOf(current))
        current = m_form;
    // A date typed wrong is told and kept, not carried past.
    if (auto *date = qobject_cast<DateEdit *>(current); next && date && !date->checkInput())
        return false;
    // A read-only figure is passed over only once the focus has left the field before it:
    // what leaving that field does (a currency chosen, fields switched on and off) decides
    // which field comes next.
    QWidget *from = current;
    for (int step = 0; step < 64; ++step) {
        QWidget *w = nextField(next, from);
        if (!w)
            return step > 0;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (!readOnly(w) || m_stops.contains(w) || QApplication::focusWidget() != w)
            return true;
        from = w;
    }
    return true;
}

QWidget *EnterNavigation::nextField(bool next, QWidget *from) const
{
    QWidget *w = from;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        const bool focusable = (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
                               !w->focusProxy() && w->isEnabled() && m_form->isAncestorOf(w) &&
                               w->isVisibleTo(m_form) && w->window() == m_form->window();
        if (focusable)
            return w;
    }
}
