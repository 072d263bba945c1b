/*
 * Runs a select straight through the Firebird client library and reads each fetched value in place
 * from buffers the engine writes. Opening starts a read-only snapshot transaction that does not
 * wait on locks, then prepares or leases the statement and describes its columns. Every column
 * that is not a number is turned into a length-prefixed text buffer, the named parameters are
 * bound as texts, and the statement is executed. proxima then fetches row after row into those
 * buffers, and the accessors decode them. Private owns the handles and buffers, and its destructor
 * gives back or drops the statement before ending the transaction. The lerAoLado helpers run such
 * a read on a thread of its own against another attachment, or at once on DM->Con, and hand the
 * outcome back as a future.
 */
#include "data/leituradireta.h"

#include "data/databaseerror.h"
#include "data/transacaodireta.h"
#include "data/udm.h"
#include "platform/dataset/firebirdcursor.h"
#include "platform/sql/firebirddriver.h"

#include <QDate>
#include <cstring>
#include <ibase.h>
#include <type_traits>
#include <vector>

namespace
{
// Dates go as "yyyy-mm-dd" and doubles with 17 significant digits, which is enough for the server
// to rebuild the same double; anything else goes as the QVariant's text in UTF-8.
QByteArray comoTexto(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    default:
        return v.toString().toUtf8();
    }
}
} // namespace

struct LeituraDireta::Private {
    QString sql;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    // The connection's driver when the statement is one it keeps: prepared once per
    // attachment, given back open (or dropped when it is ours).
    const QSqlDriver *driver = nullptr;
    // Raw storage for the output and input XSQLDA, which out() and in() reinterpret. Replacing
    // saida, as abrir does when a statement has more than one column, leaves any earlier out()
    // pointer dangling.
    QByteArray saida, entrada;
    std::vector<QByteArray> valores; // the parameters' bytes, which the input area points at
    std::vector<short> indicadoresEntrada;
    // One buffer per column of sqllen + 2 bytes, refilled by each fetch; for the varying texts the
    // first two bytes hold the length. indicadores holds each column's null flag, negative when
    // the value is null.
    std::vector<QByteArray> dados;
    std::vector<short> indicadores;
    // octetos is set only for a column that is not numeric and has subtype 1.
    std::vector<bool> numeros;
    std::vector<bool> octetos;
    // The column's type after abrir's rewrite, with the nullable bit cleared, and its scale; real
    // decodes with both.
    std::vector<short> tipos, escalas;
    // Set once a fetch reports the end, so that later proxima calls return false without fetching
    // again.
    bool fim = false;

    XSQLDA *out() { return reinterpret_cast<XSQLDA *>(saida.data()); }
    const XSQLDA *out() const { return reinterpret_cast<const XSQLDA *>(saida.constData()); }
    XSQLDA *in() { return reinterpret_cast<XSQLDA *>(entrada.data()); }

    [[noreturn]] void falhar(const ISC_STATUS *status) const
    {
        throw DatabaseError::fromStatus(status, sql);
    }

    // The status array is never read, so a failure while freeing the statement or committing is
    // ignored. The statement is released before the transaction ends.
    ~Private()
    {
        ISC_STATUS_ARRAY s = {};
        if (stmt && driver)
            FirebirdDriver::returnStatement(driver, unsigned(stmt), true);
        else if (stmt)
            isc_dsql_free_statement(s, &stmt, DSQL_drop);
        // A read on the connection's own thread leaves its commit for after the screen drew.
        if (tr && !(driver && FirebirdDriver::commitLater(driver, unsigned(tr))))
            isc_commit_transaction(s, &tr);
    }
};

// A FalhaTransacao from HandleDoBanco is rethrown as the DatabaseError it carries, so callers only
// ever see DatabaseError.
LeituraDireta::LeituraDireta(const QSqlDatabase &con, const QString &sql,
                             const ParametrosSql &parametros)
    : d(std::make_unique<Private>())
{
    try {
        d->db = HandleDoBanco(con);
    } catch (const FalhaTransacao &f) {
        throw f.erro;
    }
    // With the driver set, abrir first tries to lease a prepared statement from it.
    d->driver = con.driver();
    abrir(sql, parametros);
}

// driver stays null, so abrir always allocates and prepares its own statement, and the destructor
// drops that statement and commits.
LeituraDireta::LeituraDireta(isc_db_handle banco, const QString &sql,
                             const ParametrosSql &parametros)
    : d(std::make_unique<Private>())
{
    d->db = banco;
    abrir(sql, parametros);
}

