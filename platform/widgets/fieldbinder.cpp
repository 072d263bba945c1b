/*
 * Binds each widget to a record-buffer field through a Binding entry. Signal handlers read or
 * parse the widget's value and hand it to store(), while load() and loadBinding() write the
 * buffer's values back into the widgets. The shared m_loading flag marks writes the binder makes
 * itself, so the buffer's recordChanged and valueChanged handlers, store() and the memo handler
 * skip them instead of rewriting the widget being typed in. Line-edit text is parsed by the
 * field's type in the dataset. A text that does not parse sets the binding's invalid flag, and
 * invalidInputs() turns that flag into a message.
 */
#include "platform/widgets/fieldbinder.h"

#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "platform/text/datetext.h"
#include "platform/text/numbermask.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/dateedit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <cmath>

namespace
{
const QLocale &ptBR()
{
    // Built once, on first use. Decimal fields format with it, so 3500.5 shows as "3.500,50".
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// "h:mm" or "h:mm:ss"; an invalid QTime when it is none.
QTime parseTime(const QString &text)
{
    // The form with seconds is tried first; each attempt trims the text. "8:05" fails "H:mm:ss"
    // and then reads as 08:05 with "H:mm".
    for (const QLatin1String format : {QLatin1String("H:mm:ss"), QLatin1String("H:mm")}) {
        const QTime time = QTime::fromString(text.trimmed(), format);
        if (time.isValid())
            return time;
    }
    // A default-constructed QTime is invalid, which is what callers test for.
    return {};
}
} // namespace

FieldBinder::FieldBinder(RecordBuffer *buffer, QObject *parent) : QObject(parent), m_buffer(buffer)
{
    // The first keystroke on a browsed record starts its edit, which reloads the record:
    // the widgets show it already, and the one typed in must keep what was typed.
    connect(buffer, &RecordBuffer::recordChanged, this, [this] {
        // Skipped while m_loading is set, that is, when the record change comes from the binder's
        // own store() or typed().
        if (!m_loading)
            load();
    });
    // A value set by code (defaults, generated codes) shows at once, in its own widgets
    // only: a text still being mended elsewhere stays.
    connect(buffer, &RecordBuffer::valueChanged, this, [this](const QString &field) {
        if (m_loading)
            return;
        // The name matches case-insensitively, and every binding of that field is reloaded, not
        // only the first.
        for (Binding &b : m_bindings)
            if (b.field.compare(field, Qt::CaseInsensitive) == 0)
                loadBinding(b);
    });
}

QString FieldBinder::text(const QString &field) const
{
    const QVariant v = m_buffer->value(field);
    // A null or invalid value shows as empty text in line edits and memos.
    if (v.isNull() || !v.isValid())
        return {};
    const MemoryDataset *ds = m_buffer->dataset();
    const int i = ds->fieldIndex(field);
    // A field the dataset does not have is treated as a string and shows through
    // QVariant::toString.
    const FieldType type = i >= 0 ? ds->field(i).type : FieldType::String;
    if (type == FieldType::Date)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (type == FieldType::DateTime || type == FieldType::TimeStamp)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (type == FieldType::Time)
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    if (FieldTypes::isDecimal(type))
        return ptBR().toString(v.toDouble(), 'f', 2);
    return v.toString();
}

bool FieldBinder::parse(const QString &field, const QString &text, QVariant &value) const
{
    // Reset first, so a false return or an empty text leaves a null value.
    value = QVariant();
    const MemoryDataset *ds = m_buffer->dataset();
    const int i = ds->fieldIndex(field);
    const FieldType type = i >= 0 ? ds->field(i).type : FieldType::String;
    const bool typedValue = FieldTypes::isNumeric(type) || FieldTypes::isDate(type);
    // Empty text is a valid null. For numeric and date fields, text made only of blanks counts as
    // empty too; a string field stores its blanks as typed.
    if (text.isEmpty() || (typedValue && text.trimmed().isEmpty()))
        return true;
    if (type == FieldType::Date) {
        const QDate d = DateText::parse(text);
        if (d.isValid())
            value = d;
        return d.isValid();
    }
    if (type == FieldType::DateTime || type == FieldType::TimeStamp) {
        const QString t = text.trimmed();
        // The date is the part before the first blank and the time the part after it. With no
        // blank the time is midnight, so "01/03/1980" gives 1980-03-01 00:00.
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        const QDate d = DateText::parse(blank < 0 ? t : t.left(blank));
        const QTime h = blank < 0 ? QTime(0, 0) : parseTime(t.mid(blank + 1));
        if (d.isValid() && h.isValid())
            value = QDateTime(d, h);
        return d.isValid() && h.isValid();
    }
    if (type == FieldType::Time) {
        const QTime h = parseTime(text);
        if (h.isValid())
            value = h;
        return h.isValid();
    }
    if (FieldTypes::isNumeric(type)) {
        bool ok = false;
        const double v = NumberMask::parse(text, &ok);
        if (!ok)
            return false;
        if (!FieldTypes::isInteger(type)) {
            // Twenty digits would be stored rounded: refused, as the amount edit does.
            if (!NumberMask::fitsDigits(text, 0))
                return false;
            value = v;
            return true;
        }
        // "12,5" is no whole number; nothing is rounded away.
        if (v != std::trunc(v) || std::abs(v) > 9.0e15)
            return false;
        value = qlonglong(v);
        return true;
    }
    // Any other type stores the text untrimmed.
    value = text;
    return true;
}

int FieldBinder::maxLength(const QString &field) const
{
    const MemoryDataset *ds = m_buffer->dataset();
    const int i = ds->fieldIndex(field);
    // Zero means no limit, and it is returned for unknown and non-text fields; bind() applies only
    // a positive length.
    if (i < 0 || !FieldTypes::isText(ds->field(i).type))
        return 0;
    return ds->field(i).size;
}

void FieldBinder::store(const Binding &b, const QVariant &value)
{
    // Skipped during a load, so widget changes made by loadBinding are not written back.
    if (m_loading)
        return;
    // Held around setValue, so the buffer's valueChanged and recordChanged from this write do not
    // reload the widgets.
    m_loading = true;
    const bool stored = m_buffer->setValue(b.field, value);
    m_loading = false;
    if (!stored)
        load(); // no record to change: the widget goes back to what there is
}

void FieldBinder::typed(int binding, const QString &text)
{
    Binding &b = m_bindings[binding];
    QVariant value;
    // The flag is kept on the binding in the list, which invalidInputs() and the line edit's
    // editingFinished handler read.
    b.invalid = !parse(b.field, text, value);
    if (!b.invalid) {
        store(b, value);
        return;
    }
    // Nothing is stored, but the record is being changed: a save must see the text.
    if (m_buffer->editing() || m_loading)
        return;
    // The edit starts under m_loading, so its record reload does not overwrite the text just
    // typed.
    m_loading = true;
    const bool editing = m_buffer->edit();
    m_loading = false;
    // When no edit can start, the typed text is dropped: the flag is cleared and every widget
    // shows the buffer again.
    if (!editing) {
        b.invalid = false;
        load();
    }
}

void FieldBinder::bind(QLineEdit *edit, const QString &field)
{
    // The handlers look the binding up by its index i on every call, so they see its current
    // invalid flag rather than a copy.
    m_bindings << Binding{field, edit, nullptr, nullptr, nullptr, {}};
    const int i = int(m_bindings.size()) - 1;
    if (const int max = maxLength(field); max > 0)
        edit->setMaxLength(max);
    // textEdited fires only for user edits, not for setText, so loadBinding never calls typed().
    connect(edit, &QLineEdit::textEdited, this, [this, i](const QString &t) { typed(i, t); });
    // Leaving the field shows what was understood ("1/3/80" as 01/03/1980).
    connect(edit, &QLineEdit::editingFinished, this, [this, i] {
        Binding &b = m_bindings[i];
        const MemoryDataset *ds = m_buffer->dataset();
        const int f = ds->fieldIndex(b.field);
        // An invalid text is left as typed for the user to mend. Text fields are never rewritten,
        // and a read-only edit keeps what it shows.
        if (!b.invalid && f >= 0 && !FieldTypes::isText(ds->field(f).type) && b.line &&
            !b.line->isReadOnly())
            loadBinding(b);
    });
}

void FieldBinder::bind(QPlainTextEdit *edit, const QString &field)
{
    m_bindings << Binding{field, nullptr, edit, nullptr, nullptr, {}};
    // Captures a copy of the binding. The m_loading check matters because setPlainText in
    // loadBinding also fires textChanged.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, b = m_bindings.last()] {
        if (m_loading)
            return;
        const QString t = b.memo->toPlainText();
        const int max = maxLength(b.field);
        if (max > 0 && t.size() > max) {
            // As a line edit does: what does not fit of the text just typed or pasted is
            // dropped; the change fires this again with the text that fits.
            QTextCursor c = b.memo->textCursor();
            // With max 10, 12 characters and the cursor at 7 after a paste, extra is 2, so
            // positions 5 to 7 are removed: the last characters put in.
            const int end = c.position();
            const int extra = int(t.size()) - max;
            if (end >= extra) {
                c.setPosition(end - extra);
                c.setPosition(end, QTextCursor::KeepAnchor);
            } else {
                c.setPosition(max);
                c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            }
            c.removeSelectedText();
            return;
        }
        // An emptied memo stores null.
        store(b, t.isEmpty() ? QVariant() : QVariant(t));
    });
}

