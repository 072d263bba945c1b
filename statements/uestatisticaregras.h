#pragma once

#include "data/condicaosql.h"
#include "data/usomalancamentos.h"
#include "statements/uextratoregras.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

// Client statistics apart from the form: the queries, the day table and the interest.
//
// The day table is one pass over the days with the movements already added up per day by
// the database (one grouped read), never the postings walked once per day:
//
//     const QMap<QDate, MovimentoDia> dias = ...; // SqlMovimentoDias, grouped by DATA
//     const ResultadoEstatistica r = CalculaEstatistica(inicio, fim, saldoR, saldoF, dias, taxa);

struct FiltroEstatistica {
    QString codigo; // blank: every client account
    QDate inicio;   // invalid: blank
    QDate fim;
    QString codEmpresa;
};

struct MovimentoDia {
    double real = 0;
    double fino = 0;
};

struct DiaEstatistica {
    QDate data;
    int dia = 0;
    double real = 0;
    double fino = 0;
    double subreal = 0;
    double subfino = 0;
    QString dc; // 'D' owing, 'S' settled, 'C' in credit (money balance of the day's close)
};

struct ResultadoEstatistica {
    QList<DiaEstatistica> dias;
    int diasPeriodo = 0;
    int diasDevedor = 0;
    double acumuladoR = 0; // sum of every day's closing balance
    double acumuladoF = 0;
    double mediaR = 0;
    double mediaF = 0;
    double jurosR = 0;
    double jurosF = 0;
};

// Whole days from start to end, both counted; 0 when a date is blank or the end comes first.
int DiasPeriodo(const QDate &inicio, const QDate &fim);

// The day table from the previous balances and the movements per day; the money
// accumulation decides whether averages and interest are computed for both currencies.
// The monthly rate becomes rate / 30 a day over the period's days.
ResultadoEstatistica CalculaEstatistica(const QDate &inicio, const QDate &fim, double saldoAntR,
                                        double saldoAntF, const QMap<QDate, MovimentoDia> &dias,
                                        double taxaMensal);

// The postings of the period, signed (debits negative), with a running sub-total column
// in money (SUBTOTAL) and fine gold (SUBTOTALF) for the rows to carry. `ordem` is an
// ORDER BY list of the query's own columns. The names of the client (NOME) and of the user
// (USUARIO) are not in it: PesquisarEstatistica adds them from CODIGO and CODUSUARIO.
CondicaoSql SqlLancamentosEstatistica(const FiltroEstatistica &f, const QString &ordem);
// The money and fine movement of each day of the period (DATA, REAL, FINO).
CondicaoSql SqlMovimentoDias(const FiltroEstatistica &f);
// The condition of the balance before the start (for SomaLancamentos); the whole history
// when the start is blank.
CondicaoLancamentos CondicaoSaldoAnteriorEstatistica(const FiltroEstatistica &f);

// Title clicks on "Data" and "Valor": ascending first, then by turns; other columns keep
// the order. The posting id breaks ties so the sub-totals follow one stable order.
struct OrdemEstatistica {
    QString campo; // empty: date order
    bool descendente = false;
    QString clausula() const;
    // How the postings are read in this order (see LeituraDaOrdem; `sql` is an ORDER BY
    // list): the dates ascending along an index, each day ordered by the ids as it comes.
    LeituraOrdem leitura(const FiltroEstatistica &f) const;
};
OrdemEstatistica ProximaOrdemEstatistica(const OrdemEstatistica &atual, const QString &campo);
