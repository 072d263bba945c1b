#include "data/databaseerror.h"

#include <QSqlError>
#include <QStringList>
#include <ibase.h>

namespace
{

const QString TransliterationText =
    QStringLiteral("Cannot transliterate character between character sets");

} // namespace

DatabaseError::DatabaseError(const QString &message, int sqlCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode)
{
}

QString DatabaseError::serverText(const QSqlError &error)
{
    // The driver joins the status lines with " - ". Each goes on a line of its own starting
    // with "-", so the texts the program looks for ("-UNABLE TO COMPLETE NETWORK REQUEST TO
    // HOST") match whichever line the server put them on.
    const QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        return error.driverText().trimmed();
    QStringList lines = text.split(QStringLiteral(" - "));
    for (QString &line : lines)
        line = QLatin1Char('-') + line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

DatabaseError DatabaseError::fromSqlError(const QSqlError &error, const QString &context)
{
    QString text = serverText(error);
    if (text.isEmpty())
        text = QStringLiteral("Erro no comando SQL");
    if (text.contains(TransliterationText)) {
        // A text the database's character set cannot hold: say so plainly, keep the
        // server's lines below.
        text = QStringLiteral("Texto com caractere que o banco de dados não aceita "
                              "(somente caracteres do Windows-1252).\n") +
               text;
    }
    DatabaseError e(text, error.nativeErrorCode().toInt());
    e.m_context = context;
    return e;
}

DatabaseError DatabaseError::fromStatus(const intptr_t *status, const QString &context)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS *p = status;
    while (fb_interpret(buffer, sizeof buffer, &p))
        lines << QLatin1Char('-') + QString::fromLocal8Bit(buffer);
    DatabaseError e(lines.join(QLatin1Char('\n')), int(isc_sqlcode(status)));
    e.m_context = context;
    return e;
}

DatabaseError DatabaseError::connectionFailed(const QSqlError &error)
{
    return DatabaseError(QStringLiteral("TIBConnection : ") + serverText(error),
                         error.nativeErrorCode().toInt());
}

bool ConexaoPerdida(const QString &mensagem)
{
    // The first two are what older client libraries printed (typo included); the others are
    // what this client reports for a refused, broken or closed connection.
    static const char *const textos[] = {
        "-UNABLE TO COMPLETE NETWORK REQUEST TO HOST",
        "-ERROR READING DATA FROM THE CONECTION",
        "UNABLE TO COMPLETE NETWORK REQUEST TO HOST",
        "ERROR READING DATA FROM THE CONNECTION",
        "ERROR WRITING DATA TO THE CONNECTION",
        "CONNECTION LOST TO DATABASE",
        "CONNECTION SHUTDOWN",
    };
    const QString texto = mensagem.toUpper();
    for (const char *t : textos)
        if (texto.contains(QLatin1String(t)))
            return true;
    return false;
}

bool ConflitoConcorrente(const DatabaseError &erro)
{
    // -913 is what the server reports for a deadlock and an update conflict.
    if (erro.sqlCode() == -913)
        return true;
    static const char *const textos[] = {
        "UPDATE CONFLICTS WITH CONCURRENT UPDATE",
        "DEADLOCK",
        "LOCK CONFLICT ON NO WAIT TRANSACTION",
        "LOCK TIME-OUT ON WAIT TRANSACTION",
    };
    const QString texto = erro.message().toUpper();
    for (const char *t : textos)
        if (texto.contains(QLatin1String(t)))
            return true;
    return false;
}
