/*
 * Start-up decisions that need neither screen nor database, each a pure function: whether the
 * workstation's date may be used, the refusal and audit texts, and readings of the arguments and
 * the database port.
 */
#include "app/uvalidadatas.h"

#include "data/ufuncoes.h"

ValidacaoDatas ValidarDatasAcesso(const QDate &dataLocal, const QDate &dataServidor,
                                  const QDate &ultimoAcesso)
{
    // The server test comes first, so a differing server date reports ServidorDiferente even when
    // the last access also lies later.
    if (dataServidor != dataLocal)
        return ValidacaoDatas::ServidorDiferente;
    if (ultimoAcesso.isValid() && dataServidor < ultimoAcesso)
        return ValidacaoDatas::UltimoAcessoPosterior;
    return ValidacaoDatas::Valida;
}

QString MensagemDatasAcesso(ValidacaoDatas validacao)
{
    switch (validacao) {
    case ValidacaoDatas::ServidorDiferente:
        return QStringLiteral("Data do sistema diferente do Servidor de dados Verifique");
    case ValidacaoDatas::UltimoAcessoPosterior:
        return QStringLiteral("Data do sistema inferior a data do ultimo acesso do usuario !");
    case ValidacaoDatas::Valida:
        break;
    }
    // Valida ends here with an empty text.
    return QString();
}

QString TextoAuditoriaDataLancamento(const QDate &hoje, const QDate &dataLancamento)
{
    if (hoje == dataLancamento)
        return QString();
    return QStringLiteral("Acessou o Sistema com data de lançamento alterada, data atual ") +
           FormataData(hoje) + QStringLiteral(" Data de lançamento ") + FormataData(dataLancamento);
}

bool ErroDeConfiguracao(const QString &mensagem)
{
    return mensagem.toUpper().contains(QLatin1String("TIBCONNECTION"));
}

bool PedeSomenteAnalise(const QStringList &argumentos)
{
    return !argumentos.isEmpty() &&
           argumentos.first().toUpper() == QLatin1String("-SOMENTEANALISE");
}

QString TextoPortaBanco(const QString &porta)
{
    bool ok = false;
    // Surrounding spaces are trimmed first: " 3051 " gives "3051", while "" or "abc" fails to
    // convert and gives "3050"; "0" converts and stays "0".
    const int numero = porta.trimmed().toInt(&ok);
    return QString::number(ok ? numero : 3050);
}
