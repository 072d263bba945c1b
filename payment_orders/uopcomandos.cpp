/*
 * Writes the order list's changes to OPS: marks, state commands and deletion, each keyed by the
 * current company and the order code. Batch calls open one SaveTransaction and run the per-order
 * step in input order. They keep the code being written and commit only after every step returns.
 * ErroComando rewraps any DatabaseError with that code. Staleness is caught in two ways:
 * conditional updates must affect exactly one row, and the order is reread with LerOrdemOP. Either
 * failure throws the altered-order error. Ledger postings live in the conta table, tied to CODOPS.
 */
#include "payment_orders/uopcomandos.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/env/environment.h"

#include <QSqlQuery>

namespace
{

// The columns an order keeps in the archive (the Pix columns are not archived).
const char *const kColunasArquivo =
    "CODOPS, CODEMPRESA, FAVORECIDO, VALOR, TAXA, CONTA, AGENCIA, BANCO, CIDADE, ESTADO, "
    "REMETENTE, COMPRAOURO, EMISSAO, DATADIGITACAO, DOCUMENTO, OBSER1, CPFCNPJFAVORECIDO, SEL, "
    "CODUSUARIO, DEBITO_IDCONTA, CREDITO_IDCONTA, DEBITO_CODIGO, CREDITO_CODIGO, ENDERECO, "
    "SITUACAO, TIPOPAGAMENTO, FINO, MIL, BAIRRO, GEROULIQUIDACAO";

// Every staleness check in this file ends here.
[[noreturn]] void Alterada(const QString &codops)
{
    throw DatabaseError(MensagemOpAlterada(codops));
}

// The state changes only while the order still has the state the list showed.
void AlterarSituacao(const OrdemOP &lista, int nova)
{
    // coalesce turns a null SITUACAO into 0, so a list state of 0 still matches a row whose column
    // is null.
    QSqlQuery q = ExecutarSql(DM->Con,
                              QStringLiteral("update OPS set SITUACAO = ? where CODEMPRESA = ? "
                                             "and CODOPS = ? and coalesce(SITUACAO, 0) = ?"),
                              {nova, CodEmpresa, lista.codops, lista.situacao});
    // No row matched: the state moved on, or the order vanished, after the list was read.
    if (q.numRowsAffected() != 1)
        Alterada(lista.codops);
}

// The order as this save sees it, after its own update.
OrdemOP OrdemAtual(const QString &codops)
{
    const std::optional<OrdemOP> ordem = LerOrdemOP(codops);
    // The order disappeared between this save's update and the reread.
    if (!ordem)
        Alterada(codops);
    return *ordem;
}

void InserirLancamento(const OrdemOP &ordem, const LancamentoOP &l, const QDate &data,
                       const QDate &dataDigitacao, const QTime &horario)
{
    // Each posting takes the next CONTA code before its insert.
    const QString idConta = DM->ProximoCodigo(QStringLiteral("CONTA"));
    // DEBITO_IDCONTA stays null.
    ExecutarSql(DM->Con,
                QStringLiteral("insert into conta (tipo1, data, tipo2, tipo3, tipo4, valor, bruto, "
                               "mil, teor, fino, historico, codigo, codops, codusuario, "
                               "codempresa, idconta, datadigitacao, horario) values "
                               "('D', ?, 'R', 'C', 'C', ?, 0, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {data, l.valor, l.mil, l.fino, l.historico, ordem.debitoCodigo, ordem.codops,
                 CodUsuario, CodEmpresa, idConta, dataDigitacao, horario});
}

void EscreverMarca(const QString &codops, bool marcada)
{
    ExecutarSql(DM->Con,
                QStringLiteral("update OPS set SEL = ? where CODEMPRESA = ? and CODOPS = ?"),
                {marcada ? QStringLiteral("1") : QStringLiteral("0"), CodEmpresa, codops});
}

void ExcluirLancamentosOP(const QString &codops)
{
    ExecutarSql(DM->Con, QStringLiteral("delete from conta where CODOPS = ? and CODEMPRESA = ?"),
                {codops, CodEmpresa});
}

// A command's failure as the user reads it: "Erro: " and the server's text, under a first
// line of its own when another station changed the order `codops` at the same instant.
DatabaseError ErroComando(const DatabaseError &e, const QString &codops)
{
    // Only a concurrent-write conflict gets the extra first line. Every other error keeps its text
    // behind "Erro: ", and both keep the server's SQL code.
    if (!ConflitoConcorrente(e))
        return DatabaseError(QStringLiteral("Erro: ") + e.message(), e.sqlCode());
    return DatabaseError(QStringLiteral("Erro: ") + MensagemOpConcorrente(codops) +
                             QLatin1Char('\n') + e.message(),
                         e.sqlCode());
}

} // namespace

