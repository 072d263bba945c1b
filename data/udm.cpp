/*
 * Implements the data module: the three Firebird connections of DM, their transactions, the save
 * protocol built on them and the in-memory company rows. Every statement goes through ExecutarSql,
 * which refuses any text Windows-1252 cannot hold before anything runs. A SaveTransaction starts
 * or joins DM->trans and queues its after-commit work on the Transaction; the outermost save
 * commits and runs that work through ExecutarDepoisCommit. GravarConferindo wraps a save so that a
 * connection lost during the commit is settled by reconnecting through RecuperarConexao and asking
 * the caller's check, usually LinhaGravada. TDM opens, reopens and closes the connections and
 * holds the PARAMETROS and EMPRESA rows.
 */
#include "data/udm.h"

#include "data/uauditoria.h"
#include "data/uestatisticasindices.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "data/utotaislancamentos.h"
#include "platform/dataset/firebirdcursor.h"
#include "platform/env/environment.h"
#include "platform/ini/inifile.h"
#include "platform/sql/firebirddriver.h"
#include "platform/text/cp1252.h"

#include <QSqlError>
#include <QSqlField>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <utility>

// ---- DatabaseLocation

QString DatabaseLocation::connectionString() const
{
    if (embedded())
        return database;
    return QStringLiteral("%1/%2:%3").arg(host).arg(port).arg(database);
}

QSqlDatabase DatabaseLocation::connection(const QString &name) const
{
    FirebirdDriver::registerDriver();
    // An existing name is fetched without opening it (false), so calling this again for that name
    // only resets its settings.
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(FirebirdDriver::Name, name);
    // Host and port are cleared for the embedded engine, so an earlier server setting does not
    // linger on a reused connection.
    db.setHostName(embedded() ? QString() : host);
    db.setPort(embedded() ? -1 : port);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    return db;
}

DatabaseLocation DatabaseLocation::fromSettings(const IniFile &ini)
{
    const QString secao = QStringLiteral("BASEDADOS");
    DatabaseLocation l;
    l.database = ini.value(secao, QStringLiteral("BASE")).trimmed();
    // An empty or blank BASE key means Dados.FDB in the program folder.
    if (l.database.isEmpty())
        l.database = PastaSistema + QStringLiteral("Dados.FDB");
    l.host = ini.value(secao, QStringLiteral("IP")).trimmed();
    bool ok = false;
    const int porta = ini.value(secao, QStringLiteral("PORTA")).trimmed().toInt(&ok);
    // A missing, non-numeric, zero or negative PORTA falls back to 3050: "abc" and "0" both give
    // 3050, while "3051" gives 3051.
    l.port = ok && porta > 0 ? porta : 3050;
    l.user = ini.value(secao, QStringLiteral("USUARIO")).trimmed();
    // Unlike the other keys the password is not trimmed, so blanks around it stay part of it.
    l.password = ini.value(secao, QStringLiteral("SENHA"));
    if (l.user.isEmpty())
        l.user = qEnvironmentVariable("ISC_USER");
    if (l.password.isEmpty())
        l.password = qEnvironmentVariable("ISC_PASSWORD");
    return l;
}

DatabaseLocation DatabaseLocation::embeddedFile(const QString &path)
{
    DatabaseLocation l;
    l.database = path;
    return l;
}

// ---- Statements

void PrepararEnquantoPreenche(QObject *janela, const QStringList &sqls)
{
    // A moment after it shows: the window is drawn first.
    constexpr int esperaMs = 100;
    // With the window as the timer's context, the call is dropped if the window is destroyed
    // first. DM is checked because the module may be gone by the time the timer fires.
    QTimer::singleShot(esperaMs, janela, [sqls] {
        if (DM)
            FirebirdDriver::prepareAhead(DM->Con, sqls);
    });
}

