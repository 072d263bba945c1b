#pragma once

#include <QDate>
#include <QLineEdit>

// A date field that may be blank: dd/MM/yyyy in a mask, blank shown as "  /  /    ".
// The user may type "1/3/1980" (or "1/3/80"): the parts move to their places and, on
// leaving, the field reads "01/03/1980". A text that is no date ("31/02/2020", "12/05")
// stays on screen for the user to mend; the form asks isInvalid() or takes invalidDate
// to refuse it, and date() reads such a text as no date.
//
//     auto *edata = new DateEdit;
//     edata->setObjectName("edata");
//     edata->setDate(DataLancamento);             // QDate() blanks it
//     connect(edata, &DateEdit::invalidDate, this, [this](const QString &texto) {
//         Aviso("Data inválida: " + texto, "Atenção");
//     });
//     if (edata->isBlank() || edata->isInvalid()) { ... "Data e obrigatório" ... }
//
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

private:
    void textToDate();

    QDate m_date;
};
