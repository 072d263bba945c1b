/*
 * Liquidations group payment orders settled with one party. ReunirLiquidacao picks, from the
 * marked orders, those that may be taken, and ChecaLiquidacao checks the sheet. GravarLiquidacao
 * writes the record, its links and the orders' flags in one save. ConfirmarLiquidacao and
 * CancelarLiquidacao then move the state, testing it inside their update. The query builders
 * return statement text plus bound parameters; the loaders and commands use the global connection
 * DM->Con and CodEmpresa. Database errors leaving the commands are rethrown with an "Erro: "
 * prefix.
 */
#include "payment_orders/uopliquidacao.h"

#include "data/alteracaoregistro.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "payment_orders/uopregras.h"
#include "platform/text/cp1252.h"

#include <QSqlQuery>

namespace
{

// NOT NULL text columns take a blank as "", never as null.
QString NaoNulo(const QString &texto)
{
    // A null QString would be bound as SQL NULL, so only null is replaced by an empty literal; any
    // other text passes unchanged.
    return texto.isNull() ? QStringLiteral("") : texto;
}

DatabaseError ErroLiquidacao(const DatabaseError &e)
{
    // Keeps the SQL code, so callers can still tell failures apart by it.
    return DatabaseError(QStringLiteral("Erro: ") + e.message(), e.sqlCode());
}

} // namespace

ReuniaoLiquidacao ReunirLiquidacao(const QList<OrdemMarcadaLiq> &marcadas)
{
    ReuniaoLiquidacao r;
    for (const OrdemMarcadaLiq &o : marcadas) {
        // Cancelled orders and orders already taken (exactly "S" after trimming) are skipped.
        // remetente is overwritten on every kept order, so it ends as the sender of the last one,
        // and empty when none is kept.
        if (o.situacao == OPCancelada || o.gerouLiquidacao.trimmed() == QLatin1String("S"))
            continue;
        r.codigos << o.codops;
        r.total += o.valor;
        r.remetente = o.remetente;
    }
    // Rounded once, after summing; for example, 0.1 + 0.2 ends as 0.3.
    r.total = Arredonda(r.total, 2);
    return r;
}

std::optional<FavorecidoLiquidacao>
PrimeiroFavorecidoDoRemetente(const QList<FavorecidoLiquidacao> &anteriores,
                              const QString &remetente)
{
    // Linear search by exact sender text; the list's order (the database's) decides which earlier
    // party wins.
    for (const FavorecidoLiquidacao &f : anteriores) {
        if (f.remetente == remetente)
            return f;
    }
    return std::nullopt;
}

std::optional<FalhaLiquidacao> ChecaLiquidacao(const LiquidacaoOP &l)
{
    // The checks return at the first failure. The date failure has no box to focus, and a name or
    // CPF/CNPJ made only of spaces fails like a blank one.
    if (!l.data.isValid())
        return FalhaLiquidacao{QStringLiteral("Data não informada."), QString()};
    if (l.nome.trimmed().isEmpty())
        return FalhaLiquidacao{QStringLiteral("Nome/Razão não informado."),
                               QStringLiteral("edNome")};
    if (l.cpfcnpj.trimmed().isEmpty())
        return FalhaLiquidacao{QStringLiteral("CPF/CNPJ não informado."),
                               QStringLiteral("edCpfCnpj")};
    // The sender has no box here, so a bad character in it reports with an empty componente. rgie
    // and notaFiscal may be blank but must still map to WIN1252.
    const QList<QPair<QString, QString>> textos = {{QStringLiteral("edNome"), l.nome},
                                                   {QStringLiteral("edCpfCnpj"), l.cpfcnpj},
                                                   {QStringLiteral("edRgIe"), l.rgie},
                                                   {QStringLiteral("edNotaFiscal"), l.notaFiscal},
                                                   {QString(), l.remetente}};
    for (const auto &[componente, texto] : textos) {
        const QString fora = Cp1252::firstUnmappable(texto);
        if (!fora.isEmpty())
            return FalhaLiquidacao{QStringLiteral("Caractere não permitido: \"%1\"").arg(fora),
                                   componente};
    }
    return std::nullopt;
}