std::optional<OrdemOP> LerOrdemOP(const QString &codops)
{
    QSqlQuery q = ExecutarSql(DM->Con,
                              QStringLiteral("select SITUACAO, DEBITO_CODIGO, VALOR, TAXA, MIL, "
                                             "FINO, REMETENTE, FAVORECIDO from OPS "
                                             "where CODEMPRESA = ? and CODOPS = ?"),
                              {CodEmpresa, codops});
    // No row means the order does not exist for this company.
    if (!q.next())
        return std::nullopt;
    OrdemOP o;
    o.codops = codops;
    o.situacao = SituacaoOP(q.value(0));
    o.debitoCodigo = q.value(1).toString();
    o.valor = q.value(2).toDouble();
    o.taxa = q.value(3).toDouble();
    o.mil = q.value(4).toDouble();
    o.fino = q.value(5).toDouble();
    o.remetente = q.value(6).toString();
    o.favorecido = q.value(7).toString();
    return o;
}

void GravarMarcaOP(const QString &codops, bool marcada)
{
    try {
        EscreverMarca(codops, marcada);
    } catch (const DatabaseError &e) {
        // Ordinary failures of a single mark are rethrown unchanged, without the "Erro: " prefix.
        if (!ConflitoConcorrente(e))
            throw;
        throw ErroComando(e, codops);
    }
}

void GravarMarcasOP(const QStringList &codigos, bool marcada,
                    const std::function<void(int)> &progresso)
{
    // Holds the code being written, so the error can name the order that failed.
    QString atual;
    try {
        SaveTransaction save;
        for (int i = 0; i < codigos.size(); ++i) {
            if (progresso)
                progresso(i + 1);
            atual = codigos[i];
            EscreverMarca(atual, marcada);
        }
        // Cleared before the commit, so a failure in commit blames no order.
        atual.clear();
        if (progresso)
            progresso(0);
        save.commit();
    } catch (const DatabaseError &e) {
        throw ErroComando(e, atual);
    }
}

OrdemOP AplicarComandoOP(ComandoOP comando, const OrdemOP &lista)
{
    const QDateTime agora = Environment::instance().now();
    switch (comando) {
    // Confirm only moves the state; the answer is the list's copy with the new state, not a
    // reread.
    case ComandoOP::Confirmar: {
        AlterarSituacao(lista, OPEnviada);
        OrdemOP feita = lista;
        feita.situacao = OPEnviada;
        return feita;
    }
    case ComandoOP::Fechar: {
        // The state changes first, so a stale close fails before any posting is written.
        AlterarSituacao(lista, OPFechada);
        // The amounts as they are now: another station may have edited the open order.
        const OrdemOP atual = OrdemAtual(lista.codops);
        // An order that OpsSemMil still reports after the reread fails as altered. Its state
        // change is left to the enclosing save.
        if (!OpsSemMil({atual}).isEmpty())
            Alterada(lista.codops);
        // Close dates its postings with DataLancamento and DataSistema as the typing date.
        // Readjust below uses DataSistema and the clock's date instead.
        for (const LancamentoOP &l : LancamentosFechamento(atual))
            InserirLancamento(atual, l, DataLancamento, DataSistema, agora.time());
        return atual;
    }
    case ComandoOP::Reajustar: {
        // An order the list shows as needing nothing is answered as is, and nothing is written.
        if (!PrecisaReajuste(lista))
            return lista;
        OrdemOP atual = OrdemAtual(lista.codops);
        // Rechecked on the current row, because another station may have readjusted it meanwhile.
        if (!PrecisaReajuste(atual))
            Alterada(lista.codops);
        const QList<LancamentoOP> lancamentos = LancamentosReajuste(atual);
        // The guard (state 2 and a FINO that is null or not positive) lets only one readjustment
        // of an order succeed.
        QSqlQuery q =
            ExecutarSql(DM->Con,
                        QStringLiteral("update OPS set MIL = ?, FINO = ? where CODEMPRESA = ? and "
                                       "CODOPS = ? and SITUACAO = 2 and coalesce(FINO, 0) <= 0"),
                        {atual.mil, atual.fino, CodEmpresa, lista.codops});
        if (q.numRowsAffected() != 1)
            Alterada(lista.codops);
        for (const LancamentoOP &l : lancamentos)
            InserirLancamento(atual, l, DataSistema, agora.date(), agora.time());
        return atual;
    }
    case ComandoOP::Cancelar: {
        // Postings go only when the list showed the order closed and the reread order has a debit
        // account.
        AlterarSituacao(lista, OPCancelada);
        OrdemOP feita = OrdemAtual(lista.codops);
        if (lista.situacao == OPFechada && feita.temDebito())
            ExcluirLancamentosOP(lista.codops);
        return feita;
    }
    }
    return lista;
}