void FieldBinder::bind(AmountEdit *edit, const QString &field)
{
    Binding b{field, nullptr, nullptr, nullptr, nullptr, {}};
    b.amount = edit;
    m_bindings << b;
    // store() ignores the value while m_loading is set, which covers values loadBinding sets.
    connect(edit, &AmountEdit::valueChanged, this, [this, b](double value) { store(b, value); });
}

void FieldBinder::bind(DateEdit *edit, const QString &field)
{
    Binding b{field, nullptr, nullptr, nullptr, nullptr, {}};
    b.date = edit;
    m_bindings << b;
    connect(edit, &DateEdit::dateChanged, this, [this, b](const QDate &date) {
        // A date edit holding no valid date stores null.
        store(b, date.isValid() ? QVariant(date) : QVariant());
    });
}

void FieldBinder::bind(QCheckBox *box, const QString &field, const QString &checked,
                       const QString &unchecked)
{
    m_bindings << Binding{field, nullptr, nullptr, box, nullptr, {checked, unchecked}};
    // clicked fires only on user interaction, not on setChecked from loadBinding.
    connect(box, &QCheckBox::clicked, this, [this, b = m_bindings.last()](bool on) {
        store(b, on ? b.codes.at(0) : b.codes.at(1));
    });
}

void FieldBinder::bind(QButtonGroup *group, const QString &field, const QStringList &codes)
{
    m_bindings << Binding{field, nullptr, nullptr, nullptr, group, codes};
    // QList::value returns an empty string for an id outside the code list.
    connect(group, &QButtonGroup::idClicked, this,
            [this, b = m_bindings.last()](int id) { store(b, b.codes.value(id)); });
}

