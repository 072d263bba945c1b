#include "platform/widgets/amountedit.h"

#include "platform/text/amountentry.h"
#include "platform/text/numbermask.h"
#include "platform/widgets/entrygate.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <utility>

namespace
{

// A focus change that is the field's own, not a window or menu opening over it.
bool ownFocusChange(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// "", "-": no number typed yet, read as zero.
bool noNumberYet(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("-");
}

} // namespace

AmountEdit::AmountEdit(QWidget *parent) : ElidingLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_gate = new EntryGate(this, [this](const TextChange &change) {
        return AmountEntry::read(change, decimals(), editing());
    });
    // A digit too many refuses the number being typed whole: back to the value from before
    // it, never a part of it.
    m_gate->onRefused([this](const EntryReading &reading) {
        if (!reading.wholeEntry || m_backToEntry)
            return;
        m_backToEntry = true;
        const QPointer<AmountEdit> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self || !self->m_backToEntry)
                    return;
                self->m_backToEntry = false;
                self->setValue(self->m_valueOnEntry);
                if (self->editing())
                    self->selectAll();
            },
            Qt::QueuedConnection);
    });
    // A line edit tells textEdited before textChanged: the value is read at the first, so
    // that a form computing from textEdited finds it already there.
    connect(this, &QLineEdit::textEdited, this, &AmountEdit::textRead);
    connect(this, &QLineEdit::textChanged, this, &AmountEdit::textRead);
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

int AmountEdit::decimals() const
{
    return NumberMask::decimals(m_mask);
}

bool AmountEdit::fits(double value) const
{
    return NumberMask::fitsDigits(value, decimals());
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

bool AmountEdit::editing() const
{
    return m_editing && !isReadOnly() && window()->focusWidget() == this;
}

void AmountEdit::showValue()
{
    // Focus that moved on while a box was over the field never told it so.
    if (m_editing && window()->focusWidget() != this)
        m_editing = false;
    const bool showing = std::exchange(m_showing, true);
    m_gate->pass([this] { setText(editing() ? editText() : maskedText()); });
    m_showing = showing;
    // A zero set while the user is in the field stands for no value: typed over, not joined.
    if (editing() && m_value == 0.0)
        selectAll();
}

QString AmountEdit::tooManyDigitsMessage(const QString &text, int decimals)
{
    return AmountEntry::tooManyDigitsMessage(text, decimals);
}

void AmountEdit::pasteText(const QString &text)
{
    if (!isReadOnly())
        insert(text);
}

void AmountEdit::textRead(const QString &text)
{
    if (m_showing)
        return;
    bool ok = false;
    const double v = NumberMask::parse(text, &ok);
    if (ok || noNumberYet(text)) {
        const double read = ok ? v : 0.0;
        if (read != m_value) {
            m_value = read;
            emit valueChanged(m_value);
        }
    }
    // Come in while the field shows its mask (a drop, a text set by code): the mask again.
    if (!editing()) {
        const QPointer<AmountEdit> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && !self->editing())
                    self->showValue();
            },
            Qt::QueuedConnection);
    }
}

void AmountEdit::focusInEvent(QFocusEvent *event)
{
    // A box closing over the field gives the focus back to the typing left in it.
    const bool entering = !m_editing || ownFocusChange(event->reason());
    if (entering) {
        m_editing = true;
        m_valueOnEntry = m_value;
        showValue(); // before the base class selects the text on a tab
    }
    QLineEdit::focusInEvent(event);
    m_clickEntering = event->reason() == Qt::MouseFocusReason;
    // A zero stands for no value: however the focus came (Tab, code, a dialog opening with
    // it), it is selected, so that what is typed replaces it; a click selects it when the
    // button is released.
    if (entering && !m_clickEntering && editing() && m_value == 0.0 && text() == editText())
        selectAll();
    if (ownFocusChange(event->reason()))
        emit entered();
}

void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!ownFocusChange(event->reason()))
        return;
    const bool typing = m_editing && !isReadOnly();
    const QString typed = text();
    const bool changed = typing && typed != editText();
    m_editing = false;
    bool ok = false;
    NumberMask::parse(typed, &ok);
    if (m_backToEntry) { // a refused number left before its value came back
        m_backToEntry = false;
        setValue(m_valueOnEntry);
    } else if (changed && !ok && !noNumberYet(typed)) {
        // "1.2.3" is no number: the value from before it was typed, and the user is told.
        setValue(m_valueOnEntry);
        m_gate->tell(AmountEntry::notANumberMessage(typed));
    } else if (changed && ok && !NumberMask::fitsDigits(typed, decimals())) {
        setValue(m_valueOnEntry);
        m_gate->tell(tooManyDigitsMessage(typed, decimals()));
    } else {
        showValue();
    }
    emit left();
}

void AmountEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // Made editable while in it, it shows the plain number to type over; made read-only,
    // its mask.
    if (event->type() == QEvent::ReadOnlyChange)
        showValue();
}

void AmountEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const bool entering = std::exchange(m_clickEntering, false);
    QLineEdit::mouseReleaseEvent(event);
    // A digit typed beside the zero would join it. A drag over the text keeps what it
    // selected.
    if (entering && event->button() == Qt::LeftButton && editing() && m_value == 0.0 &&
        text() == editText() && !hasSelectedText())
        selectAll();
}
