#pragma once

#include <QString>

// Numbers as the program shows and reads them: pt_BR display masks ('#,##0.00',
// '"KG" #,##0.000', "KG ,0.00;-KG ,0.00" ...), decimal rounding on the value's 15
// significant digits (so 1.005 is the 1.005 the user typed, not 1.00499999...; a value too
// big for that keeps the decimals its mask shows), typed pt_BR numbers, and the one bound
// of the digits a figure holds (MaxDigits). data/ufuncoes's
// FormatFloat, Arredonda, ArredondaABNT and TextoParaNumero are these; widgets of platform/
// call them directly.
//
//     NumberMask::format("KG ,0.00;-KG ,0.00", -2.5)   // "-KG 2,50"
//     NumberMask::round(2.345, 2, NumberMask::Tie::ToEven)  // 2.34
//     NumberMask::parse("3500.50", &ok)                   // 3500.5
//     NumberMask::parse("2.500", &ok)                     // 2500
namespace NumberMask
{

// What a value lying exactly halfway between two results becomes.
enum class Tie {
    AwayFromZero, // 2.345 -> 2.35, -2.345 -> -2.35
    // To the even last digit; a value above the half by no more than 0.00001 of the next
    // digit's unit counts as the half (2.345 -> 2.34, 2.355 -> 2.36, 2.3451 -> 2.35).
    ToEven,
};

// `value` rounded to `decimals` decimal places (0 or more). NaN and infinity raise
// std::domain_error.
double round(double value, int decimals, Tie tie = Tie::AwayFromZero);

// The value under a mask of up to three sections, positive;negative;zero. In a section:
// '0' a digit always shown, '#' a digit shown when needed, '.' the decimal point (shown as
// a comma), ',' anywhere asks for thousands points, text in quotes or any other character
// is printed as it stands. Rounds half away from zero. No digit in the mask: the text only.
// A section without '0' prints no digit for zero ("#,##0.00;-#,##0.00;#" blanks zeros).
// NaN and infinity print "NAN", "INF" and "-INF".
QString format(const QString &mask, double value);

// The most decimal places a mask shows: 2 for "KG ,0.00;-KG ,0.00", 4 for " ,0.0000".
int decimals(const QString &mask);

// A typed number: "1.234,56", "1234,56", or "1234.56" (a point is the decimal mark when
// no comma is typed); blanks and "R$" are ignored. Points before a comma, or several without
// one, must group thousands ("1.234.567"); so must one point before exactly three digits,
// as it does in Brazil ("2.500" is 2500, "1.5" and "3500.50" are decimals), unless a zero
// leads it ("0.500" is a half). *ok false, and 0, when it is no number: letters, exponents,
// "35.00,50", and "1234.567", which could mean either, are never read as some other number.
double parse(const QString &text, bool *ok = nullptr);

// A point that parse() refuses because it may group thousands or mark decimals ("1234.567").
bool ambiguousPoint(const QString &text);

// The most digits a figure holds, typed, pasted, computed or shown: any number of up to 15
// digits comes back from a double as it was written, so a figure of more is refused where
// it is entered, never kept rounded.
inline constexpr int MaxDigits = 15;

// The digits a typed number takes in a field that shows `decimals` decimal places: whole
// digits (all of them: "1000" is four), then its decimals or the places shown, whichever are
// more, leading and trailing zeros of the decimals not counted. "1234,56" with 2 decimals
// takes 6, "123456789012" with 4 takes 16, "0,5" with 2 takes 2. -1 for a text that is no
// number.
int digitCount(const QString &text, int decimals);
// digitCount() no more than MaxDigits.
bool fitsDigits(const QString &text, int decimals);
// Whether a value, rounded to the `decimals` places a field shows, holds within MaxDigits:
// below 10^13 with 2 decimals, 10^11 with 4. False for NaN and infinities. A form asks it of
// a figure it computes, so that the entry that would make it is refused.
bool fitsDigits(double value, int decimals);
// How many whole digits a field of `decimals` decimal places takes: MaxDigits - decimals.
int wholeDigitsAllowed(int decimals);

// How a text pasted into an amount field reads. Blanks and line ends around it are dropped,
// and so is a leading "R$", "KG" or "%" as the program's masks show them ("-R$ 3,00");
// what is left must be one number as it could be typed. Blanks between its digits
// (" 3 00,5 ") make it ambiguous, so it is refused rather than guessed.
enum class Pasted {
    Number,        // *number holds it, ready to go into the field: "3.500,50", "-3"
    Blank,         // nothing but blanks
    InnerBlanks,   // " 3 00,5 "
    NotANumber,    // "abc", "3,500.50", "1e3"
    Ambiguous,     // "1234.567": thousands or decimals, no one knows
    TooManyDigits, // more than MaxDigits digits
};
Pasted readPasted(const QString &text, QString *number = nullptr);

} // namespace NumberMask
