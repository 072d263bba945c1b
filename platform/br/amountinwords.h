#pragma once

#include <QString>

// An amount of money written in words, in reais and centavos, as receipts and order
// reports print it: 1234.56 reads "mil duzentos e trinta e quatro reais e cinquenta e
// seis centavos". The amount is rounded to whole centavos first (half a centavo up).
// NaN, infinity and amounts from a thousand trillion up raise std::domain_error.
namespace AmountInWords
{

enum class LetterCase { Lower, Upper };

QString reais(double amount, LetterCase letterCase = LetterCase::Lower);

} // namespace AmountInWords
