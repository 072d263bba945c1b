#pragma once

#include <QString>

class AlteracaoRegistro;

// The two writes start-up and log-in need before the shared sequence and audit writers
// are in place; they take the same tables and connections.

// The next code of `tabela` for CodEmpresa, committed at once on the sequence connection.
QString ProximoCodigoInicio(const QString &tabela);
// One audit row on the audit connection, committed on its own.
void GravarAuditoriaInicio(const QString &conteudo, const QString &tabela, const QString &operacao);
void GravarAuditoriaAlteracaoInicio(const AlteracaoRegistro &registro, const QString &tabela,
                                    const QString &operacao);
