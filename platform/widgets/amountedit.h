#pragma once

#include "platform/widgets/elidinglineedit.h"

class EntryGate;

// An amount or weight field. It keeps the full value (a fine of 2.3456 stays 2.3456 while
// the mask shows "KG 2,35") and shows it through a display mask when it has not the focus;
// while the user is in it, it shows the plain number ("2,3456") to type over. A read-only
// field is a figure to read, not to type over: it always shows its mask. A masked figure
// too long for the field shows "…" where digits are hidden, never a cut without a mark.
//
// Every way text comes in (typed, Ctrl+V, Shift+Insert, the context menu's "Colar", the
// middle button, a drop, undo and redo, setText) is read alike, by AmountEntry (see there)
// through one EntryGate: pt_BR numbers ("1.234,56", "1234,56"; "2.500" is 2500; with no
// comma a point before other than three digits is the decimal mark: "3500.50"); a zero
// standing for no value is replaced, never joined; what cannot be read is refused with a
// message, the field left as it was. No figure takes more than NumberMask::MaxDigits
// digits, counted with the decimals the mask shows; a digit that makes one puts back the
// value the field had when the user came into it. A text that is still no number when the
// field is left ("1.2.3", "1234.567") gives way to that value too, with a message.
//
//     auto *ebruto = new AmountEdit;
//     ebruto->setObjectName("ebruto");
//     ebruto->setDisplayFormat("KG ,0.00;-KG ,0.00");
//     connect(ebruto, &AmountEdit::valueChanged, this, [this](double) { ... });
//     connect(ebruto, &AmountEdit::left, this, [this] { calculalancamento(modo); });
//     if (!evalor->fits(total)) { ... refuse the entry that made it ... }
//     ebruto->setReadOnly(true);   // the read-only switch is QLineEdit's
//
// However the focus comes into a field that shows zero (Tab, a click, a dialog opening
// with it, setFocus), the zero is selected so that what is typed replaces it; a click into
// any other figure puts the cursor where it lands.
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
    // The decimal places the mask shows.
    int decimals() const;

    // Whether the field holds `value` within NumberMask::MaxDigits digits, counted with the
    // decimals it shows. A form asks it of a figure it computes into the field, and refuses
    // the entry that would make a figure the field cannot hold.
    bool fits(double value) const;

    // The value under the mask: what the field shows when it has not the focus.
    QString maskedText() const;

    // Puts `text` in at the cursor (over the selection), as a paste does, through the same
    // reading as every other way.
    void pasteText(const QString &text);

    // The message for a figure with more digits than a field of `decimals` places holds.
    static QString tooManyDigitsMessage(const QString &text, int decimals = 0);

signals:
    // Every change of the value, typed (at each change of the text that makes a new
    // number), pasted, dropped, undone or set by code.
    void valueChanged(double value);
    void entered();
    void left();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Shown through its mask, a figure too long for the field is elided with a mark.
    bool mayElide() const override { return !editing(); }

private:
    void textRead(const QString &text);
    void showValue();
    QString editText() const;
    // The user is typing in the field now: it holds the focus of its window (a box over
    // it leaves it so) and may be typed in.
    bool editing() const;

    EntryGate *m_gate = nullptr;
    double m_value = 0.0;
    double m_valueOnEntry = 0.0;
    QString m_mask = QStringLiteral("#,##0.00");
    bool m_editing = false;
    bool m_showing = false;       // the field sets its own text
    bool m_backToEntry = false;   // a refused number waits for the value from before it
    bool m_clickEntering = false; // the focus came with a press not yet released
};
