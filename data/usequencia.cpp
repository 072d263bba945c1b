#include "data/usequencia.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

QString CampoChaveSequencia(const QString &tabela)
{
    static const QHash<QString, QString> chaves = {
        {QStringLiteral("ANALIZEOURO"), QStringLiteral("IDANALIZE")},
        {QStringLiteral("EMPRESA"), QStringLiteral("CODEMPRESA")},
        {QStringLiteral("ANALIZEOURO_COTACOES"), QStringLiteral("IDCOTACAO")},
        {QStringLiteral("AUDITORIA"), QStringLiteral("CODAUDITORIA")},
        {QStringLiteral("CONTA"), QStringLiteral("IDCONTA")},
        {QStringLiteral("FINO"), QStringLiteral("CODFINO")},
        {QStringLiteral("OPS"), QStringLiteral("CODOPS")},
        {QStringLiteral("OPS_HISTORICO"), QStringLiteral("CODHISTORICO")},
        {QStringLiteral("PESSOAS"), QStringLiteral("CODPESSOA")},
        {QStringLiteral("USUARIO"), QStringLiteral("CODUSUARIO")},
        {QStringLiteral("OPS_LIQUIDACAO"), QStringLiteral("CODOPLIQUIDACAO")},
    };
    return chaves.value(tabela, QStringLiteral("CODIGO"));
}

QString CodigoSeguinte(const QString &proximo)
{
    bool ok = false;
    const qlonglong atual = proximo.trimmed().toLongLong(&ok);
    if (!ok || atual == 0)
        return QStringLiteral("1");
    return QString::number(atual + 1);
}

namespace
{

// Another workstation holds or has just changed the counter row (or seeded it first):
// the request is tried again on a fresh transaction.
bool Concorrencia(const DatabaseError &erro)
{
    return erro.sqlCode() == -913 || erro.sqlCode() == -901 || erro.sqlCode() == -803;
}

void Executar(QSqlQuery &query)
{
    if (!query.exec())
        throw DatabaseError::fromSqlError(query.lastError(), query.lastQuery());
}

QString Sortear(QSqlDatabase &con, const QString &tabela, const QString &codEmpresa)
{
    QSqlQuery query(con);
    query.prepare(QStringLiteral("select proximo from sequencias\n"
                                 "where codempresa = :codempresa\n"
                                 "and tabela = :tabela\n"
                                 "with lock"));
    query.bindValue(QStringLiteral(":codempresa"), codEmpresa);
    query.bindValue(QStringLiteral(":tabela"), tabela);
    Executar(query);
    // The row lock is taken when the row is fetched.
    const bool existe = query.next();
    if (query.lastError().isValid())
        throw DatabaseError::fromSqlError(query.lastError(), query.lastQuery());

    const QString campo = CampoChaveSequencia(tabela);
    QString codigo;
    if (existe) {
        codigo = CodigoSeguinte(query.value(0).toString());
        query.finish();
        QSqlQuery update(con);
        update.prepare(QStringLiteral("update sequencias set proximo = :proximo\n"
                                      "where codempresa = :codempresa and tabela = :tabela"));
        update.bindValue(QStringLiteral(":proximo"), codigo);
        update.bindValue(QStringLiteral(":codempresa"), codEmpresa);
        update.bindValue(QStringLiteral(":tabela"), tabela);
        Executar(update);
    } else {
        query.finish();
        // Table and column are identifiers checked by the caller; the company is bound.
        QSqlQuery maximo(con);
        maximo.prepare(QStringLiteral("select (coalesce(max(cast(%1 as bigint)), 0) + 1) "
                                      "as proximo from %2\nwhere codempresa = :codempresa")
                           .arg(campo, tabela));
        maximo.bindValue(QStringLiteral(":codempresa"), codEmpresa);
        Executar(maximo);
        if (!maximo.next())
            throw DatabaseError::fromSqlError(maximo.lastError(), maximo.lastQuery());
        codigo = QString::number(maximo.value(0).toLongLong());
        maximo.finish();
        QSqlQuery insert(con);
        insert.prepare(
            QStringLiteral("insert into sequencias (codempresa, tabela, campo, proximo)\n"
                           "values (:codempresa, :tabela, :campo, :proximo)"));
        insert.bindValue(QStringLiteral(":codempresa"), codEmpresa);
        insert.bindValue(QStringLiteral(":tabela"), tabela);
        insert.bindValue(QStringLiteral(":campo"), campo);
        insert.bindValue(QStringLiteral(":proximo"), codigo);
        Executar(insert);
    }
    return codigo;
}

} // namespace

QString ProximoCodigoEm(QSqlDatabase &con, const QString &tabela, const QString &codEmpresa)
{
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identificador.match(tabela).hasMatch())
        throw DatabaseError(QStringLiteral("Tabela inválida para sequência: ") + tabela);

    constexpr int tentativas = 50;
    for (int tentativa = 1;; ++tentativa) {
        if (!con.transaction())
            throw DatabaseError::fromSqlError(con.lastError());
        try {
            const QString codigo = Sortear(con, tabela, codEmpresa);
            if (!con.commit())
                throw DatabaseError::fromSqlError(con.lastError());
            return codigo;
        } catch (const DatabaseError &erro) {
            con.rollback();
            if (!Concorrencia(erro) || tentativa == tentativas)
                throw;
            // Let the other workstation's short transaction end.
            QThread::msleep(5 * tentativa);
        }
    }
}

QString ProximoCodigo(const QString &tabela)
{
    return ProximoCodigoEm(DM->ConSequencia, tabela, CodEmpresa);
}

QString TDM::ProximoCodigo(const QString &tabela)
{
    return ::ProximoCodigo(tabela);
}
