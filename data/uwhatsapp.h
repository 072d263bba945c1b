#pragma once

#include <QString>

// The WhatsApp chat bot is a separate program ("QuorviaChatBot.exe" in the folder "wbot" of
// the program folder, started at start-up with the argument "INICIAR" when the settings ask
// for it, without waiting for it). The system and the bot meet only in two tables:
// - WBOTMENSAGEMAENVIAR, the outgoing queue: the system inserts one row per message and
//   contact with ENVIADA 'N', the text in MENSAGEM, the attached file in ARQUIVO and its
//   name in ARQUIVONOME, the contact in WBOTCONTATO_ID (null for none) and an empty
//   TELEFONE; ID is filled by the database. The bot sends the rows with ENVIADA 'N' and
//   marks them itself; the system never reads a row back nor deletes one.
// - WBOTCONTATO, the contacts: filled and kept by the bot (ID, NOME_AGENDA, NOME, TELEFONE,
//   FOTO); the system reads them and writes only BOT_BLOQUEADO ('B' blocked, 'L' released).
// The system holds no lock on either table: every write commits at once.

// Queues one message with one attached file for one bot contact (0: no contact) on the main
// connection, committed at once. False, with nothing queued, when `caminhoArquivo` names no
// file (empty, missing or a folder). Database errors and an unreadable file are raised.
bool EnviarMensagemWhatsApp(int contatoId, const QString &mensagem, const QString &caminhoArquivo);
