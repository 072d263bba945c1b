#pragma once

#include "data/condicaosql.h"

#include <QDate>
#include <QString>

// Postings typed on another day than the one they are dated: the filters of the report
// "Lançamentos por Data" and its query apart from the dialog.
struct FiltroLancData {
    QDate inicio; // typing dates; invalid: blank
    QDate fim;
    int relacao = 0;    // 0 typed <> dated, 1 typed after, 2 typed before, 3 any
    QString codUsuario; // empty: every user
    QString tipo3;      // empty: every kind; 'C', 'F' or 'D'
};

// The kind of the "Tipo Lançamento" item ("Todos", "Clientes", "Funcionários", "Despesas").
QString Tipo3DoItem(int item);

// Every column of CONTA and the posting user's name, ordered by typing date and numeric id.
CondicaoSql SqlLancamentosPorDigitacao(const FiltroLancData &f);
