#include "data/databaseerror.h"

#include <QSqlError>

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
    // The driver joins the status lines with " - "; Firebird itself prints each further
    // line on its own, starting with "-".
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        return error.driverText().trimmed();
    text.replace(QStringLiteral(" - "), QStringLiteral("\n-"));
    return text;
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

DatabaseError DatabaseError::connectionFailed(const QSqlError &error)
{
    return DatabaseError(QStringLiteral("TIBConnection : ") + serverText(error),
                         error.nativeErrorCode().toInt());
}
