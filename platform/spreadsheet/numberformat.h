#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

namespace Spreadsheet
{

// One piece of a format section: a literal text, the number, or one field of a date.
struct FormatPart {
    enum Kind {
        Literal,
        Number,     // decimals, minIntegerDigits, grouping
        Scientific, // the number as mantissa and exponent
        Percent,    // the '%' sign; the value shows multiplied by 100
        Day,
        DayOfWeek, // "ddd", "dddd"
        Month,
        MonthName, // "mmm", "mmmm"; "mmmmm" is the initial
        Year,
        Hours,
        Minutes,
        Seconds, // decimals for "ss.00"
        AmPm     // text is "AM/PM" or "A/P"
    };
    Kind kind = Literal;
    QString text;
    bool longForm = false; // "dd", "mm", "yyyy", "hh", "ss"; "dddd" and "mmmm" for names
    bool elapsed = false;  // "[h]", "[mm]", "[ss]": the whole count, not the clock
    bool initial = false;  // "mmmmm"
    int decimals = 0;
    int minIntegerDigits = 1;
    bool grouping = false;
    int exponentDigits = 0;
    bool exponentPlus = false; // "E+" shows the sign of positive exponents too
};

struct FormatSection {
    enum Kind { Plain, Number, Percent, Scientific, Date, Time };
    QList<FormatPart> parts;
    QString color;      // "#ff0000" for "[Red]"; empty for none
    double divisor = 1; // each comma after the digits divides by 1000

    Kind kind() const;
};

// A number format in the common spreadsheet notation, read into its parts so that the
// formats without codes of their own (.ods data styles, the HTML table's text) show a number
// as the .xls files do: literal text, grouping and decimals ("\"R$\" #,##0.00"), percentages
// ("0.00%"), scientific ("0.00E+00"), dates and times ("dd/mm/yyyy", "hh:mm", "[h]:mm"),
// colours, the thousands divisor and up to three sections for positive, negative and zero
// values. A text section (the fourth) is not kept; conditions, fractions and other
// notations make the whole code read as general (valid false).
struct NumberFormat {
    bool valid = false;
    QList<FormatSection> sections; // 1 to 3

    static NumberFormat parse(const QString &code);

    // The section that shows `value`, as spreadsheets choose it: with one section every
    // value; with two, the second for negatives; with three, the third for zero.
    int sectionFor(double value) const;
    // The value as a reader sees it, in `locale`'s digits and names.
    QString format(double value, const QLocale &locale) const;
    // The colour the value shows in, empty for the default.
    QString colorFor(double value) const;
    // What the first section shows: a date, a time, a percentage or a plain number.
    FormatSection::Kind kind() const;
};

// Day serial numbers as spreadsheets count them (1899-12-30 is day 0).
QDateTime dateTimeFromSerial(double serial);

} // namespace Spreadsheet
