/*
 * Deletes a ledger posting together with its transfer pair, and tells whether an account is hidden
 * from the logged user. The deletion reads each row, copies it into CONTA_APAGADOS stamped with
 * the current user and one shared moment, then deletes it, all inside one GravarConferindo save on
 * DM->Con. The audit row is queued on that save. The check handed to GravarConferindo looks for
 * the archive row carrying that user and moment and for the CONTA row being gone, so a commit
 * whose answer was lost can still be judged. The TDM members only forward to the free functions.
 */
#include "data/ucontaapagados.h"

#include "data/databaseerror.h"
#include "data/uauditoria.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/env/environment.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

// The posting's row, or an empty record when it does not exist.
QSqlRecord LerLancamento(const QString &idConta)
{
    // Scoped by CodEmpresa as well, so an id that belongs to another company reads as not found.
    QSqlQuery query = ExecutarSql(
        DM->Con, QStringLiteral("select * from conta where idconta = ? and codempresa = ?"),
        {idConta, CodEmpresa});
    // With no row, a failed fetch is raised as a DatabaseError, while a plain miss returns an
    // empty record that callers test with isEmpty.
    if (!query.next()) {
        if (query.lastError().isValid())
            throw DatabaseError::fromSqlError(query.lastError(), query.lastQuery());
        return QSqlRecord();
    }
    return query.record();
}

