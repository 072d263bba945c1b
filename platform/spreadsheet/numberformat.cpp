#include "platform/spreadsheet/numberformat.h"

#include <cmath>

namespace Spreadsheet
{

NumberFormat NumberFormat::parse(const QString &code)
{
    NumberFormat result;
    const QString section = code.section(u';', 0, 0);
    if (section.isEmpty() || section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return result;
    bool inNumber = false;
    bool seenNumber = false;
    bool afterPoint = false;
    int integerZeros = 0;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        QString literal;
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            if (end < 0)
                return {};
            literal = section.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal = section.at(++i);
        } else if (c == u'#' || c == u'0' || (inNumber && (c == u',' || c == u'.'))) {
            if (seenNumber && !inNumber)
                return {}; // a second number
            inNumber = true;
            if (c == u'.')
                afterPoint = true;
            else if (c == u',')
                result.grouping = result.grouping || !afterPoint;
            else if (c == u'0' && afterPoint)
                ++result.decimals;
            else if (c == u'0')
                ++integerZeros;
            continue;
        } else if (c == u' ' || c == u'-' || c == u'+' || c == u'(' || c == u')' || c == u'$' ||
                   c == u':' || c == u'/') {
            literal = c;
        } else {
            return {}; // dates, colours, percent, conditions: not in this subset
        }
        if (inNumber) {
            inNumber = false;
            seenNumber = true;
        }
        (seenNumber ? result.suffix : result.prefix) += literal;
    }
    if (!seenNumber && !inNumber)
        return {};
    result.minIntegerDigits = integerZeros;
    result.valid = true;
    return result;
}

QString NumberFormat::format(double value, const QLocale &locale) const
{
    QLocale shape = locale;
    shape.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString digits = shape.toString(std::fabs(value), 'f', decimals);
    if (minIntegerDigits == 0 && std::fabs(value) < 1 && decimals > 0)
        digits.remove(0, 1); // "#.00" shows no leading zero
    // A value that rounds to zero shows no sign.
    const bool negative = value < 0 && std::round(-value * std::pow(10.0, decimals)) != 0;
    return (negative ? QStringLiteral("-") : QString()) + prefix + digits + suffix;
}

} // namespace Spreadsheet
