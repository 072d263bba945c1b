#pragma once

// The data module: the database connections, their transactions and the current
// company's rows, reached through the global DM.
//
// Writing a save of several statements as one transaction (on DM->Con):
//
//     SaveTransaction save;                       // begins DM->trans
//     ExecutarSql(DM->Con, "insert into CONTA (...) values (?, ?, ...)", {a, b, ...});
//     ExecutarSql(DM->Con, "update PESSOAS set ... where ...", {...});
//     save.commit();                              // all or nothing
//
// Any DatabaseError thrown in between leaves the block, and the destructor rolls the whole
// save back. A SaveTransaction made while DM->trans is already running joins it: the
// outermost one commits, and an inner one that is left without commit undoes everything.
// Statements run outside a SaveTransaction commit on their own as soon as they complete.
// Audit rows (DM->ConAuditoria) and new codes (DM->ConSequencia) go through their own
// connections, so they stay committed whatever the user's save does.
//
// Tests: TestDatabase (tests/support/testdatabase.h) creates a fresh embedded database in
// a throwaway program folder with CriarBanco and opens DM on it; declare one in the test
// function (or in init()) and use DM as the program does:
//
//     TestDatabase db;
//     ExecutarSql(DM->Con, "insert into PESSOAS (CODEMPRESA, CODPESSOA) values ('1', '7')");

#include "data/databaseerror.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

class AlteracaoRegistro;
class IniFile;

// Where the database is and who connects to it.
struct DatabaseLocation {
    QString host;     // empty: the embedded engine opens `database` on this machine
    int port = 3050;  // of the server; unused by the embedded engine
    QString database; // the file, a path on the server when `host` is set
    QString user;     // empty: Firebird's own ISC_USER, if any
    QString password; // empty: Firebird's own ISC_PASSWORD, if any

    bool embedded() const { return host.isEmpty(); }
    // What the Firebird client takes: "host/port:path", or the path alone.
    QString connectionString() const;

    // From section BASEDADOS of ConfLocais.ini: BASE, IP, PORTA, USUARIO and SENHA; user and
    // password fall back to ISC_USER and ISC_PASSWORD of the environment.
    static DatabaseLocation fromSettings(const IniFile &ini);
    static DatabaseLocation embeddedFile(const QString &path);
};

// A transaction on one connection. Outside a transaction every statement commits alone.
class Transaction
{
public:
    bool isActive() const { return m_active; }
    void start();    // throws DatabaseError; does nothing when already active
    void commit();   // throws DatabaseError; does nothing when not active
    void rollback(); // never throws; does nothing when not active

private:
    friend class TDM;
    QString m_connection;
    bool m_active = false;
};

// One save as one transaction (see the top of this file).
class SaveTransaction
{
public:
    SaveTransaction(); // on DM->trans
    explicit SaveTransaction(Transaction &transaction);
    ~SaveTransaction();
    SaveTransaction(const SaveTransaction &) = delete;
    SaveTransaction &operator=(const SaveTransaction &) = delete;

    // Throws DatabaseError when the commit fails or an inner save already undid the work.
    void commit();

private:
    Transaction &m_transaction;
    bool m_outermost = false;
    bool m_finished = false;
};

// The current company's row of a table (PARAMETROS, EMPRESA), read into memory so that it
// survives a reconnection. Columns are read by name, in any letter case.
class CompanyRecord
{
public:
    explicit CompanyRecord(const QString &table) : m_table(table) {}

    // Reads "select * from <table> where codempresa = ?" on the connection. Throws.
    void open(const QSqlDatabase &connection, const QString &codEmpresa);
    // Reads the row again (after the program changed it). Throws.
    void refresh();
    void close();

    bool isOpen() const { return m_open; }
    bool isEmpty() const { return !m_hasRow; } // open, but the company has no row
    const QString &table() const { return m_table; }
    const QString &codEmpresa() const { return m_codEmpresa; }
    QSqlRecord record() const { return m_record; }

