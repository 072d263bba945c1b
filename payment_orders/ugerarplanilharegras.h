#pragma once

#include "platform/spreadsheet/spreadsheetwriter.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/widgets/gridcolumn.h"

#include <QDate>
#include <QList>
#include <QString>

class MemoryDataset;

// The spreadsheet of payment orders, without widgets: the columns of each model, the
// format of a stored item index, the file name and the workbook itself.

// One column of the sheet: its title, the dataset field and its width value (the sheet
// width in millimetres is the value × 2.6458332).
struct ColunaPlanilha {
    QString titulo;
    QString campo;
    int largura = 0;
    friend bool operator==(const ColunaPlanilha &, const ColunaPlanilha &) = default;
};

// "Depósito": the eight columns of the bank's deposit sheet.
QList<ColunaPlanilha> ColunasDeposito();

// "Padrão": the grid's columns that are visible and bound to a field of the dataset, in
// the order shown, with the titles shown; the width value is the pixel width × 0.2645833333
// without its fraction.
QList<ColunaPlanilha> ColunasPadrao(const QList<GridColumn> &colunas, const MemoryDataset *dados);

// Format of an item index of "Formato": 0 to 3 the items, 4 the HTML table (no item
// offers it), anything else item 0.
Spreadsheet::FileFormat FormatoPlanilha(int indice);

// pasta + "/" + prefixo + ddmmyyyy + "_" + the first n from 1 whose file does not exist +
// extensao.
QString NomeArquivoPlanilha(const QString &pasta, const QString &prefixo, const QDate &data,
                            const QString &extensao);

// The sheet "OPS": the title row ("OPS: " + fantasia + "/" + cidade + " Data:" + the date,
// merged over every column), the titles, then one row per row of the dataset in its filter
// and order. Float, currency and BCD fields are numbers ('"KG" #,##0.00' for FINO and BRUTO,
// '"R$" #,##0.00' otherwise); every other field is the text the grid shows. Whatever the
// dataset throws while its rows are read reaches the caller.
Spreadsheet::Workbook MontaPlanilhaOPS(const QList<ColunaPlanilha> &colunas, MemoryDataset *dados,
                                       const QString &fantasia, const QString &cidade,
                                       const QDate &data);
