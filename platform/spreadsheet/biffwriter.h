#pragma once

#include "platform/spreadsheet/workbook.h"

#include <QByteArray>

namespace Spreadsheet
{

enum class BiffVersion { Biff2, Biff5, Biff8 };

// The .xls file: a bare worksheet stream for BIFF2 (first sheet only: the format holds
// one), a compound file for BIFF5 ("Book") and BIFF8 ("Workbook"). BIFF2 and BIFF5 have
// no merged cells: a merged range becomes its first row's cells centred across the
// selection. Texts of BIFF2 and BIFF5 are Windows-1252; characters outside it become '?'.
QByteArray biffBytes(const Workbook &workbook, BiffVersion version, QString *error);

// The width of a column of `millimetres` in the 1/256 of a digit of the default font
// (Arial 10) that .xls files count in.
int biffColumnWidth(double millimetres);

} // namespace Spreadsheet
