#pragma once

#include "data/usomalancamentos.h"

#include <QList>
#include <QString>

// Rules of the ledger summaries, free of widgets and of the database: the balances of all
// clients, the accounts reckoning and the supplier balances with their profit, computed from
// the per-account groups of SomaLancamentosPorConta and the accounts read from PESSOAS.

struct PessoaResumo {
    QString codEmpresa;
    QString codigo;
    QString nome;
};

// ---- Balances of all clients ("Conta Corrente Todos Clientes")

struct SaldoCliente {
    QString codEmpresa;
    QString codPessoa;
    QString nome;
    double creditoFino = 0;
    double debitoFino = 0;
    double creditoReal = 0;
    double debitoReal = 0;
    double saldoFino() const { return creditoFino - debitoFino; }
    double saldoReal() const { return creditoReal - debitoReal; }
};

struct TotaisClientes {
    double creditoReal = 0, debitoReal = 0, saldoReal = 0;
    double creditoFino = 0, debitoFino = 0, saldoFino = 0;
};

// One line per client in the clients' order, credits and debits as positive sums of every
// currency (VALOR and FINO of any TIPO2), from the accounts' sums (SaldosPorConta, which
// reads 'c' as 'C'). A client without postings has zeros.
QList<SaldoCliente> SaldosClientes(const QList<PessoaResumo> &clientes,
                                   const QList<SaldoConta> &saldos);
// Over every line, the hidden ones too.
TotaisClientes TotalizaClientes(const QList<SaldoCliente> &linhas);
// "Somente saldo diferente de 0 ?": the money balance alone decides.
bool SaldoClienteVisivel(const SaldoCliente &linha, bool somenteDiferenteZero);

// ---- Accounts reckoning ("Apuração de Contas")

// Marks of the reckoning's groups (SomaLancamentosPorConta's mark).
enum MarcaApuracao { NoPeriodo = 1, ForaDeCliente = 2 }; // TIPO3 <> 'C'

struct SaldoApuracao {
    QString codEmpresa;
    QString codPessoa;
    QString nome;
    double saldoFino = 0; // gold postings (TIPO2 'O') of the period, credits minus debits
    double saldoReal = 0; // money postings (TIPO2 'R') of the period
};

struct TotaisApuracao {
    // Debits come out negative; debits and credits cover the period, the balances every
    // date. Client postings (TIPO3 'C') stay out.
    double debitoReal = 0, creditoReal = 0, saldoReal = 0;
    double debitoFino = 0, creditoFino = 0, saldoFino = 0;
};

// One line per account of `contas` (the expense accounts, in their order).
QList<SaldoApuracao> LinhasApuracao(const QList<PessoaResumo> &contas,
                                    const QList<GrupoConta> &grupos);
// The totals over the postings of every code in `codigos` (the expense accounts), from one
// pass over every date with both marks.
TotaisApuracao TotaisDaApuracao(const QStringList &codigos, const QList<GrupoConta> &grupos);
// The same from two reads: debits and credits from the period's groups marked
// ForaDeCliente, the balances from `saldos`, the non-client groups of every date (their
// marks not looked at).
TotaisApuracao TotaisDaApuracao(const QStringList &codigos, const QList<GrupoConta> &periodo,
                                const QList<GrupoConta> &saldos);

// ---- Supplier balances and profit ("Apuração de Saldos e Lucro")

struct SaldoFornecedor {
    QString codPessoa;
    QString nome;
    double lucro = 0;
    double teor = 0;
    double quantidade = 0;
    double creditos = 0;
    double debitos = 0; // negative
    double fino = 0;
    double valorFechado = 0;
    double valorGasto = 0;
    double valor = 0;
};

struct TotaisFornecedores {
    double bruto = 0, creditos = 0, debitos = 0, saldoFino = 0;
    double valorGasto = 0, valorFechado = 0, valorSaldo = 0;
    double teorMedio = 0, percentualLucro = 0;
};

// The walk of one account's supplier postings (TIPO1 'C' and 'D' exactly, other letters
// left out; TIPO2 'R' the money closed), from its groups.
SaldoFornecedor SaldoDeFornecedor(const PessoaResumo &conta, const QList<GrupoConta> &grupos);
// Profit of a line: (debits + credits) / credits x 100 by ABNT NBR 5891 to two decimals; 0
// when either is 0.
double LucroFornecedor(double creditos, double debitos);
// Average purity of a line: credits / gross x 100 when both are above 0.
double TeorFornecedor(double creditos, double quantidade);
TotaisFornecedores TotalizaFornecedores(const QList<SaldoFornecedor> &linhas);
