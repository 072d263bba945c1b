#pragma once

#include <QLocale>
#include <QString>

namespace Spreadsheet
{

// The part of the common number-format notation that money and weight columns use:
// literal text (quoted, escaped with a backslash, or plain blanks and signs) around one
// number with optional thousands grouping and a fixed count of decimals, e.g.
// "\"R$\" #,##0.00". Only the first section (before ';') is read.
struct NumberFormat {
    bool valid = false; // false for general or a notation outside this subset
    QString prefix;
    QString suffix;
    int decimals = 0;
    int minIntegerDigits = 1;
    bool grouping = false;

    static NumberFormat parse(const QString &code);
    // The number as a reader sees it: sign, prefix, digits in `locale`, suffix.
    QString format(double value, const QLocale &locale) const;
};

} // namespace Spreadsheet