void LeituraDireta::abrir(const QString &sql, const ParametrosSql &parametros)
{
    d->sql = sql;
    QString posicional;
    QStringList nomes;
    // The named markers are rewritten to positional ones, and nomes receives their names in marker
    // order.
    if (!FirebirdCursor::positionalSql(sql, &posicional, &nomes))
        throw DatabaseError(QStringLiteral("Parâmetros sem nome na leitura: ") + sql);

    // Read-only, concurrency (one snapshot for the whole read) and nowait, so a lock conflict
    // fails at once instead of waiting.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency,
                               isc_tpb_nowait};
    ISC_STATUS_ARRAY status = {};
    if (isc_start_transaction(status, &d->tr, 1, &d->db, short(sizeof tpb), tpb))
        d->falhar(status);
    // Room for a single column to begin with; describe or prepare reports the real count in sqld,
    // and for more than one column the area is rebuilt and described again below.
    d->saida = QByteArray(int(XSQLDA_LENGTH(1)), 0);
    d->out()->version = SQLDA_VERSION1;
    d->out()->sqln = 1;
    const QByteArray texto = posicional.toUtf8();
    if (d->driver)
        d->stmt = isc_stmt_handle(FirebirdDriver::leaseStatement(d->driver, texto));
    if (d->stmt) {
        if (isc_dsql_describe(status, &d->stmt, SQL_DIALECT_V6, d->out()))
            d->falhar(status);
    } else {
        d->driver = nullptr; // not a connection of ours, or the prepare failed: ours says why
        if (isc_dsql_allocate_statement(status, &d->db, &d->stmt))
            d->falhar(status);
        if (isc_dsql_prepare(status, &d->tr, &d->stmt, 0, texto.constData(), SQL_DIALECT_V6,
                             d->out()))
            d->falhar(status);
    }
    const short colunas = d->out()->sqld;
    // With zero columns or one column, the first area already holds every description.
    if (colunas > 1) {
        d->saida = QByteArray(int(XSQLDA_LENGTH(colunas)), 0);
        d->out()->version = SQLDA_VERSION1;
        d->out()->sqln = colunas;
        if (isc_dsql_describe(status, &d->stmt, SQL_DIALECT_V6, d->out()))
            d->falhar(status);
    }
    d->dados.resize(size_t(colunas));
    d->indicadores.assign(size_t(colunas), 0);
    d->numeros.resize(size_t(colunas));
    d->octetos.resize(size_t(colunas));
    d->tipos.resize(size_t(colunas));
    d->escalas.resize(size_t(colunas));
    for (int i = 0; i < colunas; ++i) {
        XSQLVAR &v = d->out()->sqlvar[i];
        // The low bit of sqltype is the nullable flag.
        const short tipo = short(v.sqltype & ~1);
        d->numeros[size_t(i)] = ColunaNumerica(v.sqltype);
        d->octetos[size_t(i)] = !d->numeros[size_t(i)] && v.sqlsubtype == 1;
        // Numbers and texts come as the engine has them (a conversion of every value at every
        // fetch costs as much as the engine's reading of the row); anything else as a text.
        if (!d->numeros[size_t(i)] && tipo != SQL_VARYING && tipo != SQL_TEXT) {
            // Dates, times and blobs, for example, are asked for as VARCHAR of 64 bytes, and the
            // engine converts them.
            v.sqltype = SQL_VARYING;
            v.sqllen = 64;
        } else if (tipo == SQL_TEXT) {
            // Fixed-width text is fetched as varying with the same sqllen, so every non-numeric
            // column carries the two-byte length that bytes() reads.
            v.sqltype = SQL_VARYING;
        }
        // The nullable bit is forced on so that the engine fills sqlind for every column,
        // including NOT NULL ones.
        v.sqltype = short(v.sqltype | 1);
        d->tipos[size_t(i)] = short(v.sqltype & ~1);
        d->escalas[size_t(i)] = v.sqlscale;
        // The + 2 bytes hold the varying length prefix; for example, a sqllen of 12 gives a buffer
        // of 14 bytes. dados is not resized afterwards, so sqldata stays valid.
        d->dados[size_t(i)] = QByteArray(int(v.sqllen) + 2, 0);
        v.sqldata = d->dados[size_t(i)].data();
        v.sqlind = &d->indicadores[size_t(i)];
    }

    const qsizetype n = nomes.size();
    d->entrada = QByteArray(int(XSQLDA_LENGTH(std::max<qsizetype>(1, n))), 0);
    d->in()->version = SQLDA_VERSION1;
    d->in()->sqln = short(std::max<qsizetype>(1, n));
    if (isc_dsql_describe_bind(status, &d->stmt, SQL_DIALECT_V6, d->in()))
        d->falhar(status);
    // The server's count of markers must equal the number of names, or the binding below would not
    // line up.
    if (d->in()->sqld != n)
        throw DatabaseError(QStringLiteral("Parâmetros errados na leitura: ") + sql);
    d->valores.resize(size_t(n));
    d->indicadoresEntrada.assign(size_t(n), 0);
    for (qsizetype i = 0; i < n; ++i) {
        QVariant valor;
        bool achado = false;
        for (const auto &p : parametros)
            if (p.first.mid(1) == nomes.at(i)) {
                valor = p.second;
                achado = true;
                break;
            }
        if (!achado)
            throw DatabaseError(QStringLiteral("Parâmetro :%1 sem valor: %2").arg(nomes.at(i), sql));
        XSQLVAR &v = d->in()->sqlvar[i];
        d->indicadoresEntrada[size_t(i)] = valor.isNull() ? -1 : 0;
        d->valores[size_t(i)] = valor.isNull() ? QByteArray() : comoTexto(valor);
        // Every parameter is a nullable SQL_TEXT as long as its bytes, and the server converts it
        // to the marker's type. For example, the double 1.5 is sent as "1.5" with sqllen 3.
        v.sqltype = SQL_TEXT + 1;
        v.sqlsubtype = 0;
        v.sqlscale = 0;
        v.sqllen = short(d->valores[size_t(i)].size());
        v.sqldata = d->valores[size_t(i)].data();
        v.sqlind = &d->indicadoresEntrada[size_t(i)];
    }
    if (isc_dsql_execute(status, &d->tr, &d->stmt, SQL_DIALECT_V6, n ? d->in() : nullptr))
        d->falhar(status);
}