QSqlQuery ExecutarSql(const QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    // Every string value is checked before the statement is prepared, so a refused text means
    // nothing ran. Values of other types are not checked.
    for (const QVariant &v : valores) {
        if (v.typeId() != QMetaType::QString)
            continue;
        const QString texto = v.toString();
        const QString fora = Cp1252::firstUnmappable(texto);
        if (!fora.isEmpty())
            throw DatabaseError(QStringLiteral("O texto \"%1\" tem o caractere \"%2\", que o banco "
                                               "de dados não aceita (somente caracteres do "
                                               "Windows-1252). Nada foi gravado.")
                                    .arg(texto, fora));
    }
    QSqlQuery q(db);
    // Forward-only, so callers read the rows once, in order, with next().
    q.setForwardOnly(true);
    if (valores.isEmpty()) {
        // Without values the text goes to the server as it is (a ":" in a literal or in a
        // trigger's body is no placeholder).
        if (!q.exec(sql))
            throw DatabaseError::fromSqlError(q.lastError(), sql);
        return q;
    }
    // With values, the statement is prepared and the values are bound by position, in the order of
    // valores.
    if (!q.prepare(sql))
        throw DatabaseError::fromSqlError(q.lastError(), sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw DatabaseError::fromSqlError(q.lastError(), sql);
    return q;
}

QVariant ValorSql(const QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q = ExecutarSql(db, sql, valores);
    // A missing row answers a null QVariant, the same as a row whose first column is null.
    if (!q.next())
        return QVariant();
    return q.value(0);
}

QString TextoCampo(const QVariant &valor)
{
    // Byte arrays are decoded as UTF-8; every other type goes through QVariant's own conversion.
    if (valor.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(valor.toByteArray());
    return valor.toString();
}

// ---- Transactions

void Transaction::start()
{
    // A second start is ignored and keeps the queue. A fresh start drops any work left from an
    // earlier transaction.
    if (m_active)
        return;
    m_afterCommit.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        throw DatabaseError::fromSqlError(db.lastError());
    m_active = true;
}

void Transaction::commit()
{
    if (!m_active)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The error is taken before the rollback, which also clears the after-commit queue. The
    // commit's own error is then raised.
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        rollback();
        throw DatabaseError::fromSqlError(error);
    }
    m_active = false;
}

void Transaction::rollback()
{
    m_afterCommit.clear(); // for a change that did not happen
    if (!m_active)
        return;
    // Marked inactive before the server call, so the transaction counts as ended even when the
    // connection is already closed and nothing is sent.
    m_active = false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.isOpen())
        db.rollback();
}

// Needs DM to exist, since it uses DM's main transaction.
SaveTransaction::SaveTransaction() : SaveTransaction(DM->trans) {}

SaveTransaction::SaveTransaction(Transaction &transaction, ComandosDaGravacao comandos)
    : m_transaction(transaction)
{
    // Outermost means nothing was running on the transaction when this save was made; only such a
    // save commits.
    m_outermost = !m_transaction.isActive();
    // A one-statement outermost save starts no transaction, but it still clears stale work so that
    // the queue holds only its own.
    m_umComando = m_outermost && comandos == ComandosDaGravacao::Um;
    if (m_umComando)
        m_transaction.m_afterCommit.clear();
    else
        m_transaction.start();
}

SaveTransaction::~SaveTransaction()
{
    // Left without commit: something failed, so none of the save may stay, not even the
    // part an enclosing save did.
    if (!m_finished)
        m_transaction.rollback();
}

