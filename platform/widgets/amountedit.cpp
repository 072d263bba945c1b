#include "platform/widgets/amountedit.h"

#include "platform/env/environment.h"
#include "platform/text/numbermask.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QValidator>
#include <utility>

namespace
{

// Digits with thousands points and one decimal comma, or digits with one decimal point;
// a leading minus.
const QRegularExpression &typedShape()
{
    static const QRegularExpression shape(QStringLiteral("^-?[0-9.]*(,[0-9]*)?$"));
    return shape;
}

// What can be typed: typedShape(), and no number with more digits than a double gives
// back. Empty reads as 0.
class AmountValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // The last text refused for its digits; empty when the last refusal was another.
    mutable QString tooManyDigits;

    State validate(QString &input, int &) const override
    {
        tooManyDigits.clear();
        if (!typedShape().match(input).hasMatch())
            return Invalid;
        bool ok = false;
        NumberMask::parse(input, &ok);
        if (ok && !NumberMask::fitsExactly(input)) {
            tooManyDigits = input;
            return Invalid;
        }
        return ok || input.isEmpty() ? Acceptable : Intermediate;
    }
};

// A focus change that is the field's own, not a window or menu opening over it.
bool ownFocusChange(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

const QString pasteHint = QStringLiteral(" Cole um só número, como 3.500,50.");

} // namespace

AmountEdit::AmountEdit(QWidget *parent) : ElidingLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *validator = new AmountValidator(this);
    setValidator(validator);
    // A dropped text would skip the reading of pastes.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textEdited, this, &AmountEdit::typed);
    // The number being typed is refused whole: back to the value from before it, never a
    // part of it, and the digits typed on before the message shows are dropped with it.
    connect(this, &QLineEdit::inputRejected, this, [this, validator] {
        if (!validator->tooManyDigits.isEmpty())
            refuse(tooManyDigitsMessage(validator->tooManyDigits), true);
    });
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

bool AmountEdit::editing() const
{
    return m_editing && !isReadOnly() && window()->focusWidget() == this;
}

void AmountEdit::showValue()
{
    // Focus that moved on while a box was over the field never told it so.
    if (m_editing && window()->focusWidget() != this)
        m_editing = false;
    setText(editing() ? editText() : maskedText());
}

QString AmountEdit::tooManyDigitsMessage(const QString &text)
{
    return QStringLiteral("O valor \"%1\" tem algarismos demais e seria arredondado. "
                          "Digite no máximo 15 algarismos.")
        .arg(text);
}

void AmountEdit::refuse(const QString &message, bool backToEntry)
{
    // After the keystroke's own handling is over; keys typed before the box shows are
    // dropped and add no second box.
    if (m_refusing)
        return;
    m_refusing = true;
    m_backToEntry = backToEntry;
    const QPointer<AmountEdit> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, message] {
            if (self->m_backToEntry) {
                self->m_backToEntry = false;
                self->setValue(self->m_valueOnEntry);
                if (self->editing())
                    self->selectAll();
            }
            Environment::instance().showMessage(Environment::Box::Warning,
                                                QStringLiteral("Atenção"), message);
            if (self)
                self->m_refusing = false;
        },
        Qt::QueuedConnection);
}

void AmountEdit::pasteText(const QString &pasted)
{
    if (isReadOnly())
        return;
    QString number;
    switch (NumberMask::readPasted(pasted, &number)) {
    case NumberMask::Pasted::Blank:
        return;
    case NumberMask::Pasted::InnerBlanks:
        refuse(QStringLiteral("O texto colado \"%1\" tem espaços entre os algarismos e não foi "
                              "aceito.")
                   .arg(pasted) +
               pasteHint);
        return;
    case NumberMask::Pasted::NotANumber:
        refuse(QStringLiteral("O texto colado \"%1\" não é um número e não foi aceito.")
                   .arg(pasted) +
               pasteHint);
        return;
    case NumberMask::Pasted::TooManyDigits:
        refuse(tooManyDigitsMessage(pasted.trimmed()));
        return;
    case NumberMask::Pasted::Number:
        break;
    }
    // Over the selection, at the cursor, as a paste goes; a field showing its mask is
    // replaced whole.
    QString result = editing() ? text() : QString();
    qsizetype start = 0, length = 0;
    if (editing()) {
        start = hasSelectedText() ? selectionStart() : cursorPosition();
        length = hasSelectedText() ? selectedText().size() : 0;
    }
    result.replace(start, length, number);
    bool ok = false;
    NumberMask::parse(result, &ok);
    if (!ok || !typedShape().match(result).hasMatch()) {
        refuse(QStringLiteral("O texto colado \"%1\" junto ao que já está no campo (\"%2\") "
                              "não forma um número e não foi aceito.")
                   .arg(pasted, text()) +
               pasteHint);
        return;
    }
    if (!NumberMask::fitsExactly(result)) {
        refuse(tooManyDigitsMessage(result));
        return;
    }
    setText(result);
    setCursorPosition(int(start + number.size()));
    typed(result);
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
    // A box closing over the field gives the focus back to the typing left in it.
    if (!m_editing || ownFocusChange(event->reason())) {
        m_editing = true;
        m_valueOnEntry = m_value;
        showValue(); // before the base class selects the text on a tab
    }
    QLineEdit::focusInEvent(event);
    m_clickEntering = event->reason() == Qt::MouseFocusReason;
    if (ownFocusChange(event->reason()))
        emit entered();
}

void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!ownFocusChange(event->reason()))
        return;
    const bool typing = m_editing && !isReadOnly();
    m_editing = false;
    if (m_backToEntry) { // a refused number left before its message showed
        m_backToEntry = false;
        setValue(m_valueOnEntry);
    }
    bool ok = false;
    NumberMask::parse(text(), &ok);
    if (typing && !ok && !text().isEmpty() && text() != QLatin1String("-"))
        setValue(m_valueOnEntry); // "1.2.3" is no number: the value from before it was typed
    else
        showValue();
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

void AmountEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_refusing && !event->text().isEmpty() && event->text().front().isPrint()) {
        event->accept(); // typed on after a refused digit, before its message showed
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteText(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void AmountEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const bool entering = std::exchange(m_clickEntering, false);
    // The middle button pastes the selection of X11.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            pasteText(clipboard->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    // A digit typed beside the zero would make another figure ("50" for 5). A drag over the
    // text keeps what it selected.
    if (entering && event->button() == Qt::LeftButton && editing() && m_value == 0.0 &&
        text() == editText() && !hasSelectedText())
        selectAll();
}

void AmountEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    if (auto *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        const QPointer<AmountEdit> self(this);
        connect(paste, &QAction::triggered, this, [self] {
            if (self)
                self->pasteText(QGuiApplication::clipboard()->text());
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
