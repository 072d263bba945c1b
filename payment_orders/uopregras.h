#pragma once

#include "data/condicaosql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The rules of payment orders that need no screen: states, the calculated columns of the
// order list, the list's and the totals' statements, which orders each command changes, the
// texts of the commands and the ledger postings of a closed order.

// OPS.SITUACAO. A new order has no state, which reads as open.
enum SituacaoOP { OPAberta = 0, OPEnviada = 1, OPFechada = 2, OPCancelada = 3 };
int SituacaoOP(const QVariant &valor);

// OPS.TIPOPAGAMENTO and OPS.PIXTIPO.
enum TipoPagamentoOP { OPDeposito = 0, OPBoleto = 1, OPEmMaos = 2, OPPix = 3 };

// ---- Calculated columns of the order list (a reader gives a column of the row)

using LeitorCampoOP = std::function<QVariant(const QString &campo)>;
// The kind's text: "Depósito", "Boleto", "Em Mãos", "Pix" (an unknown kind is a deposit).
QString TextoTipoPagamento(int tipoPagamento);
QString CalcTipoPagamento(const LeitorCampoOP &campo);   // "Depósito", "Boleto", "Em Mãos", "Pix"
QString ImgSituacao(const LeitorCampoOP &campo);         // "0" to "3": the state picture
QString CalcDocPagamento(const LeitorCampoOP &campo);    // account, boleto, Pix key
QString CalcPixTipo(const LeitorCampoOP &campo);         // Pix orders only
QString CalcDocPagamentoRel(const LeitorCampoOP &campo); // one line for reports

// ---- The list's statement

// The list's SELECT without WHERE: every OPS column and USUARIO, the creating user's name.
QString SqlPesquisaOP();

// What the filters of the list ask for. Texts the user typed become bound parameters.
struct FiltroOP {
    int marcadas = 0;      // item of "Mostrar": 0 all, 1 marked, 2 unmarked
    int situacao = 0;      // item of "Situação": 0 all, i the state i - 1
    int tipoPagamento = 0; // item of "Tipo Pagamento": 0 all, i the kind i - 1
    QDate inicial;         // emission from (null: no limit)
    QDate final;           // emission up to (null: no limit)
    // Quick search: `campo` LIKE the text followed by '%', or the day of `campo` equal to
    // `data`. The field must be a column of OPS (CampoPesquisaValido).
    QString campo;
    QString texto;
    QDate data;
};
// SqlPesquisaOP() with the WHERE of the company and the filter.
CondicaoSql ConsultaOP(const QString &codEmpresa, const FiltroOP &filtro);

// The totals of the company's orders emitted between the dates (null: no limit), cancelled
// orders left out. Columns NAOMARCADO, MARCADO, ABERTO, CONFIRMADO, FECHADO, TAXA.
CondicaoSql ConsultaTotaisOP(const QString &codEmpresa, const QDate &inicial, const QDate &final);

// A search and sort field taken from a settings file or a title: a column of OPS (USUARIO and
// the calculated columns are not columns of the table).
bool CampoPesquisaValido(const QString &campo, const QStringList &colunasOps);
// The fields whose locate box is the drop-down list of known values.
bool CampoComLista(const QString &campo);
// The columns whose title does not sort.
bool CampoSemOrdenacao(const QString &campo);

// ---- Commands over marked orders

enum class ComandoOP { Confirmar, Fechar, Reajustar, Cancelar };

// An order as a command sees it.
struct OrdemOP {
    QString codops;
    int situacao = OPAberta;
    QString debitoCodigo; // the client account debited on closing; blank: no postings
    double valor = 0;
    double taxa = 0;
    double mil = 0;
    double fino = 0;
    QString remetente;
    QString favorecido;

    bool temDebito() const { return !debitoCodigo.trimmed().isEmpty(); }
};

// Whether the command changes an order in that state.
bool ComandoAceita(ComandoOP comando, int situacao);

// Close refuses the batch while an order with a debit account has no fine gold or no price
// per thousandth: the codes, in order.
QStringList OpsSemMil(const QList<OrdemOP> &elegiveis);
QString MensagemOpsSemMil(const QStringList &codigos);

// Readjust completes the postings of a closed order with a debit account and no fine gold.
bool PrecisaReajuste(const OrdemOP &ordem);
// The price per thousandth a readjusted order gets.
inline constexpr double MilReajuste = 100.0;

// One ledger posting of an order: always a money debit of the client account.
struct LancamentoOP {
    double valor = 0;
    double mil = 0;
    double fino = 0;
    QString historico;
};
// "Pag. OP: " / "Taxa OP: " + sender + " / " + payee + " Nº:" + code, cut to 100 characters.
QString HistoricoOP(const QString &prefixo, const OrdemOP &ordem);
// The main posting and, with a fee, the fee posting of a closing; none without a debit
// account or fine gold.
QList<LancamentoOP> LancamentosFechamento(const OrdemOP &ordem);
// The order readjusted (MIL 100, FINO = VALOR / MIL) and its postings.
QList<LancamentoOP> LancamentosReajuste(OrdemOP &ordem);

// Texts of a command: nothing to do, the question, the end ("3 OPS Fechada(s)").
QString MensagemNenhumaOP(ComandoOP comando);
QString PerguntaComando(ComandoOP comando, int quantidade);
QString MensagemFimComando(ComandoOP comando, int quantidade);
// The error of an order that another station changed after the list was read.
QString MensagemOpAlterada(const QString &codops);
// The first line of the error of a command that lost a race: another station changed the
// same order at the same instant (empty `codops`: an order of the command).
QString MensagemOpConcorrente(const QString &codops);