void Arquivar(const QSqlRecord &lancamento, const QDateTime &agora)
{
    // One list builds both the column list and the placeholders, so their order and count always
    // match the values read from the posting below.
    static const QStringList copiadas = {
        QStringLiteral("CODEMPRESA"), QStringLiteral("CODIGO"),    QStringLiteral("IDCONTA"),
        QStringLiteral("TIPO1"),      QStringLiteral("TIPO2"),     QStringLiteral("TIPO3"),
        QStringLiteral("TIPO4"),      QStringLiteral("HISTORICO"), QStringLiteral("CODUSUARIO"),
        QStringLiteral("DATA"),       QStringLiteral("HORARIO"),   QStringLiteral("DATADIGITACAO"),
        QStringLiteral("VALOR"),      QStringLiteral("MIL"),       QStringLiteral("BRUTO"),
        QStringLiteral("FINO"),       QStringLiteral("TEOR")};
    QVariantList valores;
    for (const QString &coluna : copiadas)
        valores << lancamento.value(coluna);
    // These three fill codusuarioapagou, dataapagou and horarioapagou, in that order: 17 copied
    // columns plus these 3 give 20 bound values for the 17 + 3 placeholders.
    valores << CodUsuario << agora.date() << agora.time();
    // The four subtotal columns of the archive row are written as literal 0 rather than copied.
    ExecutarSql(
        DM->Con,
        QStringLiteral("insert into conta_apagados (%1,\n"
                       "  codusuarioapagou, dataapagou, horarioapagou,\n"
                       "  subtotal, subtotalf, subtotalgeralf, subtotalgeralr)\n"
                       "values (%2, ?, ?, ?, 0, 0, 0, 0)")
            .arg(copiadas.join(QStringLiteral(", ")),
                 QStringList(copiadas.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        valores);
}

void Apagar(const QString &idConta)
{
    ExecutarSql(DM->Con, QStringLiteral("delete from conta where idconta = ? and codempresa = ?"),
                {idConta, CodEmpresa});
}

} // namespace

// Answers true only when GravarConferindo returned without a DatabaseError.
bool ExcluirLancamentoConta(const QString &idConta)
{
    // One moment for both rows; it also tells this deletion's archive row apart.
    const QDateTime agora = Environment::instance().now();
    try {
        GravarConferindo(
            [&](SaveTransaction &save) {
                // Read inside the save, so the row that is archived is the same one the delete
                // below removes in that transaction.
                const QSqlRecord lancamento = LerLancamento(idConta);
                // Throwing here rolls the save back and ends in the warning and the false answer
                // below.
                if (lancamento.isEmpty())
                    throw DatabaseError(
                        QStringLiteral("Lançamento %1 não encontrado.").arg(idConta));
                // The other side of a transfer goes with it.
                QString par =
                    lancamento.value(QStringLiteral("CREDITO_IDCONTA")).toString().trimmed();
                if (par.isEmpty())
                    par = lancamento.value(QStringLiteral("DEBITO_IDCONTA")).toString().trimmed();
                // A posting that names itself is treated as having no pair. For posting 41 with
                // CREDITO_IDCONTA empty and DEBITO_IDCONTA 42, par is 42. Had the credit column
                // held 41, par would be cleared, the debit column would not be consulted, and only
                // 41 would be handled.
                if (par == idConta)
                    par.clear();

                Arquivar(lancamento, agora);
                if (!par.isEmpty()) {
                    const QSqlRecord pareado = LerLancamento(par);
                    // A pair id whose row no longer exists is not archived, and its delete below
                    // removes nothing.
                    if (!pareado.isEmpty())
                        Arquivar(pareado, agora);
                }
                Apagar(idConta);
                if (!par.isEmpty())
                    Apagar(par);
                // Audited once the deletion is in: a failed one leaves no trace of having
                // happened.
                save.afterCommit([idConta] {
                    GravarAuditoria(QStringLiteral("Exclusão de registro de conta"),
                                    QStringLiteral("CONTA"), QStringLiteral("EXCLUSAO"), QString(),
                                    idConta);
                });
            },
            [&] {
                // Used only when the connection dropped under the commit. Only the main posting is
                // checked: its archive row with this user and moment must exist, and its CONTA row
                // must be gone.
                return LinhaGravada(QStringLiteral("CONTA_APAGADOS"),
                                    {{QStringLiteral("CODEMPRESA"), CodEmpresa},
                                     {QStringLiteral("IDCONTA"), idConta}},
                                    {{QStringLiteral("CODUSUARIOAPAGOU"), CodUsuario},
                                     {QStringLiteral("DATAAPAGOU"), agora.date()},
                                     {QStringLiteral("HORARIOAPAGOU"), agora.time()}}) &&
                       !LinhaGravada(QStringLiteral("CONTA"),
                                     {{QStringLiteral("CODEMPRESA"), CodEmpresa},
                                      {QStringLiteral("IDCONTA"), idConta}});
            });
    } catch (const DatabaseError &erro) {
        // A lost connection that could not be handled here goes on to the reconnect screen.
        if (ConexaoPerdida(erro.message()))
            throw;
        // Any error that is not a lost connection is shown to the user, and nothing was deleted.
        Aviso(erro.message(), QStringLiteral("Erro salvando dados"));
        return false;
    }
    return true;
}

QString SqlContaRestritaUsuario()
{
    // Three placeholders, which ContaRestritaUsuario binds in the order company, user, account.
    return QStringLiteral("select codpessoa from pessoabloqusuario\n"
                          "where codempresa = ?\n"
                          "and codusuario = ?\n"
                          "and codpessoa = ?");
}

bool ContaRestritaUsuario(const QString &codPessoa)
{
    QSqlQuery query =
        ExecutarSql(DM->Con, SqlContaRestritaUsuario(), {CodEmpresa, CodUsuario, codPessoa});
    if (!query.next()) {
        if (query.lastError().isValid())
            throw DatabaseError::fromSqlError(query.lastError(), query.lastQuery());
        return false;
    }
    // The row must be present, and its CODPESSOA must also read as non-empty text.
    return !query.value(0).toString().isEmpty();
}

bool TDM::ExcluirLancamentoConta(const QString &idConta)
{
    // Qualified with :: so that the member calls the free function rather than itself.
    return ::ExcluirLancamentoConta(idConta);
}

bool TDM::ContaRestritaUsuario(const QString &codPessoa)
{
    return ::ContaRestritaUsuario(codPessoa);
}
