#pragma once

#include "data/condicaosql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>

// Sums of ledger postings (CONTA, alias a), the one place where the program adds up the
// ledger: previous balances, period totals and average fineness of the statements, and the
// cash books and summaries. A stored running total can replace it later without touching
// a form.
//
// The rows are grouped by TIPO1 and TIPO4 compared byte for byte (the database's collation
// would take 'c' for 'C'), so each caller applies its own reading of the two letters to the
// groups, exactly as its row walk does:
//
//     CondicaoSql c{"a.codigo = :conta and a.data < :inicio and a.codempresa = :emp",
//                   {{":conta", codigo}, {":inicio", inicio}, {":emp", CodEmpresa}}};
//     const auto grupos = SomaLancamentos(c);
//     const double saldo = SaldoAssinado(grupos).valor; // 'C' adds, 'D' subtracts
//
// Every value is bound. Database errors are thrown as DatabaseError.
struct GrupoLancamentos {
    QString tipo1; // null when the column is null
    QString tipo4;
    double valor = 0; // null amounts count as 0
    double fino = 0;
    double bruto = 0;
    int linhas = 0;
};

struct SomaValores {
    double valor = 0;
    double fino = 0;
    double bruto = 0;
    int linhas = 0;
};

// `condicao.texto` is the WHERE clause without "where"; empty: the whole ledger.
QList<GrupoLancamentos> SomaLancamentos(const CondicaoSql &condicao);
// Its statement over a WHERE clause.
QString SqlSomaLancamentos(const QString &condicao);

// What the stored totals (data/utotaislancamentos.h) need to answer a sum: the same rows as
// the condition, told as conditions over the columns the totals keep and a cut-off. The
// condition builders fill it beside the SQL text; a sum they cannot describe this way
// (posting 0 counted, a text in the history, a user, a period with a start) leaves `usar`
// false and goes the plain way.
struct FiltroTotais {
    bool usar = false;
    // Over a.CODEMPRESA, a.CODIGO and a.TIPO1-a.TIPO4 only, compared as the condition
    // compares them; posting 0 is always left out. Empty: every row.
    CondicaoSql chaves;
    QDate antes; // the rows dated before it; invalid: every row, undated ones too
    // And dated on or after it: a period, as the sums at `antes` less the sums at `desde`,
    // both read in one statement. Invalid: no lower bound. Needs `antes`.
    QDate desde;
    // Set where `usar` is false only because the period is too short for the totals to pay:
    // its rows are still those of `chaves` dated from `desde` to `antes`.
    bool periodoCurto = false;
};

struct CondicaoLancamentos : CondicaoSql {
    FiltroTotais totais;
};

// Which way a sum went.
enum class CaminhoSoma { Simples, Totais };

// The same groups, from the stored totals when they can answer it, else by the plain sum.
QList<GrupoLancamentos> SomaLancamentos(const CondicaoLancamentos &condicao,
                                        CaminhoSoma *caminho = nullptr);

// A period's groups and those of the postings before it (a previous balance), from the
// stored totals at the period's two ends in one read when they can answer both: `anterior`
// sums the same keys up to the start (`anterior.totais.antes` is `periodo.totais.desde`).
// Otherwise each its own way.
struct SomaPeriodo {
    QList<GrupoLancamentos> anterior;
    QList<GrupoLancamentos> periodo;
};
SomaPeriodo SomaLancamentosPeriodo(const CondicaoLancamentos &anterior,
                                   const CondicaoLancamentos &periodo,
                                   CaminhoSoma *caminho = nullptr);

// The same sums started now and read beside the caller's own work: when the stored totals
// answer both in one read, or the previous balance alone (a period of a few days is summed
// plainly), that read runs on a thread of its own on another attachment (LerAoLado), so that
// a screen reading its rows meanwhile waits as long as the longer of the two. On the embedded
// engine a period of a few days (`periodoCurto`) right after its previous balance goes in two
// statements side by side: the saldo rows, and the rest with the period's own postings, each
// posting read once; when a fold or a check step came between the two, both are summed again
// on the main connection. `resultado` sums a period the totals did not read, on the main connection
// while that read goes on, and waits for it; a read that cannot answer (its stretch start
// gone, a fault), and sums the totals cannot answer, run the usual way there (the days
// already summed stand). Inside a save nothing goes beside. Made and read on the main
// thread.
class SomaPeriodoAoLado
{
public:
    SomaPeriodoAoLado(const CondicaoLancamentos &anterior, const CondicaoLancamentos &periodo);
    ~SomaPeriodoAoLado();
    SomaPeriodoAoLado(const SomaPeriodoAoLado &) = delete;
    SomaPeriodoAoLado &operator=(const SomaPeriodoAoLado &) = delete;
    SomaPeriodo resultado(CaminhoSoma *caminho = nullptr);
    // Whether a read goes on beside (else `resultado` sums the usual way).
    bool aoLado() const { return m_leitura.valid(); }
    // Whether it sums these conditions.
    bool de(const CondicaoLancamentos &anterior, const CondicaoLancamentos &periodo) const;

private:
    struct Lidos;
    bool lerEmDuas();
    SomaPeriodo resultadoEmDuas(CaminhoSoma *caminho);
    CondicaoLancamentos m_anterior, m_periodo;
    std::shared_ptr<Lidos> m_lidos;
    int m_marcas = 0;
    bool m_soAnterior = false; // the period is summed plainly, in `resultado`
    std::future<void> m_leitura;
    // The read in two: the rest beside the saldo rows, and the sign of the plan's postings.
    std::shared_ptr<Lidos> m_resto;
    std::future<void> m_leituraResto;
    int m_sinal = 1;
};

