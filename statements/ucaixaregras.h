#pragma once

#include "statements/uextratoregras.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The rules of the two cash books, free of widgets: which postings they list and count,
// their SELECTs, their report layouts and running sub-totals.

// The company's parameters the cash books read.
struct ParametrosCaixa {
    QString codEmpresa;
    bool somenteDinheiro = false; // MOSTRAOURO_CAIXA_DH "N"
    QList<int> remessa;           // CONTA_REMESSSA_OURO
    QString contaFechamento;      // conta_fechamemento
    QString contaTicket;          // conta_TICKET
    QString contaTransito;        // conta_transito
};
// The current company's row (DM->qrParametros). A bad CONTA_REMESSSA_OURO entry raises
// std::runtime_error naming the parameter and the entry.
ParametrosCaixa LerParametrosCaixa();

// Money cash book: every account, a stored TIPO4 of exactly 'C', money only when asked,
// the remittance clients left out.
FiltroExtrato FiltroCaixaDinheiro(const ParametrosCaixa &p, const QDate &inicio,
                                  const QDate &fim);
// Gold cash book: gold postings with a stored TIPO4 'C', without the remittance clients,
// the closing account and the ticket account.
FiltroExtrato FiltroCaixaOuro(const ParametrosCaixa &p, const QDate &inicio, const QDate &fim);

// The base SELECTs over CONTA a, without WHERE.
QString MontaSqlCaixa();
// Its FINO and BRUTO carry the sign of the posting: positive for credits.
QString MontaSqlCaixaOuro();

// The money cash statement's layout by "Mostra preço do mil ?" (0 "Sim", 1 "Não") and
// "Estilo impressão ?" (0 "Normal", 1 "Extendido").
QString LayoutExtratoCaixa(int precoMil, int estilo);
// The gold cash book's by "Modelo:" (0 "Fino", 1 "Bruto").
QString LayoutCaixaOuro(int modelo);
QString NomeRelCaixaOuro(int modelo);

// Gold totals from grouped sums: gross in the money slots (R), fine in the gold ones (O);
// credits and debits are positive sums of the stored quantities.
TotaisExtrato TotaisCaixaOuro(const QList<GrupoLancamentos> &grupos, double anteriorBruto,
                              double anteriorFino);

// The gold report's running sub-totals over signed rows: every credit or debit counts.
struct LinhaCaixaOuro {
    QString tipo1;
    double bruto = 0, fino = 0; // signed
};
QList<SubtotalLinha> SubtotaisCaixaOuro(const QList<LinhaCaixaOuro> &linhas,
                                        double anteriorBruto, double anteriorFino);

// Whether a posting may be checked against its analysis: it is on the transit account.
bool LancamentoDeTransito(const QString &codigo, const QString &contaTransito);

// Elapsed time as "hh:mm:ss".
QString TextoTempo(qint64 milissegundos);
