#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The texts of the main window's status bar, from a given clock.

// "Bom dia!" up to 12:00 inclusive, "Boa tarde!" up to 18:00:34.560 inclusive, then
// "Boa noite!".
QString SaudacaoDoHorario(const QTime &hora);
// Weekday, two-digit day, month and year: "Domingo 05 de Março de 2023".
QString DataPorExtenso(const QDate &data);
QString TextoDataLancamento(const QDate &dataLancamento);

struct TextosBarraStatus {
    QString saudacao;
    QString data;
    QString hora;
    QString dataLancamento;
};
TextosBarraStatus MontarBarraStatus(const QDateTime &agora, const QDate &dataLancamento);

// The working date after a status tick: back to today for a user other than "ADMIN" without
// the right to keep another working date.
QDate DataLancamentoAposTimer(const QString &nomeUsuario, bool alteraDataOpsHabilitada,
                              const QDate &dataLancamento, const QDate &hoje);
