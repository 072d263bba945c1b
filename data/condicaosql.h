#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

using ParametrosSql = QList<QPair<QString, QVariant>>;

// A condition of a WHERE clause with its values as bound parameters.
struct CondicaoSql {
    QString texto;
    ParametrosSql parametros;
    bool isEmpty() const { return texto.isEmpty(); }
};