LeituraDireta::~LeituraDireta() = default;

bool LeituraDireta::proxima()
{
    if (d->fim)
        return false;
    ISC_STATUS_ARRAY status = {};
    const ISC_STATUS busca = isc_dsql_fetch(status, &d->stmt, SQL_DIALECT_V6, d->out());
    // A status of 100 is the end of the cursor; any other nonzero status throws.
    if (busca == 100) {
        d->fim = true;
        return false;
    }
    if (busca)
        d->falhar(status);
    return true;
}

int LeituraDireta::colunas() const
{
    return int(d->dados.size());
}

bool LeituraDireta::nulo(int coluna) const
{
    return d->indicadores[size_t(coluna)] < 0;
}

double LeituraDireta::real(int coluna) const
{
    if (nulo(coluna))
        return 0;
    const char *dado = d->dados[size_t(coluna)].constData();
    double v = 0;
    switch (d->tipos[size_t(coluna)]) {
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        std::memcpy(&v, dado, sizeof v);
        return v;
    case SQL_FLOAT: {
        float f = 0;
        std::memcpy(&f, dado, sizeof f);
        v = f;
        break;
    }
    case SQL_SHORT: {
        qint16 n = 0;
        std::memcpy(&n, dado, sizeof n);
        v = n;
        break;
    }
    case SQL_LONG: {
        qint32 n = 0;
        std::memcpy(&n, dado, sizeof n);
        v = n;
        break;
    }
    case SQL_INT64: {
        qint64 n = 0;
        std::memcpy(&n, dado, sizeof n);
        v = double(n);
        break;
    }
    default:
        // A column fetched as text is parsed, and text that is not a number gives 0.
        return texto(coluna).toDouble();
    }
    // Scaled integers are divided once per negative step of scale: a NUMERIC(18,2) that is stored
    // as the INT64 12345 with scale -2 gives 123.45. Doubles return earlier and are not scaled.
    for (short e = d->escalas[size_t(coluna)]; e < 0; ++e)
        v /= 10;
    return v;
}

QByteArrayView LeituraDireta::bytes(int coluna) const
{
    if (nulo(coluna))
        return {};
    // The view points into the column's buffer, so it holds only until the next proxima call or
    // the reader's destruction.
    const char *dado = d->dados[size_t(coluna)].constData();
    unsigned short tamanho = 0;
    std::memcpy(&tamanho, dado, sizeof tamanho);
    return QByteArrayView(dado + 2, tamanho);
}

QString LeituraDireta::texto(int coluna) const
{
    if (nulo(coluna))
        return {};
    const QByteArrayView b = bytes(coluna);
    return QString::fromUtf8(b.data(), b.size());
}

bool LeituraDireta::octetos(int coluna) const
{
    return d->octetos[size_t(coluna)];
}

QVariant LeituraDireta::valor(int coluna) const
{
    const bool numero = d->numeros[size_t(coluna)];
    // A null still carries its kind, a Double or a QString, so callers can tell a number column
    // from a text one.
    if (nulo(coluna))
        return QVariant(QMetaType(numero ? QMetaType::Double : QMetaType::QString));
    if (numero)
        return real(coluna);
    if (octetos(coluna))
        return bytes(coluna).toByteArray();
    return texto(coluna);
}

