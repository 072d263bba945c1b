#include "data/usequencia.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <ibase.h>

QString CampoChaveSequencia(const QString &tabela)
{
    static const QHash<QString, QString> chaves = {
        {QStringLiteral("ANALIZEOURO"), QStringLiteral("IDANALIZE")},
        {QStringLiteral("EMPRESA"), QStringLiteral("CODEMPRESA")},
        {QStringLiteral("ANALIZEOURO_COTACOES"), QStringLiteral("IDCOTACAO")},
        {QStringLiteral("AUDITORIA"), QStringLiteral("CODAUDITORIA")},
        {QStringLiteral("CONTA"), QStringLiteral("IDCONTA")},
        {QStringLiteral("FINO"), QStringLiteral("CODFINO")},
        {QStringLiteral("OPS"), QStringLiteral("CODOPS")},
        {QStringLiteral("OPS_HISTORICO"), QStringLiteral("CODHISTORICO")},
        {QStringLiteral("PESSOAS"), QStringLiteral("CODPESSOA")},
        {QStringLiteral("USUARIO"), QStringLiteral("CODUSUARIO")},
        {QStringLiteral("OPS_LIQUIDACAO"), QStringLiteral("CODOPLIQUIDACAO")},
    };
    return chaves.value(tabela, QStringLiteral("CODIGO"));
}

QString CodigoSeguinte(const QString &proximo)
{
    bool ok = false;
    const qlonglong atual = proximo.trimmed().toLongLong(&ok);
    if (!ok || atual == 0)
        return QStringLiteral("1");
    return QString::number(atual + 1);
}

namespace
{

// How long a request waits for the counter row that another workstation holds.
constexpr int EsperaSegundos = 5;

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

// A failure of the sequence's own transaction, with the status kept for the decision to try
// again.
struct FalhaSequencia {
    DatabaseError erro;
    bool bloqueio = false; // the wait for the row ran out
    bool conflito = false; // the row changed under the request: a fresh try will do
};

FalhaSequencia Falha(const ISC_STATUS *status, const QString &sql = {})
{
    return FalhaSequencia{
        DatabaseError::fromStatus(status, sql), TemCodigo(status, isc_lock_timeout),
        TemCodigo(status, isc_update_conflict) || TemCodigo(status, isc_deadlock) ||
            TemCodigo(status, isc_unique_key_violation) || TemCodigo(status, isc_no_dup)};
}

// A transaction of its own on the sequence connection's attachment that waits for a locked
// row at most EsperaSegundos (the driver's transactions wait without limit). Rolled back
// unless committed.
class TransacaoSequencia
{
public:
    explicit TransacaoSequencia(const QSqlDatabase &con)
    {
        const QVariant handle = con.driver() ? con.driver()->handle() : QVariant();
        if (!con.isOpen() || !handle.isValid() ||
            handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
            throw DatabaseError(QStringLiteral("Conexão de sequências fechada."));
        m_db = *static_cast<const isc_db_handle *>(handle.constData());
        const char tpb[] = {isc_tpb_version3,
                            isc_tpb_write,
                            isc_tpb_read_committed,
                            isc_tpb_rec_version,
                            isc_tpb_wait,
                            isc_tpb_lock_timeout,
                            1,
                            char(EsperaSegundos)};
        ISC_STATUS_ARRAY status = {};
        if (isc_start_transaction(status, &m_tr, 1, &m_db, short(sizeof tpb), tpb))
            throw Falha(status);
    }
    ~TransacaoSequencia()
    {
        if (m_tr) {
            ISC_STATUS_ARRAY status = {};
            isc_rollback_transaction(status, &m_tr);
        }
    }
    TransacaoSequencia(const TransacaoSequencia &) = delete;
    TransacaoSequencia &operator=(const TransacaoSequencia &) = delete;

    // Runs a statement whose parameters are texts; answers the first column of its first
    // row as text: invalid without a row, null without a value.
    QVariant Executar(const QString &sql, const QStringList &parametros = {})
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

    void Confirmar()
    {
        ISC_STATUS_ARRAY status = {};
        if (isc_commit_transaction(status, &m_tr))
            throw Falha(status);
        m_tr = 0;
    }

private:
    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
};

// The archive whose key holds the same codes as the table: a code seeded from the table
// alone could repeat a deleted row's and fail on the archive's key at the next deletion.
QString TabelaArquivo(const QString &tabela)
{
    return tabela == QLatin1String("CONTA") ? QStringLiteral("CONTA_APAGADOS") : QString();
}

QString Sortear(TransacaoSequencia &tr, const QString &tabela, const QString &codEmpresa)
{
    const QVariant proximo = tr.Executar(QStringLiteral("select proximo from sequencias\n"
                                                        "where codempresa = ?\n"
                                                        "and tabela = ?\n"
                                                        "with lock"),
                                         {codEmpresa, tabela});
    const QString campo = CampoChaveSequencia(tabela);
    if (proximo.isValid()) {
        const QString codigo = CodigoSeguinte(proximo.toString());
        tr.Executar(QStringLiteral("update sequencias set proximo = ?\n"
                                   "where codempresa = ? and tabela = ?"),
                    {codigo, codEmpresa, tabela});
        return codigo;
    }

    // Table and column are identifiers checked by the caller; the company is bound.
    qlonglong seguinte = 1;
    for (const QString &t : {tabela, TabelaArquivo(tabela)}) {
        if (t.isEmpty())
            continue;
        const QVariant maximo =
            tr.Executar(QStringLiteral("select coalesce(max(cast(%1 as bigint)), 0) + 1 "
                                       "from %2\nwhere codempresa = ?")
                            .arg(campo, t),
                        {codEmpresa});
        seguinte = std::max(seguinte, maximo.toString().toLongLong());
    }
    const QString codigo = QString::number(seguinte);
    tr.Executar(QStringLiteral("insert into sequencias (codempresa, tabela, campo, proximo)\n"
                               "values (?, ?, ?, ?)"),
                {codEmpresa, tabela, campo, codigo});
    return codigo;
}

DatabaseError SequenciaBloqueada(const QString &tabela)
{
    return DatabaseError(QStringLiteral("Não foi possível gerar o código de %1: a sequência está "
                                        "bloqueada por outro terminal.\nTente gravar novamente.")
                             .arg(tabela));
}

} // namespace

QString ProximoCodigoEm(QSqlDatabase &con, const QString &tabela, const QString &codEmpresa)
{
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identificador.match(tabela).hasMatch())
        throw DatabaseError(QStringLiteral("Tabela inválida para sequência: ") + tabela);

    // A row changed under the request (another workstation's code came first) is tried again
    // at once; a row held by another workstation is waited for at most EsperaSegundos.
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        try {
            TransacaoSequencia tr(con);
            const QString codigo = Sortear(tr, tabela, codEmpresa);
            tr.Confirmar();
            return codigo;
        } catch (const FalhaSequencia &falha) {
            if (falha.bloqueio || (falha.conflito && relogio.elapsed() >= EsperaSegundos * 1000))
                throw SequenciaBloqueada(tabela);
            if (!falha.conflito)
                throw falha.erro;
        }
    }
}

QString ProximoCodigo(const QString &tabela)
{
    return ProximoCodigoEm(DM->ConSequencia, tabela, CodEmpresa);
}

QString TDM::ProximoCodigo(const QString &tabela)
{
    return ::ProximoCodigo(tabela);
}
