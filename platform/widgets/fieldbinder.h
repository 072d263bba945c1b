#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class AmountEdit;
class DateEdit;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class RecordBuffer;

// Keeps widgets and the fields of a record buffer in step: the widgets show the record in
// hand, and what the user types goes into the buffer (putting a browsed record in edit).
// Line edits show dates as dd/MM/yyyy and numbers in pt_BR; an emptied edit stores null.
// Typed numbers and dates are read by NumberMask and DateText: a text that is no value of
// its field stores nothing and stays listed in invalidInputs() until it is mended or the
// record changes, so a save can refuse it. Text fields take no more characters than their column.
class FieldBinder : public QObject
{
    Q_OBJECT

public:
    explicit FieldBinder(RecordBuffer *buffer, QObject *parent = nullptr);

    // A line edit whose text is no value of its field.
    struct InvalidInput {
        QString field;
        QWidget *widget = nullptr;
        QString message; // what to tell the user, in Portuguese
    };

    void bind(QLineEdit *edit, const QString &field);
    void bind(QPlainTextEdit *edit, const QString &field);
    // A null value shows as 0; what the user types is stored as a number.
    void bind(AmountEdit *edit, const QString &field);
    // Blank (or a text that is not yet a date) stores null; invalidInputs() lists the latter.
    void bind(DateEdit *edit, const QString &field);
    // A check box storing one code when checked and another when not.
    void bind(QCheckBox *box, const QString &field, const QString &checked,
              const QString &unchecked);
    // Radio buttons storing codes: the button of id i stores codes[i].
    void bind(QButtonGroup *group, const QString &field, const QStringList &codes);

    // Shows the record in hand in every bound widget.
    void load();
    // The widget bound to a field (its first), nullptr when none.
    QWidget *widget(const QString &field) const;
    // Bound fields and the widget of each, in binding order.
    QStringList fields() const;
    // The invalid texts, in binding order: line edits whose text is no value of their
    // field (a number of more digits than it holds as typed among them), date edits
    // holding no date.
    QList<InvalidInput> invalidInputs() const;

private:
    struct Binding {
        QString field;
        QPointer<QLineEdit> line;
        QPointer<QPlainTextEdit> memo;
        QPointer<QCheckBox> check;
        QPointer<QButtonGroup> group;
        QStringList codes; // check: checked, unchecked; group: by button id
        QPointer<AmountEdit> amount;
        QPointer<DateEdit> date;
        bool invalid = false; // line: the text typed is no value of the field
    };
    void store(const Binding &b, const QVariant &value);
    void typed(int binding, const QString &text);
    void loadBinding(Binding &b);
    int maxLength(const QString &field) const;
    QString text(const QString &field) const;
    // False when the text is no value of the field.
    bool parse(const QString &field, const QString &text, QVariant &value) const;

    RecordBuffer *m_buffer;
    QList<Binding> m_bindings;
    bool m_loading = false;
};
