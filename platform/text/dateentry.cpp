#include "platform/text/dateentry.h"

#include "platform/text/datetext.h"

#include <QRegularExpression>
#include <algorithm>

namespace DateEntry
{

namespace
{

constexpr int Length = 10; // dd/mm/aaaa
const QChar Separator = QLatin1Char('/');
const QChar Blank = QLatin1Char(' ');

bool separatorAt(int i)
{
    return i == 2 || i == 5;
}

bool digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// `text` in the field's shape: its digits in their places, blanks elsewhere.
QString shaped(const QString &text)
{
    QString s = blank();
    for (int i = 0; i < Length && i < text.size(); ++i)
        if (!separatorAt(i) && digit(text.at(i)))
            s[i] = text.at(i);
    return s;
}

// A date put in whole: "5/12/2026", "05/12/26", "05122026", "051226".
bool wholeDate(const QString &text, QString *shown)
{
    static const QRegularExpression parts(
        QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{1,4})$"));
    static const QRegularExpression digitsOnly(
        QStringLiteral("^([0-9]{2})([0-9]{2})([0-9]{2}|[0-9]{4})$"));
    QRegularExpressionMatch m = parts.match(text);
    if (!m.hasMatch())
        m = digitsOnly.match(text);
    if (!m.hasMatch())
        return false;
    *shown = m.captured(1).rightJustified(2, QLatin1Char('0')) + Separator +
             m.captured(2).rightJustified(2, QLatin1Char('0')) + Separator +
             m.captured(3).leftJustified(4, Blank);
    // A date shows as it will be kept ("05/01/27" is 05/01/2027); no date stays as it came,
    // for the user to mend.
    const QDate date = DateText::parse(*shown);
    if (date.isValid())
        *shown = date.toString(QStringLiteral("dd/MM/yyyy"));
    return true;
}

// The text shown after the change: complete when blank or a date.
EntryReading shown(const QString &text, int cursor)
{
    const bool blankText = text == blank();
    return EntryReading::taken(text, cursor, blankText || DateText::parse(text).isValid());
}

QString shownText(const QString &text)
{
    QString t = text;
    while (t.endsWith(Blank))
        t.chop(1);
    return t;
}

} // namespace

QString blank()
{
    return QStringLiteral("  /  /    ");
}

int typingPosition(const QString &text, int cursor)
{
    const QString s = shaped(text);
    int p = std::clamp(cursor, 0, Length);
    while (p > 0) {
        const QChar before = s.at(p - 1);
        if (before == Blank) {
            --p;
        } else if (separatorAt(p - 1) && s.at(p - 2) == Blank && s.at(p - 3) == Blank) {
            p -= 3; // a blank part before the separator: on to its start
        } else {
            break;
        }
    }
    return p;
}

EntryReading read(const TextChange &change)
{
    QString text = shaped(change.before);
    // What was taken out is blank again; the separators stay.
    for (qsizetype i = change.at; i < change.at + change.removed.size() && i < Length; ++i)
        if (!separatorAt(int(i)))
            text[i] = Blank;
    if (change.inserted.isEmpty())
        return shown(text, int(change.at));
    const QString inserted = change.inserted.trimmed();
    if (inserted.isEmpty())
        return change.removed.isEmpty() ? EntryReading::ignored() : shown(text, int(change.at));
    const bool key = change.inserted.size() == 1;
    const QString hint = QStringLiteral(" Digite a data como dd/mm/aaaa.");
    QString whole;
    // A date put in at once is the whole date: over a selection of the field, or dropped
    // anywhere in it.
    if (!key && (wholeDate(change.after().trimmed(), &whole) || wholeDate(inserted, &whole)))
        return shown(whole, Length);
    for (QChar c : inserted) {
        if (digit(c) || c == Separator)
            continue;
        if (key)
            return EntryReading::refused(
                QStringLiteral("O caractere \"%1\" não faz parte de uma data e não foi aceito.")
                    .arg(c) +
                hint);
        return EntryReading::refused(
            QStringLiteral("O texto \"%1\" não é uma data e não foi aceito.").arg(inserted) + hint);
    }
    int p = typingPosition(text, int(change.at));
    for (QChar c : inserted) {
        if (c == Separator) {
            if (p < Length && separatorAt(p))
                ++p; // the separator typed where it stands
            else if (key && p > 0 && separatorAt(p - 1))
                ; // typed just after one: already there
            else if (p < 2)
                p = 3;
            else if (p < 5)
                p = 6;
            continue;
        }
        if (p < Length && separatorAt(p))
            ++p;
        if (p >= Length)
            return EntryReading::refused(
                QStringLiteral("A data \"%1\" não tem lugar para \"%2\", que não foi aceito. "
                               "Selecione a data para digitar outra.")
                    .arg(shownText(change.before), inserted));
        text[p++] = c;
    }
    while (p < Length && separatorAt(p))
        ++p;
    return shown(text, p);
}

} // namespace DateEntry
