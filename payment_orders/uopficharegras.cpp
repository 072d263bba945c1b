/*
 * Screen-free rules of the payment order sheet, keyed by the sheet's component names. TextoFicha
 * and CamposTextoFicha share those names: TextoFicha reaches a FichaOP text member through a
 * pointer to member, and CamposTextoFicha pairs each box with its column and width. ChecaFichaOP
 * walks CamposTextoFicha and reads each box's text through TextoFicha. The visibility helpers,
 * value links and default price keep no state. MontaSqlFavorecidos builds the payee search, taking
 * its column only from CamposPesquisaFavorecidos and binding the company and the text as
 * parameters.
 */
#include "payment_orders/uopficharegras.h"

#include "data/ufuncoes.h"
#include "payment_orders/uopregras.h"
#include "platform/text/cp1252.h"

QString TextoFicha(const FichaOP &f, const QString &componente)
{
    // Built once, on the first call. The keys must match the componente names of CamposTextoFicha
    // letter for letter, case included; a box whose name differs reads as empty and so passes the
    // character check unseen.
    static const QHash<QString, QString FichaOP::*> membros = {
        {QStringLiteral("EditConta"), &FichaOP::conta},
        {QStringLiteral("EditAgencia"), &FichaOP::agencia},
        {QStringLiteral("EditBanco"), &FichaOP::banco},
        {QStringLiteral("EditDocumento"), &FichaOP::documento},
        {QStringLiteral("EditFavorecido"), &FichaOP::favorecido},
        {QStringLiteral("editcpfcnpj"), &FichaOP::cpfcnpj},
        {QStringLiteral("editEndereco"), &FichaOP::endereco},
        {QStringLiteral("editbairro"), &FichaOP::bairro},
        {QStringLiteral("editcidade"), &FichaOP::cidade},
        {QStringLiteral("EditRemetente"), &FichaOP::remetente},
        {QStringLiteral("editobservacao"), &FichaOP::observacao},
        {QStringLiteral("EditCompraOuro"), &FichaOP::compraOuro},
        {QStringLiteral("ecodDebito"), &FichaOP::debitoCodigo},
        {QStringLiteral("EditChavePix"), &FichaOP::pixChave}};
    // An unknown name gives nullptr from value(), so the answer is a null QString rather than a
    // failure. For example, "EditValor" has no entry because valor is a double.
    const auto membro = membros.value(componente, nullptr);
    return membro ? f.*membro : QString();
}

// ChecaFichaOP tests the boxes in this list's order, so when several boxes are bad, the first one
// in tab order takes the focus.
const QList<CampoTextoFicha> &CamposTextoFicha()
{
    // In the sheet's tab order.
    static const QList<CampoTextoFicha> campos = {
        {QStringLiteral("EditConta"), QStringLiteral("CONTA"), 15},
        {QStringLiteral("EditAgencia"), QStringLiteral("AGENCIA"), 10},
        {QStringLiteral("EditBanco"), QStringLiteral("BANCO"), 15},
        {QStringLiteral("EditDocumento"), QStringLiteral("DOCUMENTO"), 200},
        {QStringLiteral("EditFavorecido"), QStringLiteral("FAVORECIDO"), 60},
        {QStringLiteral("editcpfcnpj"), QStringLiteral("CPFCNPJFAVORECIDO"), 22},
        {QStringLiteral("editEndereco"), QStringLiteral("ENDERECO"), 60},
        {QStringLiteral("editbairro"), QStringLiteral("BAIRRO"), 60},
        {QStringLiteral("editcidade"), QStringLiteral("CIDADE"), 60},
        {QStringLiteral("EditRemetente"), QStringLiteral("REMETENTE"), 60},
        {QStringLiteral("editobservacao"), QStringLiteral("OBSER1"), 100},
        {QStringLiteral("EditCompraOuro"), QStringLiteral("COMPRAOURO"), 60},
        {QStringLiteral("ecodDebito"), QStringLiteral("DEBITO_CODIGO"), 12},
        {QStringLiteral("EditChavePix"), QStringLiteral("PIXCHAVE"), 200}};
    return campos;
}

bool FichaSemContaDebito(const QString &usaContaDebito)
{
    // Only an exact "N", ignoring spaces and case, hides the debit fields; an empty setting or any
    // other text keeps them.
    return usaContaDebito.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
}

std::optional<FalhaFicha> ChecaFichaOP(const FichaOP &f, const QString &usaContaDebito)
{
    // Each check returns at its failure, so one warning names one box. An invalid date covers both
    // a blank box and text that is not a date.
    if (!f.emissao.isValid())
        return FalhaFicha{QStringLiteral("Data emissão não informada."),
                          QStringLiteral("editemissao")};
    // Written as !(x > 0) so that zero, negative values and NaN all fail.
    if (!(f.valor > 0))
        return FalhaFicha{QStringLiteral("Valor da OP não informada."),
                          QStringLiteral("editvalor")};
    // Price and fine are required only for an explicit "S". An empty setting neither hides them
    // (FichaSemContaDebito) nor requires them, and a blank debit code skips both checks.
    const bool exigeFino =
        usaContaDebito.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    if (exigeFino && !f.debitoCodigo.trimmed().isEmpty()) {
        if (!(f.mil > 0))
            return FalhaFicha{QStringLiteral("Preço Mil não informado"), QStringLiteral("EditMil")};
        if (!(f.fino > 0))
            return FalhaFicha{QStringLiteral("Quantidade em fino não informada."),
                              QStringLiteral("EditFino")};
    }
    // The database holds WIN1252 only: a character it cannot hold would fail the save.
    for (const CampoTextoFicha &c : CamposTextoFicha()) {
        // firstUnmappable answers the first character WIN1252 lacks, or empty when every character
        // maps; the warning shows that character in quotes.
        const QString fora = Cp1252::firstUnmappable(TextoFicha(f, c.componente));
        if (!fora.isEmpty())
            return FalhaFicha{QStringLiteral("Caractere não permitido: \"%1\"").arg(fora),
                              c.componente};
    }
    return std::nullopt;
}