void SaveTransaction::commit()
{
    if (m_finished)
        return;
    // A save of several statements whose transaction is no longer active was rolled back by an
    // inner save's destructor. Marking it finished first keeps its own destructor from acting
    // again.
    if (!m_umComando && !m_transaction.isActive()) {
        m_finished = true;
        throw DatabaseError(QStringLiteral("A gravação foi desfeita por um erro anterior; "
                                           "nada foi gravado."));
    }
    m_finished = true;
    // An inner save only marks itself finished; its queued work stays on the transaction for the
    // outer commit.
    if (!m_outermost)
        return;
    // Taken before the commit: a failed commit rolls back, which drops the queue.
    m_uncommitted = std::exchange(m_transaction.m_afterCommit, {});
    if (m_umComando) { // committed with its statement
        ExecutarDepoisCommit(std::exchange(m_uncommitted, {}));
        return;
    }
    // The test hook is taken and cleared before it runs, so it fires once. If it throws, the save
    // rolls back and the hook's error goes on.
    if (const auto antes = std::exchange(AntesDoCommitParaTestes, {})) {
        try {
            antes();
        } catch (...) {
            m_transaction.rollback();
            throw;
        }
    }
    m_transaction.commit();
    // The queue runs only after a commit that succeeded. A throw from commit leaves it in
    // m_uncommitted, for takeUncommittedWork.
    ExecutarDepoisCommit(std::exchange(m_uncommitted, {}));
}

void SaveTransaction::afterCommit(std::function<void()> work)
{
    // Queued on the transaction rather than the save, so the work of every nested save collects in
    // one list for the outermost commit.
    m_transaction.m_afterCommit.push_back(std::move(work));
}

std::vector<std::function<void()>> SaveTransaction::takeUncommittedWork()
{
    // A save of one statement whose statement failed has its queue on the transaction still.
    if (m_umComando && !m_finished)
        return std::exchange(m_transaction.m_afterCommit, {});
    // Otherwise the queue moved to m_uncommitted at commit; it is empty when the commit succeeded
    // and ran it.
    return std::exchange(m_uncommitted, {});
}

LeituraInstantanea::LeituraInstantanea()
{
    // Inside a save this neither starts nor ends the transaction, so its reads see the save's own
    // changes.
    if (DM->trans.isActive())
        return;
    DM->trans.start();
    m_iniciou = true;
}

LeituraInstantanea::~LeituraInstantanea()
{
    // Nothing was written: ending it either way is the same.
    if (m_iniciou)
        DM->trans.rollback();
}

void ExecutarDepoisCommit(std::vector<std::function<void()>> work)
{
    QString falha;
    // Every item runs even after an earlier one failed; the warning comes once, after all of them.
    for (const std::function<void()> &trabalho : work) {
        try {
            try {
                trabalho();
            } catch (const DatabaseError &e) {
                // Only a lost connection that RecuperarConexao brings back is retried, and only
                // once. Every other error goes on to the outer handler.
                if (!ConexaoPerdida(e.message()) || !RecuperarConexao || !RecuperarConexao())
                    throw;
                trabalho();
            }
        } catch (const std::exception &e) {
            // Only the first failure's message is kept for the warning.
            if (falha.isEmpty())
                falha = QString::fromStdString(e.what());
        }
    }
    if (!falha.isEmpty())
        Aviso(QStringLiteral("Os dados foram gravados, mas o registro seguinte à gravação "
                             "falhou:\n") +
                  falha,
              QStringLiteral("Erro salvando dados"));
}

namespace
{

const QString TextoNaoGravado =
    QStringLiteral("A conexão com o banco de dados caiu durante a gravação. Os dados NÃO foram "
                   "gravados; grave novamente.");
const QString TextoIndeterminado =
    QStringLiteral("A conexão com o banco de dados caiu durante a gravação e não foi possível "
                   "saber se os dados foram gravados. Confira antes de gravar novamente.");

// After a lost connection: false when there is no way to get it back here.
bool Recuperar()
{
    // An unset RecuperarConexao counts as a failure to recover.
    return RecuperarConexao && RecuperarConexao();
}

} // namespace

