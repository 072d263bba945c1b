#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

class QSqlError;

// The one error type of database work. Its text holds the server's lines, each on a line
// of its own starting with "-" ("-violation of PRIMARY or UNIQUE KEY constraint ...\n
// -Problematic key value is ..."), so the texts the program looks for in errors match; a
// connection that cannot be opened gives a text starting with "TIBConnection : ", which
// start-up looks for.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, int sqlCode = 0);

    // From a failed statement or driver call; `context` (the SQL, say) is not part of the
    // text shown, only kept for the error log.
    static DatabaseError fromSqlError(const QSqlError &error, const QString &context = {});
    // From a connection that could not be opened.
    static DatabaseError connectionFailed(const QSqlError &error);
    // From the status vector of a failed call of the Firebird client library.
    static DatabaseError fromStatus(const intptr_t *status, const QString &context = {});

    const QString &message() const { return m_message; }
    // Firebird's SQLCODE (-803 duplicate key, -902 connection, ...), 0 when unknown.
    int sqlCode() const { return m_sqlCode; }
    const QString &context() const { return m_context; }

    // The server's lines, each starting with "-", joined by line breaks.
    static QString serverText(const QSqlError &error);

private:
    QString m_message;
    int m_sqlCode = 0;
    QString m_context;
};

// Whether an error's text says that the database connection was lost (any letter case).
bool ConexaoPerdida(const QString &mensagem);

// Whether the error is another transaction winning the same row at the same moment: an
// update conflict, a deadlock, a lock another transaction holds. Nothing of the failed
// statement's transaction is kept once it is rolled back.
bool ConflitoConcorrente(const DatabaseError &erro);
