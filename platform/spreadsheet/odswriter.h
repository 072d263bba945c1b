#pragma once

#include "platform/spreadsheet/workbook.h"

#include <QByteArray>

namespace Spreadsheet
{

// An OpenDocument spreadsheet (.ods): a zip whose first entry "mimetype" is stored.
QByteArray odsBytes(const Workbook &workbook, QString *error);

} // namespace Spreadsheet
