#pragma once

#include "postings/ucamposrecibo.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The order report without widgets: the layout file of a model and style, and the
// variables of the order being printed.

// "rel{modelo}.lrf", or "rel{modelo}_extendido.lrf" in the extended style; modelo from 1.
QString LayoutRelatorioOPS(int modelo, bool extendido);

// The variables below, as the designer lists them.
QStringList VariaveisOPS();

// Answers REFERENTE, ENDERECOCOMPLETO, VLR_EXTENSO (VALOR in words) and DATA_EXTENSO
// (EMISSAO as a long date) for the order whose columns `coluna` reads, in the letter case
// they are composed in; names compared without regard to case. A Pix order's REFERENTE is
// answered empty, so no column of that name prints instead. Other names leave `valor` as it
// was; true when the name was answered.
bool ValorVariavelOPS(const QString &nome, const LeitorColuna &coluna, QVariant &valor);
