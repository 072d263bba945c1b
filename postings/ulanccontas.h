#pragma once

#include "postings/ulancamentopadrao.h"
#include "postings/ulanccontasregras.h"

// The postings on accounts that are not clients share their save: the checks' warnings, the
// ids, the rows written as one save, the audit row and the receipt after the commit, and a
// write error handled as their row of RegrasLanc says.
class TFLancamentoConta : public TFLancamentoPadrao
{
    Q_OBJECT

public:
    const FormaLanc Forma;

protected:
    TFLancamentoConta(FormaLanc forma, QWidget *parent);

    // Takes the ids (a transfer: credit row first), writes the rows, then audits the last one
    // under `nome` and prints the receipt of the first. True when written; false when the
    // error was shown as "Erro salvando dados"; otherwise the error is thrown unchanged.
    bool gravar(QList<LancamentoConta> &linhas, const QString &nome,
                const QString &valorExibido = {});
    // The save of the form's posting: its checks (a refusal warned: false), then its rows
    // dated `data` written by gravar, whose answer is left aside (true).
    bool lancar(const LancContaEntrada &e, const QDate &data, const QString &nome,
                const QString &valorExibido = {});
};
