#pragma once

#include <QString>

// Deletes a ledger posting (CONTA) of the current company: the posting, and its transfer
// pair when it has one, are copied to CONTA_APAGADOS with the deleting user, date and time
// and deleted, all in one transaction. The "EXCLUSAO" audit row is written once that has
// committed. On failure nothing changes, a warning titled "Erro salvando dados" shows the
// error and the answer is false. Callers check the deletion right first, and call it outside
// a save of their own (inside one, the deletion commits only with that save).
bool ExcluirLancamentoConta(const QString &idConta);

// Whether the account (PESSOAS.CODPESSOA) is hidden from the logged user in the current
// company (table PESSOABLOQUSUARIO). Database errors are raised.
bool ContaRestritaUsuario(const QString &codPessoa);
