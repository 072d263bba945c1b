/*
 * Scans the text once, passing digits, the listed punctuation and the units R$ and KG; a figure
 * needs at least one digit.
 */
#include "platform/text/figure.h"

#include <QString>

bool isFigure(QStringView text)
{
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            digit = true;
            continue;
        }
        if (QStringView(u" .,-+()/:%").contains(c))
            continue;
        // The units a figure carries.
        const QStringView rest = text.mid(i);
        if (rest.startsWith(u"R$") || rest.startsWith(u"KG", Qt::CaseInsensitive)) {
            // Steps past the unit's second character; the loop's own increment passes the first.
            ++i;
            continue;
        }
        return false;
    }
    return digit;
}
