/*
 * Searches and filters a dataset by text the user types, using each field's type to decide how
 * that text is compared or rewritten. find looks for a matching row. filterPattern rewrites typed
 * text into a field's stored form, and valuePattern writes a stored value in that same form.
 * filterExpression joins the field-and-pattern pairs into one filter expression.
 */
#include "platform/widgets/gridsearch.h"

#include "platform/dataset/memorydataset.h"
#include "platform/text/datetext.h"
#include "platform/text/numbermask.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>

namespace GridSearch {

namespace {

bool isTextField(FieldType type)
{
    // Unknown field types are searched and filtered as text.
    return FieldTypes::isText(type) || type == FieldType::Unknown;
}

bool isDateTime(FieldType type)
{
    return type == FieldType::DateTime || type == FieldType::TimeStamp;
}

bool sameNumber(double a, double b)
{
    // Relative tolerance with a floor of 1: around 1000 the values may differ by 1e-6, near zero
    // by 1e-9.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

// Whether a value of a non-text field equals what the user typed.
bool matchesTyped(const QVariant &value, FieldType type, const QString &typed)
{
    if (value.isNull() || !value.isValid())
        return false;
    const QString t = typed.trimmed();
    bool ok = false;
    if (FieldTypes::isInteger(type)) {
        QString digits = t;
        // Dots are read as thousand separators: "1.234" matches 1234.
        const qlonglong n = digits.remove(QLatin1Char('.')).toLongLong(&ok);
        return ok && value.toLongLong() == n;
    }
    if (FieldTypes::isDecimal(type)) {
        const double n = NumberMask::parse(t, &ok);
        return ok && sameNumber(value.toDouble(), n);
    }
    if (type == FieldType::Date)
        return value.toDate() == DateText::parse(t) && value.toDate().isValid();
    if (isDateTime(type)) {
        // A date alone matches any time on that day; otherwise the full date and time must match
        // exactly.
        const QDate day = DateText::parse(t);
        if (day.isValid())
            return value.toDateTime().date() == day;
        const QDateTime moment = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        return moment.isValid() && value.toDateTime() == moment;
    }
    if (type == FieldType::Time) {
        QTime time = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(t, QStringLiteral("hh:mm"));
        return time.isValid() && value.toTime() == time;
    }
    return value.toString().compare(t, Qt::CaseInsensitive) == 0;
}

QString twoDigits(const QString &part)
{
    const QString p = part.trimmed();
    // Pads a lone digit, "5" to "05"; anything else, "*" included, stays as trimmed.
    return p.size() == 1 && p.at(0).isDigit() ? QLatin1Char('0') + p : p;
}

} // namespace

int find(MemoryDataset &dataset, const FindRequest &request, int fromRow)
{
    const int f = dataset.fieldIndex(request.field);
    if (f < 0 || !dataset.isOpen())
        return -1;
    const Field &field = dataset.field(f);
    const bool text = isTextField(field.type);
    // Text searched from the top goes to the dataset's locate; later starts and other types scan
    // row by row below.
    if (text && fromRow <= 0) {
        MemoryDataset::LocateOptions options;
        if (request.partial)
            options |= MemoryDataset::PartialKey;
        if (request.caseInsensitive)
            options |= MemoryDataset::CaseInsensitive;
        return dataset.locate(field.name, {request.text}, options);
    }
    const Qt::CaseSensitivity cs = request.caseInsensitive ? Qt::CaseInsensitive
                                                           : Qt::CaseSensitive;
    const int rows = dataset.recordCount();
    // Rows are scanned from fromRow, never below 0, up to recordCount; the first match becomes the
    // dataset's current row.
    for (int row = std::max(0, fromRow); row < rows; ++row) {
        const QVariant v = dataset.value(row, f);
        bool match = false;
        if (text) {
            const QString s = v.toString();
            match = request.partial ? s.startsWith(request.text, cs)
                                    : s.compare(request.text, cs) == 0;
        } else {
            // Non-text fields ignore the partial option and compare the whole value.
            match = matchesTyped(v, field.type, request.text);
        }
        if (match) {
            dataset.setCurrentRow(row);
            return row;
        }
    }
    return -1;
}

QString filterPattern(const MemoryDataset &dataset, const QString &field, const QString &typed)
{
    const int f = dataset.fieldIndex(field);
    if (f < 0)
        return typed;
    const FieldType type = dataset.field(f).type;
    const QString t = typed.trimmed();
    if (isTextField(type))
        return typed;
    if (FieldTypes::isInteger(type))
        return QString(t).remove(QLatin1Char('.'));
    if (FieldTypes::isDecimal(type)) {
        bool ok = false;
        const double v = NumberMask::parse(t, &ok);
        // A plain number becomes up to 15 significant digits, the same form valuePattern writes.
        if (ok)
            return QString::number(v, 'g', 15);
        QString pattern = t; // with wildcards: "1.234,*" -> "1234.*"
        if (pattern.contains(QLatin1Char(','))) {
            pattern.remove(QLatin1Char('.'));
            pattern.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        return pattern;
    }
    if (type == FieldType::Date || isDateTime(type)) {
        const QStringList parts = t.split(QLatin1Char('/'));
        if (parts.size() != 3)
            return t;
        QString year = parts[2].trimmed();
        QString time;
        // A blank after the year splits off a time: "5/3/2026 10:00" gives year "2026" and time
        // "10:00".
        if (const int blank = int(year.indexOf(QLatin1Char(' '))); blank > 0) {
            time = year.mid(blank + 1).trimmed();
            year.truncate(blank);
        }
        bool numeric = false;
        const int y = year.toInt(&numeric);
        // One- or two-digit years go to 2000-2049 or 1950-1999: "26" gives 2026, "75" gives 1975.
        if (numeric && year.size() <= 2)
            year = QString::number(y + (y < 50 ? 2000 : 1900));
        QString pattern = year + QLatin1Char('-') + twoDigits(parts[1]) + QLatin1Char('-') +
                          twoDigits(parts[0]);
        // A date-time with no time typed gets a trailing '*': "5/3/2026" becomes "2026-03-05*".
        if (isDateTime(type)) {
            if (!time.isEmpty())
                pattern += QLatin1Char(' ') + time;
            else if (!pattern.endsWith(QLatin1Char('*')))
                pattern += QLatin1Char('*'); // any time of that day
        }
        return pattern;
    }
    return t;
}

QString valuePattern(const MemoryDataset &dataset, const QString &field, const QVariant &value)
{
    const int f = dataset.fieldIndex(field);
    if (value.isNull() || !value.isValid() || f < 0)
        return {};
    const FieldType type = dataset.field(f).type;
    if (FieldTypes::isInteger(type))
        return QString::number(value.toLongLong());
    if (FieldTypes::isDecimal(type))
        return QString::number(value.toDouble(), 'g', 15);
    if (type == FieldType::Date)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (isDateTime(type))
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (type == FieldType::Time)
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    return value.toString();
}

QString filterExpression(const QList<FilterCondition> &conditions)
{
    QStringList parts;
    for (const FilterCondition &c : conditions) {
        QString pattern = c.pattern;
        // Each condition becomes FIELD = 'pattern' with inner quotes doubled, so "O'BRIEN" is
        // written 'O''BRIEN'; conditions are joined with " and ", and an empty list gives an empty
        // string.
        parts << c.field + QStringLiteral(" = '") +
                     pattern.replace(QLatin1Char('\''), QLatin1String("''")) +
                     QLatin1Char('\'');
    }
    return parts.join(QStringLiteral(" and "));
}

} // namespace GridSearch
