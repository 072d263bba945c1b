#pragma once

#include "data/ulancamentoconta.h"

#include <QDate>
#include <QList>
#include <QString>

// The analysis check's rules, free of widgets: the difference box and the two postings it
// writes for a transit posting whose analysis came back.

// Fine weights agree when they are the same to four decimals.
bool FinosIguais(double a, double b);

// "Diferença Fino" after a change of the result R, F the posting's fine weight: 0 for
// R <= 0, otherwise the distance between R and F.
double DiferencaAnalise(double resultado, double fino);

// The transit posting checked.
struct LancamentoAnalisado {
    QString codEmpresa;
    QString idConta;
    QString codigo; // the transit account
    double bruto = 0;
    double mil = 0;
    double teor = 0;
    double fino = 0;
};

// The result posting on the transit account, then the difference posting on the analysis
// account: debits when the result is below the fine weight, credits when above.
QList<LancamentoConta> LancamentosConferencia(const LancamentoAnalisado &lancamento,
                                              double resultado, double diferenca,
                                              const QString &contaAnalize,
                                              const QString &idResultado,
                                              const QString &idDiferenca, const QDate &data);