// Credits minus debits, where a credit has TIPO1 'C' and a debit 'D'; other letters are
// left out (the balance rule of the ledger's sums).
SomaValores SaldoAssinado(const QList<GrupoLancamentos> &grupos);

// Sums grouped by account (CONTA.CODIGO), TIPO1 and TIPO2 as stored bytes, and by a mark: an
// integer SQL expression over the posting (alias a), such as "iif(a.data >= :ini, 1, 0)",
// whose parameters go with the condition's (each name once). For the summaries of every
// account (balances of all clients, reckoning, supplier balances): one pass over the rows
// the condition selects, the caller joining the accounts in the program.
struct GrupoConta {
    QString codigo;
    QString tipo1; // null when the column is null
    QString tipo2;
    int marca = 0;
    double valor = 0; // null amounts count as 0
    double fino = 0;
    double bruto = 0;
    int linhas = 0;
};

// PorTipo2::Nao: TIPO2 left out of the groups (GrupoConta::tipo2 empty), for a caller that
// does not read it: an account with postings of both kinds then sends half the groups.
enum class PorTipo2 { Sim, Nao };
QList<GrupoConta> SomaLancamentosPorConta(const CondicaoSql &condicao,
                                          const QString &marca = QString(),
                                          PorTipo2 tipo2 = PorTipo2::Sim);
// Without a mark, from the stored totals when they can answer it.
QList<GrupoConta> SomaLancamentosPorConta(const CondicaoLancamentos &condicao,
                                          CaminhoSoma *caminho = nullptr,
                                          PorTipo2 tipo2 = PorTipo2::Sim);
// Its statement, for the diagnostic files.
QString SqlSomaLancamentosPorConta(const CondicaoSql &condicao, const QString &marca = QString(),
                                   PorTipo2 tipo2 = PorTipo2::Sim);
// The stored read the overload above runs while the totals can answer (the window as the
// database holds it now), with its values; an empty text when they cannot. For the
// diagnostic files and the bench.
CondicaoSql SqlTotaisPorConta(const CondicaoLancamentos &condicao, PorTipo2 tipo2 = PorTipo2::Sim);

// Debits and credits of each account side by side, one group per account as the collation
// groups its code, TIPO1 read as the summaries read it (SinalDosResumos): for the balances
// of every client, half the rows of the groups by TIPO1. From the stored totals when they can
// answer it, else folded from the plain SomaLancamentosPorConta.
struct SaldoConta {
    QString codigo; // as one of its postings spells it
    double creditoValor = 0;
    double debitoValor = 0;
    double creditoFino = 0;
    double debitoFino = 0;
    int linhas = 0; // of any letter
};
QList<SaldoConta> SaldosPorConta(const CondicaoLancamentos &condicao,
                                 CaminhoSoma *caminho = nullptr);
// The summaries' reading of TIPO1: +1 for a credit ('C' or 'c'), -1 for a debit ('D' or
// 'd'), 0 for other letters.
int SinalDosResumos(const QString &tipo1);

// An account code as the database's collation compares it (letters without case or accent,
// blanks at the end left out), from the classes the database gives each character: two codes
// are equal there when their keys are equal. The sums by account group by it.
QString ChaveDaColacao(const QString &texto);

// The same groups for the listed accounts only, for summaries of a few accounts (expense
// accounts, suppliers): each account's postings are read along the code index, where the
// pass above would read the whole ledger for a small share of it. Keep the condition off
// other indexes of CONTA, or Firebird reads them beside the code index: the company as
// "a.codempresa || '' = :codempresa", dates in the mark. No code: no group.
QList<GrupoConta> SomaLancamentosDasContas(const QStringList &codigos, const CondicaoSql &condicao,
                                           const QString &marca = QString());
// Its condition for one account, the code bound to ParametroContaDaSoma; for the diagnostic
// files: SqlSomaLancamentosPorConta(CondicaoDeUmaConta(c), marca).
inline const QString ParametroContaDaSoma = QStringLiteral(":contadasoma");
CondicaoSql CondicaoDeUmaConta(const CondicaoSql &condicao);
