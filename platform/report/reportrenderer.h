#pragma once

#include "platform/report/report.h"

#include <QImage>

class QPainter;
class QPrinter;

// Draws prepared pages with QPainter on any device: screen, printer, PDF.
namespace ReportRenderer {

// Draws a page with its top-left corner at the painter's origin; dpi is the device's.
void paintPage(QPainter &painter, const PreparedPage &page, double dpiX, double dpiY);
// A page as a picture at the given resolution (preview, designer, tests).
QImage pageImage(const PreparedPage &page, double dpi);
// Writes every page to a PDF file; throws std::runtime_error when the file cannot be written.
void exportPdf(const PreparedReport &report, const QString &fileName,
               const QString &title = QString());
// Prints every page on the printer as it is set up, without a dialog; false on failure.
bool print(const PreparedReport &report, QPrinter &printer);
// Prints every page on the named printer (empty: the default one), without a dialog.
bool print(const PreparedReport &report, const QString &printerName);
// Writes the text of the pages to a file (UTF-8); throws when it cannot be written.
void exportText(const PreparedReport &report, const QString &fileName);

} // namespace ReportRenderer
