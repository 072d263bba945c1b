/*
 * Holds the rules of the account postings Funcionario, Despesa, Fechamento and RemessaOuro.
 * RegrasLanc gives each form one fixed row of codes and switches, and the other functions branch
 * on the form and that row. Amounts reuse CalculaLancamento, and the save checks are per-form
 * lists run in order by primeiraRecusa. The rows and the audit text follow the form's codes. Two
 * helpers serve Fechamento: the price per thousand and the account kinds it lists.
 */
#include "postings/ulanccontasregras.h"

#include "data/ufuncoes.h"
#include "platform/text/datetext.h"

namespace
{

bool acimaDeZero(double v)
{
    return v > 0;
}

struct Regra {
    bool recusa;
    QString mensagem;
    const char *foco;
};

// A date typed wrong is told as such, not as a missing one.
QString MensagemData(const QString &dataInvalida)
{
    return dataInvalida.isEmpty() ? QStringLiteral("Data e obrigatório")
                                  : DateText::invalidMessage(dataInvalida);
}

// Numbers the rules from 1 in list order, so a check's number depends on the form: the date is
// check 3 for Fechamento but check 1 for RemessaOuro.
std::optional<RecusaLancamento> primeiraRecusa(std::initializer_list<Regra> regras)
{
    int numero = 0;
    for (const Regra &r : regras) {
        ++numero;
        if (r.recusa)
            return RecusaLancamento{numero, r.mensagem, QString::fromUtf8(r.foco)};
    }
    return std::nullopt;
}

const QString SemTipo = QStringLiteral("Obrigatório definir se \"Credito\" ou \"Debito\"");

} // namespace

const RegrasFormaLanc &RegrasLanc(FormaLanc forma)
{
    // Keeps one static row per form, returned by reference; any form value other than the first
    // three gets the RemessaOuro row.
    static const RegrasFormaLanc funcionario{"F", "N", "C", "R", false, false, false};
    static const RegrasFormaLanc despesa{"D", "C", "C", {}, true, false, true};
    static const RegrasFormaLanc fechamento{"O", "N", "N", {}, false, true, false};
    static const RegrasFormaLanc remessa{"D", "N", "N", "O", true, false, true};
    switch (forma) {
    case FormaLanc::Funcionario:
        return funcionario;
    case FormaLanc::Despesa:
        return despesa;
    case FormaLanc::Fechamento:
        return fechamento;
    case FormaLanc::RemessaOuro:
        break;
    }
    return remessa;
}

// Maps the combo text to a posting code; any other text gives an empty code, which the tipo check
// refuses.
QString TipoLancPeloTexto(const QString &texto)
{
    if (texto == QLatin1String("Credito"))
        return QStringLiteral("C");
    if (texto == QLatin1String("Debito"))
        return QStringLiteral("D");
    if (texto == QStringLiteral("Crédito/Débito"))
        return QStringLiteral("T");
    return {};
}

ValoresLancamento CalculaLancConta(FormaLanc forma, int modo, double valor, double mil,
                                   double bruto, double teor, bool valorAberto)
{
    // Funcionario is always money with the value typed, ignoring gross and purity: value 900 and
    // price 300 give fine 3.
    if (forma == FormaLanc::Funcionario)
        return CalculaLancamento(1, valor, mil, 0, 0, true);
    ValoresLancamento r = CalculaLancamento(modo, valor, mil, bruto, teor, valorAberto);
    // Gold without purity above 0 zeroes both amounts unless the row's brutoSemTeor is set.
    // Otherwise gross 10 and price 300 would give fine 10 and value 3000.
    if (modo == 0 && !acimaDeZero(teor) && !RegrasLanc(forma).brutoSemTeor)
        r = ValoresLancamento{};
    return r;
}

