#pragma once

#include "platform/widgets/gridcolumn.h"

#include <QList>
#include <QString>
#include <QStringList>

class DataGrid;
class IniFile;
class MemoryDataset;
class QObject;

// Grid layout files ("Grid*.ini" in the program folder) and the numeric display of
// datasets. Each column is one section "Column" + position with its ten keys.

// The layout file's name: ".ini" appended unless it ends so (letter case ignored).
QString NomeArquivoGrid(const QString &nome);
// The copy of the designed layout: every ".ini" removed, then "Ori.ini".
QString NomeArquivoGridOriginal(const QString &nome);

// Key lists: "C;D" <-> the lines C and D.
void SeparaTexto(QStringList &lista, const QString &texto);
QString JuntaTexto(const QStringList &lista);

// Writes the columns to a layout file of the program folder, keeping its other sections
// and dropping the sections of columns the grid no longer has. Throws when it cannot.
void GravaColunasArquivo(const QList<GridColumn> &colunas, const QString &nome);
// The designed columns merged with a saved layout: the saved columns the design still
// has, in their saved order and look, then the designed columns the file does not know.
// Writes the designed-layout copy. Throws on a colour that cannot be read; nothing is
// returned half-done.
QList<GridColumn> RestauraColunasArquivo(const QList<GridColumn> &desenhadas, const QString &nome);

// Restores the grid from its layout file when the file exists.
void CarregaColunasGrid(DataGrid *grid, const QString &nome);
void SalvaColunasGrid(DataGrid *grid, const QString &nome);
// Position of the first column of the field (letter case ignored); -1 when none.
// Throws "Grid não suportado" for anything but a data grid.
int IndiceColunaGrid(QObject *grid, const QString &campo);

// Every numeric field of an open dataset shows and edits as "#,##0.00".
void FormataCamposValor(MemoryDataset *dataset);
