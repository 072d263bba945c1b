#include "platform/widgets/dateedit.h"

#include "platform/env/environment.h"
#include "platform/text/dateentry.h"
#include "platform/text/datetext.h"
#include "platform/widgets/entrygate.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace
{
const QString dateFormat = QStringLiteral("dd/MM/yyyy");

bool ownFocusChange(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
} // namespace

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    m_gate = new EntryGate(this, &DateEntry::read);
    // Room for the ten characters and no more.
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    connect(this, &QLineEdit::textChanged, this, &DateEdit::textToDate);
    m_gate->pass([this] { setText(DateEntry::blank()); });
}

void DateEdit::setDate(const QDate &date)
{
    m_gate->pass([&] { setText(date.isValid() ? date.toString(dateFormat) : DateEntry::blank()); });
}

bool DateEdit::isBlank() const
{
    QString digits = text();
    digits.remove(QLatin1Char('/'));
    return digits.trimmed().isEmpty();
}

void DateEdit::textToDate()
{
    const QDate date = isBlank() ? QDate() : DateText::parse(text());
    if (date == m_date)
        return;
    m_date = date;
    emit dateChanged(m_date);
}

void DateEdit::placeCursor()
{
    if (!hasSelectedText())
        setCursorPosition(DateEntry::typingPosition(text(), cursorPosition()));
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Come in by code or a window opening, the cursor shows where typing will land; a
    // click places it when the button is released.
    if (event->reason() != Qt::MouseFocusReason)
        placeCursor();
    if (ownFocusChange(event->reason()))
        emit entered();
}

void DateEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A click among blanks shows the cursor where typing will land: a click into a blank
    // field, at its start.
    if (event->button() == Qt::LeftButton)
        placeCursor();
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!ownFocusChange(event->reason()))
        return;
    if (m_date.isValid()) {
        // "1 /3 /1980" reads "01/03/1980".
        m_gate->pass([this] { setText(m_date.toString(dateFormat)); });
    } else if (isInvalid()) {
        emit invalidDate(text());
        // Moving on with Tab or Enter was refused already, and going back is free. Taken
        // elsewhere by the mouse or a shortcut, the user is told once the click is over,
        // and the focus goes where it was sent: a click on "Cancelar" must work.
        const Qt::FocusReason reason = event->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) {
            m_tellPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_tellPending && isInvalid())
                        tell();
                    m_tellPending = false;
                },
                Qt::QueuedConnection);
        }
    }
    emit left();
}

void DateEdit::tell()
{
    m_tellPending = false; // a check made meanwhile told it already
    Environment::instance().showMessage(Environment::Box::Warning, QStringLiteral("Atenção"),
                                        DateText::invalidMessage(text()));
}

bool DateEdit::checkInput()
{
    if (!isInvalid())
        return true;
    tell();
    if (isVisible() && isEnabled()) {
        setFocus(Qt::OtherFocusReason);
        setCursorPosition(0);
    }
    return false;
}

bool DateEdit::checkInputs(std::initializer_list<DateEdit *> edits)
{
    for (DateEdit *edit : edits)
        if (edit && !edit->checkInput())
            return false;
    return true;
}

bool DateEdit::focusNextPrevChild(bool next)
{
    // Tab on to the next field; going back is free, a save refuses the text anyway.
    if (next && !checkInput())
        return true;
    return QLineEdit::focusNextPrevChild(next);
}
