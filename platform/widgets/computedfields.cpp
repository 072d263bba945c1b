/*
 * Runs each watched field's computation when its value changes, and refuses a change whose figures
 * would pass fifteen digits. While run() holds the field in m_cause, set() and admit() mark a
 * refusal instead of setting anything; run() then puts the field back and computes again. Changes
 * made by set(), by that put-back or under a Pause only record the value. tell() queues one
 * message and drops printable keys typed meanwhile into the refused field.
 */
#include "platform/widgets/computedfields.h"

#include "platform/env/environment.h"
#include "platform/text/numbermask.h"
#include "platform/widgets/amountedit.h"

#include <QKeyEvent>
#include <cmath>

ComputedFields::ComputedFields(QObject *parent) : QObject(parent) {}

void ComputedFields::watch(AmountEdit *field, const QString &name, std::function<void()> compute)
{
    m_watched.insert(field, Watched{name, std::move(compute), field->value()});
    m_names.insert(field, name);
    connect(field, &AmountEdit::valueChanged, this,
            [this, field](double value) { changed(field, value); });
    connect(field, &AmountEdit::entered, this, [this, field] {
        Watched &w = m_watched[field];
        w.editing = true;
        // onEntry is the value a refused typed change returns to.
        w.onEntry = field->value();
    });
    connect(field, &AmountEdit::left, this, [this, field] { m_watched[field].editing = false; });
}

void ComputedFields::name(AmountEdit *figure, const QString &name)
{
    m_names.insert(figure, name);
}

namespace
{

constexpr int MaxDigits = 15;

// The decimal places the first section of a mask shows: 2 for "KG ,0.00;-KG ,0.00".
int maskDecimals(const QString &mask)
{
    const QString section = mask.section(QLatin1Char(';'), 0, 0);
    const qsizetype point = section.indexOf(QLatin1Char('.'));
    int places = 0;
    // Counts the '0' or '#' signs right after the first point: in "KG ,0.00" the point is at index
    // 5 and two zeros follow, so 2; no point gives 0.
    for (qsizetype i = point + 1; point >= 0 && i < section.size(); ++i) {
        if (section[i] != QLatin1Char('0') && section[i] != QLatin1Char('#'))
            break;
        ++places;
    }
    return places;
}

} // namespace

// With 2 decimals a rounded value must stay below 10^13: 9999999999999.99 fits, 10000000000000
// does not; NaN and infinities never fit.
bool ComputedFields::fits(double value, int decimals)
{
    // The whole digits and the places shown: fifteen digits in all.
    return std::isfinite(value) &&
           std::abs(NumberMask::round(value, decimals)) < std::pow(10.0, MaxDigits - decimals);
}

QString ComputedFields::refusalMessage(const QString &field, double value, const QString &figure)
{
    return QStringLiteral("O valor %1 em \"%2\" não foi aceito: com ele, \"%3\" passaria de "
                          "%4 algarismos.")
        .arg(NumberMask::format(QStringLiteral("#,##0.###############"), value), field, figure)
        .arg(MaxDigits);
}

void ComputedFields::changed(AmountEdit *field, double value)
{
    // Set by a computation, or changed while one runs: it computes nothing itself.
    if (m_setting > 0 || m_paused > 0 || m_cause) {
        m_watched[field].last = value;
        return;
    }
    run(field);
}

void ComputedFields::recompute(AmountEdit *field)
{
    if (m_paused > 0 || m_cause || !m_watched.contains(field))
        return;
    run(field);
}

void ComputedFields::run(AmountEdit *field)
{
    // The value as changed, kept for the message after the field is put back.
    const double value = field->value();
    m_refused = false;
    m_cause = field;
    m_watched[field].compute();
    m_cause = nullptr;
    Watched &w = m_watched[field];
    if (!m_refused) {
        w.last = field->value();
        return;
    }
    const QString figure = m_refusedFigure;
    {
        ++m_setting;
        // m_setting makes this setValue only update last, not start another run.
        field->setValue(w.editing ? w.onEntry : w.last);
        --m_setting;
    }
    // The figures follow the value put back.
    m_refused = false;
    m_cause = field;
    // If the value put back still fails, that second refusal is cleared and not told again.
    w.compute();
    m_cause = nullptr;
    m_refused = false;
    w.last = field->value();
    tell(refusalMessage(w.name, value, figure), field);
}

bool ComputedFields::admit(const QString &figure, double value, int decimals)
{
    // After a refusal in this computation every later check fails, so nothing more is set.
    if (m_refused)
        return false;
    if (fits(value, decimals))
        return true;
    refuse(figure);
    return false;
}

bool ComputedFields::set(const Figures &figures)
{
    // Every figure is checked before any is set, each rounded to its own mask's places, so a
    // refusal leaves all as they were.
    for (const auto &[figure, value] : figures) {
        if (!admit(m_names.value(figure, figure->objectName()), value,
                   maskDecimals(figure->displayFormat())))
            return false;
    }
    // A figure that keeps its value keeps its text: the field being typed in is not
    // rewritten under the cursor ("1.50" is not made "1,5").
    ++m_setting;
    for (const auto &[figure, value] : figures)
        if (figure->value() != value)
            figure->setValue(value);
    --m_setting;
    return true;
}

void ComputedFields::refuse(const QString &figure)
{
    // With no field to put back, only the figure is told about.
    if (!m_cause) {
        tell(QStringLiteral("\"%1\" passaria de %2 algarismos e não foi calculado.")
                 .arg(figure)
                 .arg(MaxDigits));
        return;
    }
    m_refused = true;
    m_refusedFigure = figure;
}

void ComputedFields::tell(const QString &message, AmountEdit *field)
{
    // After the keystroke's own handling is over; one box for keys typed on before it shows.
    if (m_telling)
        return;
    m_telling = true;
    if (field) {
        m_quiet = field;
        // Printable keys in the refused field are dropped until the queued message has shown.
        field->installEventFilter(this);
    }
    const QPointer<ComputedFields> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, message] {
            Environment::instance().showMessage(Environment::Box::Warning,
                                                QStringLiteral("Atenção"), message);
            if (!self)
                return;
            self->m_telling = false;
            // m_quiet is a QPointer, so a field destroyed meanwhile is skipped.
            if (self->m_quiet)
                self->m_quiet->removeEventFilter(self);
            self->m_quiet = nullptr;
        },
        Qt::QueuedConnection);
}

bool ComputedFields::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_quiet && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only keys that make printable text are dropped; Tab, arrows and Enter still pass.
        if (!key->text().isEmpty() && key->text().front().isPrint())
            return true; // typed on after the refusal, before its message showed
    }
    return QObject::eventFilter(watched, event);
}
