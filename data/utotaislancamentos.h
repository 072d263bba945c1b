#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class QSqlDatabase;

struct DatabaseLocation;

// Stored ledger totals, kept by the database itself so that every writer keeps them right.
//
// - TOTAIS_DELTA: a trigger on CONTA adds a row for every change (the old values taken away,
//   the new ones added), keyed by company, account, TIPO1-TIPO4 and the first day of the
//   posting's stretch (MES; see DiasDosTrechos). Writers only insert: several cashiers
//   posting to one account never change the same row.
// - TOTAIS_PARCIAL: deltas a fold merged into the saldo rows of the stretch starts from ATE
//   on (where the sums of these days read), summed by key and MES; they still count for the
//   stretch starts after MES and before ATE, until the fold's second pass merges them there.
//   Only the fold and the check write it.
// - TOTAIS_TRECHO: the stretch starts kept, from the ledger's first month to next month:
//   every one of DiasDosTrechos in the months kept whole (a year back to next month), fewer
//   in older months, as many as their postings need (DiasDoMes).
// - TOTAIS_SALDO: for each stretch start ATE, the sums of every posting dated before ATE, by
//   the same key. Keys with no posting before ATE have no row. Only the fold, the fill and
//   the check write it.
// - TOTAIS_CONTROLE: row 1 once the totals are filled: the months kept whole (INICIO, the
//   first of them; FIM, the last stretch start) and the fold's lock (TRAVA), taken in the
//   fold's own short transaction. Row 2 while a check waits for that lock: when it asked
//   (PEDIDO, the server's clock), so that the folds make way.
//
// A sum at a cut-off reads the saldo rows of a stretch start, the unfolded deltas before it
// (and the partial ones that still count for it) and the postings between it and the cut-off
// (data/usomalancamentos). Posting 0 never
// counts. A database without the control row answers through the plain sums.
//
// Folds run on a connection and a thread of their own (DobrarTotaisSeDevido): a sum never
// waits for one. Everything else runs on the attachment of DM->Con, in transactions of its
// own. Throws DatabaseError.

// The days of the month where the saldo rows of the months kept whole are kept: a cut-off
// is never more than two days of postings away from one (a month of a large ledger is too
// many rows to read). The trigger's MES is the stretch start too (data/schema.cpp): a change
// of these days needs the totals filled again.
inline constexpr int DiasDosTrechos[] = {1, 5, 9, 13, 17, 21, 25, 29};
// The stretch start on or before `data`, and the one after the stretch start `inicio`.
QDate InicioDoTrecho(const QDate &data);
QDate TrechoSeguinte(const QDate &inicio);
QDate InicioDoMes(const QDate &data);

// An older month keeps the days of DiasDosTrechos its postings need, so that a stretch
// holds about LancamentosPorTrecho postings at most: the 1st alone, the 1st and 17th, four
// or all eight. A sum then reads about as many postings in any month, and a ledger of few
// postings a month keeps few saldo rows.
// (Tests lower it, so that a small ledger's older months keep several.)
inline qint64 LancamentosPorTrecho = 40000;
QList<int> DiasDoMes(qint64 lancamentos);

// The months kept whole for a day: from the month a year before to the next month.
struct JanelaTotais {
    QDate inicio, fim;
    bool valida() const { return inicio.isValid() && fim.isValid() && inicio <= fim; }
};
JanelaTotais JanelaTotaisPara(const QDate &hoje);

// The months kept whole in the filled totals; invalid when they are missing or being filled.
JanelaTotais LerJanelaTotais();

// Whether the totals are there to use: the control row and the stretch starts it goes with.
// A control row without them (totals of an older layout, or a fill cut short) is removed,
// so that they are filled again.
bool TotaisProntos();

// The stretch starts kept around a cut-off: the last one on or before it and the first one
// after it (invalid where there is none). Cut-off invalid (every date): the last one. Both
// invalid: the totals are missing.
struct TrechosTotais {
    QDate anterior, seguinte;
};
TrechosTotais LerTrechosTotais(const QDate &antes);

