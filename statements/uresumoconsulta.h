#pragma once

#include "data/condicaosql.h"
#include "data/usomalancamentos.h"
#include "statements/uresumoregras.h"

#include <QDate>

// Reads of the ledger summaries: the accounts from PESSOAS and their sums through
// SomaLancamentosPorConta (every client, or every account from the stored totals) or
// SomaLancamentosDasContas (the few expense and supplier accounts, along the code index),
// outside any transaction. Posting 0 stays out of every sum and every statement filters on
// the company. The code lists of the parameters are read by ListaCodigos (a bad entry throws,
// naming the parameter and the entry) and bound.

// ---- Balances of all clients

struct FiltroSaldosClientes {
    QDate corte;            // inclusive; invalid: every date
    int tipoFechamento = 0; // "Todos", "Real" (TIPO2 '2'), "Ouro" (TIPO2 '1')
    QString excluidas;      // CONTA_CLIENTE_EXCLUIDA as stored
    QString remessa;        // CONTA_REMESSSA_OURO as stored
    QString codEmpresa;
};

// The clients, in the database's order of names.
CondicaoSql SqlClientesSaldos(const FiltroSaldosClientes &filtro);
// The client postings (TIPO3 'C') up to the cut-off day.
CondicaoLancamentos CondicaoSaldosClientes(const FiltroSaldosClientes &filtro);
QList<SaldoCliente> ConsultaSaldosClientes(const FiltroSaldosClientes &filtro);

// ---- Accounts reckoning

struct ConsultaApuracao {
    QList<SaldoApuracao> linhas;
    TotaisApuracao totais;
    QString sqlLinhas; // the statements with their values, for the diagnostic files
    QString sqlSaldo;
    CaminhoSoma caminhoSaldo = CaminhoSoma::Simples; // how the balances of every date were read
};

// The reckoning's balances: the non-client postings (TIPO3 <> 'C') of every date and every
// account, for the stored totals.
CondicaoLancamentos CondicaoSaldosApuracao(const QString &codEmpresa);
// Dates may be invalid (no limit on that side). With a period and the stored totals there,
// the period is read per account along (CODIGO, DATA) and the balances from the totals;
// otherwise one read of every date per account.
ConsultaApuracao ConsultaApuracaoContas(const QDate &inicio, const QDate &fim,
                                        const QString &codEmpresa);

// ---- Supplier balances and profit

// Every person of type 'O' and the clients of CONTA_REMESSSA_OURO (`remessa` as stored),
// any status, in the database's order.
CondicaoSql SqlContasFornecedores(const QString &remessa, const QString &codEmpresa);
// Their supplier postings (TIPO3 'O') of every date: of every account from the stored totals,
// or of each listed account through SomaLancamentosDasContas.
CondicaoLancamentos CondicaoSomaFornecedores(const QString &codEmpresa);
QList<SaldoFornecedor> ConsultaSaldosFornecedores(const QString &remessa,
                                                  const QString &codEmpresa,
                                                  CaminhoSoma *caminho = nullptr);

// A statement followed by its bound values, one "name = value" a line.
QString TextoComValores(const QString &sql, const ParametrosSql &parametros);
