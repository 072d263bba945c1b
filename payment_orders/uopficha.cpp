/*
 * Reads and writes one payment order's form. Its three jobs are the debit account's name, a copy
 * of the fields of the newest order for an account, and the save. GravarFichaOP builds the column
 * list once with ColunasFicha and inserts or updates under GravarConferindo. It keeps the new and
 * old values in an AlteracaoRegistro and hands the audit row to the save's after-commit step. Its
 * second callback gives GravarConferindo the row expected under the key, without EMISSAO. Nomes
 * and Valores split one list, so column names, placeholders and values stay aligned by index.
 */
#include "payment_orders/uopficha.h"

#include "data/alteracaoregistro.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"

#include <QDateTime>
#include <QSqlQuery>

namespace
{

// The columns the sheet writes, with their values, in the table's order.
ColunasValores ColunasFicha(const FichaOP &f)
{
    // The update pairs the i-th name with the i-th old value read and the i-th new value, so this
    // order is the one both statements use. EMISSAO is stored as a timestamp at midnight.
    ColunasValores c = {{QStringLiteral("FAVORECIDO"), f.favorecido},
                        {QStringLiteral("CPFCNPJFAVORECIDO"), f.cpfcnpj},
                        {QStringLiteral("VALOR"), f.valor},
                        {QStringLiteral("TAXA"), f.taxa},
                        {QStringLiteral("CONTA"), f.conta},
                        {QStringLiteral("AGENCIA"), f.agencia},
                        {QStringLiteral("BANCO"), f.banco},
                        {QStringLiteral("ENDERECO"), f.endereco},
                        {QStringLiteral("BAIRRO"), f.bairro},
                        {QStringLiteral("CIDADE"), f.cidade},
                        {QStringLiteral("REMETENTE"), f.remetente},
                        {QStringLiteral("COMPRAOURO"), f.compraOuro},
                        {QStringLiteral("EMISSAO"), QDateTime(f.emissao, QTime(0, 0))},
                        {QStringLiteral("DOCUMENTO"), f.documento},
                        {QStringLiteral("OBSER1"), f.observacao},
                        {QStringLiteral("TIPOPAGAMENTO"), f.tipoPagamento},
                        {QStringLiteral("FINO"), f.fino},
                        {QStringLiteral("MIL"), f.mil},
                        {QStringLiteral("PIXTIPO"), f.pixTipo},
                        {QStringLiteral("PIXCHAVE"), f.pixChave}};
    // Emptying the box keeps the stored account.
    if (!f.debitoCodigo.trimmed().isEmpty())
        c.append({QStringLiteral("DEBITO_CODIGO"), f.debitoCodigo.trimmed()});
    return c;
}

// Names in list order. Valores answers the values in that same order, so each ? meets its own
// value.
QStringList Nomes(const ColunasValores &colunas)
{
    QStringList nomes;
    for (const auto &c : colunas)
        nomes << c.first;
    return nomes;
}

QVariantList Valores(const ColunasValores &colunas)
{
    QVariantList valores;
    for (const auto &c : colunas)
        valores << c.second;
    return valores;
}

} // namespace

std::optional<QString> NomeContaDebitoOP(const QString &codigo)
{
    // Matches only a person with the given status and type in this company, using the trimmed
    // code.
    QSqlQuery q =
        ExecutarSql(DM->Con,
                    QStringLiteral("select codpessoa, nome from pessoas where status = ? "
                                   "and tipo = ? and codpessoa = ? and codempresa = ?"),
                    {QStringLiteral("2"), QStringLiteral("C"), codigo.trimmed(), CodEmpresa});
    // No match answers none, so a caller can tell an unknown account from one with an empty name.
    if (!q.next())
        return std::nullopt;
    return q.value(1).toString();
}

std::optional<FichaOP> CopiaFichaPorConta(const QString &conta)
{
    // The account matches as a substring (like %conta%). The highest numeric CODOPS wins, then the
    // latest emission, and rows 1 to 1 keeps just that row.
    QSqlQuery q = ExecutarSql(
        DM->Con,
        QStringLiteral("select remetente, favorecido, agencia, cpfcnpjfavorecido, banco, cidade, "
                       "compraouro, debito_codigo, documento, taxa, endereco, bairro from ops "
                       "where codempresa = ? and conta like ? "
                       "order by cast(codops as integer) desc, emissao desc rows 1 to 1"),
        {CodEmpresa, QLatin1Char('%') + conta + QLatin1Char('%')});
    if (!q.next())
        return std::nullopt;
    // Only these twelve columns are copied. Every other member stays as a default-constructed
    // FichaOP holds it.
    FichaOP f;
    f.remetente = q.value(0).toString();
    f.favorecido = q.value(1).toString();
    f.agencia = q.value(2).toString();
    f.cpfcnpj = q.value(3).toString();
    f.banco = q.value(4).toString();
    f.cidade = q.value(5).toString();
    f.compraOuro = q.value(6).toString();
    f.debitoCodigo = q.value(7).toString();
    f.documento = q.value(8).toString();
    f.taxa = q.value(9).toDouble();
    f.endereco = q.value(10).toString();
    f.bairro = q.value(11).toString();
    return f;
}

