#pragma once

#include "platform/spreadsheet/workbook.h"

#include <QLocale>
#include <QString>

namespace Spreadsheet
{

enum class FileFormat {
    Excel2,       // BIFF2 worksheet, ".xls"
    Excel5,       // BIFF5 workbook in a compound file, ".xls"
    Excel8,       // BIFF8 workbook in a compound file, ".xls"
    OpenDocument, // ".ods"
    Html,         // one table per sheet, UTF-8
};

QString fileExtension(FileFormat format); // with the dot

// Writes the workbook in one go through a temporary file, so a failure leaves no file
// behind. The folder must exist. `locale` only shapes the numbers of the HTML table, which
// has no number formats of its own. False with the reason in *error on failure.
bool writeWorkbook(const Workbook &workbook, const QString &fileName, FileFormat format,
                   QString *error = nullptr, const QLocale &locale = QLocale());

// The bytes alone; empty with *error set when the workbook does not fit the format.
QByteArray workbookBytes(const Workbook &workbook, FileFormat format, QString *error = nullptr,
                         const QLocale &locale = QLocale());

} // namespace Spreadsheet
