#pragma once

#include "data/condicaosql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// Liquidations: a group of payment orders settled with one party. The rules that need no
// screen and what the liquidation sheet and list read and write. Every statement is of the
// current company.

// OPS_LIQUIDACAO.SITUACAO (null reads as open).
enum SituacaoLiquidacao { LiqAberta = 0, LiqConfirmada = 1, LiqCancelada = 2 };

// A marked order of the list, as the gathering sees it.
struct OrdemMarcadaLiq {
    QString codops;
    int situacao = 0;
    QString gerouLiquidacao; // 'S': taken by a liquidation that is not cancelled
    double valor = 0;
    QString remetente;
};

// What "Liq.Financeira" gathers: the orders neither cancelled nor taken, their total and
// the sender of the last of them.
struct ReuniaoLiquidacao {
    QStringList codigos;
    double total = 0;
    QString remetente;
};
ReuniaoLiquidacao ReunirLiquidacao(const QList<OrdemMarcadaLiq> &marcadas);

// A party of an earlier liquidation.
struct FavorecidoLiquidacao {
    QString remetente;
    QString nome;
    QString cpfcnpj;
    QString rgie;
};
// The first earlier liquidation of the sender, whose party a new liquidation proposes.
std::optional<FavorecidoLiquidacao>
PrimeiroFavorecidoDoRemetente(const QList<FavorecidoLiquidacao> &anteriores,
                              const QString &remetente);

// A new liquidation as the sheet holds it.
struct LiquidacaoOP {
    QString nome;
    QString remetente;
    QString cpfcnpj;
    QString rgie;
    QString notaFiscal;
    QDate data;
    QTime hora;
    double total = 0;
    QStringList codigos; // the orders it takes
};

// The sheet's checks: the warning and the box that takes the focus (empty: none).
struct FalhaLiquidacao {
    QString mensagem;
    QString componente;
};
std::optional<FalhaLiquidacao> ChecaLiquidacao(const LiquidacaoOP &liquidacao);

// Whether "Confirmar" / "Cancelar" change a liquidation in that state, and their refusals.
bool LiquidacaoConfirmavel(int situacao);
bool LiquidacaoCancelavel(int situacao);
int SituacaoLiquidacao(const QVariant &valor);

// The list's statement: every column, the user's name as USUARIO.
QString SqlPesquisaLiquidacao();
struct FiltroLiquidacao {
    int situacao = 0; // item of "Situação": 0 all, i the state i - 1
    QDate inicial;
    QDate final;
    QString campo; // a column of OPS_LIQUIDACAO: `campo` LIKE texto + '%'
    QString texto;
};
CondicaoSql ConsultaLiquidacao(const QString &codEmpresa, const FiltroLiquidacao &filtro);
// Totals by state: ABERTO, CONFIRMADO, FECHADO (cancelled).
CondicaoSql ConsultaTotaisLiquidacao(const QString &codEmpresa, const QDate &inicial,
                                     const QDate &final);

// ---- Database (each throws DatabaseError)

// The parties of the company's earlier liquidations, one row per distinct
// sender/name/CPF-CNPJ/RG-IE, in the database's order.
QList<FavorecidoLiquidacao> CarregaFavorecidosLiquidacao();
// The distinct names of the company's liquidations.
QStringList NomesLiquidacao();

// Writes a new liquidation in one save: the record (state 0) with the next code of
// OPS_LIQUIDACAO, a link per order and each order flagged as taken. An order that another
// station took, cancelled or deleted since the list was read undoes the whole save
// ("OP 12 alterada em outra estação"). The audit row (table "OPS_LIQUIDACAO", "INCLUSAO")
// follows the commit. Answers the code; throws DatabaseError "Erro: " + the failure.
QString GravarLiquidacao(const LiquidacaoOP &liquidacao);

// Confirm (open to confirmed) and cancel (open or confirmed to cancelled, the orders freed)
// test the state in the update: false when the liquidation no longer is in a state the
// command takes, and nothing changed. Throws DatabaseError "Erro: " + the failure.
bool ConfirmarLiquidacao(const QString &codigo);
bool CancelarLiquidacao(const QString &codigo);
