#pragma once

#include "platform/widgets/elidinglineedit.h"

// An amount or weight field. It keeps the full value (a fine of 2.3456 stays 2.3456 while
// the mask shows "KG 2,35") and shows it through a display mask when it has not the focus;
// while the user is in it, it shows the plain number ("2,3456") to type over. A read-only
// field is a figure to read, not to type over: it always shows its mask. A masked figure
// too long for the field shows "…" where digits are hidden, never a cut without a mark.
// Typed numbers are pt_BR ("1.234,56", "1234,56"); with no comma a point is the decimal
// mark ("3500.50"). Anything else cannot be typed; a text that is still no number when
// the field is left ("1.2.3") gives way to the value the field had when entered.
// A number the field cannot hold as typed (twenty digits) is refused with a message,
// never rounded: the digit that makes it puts the field back to the value it had when the
// user came into it. A paste is read as one number (" 300 ", "R$ 3.500,50") or refused
// with a message (" 3 00,5 ", "abc"), the field left as it was.
//
//     auto *ebruto = new AmountEdit;
//     ebruto->setObjectName("ebruto");
//     ebruto->setDisplayFormat("KG ,0.00;-KG ,0.00");
//     connect(ebruto, &AmountEdit::valueChanged, this, [this](double) { ... });
//     connect(ebruto, &AmountEdit::left, this, [this] { calculalancamento(modo); });
//     connect(efino, &AmountEdit::entered, this, [this] {
//         efino->setValue(ArredondaABNT(efino->value(), 2));
//         efino->selectAll();
//     });
//     ebruto->setReadOnly(true);   // the read-only switch is QLineEdit's
//
// A click into a field that shows zero selects it, as Tab does, so that what is typed
// replaces it; a click into any other figure puts the cursor where it lands.
//
// `entered` and `left` are the field's own focus changes: a message box or a pop-up menu
// opening over it does not count, so a check run on leaving does not fire twice.
class AmountEdit : public ElidingLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit AmountEdit(QWidget *parent = nullptr);

    double value() const { return m_value; }
    // Shows the value; valueChanged when it differs from the one held.
    void setValue(double value);

    // A mask of positive;negative;zero sections ('#,##0.00', "KG ,0.00;-KG ,0.00",
    // "R$ #,##0.00"); "#,##0.00" unless set.
    void setDisplayFormat(const QString &mask);
    QString displayFormat() const { return m_mask; }

    // The value under the mask: what the field shows when it has not the focus.
    QString maskedText() const;

    // Reads `text` as a paste at the cursor (over the selection): taken when the field
    // then holds one number, else refused with a message and the field left as it was.
    // Ctrl+V, Shift+Insert, the context menu and the middle button come here.
    void pasteText(const QString &text);

    // The message for a number with more digits than the field holds as typed.
    static QString tooManyDigitsMessage(const QString &text);

signals:
    // Every change of the value, typed (at each keystroke that makes a new number) or
    // set by code.
    void valueChanged(double value);
    void entered();
    void left();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Shown through its mask, a figure too long for the field is elided with a mark.
    bool mayElide() const override { return !editing(); }

private:
    void typed(const QString &text);
    void showValue();
    QString editText() const;
    // The user is typing in the field now: it holds the focus of its window (a box over
    // it leaves it so) and may be typed in.
    bool editing() const;
    // Tells the user once the event in hand is over; `backToEntry` first puts back the
    // value the field had when the user came into it.
    void refuse(const QString &message, bool backToEntry = false);

    double m_value = 0.0;
    double m_valueOnEntry = 0.0;
    QString m_mask = QStringLiteral("#,##0.00");
    bool m_editing = false;
    bool m_refusing = false;    // a refusal waits to be shown
    bool m_backToEntry = false; // and the value from before it, to be put back
    bool m_clickEntering = false; // the focus came with a press not yet released
};