int SituacaoLiquidacao(const QVariant &valor)
{
    // Null reads as open, matching coalesce(situacao,0) in the statements below.
    return valor.isNull() ? LiqAberta : valor.toInt();
}

bool LiquidacaoConfirmavel(int situacao)
{
    return situacao == LiqAberta;
}

bool LiquidacaoCancelavel(int situacao)
{
    // Open and confirmed may be cancelled; only an already cancelled one is refused, and any
    // unknown number counts as cancellable.
    return situacao != LiqCancelada;
}

QString SqlPesquisaLiquidacao()
{
    return QStringLiteral("select OPS_LIQUIDACAO.*, (SELECT USUARIO FROM USUARIO WHERE "
                          "CODUSUARIO = OPS_LIQUIDACAO.CODUSUARIO) AS USUARIO "
                          "from OPS_LIQUIDACAO ");
}

CondicaoSql ConsultaLiquidacao(const QString &codEmpresa, const FiltroLiquidacao &filtro)
{
    CondicaoSql c;
    c.texto = SqlPesquisaLiquidacao() +
              QStringLiteral("where (nome is not null) and codempresa = :codempresa");
    c.parametros << qMakePair(QStringLiteral(":codempresa"), QVariant(codEmpresa));
    // Item 0 means all states; item i filters on state i - 1, so item 2 selects confirmed (1).
    // coalesce makes rows with a null state count as open.
    if (filtro.situacao > 0) {
        c.texto += QStringLiteral(" and coalesce(situacao,0) = :situacao");
        c.parametros << qMakePair(QStringLiteral(":situacao"), QVariant(filtro.situacao - 1));
    }
    if (filtro.inicial.isValid()) {
        c.texto += QStringLiteral(" and data >= :emissao1");
        c.parametros << qMakePair(QStringLiteral(":emissao1"), QVariant(filtro.inicial));
    }
    if (filtro.final.isValid()) {
        c.texto += QStringLiteral(" and data <= :emissao2");
        c.parametros << qMakePair(QStringLiteral(":emissao2"), QVariant(filtro.final));
    }
    // A prefix match, text + '%', unlike the payee search; an empty field or blank text adds no
    // condition.
    if (!filtro.campo.isEmpty() && !filtro.texto.trimmed().isEmpty()) {
        // The field is a column of the list (checked by the caller); the text is bound.
        c.texto += QStringLiteral(" and %1 like :texto").arg(filtro.campo);
        c.parametros << qMakePair(QStringLiteral(":texto"),
                                  QVariant(filtro.texto + QLatin1Char('%')));
    }
    return c;
}

CondicaoSql ConsultaTotaisLiquidacao(const QString &codEmpresa, const QDate &inicial,
                                     const QDate &final)
{
    CondicaoSql c;
    // Rows with a null state land only in aberto, because confirmado and fechado compare situacao
    // directly. With no matching rows, SQL's SUM gives null for each total.
    c.texto =
        QStringLiteral("select "
                       "sum(case when coalesce(situacao,0) = 0 then total else 0 end) as aberto, "
                       "sum(case when situacao = 1 then total else 0 end) as confirmado, "
                       "sum(case when situacao = 2 then total else 0 end) as fechado "
                       "from OPS_LIQUIDACAO where codempresa = :codempresa");
    c.parametros << qMakePair(QStringLiteral(":codempresa"), QVariant(codEmpresa));
    if (inicial.isValid()) {
        c.texto += QStringLiteral(" and data >= :data1");
        c.parametros << qMakePair(QStringLiteral(":data1"), QVariant(inicial));
    }
    if (final.isValid()) {
        c.texto += QStringLiteral(" and data <= :data2");
        c.parametros << qMakePair(QStringLiteral(":data2"), QVariant(final));
    }
    return c;
}

