#pragma once

#include "platform/spreadsheet/workbook.h"

#include <QByteArray>
#include <QLocale>

namespace Spreadsheet
{

// An HTML page in UTF-8 with one table per sheet, the look of each cell inline. Numbers
// are shown through their format in `locale`.
QByteArray htmlBytes(const Workbook &workbook, const QLocale &locale);

} // namespace Spreadsheet
