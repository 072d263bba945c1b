/*
 * Runs SQL straight through the Firebird client API on a transaction of its own, beside the Qt
 * driver's connection. HandleDoBanco takes the attachment out of an open QSqlDatabase and Anexar
 * attaches anew; TransacaoDireta starts a transaction on either handle. Executar and Consultar
 * prepare each statement through Comando, which binds every parameter as text and describes every
 * output column. Client errors become FalhaTransacao with one flag for a lock timeout and one for
 * conflicts and duplicate keys. The transaction is rolled back on destruction unless Confirmar
 * committed it.
 */
#include "data/transacaodireta.h"

#include "data/udm.h"

#include <QFile>
#include <QSqlDriver>
#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// The status vector is a run of (kind, value) pairs ending at isc_arg_end; an isc_arg_cstring
// entry takes three slots (kind, length, text), hence the extra step.
bool TemCodigo(const ISC_STATUS *status, ISC_STATUS codigo)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end; p += 2) {
        if (*p == isc_arg_gds && p[1] == codigo)
            return true;
        if (*p == isc_arg_cstring)
            ++p; // a length comes before the text
    }
    return false;
}

// The second member is set only for a lock timeout; the third for an update conflict, deadlock,
// lock conflict, unique key violation or duplicate value.
FalhaTransacao Falha(const ISC_STATUS *status, const QString &sql = {})
{
    return FalhaTransacao{
        DatabaseError::fromStatus(status, sql), TemCodigo(status, isc_lock_timeout),
        TemCodigo(status, isc_update_conflict) || TemCodigo(status, isc_deadlock) ||
            TemCodigo(status, isc_lock_conflict) ||
            TemCodigo(status, isc_unique_key_violation) || TemCodigo(status, isc_no_dup)};
}

} // namespace

