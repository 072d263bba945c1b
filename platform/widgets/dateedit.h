#pragma once

#include <QDate>
#include <QLineEdit>

class EntryGate;

// A date field that may be blank: dd/mm/aaaa, blank shown as "  /  /    ". Every way text
// comes in (typed, pasted by any way, dropped, set by code) is read alike, by DateEntry
// (see there) through one EntryGate: digits fill the blanks where the user means them,
// whatever a click did to the cursor (a click into a blank field types from its start);
// "1/3/1980" (or "1/3/80") puts the parts in their places and, on leaving, the field reads
// "01/03/1980"; a whole date pasted or dropped replaces what was there; anything else is
// refused with a message. A text that is no date ("31/02/2020", "12/05", "01/01/1") is
// never turned into some other date: it stays on screen for the user to mend, date() reads
// it as no date, and moving on from the field with Tab or Enter (EnterNavigation) is
// refused with DateText::invalidMessage, the focus staying; leaving it by the mouse tells
// the same once the click is done. A form refuses it again on saving with the same words
// (checkInput(), or isInvalid() and DateText::invalidMessage).
//
//     auto *edata = new DateEdit;
//     edata->setObjectName("edata");
//     edata->setDate(DataLancamento);             // QDate() blanks it
//     if (!edata->checkInput()) return;           // "Data inválida: ..." told
//     if (edata->isBlank()) { ... "Data e obrigatório" ... }
//
// text() is what the field shows, blanks included ("07/12/    ").
// `entered` and `left` are the field's own focus changes, as in AmountEdit.
class DateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged USER true)

public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The date shown; a null QDate when the field is blank or holds no date.
    QDate date() const { return m_date; }
    // A null or invalid date blanks the field.
    void setDate(const QDate &date);

    bool isBlank() const;
    // The field holds text that is no date.
    bool isInvalid() const { return !isBlank() && !m_date.isValid(); }
    // False, once the user is told that the date is invalid (a warning box titled
    // "Atenção"), when the field holds text that is no date; the text and the focus stay.
    bool checkInput();
    // checkInput() of each in turn: false at the first holding no date.
    static bool checkInputs(std::initializer_list<DateEdit *> edits);

signals:
    // Every change of date(), typed or set by code (blanking included).
    void dateChanged(const QDate &date);
    // The user left the field holding text that is no date.
    void invalidDate(const QString &text);
    void entered();
    void left();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void textToDate();
    void tell();
    // The cursor where typing will land, when nothing is selected.
    void placeCursor();

    EntryGate *m_gate = nullptr;
    QDate m_date;
    bool m_tellPending = false; // left by the mouse with no date: the user is told next
};
