#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The checks and small decisions of start-up that need no screen and no database.

enum class ValidacaoDatas {
    Valida,
    // The workstation's date is not the database server's.
    ServidorDiferente,
    // The user's last access lies after the server's date.
    UltimoAcessoPosterior,
};

// A null last access (a user who never logged in) passes.
ValidacaoDatas ValidarDatasAcesso(const QDate &dataLocal, const QDate &dataServidor,
                                  const QDate &ultimoAcesso);
// The text shown (title "Data inválida") for a refusal; empty for Valida.
QString MensagemDatasAcesso(ValidacaoDatas validacao);

// The audit text of a start with a working date other than today; empty when it is today.
QString TextoAuditoriaDataLancamento(const QDate &hoje, const QDate &dataLancamento);

// A failure message of a connection-configuration error, in any letter case.
bool ErroDeConfiguracao(const QString &mensagem);

// The first command-line argument asks for analysis-only mode, in any letter case.
bool PedeSomenteAnalise(const QStringList &argumentos);

// The database port as the backup program receives it: 3050 unless a number is given.
QString TextoPortaBanco(const QString &porta);
