/*
 * Maps each FileFormat to its file extension and to the writer that turns a Workbook into bytes,
 * then saves those bytes. writeWorkbook calls workbookBytes, treats an empty result as failure,
 * and writes through QSaveFile, so the target file is replaced only when commit succeeds.
 */
#include "platform/spreadsheet/spreadsheetwriter.h"

#include "platform/spreadsheet/biffwriter.h"
#include "platform/spreadsheet/htmlwriter.h"
#include "platform/spreadsheet/odswriter.h"

#include <QSaveFile>

namespace Spreadsheet
{

QString fileExtension(FileFormat format)
{
    // A value outside the listed enumerators falls through to an empty extension.
    switch (format) {
    case FileFormat::Excel2:
    case FileFormat::Excel5:
    case FileFormat::Excel8:
        return QStringLiteral(".xls");
    case FileFormat::OpenDocument:
        return QStringLiteral(".ods");
    case FileFormat::Html:
        return QStringLiteral(".html");
    }
    return {};
}

QByteArray workbookBytes(const Workbook &workbook, FileFormat format, QString *error,
                         const QLocale &locale)
{
    // Each Excel format picks its BIFF version. Only the HTML writer takes the locale, and it is
    // given no error pointer.
    switch (format) {
    case FileFormat::Excel2:
        return biffBytes(workbook, BiffVersion::Biff2, error);
    case FileFormat::Excel5:
        return biffBytes(workbook, BiffVersion::Biff5, error);
    case FileFormat::Excel8:
        return biffBytes(workbook, BiffVersion::Biff8, error);
    case FileFormat::OpenDocument:
        return odsBytes(workbook, error);
    case FileFormat::Html:
        return htmlBytes(workbook, locale);
    }
    return {};
}

bool writeWorkbook(const Workbook &workbook, const QString &fileName, FileFormat format,
                   QString *error, const QLocale &locale)
{
    QString reason;
    const QByteArray bytes = workbookBytes(workbook, format, &reason, locale);
    // An empty byte array is how the writers report failure, so reason holds why.
    if (bytes.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    QSaveFile file(fileName);
    // A short write counts as a failure, and commit is reached only after a full write. An
    // uncommitted QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace Spreadsheet