// How a sum at the cut-off `antes` (invalid: every date) reads the totals: the saldo rows at
// `saldo` and the deltas before it, with the postings dated from `de` to `ate` (exclusive;
// `ate` invalid: no end) added (`sinal` 1) or taken away (-1), and the undated postings when
// `semData`. Of the two stretch starts around the cut-off, the one with fewer days to read.
// Not `possivel` without totals.
struct PlanoTotais {
    bool possivel = false;
    QDate saldo, de, ate;
    int sinal = 1;
    bool semData = false;
};
PlanoTotais PlanejarTotais(const TrechosTotais &t, const QDate &antes);
// The same with the stretch starts the database keeps, as this program last read them: they
// change only when the totals are filled, checked or folded, so they are read again after
// this program does one of those, or when a read finds its stretch start gone (another
// workstation's fold moved the months kept whole).
PlanoTotais PlanejarTotais(const QDate &antes);
// Drops the copy of the stretch starts: the next plan reads them again.
void TrechosMudaram();
// Whether the totals are filled and checked (the control row, its stretch starts, no check
// pending), read on `db` with the stretch starts themselves: on the data module's main
// connection they become the copy the plans use, so the first sum after the start reads
// them no more. Throws DatabaseError.
bool TotaisPreenchidosComTrechos(const QSqlDatabase &db);

// Each step of a long fill or check: `feitos` of `total`.
using ProgressoTotais = std::function<void(int feitos, int total)>;

// Builds the totals from CONTA when the control row is missing, a month at a time (each
// committed), taking up a fill cut short from where it stopped. False when they are already
// there or another workstation is building them.
bool PreencherTotais(const ProgressoTotais &progresso = {});

// How much a fold merges in its first committed step: rows of saldo touched, about (an
// account's deltas times the stretch starts after its oldest); and how long each step is
// meant to take, the next ones growing or shrinking with the pace of the last (0: every step
// the size of the first). (Tests lower the one and zero the other, to fold in many steps.)
inline qint64 LinhasPorPassoDaDobra = 100000;
inline double SegundosPorPassoDaDobra = 1.0;

enum class ResultadoDobra { Feita, Ocupada, SemTotais };
// Merges the deltas into the saldo rows and moves the months kept whole to today's (another
// workstation folding at the same moment, or a check waiting for the totals: Ocupada,
// nothing more done), here and now on DM->Con, in steps that each commit (see
// LinhasPorPassoDaDobra). It folds the deltas of the postings saved before it started; the
// ones saved meanwhile wait for the next fold. A first pass merges them into the stretch starts
// of this month on (TOTAIS_PARCIAL keeps what they owe the earlier ones), so that the sums of
// these days soon read none; a second pass merges the rest. The stretch starts that postings dated before
// the first one need are made at its end.
// A fold of this process under way in the background is waited for first.
ResultadoDobra DobrarTotais();
// For the readers of the totals: at most once a minute in this process, asks for a fold on
// the background connection and returns at once. Its errors are left to the next fold and
// never shown: the sums add the waiting deltas, so they stay right meanwhile.
void DobrarTotaisSeDevido();
// Asks for a background fold now.
void DobrarTotaisEmSegundoPlano();
// Waits until no background fold is under way or asked for.
void AguardarDobraTotais();
// Ends the background fold and its connection: a fold under way is cancelled and undone.
// Waits a few seconds at most (TDM::Desconectar calls it).
void PararDobraTotais();

// A saldo row the check mended: its key, its stretch start, what it held and what the
// postings say.
struct LinhaCorrigida {
    QString empresa, conta, tipo1, tipo2, tipo3, tipo4; // null where the column is
    QDate trecho;
    double guardadoValor = 0, guardadoFino = 0, guardadoBruto = 0;
    qint64 guardadoLinhas = 0;
    double lancamentosValor = 0, lancamentosFino = 0, lancamentosBruto = 0;
    qint64 lancamentosLinhas = 0;
};
// One line, for the switch's output and LogErro.txt.
QString DescreverLinhaCorrigida(const LinhaCorrigida &l);

