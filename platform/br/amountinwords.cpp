/*
 * Writes an amount in Brazilian Portuguese words. reais() rounds the amount to whole centavos with
 * roundedCents() and splits off the reais. integerInWords() spells the reais by breaking them into
 * groups of three digits, naming each group with groupInWords() and its scale word. The centavos
 * are spelled by groupInWords() alone. The word tables are indexed directly by digit values, so
 * every caller keeps groupInWords() within 1..999.
 */
#include "platform/br/amountinwords.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace
{

const char *const kUnits[] = {"",       "um",        "dois",      "três",    "quatro",
                              "cinco",  "seis",      "sete",      "oito",    "nove",
                              "dez",    "onze",      "doze",      "treze",   "quatorze",
                              "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char *const kTens[] = {"",          "",         "vinte",   "trinta",  "quarenta",
                             "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char *const kHundreds[] = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

struct Scale {
    const char *one;
    const char *many;
};
// Index 0 is the units group; the thousands group reads "mil" for both.
const Scale kScales[] = {{"", ""},
                         {"mil", "mil"},
                         {"milhão", "milhões"},
                         {"bilhão", "bilhões"},
                         {"trilhão", "trilhões"}};
constexpr int kScaleCount = int(sizeof(kScales) / sizeof(kScales[0]));

// 1..999
QString groupInWords(int n)
{
    // Exactly one hundred is "cem"; 101 to 199 use "cento" from the table, so 150 gives "cento e
    // cinquenta".
    if (n == 100)
        return QStringLiteral("cem");
    QStringList parts;
    if (n >= 100)
        parts << QString::fromUtf8(kHundreds[n / 100]);
    const int rest = n % 100;
    // From 20 up, the tens and the units are separate words joined by "e", so 45 gives "quarenta e
    // cinco". Below 20, one word from kUnits covers the whole rest.
    if (rest >= 20) {
        parts << QString::fromUtf8(kTens[rest / 10]);
        if (rest % 10)
            parts << QString::fromUtf8(kUnits[rest % 10]);
    } else if (rest > 0) {
        parts << QString::fromUtf8(kUnits[rest]);
    }
    return parts.join(QStringLiteral(" e "));
}

// n > 0
QString integerInWords(long long n)
{
    // Groups of three digits, least significant first: 1234567 gives {567, 234, 1, 0, 0}. Digits
    // beyond the fifth group would be dropped, so n stays below a thousand trillion.
    int groups[kScaleCount] = {};
    for (int i = 0; i < kScaleCount && n > 0; ++i) {
        groups[i] = int(n % 1000);
        n /= 1000;
    }
    struct Piece {
        QString text;
        int value;
    };
    std::vector<Piece> pieces;
    // Walks from the highest scale down and skips empty groups, so 1000001 yields only the pieces
    // "um milhão" and "um".
    for (int i = kScaleCount - 1; i >= 0; --i) {
        const int g = groups[i];
        if (g == 0)
            continue;
        QString text;
        if (i == 0)
            text = groupInWords(g);
        else if (i == 1)
            text = g == 1 ? QStringLiteral("mil") : groupInWords(g) + QStringLiteral(" mil");
        else
            text = groupInWords(g) + QLatin1Char(' ') +
                   QString::fromUtf8(g == 1 ? kScales[i].one : kScales[i].many);
        pieces.push_back({text, g});
    }
    QString out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            // "mil e cem", "dois milhões e quinhentos mil", but "mil duzentos e trinta"
            const bool last = i + 1 == pieces.size();
            const int v = pieces[i].value;
            // Only the last piece is joined with "e", and only when its group is below 100 or a
            // whole hundred. For 1230 the pieces are 1 and 230; 230 is neither, so the result is
            // "mil duzentos e trinta".
            out += last && (v < 100 || v % 100 == 0) ? QStringLiteral(" e ") : QStringLiteral(" ");
        }
        out += pieces[i].text;
    }
    return out;
}

