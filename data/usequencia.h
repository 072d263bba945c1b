#pragma once

#include <QString>

// Code sequences (table SEQUENCIAS): one counter per company and table; PROXIMO holds the
// last code handed out. Codes are texts holding integers.

// The key column of a table, as the sequences know it: "CONTA" -> "IDCONTA",
// "PESSOAS" -> "CODPESSOA" ...; any other name -> "CODIGO". Exact letter case.
QString CampoChaveSequencia(const QString &tabela);

// The code that follows a stored PROXIMO: "1" when it is 0 or no integer, else PROXIMO + 1.
QString CodigoSeguinte(const QString &proximo);
