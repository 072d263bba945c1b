/*
 * Reads typed numbers, whole numbers, dates, times and date-times into values, or nothing when the
 * text is not one. number() and integer() share splitNumber(), which splits the text into sign,
 * whole digits and fraction digits. The comma is the decimal mark, and points group thousands.
 * dateTime() builds on date() and time(), so all three follow the same rules.
 */
#include "platform/text/typedinput.h"

#include <QRegularExpression>
#include <QStringList>

namespace TypedInput
{

namespace
{

// An empty text is not digits, so an empty group or part never passes.
bool digitsOnly(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// "1.234.567": a first group of one to three digits, then groups of three.
bool thousandsGrouped(const QString &s)
{
    const QStringList groups = s.split(QLatin1Char('.'));
    // "1.23" fails on its last group, "1234.567" on its first.
    if (groups.size() < 2 || groups.first().size() > 3 || !digitsOnly(groups.first()))
        return false;
    for (int i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3 || !digitsOnly(groups[i]))
            return false;
    return true;
}

// The digits of the whole part and of the fraction, or nothing when the text is no number.
bool splitNumber(const QString &typed, bool &negative, QString &whole, QString &fraction)
{
    QString s = typed.trimmed();
    // Only "-" is taken as a sign; a leading "+" stays in and fails the digit check.
    negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    const int comma = s.indexOf(QLatin1Char(','));
    // Points before the comma must group thousands: "1.234,5" gives whole 1234 and fraction 5.
    if (comma >= 0) {
        if (s.indexOf(QLatin1Char(','), comma + 1) >= 0)
            return false;
        whole = s.left(comma);
        fraction = s.mid(comma + 1);
        if (whole.contains(QLatin1Char('.'))) {
            if (!thousandsGrouped(whole))
                return false;
            whole.remove(QLatin1Char('.'));
        }
    } else if (s.count(QLatin1Char('.')) > 1) {
        // Several points with no comma all group thousands, so there is no fraction: "1.234.567"
        // reads 1234567.
        if (!thousandsGrouped(s))
            return false;
        whole = s;
        whole.remove(QLatin1Char('.'));
    } else {
        // One point with no comma is the decimal mark here, so "2.500" reads 2.5.
        const int dot = s.indexOf(QLatin1Char('.'));
        whole = dot >= 0 ? s.left(dot) : s;
        fraction = dot >= 0 ? s.mid(dot + 1) : QString();
        if (dot >= 0 && fraction.isEmpty() && whole.isEmpty())
            return false;
    }
    // "5," and ",5" are read as 5 and 0,5, but something must be typed on one side.
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    if (!whole.isEmpty() && !digitsOnly(whole))
        return false;
    if (!fraction.isEmpty() && !digitsOnly(fraction))
        return false;
    return true;
}

} // namespace

std::optional<double> number(const QString &text)
{
    bool negative = false;
    QString whole, fraction;
    if (!splitNumber(text, negative, whole, fraction))
        return std::nullopt;
    bool ok = false;
    const QString plain = (whole.isEmpty() ? QStringLiteral("0") : whole) +
                          (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    const double v = plain.toDouble(&ok); // C locale: digits and one dot only
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

std::optional<qlonglong> integer(const QString &text)
{
    bool negative = false;
    QString whole, fraction;
    // A whole part is needed: ",0" is no integer even though its value is zero.
    if (!splitNumber(text, negative, whole, fraction) || whole.isEmpty())
        return std::nullopt;
    // "12,00" is twelve; "12,5" is no whole number.
    for (QChar c : std::as_const(fraction))
        if (c != QLatin1Char('0'))
            return std::nullopt;
    bool ok = false;
    // toLongLong reports failure beyond the qlonglong range, so a very long number gives nothing
    // rather than a wrapped value.
    const qlonglong v = whole.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

std::optional<QDate> date(const QString &text, int referenceYear)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // Puts a two-digit year in the hundred years starting 50 before referenceYear: with 2026 the
    // window starts at 1976, so 80 becomes 1980 and 70 becomes 2070.
    if (m.capturedLength(3) == 2) {
        const int start = referenceYear - 50;
        year += start / 100 * 100;
        if (year < start)
            year += 100;
    }
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    // Catches days the pattern lets through, such as 31/02.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QTime> time(const QString &text)
{
    // The hour takes one or two digits, the minutes two, and the seconds are optional; QTime
    // refuses an hour of 25 or minutes of 60.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(),
                  m.capturedLength(3) > 0 ? m.captured(3).toInt() : 0);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QDateTime> dateTime(const QString &text, int referenceYear)
{
    const QString s = text.trimmed();
    // The first space divides the date from the time; time() trims what follows, so extra spaces
    // between them are allowed.
    const int blank = s.indexOf(QLatin1Char(' '));
    const std::optional<QDate> d = date(blank < 0 ? s : s.left(blank), referenceYear);
    if (!d)
        return std::nullopt;
    if (blank < 0)
        return QDateTime(*d, QTime(0, 0));
    const std::optional<QTime> t = time(s.mid(blank + 1));
    if (!t)
        return std::nullopt;
    return QDateTime(*d, *t);
}

} // namespace TypedInput
