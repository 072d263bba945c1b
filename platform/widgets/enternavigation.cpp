#include "platform/widgets/enternavigation.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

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
    QWidget *w = current;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == current)
            return false;
        const bool focusable = (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
                               !w->focusProxy() && w->isEnabled() && m_form->isAncestorOf(w) &&
                               w->isVisibleTo(m_form) && w->window() == m_form->window();
        if (focusable) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}