    // A column of the table; DatabaseError when the table has no such column.
    // Null values read as "", 0, an invalid date or empty bytes.
    QVariant value(const QString &column) const;
    bool isNull(const QString &column) const { return value(column).isNull(); }
    QString asString(const QString &column) const;
    double asFloat(const QString &column) const;
    int asInteger(const QString &column) const;
    QDate asDate(const QString &column) const;
    QByteArray asBytes(const QString &column) const;

private:
    QString m_table;
    QString m_connection;
    QString m_codEmpresa;
    QSqlRecord m_record;
    bool m_open = false;
    bool m_hasRow = false;
};

class TDM : public QObject
{
    Q_OBJECT

public:
    // The first TDM made becomes DM.
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    QSqlDatabase Con;          // the user's work
    Transaction trans;         // of Con
    QSqlDatabase ConAuditoria; // audit rows only
    Transaction TransAuditoria;
    QSqlDatabase ConSequencia; // code sequences only
    Transaction TransSequencia;

    CompanyRecord qrParametros{QStringLiteral("PARAMETROS")};
    CompanyRecord qrempresas{QStringLiteral("EMPRESA")};

    // Opens Con, ConAuditoria and ConSequencia on the database; the first time, also
    // refreshes the index statistics (the program starts about once a day). A connection that
    // cannot be opened throws a DatabaseError whose text starts with "TIBConnection : "; nothing
    // stays open then.
    void Conectar(const DatabaseLocation &location);
    // Closes the three connections (an open save is rolled back).
    void Desconectar();
    // Closes and opens again Con, ConAuditoria and ConSequencia, in that order, on the same
    // database. The company's rows stay as they were.
    void Reconectar();
    bool Conectado() const;
    const DatabaseLocation &location() const { return m_location; }

    // Reads qrParametros and qrempresas of the company. Throws.
    void AbrirEmpresa(const QString &codEmpresa);

    // Recomputes the selectivity of every index of the program's tables. The server keeps
    // an index's selectivity from when it was last computed: an index built on an empty
    // table keeps 0 and the server picks poor plans as the table fills. Answers whether it
    // ran; a failure costs only speed and is not raised.
    bool AtualizarEstatisticasIndices();

    // The shared writers, each also a free function documented in its unit:
    // data/usequencia.h, data/uauditoria.h, data/ucontaapagados.h, data/uwhatsapp.h.
    QString ProximoCodigo(const QString &tabela);
    void GravarAuditoria(const QString &conteudo, const QString &tabela,
                         const QString &operacao, const QString &codOps = QString(),
                         const QString &idConta = QString());
    void GravarAuditoriaAlteracao(const AlteracaoRegistro &registro, const QString &tabela,
                                  const QString &operacao, const QString &codOps = QString(),
                                  const QString &idConta = QString());
    QString DescreverAlteracoes(const AlteracaoRegistro &registro, const QString &operacao);
    bool ExcluirLancamentoConta(const QString &idConta);
    bool ContaRestritaUsuario(const QString &codPessoa);
    bool EnviarMensagemWhatsApp(int contatoId, const QString &mensagem,
                                const QString &caminhoArquivo);

signals:
    // Conectar opened the three connections.
    void conectado();

private:
    void open(QSqlDatabase &db, Transaction &t);
    QString m_prefix;
    DatabaseLocation m_location;
    bool m_estatisticasAtualizadas = false;
};

inline TDM *DM = nullptr;

// Runs `sql` with `valores` bound in order (placeholders "?" or ":name") and answers the
// query, positioned before its first row. A text that Windows-1252 cannot hold is refused
// before anything runs. Throws DatabaseError.
QSqlQuery ExecutarSql(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {});
// The first column of the first row; a null QVariant when there is no row. Throws.
QVariant ValorSql(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {});
// A text column as QString: text blobs arrive from the driver as UTF-8 bytes.
QString TextoCampo(const QVariant &valor);
