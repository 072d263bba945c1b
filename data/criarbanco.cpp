/*
 * Creates Firebird databases through the client library's C API and QtSql. CREATE DATABASE makes
 * an empty file, and each header setting is applied by a separate attachment whose parameter block
 * carries one extra item. The schema and the version row are then written over a named Qt
 * connection. CriarBanco fixes the order of these steps and drops the database if any step fails
 * after creation. The page-cache readers query isc_database_info, either on an attachment of their
 * own or on the handle of an open Qt connection.
 */
#include "data/criarbanco.h"

#include "data/schema.h"

#include "data/ufuncoes.h"
#include "data/usenhas.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <cstdio>
#include <ibase.h>

namespace
{

QByteArray quoted(const QByteArray &text)
{
    QByteArray q = text;
    // Single quotes are doubled, so a path containing an apostrophe stays one SQL literal.
    q.replace('\'', "''");
    return '\'' + q + '\'';
}

DatabaseError statusError(const ISC_STATUS *status)
{
    return DatabaseError::fromStatus(status);
}

QByteArray target(const DatabaseLocation &location)
{
    // An embedded database is named by its file path in the file system's encoding; a server
    // database is named by its connection string.
    if (location.embedded())
        return QFile::encodeName(location.database);
    return location.connectionString().toUtf8();
}

void createEmpty(const DatabaseLocation &location)
{
    QByteArray sql = "CREATE DATABASE " + quoted(target(location));
    if (!location.user.isEmpty())
        sql += " USER " + quoted(location.user.toUtf8());
    if (!location.password.isEmpty())
        sql += " PASSWORD " + quoted(location.password.toUtf8());
    // The page size, character set and collation are fixed here for every database created.
    sql += " PAGE_SIZE 16384 DEFAULT CHARACTER SET WIN1252 COLLATION WIN_PTBR";

    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Both handles start at zero; the statement is null-terminated (length 0) and leaves `db`
    // attached, hence the detach that follows.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
        throw statusError(status);
    isc_detach_database(status, &db);
}

void appendDpb(QByteArray &dpb, char item, const QByteArray &value)
{
    dpb += item;
    // Each item is written as its code, one length byte, then the value bytes.
    dpb += char(value.size());
    dpb += value;
}

QByteArray credentialsDpb(const DatabaseLocation &location)
{
    // The parameter block must start with its version byte; the credentials follow only when they
    // are set.
    QByteArray dpb(1, char(isc_dpb_version1));
    if (!location.user.isEmpty())
        appendDpb(dpb, isc_dpb_user_name, location.user.toUtf8());
    if (!location.password.isEmpty())
        appendDpb(dpb, isc_dpb_password, location.password.toUtf8());
    return dpb;
}

// An attachment of its own, with the credentials and `extra` items in its parameter block.
isc_db_handle attach(const DatabaseLocation &location, const QByteArray &extra = {})
{
    const QByteArray dpb = credentialsDpb(location) + extra;
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    const QByteArray name = target(location);
    if (isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.constData()))
        throw statusError(status);
    return db;
}

void detach(isc_db_handle &db)
{
    ISC_STATUS_ARRAY status = {};
    isc_detach_database(status, &db);
}

// Whether every write reaches the disk before the server goes on.
void setForcedWrites(const DatabaseLocation &location, bool forced)
{
    // Encoded as item, length 1, then the value 0 or 1.
    const char items[] = {char(isc_dpb_force_write), 1, char(forced ? 1 : 0)};
    isc_db_handle db = attach(location, QByteArray(items, sizeof items));
    detach(db);
}

// Drops a database this routine created and could not finish.
void dropDatabase(const DatabaseLocation &location)
{
    const QByteArray dpb = credentialsDpb(location);
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    const QByteArray name = target(location);
    // Drops the database only when the attach succeeds. Errors are ignored because this runs while
    // another error is already being rethrown.
    if (isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.constData()) ==
        0)
        isc_drop_database(status, &db);
}

