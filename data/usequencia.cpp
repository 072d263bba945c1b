#include "data/usequencia.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <algorithm>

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

QString SqlAvancarContador(const QString &codEmpresa, const QString &tabela)
{
    return QStringLiteral(
               "update sequencias set proximo = case\n"
               "  when trim(proximo) similar to '[-+]?[0-9]{1,18}'\n"
               "  then case when cast(trim(proximo) as bigint) = 0 then '1'\n"
               "            else cast(cast(trim(proximo) as bigint) + 1 as varchar(20)) end\n"
               "  else '1' end\n"
               "where codempresa = %1 and tabela = %2\n"
               "returning proximo")
        .arg(codEmpresa, tabela);
}

namespace
{

// How long a request waits in all for the counter row that another workstation holds; each
// try waits at most the sequence connection's lock time-out (TDM opens it so).
constexpr int EsperaSegundos = TempoEsperaSequenciaSegundos;

// The archive whose key holds the same codes as the table: a code seeded from the table
// alone could repeat a deleted row's and fail on the archive's key at the next deletion.
QString TabelaArquivo(const QString &tabela)
{
    return tabela == QLatin1String("CONTA") ? QStringLiteral("CONTA_APAGADOS") : QString();
}

// The next code computed by the server in the statement that stores it, as CodigoSeguinte
// computes it: one round trip, committed as it completes. Null without a counter row.
const QString SqlProximo = SqlAvancarContador(QStringLiteral("?"), QStringLiteral("?"));

// The first code of a table without a counter row: its highest key + 1, stored as the
// counter. Throws DatabaseError (a duplicate key when another workstation seeded it first).
QString Semear(QSqlDatabase &con, const QString &tabela, const QString &codEmpresa)
{
    // Table and column are identifiers checked by the caller; the company is bound.
    const QString campo = CampoChaveSequencia(tabela);
    qlonglong seguinte = 1;
    for (const QString &t : {tabela, TabelaArquivo(tabela)}) {
        if (t.isEmpty())
            continue;
        const QVariant maximo =
            ValorSql(con,
                     QStringLiteral("select coalesce(max(cast(%1 as bigint)), 0) + 1 "
                                    "from %2\nwhere codempresa = ?")
                         .arg(campo, t),
                     {codEmpresa});
        seguinte = std::max(seguinte, maximo.toLongLong());
    }
    const QString codigo = QString::number(seguinte);
    ExecutarSql(con,
                QStringLiteral("insert into sequencias (codempresa, tabela, campo, proximo)\n"
                               "values (?, ?, ?, ?)"),
                {codEmpresa, tabela, campo, codigo});
    return codigo;
}

// The wait for a row another workstation holds ran out.
bool Bloqueio(const DatabaseError &e)
{
    return e.message().contains(QLatin1String("lock time-out"), Qt::CaseInsensitive);
}

// The row changed or is held by another transaction, or another workstation seeded the
// counter first: trying again gets the next code.
bool Conflito(const DatabaseError &e)
{
    return e.sqlCode() == -913 || e.sqlCode() == -803 ||
           e.message().contains(QLatin1String("update conflicts"), Qt::CaseInsensitive) ||
           e.message().contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

DatabaseError SequenciaBloqueada(const QString &tabela)
{
    return DatabaseError(QStringLiteral("Não foi possível gerar o código de %1: a sequência está "
                                        "bloqueada por outro terminal.\nTente gravar novamente.")
                             .arg(tabela));
}

} // namespace

QString SqlProximoCodigo()
{
    return SqlProximo;
}

QString ProximoCodigoEm(QSqlDatabase &con, const QString &tabela, const QString &codEmpresa)
{
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identificador.match(tabela).hasMatch())
        throw DatabaseError(QStringLiteral("Tabela inválida para sequência: ") + tabela);

    QString codigo;
    RepetirPedidoDeCodigo(tabela, [&] {
        const QVariant proximo = ValorSql(con, SqlProximo, {codEmpresa, tabela});
        codigo = proximo.isNull() ? Semear(con, tabela, codEmpresa) : proximo.toString().trimmed();
    });
    return codigo;
}

void RepetirPedidoDeCodigo(const QString &tabela, const std::function<void()> &pedido)
{
    // A row changed under the request (another workstation's code came first) or still held
    // when a try's wait ran out is tried again at once, for at most EsperaSegundos in all.
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        try {
            pedido();
            return;
        } catch (const DatabaseError &erro) {
            if (!Bloqueio(erro) && !Conflito(erro))
                throw;
            if (relogio.elapsed() >= EsperaSegundos * 1000)
                throw SequenciaBloqueada(tabela);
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
