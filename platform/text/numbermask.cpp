#include "platform/text/numbermask.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace NumberMask
{

namespace
{

// Digits only, at least one.
bool digitsOnly(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// "1.234.567": one to three digits, then groups of three.
bool thousandsGrouped(const QString &s)
{
    const QStringList groups = s.split(QLatin1Char('.'));
    if (groups.size() < 2 || groups.first().size() > 3 || !digitsOnly(groups.first()))
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3 || !digitsOnly(groups[i]))
            return false;
    return true;
}

// A typed number as C-locale digits ("-3500.5"), or an empty text when it is none. Points
// before a comma, or more than one without it, must group thousands: "35.00,50" is refused,
// never read as 3500,50.
QString plainNumber(QString t)
{
    QString sign;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        if (t.front() == QLatin1Char('-'))
            sign = QStringLiteral("-");
        t.remove(0, 1);
    }
    QString whole, fraction;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        if (t.indexOf(QLatin1Char(','), comma + 1) >= 0)
            return {};
        whole = t.left(comma);
        fraction = t.mid(comma + 1);
        if (whole.contains(QLatin1Char('.')) && !thousandsGrouped(whole))
            return {};
        whole.remove(QLatin1Char('.'));
    } else if (t.count(QLatin1Char('.')) > 1) {
        if (!thousandsGrouped(t))
            return {};
        whole = t;
        whole.remove(QLatin1Char('.'));
    } else {
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        whole = point >= 0 ? t.left(point) : t;
        fraction = point >= 0 ? t.mid(point + 1) : QString();
        // In Brazil a point before exactly three digits groups thousands: "2.500" is two
        // thousand five hundred. Before a whole part that cannot lead a group ("1234.567")
        // it means nothing sure, and is refused; after a zero it is a decimal ("0.500").
        if (fraction.size() == 3 && digitsOnly(fraction) && digitsOnly(whole)) {
            if (whole.size() <= 3 && whole.front() != QLatin1Char('0')) {
                whole += fraction;
                fraction.clear();
            } else if (whole.count(QLatin1Char('0')) != whole.size()) {
                return {};
            }
        }
    }
    if ((whole.isEmpty() && fraction.isEmpty()) || (!whole.isEmpty() && !digitsOnly(whole)) ||
        (!fraction.isEmpty() && !digitsOnly(fraction)))
        return {};
    return sign + (whole.isEmpty() ? QStringLiteral("0") : whole) +
           (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

// The decimal digits of |value| rounded to `decimals` places ("1234.57", "0", "12"), taken
// from its 15 significant digits as the old program printed it; a value with more whole
// digits than leave room for `kept` decimals takes as many more as reach them (up to the 17
// a double holds), so 12345678901234.56 keeps its 56 cents, and a figure shown with four
// decimals never shows a made-up zero where it holds a digit.
QString roundedDigits(double value, int decimals, Tie tie, int kept = 2)
{
    const double magnitude = std::fabs(value);
    const int wholeDigits = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 0;
    const int significant = std::clamp(wholeDigits + kept, MaxDigits, 17);
    const QString scientific = QString::number(magnitude, 'e', significant - 1);
    const int e = int(scientific.indexOf(QLatin1Char('e')));
    QString digits = scientific.left(e).remove(QLatin1Char('.'));
    const int exponent = scientific.mid(e + 1).toInt();
    // digits = d0 d1 d2 ..., value = d0.d1d2... * 10^exponent
    int whole = exponent + 1;
    if (whole < 0) {
        digits.prepend(QString(-whole, QLatin1Char('0')));
        whole = 0;
    }
    const int keep = whole + decimals;
    if (keep < 0)
        return QStringLiteral("0");
    if (digits.size() < keep)
        digits.append(QString(keep - digits.size(), QLatin1Char('0')));
    const QString rest = digits.mid(keep); // the dropped digits
    digits.truncate(keep);
    bool up = !rest.isEmpty() && rest.at(0) >= QLatin1Char('5');
    if (up && tie == Tie::ToEven && rest.at(0) == QLatin1Char('5')) {
        // Beyond the 5, in units of the dropped digit.
        const double beyond = (QStringLiteral("0.") + rest.mid(1)).toDouble();
        if (beyond <= 0.00001) {
            const int last = keep > 0 ? digits.at(keep - 1).digitValue() : 0;
            up = last % 2 == 1;
        }
    }
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++whole;
        }
    }
    if (whole == 0)
        digits.prepend(QLatin1Char('0')), whole = 1;
    if (decimals > 0)
        digits.insert(whole, QLatin1Char('.'));
    return digits;
}

