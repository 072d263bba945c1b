#pragma once

#include "data/condicaosql.h"

#include <QDate>
#include <QString>
#include <QTime>

// The audit viewer's query, built from its filters with every value bound.

inline const QString FiltroTodos = QStringLiteral("Todos");

struct FiltroAuditoria {
    QDate data1, data2;  // an invalid date sets no limit
    QTime hora1, hora2;  // 00:00:00 sets no limit
    QString usuario = FiltroTodos;
    QString tabela = FiltroTodos;
    QString operacao = FiltroTodos; // as listed ("ALTERACAO " keeps its blank)
    QString conteudo;               // found anywhere in CONTEUDO
};

// The audit rows with their user's name, newest first (the code read as a number), rows of
// every company. `texto` is the whole statement.
CondicaoSql SqlAuditoria(const FiltroAuditoria &filtro);

// The panel below the trail for the selected row.
enum class PainelApagado { Nenhum, Conta, Op };
PainelApagado EscolherPainelApagado(const QString &operacao, const QString &idConta,
                                    const QString &codOps);

// The deleted posting (CONTA_APAGADOS) of :idconta and :codempresa; debits negative, fine
// gold signed like the money.
QString SqlContaApagada();
// The deleted payment order (OPS_APAGADOS) of :codops and :codempresa.
QString SqlOpApagada();
