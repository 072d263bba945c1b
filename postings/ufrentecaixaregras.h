#pragma once

#include "data/condicaosql.h"
#include "data/usomalancamentos.h"

#include <QDate>
#include <QList>
#include <QString>

// The figures of the cash front and the average closing quote, apart from the panel. Every
// value goes bound; reads run outside any transaction. The company's parameters are read
// from DM->qrParametros at each call, so a changed parameter counts at the next refresh.

// What the cash books count on the panel: the company, ids other than '0', TIPO4 exactly
// 'C' (empty, null or 'c' do not count), money only when `somenteDinheiro`, and the codes
// of CONTA_REMESSSA_OURO left out.
struct FiltroCaixa {
    QString codEmpresa;
    bool somenteDinheiro = true; // MOSTRAOURO_CAIXA_DH = 'N'
    QList<int> remessa;          // CONTA_REMESSSA_OURO
};
// The filter of the current company's parameters. A bad CONTA_REMESSSA_OURO entry raises
// std::runtime_error naming it.
FiltroCaixa FiltroCaixaParametros();
// The conditions on CONTA (alias a) with their parameters, to follow an "and" or a "where".
CondicaoLancamentos CondicaoCaixa(const FiltroCaixa &filtro);
// The same rows dated before `data`: the balance brought forward.
CondicaoLancamentos CondicaoCaixaAntes(const FiltroCaixa &filtro, const QDate &data);

// The figures of the panel for one working date.
struct FigurasCaixa {
    double saldoAnterior = 0;
    double debitos = 0;
    double creditos = 0;
    double saldo = 0;
    double valorFechado = 0;
    double finoFechado = 0;
    double comprado = 0;      // fine bought over tickets
    double compradoBruto = 0; // gross bought over tickets
    double valorGasto = 0;
    double retencao = 0;
    bool temCompra = false; // fine bought above 0: purity and price per gram make sense
    double teorMedio = 0;
    double mediaGrama = 0;
};
// Reads every figure; nothing is returned half-done (database errors are thrown as
// DatabaseError).
FigurasCaixa LerFigurasCaixa(const QDate &data);

// The label texts of the figures, in the panel's patterns ("0,00" where a figure has no
// meaning). Keys are the labels' names ("lbsaldoanterior" ...).
struct TextoFigura {
    QString nome;
    QString texto;
};
QList<TextoFigura> TextosFigurasCaixa(const FigurasCaixa &f);
// The closing quote as "Cotação:" shows it.
QString TextoCotacaoCaixa(double cotacao);

// The day's money postings of the list: statement and parameters (a date, the filter).
CondicaoSql SqlListaCaixa(const FiltroCaixa &filtro, const QDate &data);

// ---- Average closing quote

// The average MIL of the closings of one day on the closing account (0 without closings).
double CotacaoMediaDia(const QDate &data);

// The figures of the average dialog.
struct CotacaoMedia {
    double saldoAnterior = 0;
    double cotacaoAnterior = 0;
    double quantidadeAnterior = 0;
    double saldoAtual = 0; // value closed on the day
    double cotacaoAtual = 0;
    double quantidadeAtual = 0;
    double saldoTotal = 0;
    double qtdTotal = 0;
    double media = 0;
};
// The quantities, totals and new average from the four read figures.
CotacaoMedia CalcularCotacaoMedia(double saldoAnterior, double cotacaoAnterior,
                                  double saldoAtual, double cotacaoAtual);
// Reads the four figures for the working date and computes the rest: the money balance
// brought forward, the most recent day average above 0 of the six days before, the value
// closed and the day average.
CotacaoMedia LerCotacaoMedia(const QDate &data);

// Stores PRECO_FECHAMENTO of the current company in one save; once committed, writes the
// "ALTERACAO" audit row of table "PARAMETROS" (new and old value) and reads the parameters
// again. Throws DatabaseError; nothing is written or audited then.
void GravarPrecoFechamento(double preco);

// ---- Ticket amounts

struct ValoresTicket {
    double teor = 0;
    double fino = 0;
    double totalPagar = 0;
    bool valido = false; // all three inputs above 0
};
// Purity = price per gram / price per thousandth x 100 (4 decimals), fine = gross x purity /
// 100 (4 decimals), to pay = gross x price per gram (2 decimals); zeros unless the three
// inputs are above 0.
ValoresTicket CalcularTicket(double bruto, double grama, double mil);
