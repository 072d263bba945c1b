/*
 * Builds the queries of the account and user pickers as SQL text plus values in placeholder order.
 * The account queries share one select whose status labels are placeholders, so their value lists
 * always begin with the active and inactive codes.
 */
#include "registries/upesqregras.h"

#include "data/ufuncoes.h"

namespace
{
// Status '2' shows as Ativo and '1' as Inativo, the two codes later bound to the label
// placeholders.
const QString ColunasContas = QStringLiteral(
    "select codpessoa, codempresa, nome, "
    "trim(case when status = :ativo_rotulo then 'Ativo' when status = :inativo_rotulo "
    "then 'Inativo' end) as status from pessoas ");
const QString Ativo = QStringLiteral("2");
const QString Inativo = QStringLiteral("1");
} // namespace

ConsultaPesquisa SqlPlanoContas(const QString &codEmpresa)
{
    // The values follow the placeholders: Ativo and Inativo for the labels, then 'D', the company,
    // and Ativo again for the status filter.
    return {ColunasContas + QStringLiteral("where tipo = :tipo and codempresa = :codempresa "
                                           "and status = :status"),
            {Ativo, Inativo, QStringLiteral("D"), codEmpresa, Ativo}};
}

ConsultaPesquisa SqlContasFechamento(const QString &codEmpresa, const QList<int> &contasRemessa)
{
    ConsultaPesquisa consulta{ColunasContas + QStringLiteral("where ((tipo = :fornecedor)"),
                              {Ativo, Inativo, QStringLiteral("O")}};
    // For codes [4, 9] the values become Ativo, Inativo, 'O', 'C', the list's own values in order,
    // the company and Ativo. For an empty list, 'C' and the list are left out and the OR
    // disappears.
    if (!contasRemessa.isEmpty()) {
        const CondicaoSql contas = CondicaoListaCodigos(QStringLiteral("codpessoa"), contasRemessa,
                                                        QStringLiteral("remessa"));
        consulta.sql +=
            QStringLiteral(" or (tipo = :cliente and ") + contas.texto + QStringLiteral(")");
        consulta.valores << QStringLiteral("C");
        // Only the values are kept. Their order must match the list's placeholders in its text,
        // since binding is by position.
        for (const auto &parametro : contas.parametros)
            consulta.valores << parametro.second;
    }
    consulta.sql += QStringLiteral(") and codempresa = :codempresa and status = :status");
    consulta.valores << codEmpresa << Ativo;
    return consulta;
}

ConsultaPesquisa SqlUsuarios(const QString &codEmpresa, BuscaUsuario busca, const QString &texto)
{
    // The first condition excludes the code -99999 and lets each further filter begin with and.
    ConsultaPesquisa consulta{QStringLiteral("select * from usuario where codusuario <> :nada"),
                              {QStringLiteral("-99999")}};
    // The casts let a text longer than the column find nothing instead of failing.
    if (busca == BuscaUsuario::Codigo) {
        consulta.sql += QStringLiteral(" and codusuario = cast(:codigo as varchar(60))");
        consulta.valores << texto;
    } else if (busca == BuscaUsuario::Nome) {
        consulta.sql += QStringLiteral(" and usuario like cast(:nome as varchar(62))");
        // The text is wrapped in % so the like matches it anywhere in the name. The search box
        // takes at most 60 characters, so the pattern reaches at most 62.
        consulta.valores << QStringLiteral("%") + texto + QStringLiteral("%");
    }
    consulta.sql += QStringLiteral(" and codempresa = :codempresa");
    consulta.valores << codEmpresa;
    return consulta;
}
