#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// User passwords: Argon2id hashes for everything stored from now on, the old scrambled
// form read once at log-in, and the built-in user's password of the day.

// Key of the old scrambling. Passwords are no longer stored scrambled; the key only lets
// a value written by an older version be recognised once.
inline const QString ChaveSenha = QStringLiteral("QKRTZ");

// The old reversible scrambling, byte by byte over the text in Windows-1252.
QString CriptografaSenha(const QString &senha, const QString &chave);

// The hash stored in USUARIO.SENHA: a text naming the scheme, its costs and its salt.
// Throws std::runtime_error when the hash cannot be made (no memory for its cost).
QString GerarHashSenha(const QString &senha);
bool SenhaEhHash(const QString &armazenada);

enum class ConferenciaSenha {
    Invalida,
    Valida,
    // Matched an old scrambled value: the caller stores the hash in its place.
    ValidaAntiga,
};
ConferenciaSenha ConferirSenha(const QString &digitada, const QString &armazenada);

// Compares in a time that does not depend on where the texts differ.
bool TextosIguais(const QString &a, const QString &b);

// Six digits of an HMAC-SHA256 of the date (yyyy-MM-dd) under the database's secret.
QString SenhaDoDia(const QByteArray &segredo, const QDate &data);
// A new random secret for the password of the day.
QByteArray NovoSegredoSenhaDia();

// ---- Users' rows as log-in and the password change read and write them (main connection)

// The server's date and a user's last access, read with the user's row at the log-in so that
// the log-in's check of the dates reads nothing of its own. The server's date is invalid when
// no row was read.
struct DatasAcesso {
    QDate servidor;
    QDate ultimoAcesso;
};

struct UsuarioAcesso {
    QString codigo;
    QString codEmpresa;
    QString usuario;
    QString senha;
    QString auditoria;
    DatasAcesso datas;
};

// Creates the built-in user's row ("ADMIN", any letter case counts) when there is none.
// Errors come as "Erro: " + the database's text.
void GarantirUsuarioAdmin();
// The built-in user's own row (its code and dates; no password); an empty code when there is
// none, with the server's date all the same when the table has any row.
UsuarioAcesso UsuarioAdmin();
QString CodigoUsuarioAdmin();
// Names of the active users, ordered by code.
QStringList NomesUsuariosAtivos();
// Whether two names are one user's for the users registry, which refuses a second: letter
// case, accents and trailing blanks do not count, as the database's collation compares, but
// compared here, so a column of another collation (an older database) refuses them too.
bool MesmoNomeUsuario(const QString &a, const QString &b);
// The active user whose name is exactly `nome` (letter case counts); false when none.
bool BuscarUsuarioAtivo(const QString &nome, UsuarioAcesso *usuario);
// The statements of the log-in's reads (BuscarUsuarioAtivo, SegredoSenhaDia), for preparing
// them ahead while the log-in window waits.
QString SqlUsuariosAtivos();
QString SqlSegredoSenhaDia();
QString LerSenhaUsuario(const QString &codEmpresa, const QString &codUsuario);
// Stores the hash of `senha` in the user's row, in its own commit on the main connection.
void GravarSenhaUsuario(const QString &codEmpresa, const QString &codUsuario, const QString &senha);

// The database's secret of the password of the day; made and stored at its first use.
QByteArray SegredoSenhaDia();
// The password of the day of the open database for a date.
QString SenhaDoDiaBanco(const QDate &data);
// Whether `digitada` is the built-in user's password of the day of the moment it is checked
// (a program left open past midnight takes the new day's code, not yesterday's).
bool ConfereSenhaDoDia(const QString &digitada);
