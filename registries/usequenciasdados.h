#pragma once

#include <QString>

// Corrections of the code counters (table SEQUENCIAS) by the administrator. Each call is
// one transaction on the sequence connection, committed at once; nothing stays open.

struct LinhaSequencia {
    QString tabela;
    QString proximo; // the last code handed out
};

// PROXIMO holds the digits of a code (any other text would make the next code "1"), as many
// as its column takes.
constexpr int TamanhoProximoSequencia = 12;
// Why `proximo` cannot be stored, in the words the editor shows; empty when it can.
QString ErroProximoSequencia(const QString &proximo);

// Writes the columns of `agora` that differ from `antes` (the row as it was shown). Fails
// with DatabaseError when the row no longer holds `antes` (another workstation took a code
// meanwhile): a stale row never winds a counter back. A lower value typed on purpose is
// written.
void AlterarSequencia(const QString &codEmpresa, const LinhaSequencia &antes,
                      const LinhaSequencia &agora);
// A new counter; its key column follows the table (CampoChaveSequencia).
void IncluirSequencia(const QString &codEmpresa, const LinhaSequencia &linha);
// The next code of the table then starts from its highest key.
void ExcluirSequencia(const QString &codEmpresa, const QString &tabela);
