#pragma once

#include "data/condicaosql.h"

#include <QList>
#include <QString>

// The persons the client search lists: the active persons of one type ('C' client, 'F'
// employee, 'D' expense account, 'O' gold supplier) of the company, with the texts
// TIPO_CAD, ATIVO_INATIVO, FISICA_JURIDICA and TIPO_CLIENTE. Gold suppliers are the persons
// of type 'O' plus the clients listed in `remessa` (the company's CONTA_REMESSSA_OURO).
// `campo` is the search field choice: 0 name, 1 code, 2 CPF/CNPJ, which orders the rows.
// Every value is a bound parameter.
CondicaoSql ConsultaPesquisaPessoas(const QString &tipo, const QList<int> &remessa, int campo,
                                    const QString &codEmpresa);
