/*
 * Start-up writes that keep their own transactions. ProximoCodigoInicio locks and advances the
 * company's row in SEQUENCIAS on the sequence connection; when the row is missing, it seeds it
 * from the table's highest code. GravarAuditoriaInicio first takes a committed code, then inserts
 * the audit row in a separate transaction, so a failed insert still uses up that code.
 */
#include "data/uescritasinicio.h"

#include "data/uauditoria.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "platform/env/environment.h"

QString ProximoCodigoInicio(const QString &tabela)
{
    // The key column whose highest value seeds a missing sequence row.
    const QString campo = CampoChaveSequencia(tabela);
    SaveTransaction gravacao(DM->TransSequencia);
    // The row lock makes a second station wait for this one's commit.
    const QVariant proximo = ValorSql(
        DM->ConSequencia,
        QStringLiteral("select PROXIMO from SEQUENCIAS where CODEMPRESA = ? and TABELA = ? "
                       "with lock"),
        {CodEmpresa, tabela});
    QString codigo;
    // No sequence row yet. With an empty table, max is null, toInt gives 0 and the code is "1".
    if (proximo.isNull()) {
        const int maior = ValorSql(DM->ConSequencia,
                                   QStringLiteral("select max(cast(%1 as integer)) from %2 "
                                                  "where CODEMPRESA = ?")
                                       .arg(campo, tabela),
                                   {CodEmpresa})
                              .toInt();
        // PROXIMO stores the code just handed out, both here and in the update branch, so the next
        // call advances from it.
        codigo = QString::number(maior + 1);
        ExecutarSql(DM->ConSequencia,
                    QStringLiteral("insert into SEQUENCIAS (CODEMPRESA, TABELA, CAMPO, PROXIMO) "
                                   "values (?, ?, ?, ?)"),
                    {CodEmpresa, tabela, campo, codigo});
    } else {
        codigo = CodigoSeguinte(proximo.toString());
        ExecutarSql(DM->ConSequencia,
                    QStringLiteral("update SEQUENCIAS set PROXIMO = ? where CODEMPRESA = ? "
                                   "and TABELA = ?"),
                    {codigo, CodEmpresa, tabela});
    }
    // Committing releases the row lock before the code is used.
    gravacao.commit();
    return codigo;
}

void GravarAuditoriaInicio(const QString &conteudo, const QString &tabela, const QString &operacao)
{
    const QString codigo = ProximoCodigoInicio(QStringLiteral("AUDITORIA"));
    // One instant supplies both DATA and HORARIO, so the two columns agree.
    const QDateTime agora = Environment::instance().now();
    SaveTransaction gravacao(DM->TransAuditoria);
    ExecutarSql(DM->ConAuditoria,
                QStringLiteral("insert into AUDITORIA (CODAUDITORIA, CODEMPRESA, CODUSUARIO, "
                               "CONTEUDO, DATA, HORARIO, OPERACAO, TABELA, TERMINAL) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {codigo, CodEmpresa, CodUsuario, conteudo, agora.date(), agora.time(), operacao,
                 tabela, NomeTerminal});
    gravacao.commit();
}

void GravarAuditoriaAlteracaoInicio(const AlteracaoRegistro &registro, const QString &tabela,
                                    const QString &operacao)
{
    GravarAuditoriaInicio(DescreverAlteracoes(registro, operacao), tabela, operacao);
}
