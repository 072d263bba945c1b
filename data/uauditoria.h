#pragma once

#include "data/alteracaoregistro.h"

#include <QString>

// Audit trail (table AUDITORIA). Rows go through the audit connection and commit on their
// own, before and whatever the caller's own transaction later does.

// The audit text of a record: for "ALTERACAO", each changed data field as
// "NOME = novo , antigo"; for any other operation every non-null data field as
// "NOME = valor"; joined by " ; ". Password fields appear by name only.
// "Não teve alterações" when nothing is listed.
QString DescreverAlteracoes(const AlteracaoRegistro &registro, const QString &operacao);
