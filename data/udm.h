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
// Audit rows (and anything else that must follow only a change that happened: receipts,
// messages) are never written inside the save. Queue them on it; they run once the
// outermost save has committed, and are dropped when it rolls back:
//
//     save.afterCommit([id] { GravarAuditoria("...", "CONTA", "INCLUSAO", {}, id); });
//
// A form's save goes through GravarConferindo, which also knows what happened when the
// connection drops under the commit (the server may have committed or not). Take the new
// codes first, so the save's rows are known, and say how to find them:
//
//     const QString id = ProximoCodigo("CONTA");
//     try {
//         GravarConferindo(
//             [&](SaveTransaction &save) {
//                 ExecutarSql(DM->Con, "insert into CONTA (CODEMPRESA, IDCONTA, ...) ...",
//                             {CodEmpresa, id, ...});
//                 save.afterCommit([id] { GravarAuditoria(..., id); });
//             },
//             [&] { return LinhaGravada("CONTA", {{"CODEMPRESA", CodEmpresa},
//                                                 {"IDCONTA", id}}); });
//     } catch (const DatabaseError &e) {
//         Aviso(e.message(), "Erro salvando dados"); // nothing was saved, nor audited
//         return;
//     }
//     // saved and audited
//
// A save of one statement says so (ComandosDaGravacao::Um): it starts no transaction, and the
// server commits the statement as it ends, in the connection's autocommit transaction. It
// queues its after-commit work before its statement: the statement may commit and lose its
// answer.
//
// When the connection drops, GravarConferindo shows the reconnect screen (RecuperarConexao),
// asks the check on the new connection and then returns (it had committed: the queued work
// runs now) or throws a DatabaseError that says it was not saved, or that nobody could tell.
// Inside an open save it simply joins it; the outermost one commits and checks.
//
// Tests: TestDatabase (tests/support/testdatabase.h) creates a fresh embedded database in
// a throwaway program folder with CriarBanco and opens DM on it; declare one in the test
// function (or in init()) and use DM as the program does:
//
//     TestDatabase db;
//     ExecutarSql(DM->Con, "insert into PESSOAS (CODEMPRESA, CODPESSOA) values ('1', '7')");

#include "data/databaseerror.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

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
    // The Firebird connection `name` (added when there is none of that name yet) set to this
    // location, not opened. Set it closed: an open one takes the location at its next open.
    QSqlDatabase connection(const QString &name) const;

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
    friend class SaveTransaction;
    QString m_connection;
    bool m_active = false;
    // Work queued by the saves on this transaction, for after its commit.
    std::vector<std::function<void()>> m_afterCommit;
};

// How many statements a save runs: one commits with its statement, without a transaction of
// its own (two round trips fewer); several go in one transaction.
enum class ComandosDaGravacao { Varios, Um };

// One save as one transaction (see the top of this file).
class SaveTransaction
{
public:
    SaveTransaction(); // on DM->trans
    // Of one statement (ComandosDaGravacao::Um), an outermost save begins no transaction: the
    // statement commits as it ends. Inside an open save it joins that one, as any save.
    explicit SaveTransaction(Transaction &transaction,
                             ComandosDaGravacao comandos = ComandosDaGravacao::Varios);
    ~SaveTransaction();
    SaveTransaction(const SaveTransaction &) = delete;
    SaveTransaction &operator=(const SaveTransaction &) = delete;

    // Throws DatabaseError when the commit fails or an inner save already undid the work.
    // The outermost save then runs the queued work (afterCommit), in order; the save has
    // happened whatever that work does, so its errors are shown ("Erro salvando dados"),
    // never thrown.
    void commit();

    // Work to run once the outermost save on this transaction has committed; dropped when
    // the save rolls back. An inner save's work waits for the outer commit.
    void afterCommit(std::function<void()> work);

    // The queued work of an outermost save whose commit failed (GravarConferindo runs it
    // when the save turns out to have committed after all).
    std::vector<std::function<void()>> takeUncommittedWork();

private:
    Transaction &m_transaction;
    bool m_outermost = false;
    bool m_umComando = false; // an outermost save of one statement: no transaction of its own
    bool m_finished = false;
    std::vector<std::function<void()>> m_uncommitted;
};

