#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <optional>

// The ledger writer of the posting forms: one CONTA row per movement, two cross-linked rows
// for a transfer, written in one save, with the INCLUSAO audit row after the commit.
//
//     LancamentoConta linha;
//     linha.idConta = ProximoCodigo("CONTA");         // ids first: a failed save leaves a gap
//     linha.tipo1 = "D"; linha.tipo2 = "R"; linha.tipo3 = "C"; linha.tipo4 = "C";
//     linha.codigo = ecod->text(); linha.data = edata->date();
//     linha.valor = ValorLancamento(evalor->value()); linha.mil = eouromil->value();
//     linha.fino = SeAcimaDeZero(efino->value());      // null when not above 0
//     linha.historico = ehistorico->text();
//     TextoAuditoriaConta texto;
//     texto.termo("IDCONTA", linha.idConta).termo("VALOR", linha.valor) ... ;
//     GravarLancamentosConta({linha}, texto.texto(), [id = linha.idConta] { recibo(id); });
//
// A transfer takes its ids credit row first (the receipt's id), then links the two rows:
//
//     NumerarTransferencia(credito, debito);
//     GravarLancamentosConta({debito, credito}, ...);  // in the order the form writes them
//
// Columns a row leaves empty (nullopt, blank text) are written as null.

struct LancamentoConta {
    QString idConta;
    QString codigo; // the account (PESSOAS.CODPESSOA)
    QDate data;
    QString tipo1; // 'C' credit, 'D' debit
    QString tipo2; // 'R' money, 'O' gold
    QString tipo3; // account kind
    QString tipo4; // 'C' counts in the cash books, 'N' does not
    double valor = 0;
    double mil = 0;
    std::optional<double> bruto;
    std::optional<double> teor;
    std::optional<double> fino;
    std::optional<double> cotacao;
    QString historico;
    QString debitoIdConta;  // the credit row of a transfer: its debit row's id
    QString creditoIdConta; // the debit row of a transfer: its credit row's id
    QString codOps;         // the payment order that produced the row
    // Blank or invalid: the writer fills in CodEmpresa, CodUsuario, DataSistema and the
    // workstation's current time.
    QString codEmpresa;
    QString codUsuario;
    QDate dataDigitacao;
    QTime horario;
};

// The value as the posting forms store it: its text in the general number format (15
// significant digits) read back, so 0.1 + 0.2 is stored as 0.3.
double ValorLancamento(double valor);
// The amount when above 0, otherwise none (a null column).
std::optional<double> SeAcimaDeZero(double valor);

// Takes two ids of the CONTA sequence, the credit row's first, and links the rows to each
// other. Raises DatabaseError; an id already taken stays used.
void NumerarTransferencia(LancamentoConta &credito, LancamentoConta &debito);

// Writes the rows in the given order as one save on DM->Con: all of them or none. Once it
// has committed, writes `textoAuditoria` (when not empty) as the INCLUSAO audit row of
// table "CONTA", then runs `depois` (a receipt). Throws the DatabaseError of a failed save,
// when nothing was written and nothing audited. A connection lost under the commit goes
// through GravarConferindo (data/udm.h): the rows' ids tell whether the save went in, and
// only then do the audit row and `depois` run. Work after the commit does not undo the save:
// its failures are shown, never thrown.
void GravarLancamentosConta(const QList<LancamentoConta> &linhas, const QString &textoAuditoria,
                            const std::function<void()> &depois = {});
// The statement that writes each row, for a posting form to prepare while it is filled.
QString SqlInserirLancamentoConta();

// The audit text of a posting: terms "NOME = valor", each followed by " ; " unless said
// otherwise, every term after the first beginning with a blank. Values as the audit writes
// them (TextoValorAuditoria): numbers with up to 15 significant digits and a decimal comma,
// dates dd/mm/yyyy, texts as they are.
//
//     TextoAuditoriaConta t;
//     t.termo("IDCONTA", "7").termo("VALOR", 1234.5).termo("DATA", data, false);
//     t.texto() == "IDCONTA = 7 ;  VALOR = 1234,5 ;  DATA = 03/12/2026"
class TextoAuditoriaConta
{
public:
    TextoAuditoriaConta &termo(const QString &nome, const QVariant &valor, bool separador = true);
    const QString &texto() const { return m_texto; }

private:
    QString m_texto;
};

// An active person of the current company as the posting forms look it up.
struct PessoaConta {
    QString codigo;
    QString nome;
    QString tipo2;          // the client's currency: '1' gold, '2' money
    double limite = 0;
    QString bloqueiaLimite; // '2' blocked at its limit, '1' not
};
// The active person of one of `tipos` ('C', 'F', 'D', 'O') with the code; none when there
// is no such person. Raises DatabaseError.
std::optional<PessoaConta> LocalizarPessoaConta(const QString &codigo, const QStringList &tipos);

// The balance of a client account (TIPO3 'C') of the current company, credits minus
// debits of every posting whatever its currency: in fine gold (`emFino`) or in money.
// Raises DatabaseError.
double SaldoContaCliente(const QString &codigo, bool emFino);
// Its statement: parameters the code and the company.
QString SqlSaldoContaCliente(bool emFino);

// The longest text a CONTA column holds (HISTORICO 100, CODIGO 12).
int TamanhoColunaConta(const QString &coluna);
