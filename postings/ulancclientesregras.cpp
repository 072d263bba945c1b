/*
 * Turns the client posting's inputs into amounts, a verdict, rows and audit text.
 * CalculaLancamento derives the value and the fine weight. ConferirLancClient runs thirteen
 * numbered checks in order and stops at the first refusal. LinhasLancCliente builds one row for a
 * plain posting or two for a transfer, and TextoAuditoriaLancCliente renders one row, IDCONTA
 * included. None of these functions touch the form or the database.
 */
#include "postings/ulancclientesregras.h"

#include "data/ufuncoes.h"
#include "platform/text/datetext.h"

namespace
{

// Gives 0 for any input not above 0, NaN included, so a negative or empty field drops out of the
// formulas.
double positivo(double v)
{
    return v > 0 ? v : 0;
}

} // namespace

ValoresLancamento CalculaLancamento(int modo, double valor, double mil, double bruto, double teor,
                                    bool valorAberto)
{
    const double v = positivo(valor), m = positivo(mil), b = positivo(bruto), t = positivo(teor);
    ValoresLancamento r;
    // Gold: gross 10, purity 75 and price 300 give fine 10 x 75 / 100 = 7.5 and value 7.5 x 300 =
    // 2250. With no purity the fine is the whole 10 and the value is 3000. With no gross, both are
    // 0.
    if (modo == 0) {
        r.fino = t > 0 ? b * t / 100 : b;
        r.valor = r.fino * m;
        return r;
    }
    // Money: value 600 and price 300, with the value typed, give fine 2 and keep 600. Not typed,
    // gross 5 and price 300 give value 1500 and fine 5. With neither, the fine stays 0 and the
    // value comes back exactly as passed.
    r.valor = valor;
    if (v > 0 && m > 0 && valorAberto) {
        r.fino = v / m;
    } else if (b > 0 && m > 0) {
        r.valor = b * m;
        r.fino = b;
    }
    return r;
}

std::optional<RecusaLancamento> ConferirLancCliente(const LancClienteEntrada &e, int primeira,
                                                    int ultima)
{
    // The gross and purity checks need both client kind 'C' and gold mode, while the rows look at
    // the mode alone.
    const bool transferencia = Transferencia(e.tipo);
    const bool ouro = e.tipo3 == QLatin1String("C") && e.modo == 0;
    struct Regra {
        bool recusa;
        QString mensagem;
        const char *foco;
    };
    // A date typed wrong is told as such, not as a missing one, and takes the focus.
    const bool dataInvalida = !e.dataInvalida.isEmpty();
    // Every check is evaluated up front, and its position is its number. In check 13, a debit on
    // an account blocked at its limit compares the fine with the available balance when the limit
    // is in gold (1), and the value when it is in money (2). For example, a value of 1500 against
    // 1000 available is refused unless the user is released.
    const Regra regras[] = {
        {!transferencia && EstaVazio(e.codigo), "Destino do lancamento e obrigatório", ""},
        {transferencia && EstaVazio(e.codigo), "Conta de Crédito do lancamento e obrigatório",
         "ecod"},
        {transferencia && EstaVazio(e.codigoDebito), "Conta de Débito do lancamento e obrigatório",
         "ecodDebito"},
        {e.tipo < 0, "Obrigatório definir se Credito,Debito ou Transferência.", ""},
        {transferencia && e.codigo.trimmed() == e.codigoDebito.trimmed(),
         "Conta de Crédito e Débito não podem ser iguais.", "ecod"},
        {!e.temData,
         dataInvalida ? DateText::invalidMessage(e.dataInvalida)
                      : QStringLiteral("Data e obrigatório"),
         dataInvalida ? "edata" : ""},
        {!(e.valor > 0), "Valor e obrigatório", ""},
        {EstaVazio(e.historico), "Histórico e obrigatório", ""},
        {!(e.mil > 0), "Ouro mil e obrigatório", ""},
        {ouro && !(e.bruto > 0), "Bruto e obrigatório", ""},
        {ouro && !(e.teor > 0) && e.contaLancOuroSemTeor != QLatin1String("S"),
         "Teor e obrigatório", ""},
        {e.moedaConta == QLatin1String("1") && e.milMinimo > 0 && e.mil < e.milMinimo &&
             !e.liberaMilAbaixoMinimo,
         "Usuário sem permissão para lancamento de preço do mil abaixo do mil mínimo para "
         "Cliente Ouro!",
         ""},
        {e.tipo == LancDebito && e.bloqueiaLimite == QLatin1String("2") &&
             !e.liberaContaSemLimite &&
             ((e.tipoLimite == 1 && e.fino > e.saldoDisponivel) ||
              (e.tipoLimite == 2 && e.valor > e.saldoDisponivel)),
         "Usuário sem permissão,\rConta com limite estourado", ""},
    };
    // The bounds are clamped to 1..13. Bounds 7 to 9 test only value, history and price, and a
    // first bound above the last accepts without checking.
    for (int n = std::max(primeira, 1); n <= std::min(ultima, 13); ++n) {
        const Regra &r = regras[n - 1];
        if (r.recusa)
            return RecusaLancamento{n, r.mensagem, QString::fromUtf8(r.foco)};
    }
    return std::nullopt;
}