// One snapshot for the reads in its scope on DM->Con. A read outside a transaction sees each
// row as last committed when it reaches it, so one statement that reads several tables may
// meet a change half made elsewhere (a fold of the stored totals moving sums from one table
// to another); in this scope every statement sees the database as it stood when the scope
// began. Inside a save it simply reads in the save's transaction. Throws DatabaseError.
class LeituraInstantanea
{
public:
    LeituraInstantanea();
    ~LeituraInstantanea();
    LeituraInstantanea(const LeituraInstantanea &) = delete;
    LeituraInstantanea &operator=(const LeituraInstantanea &) = delete;

private:
    bool m_iniciou = false;
};

// Runs work queued for after a commit. A lost connection is recovered (RecuperarConexao) and
// the work tried once more; other failures are shown, since the save itself has happened.
void ExecutarDepoisCommit(std::vector<std::function<void()>> work);

// Column names with values, for keys and rows.
using ColunasValores = QList<QPair<QString, QVariant>>;

// A save whose outcome is known even when the connection drops under it (see the top of this
// file). `gravar` runs the statements on the save it gets and queues its after-commit work;
// `gravou` answers, on the reconnected database, whether the save's rows are there (usually
// LinhaGravada). Returns once the save committed and its queued work ran. Throws DatabaseError
// when it did not commit: the statement's own error, or, when the connection dropped, a text
// saying that nothing was saved (or that nobody could tell, when the connection did not come
// back). Inside an open save it joins it and leaves commit and check to the outermost one.
// A save of one statement (`comandos`) is checked the same way when the connection drops
// under that statement.
void GravarConferindo(const std::function<void(SaveTransaction &)> &gravar,
                      const std::function<bool()> &gravou,
                      ComandosDaGravacao comandos = ComandosDaGravacao::Varios);

// Whether the row of `tabela` with the key `chave` exists and holds `valores`, compared as
// the program writes them: texts without trailing blanks, null as empty, numbers as numbers,
// dates as dates. Tables and columns are the program's own names, never typed text. Throws.
bool LinhaGravada(const QString &tabela, const ColunasValores &chave,
                  const ColunasValores &valores = {});

// Waits for a lost connection to come back and reopens the connections (the application sets
// it to its reconnect screen). True when they are open again; false when the user left the
// program or a recovery is already under way. Unset: a lost connection is raised as it is.
inline std::function<bool()> RecuperarConexao;

// Tests only: runs once, right before the next outermost save sends its commit (a save of one
// statement: its statement), so a test can break the connection exactly there. Unset in the
// program.
inline std::function<void()> AntesDoCommitParaTestes;

// The current company's row of a table (PARAMETROS, EMPRESA), read into memory so that it
// survives a reconnection. Columns are read by name, in any letter case.
class CompanyRecord
{
public:
    explicit CompanyRecord(const QString &table) : m_table(table) {}

    // Reads Sql() on the connection. Throws.
    void open(const QSqlDatabase &connection, const QString &codEmpresa);
    // "select * from <table> where codempresa = ?"
    QString Sql() const;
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

    // Opens Con, ConAuditoria and ConSequencia on the database. Con attaches now; the other
    // two read as open and attach when first used (or when AbrirEscritores starts them). A
    // connection that cannot be opened throws a DatabaseError whose text starts with
    // "TIBConnection : "; nothing stays open then. The index statistics are not refreshed
    // here: see data/uestatisticasindices.h.
    void Conectar(const DatabaseLocation &location);
    // Attaches ConAuditoria and ConSequencia in the background, when they have not attached
    // yet: the program calls it once the main window shows, so that the first save finds
    // them ready.
    void AbrirEscritores();
    // Closes the three connections (an open save is rolled back).
    void Desconectar();
    // Closes and opens again Con, ConAuditoria and ConSequencia, in that order, on the same
    // database, each attached at once. The company's rows stay as they were.
    void Reconectar();
    bool Conectado() const;
    const DatabaseLocation &location() const { return m_location; }

    // Reads qrParametros and qrempresas of the company. Throws.
    void AbrirEmpresa(const QString &codEmpresa);

    // Recomputes the selectivity of every index of the program's tables on Con, now, and
    // records today as the day of the last refresh (data/uestatisticasindices.h): after bulk
    // writes. Answers whether it ran; a failure costs only speed and is not raised.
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
    void open(QSqlDatabase &db, Transaction &t, bool agora);
    QString m_prefix;
    DatabaseLocation m_location;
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
// For a window the user now fills (called as it shows): a moment after it shows, the main
// connection prepares the statements the window will run, so that on a server across the
// network their first run pays no prepare. A statement kept already costs nothing.
void PrepararEnquantoPreenche(QObject *janela, const QStringList &sqls);
