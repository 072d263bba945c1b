#include "platform/widgets/entrygate.h"

#include "platform/env/environment.h"

#include <QKeyEvent>
#include <QLineEdit>

EntryGate::EntryGate(QLineEdit *edit, Reader reader)
    : QValidator(edit), m_edit(edit), m_reader(std::move(reader)), m_before(edit->text())
{
    edit->setValidator(this);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
    // A line edit tells its cursor and selection after the change it makes: while the
    // change is read, these are still the ones it was made at.
    connect(edit, &QLineEdit::selectionChanged, this, &EntryGate::noteSelection);
    connect(edit, &QLineEdit::cursorPositionChanged, this, &EntryGate::noteSelection);
}

void EntryGate::noteSelection()
{
    if (!m_edit)
        return;
    m_cursor = m_edit->cursorPosition();
    m_selectionStart = m_edit->selectionStart();
    m_selectionLength = int(m_edit->selectedText().size());
}

TextChange EntryGate::change(const QString &after, int cursor) const
{
    qsizetype at = m_cursor;
    qsizetype length = 0;
    if (m_selectionStart >= 0 && m_selectionLength > 0) {
        at = m_selectionStart;
        length = m_selectionLength;
    }
    const qsizetype kept = m_before.size() - at - length; // after the change
    if (at >= 0 && kept >= 0 && after.size() >= at + kept &&
        QStringView(after).left(at) == QStringView(m_before).left(at) &&
        QStringView(after).right(kept) == QStringView(m_before).right(kept) &&
        (length > 0 || after.size() > m_before.size())) {
        return TextChange{m_before, at, m_before.mid(at, length),
                          after.mid(at, after.size() - at - kept)};
    }
    return TextChange::between(m_before, after, cursor);
}

void EntryGate::pass(const std::function<void()> &change)
{
    const bool passing = std::exchange(m_passing, true);
    change();
    m_passing = passing;
    if (m_edit)
        m_before = m_edit->text();
}

QValidator::State EntryGate::validate(QString &input, int &pos) const
{
    if (m_passing)
        return Acceptable;
    if (!m_made.isNull() && input == m_made) {
        // The text made of the change before, coming back as the edit sets it.
        m_made.clear();
        return m_madeComplete ? Acceptable : Intermediate;
    }
    if (input == m_before) {
        const EntryReading r = m_reader(TextChange{m_before, 0, {}, {}});
        return r.complete ? Acceptable : Intermediate;
    }
    const TextChange c = change(input, pos);
    const EntryReading r = m_reader(c);
    if (r.verdict != EntryReading::Taken) {
        // Back to the text as it was, by every way alike: a line edit takes back a refused
        // key or paste by itself, but not an undo or a text set by code.
        if (r.verdict == EntryReading::Refused)
            refuse(r);
        input = m_before;
        pos = int(std::min(c.at, m_before.size()));
        m_made = m_before;
        const EntryReading current = m_reader(TextChange{m_before, 0, {}, {}});
        m_madeComplete = current.complete;
        return m_madeComplete ? Acceptable : Intermediate;
    }
    if (r.text != input) {
        m_made = r.text;
        m_madeComplete = r.complete;
        input = r.text;
    }
    pos = r.cursor;
    return r.complete ? Acceptable : Intermediate;
}

void EntryGate::refuse(const EntryReading &reading) const
{
    if (m_onRefused)
        m_onRefused(reading);
    tell(reading.message);
}

void EntryGate::tell(const QString &message) const
{
    // One message per event: keys typed on before it shows add none.
    if (m_refusing)
        return;
    m_refusing = true;
    const QPointer<const EntryGate> self(this);
    QMetaObject::invokeMethod(
        const_cast<EntryGate *>(this),
        [self, message] {
            Environment::instance().showMessage(Environment::Box::Warning,
                                                QStringLiteral("Atenção"), message);
            if (self)
                self->m_refusing = false;
        },
        Qt::QueuedConnection);
}

bool EntryGate::eventFilter(QObject *watched, QEvent *event)
{
    // Typed on after a refused key, before its message showed: dropped with it.
    if (m_refusing && watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->text().isEmpty() && key->text().front().isPrint())
            return true;
    }
    return QValidator::eventFilter(watched, event);
}
