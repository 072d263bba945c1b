#include "platform/widgets/amountedit.h"

#include "platform/text/numbermask.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QValidator>

namespace
{

// Digits with thousands points and one decimal comma, or digits with one decimal point;
// a leading minus. Empty reads as 0.
class AmountValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        static const QRegularExpression shape(QStringLiteral("^-?[0-9.]*(,[0-9]*)?$"));
        if (!shape.match(input).hasMatch())
            return Invalid;
        bool ok = false;
        NumberMask::parse(input, &ok);
        return ok || input.isEmpty() ? Acceptable : Intermediate;
    }
};

// A focus change that is the field's own, not a window or menu opening over it.
bool ownFocusChange(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new AmountValidator(this));
    connect(this, &QLineEdit::textEdited, this, &AmountEdit::typed);
    showValue();
}

void AmountEdit::setValue(double value)
{
    const bool changed = value != m_value;
    m_value = value;
    showValue();
    if (changed)
        emit valueChanged(m_value);
}

void AmountEdit::setDisplayFormat(const QString &mask)
{
    m_mask = mask;
    showValue();
}

QString AmountEdit::maskedText() const
{
    return NumberMask::format(m_mask, m_value);
}

QString AmountEdit::editText() const
{
    // The value's 15 significant digits, no thousands points: 0.1 + 0.2 shows "0,3".
    return NumberMask::format(QStringLiteral("0.###############"), m_value);
}

void AmountEdit::showValue()
{
    setText(m_editing ? editText() : maskedText());
}

void AmountEdit::typed(const QString &text)
{
    bool ok = false;
    const double v = NumberMask::parse(text, &ok);
    if (!ok && !text.isEmpty() && text != QLatin1String("-"))
        return; // not a number yet ("1.2."): the value stays until it is one
    const double typedValue = ok ? v : 0.0;
    if (typedValue == m_value)
        return;
    m_value = typedValue;
    emit valueChanged(m_value);
}

void AmountEdit::focusInEvent(QFocusEvent *event)
{
    if (!m_editing) {
        m_editing = true;
        m_valueOnEntry = m_value;
        showValue(); // before the base class selects the text on a tab
    }
    QLineEdit::focusInEvent(event);
    if (ownFocusChange(event->reason()))
        emit entered();
}

void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!ownFocusChange(event->reason()))
        return;
    m_editing = false;
    bool ok = false;
    NumberMask::parse(text(), &ok);
    if (!ok && !text().isEmpty() && text() != QLatin1String("-"))
        setValue(m_valueOnEntry); // "1.2.3" is no number: the value from before it was typed
    else
        showValue();
    emit left();
}
