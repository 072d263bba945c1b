#include "platform/text/datetext.h"

#include <QStringList>

namespace DateText
{

QDate parse(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool dayOk = false, monthOk = false, yearOk = false;
    const int day = parts[0].trimmed().toInt(&dayOk);
    const int month = parts[1].trimmed().toInt(&monthOk);
    const QString yearText = parts[2].trimmed();
    int year = yearText.toInt(&yearOk);
    if (!dayOk || !monthOk || !yearOk || yearText.isEmpty() || yearText.size() > 4 ||
        yearText.size() == 3)
        return {};
    if (yearText.size() <= 2)
        year += year < 50 ? 2000 : 1900;
    return QDate(year, month, day);
}

QString invalidMessage(const QString &text)
{
    return QStringLiteral("Data inválida: \"%1\". Digite a data como dd/mm/aaaa.").arg(text);
}

} // namespace DateText
