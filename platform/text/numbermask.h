#pragma once

#include <QString>

// Numbers as the program shows and reads them: pt_BR display masks ('#,##0.00',
// '"KG" #,##0.000', "KG ,0.00;-KG ,0.00" ...), decimal rounding on the value's 15
// significant digits (so 1.005 is the 1.005 the user typed, not 1.00499999...; a value of
// 13 or more whole digits keeps its cents), and typed pt_BR numbers. data/ufuncoes's
// FormatFloat, Arredonda, ArredondaABNT and TextoParaNumero are these; widgets of platform/
// call them directly.
//
//     NumberMask::format("KG ,0.00;-KG ,0.00", -2.5)   // "-KG 2,50"
//     NumberMask::round(2.345, 2, NumberMask::Tie::ToEven)  // 2.34
//     NumberMask::parse("3500.50", &ok)                   // 3500.5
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

// A typed number: "1.234,56", "1234,56", or "1234.56" (a point is the decimal mark when
// no comma is typed); blanks and "R$" are ignored. Points before a comma, or several without
// one, must group thousands ("1.234.567"). *ok false, and 0, when it is no number: letters,
// exponents, "35.00,50" are never read as some other number.
double parse(const QString &text, bool *ok = nullptr);

// True when parse() reads the text and the double it gives holds the number typed: any
// number of up to 15 significant digits, and a longer one whose digits all come back
// ("12.345.678.901.234,56"). "12345678901234567890" is false: it would be kept as
// 12345678901234567168. False for a text that is no number.
bool fitsExactly(const QString &text);

// How a text pasted into an amount field reads. Blanks and line ends around it are dropped,
// and so is a leading "R$", "KG" or "%" as the program's masks show them ("-R$ 3,00");
// what is left must be one number as it could be typed. Blanks between its digits
// (" 3 00,5 ") make it ambiguous, so it is refused rather than guessed.
enum class Pasted {
    Number,        // *number holds it, ready to go into the field: "3.500,50", "-3"
    Blank,         // nothing but blanks
    InnerBlanks,   // " 3 00,5 "
    NotANumber,    // "abc", "3,500.50", "1e3"
    TooManyDigits, // more digits than fitsExactly() allows
};
Pasted readPasted(const QString &text, QString *number = nullptr);

} // namespace NumberMask
