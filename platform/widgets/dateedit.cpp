#include "platform/widgets/dateedit.h"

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
    if (m_date.isValid())
        setText(m_date.toString(dateFormat)); // "1 /3 /1980" reads "01/03/1980"
    else if (isInvalid())
        emit invalidDate(text());
    emit left();
}
