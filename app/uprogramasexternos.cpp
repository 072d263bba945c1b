/*
 * Starts the companion programs in the program folder detached and builds the connection text that
 * the backup program reads. iniciar turns a failed start into std::runtime_error, while the
 * start-up launchers call startDetached directly and ignore its result. ExecutarBackup writes the
 * same arguments to a parameter file before it starts the program.
 */
#include "app/uprogramasexternos.h"

#include "data/uconflocais.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/env/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <stdexcept>

namespace
{

QString programaBackup()
{
    // PastaSistema is joined with no separator, so it has to end with one.
    return PastaSistema + QStringLiteral("QuorviaBackUp.exe");
}

void iniciar(const QString &programa, const QStringList &argumentos)
{
    if (!Environment::instance().startDetached(programa, argumentos, QString()))
        throw std::runtime_error(
            QStringLiteral("Não foi possível executar %1").arg(programa).toStdString());
}

} // namespace

QString TextoConexaoBackup(const DatabaseLocation &local, const QString &arquivo)
{
    // A port of 0 or less counts as unset and 3050 is used instead; for example, port 0 gives
    // "PORT=3050#".
    const int porta = local.port > 0 ? local.port : 3050;
    QString texto =
        QStringLiteral("BDPARANS#PROT=Firebird#BASE=%1#HOST=%2#USER=%3#PASS=%4#PORT=%5#")
            .arg(local.database, local.host, local.user, local.password)
            .arg(porta);
    // For example, arquivo "C:/Q/backup/bkp" appends "ARQU=C:/Q/backup/bkp#"; the start-up backup
    // passes no file.
    if (!arquivo.isEmpty())
        texto += QStringLiteral("ARQU=") + arquivo + QLatin1Char('#');
    return texto;
}

void IniciarProgramasExternos()
{
    // Each flag must be exactly "S"; any other value, lower-case "s" included, skips that program.
    if (IniciaBotWhatsApp == QLatin1String("S"))
        IniciarChatBot();
    if (IniciaBackup == QLatin1String("S"))
        IniciarBackupInicializacao();
}

void IniciarChatBot()
{
    Environment::instance().startDetached(PastaSistema + QStringLiteral("wbot/QuorviaChatBot.exe"),
                                          {QStringLiteral("INICIAR")}, QString());
}

void IniciarBackupInicializacao()
{
    // When the backup program is absent, nothing starts and nothing is reported.
    if (!QFile::exists(programaBackup()))
        return;
    Environment::instance().startDetached(programaBackup(),
                                          {QStringLiteral("INICARDEF"),
                                           QStringLiteral("INICIAREXEC"),
                                           TextoConexaoBackup(DM->location())},
                                          QString());
}

void ExecutarBackup()
{
    const QString pasta = PastaSistema + QStringLiteral("backup");
    QDir().mkpath(pasta); // a failure is the backup program's to find
    const QString arquivo = pasta + QDir::separator() + QStringLiteral("bkp");
    if (!QFile::exists(programaBackup()))
        return;
    const QStringList argumentos = {QStringLiteral("EXECBKP"),
                                    TextoConexaoBackup(DM->location(), arquivo)};

    // The file holds the database password: made anew, readable by its owner only.
    const QString parametros = QStringLiteral("Parametros_execbkp.txt");
    // The old file is removed first because NewOnly makes open fail on an existing file; this way
    // the file is made new with owner-only permissions. If open still fails, no file is written,
    // but the program is still started with the same arguments.
    QFile::remove(parametros);
    QFile f(parametros);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        // One argument per line, followed by a blank line.
        f.write((argumentos.join(QLatin1Char('\n')) + QStringLiteral("\n\n")).toUtf8());
        f.close();
    }
    iniciar(programaBackup(), argumentos);
}

void ProcurarAtualizacoes()
{
    iniciar(PastaSistema + QStringLiteral("Veltrano.exe"), {QStringLiteral("S")});
    // Reached only when the launcher started, since iniciar throws otherwise.
    QCoreApplication::quit();
}
