#include "platform/widgets/fieldbinder.h"

#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/dateedit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

namespace
{
const QLocale &ptBR()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}
} // namespace

FieldBinder::FieldBinder(RecordBuffer *buffer, QObject *parent) : QObject(parent), m_buffer(buffer)
{
    connect(buffer, &RecordBuffer::recordChanged, this, &FieldBinder::load);
    // A value set by code (defaults, generated codes) shows at once.
    connect(buffer, &RecordBuffer::valueChanged, this, [this] {
        if (!m_loading)
            load();
    });
}

QString FieldBinder::text(const QString &field) const
{
    const QVariant v = m_buffer->value(field);
    if (v.isNull() || !v.isValid())
        return {};
    const MemoryDataset *ds = m_buffer->dataset();
    const int i = ds->fieldIndex(field);
    const FieldType type = i >= 0 ? ds->field(i).type : FieldType::String;
    if (type == FieldType::Date)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (type == FieldType::DateTime || type == FieldType::TimeStamp)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (FieldTypes::isDecimal(type))
        return ptBR().toString(v.toDouble(), 'f', 2);
    return v.toString();
}

QVariant FieldBinder::parse(const QString &field, const QString &text) const
{
    if (text.isEmpty())
        return {};
    const MemoryDataset *ds = m_buffer->dataset();
    const int i = ds->fieldIndex(field);
    const FieldType type = i >= 0 ? ds->field(i).type : FieldType::String;
    if (type == FieldType::Date) {
        const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    if (FieldTypes::isNumeric(type)) {
        bool ok = false;
        QString plain = text;
        plain.remove(ptBR().groupSeparator());
        const double v = ptBR().toDouble(plain, &ok);
        return ok ? QVariant(v) : QVariant();
    }
    return text;
}

void FieldBinder::store(const Binding &b, const QVariant &value)
{
    if (m_loading)
        return;
    m_loading = true;
    const bool stored = m_buffer->setValue(b.field, value);
    m_loading = false;
    if (!stored)
        load(); // no record to change: the widget goes back to what there is
}

void FieldBinder::bind(QLineEdit *edit, const QString &field)
{
    m_bindings << Binding{field, edit, nullptr, nullptr, nullptr, {}};
    connect(edit, &QLineEdit::textEdited, this,
            [this, b = m_bindings.last()](const QString &t) { store(b, parse(b.field, t)); });
}

void FieldBinder::bind(QPlainTextEdit *edit, const QString &field)
{
    m_bindings << Binding{field, nullptr, edit, nullptr, nullptr, {}};
    connect(edit, &QPlainTextEdit::textChanged, this, [this, b = m_bindings.last()] {
        const QString t = b.memo->toPlainText();
        store(b, t.isEmpty() ? QVariant() : QVariant(t));
    });
}

void FieldBinder::bind(AmountEdit *edit, const QString &field)
{
    Binding b{field, nullptr, nullptr, nullptr, nullptr, {}};
    b.amount = edit;
    m_bindings << b;
    connect(edit, &AmountEdit::valueChanged, this, [this, b](double value) { store(b, value); });
}

void FieldBinder::bind(DateEdit *edit, const QString &field)
{
    Binding b{field, nullptr, nullptr, nullptr, nullptr, {}};
    b.date = edit;
    m_bindings << b;
    connect(edit, &DateEdit::dateChanged, this, [this, b](const QDate &date) {
        store(b, date.isValid() ? QVariant(date) : QVariant());
    });
}

void FieldBinder::bind(QCheckBox *box, const QString &field, const QString &checked,
                       const QString &unchecked)
{
    m_bindings << Binding{field, nullptr, nullptr, box, nullptr, {checked, unchecked}};
    connect(box, &QCheckBox::clicked, this, [this, b = m_bindings.last()](bool on) {
        store(b, on ? b.codes.at(0) : b.codes.at(1));
    });
}

void FieldBinder::bind(QButtonGroup *group, const QString &field, const QStringList &codes)
{
    m_bindings << Binding{field, nullptr, nullptr, nullptr, group, codes};
    connect(group, &QButtonGroup::idClicked, this,
            [this, b = m_bindings.last()](int id) { store(b, b.codes.value(id)); });
}

void FieldBinder::load()
{
    m_loading = true;
    for (const Binding &b : std::as_const(m_bindings)) {
        if (b.amount) {
            b.amount->setValue(m_buffer->value(b.field).toDouble());
        } else if (b.date) {
            b.date->setDate(m_buffer->value(b.field).toDate());
        } else if (b.line) {
            b.line->setText(text(b.field));
        } else if (b.memo) {
            b.memo->setPlainText(text(b.field));
        } else if (b.check) {
            b.check->setChecked(m_buffer->value(b.field).toString() == b.codes.at(0));
        } else if (b.group) {
            const int id = b.codes.indexOf(m_buffer->value(b.field).toString());
            const bool exclusive = b.group->exclusive();
            b.group->setExclusive(false); // lets every button go unchecked for no value
            for (QAbstractButton *button : b.group->buttons())
                button->setChecked(b.group->id(button) == id);
            b.group->setExclusive(exclusive);
        }
    }
    m_loading = false;
}

QWidget *FieldBinder::widget(const QString &field) const
{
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
    for (const Binding &b : m_bindings)
        names << b.field;
    return names;
}
