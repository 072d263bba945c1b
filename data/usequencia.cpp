#include "data/usequencia.h"

#include "data/databaseerror.h"
#include "data/transacaodireta.h"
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

namespace
{

// How long a request waits for the counter row that another workstation holds.
constexpr int EsperaSegundos = 5;

// The archive whose key holds the same codes as the table: a code seeded from the table
// alone could repeat a deleted row's and fail on the archive's key at the next deletion.
QString TabelaArquivo(const QString &tabela)
{
    return tabela == QLatin1String("CONTA") ? QStringLiteral("CONTA_APAGADOS") : QString();
}

QString Sortear(TransacaoDireta &tr, const QString &tabela, const QString &codEmpresa)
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
            TransacaoDireta tr(con, EsperaSegundos);
            const QString codigo = Sortear(tr, tabela, codEmpresa);
            tr.Confirmar();
            return codigo;
        } catch (const FalhaTransacao &falha) {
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
