#pragma once

#include <QString>
#include <QStringList>

// Appends the error with its call stack (at most 20 frames) to PastaSistema + "LogErro.txt",
// under the time, the computer's and the user's names. The application's handler writes
// there, and so does a form that logs an error it does not show.
void GravarLogErro(const QString &mensagem, const QString &detalhe, const QStringList &pilha);