// The significant digits of a plain number ("-0012.3400" gives "1234" and 2: 0.1234 x 10^2).
std::pair<QString, int> significantDigits(QString plain)
{
    plain.remove(QLatin1Char('-'));
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    int exponent = int(point < 0 ? plain.size() : point);
    plain.remove(QLatin1Char('.'));
    qsizetype first = 0;
    while (first < plain.size() && plain.at(first) == QLatin1Char('0'))
        ++first;
    qsizetype end = plain.size();
    while (end > first && plain.at(end - 1) == QLatin1Char('0'))
        --end;
    exponent -= int(first);
    if (end == first)
        return {QString(), 0};
    return {plain.mid(first, end - first), exponent};
}

// Blanks and "R$" dropped, as parse() reads a text.
QString typedText(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
    return t;
}

struct Section {
    QString prefix, suffix;
    int minimumWhole = 0;
    int minimumDecimals = 0;
    int maximumDecimals = 0;
    bool thousands = false;
    bool hasDigits = false;
};

Section readSection(const QString &text)
{
    Section s;
    bool afterDigits = false, decimal = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = int(text.indexOf(c, i + 1));
            const QString literal = text.mid(i + 1, (end < 0 ? text.size() : end) - i - 1);
            (afterDigits ? s.suffix : s.prefix) += literal;
            i = end < 0 ? int(text.size()) : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (decimal) {
                ++s.maximumDecimals;
                if (c == QLatin1Char('0'))
                    s.minimumDecimals = s.maximumDecimals;
            } else if (c == QLatin1Char('0')) {
                ++s.minimumWhole;
            }
            afterDigits = true;
            s.hasDigits = true;
        } else if (c == QLatin1Char(',')) {
            s.thousands = true;
        } else if (c == QLatin1Char('.')) {
            decimal = true;
        } else {
            (afterDigits ? s.suffix : s.prefix) += c;
        }
    }
    return s;
}

} // namespace

double round(double value, int decimals, Tie tie)
{
    // Rounding an infinite or undefined result to a number would hide the fault that made it.
    if (!std::isfinite(value))
        throw std::domain_error(QStringLiteral("Valor inválido para arredondar: %1")
                                    .arg(format({}, value))
                                    .toStdString());
    const double v = roundedDigits(value, std::max(decimals, 0), tie).toDouble();
    return value < 0 ? -v : v;
}

QString format(const QString &mask, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const QStringList sections = mask.split(QLatin1Char(';'));
    const Section s = readSection(sections.value(0));
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    const QString digits =
        roundedDigits(value, s.maximumDecimals, Tie::AwayFromZero, std::max(2, s.minimumDecimals));
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = digits.section(QLatin1Char('.'), 1);
    while (fraction.size() > s.minimumDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Called for every amount shown: plain loops, no regular expressions.
    int zeros = 0;
    while (zeros < whole.size() && whole.at(zeros) == QLatin1Char('0'))
        ++zeros;
    whole.remove(0, zeros);
    const bool zero = whole.isEmpty() && std::all_of(fraction.cbegin(), fraction.cend(),
                                                     [](QChar c) { return c == QLatin1Char('0'); });
    if (whole.size() < s.minimumWhole)
        whole.prepend(QString(s.minimumWhole - whole.size(), QLatin1Char('0')));
    if (zero && sections.size() > 2)
        return format(sections.at(2), 0.0);
    const bool negative = value < 0 && !zero;
    if (negative && sections.size() > 1 && !sections.at(1).isEmpty())
        return format(sections.at(1), -value);
    if (s.thousands) {
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char('.'));
    }
    // A section of "#" only prints no digit at all for zero.
    QString number = whole;
    if (!fraction.isEmpty())
        number += QLatin1Char(',') + fraction;
    return (negative ? QStringLiteral("-") : QString()) + s.prefix + number + s.suffix;
}