// |amount| in whole centavos, half up, from its 15 significant digits as the figures beside
// it are printed (so 1.005, stored as 1.00499..., is 1,01 as it was typed); an amount of 13
// or more whole digits from as many as reach its centavos. Below 1e15.
long long roundedCents(double amount)
{
    const double magnitude = std::fabs(amount);
    // Counts the digits before the decimal point: 1234.56 has 4, and anything below 1 has 0.
    const int wholeDigits = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 0;
    // Two more digits than the whole part reach the centavos. At least 15 digits are kept so small
    // amounts round as they print, and at most 17. For 1234.56, 4 + 2 = 6 is raised to 15.
    const int significant = std::clamp(wholeDigits + 2, 15, 17);
    // For 1234.56 this gives "1.23456000000000e+03": 15 digits in all, one of them before the
    // point.
    const QString text = QString::number(magnitude, 'e', significant - 1); // d.ddd...e+XX
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // The digits with the point removed; 1234.56 gives 123456000000000.
    const long long mantissa = QString(text.left(e)).remove(QLatin1Char('.')).toLongLong();
    // centavos = mantissa * 10^shift
    const int shift = text.mid(e + 1).toInt() - significant + 3;
    // From 13 whole digits up, the kept digits end exactly at the centavos and shift is 0. The
    // rounding to centavos was then already done by the 'e' formatting.
    if (shift >= 0) {
        long long cents = mantissa;
        for (int i = 0; i < shift; ++i)
            cents *= 10;
        return cents;
    }
    // A shift below -15 means the amount is under a thousandth, which always rounds to 0 centavos.
    // Stopping here also keeps divisor within long long.
    if (shift < -15)
        return 0;
    long long divisor = 1;
    for (int i = 0; i < -shift; ++i)
        divisor *= 10;
    // Half up on the dropped digits. 1.005 prints as 1.00500000000000e+00, so shift is -12, and
    // (100500000000000 + 5·10^11) / 10^12 gives 101.
    return (mantissa + divisor / 2) / divisor;
}

} // namespace

QString AmountInWords::reais(double amount, LetterCase letterCase)
{
    // A thousand trillion has no words here, and a double no longer holds its centavos.
    constexpr long long kLimit = 1000000000000000LL;
    // The error text shows the amount with two decimals.
    const auto refuse = [amount] {
        throw std::domain_error(QStringLiteral("O valor %1 não pode ser escrito por extenso "
                                               "(o limite é menor que mil trilhões).")
                                    .arg(amount, 0, 'f', 2)
                                    .toStdString());
    };
    // Checked before rounding, so roundedCents() and integerInWords() only ever see finite amounts
    // below the limit.
    if (!std::isfinite(amount) || std::fabs(amount) >= double(kLimit))
        refuse();
    const bool negative = amount < 0;
    const long long cents = roundedCents(amount);
    const long long whole = cents / 100;
    // The whole reais are checked again after rounding, because rounding half up can only raise
    // them.
    if (whole >= kLimit)
        refuse();
    const int centavos = int(cents % 100);

    QString text;
    if (whole > 0) {
        text = integerInWords(whole);
        // "um milhão de reais", but "um milhão e cem reais"
        if (whole >= 1000000 && whole % 1000000 == 0)
            text += QStringLiteral(" de");
        text += whole == 1 ? QStringLiteral(" Real") : QStringLiteral(" Reais");
    }
    if (centavos > 0) {
        if (!text.isEmpty())
            text += QStringLiteral(" e ");
        text += groupInWords(centavos) +
                (centavos == 1 ? QStringLiteral(" Centavo") : QStringLiteral(" Centavos"));
    }
    // Zero, and any amount that rounds to no centavos at all such as 0.004, reads "zero Reais".
    if (text.isEmpty())
        text = QStringLiteral("zero Reais");
    // A negative amount that rounds to zero gets no "menos", so -0.001 reads as zero.
    if (negative && cents > 0)
        text = QStringLiteral("menos ") + text;
    // The capitals in "Real" and "Centavo" never reach the result, since the whole text is always
    // folded to one case.
    return letterCase == LetterCase::Upper ? text.toUpper() : text.toLower();
}
