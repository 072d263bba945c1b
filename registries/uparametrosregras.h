#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Checks and changes of the company's parameter row, apart from the form.

enum class TipoParametro {
    Conta,        // a PESSOAS code: empty or digits only (readers put it into SQL as a number)
    ListaCodigos, // codes separated by commas, as ListaCodigos reads them
    Indice,       // a purity index: empty or digits with an optional decimal comma
};

struct CampoParametro {
    QString coluna;
    QString rotulo; // the caption of the form's field
    TipoParametro tipo;
};

// The typed fields that are checked before a save, in the order the form shows them.
const QList<CampoParametro> &CamposConferidosParametros();

// Empty when `valor` suits the field; otherwise the warning that names the field and the
// bad entry.
QString ConferirCampoParametro(const CampoParametro &campo, const QString &valor);

// The columns whose value differs from the one loaded, in the order given; a null value
// differs from an empty one.
QStringList ColunasAlteradas(const QStringList &colunas, const QVariantList &valores,
                             const QVariantList &antigos);
