#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// Stored ledger totals, kept by the database itself so that every writer keeps them right.
//
// - TOTAIS_DELTA: a trigger on CONTA adds a row for every change (the old values taken away,
//   the new ones added), keyed by company, account, TIPO1-TIPO4 and the first day of the
//   posting's stretch (MES; see DiasDosTrechos). Writers only insert: several cashiers
//   posting to one account never change the same row.
// - TOTAIS_SALDO: for each stretch start ATE of a window (a year back to next month), the
//   sums of every posting dated before ATE, by the same key. Only the fold writes it.
// - TOTAIS_CONTROLE: one row once the totals are filled: the window (INICIO, FIM) and the
//   fold's lock (TRAVA), taken without waiting in the fold's own short transaction.
//
// A sum at a cut-off reads the saldo rows of a stretch start, the unfolded deltas before it
// and the postings between it and the cut-off (data/usomalancamentos). Posting 0 never
// counts. A database without the control row answers through the plain sums.
//
// All on the attachment of DM->Con, in transactions of their own. Throws DatabaseError.

// The days of the month where the saldo rows are kept: a cut-off is never more than two
// days of postings away from one (a month of a large ledger is too many rows to read). The
// trigger's MES is the stretch start too (data/schema.cpp): a change of these days needs the
// totals filled again.
inline constexpr int DiasDosTrechos[] = {1, 5, 9, 13, 17, 21, 25, 29};
// The stretch start on or before `data`, and the one after the stretch start `inicio`.
QDate InicioDoTrecho(const QDate &data);
QDate TrechoSeguinte(const QDate &inicio);

// The stretch starts kept for a day: from the month a year before to the next month.
struct JanelaTotais {
    QDate inicio, fim;
    bool valida() const { return inicio.isValid() && fim.isValid() && inicio <= fim; }
};
JanelaTotais JanelaTotaisPara(const QDate &hoje);
QDate InicioDoMes(const QDate &data);

// The window of the filled totals; invalid when they are missing or being filled.
JanelaTotais LerJanelaTotais();

// Each step of a long fill or check: `feitos` of `total`.
using ProgressoTotais = std::function<void(int feitos, int total)>;

// Builds the totals from CONTA when the control row is missing. False when they are
// already there or another workstation is building them.
bool PreencherTotais(const ProgressoTotais &progresso = {});

enum class ResultadoDobra { Feita, Ocupada, SemTotais };
// Merges the deltas into the saldo rows and moves the window to today's (another
// workstation folding at the same moment: Ocupada, nothing done).
ResultadoDobra DobrarTotais();
// The same at most once a minute in this process, errors left to the next try; for the
// readers of the totals.
void DobrarTotaisSeDevido();

// The command-line switch "-VERIFICARTOTAIS [path]": on the database the switch names (see
// LocalBancoLinhaComando), fills the totals when they are missing, then checks them, printing
// each step and what was mended; answers the exit code (0 done, 2 held by another
// workstation, 1 failed).
int VerificarTotaisLinhaComando(const QStringList &argumentos, const QString &pastaPrograma);

// Folds, then compares every saldo row with the sums of CONTA, key by key and month by month,
// and mends what differs. Answers how many rows it mended; -1 when the totals are missing
// or another workstation holds them.
int VerificarTotais(const ProgressoTotais &progresso = {});

// How a sum at the cut-off `antes` (invalid: every date) reads the totals of the window `j`:
// the saldo rows at `saldo` and the deltas before it, with the postings dated from `de` to
// `ate` (exclusive; `ate` invalid: no end) added (`sinal` 1) or taken away (-1), and the
// undated postings when `semData`. Not `possivel` when the cut-off's month is older than the
// window. Of the two stretch starts around the cut-off, the one with fewer days to read.
struct PlanoTotais {
    bool possivel = false;
    QDate saldo, de, ate;
    int sinal = 1;
    bool semData = false;
};
PlanoTotais PlanejarTotais(const JanelaTotais &j, const QDate &antes);
