#pragma once

#include "data/ulancamentoconta.h"
#include "postings/ulancclientesregras.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The rules of the postings on accounts that are not clients (employee, expense account,
// supplier closing, gold remittance on the cash account), apart from their forms: what
// sets them apart is one table, RegrasLanc.

enum class FormaLanc { Funcionario, Despesa, Fechamento, RemessaOuro };

struct RegrasFormaLanc {
    QString tipo3;
    QString tipo4Credito;  // TIPO4 of a credit row
    QString tipo4Debito;   // TIPO4 of a debit row
    QString tipo2;         // fixed TIPO2; empty: 'O' in gold, 'R' in money
    bool nuloAbaixoDeZero; // BRUTO, TEOR and FINO not above 0 stored null (else 0)
    bool brutoSemTeor;     // in gold without purity the gross is the fine (else 0)
    bool erroAvisado;      // a write error is shown as "Erro salvando dados" (else thrown)
};
//
//              TIPO3 TIPO4 C/D  TIPO2     not above 0   fine at purity 0  write error
// employee     F     N / C      R         0 (fine too)  no gold           thrown, entries stay
// expense      D     C / C      by mode   null          0                 shown, form cleared
// closing      O     N / N      by mode   0             the gross         thrown, entries stay
// remittance   D     N / N      O         null          0                 shown, form anew
const RegrasFormaLanc &RegrasLanc(FormaLanc forma);

// The kind chosen in cbtipo: "Credito" 'C', "Debito" 'D', "Crédito/Débito" 'T' (a transfer
// between two expense accounts); none chosen: empty.
QString TipoLancPeloTexto(const QString &texto);

// What a save reads from its form.
struct LancContaEntrada {
    QString tipo;         // TipoLancPeloTexto
    QString codigo;       // ecod (the credited account of a transfer)
    QString codigoDebito; // ecodDebito of a transfer
    bool temData = false; // a valid date
    QString dataInvalida; // the text of a date field that holds no date; else empty
    double valor = 0;
    double bruto = 0;
    double mil = 0;
    double teor = 0;
    double fino = 0;
    QString historico;
    int modo = 1; // 1 money, 0 gold
};

// The value and fine weight after a change of an amount field (calculalancamento). The employee
// posting is always money and its fine follows the value; the others as the client posting,
// except the fine without purity (RegrasFormaLanc::brutoSemTeor).
ValoresLancamento CalculaLancConta(FormaLanc forma, int modo, double valor, double mil,
                                   double bruto, double teor, bool valorAberto);

// The first check that refuses the save, in each form's order; the focus is the field's
// component name.
std::optional<RecusaLancamento> ConferirLancConta(FormaLanc forma, const LancContaEntrada &e);

// The rows in the order they are written (a transfer: the credit on `codigo`, then the
// debit on `codigoDebito`). No ids yet.
QList<LancamentoConta> LinhasLancConta(FormaLanc forma, const LancContaEntrada &e,
                                       const QDate &data);

// The INCLUSAO audit text of a written row; `nome` is its account's name. The closing
// names the value as its field shows it (`valorExibido`, "R$ 30.000,00").
QString TextoAuditoriaLancConta(FormaLanc forma, const LancamentoConta &linha, const QString &nome,
                                const QString &valorExibido = {});

// The price per thousandth proposed for a closing's account: for a gold client (PESSOAS.TIPO2
// '1') PRECOMILCLIENTEOURO when above 0, otherwise PRECOMILPADRAO when above 0, as stored.
std::optional<double> PrecoMilFechamento(const QString &tipo2, double precoClienteOuro,
                                         double precoPadrao);

// The person types a closing may post on: suppliers, and clients when the code is one of
// the company's remittance clients (CONTA_REMESSSA_OURO, read with ListaCodigos).
QStringList TiposContaFechamento(const QString &codigo, const QList<int> &clientesRemessa);
