/*
 * Builds the layout file name of an order report and answers its four computed variables from the
 * columns of the order being printed. The wording itself comes from Referente, EnderecoCompleto,
 * ValorExtenso and DataExtenso.
 */
#include "payment_orders/urelopsregras.h"
#include "data/ufuncoes.h"

QString LayoutRelatorioOPS(int modelo, bool extendido)
{
    return QStringLiteral("rel") + QString::number(modelo) +
           (extendido ? QStringLiteral("_extendido.lrf") : QStringLiteral(".lrf"));
}

QStringList VariaveisOPS()
{
    return {QStringLiteral("REFERENTE"), QStringLiteral("ENDERECOCOMPLETO"),
            QStringLiteral("VLR_EXTENSO"), QStringLiteral("DATA_EXTENSO")};
}

bool ValorVariavelOPS(const QString &nome, const LeitorColuna &coluna, QVariant &valor)
{
    // The name is trimmed and upper-cased, so " referente" and "Referente" both match REFERENTE.
    const QString n = nome.trimmed().toUpper();
    if (n == QLatin1String("REFERENTE"))
        valor = Referente(coluna);
    else if (n == QLatin1String("ENDERECOCOMPLETO"))
        valor = EnderecoCompleto(coluna);
    else if (n == QLatin1String("VLR_EXTENSO"))
        valor = ValorExtenso(coluna(QStringLiteral("VALOR")).toDouble());
    else if (n == QLatin1String("DATA_EXTENSO")) {
        const QDate emissao = coluna(QStringLiteral("EMISSAO")).toDateTime().date();
        // A null or non-date EMISSAO gives an invalid QDate, which is answered as an empty string
        // instead of a long date.
        valor = emissao.isValid() ? DataExtenso(emissao) : QString();
    } else
        return false;
    return true;
}
