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
class FieldBinder : public QObject
{
    Q_OBJECT

public:
    explicit FieldBinder(RecordBuffer *buffer, QObject *parent = nullptr);

    void bind(QLineEdit *edit, const QString &field);
    void bind(QPlainTextEdit *edit, const QString &field);
    // A null value shows as 0; what the user types is stored as a number.
    void bind(AmountEdit *edit, const QString &field);
    // Blank (or a text that is not yet a date) stores null: the form asks isInvalid().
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
    };
    void store(const Binding &b, const QVariant &value);
    QString text(const QString &field) const;
    QVariant parse(const QString &field, const QString &text) const;

    RecordBuffer *m_buffer;
    QList<Binding> m_bindings;
    bool m_loading = false;
};
