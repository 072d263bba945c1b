#pragma once

#include "data/alteracaoregistro.h"

#include <QString>

// Audit trail (table AUDITORIA). Rows go through the audit connection and commit on their
// own, before and whatever the caller's own transaction later does.

// Writes one audit row: content text, table word ("CLIENTE", "CONTA", "GERAL" ...),
// operation word ("ACESSO", "INCLUSAO", "ALTERACAO", "EXCLUSAO", "DATA_LANCAMENTO"),
// payment-order code and posting id (each left null when blank). Raises the database error
// when the row cannot be written; the caller decides what to do with its own work.
void GravarAuditoria(const QString &conteudo, const QString &tabela, const QString &operacao,
                     const QString &codOps = QString(), const QString &idConta = QString());

// Writes the description of a record (DescreverAlteracoes) as one audit row.
void GravarAuditoriaAlteracao(const AlteracaoRegistro &registro, const QString &tabela,
                              const QString &operacao, const QString &codOps = QString(),
                              const QString &idConta = QString());

// The audit text of a record: for "ALTERACAO", each changed data field as
// "NOME = novo , antigo"; for any other operation every non-null data field as
// "NOME = valor"; joined by " ; ". Password fields appear by name only.
// "Não teve alterações" when nothing is listed.
QString DescreverAlteracoes(const AlteracaoRegistro &registro, const QString &operacao);

// The statement that writes an audit row, for the audit connection to prepare ahead.
QString SqlGravarAuditoria();
