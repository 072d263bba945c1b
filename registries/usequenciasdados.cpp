/*
 * Checks and writes corrections to one company's code counters in the SEQUENCIAS table through the
 * sequence connection. ErroProximoSequencia screens a typed value before any write. Each of the
 * three writers opens its own SaveTransaction on DM->TransSequencia and reaches commit only after
 * its statement has run, so nothing stays open between calls.
 */
#include "registries/usequenciasdados.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/usequencia.h"

#include <QRegularExpression>

QString ErroProximoSequencia(const QString &proximo)
{
    // Needs at least one digit, so an empty value fails here too.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    // The digit test comes first, so a long text with letters, such as "ab" followed by 20 digits,
    // gets the "somente números" message and not the length one.
    if (!digitos.match(proximo).hasMatch())
        return QStringLiteral("Código inválido \"%1\": informe somente números.").arg(proximo);
    if (proximo.size() > TamanhoProximoSequencia)
        return QStringLiteral("Código muito longo (%1 dígitos): informe no máximo %2 dígitos.")
            .arg(proximo.size())
            .arg(TamanhoProximoSequencia);
    return {};
}

void AlterarSequencia(const QString &codEmpresa, const LinhaSequencia &antes,
                      const LinhaSequencia &agora)
{
    QStringList colunas;
    QVariantList valores;
    // Changing the table also rewrites its key column, which is derived again from the new table
    // name.
    if (agora.tabela != antes.tabela) {
        colunas << QStringLiteral("tabela = ?") << QStringLiteral("campo = ?");
        valores << agora.tabela << CampoChaveSequencia(agora.tabela);
    }
    if (agora.proximo != antes.proximo) {
        colunas << QStringLiteral("proximo = ?");
        valores << agora.proximo;
    }
    // Nothing differs, so no statement runs and no transaction is opened.
    if (colunas.isEmpty())
        return;
    // The SET values come first and the WHERE values after them, matching the order of the
    // placeholders. For example, shown {X, "100"} and typed {X, "150"} gives "set proximo = ?"
    // with 150, company, X, 100.
    valores << codEmpresa << antes.tabela << antes.proximo;

    SaveTransaction save(DM->TransSequencia);
    QSqlQuery q = ExecutarSql(DM->ConSequencia,
                              QStringLiteral("update sequencias set %1 where codempresa = ? "
                                             "and tabela = ? and proximo = ?")
                                  .arg(colunas.join(QStringLiteral(", "))),
                              valores);
    // If another workstation moved the counter from 100 to 101, no row matches and the throw
    // leaves before the commit.
    if (q.numRowsAffected() != 1) {
        throw DatabaseError(
            QStringLiteral("A sequência de %1 foi alterada por outro usuário desde que foi "
                           "mostrada; os dados foram recarregados.")
                .arg(antes.tabela));
    }
    save.commit();
}

void IncluirSequencia(const QString &codEmpresa, const LinhaSequencia &linha)
{
    SaveTransaction save(DM->TransSequencia);
    ExecutarSql(DM->ConSequencia,
                QStringLiteral("insert into sequencias (codempresa, tabela, campo, proximo) "
                               "values (?, ?, ?, ?)"),
                {codEmpresa, linha.tabela, CampoChaveSequencia(linha.tabela), linha.proximo});
    save.commit();
}

void ExcluirSequencia(const QString &codEmpresa, const QString &tabela)
{
    SaveTransaction save(DM->TransSequencia);
    // Matches on company and table only, whatever the counter holds at that moment.
    ExecutarSql(DM->ConSequencia,
                QStringLiteral("delete from sequencias where codempresa = ? and tabela = ?"),
                {codEmpresa, tabela});
    save.commit();
}