GravacaoFichaOP GravarFichaOP(const FichaOP &ficha, const QString &codopsAlterando)
{
    // An empty codopsAlterando means a new order.
    const bool novo = codopsAlterando.isEmpty();
    ColunasValores colunas = ColunasFicha(ficha);
    GravacaoFichaOP resultado;
    // A new order's code is taken first: a failed save leaves a gap in the codes.
    resultado.codops = novo ? ProximoCodigo(QStringLiteral("OPS")) : codopsAlterando;
    // Set before the save runs, so it holds the taken code even when the save then fails.
    if (novo)
        CodigoGerado = resultado.codops;
    const QString operacao = novo ? QStringLiteral("INCLUSAO") : QStringLiteral("ALTERACAO");
    try {
        GravarConferindo(
            [&](SaveTransaction &save) {
                AlteracaoRegistro registro;
                if (novo) {
                    // Prepended in reverse, so the insert begins with CODEMPRESA, CODOPS,
                    // CODUSUARIO, DATADIGITACAO.
                    colunas.prepend({QStringLiteral("DATADIGITACAO"), DataSistema});
                    colunas.prepend({QStringLiteral("CODUSUARIO"), CodUsuario});
                    colunas.prepend({QStringLiteral("CODOPS"), resultado.codops});
                    colunas.prepend({QStringLiteral("CODEMPRESA"), CodEmpresa});
                    const QStringList nomes = Nomes(colunas);
                    // One ? per name. For example, 20 sheet columns plus DEBITO_CODIGO plus the 4
                    // prepended give 25 names and 25 placeholders for Valores(colunas).
                    ExecutarSql(DM->Con,
                                QStringLiteral("insert into OPS (%1) values (%2)")
                                    .arg(nomes.join(QStringLiteral(", ")),
                                         QStringList(nomes.size(), QStringLiteral("?"))
                                             .join(QStringLiteral(", "))),
                                Valores(colunas));
                    // An inserted row's audit lists each value with no old one.
                    for (const auto &c : std::as_const(colunas))
                        registro.campo(c.first, c.second);
                } else {
                    // Only states 0 and 1 can be edited. "with lock" holds the row, so the old
                    // values read here are the ones the update replaces.
                    const QStringList nomes = Nomes(colunas);
                    // Read under the save: the old values the audit row lists.
                    QSqlQuery antes = ExecutarSql(
                        DM->Con,
                        QStringLiteral("select %1 from OPS where CODEMPRESA = ? and CODOPS = ? "
                                       "and coalesce(SITUACAO, 0) in (0, 1) with lock")
                            .arg(nomes.join(QStringLiteral(", "))),
                        {CodEmpresa, codopsAlterando});
                    // An early return leaves gravada false and queues no audit; the caller learns
                    // this from the result, not from an exception.
                    if (!antes.next())
                        return; // closed, cancelled or deleted meanwhile
                    QStringList sets;
                    for (int i = 0; i < nomes.size(); ++i) {
                        sets << nomes[i] + QStringLiteral(" = ?");
                        // Each column's new value goes to registro with the old value read under
                        // the lock, at the same index.
                        registro.campo(nomes[i], colunas[i].second, antes.value(i));
                    }
                    QVariantList valores = Valores(colunas);
                    // The key values follow the SET values, matching the two trailing
                    // placeholders.
                    valores << CodEmpresa << codopsAlterando;
                    QSqlQuery q = ExecutarSql(
                        DM->Con,
                        QStringLiteral("update OPS set %1 where CODEMPRESA = ? and CODOPS = ? "
                                       "and coalesce(SITUACAO, 0) in (0, 1)")
                            .arg(sets.join(QStringLiteral(", "))),
                        valores);
                    // The row stopped being editable between the lock and the update; gravada
                    // stays false here too.
                    if (q.numRowsAffected() != 1)
                        return;
                }
                resultado.gravada = true;
                // The record, operation and code are captured by value, so the audit step does not
                // depend on locals of this call.
                save.afterCommit([registro, operacao, codops = resultado.codops] {
                    DM->GravarAuditoriaAlteracao(registro, QStringLiteral("OPS"), operacao, codops);
                });
            },
            [&] {
                // Rebuilt from the same ficha, dropping EMISSAO from the expected values.
                ColunasValores valores = ColunasFicha(ficha);
                valores.removeIf([](const auto &c) { return c.first == "EMISSAO"; });
                return LinhaGravada(QStringLiteral("OPS"),
                                    {{QStringLiteral("CODEMPRESA"), CodEmpresa},
                                     {QStringLiteral("CODOPS"), resultado.codops}},
                                    valores);
            });
    } catch (const DatabaseError &e) {
        // Every database failure reaches the caller as "Erro: " plus its text, with its SQL code
        // kept.
        throw DatabaseError(QStringLiteral("Erro: ") + e.message(), e.sqlCode());
    }
    return resultado;
}