std::optional<RecusaLancamento> ConferirLancConta(FormaLanc forma, const LancContaEntrada &e)
{
    // Only code 'T' is a transfer, and the destination check skips it. Despesa instead checks both
    // accounts, which must differ once trimmed. RemessaOuro checks neither destination nor type,
    // and Fechamento checks neither value nor price.
    const bool transferencia = e.tipo == QLatin1String("T");
    const Regra data{!e.temData, MensagemData(e.dataInvalida), "edata"};
    const Regra valor{!acimaDeZero(e.valor), "Valor e obrigatório", "evalor"};
    const Regra historico{EstaVazio(e.historico), "Histórico e obrigatório", "ehistorico"};
    const Regra mil{!acimaDeZero(e.mil), "Ouro mil e obrigatório", "eouromil"};
    const Regra destino{!transferencia && EstaVazio(e.codigo),
                        "Destino do lancamento e obrigatório", "ecod"};
    const Regra tipo{e.tipo.isEmpty(), SemTipo, "cbtipo"};
    switch (forma) {
    case FormaLanc::Funcionario:
        return primeiraRecusa({destino, tipo, data, valor, historico, mil});
    case FormaLanc::Despesa:
        return primeiraRecusa({destino,
                               {transferencia && EstaVazio(e.codigo),
                                "Conta de Crédito do lancamento e obrigatório", "ecod"},
                               {transferencia && EstaVazio(e.codigoDebito),
                                "Conta de Débito do lancamento e obrigatório", "ecodDebito"},
                               tipo,
                               {transferencia && e.codigo.trimmed() == e.codigoDebito.trimmed(),
                                "Conta de Crédito e Débito não podem ser iguais.", "ecod"},
                               data,
                               valor,
                               historico,
                               mil});
    case FormaLanc::Fechamento:
        return primeiraRecusa({destino, tipo, data, historico});
    case FormaLanc::RemessaOuro:
        break;
    }
    return primeiraRecusa({data,
                           valor,
                           historico,
                           mil,
                           {!acimaDeZero(e.bruto), "Bruto e obrigatório", "ebruto"},
                           {!acimaDeZero(e.teor), "Teor e obrigatório", "eteor"}});
}

QList<LancamentoConta> LinhasLancConta(FormaLanc forma, const LancContaEntrada &e,
                                       const QDate &data)
{
    const RegrasFormaLanc &regras = RegrasLanc(forma);
    // Keeps gross, purity and fine when above 0; otherwise stores nothing or 0, as
    // nuloAbaixoDeZero chooses.
    const auto medida = [&regras](double v) -> std::optional<double> {
        if (acimaDeZero(v))
            return v;
        return regras.nuloAbaixoDeZero ? std::nullopt : std::optional<double>(0.0);
    };
    LancamentoConta l;
    l.data = data;
    // A tipo2 set in the form's row wins; an empty one falls back to 'O' for gold mode and 'R' for
    // money.
    l.tipo2 = !regras.tipo2.isEmpty() ? regras.tipo2
              : e.modo == 0           ? QStringLiteral("O")
                                      : QStringLiteral("R");
    l.tipo3 = regras.tipo3;
    l.valor = ValorLancamento(e.valor);
    l.mil = e.mil;
    l.bruto = medida(e.bruto);
    l.teor = medida(e.teor);
    l.fino = medida(e.fino);
    l.historico = e.historico;
    l.codigo = e.codigo.trimmed();

    // tipo4 follows the side: a credit takes tipo4Credito, and anything else takes tipo4Debito.
    const auto tipo1 = [&regras](LancamentoConta &linha, const QString &t) {
        linha.tipo1 = t;
        linha.tipo4 = t == QLatin1String("C") ? regras.tipo4Credito : regras.tipo4Debito;
    };
    // RemessaOuro always yields one debit row, whatever type was chosen; other plain postings copy
    // e.tipo into tipo1 unchanged.
    if (forma == FormaLanc::RemessaOuro) {
        tipo1(l, QStringLiteral("D"));
        return {l};
    }
    if (e.tipo != QLatin1String("T")) {
        tipo1(l, e.tipo);
        return {l};
    }
    // A transfer puts the credit row on codigo first and the debit row on codigoDebito second, the
    // order gravar expects.
    LancamentoConta debito = l;
    debito.codigo = e.codigoDebito.trimmed();
    tipo1(l, QStringLiteral("C"));
    tipo1(debito, QStringLiteral("D"));
    return {l, debito};
}

