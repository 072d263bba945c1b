/*
 * Holds the save-time rules for the parameters row, apart from the form. A fixed table lists the
 * checked columns with their caption and kind, a check per kind returns a warning text, and a
 * comparison of loaded and current values picks the columns to update.
 */
#include "registries/uparametrosregras.h"

#include "data/ufuncoes.h"

#include <QRegularExpression>

const QList<CampoParametro> &CamposConferidosParametros()
{
    // Built once on the first call and then shared. Its order decides which bad field the form
    // reports first.
    static const QList<CampoParametro> campos = {
        {QStringLiteral("CODCONTACAIXA"), QStringLiteral("Conta Saida de ouro:"),
         TipoParametro::Conta},
        {QStringLiteral("CONTA_CLIENTE_EXCLUIDA"), QStringLiteral("Conta Cliente Ignorada:"),
         TipoParametro::ListaCodigos},
        {QStringLiteral("CONTA_REMESSSA_OURO"), QStringLiteral("Conta Remessa de Ouro:"),
         TipoParametro::ListaCodigos},
        {QStringLiteral("PARAMETRO1"), QStringLiteral("Parametro 1"), TipoParametro::Indice},
        {QStringLiteral("PARAMETRO2"), QStringLiteral("Parametro 2"), TipoParametro::Indice},
        {QStringLiteral("CONTA_FECHAMEMENTO"), QStringLiteral("Conta de Fechamento"),
         TipoParametro::Conta},
        {QStringLiteral("CONTA_TRANSITO"), QStringLiteral("Conta de Transito"),
         TipoParametro::Conta},
        {QStringLiteral("CONTA_ANALIZE"), QStringLiteral("Conta Dif. Analize"),
         TipoParametro::Conta},
        {QStringLiteral("CONTA_COFRE"), QStringLiteral("Conta Cofre"), TipoParametro::Conta},
        {QStringLiteral("CONTA_TICKET"), QStringLiteral("Conta Ticket"), TipoParametro::Conta},
    };
    return campos;
}

QString ConferirCampoParametro(const CampoParametro &campo, const QString &valor)
{
    static const QRegularExpression conta(QStringLiteral("^[0-9]*$"));
    // Accepts empty text, digits, or digits, a comma and digits. "2307,454" and "" pass; ",5" and
    // "2307," fail.
    static const QRegularExpression indice(QStringLiteral("^([0-9]+(,[0-9]+)?)?$"));
    // Drops a trailing colon for the message, so "Conta Saida de ouro:" becomes "Conta Saida de
    // ouro".
    const QString rotulo =
        campo.rotulo.endsWith(QLatin1Char(':')) ? campo.rotulo.chopped(1) : campo.rotulo;
    switch (campo.tipo) {
    case TipoParametro::Conta:
        if (conta.match(valor).hasMatch())
            return {};
        return QStringLiteral("Conta inválida em \"%1\": \"%2\".\nInforme somente o código "
                              "da conta, em números.")
            .arg(rotulo, valor);
    case TipoParametro::ListaCodigos: {
        QString entrada;
        if (ListaCodigosValida(valor, &entrada))
            return {};
        // The multi-argument arg fills %1 with the label and %2 with the entry that
        // ListaCodigosValida reports, whatever their order in the text.
        return QStringLiteral("Código inválido \"%2\" em \"%1\".\nInforme os códigos das "
                              "contas separados por vírgula (ex.: 5,7).")
            .arg(rotulo, entrada);
    }
    case TipoParametro::Indice:
        if (indice.match(valor).hasMatch())
            return {};
        return QStringLiteral("Valor inválido em \"%1\": \"%2\".\nInforme um número com "
                              "vírgula decimal (ex.: 2307,454).")
            .arg(rotulo, valor);
    }
    return {};
}

QStringList ColunasAlteradas(const QStringList &colunas, const QVariantList &valores,
                             const QVariantList &antigos)
{
    QStringList alteradas;
    for (int i = 0; i < colunas.size(); ++i) {
        const QVariant novo = valores.value(i);
        const QVariant antigo = antigos.value(i);
        // When either side is null, the values count as equal only if both are null, so null
        // against "" counts as changed. A missing position reads as null through value(i).
        const bool igual =
            novo.isNull() || antigo.isNull() ? novo.isNull() == antigo.isNull() : novo == antigo;
        if (!igual)
            alteradas << colunas.at(i);
    }
    return alteradas;
}
