/*
 * Reads one change of an amount field's text and answers whether it is taken, ignored or refused
 * with a message in Portuguese. read first lets a plain removal through, then vets what came in: a
 * single character must be a number character, and a longer insertion goes through
 * NumberMask::readPasted, which hands back the figure to use. The figure is spliced into the old
 * text, or replaces all of it when the field shows its mask or holds a lone "0". The result is
 * then checked against the typing shape, parsed, and its digits counted against
 * NumberMask::MaxDigits. The two message builders are also used outside read, for text left in the
 * field.
 */
#include "platform/text/amountentry.h"

#include "platform/text/numbermask.h"

#include <QRegularExpression>

namespace AmountEntry
{

namespace
{

// Digits with thousands points and one decimal comma, or digits with one decimal point;
// a leading minus. What may stand in the field while a number is typed.
bool typedShape(const QString &text)
{
    // Points are not checked for grouping here: "1.2.3", "-" and ",5" all pass, and
    // NumberMask::parse decides later whether the text is a finished number.
    static const QRegularExpression shape(QStringLiteral("^-?[0-9.]*(,[0-9]*)?$"));
    return shape.match(text).hasMatch();
}

// The characters a single key may add; spaces are dealt with before this is asked.
bool numberCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
           c == QLatin1Char(',') || c == QLatin1Char('-');
}

// The digits of a text that is no number yet ("1.2.345"), leading zeros not counted.
int looseDigits(const QString &text)
{
    int digits = 0;
    bool leading = true;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        // "0.01.2" counts 2: both zeros come before the first other digit.
        if (leading && c == QLatin1Char('0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// Starts with a space so it can follow a sentence that ends in a full stop.
const QString pasteHint = QStringLiteral(" Cole um só número, como 3.500,50.");
const QString pointHint =
    QStringLiteral(" Um ponto antes de três algarismos separa milhares (2.500 é dois mil e "
                   "quinhentos): escreva 1.234.567 ou 1234,567.");

QString pastedAsNoNumber(const QString &pasted)
{
    return QStringLiteral("O texto colado \"%1\" não é um número e não foi aceito.").arg(pasted) +
           pasteHint;
}

} // namespace

// With decimals > 0 the message also names the whole digits the field allows, from
// NumberMask::wholeDigitsAllowed.
QString tooManyDigitsMessage(const QString &text, int decimals)
{
    QString message = QStringLiteral("O valor \"%1\" tem algarismos demais e seria arredondado. "
                                     "Digite no máximo %2 algarismos")
                          .arg(text)
                          .arg(NumberMask::MaxDigits);
    if (decimals > 0)
        message += QStringLiteral(", até %1 antes da vírgula neste campo de %2 casas decimais")
                       .arg(NumberMask::wholeDigitsAllowed(decimals))
                       .arg(decimals);
    return message + QLatin1Char('.');
}

QString notANumberMessage(const QString &text)
{
    if (NumberMask::ambiguousPoint(text))
        return QStringLiteral("O valor \"%1\" não diz se o ponto separa milhares ou decimais e "
                              "não foi aceito.")
                   .arg(text) +
               pointHint;
    return QStringLiteral("O valor \"%1\" não é um número e não foi aceito. Digite um número "
                          "como 3.500,50.")
        .arg(text);
}

EntryReading read(const TextChange &change, int decimals, bool typingIn)
{
    // This completeness is used only when nothing was inserted; an emptied field counts as
    // complete.
    const QString after = change.after();
    bool ok = false;
    NumberMask::parse(after, &ok);
    const bool complete = ok || after.isEmpty();
    // Taken out only (Backspace, Delete, a cut, an undo): what is left is mended by hand.
    if (change.inserted.isEmpty())
        return EntryReading::taken(after, change.at, complete);

    // Any single character counts as a key, even when it was pasted; longer insertions are read as
    // one whole number.
    const bool key = change.inserted.size() == 1;
    QString number;
    if (key) {
        const QChar c = change.inserted.front();
        // A typed space changes nothing and brings no message.
        if (c.isSpace())
            return EntryReading::ignored();
        if (!numberCharacter(c))
            return EntryReading::refused(
                QStringLiteral("O caractere \"%1\" não faz parte de um número e não foi aceito. "
                               "Digite só algarismos, pontos de milhar e uma vírgula decimal, "
                               "como 3.500,50.")
                    .arg(c));
        number = change.inserted;
    } else {
        // Only Pasted::Number goes on, with the figure as readPasted wrote it into `number`.
        switch (NumberMask::readPasted(change.inserted, &number)) {
        case NumberMask::Pasted::Blank:
            return EntryReading::ignored();
        case NumberMask::Pasted::InnerBlanks:
            return EntryReading::refused(
                QStringLiteral("O texto colado \"%1\" tem espaços entre os algarismos e não foi "
                               "aceito.")
                    .arg(change.inserted) +
                pasteHint);
        case NumberMask::Pasted::NotANumber:
            return EntryReading::refused(pastedAsNoNumber(change.inserted));
        case NumberMask::Pasted::Ambiguous:
            return EntryReading::refused(
                QStringLiteral("O texto colado \"%1\" não diz se o ponto separa milhares ou "
                               "decimais e não foi aceito.")
                    .arg(change.inserted.trimmed()) +
                pointHint);
        case NumberMask::Pasted::TooManyDigits:
            return EntryReading::refused(tooManyDigitsMessage(change.inserted.trimmed(), decimals));
        case NumberMask::Pasted::Number:
            break;
        }
    }

    QString text = change.before;
    qsizetype at = change.at;
    qsizetype length = change.removed.size();
    const QChar first = number.front();
    if (!typingIn) {
        // Shown through its mask, the field takes the figure as its new value.
        text.clear();
        at = length = 0;
    } else if (text == QLatin1String("0") && length == 0 &&
               (first.isDigit() || first == QLatin1Char('-'))) {
        // The zero stands for no value: what comes in replaces it ("0,5" keeps it).
        text.clear();
        // The cursor may have stood after the zero (at == 1), which would lie beyond the cleared
        // text. For example, "0" with the cursor at its end plus a typed "3" gives "3" with the
        // cursor at 1.
        at = 0;
    }
    // Replaces the selection (`length` characters from `at`) with the figure, or simply inserts it
    // when nothing was selected.
    text.replace(at, length, number);
    const qsizetype cursor = at + number.size();

    // The refusal names the typed character and the text it would have made, or, for a paste, the
    // pasted text and the field's text before it.
    if (!typedShape(text)) {
        if (key)
            return EntryReading::refused(
                QStringLiteral("O caractere \"%1\" em \"%2\" não forma um número e não foi "
                               "aceito.")
                    .arg(number, text));
        return EntryReading::refused(
            QStringLiteral("O texto colado \"%1\" junto ao que já está no campo (\"%2\") não "
                           "forma um número e não foi aceito.")
                .arg(change.inserted, change.before) +
            pasteHint);
    }
    ok = false;
    NumberMask::parse(text, &ok);
    // A key may leave a number on its way ("2.", "-"), which is taken as incomplete. A paste must
    // leave a parsed number or an empty field.
    if (!key && !ok && !text.isEmpty()) {
        if (NumberMask::ambiguousPoint(text))
            return EntryReading::refused(notANumberMessage(text));
        return EntryReading::refused(
            QStringLiteral("O texto colado \"%1\" junto ao que já está no campo (\"%2\") não "
                           "forma um número e não foi aceito.")
                .arg(change.inserted, change.before) +
            pasteHint);
    }
    // A parsed number counts its digits with the field's decimals. Unfinished text counts its
    // loose digits instead.
    const int digits = ok ? NumberMask::digitCount(text, decimals) : looseDigits(text);
    if (digits > NumberMask::MaxDigits)
        return EntryReading::refused(tooManyDigitsMessage(text, decimals), key);
    // The cursor ends just after the inserted figure.
    return EntryReading::taken(text, cursor, ok || text.isEmpty());
}

} // namespace AmountEntry