const QStringList &ComponentesDoTipo()
{
    static const QStringList componentes = {
        QStringLiteral("EditConta"),   QStringLiteral("EditAgencia"),
        QStringLiteral("EditBanco"),   QStringLiteral("EditDocumento"),
        QStringLiteral("cbTipoChave"), QStringLiteral("EditChavePix")};
    return componentes;
}

QSet<QString> ComponentesVisiveisPorTipo(int tipoPagamento)
{
    // Any kind other than boleto, em mãos or pix, unknown numbers included, shows the deposit
    // boxes; em mãos shows none of the boxes the kind decides.
    switch (tipoPagamento) {
    case OPBoleto:
        return {QStringLiteral("EditBanco"), QStringLiteral("EditDocumento")};
    case OPEmMaos:
        return {};
    case OPPix:
        return {QStringLiteral("cbTipoChave"), QStringLiteral("EditChavePix")};
    default:
        return {QStringLiteral("EditConta"), QStringLiteral("EditAgencia"),
                QStringLiteral("EditBanco")};
    }
}

double CalculaValorOP(double fino, double mil)
{
    // Example: fino 2.5 and mil 300 give 750; if either is 0 or below, the answer is 0, never a
    // negative value.
    return fino > 0 && mil > 0 ? fino * mil : 0.0;
}

double CalculaFinoOP(double valor, double mil)
{
    // Example: valor 750 and mil 300 give 2.5; requiring mil above 0 keeps this from dividing by
    // zero.
    return valor > 0 && mil > 0 ? valor / mil : 0.0;
}

double PrecoMilPadraoFicha(double precoMilPadrao)
{
    return ArredondaMultiplo10(precoMilPadrao, 2);
}

const QStringList &CamposPesquisaFavorecidos()
{
    static const QStringList campos = {
        QStringLiteral("FAVORECIDO"),    QStringLiteral("CPFCNPJFAVORECIDO"),
        QStringLiteral("CONTA"),         QStringLiteral("AGENCIA"),
        QStringLiteral("BANCO"),         QStringLiteral("ENDERECO"),
        QStringLiteral("CIDADE"),        QStringLiteral("BAIRRO"),
        QStringLiteral("REMETENTE"),     QStringLiteral("DOCUMENTO"),
        QStringLiteral("TIPOPAGAMENTO"), QStringLiteral("PIXTIPO"),
        QStringLiteral("PIXCHAVE")};
    return campos;
}

CondicaoSql MontaSqlFavorecidos(const QString &campo, const QString &texto,
                                const QString &codEmpresa)
{
    // The field names a column in the statement: only a known one is taken.
    QString nome = campo.trimmed().toUpper();
    // A blank or unknown field falls back to FAVORECIDO instead of failing, so the column spliced
    // into the statement always comes from the list.
    if (!CamposPesquisaFavorecidos().contains(nome))
        nome = QStringLiteral("FAVORECIDO");
    // A number column is compared as its text, as the typed text is.
    const QString alvo = nome == QLatin1String("TIPOPAGAMENTO") || nome == QLatin1String("PIXTIPO")
                             ? QStringLiteral("cast(%1 as varchar(11))").arg(nome)
                             : nome;
    // The kind's text trimmed: a CASE of texts pads each to the longest.
    CondicaoSql c;
    // The group by lists every returned column, so each distinct payee appears once.
    // desctipopagamento and docpagamento follow the same kind mapping as TextoTipoPagamento and
    // CalcDocPagamento, with unknown kinds treated as deposit.
    c.texto = QStringLiteral("select favorecido,cpfcnpjfavorecido,conta,agencia,\n"
                             "banco,endereco,cidade,bairro,remetente, documento, tipopagamento,\n"
                             "pixtipo, pixchave,\n"
                             "trim(case\n"
                             "  when tipopagamento = 0 then 'Depósito'\n"
                             "  when tipopagamento = 1 then 'Boleto'\n"
                             "  when tipopagamento = 2 then 'Em Mãos'\n"
                             "  when tipopagamento = 3 then 'Pix'\n"
                             "  else 'Depósito' end) as desctipopagamento,\n"
                             "case\n"
                             "  when tipopagamento = 0 then conta\n"
                             "  when tipopagamento = 1 then documento\n"
                             "  when tipopagamento = 2 then 'Em Mãos'\n"
                             "  when tipopagamento = 3 then pixchave\n"
                             "  else conta end as docpagamento\n"
                             "from ops\n"
                             "where favorecido is not null\n"
                             "and codempresa = :codempresa\n"
                             "and %1 like :texto\n"
                             "group by favorecido,cpfcnpjfavorecido,conta,agencia,\n"
                             "banco,endereco,cidade,bairro,remetente,documento,\n"
                             "tipopagamento, pixtipo, pixchave order by %2")
                  .arg(alvo, nome);
    // The text is wrapped in % on both sides, so it matches anywhere in the column; an empty text
    // matches every row whose column is not null.
    c.parametros << qMakePair(QStringLiteral(":codempresa"), QVariant(codEmpresa))
                 << qMakePair(QStringLiteral(":texto"),
                              QVariant(QLatin1Char('%') + texto + QLatin1Char('%')));
    return c;
}