QString TextoAuditoriaLancConta(FormaLanc forma, const LancamentoConta &l, const QString &nome,
                                const QString &valorExibido)
{
    TextoAuditoriaConta t;
    t.termo(QStringLiteral("IDCONTA"), l.idConta);
    // Fechamento records the value as shown on the form rather than the stored number.
    if (forma == FormaLanc::Fechamento)
        t.termo(QStringLiteral("VALOR"), valorExibido);
    else
        t.termo(QStringLiteral("VALOR"), l.valor);
    t.termo(QStringLiteral("DATA"), l.data);
    if (forma == FormaLanc::RemessaOuro)
        t.termo(QStringLiteral("TIPO1"), l.tipo1).termo(QStringLiteral("TIPO2"), l.tipo2);
    t.termo(QStringLiteral("TIPO3"), l.tipo3);
    // Funcionario leaves out TIPO4 here, and BRUTO and TEOR entirely, adding TIPO1 and TIPO4 at
    // the end instead.
    if (forma != FormaLanc::Funcionario)
        t.termo(QStringLiteral("TIPO4"), l.tipo4);
    if (forma != FormaLanc::Funcionario) {
        if (acimaDeZero(l.bruto.value_or(0)))
            t.termo(QStringLiteral("BRUTO"), *l.bruto);
        if (acimaDeZero(l.teor.value_or(0)))
            t.termo(QStringLiteral("TEOR"), *l.teor);
    }
    if (acimaDeZero(l.fino.value_or(0)))
        t.termo(QStringLiteral("FINO"), *l.fino);
    t.termo(QStringLiteral("MIL"), l.mil)
        .termo(QStringLiteral("HISTORICO"), l.historico)
        .termo(QStringLiteral("CODUSUARIO"), l.codUsuario.isEmpty() ? CodUsuario : l.codUsuario)
        .termo(QStringLiteral("CODIGO"), l.codigo)
        .termo(QStringLiteral("NOME"), nome)
        .termo(QStringLiteral("CODEMPRESA"), l.codEmpresa.isEmpty() ? CodEmpresa : l.codEmpresa);
    switch (forma) {
    case FormaLanc::Funcionario:
        t.termo(QStringLiteral("TIPO1"), l.tipo1).termo(QStringLiteral("TIPO4"), l.tipo4);
        break;
    case FormaLanc::Despesa:
        t.termo(QStringLiteral("TIPO1"), l.tipo1).termo(QStringLiteral("TIPO2"), l.tipo2);
        break;
    case FormaLanc::Fechamento:
        t.termo(QStringLiteral("TIPO1"), l.tipo1)
            .termo(QStringLiteral("DATA"), l.data, false)
            .termo(QStringLiteral("TIPO2"), l.tipo2);
        break;
    case FormaLanc::RemessaOuro:
        break;
    }
    return t.texto();
}

std::optional<double> PrecoMilFechamento(const QString &tipo2, double precoClienteOuro,
                                         double precoPadrao)
{
    // A gold client ('1') takes its own price when above 0, else the default price when above 0,
    // else none: tipo2 '1' with prices 0 and 310 gives 310.
    if (tipo2 == QLatin1String("1") && acimaDeZero(precoClienteOuro))
        return precoClienteOuro;
    if (acimaDeZero(precoPadrao))
        return precoPadrao;
    return std::nullopt;
}

QStringList TiposContaFechamento(const QString &codigo, const QList<int> &clientesRemessa)
{
    // The trimmed code must parse as a whole number listed in clientesRemessa to add 'C'. For
    // example, ' 12 ' with 12 listed gives 'O' and 'C', while a code that is not a number gives
    // only 'O'.
    bool numero = false;
    const int n = codigo.trimmed().toInt(&numero);
    if (numero && clientesRemessa.contains(n))
        return {QStringLiteral("O"), QStringLiteral("C")};
    return {QStringLiteral("O")};
}
