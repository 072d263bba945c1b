#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// The queries of the account and user pickers, with every value bound. The placeholders
// are named and the values follow in the order they appear (ExecutarSql binds in order).
struct ConsultaPesquisa {
    QString sql;
    QVariantList valores;
};

// Active expense accounts (PESSOAS.TIPO 'D') of the company: CODPESSOA, CODEMPRESA, NOME
// and STATUS as "Ativo".
ConsultaPesquisa SqlPlanoContas(const QString &codEmpresa);

// Active gold suppliers of the company and its active clients whose codes are in
// `contasRemessa` (the parameter CONTA_REMESSSA_OURO read by ListaCodigos): same columns.
ConsultaPesquisa SqlContasFechamento(const QString &codEmpresa, const QList<int> &contasRemessa);

// How the user picker searches its text.
enum class BuscaUsuario { Tudo, Codigo, Nome };

// The users of the company but the placeholder code "-99999": all of them, the one of a
// code, or those whose name holds the text. The database compares names without case:
// the caller keeps only the rows whose USUARIO holds the text as typed.
ConsultaPesquisa SqlUsuarios(const QString &codEmpresa, BuscaUsuario busca, const QString &texto);
