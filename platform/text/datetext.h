#pragma once

#include <QDate>
#include <QString>

// Dates as the program shows and reads them (data/ufuncoes's TextoParaData is this one).
namespace DateText
{

// dd/MM/yyyy, also d/M/yyyy and two-digit years (below 50 in the 2000s, as the old short
// format read them); blanks around the parts are ignored. An invalid QDate when the text
// is no date ("31/02/2020", "12/05", "abc"), and when a part is more than digits or a
// year has neither two digits nor four ("01/01/-1", "1/1/0", "1/1/202"): such a text is
// never read as some other date.
QDate parse(const QString &text);

// What the user is told of a text that is no date: that the date is invalid, not missing.
QString invalidMessage(const QString &text);

} // namespace DateText
