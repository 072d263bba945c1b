#pragma once

// The analysis listings without a screen: the selects of the reprint, deletion, movement and
// deleted-analysis forms, the check for analyses without a fine price, the movement totals and
// the figures of the loose melted-gold entry. Every value is a bound parameter.
//
//     FiltroMovimentoAnalise f{.codEmpresa = "1", .dataIni = d1, .dataFin = d2,
//                              .garimpo = "GERAL", .cliente = "GERAL",
//                              .mostraAvulsoFechamento = "S"};
//     const CondicaoSql lista = SqlMovimentoAnalise(f);
//     dataset->open(DM->Con, lista.texto, lista.parametros);

#include "data/condicaosql.h"
#include "postings/uanaliseregras.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// What the site and client boxes show when they filter nothing.
inline const QString FiltroGeralAnalise = QStringLiteral("GERAL");

// The purchase analyses (no consultations) of the reprint and deletion lists. An invalid date
// leaves its bound out, unless `sempreDatas`: then it is bound as null and nothing is listed.
CondicaoSql SqlListaAnalises(const QString &codEmpresa, const QDate &dataIni,
                             const QDate &dataFin, bool sempreDatas = false);

struct FiltroMovimentoAnalise {
    QString codEmpresa;
    QDate dataIni;
    QDate dataFin;
    QString garimpo = FiltroGeralAnalise;
    QString cliente = FiltroGeralAnalise;
    QString mostraAvulsoFechamento; // 'N': melted gold only; otherwise loose gold too
};

// The movement list, ordered by date and number.
CondicaoSql SqlMovimentoAnalise(const FiltroMovimentoAnalise &f);
// The dates of the listed analyses without a fine price, with their count ("data", "qtd").
CondicaoSql SqlAnaliseSemCotacao(const FiltroMovimentoAnalise &f);
// "Lançamentos sem cotação" and one "Data: dd/mm/yyyy" line per date.
QString MensagemSemCotacao(const QList<QDate> &datas);

struct FiltroAnaliseApagada {
    QString codEmpresa;
    QDate dataIni; // invalid: no lower bound
    QDate dataFin; // invalid: no upper bound
    QString codUsuarioApagou; // empty: any user
};

// The archived (deleted) purchase analyses with the user who made and who deleted each.
CondicaoSql SqlAnalisesApagadas(const FiltroAnaliseApagada &f);

// One listed analysis, as far as the totals care.
struct LinhaTotalAnalise {
    double pesoReal = 0;  // P
    double totalPago = 0; // V
    double pesoFino = 0;  // F
    double teor = 0;      // T
    double precoFino = 0; // the day's fine price of the analysis
};

struct TotaisMovimento {
    double finoMedio = 0; // V / F
    double teorMedio = 0; // F / P * 100; the row's own purity when it is alone
    double pesoTotal = 0; // P
    double totalFino = 0; // F; with the quotation and two rows or more, each V / its price
    double totalPago = 0; // V
};

// The totals of the listed rows; nothing for an empty list (the boxes keep their values).
// A zero divisor gives 0.
std::optional<TotaisMovimento> TotaisMovimentoAnalise(const QList<LinhaTotalAnalise> &linhas,
                                                      bool cotacao);

// The loose entry: total paid = fine price * real weight.
double TotalPagoAvulso(double precoFino, double pesoReal);
// Fine weight = total paid / price per thousandth when both are above 0; otherwise nothing
// (the box keeps its value).
std::optional<double> FinoAvulso(double totalPago, double precoMil);
// Purity = liquid / dry * index 1 - index 2 when both weights are above 0 (no range check);
// otherwise nothing.
std::optional<double> TeorAvulso(double pesoSeco, double pesoLiquido,
                                 const IndicesPureza &indices);
