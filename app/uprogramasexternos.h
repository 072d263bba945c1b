#pragma once

#include <QString>

struct DatabaseLocation;

// The companion programs of the program folder: the chat bot, the backup program and the
// launcher. They are started through Environment::startDetached: no shell, no waiting, and
// the system keeps no handle on them.

// "BDPARANS#PROT=Firebird#BASE=...#HOST=...#USER=...#PASS=...#PORT=...#", then
// "ARQU=<arquivo>#" when an archive name is given. It carries the database password: it
// goes to the backup program and to its owner-only parameter file, nowhere else.
QString TextoConexaoBackup(const DatabaseLocation &local, const QString &arquivo = {});

// Start-up, after the log-in: the chat bot when INICIABOTWHATSAPP is "S", the backup program
// when INICIABACKUP is "S" and it is in the program folder. Failures are not examined.
void IniciarProgramasExternos();
void IniciarChatBot();
void IniciarBackupInicializacao();

// The backup action: makes the "backup" folder and, when the backup program is there, writes
// "Parametros_execbkp.txt" in the current folder (readable by its owner only) and starts the
// program. Throws std::runtime_error when the program cannot be started.
void ExecutarBackup();

// The update action: starts the launcher with "S" and asks the application to end. Throws
// std::runtime_error (and the program stays open) when the launcher cannot be started.
void ProcurarAtualizacoes();
