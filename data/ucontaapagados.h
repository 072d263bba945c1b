#pragma once

#include <QString>

// Deletes a ledger posting (CONTA) of the current company: the posting, and its transfer
// pair when it has one, are copied to CONTA_APAGADOS with the deleting user, date and time
// and deleted, all in one save (GravarConferindo). The "EXCLUSAO" audit row is written once
// the outermost save has committed. On failure nothing changes, a warning titled "Erro
// salvando dados" shows the error and the answer is false; a lost connection that the save
// could not recover is raised, for the reconnect screen. Callers check the deletion right
// first. Inside an open save the deletion and its audit row wait for that save's commit (and
// its answer says only that the deletion's statements ran).
bool ExcluirLancamentoConta(const QString &idConta);

// Whether the account (PESSOAS.CODPESSOA) is hidden from the logged user in the current
// company (table PESSOABLOQUSUARIO). Database errors are raised.
bool ContaRestritaUsuario(const QString &codPessoa);
// Its statement, for a screen to prepare ahead.
QString SqlContaRestritaUsuario();
