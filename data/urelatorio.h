#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class Report;
class TableDataSource;

// Report printing shared by every report form: layout lookup, the system variables,
// preview, PDF export, the designer, and unique PDF names.

// Finds (and downloads when missing) the layout, loads it into the form's report, offers
// the system variables, then opens the designer (design), exports a PDF (pdf, or a file
// name given) and/or shows the preview. True when the report was previewed or exported;
// false when the layout is missing, in design mode, and when the PDF dialog is cancelled.
bool ImprimeRelatorio(Report *relatorio, const QString &arquivoLayout, bool design, bool pdf,
                      const QString &arquivoPDF);

// Replaces the report's variable list by the category "Variaveis Sistema" and its thirteen
// variables.
void RegistraVariaveisSistema(Report *relatorio);

// Answers a system variable, compared without regard to letter case; other names leave
// the value untouched.
void ValorVariavelSistema(const QString &nome, QVariant &valor);

// base + "_" + ddmmyyyy of DataSistema + "_" + the first free counter + ".pdf"; creates the
// base's folder when missing.
QString NomeArquivoPDF(const QString &base);

// Display text of a report value: numbers under a '#,##0.00' style mask (that mask when
// none is given for a fractional value), dates as dd/mm/yyyy.
QString FormataValorRelatorio(const QVariant &valor, const QString &mascara);

// The company's row (DM->qrempresas) as the report source "qrempresas", under its own column
// names; no row when the company is not open.
std::unique_ptr<TableDataSource> FonteEmpresaRelatorio();
