/*
 * Reads the whole attached file into memory and then writes it, with the message, as one row of
 * the bot's outgoing queue in a single insert on DM->Con, committed before returning. The TDM
 * member adds nothing of its own and only forwards to the free function.
 */
#include "data/uwhatsapp.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

bool EnviarMensagemWhatsApp(int contatoId, const QString &mensagem, const QString &caminhoArquivo)
{
    const QFileInfo info(caminhoArquivo);
    // The path is tested before anything is opened, so an empty path, a missing file or a folder
    // returns false and no row is written.
    if (caminhoArquivo.isEmpty() || !info.isFile())
        return false;
    QFile arquivo(caminhoArquivo);
    // A file that exists but cannot be opened is not treated like a missing one: it is raised with
    // the path and Qt's reason.
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                     .arg(caminhoArquivo, arquivo.errorString())
                                     .toStdString());
    QByteArray bytes = arquivo.readAll();
    // An empty file is an empty blob, not a missing one.
    if (bytes.isEmpty())
        bytes = QByteArray("", 0);
    arquivo.close();

    // ID is left to the database: the driver cannot send a null to a key column.
    SaveTransaction save;
    ExecutarSql(DM->Con,
                QStringLiteral("INSERT INTO\n"
                               "  WBOTMENSAGEMAENVIAR\n"
                               "  (ARQUIVO, ARQUIVONOME,\n"
                               "  ENVIADA, MENSAGEM, TELEFONE,\n"
                               "  WBOTCONTATO_ID)\n"
                               "VALUES\n"
                               "  (:ARQUIVO, :ARQUIVONOME, :ENVIADA,\n"
                               "  :MENSAGEM, :TELEFONE,\n"
                               "  :WBOTCONTATO_ID)"),
                {bytes, info.fileName(), QStringLiteral("N"), mensagem, QStringLiteral(""),
                 contatoId != 0 ? QVariant(contatoId) : QVariant()});
    // Nothing here catches a failure of the insert, so the error reaches the caller before this
    // commit and before true is returned.
    save.commit();
    return true;
}

bool TDM::EnviarMensagemWhatsApp(int contatoId, const QString &mensagem,
                                 const QString &caminhoArquivo)
{
    // The global qualifier is what selects the free function; without it the call would resolve to
    // this member and recurse.
    return ::EnviarMensagemWhatsApp(contatoId, mensagem, caminhoArquivo);
}
