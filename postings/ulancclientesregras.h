#pragma once

#include "data/ulancamentoconta.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The rules of the client posting, apart from its form: amounts, the checks of a save, the
// rows written and the audit text.

// Posting kinds (the items of cbtipo).
enum TipoLancCliente { LancDebito = 0, LancCredito = 1, LancCreditoDebito = 2, LancDebitoCredito = 3 };
inline bool Transferencia(int tipo)
{
    return tipo >= LancCreditoDebito;
}

// The value and fine weight of a posting (calculalancamento). Inputs count only when above
// 0. Gold (modo 0): fine = gross x purity / 100, or the gross itself without purity, and
// value = fine x price. Money (modo 1): fine = value / price while the value is typed
// (`valorAberto`); otherwise, with a gross, value = gross x price and fine = gross;
// otherwise fine 0 and the value as it was.
struct ValoresLancamento {
    double valor = 0;
    double fino = 0;
};
ValoresLancamento CalculaLancamento(int modo, double valor, double mil, double bruto, double teor,
                                    bool valorAberto);

// What a save is checked on. The currency, limit and balance belong to the accounts on the
// form: `moedaConta` to the account the price is checked against (the debited one, or the
// credited one of a plain credit), the limit data to the debited account of a debit.
struct LancClienteEntrada {
    int tipo = LancDebito; // -1: none chosen
    QString codigo;        // ecod
    QString codigoDebito;  // ecodDebito
    bool temData = false;  // a valid date
    QString dataInvalida;  // the text of a date field that holds no date; else empty
    double valor = 0;
    double bruto = 0;
    double mil = 0;
    double teor = 0;
    double fino = 0;
    QString historico;
    QString tipo3 = QStringLiteral("C");
    int modo = 1; // 1 money, 0 gold
    QString contaLancOuroSemTeor; // 'S': gold without purity
    QString moedaConta;           // '1' gold client
    double milMinimo = 0;         // MILMINIMOCLIENTEOURO
    bool liberaMilAbaixoMinimo = false;
    QString bloqueiaLimite; // '2' blocked at its limit
    bool liberaContaSemLimite = false;
    int tipoLimite = 2; // 1 fine gold, 2 money
    double saldoDisponivel = 0;
};

// A refused save: the check's number (1 to 13), its "Atenção" message and the field that
// takes the focus (empty: the focus stays).
struct RecusaLancamento {
    int numero = 0;
    QString mensagem;
    QString foco;
};
// The first of the checks `primeira` to `ultima` that refuses the entry, in their order.
std::optional<RecusaLancamento> ConferirLancCliente(const LancClienteEntrada &e, int primeira = 1,
                                                    int ultima = 13);

// The rows of a posting in the order they are written: row 1 on `codigo`, row 2 on
// `codigoDebito` for a transfer. No ids yet; the value is stored as ValorLancamento gives
// it, the gross only for gold, purity and fine only when above 0.
QList<LancamentoConta> LinhasLancCliente(const LancClienteEntrada &e, const QDate &data,
                                         const QString &tipo4);

// The INCLUSAO audit text of one written row; `nome` is its account's name.
QString TextoAuditoriaLancCliente(const LancamentoConta &linha, const QString &nome);