QList<LancamentoConta> LinhasLancCliente(const LancClienteEntrada &e, const QDate &data,
                                         const QString &tipo4)
{
    // The mode alone decides the row: 'O' and the gross for gold, 'R' and no gross for money.
    const bool ouro = e.modo == 0;
    LancamentoConta l;
    l.data = data;
    l.tipo2 = ouro ? QStringLiteral("O") : QStringLiteral("R");
    l.tipo3 = e.tipo3;
    l.tipo4 = tipo4;
    l.valor = ValorLancamento(e.valor);
    l.bruto = e.bruto > 0 && ouro ? e.bruto : 0.0;
    l.mil = e.mil;
    l.teor = SeAcimaDeZero(e.teor);
    l.fino = SeAcimaDeZero(e.fino);
    l.historico = e.historico;
    l.codigo = e.codigo.trimmed();
    // A plain posting is one row on codigo: the debit kind gives 'D', and any other non-transfer
    // kind gives 'C'.
    if (!Transferencia(e.tipo)) {
        l.tipo1 = e.tipo == LancDebito ? QStringLiteral("D") : QStringLiteral("C");
        return {l};
    }
    // The second row is a copy, so both rows share date, amounts, history and tipo4 and differ
    // only in account and side.
    LancamentoConta segunda = l;
    segunda.codigo = e.codigoDebito.trimmed();
    // "Crédito/Débito" credits the first account, "Débito/Crédito" debits it.
    l.tipo1 = e.tipo == LancCreditoDebito ? QStringLiteral("C") : QStringLiteral("D");
    segunda.tipo1 = e.tipo == LancCreditoDebito ? QStringLiteral("D") : QStringLiteral("C");
    return {l, segunda};
}

QString TextoAuditoriaLancCliente(const LancamentoConta &l, const QString &nome)
{
    TextoAuditoriaConta t;
    t.termo(QStringLiteral("IDCONTA"), l.idConta)
        .termo(QStringLiteral("VALOR"), l.valor)
        .termo(QStringLiteral("DATA"), l.data)
        .termo(QStringLiteral("TIPO3"), l.tipo3)
        .termo(QStringLiteral("TIPO4"), l.tipo4);
    // User and company fall back to the session's CodUsuario and CodEmpresa when the row leaves
    // them empty.
    if (l.tipo2 == QLatin1String("O") && l.bruto.value_or(0) > 0)
        t.termo(QStringLiteral("BRUTO"), *l.bruto);
    if (l.teor)
        t.termo(QStringLiteral("TEOR"), *l.teor);
    if (l.fino)
        t.termo(QStringLiteral("FINO"), *l.fino);
    t.termo(QStringLiteral("MIL"), l.mil)
        .termo(QStringLiteral("HISTORICO"), l.historico)
        .termo(QStringLiteral("CODUSUARIO"), l.codUsuario.isEmpty() ? CodUsuario : l.codUsuario)
        .termo(QStringLiteral("CODIGO"), l.codigo)
        .termo(QStringLiteral("NOME"), nome)
        .termo(QStringLiteral("CODEMPRESA"), l.codEmpresa.isEmpty() ? CodEmpresa : l.codEmpresa)
        .termo(QStringLiteral("TIPO1"), l.tipo1)
        .termo(QStringLiteral("DATA"), l.data, false)
        .termo(QStringLiteral("TIPO2"), l.tipo2);
    return t.texto();
}