void GravarConferindo(const std::function<void(SaveTransaction &)> &gravar,
                      const std::function<bool()> &gravou, ComandosDaGravacao comandos)
{
    // A joined save has no recovery logic here: a lost connection goes on to whoever owns the
    // outer save.
    if (DM->trans.isActive()) {
        SaveTransaction save;
        gravar(save);
        save.commit();
        return;
    }
    std::vector<std::function<void()>> pendente;
    // Tells whether a commit may have reached the server. For one statement it is set before the
    // statement runs; for several, once gravar has returned and the commit is about to be sent.
    bool noCommit = false;
    try {
        SaveTransaction save(DM->trans, comandos);
        // For one statement the test hook runs before gravar, because that statement carries the
        // commit.
        if (comandos == ComandosDaGravacao::Um) {
            // Its one statement carries the commit.
            if (const auto antes = std::exchange(AntesDoCommitParaTestes, {}))
                antes();
            noCommit = true;
        }
        try {
            gravar(save);
            noCommit = true;
            save.commit();
        } catch (const DatabaseError &) {
            // The queued work is kept so that it can still run if the check later shows that the
            // save committed.
            pendente = save.takeUncommittedWork();
            throw;
        }
        return;
    } catch (const DatabaseError &e) {
        // Errors other than a lost connection, or a lost connection with no way to reconnect,
        // reach the caller unchanged.
        if (!ConexaoPerdida(e.message()) || !RecuperarConexao)
            throw;
        // The connection was lost before anything that commits was sent, so the save is known to
        // be unsaved. Reconnecting still runs, so that the program gets its connections back.
        if (!noCommit) {
            // Nothing was sent to be kept: the server undoes a transaction whose
            // connection it loses.
            Recuperar();
            throw DatabaseError(TextoNaoGravado);
        }
    }
    // The commit went out and its answer was lost.
    if (!Recuperar())
        throw DatabaseError(TextoIndeterminado);
    // gravou runs on the reconnected database. If it cannot even be asked, the outcome stays
    // unknown.
    bool committed = false;
    try {
        committed = gravou();
    } catch (const DatabaseError &) {
        throw DatabaseError(TextoIndeterminado);
    }
    // The rows are not there, so the server undid the transaction; the queued work is dropped.
    if (!committed)
        throw DatabaseError(TextoNaoGravado);
    // The save did commit, so the work queued for it runs now, as it would have after a normal
    // commit.
    ExecutarDepoisCommit(std::move(pendente));
}