void FieldBinder::loadBinding(Binding &b)
{
    // The previous flag is restored at the end, so a call inside another load keeps the outer
    // state.
    const bool loading = m_loading;
    m_loading = true;
    // The widget now shows the buffer's value, so no invalid text is left.
    b.invalid = false;
    if (b.amount) {
        // A null value converts to 0.
        b.amount->setValue(m_buffer->value(b.field).toDouble());
    } else if (b.date) {
        b.date->setDate(m_buffer->value(b.field).toDate());
    } else if (b.line) {
        b.line->setText(text(b.field));
    } else if (b.memo) {
        b.memo->setPlainText(text(b.field));
    } else if (b.check) {
        // The box is checked only when the value equals the checked code; any other value, null
        // included, unchecks it.
        b.check->setChecked(m_buffer->value(b.field).toString() == b.codes.at(0));
    } else if (b.group) {
        // indexOf gives -1 for a value matching no code, so no button is checked.
        const int id = b.codes.indexOf(m_buffer->value(b.field).toString());
        const bool exclusive = b.group->exclusive();
        b.group->setExclusive(false); // lets every button go unchecked for no value
        for (QAbstractButton *button : b.group->buttons())
            button->setChecked(b.group->id(button) == id);
        b.group->setExclusive(exclusive);
    }
    m_loading = loading;
}

void FieldBinder::load()
{
    for (Binding &b : m_bindings)
        loadBinding(b);
}

QList<FieldBinder::InvalidInput> FieldBinder::invalidInputs() const
{
    QList<InvalidInput> list;
    const MemoryDataset *ds = m_buffer->dataset();
    for (const Binding &b : m_bindings) {
        // Date edits are judged by their own isInvalid(), whatever their binding flag holds.
        if (b.date && b.date->isInvalid()) {
            list << InvalidInput{b.field, b.date, DateText::invalidMessage(b.date->text())};
            continue;
        }
        if (!b.invalid || !b.line)
            continue;
        const int i = ds->fieldIndex(b.field);
        const FieldType type = i >= 0 ? ds->field(i).type : FieldType::String;
        QString message;
        bool read = false;
        // A decimal field whose text reads as a number yet failed parse() failed on its digit
        // count, so it gets the too-many-digits message.
        NumberMask::parse(b.line->text(), &read);
        if (type == FieldType::Date)
            message = DateText::invalidMessage(QStringLiteral("%1"));
        else if (FieldTypes::isDecimal(type) && read)
            message = AmountEdit::tooManyDigitsMessage(QStringLiteral("%1"));
        else if (type == FieldType::DateTime || type == FieldType::TimeStamp)
            message = QStringLiteral("Data inválida: \"%1\". Digite a data como dd/mm/aaaa "
                                     "hh:mm.");
        else if (type == FieldType::Time)
            message = QStringLiteral("Hora inválida: \"%1\". Digite a hora como hh:mm.");
        else if (FieldTypes::isInteger(type))
            message = QStringLiteral("Número inválido: \"%1\". Digite somente números "
                                     "inteiros.");
        else
            message = QStringLiteral("Valor inválido: \"%1\". Digite o valor como 3500,50.");
        // Each "%1" in the message is filled with the text as the edit holds it.
        list << InvalidInput{b.field, b.line, message.arg(b.line->text())};
    }
    return list;
}

QWidget *FieldBinder::widget(const QString &field) const
{
    // The first matching binding with a live widget is returned. A binding whose widgets are all
    // gone, or a group with no buttons, lets the search go on.
    for (const Binding &b : m_bindings) {
        if (b.field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (b.amount)
            return b.amount;
        if (b.date)
            return b.date;
        if (b.line)
            return b.line;
        if (b.memo)
            return b.memo;
        if (b.check)
            return b.check;
        if (b.group && !b.group->buttons().isEmpty())
            return b.group->buttons().first();
    }
    return nullptr;
}

QStringList FieldBinder::fields() const
{
    QStringList names;
    // One name per binding, so a field bound twice is listed twice.
    for (const Binding &b : m_bindings)
        names << b.field;
    return names;
}