int decimals(const QString &mask)
{
    return readSection(mask.section(QLatin1Char(';'), 0, 0)).maximumDecimals;
}

double parse(const QString &text, bool *ok)
{
    const QString plain = plainNumber(typedText(text));
    bool read = false;
    const double v = plain.isEmpty() ? 0.0 : plain.toDouble(&read);
    read = read && std::isfinite(v);
    if (ok)
        *ok = read;
    return read ? v : 0.0;
}

int digitCount(const QString &text, int decimals)
{
    const QString plain = plainNumber(typedText(text));
    if (plain.isEmpty())
        return -1;
    QString whole = plain.section(QLatin1Char('.'), 0, 0);
    QString fraction = plain.section(QLatin1Char('.'), 1);
    whole.remove(QLatin1Char('-'));
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const int shown = int(std::max<qsizetype>(fraction.size(), std::max(decimals, 0)));
    if (!whole.isEmpty())
        return int(whole.size()) + shown;
    if (fraction.isEmpty())
        return 0;
    qsizetype zeros = 0;
    while (fraction.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return shown - int(zeros);
}

bool fitsDigits(const QString &text, int decimals)
{
    const int digits = digitCount(text, decimals);
    return digits >= 0 && digits <= MaxDigits;
}

bool fitsDigits(double value, int decimals)
{
    if (!std::isfinite(value))
        return false;
    decimals = std::clamp(decimals, 0, MaxDigits);
    // Below the figure that, rounded to the decimals shown, takes one digit more.
    const double limit = std::pow(10.0, MaxDigits - decimals) - 0.5 * std::pow(10.0, -decimals);
    return std::fabs(value) < limit;
}

int wholeDigitsAllowed(int decimals)
{
    return MaxDigits - std::clamp(decimals, 0, MaxDigits);
}

bool ambiguousPoint(const QString &text)
{
    QString t = typedText(text);
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    if (t.count(QLatin1Char('.')) != 1 || t.contains(QLatin1Char(',')))
        return false;
    const QString whole = t.section(QLatin1Char('.'), 0, 0);
    const QString fraction = t.section(QLatin1Char('.'), 1);
    return fraction.size() == 3 && digitsOnly(fraction) && digitsOnly(whole) &&
           plainNumber(t).isEmpty();
}

Pasted readPasted(const QString &text, QString *number)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return Pasted::Blank;
    QString sign;
    if (t.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        t = t.mid(1).trimmed();
    }
    for (const QLatin1String unit :
         {QLatin1String("R$"), QLatin1String("KG"), QLatin1String("%")}) {
        if (t.startsWith(unit, Qt::CaseInsensitive)) {
            t = t.mid(unit.size()).trimmed();
            break;
        }
    }
    if (std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isSpace(); }))
        return Pasted::InnerBlanks;
    // What the field lets a user type: digits, thousands points, one decimal comma.
    static const QRegularExpression shape(QStringLiteral("^-?[0-9.]*(,[0-9]*)?$"));
    const QString candidate = sign + t;
    bool ok = false;
    parse(candidate, &ok);
    if (!ok && shape.match(candidate).hasMatch() && ambiguousPoint(candidate))
        return Pasted::Ambiguous;
    if (!ok || !shape.match(candidate).hasMatch())
        return Pasted::NotANumber;
    if (!fitsDigits(candidate, 0))
        return Pasted::TooManyDigits;
    if (number)
        *number = candidate;
    return Pasted::Number;
}

} // namespace NumberMask