QList<FavorecidoLiquidacao> CarregaFavorecidosLiquidacao()
{
    // Positional ? bound to the global company; the group by yields one row per distinct sender,
    // name, CPF/CNPJ and RG/IE.
    QSqlQuery q = ExecutarSql(DM->Con,
                              QStringLiteral("select remetente, nome, cpfcnpj, rgie "
                                             "from OPS_LIQUIDACAO where codempresa = ? "
                                             "group by remetente, nome, cpfcnpj, rgie"),
                              {CodEmpresa});
    QList<FavorecidoLiquidacao> lista;
    while (q.next())
        lista << FavorecidoLiquidacao{q.value(0).toString(), q.value(1).toString(),
                                      q.value(2).toString(), q.value(3).toString()};
    return lista;
}

QStringList NomesLiquidacao()
{
    QSqlQuery q = ExecutarSql(
        DM->Con,
        QStringLiteral("select nome from ops_liquidacao where codempresa = ? group by nome"),
        {CodEmpresa});
    QStringList nomes;
    while (q.next())
        nomes << q.value(0).toString();
    return nomes;
}

QString GravarLiquidacao(const LiquidacaoOP &l)
{
    // Drawn before the save, so the insert, the links, the audit row and the LinhaGravada check
    // all use the same code.
    const QString codigo = ProximoCodigo(QStringLiteral("OPS_LIQUIDACAO"));
    // This list's order gives the insert's column list, the order of its placeholders and the
    // fields of the audit record.
    const ColunasValores colunas = {{QStringLiteral("CODOPLIQUIDACAO"), codigo},
                                    {QStringLiteral("CODEMPRESA"), CodEmpresa},
                                    {QStringLiteral("NOME"), NaoNulo(l.nome)},
                                    {QStringLiteral("REMETENTE"), NaoNulo(l.remetente)},
                                    {QStringLiteral("CPFCNPJ"), l.cpfcnpj},
                                    {QStringLiteral("RGIE"), l.rgie},
                                    {QStringLiteral("DATA"), l.data},
                                    {QStringLiteral("HORA"), l.hora},
                                    {QStringLiteral("CODUSUARIO"), NaoNulo(CodUsuario)},
                                    {QStringLiteral("NOTAFISCAL"), l.notaFiscal},
                                    // Written here: the column's default is 1 (confirmed).
                                    {QStringLiteral("SITUACAO"), int(LiqAberta)},
                                    {QStringLiteral("TOTAL"), Arredonda(l.total, 2)}};
    try {
        // The first lambda does the writing inside the given SaveTransaction; the second looks up,
        // through LinhaGravada, the row with this code and company.
        GravarConferindo(
            [&](SaveTransaction &save) {
                // Removes any links already stored under this code and company before the new ones
                // are inserted.
                ExecutarSql(DM->Con,
                            QStringLiteral("delete from OPS_LIQUIDACAO_OPS where "
                                           "CODOPLIQUIDACAO = ? and CODEMPRESA = ?"),
                            {codigo, CodEmpresa});
                QStringList nomes;
                QVariantList valores;
                AlteracaoRegistro registro;
                // One pass fills the column names, the bound values and the audit record in the
                // same order.
                for (const auto &[nome, valor] : colunas) {
                    nomes << nome;
                    valores << valor;
                    registro.campo(nome, valor);
                }
                // Example: twelve columns give twelve "?" joined by ", ".
                ExecutarSql(DM->Con,
                            QStringLiteral("insert into OPS_LIQUIDACAO (%1) values (%2)")
                                .arg(nomes.join(QStringLiteral(", ")),
                                     QStringList(nomes.size(), QStringLiteral("?"))
                                         .join(QStringLiteral(", "))),
                            valores);
                for (const QString &codops : l.codigos) {
                    // Taken only while nobody took or cancelled it since the list was read.
                    QSqlQuery q = ExecutarSql(
                        DM->Con,
                        QStringLiteral("update OPS set GEROULIQUIDACAO = ? where CODOPS = ? "
                                       "and CODEMPRESA = ? and GEROULIQUIDACAO <> ? "
                                       "and coalesce(SITUACAO, 0) <> ?"),
                        {QStringLiteral("S"), codops, CodEmpresa, QStringLiteral("S"),
                         int(OPCancelada)});
                    // No affected row means the order already has "S", is cancelled or no longer
                    // exists. Throwing inside the step undoes the whole save, including the insert
                    // above.
                    if (q.numRowsAffected() != 1)
                        throw DatabaseError(MensagemOpAlterada(codops));
                    ExecutarSql(DM->Con,
                                QStringLiteral("insert into OPS_LIQUIDACAO_OPS "
                                               "(CODOPLIQUIDACAO, CODOPS, CODEMPRESA) "
                                               "values (?, ?, ?)"),
                                {codigo, codops, CodEmpresa});
                }
                // Captured by value because the lambda runs after the commit, and only when the
                // commit succeeds.
                save.afterCommit([registro, codigo] {
                    DM->GravarAuditoriaAlteracao(registro, QStringLiteral("OPS_LIQUIDACAO"),
                                                 QStringLiteral("INCLUSAO"), codigo);
                });
            },
            [&] {
                return LinhaGravada(QStringLiteral("OPS_LIQUIDACAO"),
                                    {{QStringLiteral("CODOPLIQUIDACAO"), codigo},
                                     {QStringLiteral("CODEMPRESA"), CodEmpresa}});
            });
    } catch (const DatabaseError &e) {
        // Every DatabaseError, including the one for a changed order, reaches the caller with the
        // "Erro: " prefix.
        throw ErroLiquidacao(e);
    }
    return codigo;
}