namespace
{

bool Numero(const QVariant &v)
{
    // Only these integer and floating types count as numbers. Strings and all other types are
    // compared by the branches below.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString TextoSemBrancosFinais(const QVariant &v)
{
    QString t = v.isNull() ? QString() : TextoCampo(v);
    qsizetype fim = t.size();
    // Only trailing spaces are removed, so "a  " equals "a" but " a" does not.
    while (fim > 0 && t.at(fim - 1) == QLatin1Char(' '))
        --fim;
    t.truncate(fim);
    return t;
}

bool MesmoValor(const QVariant &gravado, const QVariant &escrito)
{
    const bool gravadoVazio = gravado.isNull() || TextoSemBrancosFinais(gravado).isEmpty();
    const bool escritoVazio = escrito.isNull() || TextoSemBrancosFinais(escrito).isEmpty();
    // Null and blank text are treated alike: a null column matches "" or "   ", but not "0".
    if (gravadoVazio || escritoVazio)
        return gravadoVazio == escritoVazio;
    if (Numero(gravado) || Numero(escrito)) {
        bool ok1 = false, ok2 = false;
        const double a = gravado.toDouble(&ok1), b = escrito.toDouble(&ok2);
        // Single precision columns of older databases keep about seven digits.
        return ok1 && ok2 && std::abs(a - b) <= 1e-6 * std::max(std::abs(a), std::abs(b));
    }
    if (escrito.typeId() == QMetaType::QByteArray && gravado.typeId() == QMetaType::QByteArray)
        return gravado.toByteArray() == escrito.toByteArray(); // pictures
    // Dates and times are matched by the type of the written value, with the stored value
    // converted to it.
    if (escrito.typeId() == QMetaType::QDate)
        return gravado.toDate() == escrito.toDate();
    if (escrito.typeId() == QMetaType::QDateTime)
        return gravado.toDateTime() == escrito.toDateTime();
    if (escrito.typeId() == QMetaType::QTime)
        return gravado.toTime() == escrito.toTime();
    // Anything else is compared as text without trailing spaces.
    return TextoSemBrancosFinais(gravado) == TextoSemBrancosFinais(escrito);
}

} // namespace

bool LinhaGravada(const QString &tabela, const ColunasValores &chave, const ColunasValores &valores)
{
    QStringList colunas, condicoes;
    QVariantList parametros;
    for (const auto &[coluna, valor] : valores)
        colunas << coluna;
    for (const auto &[coluna, valor] : chave) {
        condicoes << coluna + QStringLiteral(" = ?");
        parametros << valor;
    }
    // Without values the select reads the constant 1, which only tests that the key's row exists.
    QSqlQuery q = ExecutarSql(
        DM->Con,
        QStringLiteral("select %1 from %2 where %3")
            .arg(colunas.isEmpty() ? QStringLiteral("1") : colunas.join(QStringLiteral(", ")),
                 tabela, condicoes.join(QStringLiteral(" and "))),
        parametros);
    // No row means not written, unless the fetch itself failed, which is raised.
    if (!q.next()) {
        if (q.lastError().isValid())
            throw DatabaseError::fromSqlError(q.lastError(), q.lastQuery());
        return false;
    }
    // Values are compared by position, in the order of valores, which is also the order of the
    // selected columns.
    for (int i = 0; i < valores.size(); ++i)
        if (!MesmoValor(q.value(i), valores[i].second))
            return false;
    return true;
}

// ---- CompanyRecord

QString CompanyRecord::Sql() const
{
    return QStringLiteral("select * from %1 where codempresa = ?").arg(m_table);
}

void CompanyRecord::open(const QSqlDatabase &connection, const QString &codEmpresa)
{
    // The columns come from the statement's own description: no query of the catalogue.
    QSqlQuery q = ExecutarSql(connection, Sql(), {codEmpresa});
    // A company without a row still opens: m_hasRow is false, but the record keeps the column
    // names, so value() can still tell known columns from unknown ones.
    m_hasRow = q.next();
    m_record = q.record();
    m_connection = connection.connectionName();
    m_codEmpresa = codEmpresa;
    m_open = true;
}

void CompanyRecord::refresh()
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("%1 não está aberto").arg(m_table));
    // The connection is looked up again by name, so a reconnection in between is followed.
    open(QSqlDatabase::database(m_connection, false), m_codEmpresa);
}

void CompanyRecord::close()
{
    m_open = false;
    m_hasRow = false;
    m_record = QSqlRecord();
}

QVariant CompanyRecord::value(const QString &column) const
{
    const int i = m_record.indexOf(column);
    // An unknown column throws even when there is no row; a known column reads as null when there
    // is no row.
    if (i < 0)
        throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(m_table, column));
    return m_hasRow ? m_record.value(i) : QVariant();
}

QString CompanyRecord::asString(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : TextoCampo(v);
}

