#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// What people type into pt_BR forms, read strictly: a text is either a whole value or
// refused, never a value with some characters dropped. Blanks around the text are ignored.
namespace TypedInput
{

// "3.500,50", "3500,50", "-12", and, when no comma is typed, a dot as the decimal mark
// ("3500.50"); dots before a comma (or more than one without it) must group thousands
// ("1.234.567"). Letters, blanks inside, exponents and a lone sign are refused.
std::optional<double> number(const QString &text);
// A whole number: as number(), without decimals.
std::optional<qlonglong> integer(const QString &text);

// d/M/yyyy ("1/3/1980", "01/03/1980") or d/M/yy: a two-digit year falls in the hundred years
// that start fifty years before `referenceYear` (in 2025, 75 is 1975 and 74 is 2074).
// A day the calendar lacks ("31/02/2020") is refused.
std::optional<QDate> date(const QString &text, int referenceYear);
// "h:mm" or "h:mm:ss".
std::optional<QTime> time(const QString &text);
// A date as date(), optionally followed by blanks and a time as time() (else midnight).
std::optional<QDateTime> dateTime(const QString &text, int referenceYear);

} // namespace TypedInput
