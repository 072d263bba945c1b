#pragma once

#include "data/databaseerror.h"

#include <QApplication>
#include <QString>
#include <QStringList>

class Tfreconectarrede;

// The application object that main creates. Every error that leaves an event handler ends in
// its notify(), which passes it to TratarExcecaoRede: a lost database connection opens the
// reconnect screen; any other error rolls back the main transaction, goes to "LogErro.txt"
// with its call stack and is shown in a warning box. It loads Qt's Portuguese translations.
class TAplicacao : public QApplication
{
public:
    TAplicacao(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The application's error handler (see TAplicacao). `detalhe` (the failed SQL, say) goes to
// the log only; `pilha` is the call stack where the error was raised.
void TratarExcecaoRede(const QString &mensagem, const QString &detalhe = {},
                       const QStringList &pilha = {});

// Ends the program on SIGTERM or SIGINT: no dialog shows any more; then, from the event
// loop, an open save is rolled back, the three connections close and every running event
// loop ends, so main returns. Errors raised after that are the closed connections' and are
// dropped.
void EncerrarPorSinal(int sinal);

// How the program ends goes to "LogErro.txt" in the program folder whenever it is not its own
// exit: a termination signal (the line is written by the signal's handler, see
// TerminationSignals), a crash (ProcessEndLog), Qt's fatal error, an exit() made by a library
// (the display lost at a log-out), a code other than 0 returned by main, and a quit because
// the last visible window closed while others are hidden. main calls it once the application
// exists; the names of the lines are the computer's, and the user's once logged in.
void VigiarFimDoPrograma();
// The user closed the main window: the quit that follows is the program's own.
void MarcarSaidaPropria();
// main's result: a code other than 0 is written. Nothing is written after it.
int FimDoPrograma(int codigo);

// The recovery of a lost connection: shows the reconnect screen until the database host
// answers, then reconnects. True when connected again; false when the user chose "Sair" (the
// application is quitting) or a recovery is already under way. The handler uses it, and so
// does every save (RecuperarConexao, data/udm.h).
bool RecuperarConexaoPerdida();

// Closes and opens again Con, ConAuditoria and ConSequencia and reads the company's rows
// again. False (with ConectadoBanco still false) when the server refused.
bool ReconectarBanco();

// The call stack where the exception being handled was thrown (at most 20 frames), empty
// when none was recorded; PilhaAtual() gives the current one.
QStringList PilhaExcecao();
QStringList PilhaAtual();

// The reconnect screen while a recovery is in progress; nullptr otherwise.
inline Tfreconectarrede *freconectarrede = nullptr;