double CompanyRecord::asFloat(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

int CompanyRecord::asInteger(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? 0 : v.toInt();
}

QDate CompanyRecord::asDate(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QDate() : v.toDate();
}

QByteArray CompanyRecord::asBytes(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

// ---- TDM

namespace
{
// Counts the TDMs made in this process and gives each one a distinct suffix for its connection
// names.
int instanceCount = 0;
} // namespace

TDM::TDM(QObject *parent) : QObject(parent)
{
    ++instanceCount;
    // Connection names are unique per module, so tests can hold two of them.
    m_prefix = instanceCount == 1 ? QString() : QStringLiteral("#%1").arg(instanceCount);
    Con = m_location.connection(QStringLiteral("Con") + m_prefix);
    ConAuditoria = m_location.connection(QStringLiteral("ConAuditoria") + m_prefix);
    ConSequencia = m_location.connection(QStringLiteral("ConSequencia") + m_prefix);
    trans.m_connection = Con.connectionName();
    TransAuditoria.m_connection = ConAuditoria.connectionName();
    TransSequencia.m_connection = ConSequencia.connectionName();
    // Only the first TDM becomes DM; later ones leave DM as it is.
    if (!DM)
        DM = this;
}

TDM::~TDM()
{
    Desconectar();
    qrParametros.close();
    qrempresas.close();
    const QStringList names = {Con.connectionName(), ConAuditoria.connectionName(),
                               ConSequencia.connectionName()};
    // The handles are cleared before removeDatabase, so that no copy of the connections remains in
    // use when it is removed.
    Con = ConAuditoria = ConSequencia = QSqlDatabase();
    for (const QString &n : names)
        QSqlDatabase::removeDatabase(n);
    // DM is cleared only when it points to this module.
    if (DM == this)
        DM = nullptr;
}

void TDM::open(QSqlDatabase &db, Transaction &t, bool agora)
{
    // The transaction ends and the cursors are released before the close, so the attachment really
    // ends.
    t.rollback();
    FirebirdCursor::releaseAll(db); // an open grid cursor would keep the attachment alive
    db.close();
    // The same name is set to the current location while it is closed, as connection() requires.
    db = m_location.connection(db.connectionName());
    // A code request waits for the counter row another workstation holds in short tries
    // (an audit row takes its code in its own statement).
    if (&db == &ConSequencia || &db == &ConAuditoria)
        db.setConnectOptions(QStringLiteral("%1=%2")
                                 .arg(FirebirdDriver::LockTimeoutOption)
                                 .arg(TempoEsperaTentativaSegundos));
    // With agora the connection opens at once; otherwise openDeferred leaves the attachment for
    // first use. A failure closes all three connections before raising, so none stays open.
    if (!(agora ? db.open() : FirebirdDriver::openDeferred(db))) {
        const QSqlError error = db.lastError();
        Desconectar();
        throw DatabaseError::connectionFailed(error);
    }
}

void TDM::Conectar(const DatabaseLocation &location)
{
    // Stored before opening, because open() takes each connection's settings from it.
    m_location = location;
    // Each attachment costs a handshake with the server: the writers' connections attach
    // when first used, or in the background once AbrirEscritores is called.
    open(Con, trans, true);
    open(ConAuditoria, TransAuditoria, false);
    open(ConSequencia, TransSequencia, false);
    emit conectado();
}

void TDM::AbrirEscritores()
{
    // Each with the statement of its own that the first save runs.
    FirebirdDriver::attachInBackground(ConAuditoria, {SqlGravarAuditoria()});
    FirebirdDriver::attachInBackground(ConSequencia, {SqlProximoCodigo()});
}

void TDM::Desconectar()
{
    // Its own attachment to the same database goes first (an embedded database is held by
    // one process at a time).
    PararDobraTotais();
    // Open transactions are rolled back before their connections close.
    trans.rollback();
    TransAuditoria.rollback();
    TransSequencia.rollback();
    FirebirdCursor::releaseAll(Con);
    Con.close();
    ConAuditoria.close();
    ConSequencia.close();
}

void TDM::Reconectar()
{
    Desconectar();
    // After a lost connection every attachment is made again at once, so that a failure
    // shows here rather than at the next save.
    open(Con, trans, true);
    open(ConAuditoria, TransAuditoria, true);
    open(ConSequencia, TransSequencia, true);
    emit conectado();
}

bool TDM::Conectado() const
{
    return Con.isOpen() && ConAuditoria.isOpen() && ConSequencia.isOpen();
}

void TDM::AbrirEmpresa(const QString &codEmpresa)
{
    qrParametros.open(Con, codEmpresa);
    qrempresas.open(Con, codEmpresa);
}

bool TDM::AtualizarEstatisticasIndices()
{
    // Today is recorded as the refresh day only when the statistics update succeeded.
    if (!::AtualizarEstatisticasIndices(Con))
        return false;
    MarcarEstatisticasAtualizadas(Con, Environment::instance().today());
    return true;
}