// The size check keeps the QVariant from being read as an isc_db_handle when the driver stores
// some other type; every failure here throws with both flags false.
isc_db_handle HandleDoBanco(const QSqlDatabase &con)
{
    const QVariant handle = con.driver() ? con.driver()->handle() : QVariant();
    if (!con.isOpen() || !handle.isValid() ||
        handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        throw FalhaTransacao{DatabaseError(QStringLiteral("Conexão fechada.")), false, false};
    return *static_cast<const isc_db_handle *>(handle.constData());
}

// The DPB is a version byte followed by items of tag, one length byte and the value; user and
// password are added only when not empty, and a failed attach throws a plain DatabaseError.
isc_db_handle Anexar(const DatabaseLocation &local)
{
    QByteArray dpb(1, char(isc_dpb_version1));
    const auto item = [&dpb](char nome, const QByteArray &valor) {
        dpb += nome;
        dpb += char(valor.size());
        dpb += valor;
    };
    if (!local.user.isEmpty())
        item(isc_dpb_user_name, local.user.toUtf8());
    if (!local.password.isEmpty())
        item(isc_dpb_password, local.password.toUtf8());
    item(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8")); // as the driver's connections
    const QByteArray nome =
        local.embedded() ? QFile::encodeName(local.database) : local.connectionString().toUtf8();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle banco = 0;
    if (isc_attach_database(status, 0, nome.constData(), &banco, short(dpb.size()),
                            dpb.constData()))
        throw DatabaseError::fromStatus(status);
    return banco;
}

// The driver's attachment is used as it is, so the Qt connection has to stay open while this
// transaction lives.
TransacaoDireta::TransacaoDireta(const QSqlDatabase &con, int esperaSegundos,
                                 Isolamento isolamento)
    : m_db(HandleDoBanco(con))
{
    iniciar(esperaSegundos, isolamento);
}

TransacaoDireta::TransacaoDireta(isc_db_handle banco, int esperaSegundos, Isolamento isolamento)
    : m_db(banco)
{
    iniciar(esperaSegundos, isolamento);
}

// With a positive wait the timeout is one length byte and one value byte, capped at 127 seconds:
// 300 becomes 127. A zero or negative wait asks for nowait, so a conflicting lock fails at once.
// Instantaneo gives a snapshot (concurrency); otherwise read committed with record versions.
void TransacaoDireta::iniciar(int esperaSegundos, Isolamento isolamento)
{
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    tpb += char(isc_tpb_write);
    if (isolamento == Isolamento::Instantaneo) {
        tpb += char(isc_tpb_concurrency);
    } else {
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version);
    }
    if (esperaSegundos > 0) {
        tpb += char(isc_tpb_wait);
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(1);
        tpb += char(std::min(esperaSegundos, 127));
    } else {
        tpb += char(isc_tpb_nowait);
    }
    ISC_STATUS_ARRAY status = {};
    if (isc_start_transaction(status, &m_tr, 1, &m_db, short(tpb.size()), tpb.constData()))
        throw Falha(status);
}

// Confirmar zeroes m_tr, so only an uncommitted transaction is rolled back; errors of the rollback
// are ignored.
TransacaoDireta::~TransacaoDireta()
{
    if (m_tr) {
        ISC_STATUS_ARRAY status = {};
        isc_rollback_transaction(status, &m_tr);
    }
}

namespace
{

// A statement of the transaction, prepared with its parameters bound as texts; freed when
// it goes away. The output area describes every column.
class Comando
{
public:
    // The statement is first prepared with room for one output column; when sqld reports more, the
    // area is rebuilt for that count and described again.
    Comando(isc_db_handle &db, isc_tr_handle &tr, const QString &sql, const QStringList &parametros)
        : m_sql(sql), m_tr(&tr)
    {
        ISC_STATUS_ARRAY status = {};
        if (isc_dsql_allocate_statement(status, &db, &m_stmt.h))
            throw Falha(status, sql);
        m_saida = QByteArray(int(XSQLDA_LENGTH(1)), 0);
        saida()->version = SQLDA_VERSION1;
        saida()->sqln = 1;
        const QByteArray texto = sql.toUtf8();
        if (isc_dsql_prepare(status, &tr, &m_stmt.h, 0, texto.constData(), SQL_DIALECT_V6,
                             saida()))
            throw Falha(status, sql);
        if (saida()->sqld > 1) {
            const short colunas = saida()->sqld;
            m_saida = QByteArray(int(XSQLDA_LENGTH(colunas)), 0);
            saida()->version = SQLDA_VERSION1;
            saida()->sqln = colunas;
            if (isc_dsql_describe(status, &m_stmt.h, SQL_DIALECT_V6, saida()))
                throw Falha(status, sql);
        }

        for (const QString &p : parametros)
            m_valores << p.toUtf8();
        // The input area has at least one slot even without parameters, since describe_bind needs
        // a valid area.
        m_entrada = QByteArray(int(XSQLDA_LENGTH(std::max<qsizetype>(1, m_valores.size()))), 0);
        XSQLDA *entrada = this->entrada();
        entrada->version = SQLDA_VERSION1;
        entrada->sqln = short(std::max<qsizetype>(1, m_valores.size()));
        if (isc_dsql_describe_bind(status, &m_stmt.h, SQL_DIALECT_V6, entrada))
            throw Falha(status, sql);
        // The number of markers the server reports must equal the number of texts given.
        if (entrada->sqld != m_valores.size())
            throw DatabaseError(QStringLiteral("Parâmetros errados na sequência."));
        // Each parameter is declared as SQL_TEXT of its UTF-8 byte length with no null indicator,
        // so the server converts it to the marker's type and no parameter can be NULL.
        for (int i = 0; i < m_valores.size(); ++i) {
            XSQLVAR &v = entrada->sqlvar[i];
            v.sqltype = SQL_TEXT;
            v.sqlsubtype = 0;
            v.sqlscale = 0;
            v.sqllen = short(m_valores[i].size());
            v.sqldata = m_valores[i].data();
            v.sqlind = nullptr;
        }
    }

    XSQLDA *saida() { return reinterpret_cast<XSQLDA *>(m_saida.data()); }

    // The input area is passed only when there are parameters.
    void executar()
    {
        ISC_STATUS_ARRAY status = {};
        if (isc_dsql_execute(status, m_tr, &m_stmt.h, SQL_DIALECT_V6,
                             m_valores.isEmpty() ? nullptr : entrada()))
            throw Falha(status, m_sql);
    }

    // False past the last row.
    bool buscar()
    {
        // isc_dsql_fetch returns 100 once no row is left; any other nonzero value is an error.
        ISC_STATUS_ARRAY status = {};
        const ISC_STATUS busca = isc_dsql_fetch(status, &m_stmt.h, SQL_DIALECT_V6, saida());
        if (busca == 100)
            return false;
        if (busca)
            throw Falha(status, m_sql);
        return true;
    }

private:
    XSQLDA *entrada() { return reinterpret_cast<XSQLDA *>(m_entrada.data()); }

    // Frees the statement with DSQL_drop only when one was allocated.
    struct Sentenca {
        isc_stmt_handle h = 0;
        ~Sentenca()
        {
            ISC_STATUS_ARRAY s = {};
            if (h)
                isc_dsql_free_statement(s, &h, DSQL_drop);
        }
    };
    QString m_sql;
    isc_tr_handle *m_tr;
    QByteArray m_saida, m_entrada;
    QList<QByteArray> m_valores; // the parameters' bytes, which the input area points at
    Sentenca m_stmt; // last: freed first
};

} // namespace

// The low bit of sqltype marks a nullable column, so it is masked: SQL_LONG + 1 still counts as
// numeric. NUMERIC and DECIMAL columns stored as these integer types count too.
bool ColunaNumerica(short tipo)
{
    switch (tipo & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return true;
    default:
        return false;
    }
}

// Only the first column of the first row is read, converted by the server into a nullable VARCHAR
// of up to 64 bytes. No column or no row gives an invalid QVariant; NULL gives a null QString
// variant.
QVariant TransacaoDireta::Executar(const QString &sql, const QStringList &parametros)
{
    Comando c(m_db, m_tr, sql, parametros);
    // Two bytes of length come before up to 64 bytes of text.
    char dado[2 + 64] = {};
    short indicador = 0;
    const bool temColuna = c.saida()->sqld > 0;
    if (temColuna) {
        XSQLVAR &v = c.saida()->sqlvar[0];
        v.sqltype = SQL_VARYING + 1;
        v.sqlscale = 0;
        v.sqllen = short(sizeof dado - 2);
        v.sqldata = dado;
        v.sqlind = &indicador;
    }
    c.executar();
    if (!temColuna || !c.buscar())
        return {};
    if (indicador < 0)
        return QVariant(QMetaType(QMetaType::QString));
    const auto tamanho = *reinterpret_cast<const unsigned short *>(dado);
    return QString::fromUtf8(dado + 2, tamanho);
}

// Numeric columns come back as nullable doubles and all others as nullable VARCHAR of 256 bytes;
// each sqldata points into its own buffer in dados, which is never resized afterwards. A NULL
// value becomes a null variant of Double or QString by the column's kind.
QList<QVariantList> TransacaoDireta::Consultar(const QString &sql, const QStringList &parametros)
{
    Comando c(m_db, m_tr, sql, parametros);
    XSQLDA *saida = c.saida();
    const int colunas = saida->sqld;
    constexpr int TamanhoTexto = 256;
    std::vector<QByteArray> dados(static_cast<size_t>(colunas));
    std::vector<short> indicadores(static_cast<size_t>(colunas), 0);
    std::vector<bool> numeros(static_cast<size_t>(colunas));
    for (int i = 0; i < colunas; ++i) {
        XSQLVAR &v = saida->sqlvar[i];
        numeros[size_t(i)] = ColunaNumerica(v.sqltype);
        if (numeros[size_t(i)]) {
            v.sqltype = SQL_DOUBLE + 1;
            v.sqllen = sizeof(double);
        } else {
            // Octets stay bytes; any other text comes in the attachment's character set.
            v.sqltype = SQL_VARYING + 1;
            v.sqllen = TamanhoTexto;
        }
        v.sqlscale = 0;
        // The two extra bytes hold the VARCHAR length prefix; a double column just leaves them
        // unused.
        dados[size_t(i)] = QByteArray(int(v.sqllen) + 2, 0);
        v.sqldata = dados[size_t(i)].data();
        v.sqlind = &indicadores[size_t(i)];
    }
    c.executar();
    QList<QVariantList> linhas;
    while (c.buscar()) {
        QVariantList linha;
        for (int i = 0; i < colunas; ++i) {
            const XSQLVAR &v = saida->sqlvar[i];
            if (indicadores[size_t(i)] < 0) {
                linha << QVariant(QMetaType(numeros[size_t(i)] ? QMetaType::Double
                                                               : QMetaType::QString));
            } else if (numeros[size_t(i)]) {
                double d = 0;
                std::memcpy(&d, v.sqldata, sizeof d);
                linha << d;
            } else {
                // The first two bytes of a VARCHAR buffer give the byte length of the text that
                // follows.
                const auto tamanho = *reinterpret_cast<const unsigned short *>(v.sqldata);
                linha << (v.sqlsubtype == 1 ? QString::fromLatin1(v.sqldata + 2, tamanho)
                                            : QString::fromUtf8(v.sqldata + 2, tamanho));
            }
        }
        linhas << linha;
    }
    return linhas;
}

// On a failed commit m_tr keeps its handle, so the destructor still rolls back.
void TransacaoDireta::Confirmar()
{
    ISC_STATUS_ARRAY status = {};
    if (isc_commit_transaction(status, &m_tr))
        throw Falha(status);
    m_tr = 0;
}