QList<OrdemOP> ExecutarComandoOP(ComandoOP comando, const QList<OrdemOP> &ordens,
                                 const std::function<void(int)> &progresso)
{
    QList<OrdemOP> feitas;
    QString atual; // the order being written when it failed
    try {
        SaveTransaction save;
        for (int i = 0; i < ordens.size(); ++i) {
            if (progresso)
                progresso(i + 1);
            atual = ordens[i].codops;
            // Outcomes are collected in input order. A throw leaves the loop before commit.
            feitas << AplicarComandoOP(comando, ordens[i]);
        }
        atual.clear();
        if (progresso)
            progresso(0);
        save.commit();
    } catch (const DatabaseError &e) {
        throw ErroComando(e, atual);
    }
    return feitas;
}

bool OpVinculadaLiquidacao(const QString &codops)
{
    // Any row in OPS_LIQUIDACAO_OPS for this order and company counts; a non-null first value
    // means one was found.
    return !ValorSql(DM->Con,
                     QStringLiteral("select CODOPS FROM OPS_LIQUIDACAO_OPS "
                                    "WHERE CODOPS = ? AND CODEMPRESA = ?"),
                     {codops, CodEmpresa})
                .isNull();
}

void ExcluirOP(const QString &codops)
{
    try {
        SaveTransaction save;
        // Read first: the order must exist, and its state and debit decide whether postings are
        // deleted.
        const OrdemOP ordem = OrdemAtual(codops);
        const QString colunas = QString::fromLatin1(kColunasArquivo);
        // %1 fills both column lists, so the archive insert and its select always name the same
        // columns. The deleting user is appended, cast to varchar(12).
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into OPS_APAGADOS (%1, CODUSUARIOAPAGOU) "
                                   "select %1, cast(? as varchar(12)) from OPS "
                                   "where CODEMPRESA = ? and CODOPS = ?")
                        .arg(colunas),
                    {CodUsuario, CodEmpresa, codops});
        if (ordem.situacao == OPFechada && ordem.temDebito())
            ExcluirLancamentosOP(codops);
        QSqlQuery q = ExecutarSql(
            DM->Con, QStringLiteral("delete from OPS where CODEMPRESA = ? and CODOPS = ?"),
            {CodEmpresa, codops});
        // The delete must remove exactly one row, or the order counts as altered and nothing
        // commits.
        if (q.numRowsAffected() != 1)
            Alterada(codops);
        save.commit();
    } catch (const DatabaseError &e) {
        throw ErroComando(e, codops);
    }
    // Only a deletion that happened is audited.
    DM->GravarAuditoria(QStringLiteral("Exclusão de registro de OPS"), QStringLiteral("OPS"),
                        QStringLiteral("EXCLUSAO"), codops);
}