bool ConfirmarLiquidacao(const QString &codigo)
{
    try {
        // The state test sits in the update itself, with no read first. A liquidation that is
        // already confirmed or cancelled, or that belongs to another company, matches no row, so
        // the call answers false.
        QSqlQuery q = ExecutarSql(DM->Con,
                                  QStringLiteral("update OPS_LIQUIDACAO set situacao = ? "
                                                 "where CODOPLIQUIDACAO = ? and CODEMPRESA = ? "
                                                 "and coalesce(situacao, 0) = ?"),
                                  {int(LiqConfirmada), codigo, CodEmpresa, int(LiqAberta)});
        return q.numRowsAffected() == 1;
    } catch (const DatabaseError &e) {
        throw ErroLiquidacao(e);
    }
}

bool CancelarLiquidacao(const QString &codigo)
{
    try {
        // commit is called only on the success path below; the early return and any throw leave
        // without it.
        SaveTransaction save;
        QSqlQuery q = ExecutarSql(DM->Con,
                                  QStringLiteral("update OPS_LIQUIDACAO set situacao = ? "
                                                 "where CODOPLIQUIDACAO = ? and CODEMPRESA = ? "
                                                 "and coalesce(situacao, 0) <> ?"),
                                  {int(LiqCancelada), codigo, CodEmpresa, int(LiqCancelada)});
        // An already cancelled or missing liquidation returns here, before any order is touched.
        if (q.numRowsAffected() != 1)
            return false;
        // Read inside the same transaction, after the state change.
        QSqlQuery links = ExecutarSql(DM->Con,
                                      QStringLiteral("select codops from OPS_LIQUIDACAO_OPS "
                                                     "where CODOPLIQUIDACAO = ? and "
                                                     "CODEMPRESA = ?"),
                                      {codigo, CodEmpresa});
        QStringList codigos;
        while (links.next())
            codigos << links.value(0).toString();
        // The links stay: the orders are freed for a new liquidation.
        for (const QString &codops : std::as_const(codigos))
            ExecutarSql(DM->Con,
                        QStringLiteral("update OPS set GEROULIQUIDACAO = ? where CODOPS = ? "
                                       "and CODEMPRESA = ?"),
                        {QStringLiteral("N"), codops, CodEmpresa});
        save.commit();
        return true;
    } catch (const DatabaseError &e) {
        throw ErroLiquidacao(e);
    }
}
