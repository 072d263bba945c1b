#include "data/transacaodireta.h"

#include <QSqlDriver>
#include <algorithm>

namespace
{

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

FalhaTransacao Falha(const ISC_STATUS *status, const QString &sql = {})
{
    return FalhaTransacao{
        DatabaseError::fromStatus(status, sql), TemCodigo(status, isc_lock_timeout),
        TemCodigo(status, isc_update_conflict) || TemCodigo(status, isc_deadlock) ||
            TemCodigo(status, isc_lock_conflict) ||
            TemCodigo(status, isc_unique_key_violation) || TemCodigo(status, isc_no_dup)};
}

} // namespace

TransacaoDireta::TransacaoDireta(const QSqlDatabase &con, int esperaSegundos,
                                 Isolamento isolamento)
{
    const QVariant handle = con.driver() ? con.driver()->handle() : QVariant();
    if (!con.isOpen() || !handle.isValid() ||
        handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        throw FalhaTransacao{DatabaseError(QStringLiteral("Conexão fechada.")), false, false};
    m_db = *static_cast<const isc_db_handle *>(handle.constData());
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

TransacaoDireta::~TransacaoDireta()
{
    if (m_tr) {
        ISC_STATUS_ARRAY status = {};
        isc_rollback_transaction(status, &m_tr);
    }
}

QVariant TransacaoDireta::Executar(const QString &sql, const QStringList &parametros)
{
    ISC_STATUS_ARRAY status = {};
    isc_stmt_handle stmt = 0;
    if (isc_dsql_allocate_statement(status, &m_db, &stmt))
        throw Falha(status, sql);
    struct Liberar {
        isc_stmt_handle &stmt;
        ~Liberar()
        {
            ISC_STATUS_ARRAY s = {};
            isc_dsql_free_statement(s, &stmt, DSQL_drop);
        }
    } liberar{stmt};

    XSQLDA saida{};
    saida.version = SQLDA_VERSION1;
    saida.sqln = 1;
    const QByteArray texto = sql.toUtf8();
    if (isc_dsql_prepare(status, &m_tr, &stmt, 0, texto.constData(), SQL_DIALECT_V6, &saida))
        throw Falha(status, sql);

    QList<QByteArray> valores;
    for (const QString &p : parametros)
        valores << p.toUtf8();
    QByteArray areaEntrada(int(XSQLDA_LENGTH(std::max<qsizetype>(1, valores.size()))), 0);
    auto *entrada = reinterpret_cast<XSQLDA *>(areaEntrada.data());
    entrada->version = SQLDA_VERSION1;
    entrada->sqln = short(std::max<qsizetype>(1, valores.size()));
    if (isc_dsql_describe_bind(status, &stmt, SQL_DIALECT_V6, entrada))
        throw Falha(status, sql);
    if (entrada->sqld != valores.size())
        throw DatabaseError(QStringLiteral("Parâmetros errados na sequência."));
    for (int i = 0; i < valores.size(); ++i) {
        XSQLVAR &v = entrada->sqlvar[i];
        v.sqltype = SQL_TEXT;
        v.sqlsubtype = 0;
        v.sqlscale = 0;
        v.sqllen = short(valores[i].size());
        v.sqldata = valores[i].data();
        v.sqlind = nullptr;
    }

    char dado[2 + 64] = {};
    short indicador = 0;
    if (saida.sqld > 0) {
        XSQLVAR &v = saida.sqlvar[0];
        v.sqltype = SQL_VARYING + 1;
        v.sqlscale = 0;
        v.sqllen = short(sizeof dado - 2);
        v.sqldata = dado;
        v.sqlind = &indicador;
    }
    if (isc_dsql_execute(status, &m_tr, &stmt, SQL_DIALECT_V6,
                         valores.isEmpty() ? nullptr : entrada))
        throw Falha(status, sql);
    if (saida.sqld == 0)
        return {};
    const ISC_STATUS busca = isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, &saida);
    if (busca == 100)
        return {};
    if (busca)
        throw Falha(status, sql);
    if (indicador < 0)
        return QVariant(QMetaType(QMetaType::QString));
    const auto tamanho = *reinterpret_cast<const unsigned short *>(dado);
    return QString::fromUtf8(dado + 2, tamanho);
}

void TransacaoDireta::Confirmar()
{
    ISC_STATUS_ARRAY status = {};
    if (isc_commit_transaction(status, &m_tr))
        throw Falha(status);
    m_tr = 0;
}