struct VerificacaoTotais {
    ProgressoTotais progresso;
    // How long to wait for the fold's lock held by another workstation; 0: not at all. While
    // it waits, the folds make way (they stop before their next step).
    int esperaSegundos = 0;
    std::function<void()> aguardando; // once, when it starts waiting
    const std::atomic<bool> *parar = nullptr; // set: stops between two stretch starts, undone
    // Filled by the check.
    QList<LinhaCorrigida> corrigidas;
    int zeradas = 0; // saldo rows of no postings left, removed
};

// Folds, moves the months kept whole, makes the stretch starts that postings dated before the
// first one need, then compares every saldo row with the sums of CONTA, key by key and
// stretch by stretch, and mends what differs. Answers how many rows it mended; -1 when the totals are
// missing or another workstation holds them.
int VerificarTotais(const ProgressoTotais &progresso = {});
int VerificarTotais(VerificacaoTotais &verificacao);

// Whether the layout of the stored totals on DM->Con is this program's: their tables, and the
// trigger on CONTA as declared. Only the start's upgrade brings an older database there.
bool TotaisNoLeiauteAtual();

// The command-line switch "-VERIFICARTOTAIS [path]": on the database the switch names (see
// LocalBancoLinhaComando), fills the totals when they are missing, then checks them, waiting
// a while for the fold's lock, printing each step and each row mended, which also goes to
// the program folder's LogErro.txt; answers the exit code (0 done, 2 held by another
// workstation, 1 failed). A database the upgrade has not reached is left untouched (1): the
// program must open it first.
int VerificarTotaisLinhaComando(const QStringList &argumentos, const QString &pastaPrograma);
inline constexpr int EsperaVerificacaoSegundos = 300;
// How long the folds make way for a check that asked (it asks again while it waits): one
// that ended without taking its request back holds no fold longer than that.
inline constexpr int PedidoVerificacaoSegundos = 120;

// What the start's preparation of the totals is doing, for its window: filling them or
// checking them, `feitos` of `total` steps (months, stretch starts); `retomada`: taking up
// a fill, or a check after a fill, that an earlier start did not finish.
struct AndamentoTotais {
    enum class Etapa { Preenchendo, Verificando };
    Etapa etapa = Etapa::Preenchendo;
    bool retomada = false;
    int feitos = 0, total = 0;
};
// Called on the thread that runs PrepararTotais about ten times a second while the work goes
// on in a thread of its own; answers false to stop it.
using AcompanharTotais = std::function<bool(const AndamentoTotais &)>;

struct ResultadoPreparacao {
    enum class Fim {
        Pronta,      // the totals were there and checked: nothing done
        Feita,       // filled (or taken up) and checked
        Ocupada,     // another workstation was filling them or held them
        Interrompida, // stopped (AcompanharTotais answered false): what was committed stays
        Falhou
    };
    Fim fim = Fim::Pronta;
    AndamentoTotais andamento; // where it was when it ended
    QList<LinhaCorrigida> corrigidas;
    QString erro;
};

// The start's preparation of the totals: fills them when they are missing (taking up a fill
// cut short) and then checks them, or checks them when the check after a fill was cut short;
// on a connection and a thread of its own, so that the window showing it answers meanwhile
// and can stop it. Nothing is left half-written: each month of the fill is committed whole,
// and a check stopped is undone and done again at the next start.
ResultadoPreparacao PrepararTotais(const DatabaseLocation &local, const QDate &hoje,
                                   const AcompanharTotais &acompanhar = {});

// Tests only: called at named points inside a fold ("dobra": merged, not yet committed), a
// check ("verificando": it holds the lock; "verificacao": after each stretch start) and a
// fill ("preenchimento": after each
// month committed), on the thread running them; and "parada" on the thread that asked for
// PrepararTotais, once it has told the work to stop.
inline std::function<void(const char *etapa)> EtapaTotaisParaTestes;