namespace
{
// Every row, each value as `valor` gives it.
template <typename Linha, auto valor> QList<Linha> lerLinhas(LeituraDireta &l)
{
    // valor is a pointer to an accessor member, called on every column of every fetched row.
    QList<Linha> linhas;
    while (l.proxima()) {
        Linha linha;
        linha.reserve(l.colunas());
        for (int c = 0; c < l.colunas(); ++c)
            linha << (l.*valor)(c);
        linhas << linha;
    }
    return linhas;
}

// `ler` over the rows of `consulta` on the audit connection's attachment (or the one
// `conexao` names), on a thread of its own; now, on the main connection, when that one is not
// attached.
template <typename Linhas, typename Ler>
std::future<Linhas> lerAoLado(const CondicaoSql &consulta, Ler ler,
                              ConexaoAoLado conexao = ConexaoAoLado::Auditoria)
{
    isc_db_handle banco = 0;
    try {
        // Codigos reads on DM->ConSequencia, and any other choice, Propria included, on
        // DM->ConAuditoria; a connection that is closed or unattached leaves banco at 0.
        const QSqlDatabase *con = !DM                                ? nullptr
                                  : conexao == ConexaoAoLado::Codigos ? &DM->ConSequencia
                                                                      : &DM->ConAuditoria;
        if (con && con->isOpen())
            banco = HandleDoBanco(*con);
    } catch (const FalhaTransacao &) {
        banco = 0; // not attached
    }
    if (conexao == ConexaoAoLado::Propria && DM && DM->Con.isOpen()) {
        // Refused (a server that takes no more attachments): on the audit connection's, after
        // the read already there, as the engine takes one call of an attachment at a time.
        return std::async(std::launch::async,
                          [local = DM->location(), reserva = banco, consulta, ler] {
                              // Anexo is declared before l, so the reader ends its statement and
                              // transaction before the attachment is detached.
                              struct Anexo {
                                  isc_db_handle banco = 0;
                                  ~Anexo()
                                  {
                                      ISC_STATUS_ARRAY status = {};
                                      if (banco)
                                          isc_detach_database(status, &banco);
                                  }
                              } anexo;
                              try {
                                  anexo.banco = Anexar(local);
                              } catch (const DatabaseError &) {
                                  // If attaching fails, the read falls back to the other
                                  // connection's handle; the error is rethrown only when there is
                                  // none.
                                  if (!reserva)
                                      throw;
                              }
                              LeituraDireta l(anexo.banco ? anexo.banco : reserva, consulta.texto,
                                              consulta.parametros);
                              return ler(l);
                          });
    }
    // With no attachment to spare, the read runs now on DM->Con, and the promise captures any
    // exception so that it comes out of get(), as it would from the asynchronous paths.
    if (!banco) {
        std::promise<Linhas> agora;
        try {
            LeituraDireta l(DM->Con, consulta.texto, consulta.parametros);
            if constexpr (std::is_void_v<Linhas>) {
                ler(l);
                agora.set_value();
            } else {
                agora.set_value(ler(l));
            }
        } catch (...) {
            agora.set_exception(std::current_exception());
        }
        return agora.get_future();
    }
    // banco and consulta are copied into the thread; the test hook brackets the read.
    return std::async(std::launch::async, [banco, consulta, ler] {
        if (LeituraAoLadoParaTestes)
            LeituraAoLadoParaTestes("antes", consulta.texto);
        LeituraDireta l(banco, consulta.texto, consulta.parametros);
        if constexpr (std::is_void_v<Linhas>) {
            ler(l);
            if (LeituraAoLadoParaTestes)
                LeituraAoLadoParaTestes("depois", consulta.texto);
        } else {
            return ler(l);
        }
    });
}
} // namespace

std::future<QList<QStringList>> LerTextosAoLado(const CondicaoSql &consulta)
{
    // Always on the audit connection's attachment, each value read as texto.
    return lerAoLado<QList<QStringList>>(consulta, &lerLinhas<QStringList, &LeituraDireta::texto>);
}

std::future<void> LerAoLado(const CondicaoSql &consulta, std::function<void(LeituraDireta &)> ler,
                            ConexaoAoLado conexao)
{
    return lerAoLado<void>(consulta, std::move(ler), conexao);
}

std::future<QList<QVariantList>> LerValoresAoLado(const CondicaoSql &consulta,
                                                  ConexaoAoLado conexao)
{
    return lerAoLado<QList<QVariantList>>(consulta, &lerLinhas<QVariantList, &LeituraDireta::valor>,
                                          conexao);
}
