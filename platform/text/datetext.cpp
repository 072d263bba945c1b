#include "platform/text/datetext.h"

#include <QStringList>

namespace DateText
{

namespace
{

// One to `most` digits, nothing else: no sign, no blank inside.
bool digits(const QString &part, int least, int most)
{
    if (part.size() < least || part.size() > most)
        return false;
    for (QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QDate parse(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    const QString day = parts[0].trimmed();
    const QString month = parts[1].trimmed();
    const QString year = parts[2].trimmed();
    // A year of two digits or four: "-1", "0" or "202" is no year, never some other one.
    if (!digits(day, 1, 2) || !digits(month, 1, 2) || !digits(year, 2, 4) || year.size() == 3)
        return {};
    int y = year.toInt();
    if (year.size() == 2)
        y += y < 50 ? 2000 : 1900;
    return QDate(y, month.toInt(), day.toInt());
}

QString invalidMessage(const QString &text)
{
    // A field's blanks after what was typed are no part of it: "07/12/", not "07/12/    ".
    QString typed = text;
    while (typed.endsWith(QLatin1Char(' ')))
        typed.chop(1);
    return QStringLiteral("Data inválida: \"%1\". Digite a data como dd/mm/aaaa.").arg(typed);
}

} // namespace DateText