void buildSchema(const DatabaseLocation &location)
{
    // Uses a fixed connection name. The QSqlDatabase is reset or goes out of scope before
    // removeDatabase, so no copy still holds the connection when it is removed.
    const QString name = QStringLiteral("CriarBanco");
    {
        QSqlDatabase db = location.connection(name);
        try {
            if (!db.open())
                throw DatabaseError::connectionFailed(db.lastError());
            const Schema &schema = CurrentSchema();
            for (const QString &statement : schema.creationStatements())
                ExecutarSql(db, statement);
            // Writes the version row: the version code, the schema's version, and a new secret in
            // hex.
            ExecutarSql(db,
                        QStringLiteral("insert into CONFIGURACOES (CODIGO, VERSAODB, "
                                       "SEGREDOSENHADIA) values (?, ?, ?)"),
                        {CodigoVersaoBanco, schema.version,
                         QString::fromLatin1(NovoSegredoSenhaDia().toHex())});
            db.close();
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

namespace
{
int paginasCache(isc_db_handle &db, ISC_STATUS *status, bool *falhou)
{
    // Asks for one info item. The answer is the item code, a two-byte length, and then a
    // little-endian value of that length.
    const char item[] = {char(isc_info_set_page_buffers)};
    char buffer[32] = {};
    *falhou = isc_database_info(status, &db, sizeof item, item, sizeof buffer, buffer) != 0;
    // An answer that does not start with the requested item counts as 0, meaning the server
    // default.
    if (*falhou || buffer[0] != char(isc_info_set_page_buffers))
        return 0;
    const short tamanho = short(isc_vax_integer(buffer + 1, 2));
    return int(isc_vax_integer(buffer + 3, tamanho));
}
} // namespace

int LerPaginasCache(const DatabaseLocation &location)
{
    isc_db_handle db = attach(location);
    ISC_STATUS_ARRAY status = {};
    bool falhou = false;
    const int paginas = paginasCache(db, status, &falhou);
    detach(db);
    if (falhou)
        throw statusError(status);
    return paginas;
}

int LerPaginasCache(const QSqlDatabase &con)
{
    const QVariant handle = con.driver() ? con.driver()->handle() : QVariant();
    if (!con.isOpen() || !handle.isValid() ||
        handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        throw DatabaseError(QStringLiteral("Conexão fechada."));
    // Copies the driver's handle without detaching it, so the connection keeps its own attachment.
    isc_db_handle db = *static_cast<const isc_db_handle *>(handle.constData());
    ISC_STATUS_ARRAY status = {};
    bool falhou = false;
    const int paginas = paginasCache(db, status, &falhou);
    if (falhou)
        throw statusError(status);
    return paginas;
}

void GravarPaginasCache(const DatabaseLocation &location, int paginas)
{
    QByteArray items;
    items += char(isc_dpb_set_page_buffers);
    // Encoded as length 4, then the value little-endian; 12000 (0x2EE0) becomes the bytes E0 2E 00
    // 00.
    items += char(4);
    for (int i = 0; i < 4; ++i)
        items += char((paginas >> (8 * i)) & 0xff);
    isc_db_handle db = attach(location, items);
    detach(db);
}

void CriarBanco(const DatabaseLocation &location, bool gravacaoSincrona)
{
    // A blank path is refused before anything is created.
    if (location.database.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Caminho do banco de dados não informado."));
    // The existing-file check applies to embedded locations only.
    if (location.embedded() && QFileInfo::exists(location.database))
        throw DatabaseError(QStringLiteral("O arquivo \"%1\" já existe; o banco de dados não foi "
                                           "criado.")
                                .arg(location.database));
    createEmpty(location);
    try {
        // The schema goes in without a flush after each statement; the database is
        // dropped if it fails anyway.
        setForcedWrites(location, false);
        GravarPaginasCache(location, PaginasCacheBanco);
        buildSchema(location);
        // Forced writes are turned back on only after the schema is complete, so the bulk of
        // statements runs without a flush each.
        if (gravacaoSincrona)
            setForcedWrites(location, true);
    } catch (...) {
        dropDatabase(location);
        throw;
    }
}

DatabaseLocation LocalBancoLinhaComando(const QStringList &argumentos, const QString &pastaPrograma)
{
    const QString pasta = QDir(pastaPrograma).absolutePath() + QLatin1Char('/');
    const QString anterior = PastaSistema;
    // Setting PastaSistema for the duration of the settings read makes a relative BASE resolve in
    // the program folder; it is restored right after.
    PastaSistema = pasta; // the default BASE lies in the program folder
    DatabaseLocation location =
        DatabaseLocation::fromSettings(IniFile(pasta + QStringLiteral("ConfLocais.ini")));
    PastaSistema = anterior;
    // A non-blank first argument overrides the BASE from the settings.
    if (!argumentos.isEmpty() && !argumentos.first().trimmed().isEmpty())
        location.database = argumentos.first().trimmed();
    // An embedded path is made absolute against the current directory.
    if (location.embedded())
        location.database = QFileInfo(location.database).absoluteFilePath();
    return location;
}

int CriarBancoLinhaComando(const QStringList &argumentos, const QString &pastaPrograma)
{
    const DatabaseLocation location = LocalBancoLinhaComando(argumentos, pastaPrograma);
    try {
        CriarBanco(location);
    } catch (const DatabaseError &e) {
        // Only a DatabaseError is reported here, with exit code 1; any other exception propagates
        // to the caller.
        std::fprintf(stderr, "Erro criando o banco de dados %s:\n%s\n",
                     qPrintable(location.connectionString()), qPrintable(e.message()));
        return 1;
    }
    std::printf("Banco de dados criado: %s\n", qPrintable(location.connectionString()));
    return 0;
}
