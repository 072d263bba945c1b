#pragma once

#include "platform/text/textchange.h"

#include <QPointer>
#include <QValidator>
#include <functional>

class QLineEdit;

// The one place every change of an amount or date field passes: a line edit hands each
// change of its text to its validator, whatever made it (a key, Ctrl+V, Shift+Insert, the
// context menu's "Colar", the middle button's X11 selection, a drop, undo and redo, an input
// method, setText). The gate works out what the change took out and put in (TextChange) and
// asks the field's reading what to show. A refused change leaves the field as it was and
// the user is told once the event in hand is over (a warning titled "Atenção"); keys typed
// on before the message shows are dropped with it.
//
//     auto *gate = new EntryGate(this, [this](const TextChange &c) {
//         return AmountEntry::read(c, decimals(), editing());
//     });
//     gate->onRefused([this](const EntryReading &r) { ... });   // before the user is told
//     gate->pass([&] { setText(maskedText()); });             // the field's own text
class EntryGate : public QValidator
{
    Q_OBJECT

public:
    using Reader = std::function<EntryReading(const TextChange &)>;

    // Installs itself as `edit`'s validator.
    EntryGate(QLineEdit *edit, Reader reader);

    // Runs `change`, which sets a text the field made itself, past the reading.
    void pass(const std::function<void()> &change);
    // Called on each refusal, before the user is told.
    void onRefused(std::function<void(const EntryReading &)> handler)
    {
        m_onRefused = std::move(handler);
    }
    // A refusal waits to be told.
    bool refusing() const { return m_refusing; }
    // Tells the user `message` once the event in hand is over (a refusal the field makes
    // itself, on leaving).
    void tell(const QString &message) const;

    State validate(QString &input, int &pos) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refuse(const EntryReading &reading) const;
    // The change that made `after` of the text before: over the selection the edit had, or
    // at its cursor, when `after` is that; else as the texts alone show it.
    TextChange change(const QString &after, int cursor) const;
    void noteSelection();

    QPointer<QLineEdit> m_edit;
    Reader m_reader;
    std::function<void(const EntryReading &)> m_onRefused;
    QString m_before;       // the text as the last change left it
    int m_cursor = 0; // and the cursor and selection it had, before the change
    int m_selectionStart = -1;
    int m_selectionLength = 0;
    mutable QString m_made; // a text made of a change, validated once more by the edit
    mutable bool m_madeComplete = true;
    bool m_passing = false;
    mutable bool m_refusing = false;
};
