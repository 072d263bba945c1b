#include "platform/widgets/dateedit.h"

#include "platform/env/environment.h"
#include "platform/text/datetext.h"

#include <QFocusEvent>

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
    setInputMask(QStringLiteral("99/99/9999"));
    // Room for the ten characters and no more.
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    connect(this, &QLineEdit::textChanged, this, &DateEdit::textToDate);
}

void DateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(dateFormat) : QString());
}

bool DateEdit::isBlank() const
{
    // The mask's text keeps the separators and drops the blanks: "//" when nothing is typed.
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

void DateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (ownFocusChange(event->reason()))
        emit entered();
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!ownFocusChange(event->reason()))
        return;
    if (m_date.isValid()) {
        setText(m_date.toString(dateFormat)); // "1 /3 /1980" reads "01/03/1980"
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
