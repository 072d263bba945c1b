/*
 * Saves a non-client account posting as its FormaLanc prescribes. lancar runs ConferirLancConta
 * and stops at a refusal, then builds the rows with LinhasLancConta and hands them to gravar.
 * gravar takes the ids, writes the rows with the audit text and prints the receipt once the write
 * completes.
 */
#include "postings/ulanccontas.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"

TFLancamentoConta::TFLancamentoConta(FormaLanc forma, QWidget *parent)
    : TFLancamentoPadrao(parent), Forma(forma)
{
    tipo3 = RegrasLanc(forma).tipo3;
    tipo4 = RegrasLanc(forma).tipo4Debito;
}

bool TFLancamentoConta::gravar(QList<LancamentoConta> &linhas, const QString &nome,
                               const QString &valorExibido)
{
    try {
        if (linhas.size() == 2)
            NumerarTransferencia(linhas[0], linhas[1]);
        else
            linhas[0].idConta = ProximoCodigo(QStringLiteral("CONTA"));
        // CodigoGerado and the receipt take the first row's id, but the audit text comes from the
        // last row, which for a transfer is the second.
        CodigoGerado = linhas[0].idConta;
        const QString recibo = CodigoGerado;
        // The receipt waits for the commit: a modal receipt holds no transaction open and a
        // printer error cannot undo the posting.
        GravarLancamentosConta(linhas,
                               TextoAuditoriaLancConta(Forma, linhas.last(), nome, valorExibido),
                               [recibo] { ImprimirReciboConta(recibo); });
        return true;
    } catch (const DatabaseError &erro) {
        // When the form's RegrasLanc row does not ask for a warning, the error propagates to the
        // caller.
        if (!RegrasLanc(Forma).erroAvisado)
            throw;
        Aviso(erro.message(), QStringLiteral("Erro salvando dados"));
    } catch (const std::runtime_error &erro) {
        if (!RegrasLanc(Forma).erroAvisado)
            throw;
        Aviso(QString::fromUtf8(erro.what()), QStringLiteral("Erro salvando dados"));
    }
    return false;
}

bool TFLancamentoConta::lancar(const LancContaEntrada &e, const QDate &data, const QString &nome,
                               const QString &valorExibido)
{
    if (const auto r = ConferirLancConta(Forma, e))
        return recusar(*r);
    QList<LancamentoConta> linhas = LinhasLancConta(Forma, e, data);
    gravar(linhas, nome, valorExibido);
    return true;
}
