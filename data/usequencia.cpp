#include "data/usequencia.h"

#include <QHash>

QString CampoChaveSequencia(const QString &tabela)
{
    static const QHash<QString, QString> chaves = {
        {QStringLiteral("ANALIZEOURO"), QStringLiteral("IDANALIZE")},
        {QStringLiteral("EMPRESA"), QStringLiteral("CODEMPRESA")},
        {QStringLiteral("ANALIZEOURO_COTACOES"), QStringLiteral("IDCOTACAO")},
        {QStringLiteral("AUDITORIA"), QStringLiteral("CODAUDITORIA")},
        {QStringLiteral("CONTA"), QStringLiteral("IDCONTA")},
        {QStringLiteral("FINO"), QStringLiteral("CODFINO")},
        {QStringLiteral("OPS"), QStringLiteral("CODOPS")},
        {QStringLiteral("OPS_HISTORICO"), QStringLiteral("CODHISTORICO")},
        {QStringLiteral("PESSOAS"), QStringLiteral("CODPESSOA")},
        {QStringLiteral("USUARIO"), QStringLiteral("CODUSUARIO")},
        {QStringLiteral("OPS_LIQUIDACAO"), QStringLiteral("CODOPLIQUIDACAO")},
    };
    return chaves.value(tabela, QStringLiteral("CODIGO"));
}

QString CodigoSeguinte(const QString &proximo)
{
    bool ok = false;
    const qlonglong atual = proximo.trimmed().toLongLong(&ok);
    if (!ok || atual == 0)
        return QStringLiteral("1");
    return QString::number(atual + 1);
}
