#include "data/usomalancamentos.h"

#include "data/databaseerror.h"
#include "data/udm.h"

#include <QSqlError>
#include <QSqlQuery>

QList<GrupoLancamentos> SomaLancamentos(const CondicaoSql &condicao)
{
    // OCTETS: grouped and compared as stored bytes, not by the collation.
    const QString sql =
        QStringLiteral("select cast(a.tipo1 as varchar(1) character set octets) as t1, "
                       "cast(a.tipo4 as varchar(1) character set octets) as t4, "
                       "coalesce(sum(a.valor), 0), coalesce(sum(a.fino), 0), "
                       "coalesce(sum(a.bruto), 0), count(*) from conta a") +
        (condicao.texto.isEmpty() ? QString() : QStringLiteral(" where ") + condicao.texto) +
        QStringLiteral(" group by 1, 2");
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError::fromSqlError(q.lastError(), sql);
    for (const auto &p : condicao.parametros)
        q.bindValue(p.first, p.second);
    if (!q.exec())
        throw DatabaseError::fromSqlError(q.lastError(), sql);
    QList<GrupoLancamentos> grupos;
    while (q.next()) {
        GrupoLancamentos g;
        const auto letra = [&](int c) {
            const QVariant v = q.value(c);
            return v.isNull() ? QString() : QString::fromLatin1(v.toByteArray()).trimmed();
        };
        g.tipo1 = letra(0);
        g.tipo4 = letra(1);
        g.valor = q.value(2).toDouble();
        g.fino = q.value(3).toDouble();
        g.bruto = q.value(4).toDouble();
        g.linhas = q.value(5).toInt();
        grupos << g;
    }
    return grupos;
}

SomaValores SaldoAssinado(const QList<GrupoLancamentos> &grupos)
{
    SomaValores s;
    for (const GrupoLancamentos &g : grupos) {
        const int sinal = g.tipo1 == QLatin1String("C") ? 1 : g.tipo1 == QLatin1String("D") ? -1 : 0;
        s.valor += sinal * g.valor;
        s.fino += sinal * g.fino;
        s.bruto += sinal * g.bruto;
        s.linhas += g.linhas;
    }
    return s;
}

QString SqlSomaLancamentosPorConta(const CondicaoSql &condicao, const QString &marca)
{
    // "codigo || ''" groups by sorting one natural scan: walking the code index instead
    // visits the whole ledger in index order, several times slower on a large ledger.
    return QStringLiteral("select c, t1, t2, m, coalesce(sum(valor), 0), coalesce(sum(fino), 0), "
                          "coalesce(sum(bruto), 0), count(*) from (select a.codigo || '' as c, "
                          "cast(a.tipo1 as varchar(1) character set octets) as t1, "
                          "cast(a.tipo2 as varchar(1) character set octets) as t2, ") +
           (marca.isEmpty() ? QStringLiteral("0") : marca) +
           QStringLiteral(" as m, a.valor, a.fino, a.bruto from conta a") +
           (condicao.texto.isEmpty() ? QString() : QStringLiteral(" where ") + condicao.texto) +
           QStringLiteral(") group by c, t1, t2, m");
}

namespace
{
QSqlQuery prepararSoma(const QString &sql)
{
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError::fromSqlError(q.lastError(), sql);
    return q;
}

void lerGrupos(QSqlQuery &q, const QString &sql, QList<GrupoConta> &grupos)
{
    if (!q.exec())
        throw DatabaseError::fromSqlError(q.lastError(), sql);
    while (q.next()) {
        const auto letra = [&](int c) {
            const QVariant v = q.value(c);
            return v.isNull() ? QString() : QString::fromLatin1(v.toByteArray()).trimmed();
        };
        GrupoConta g;
        g.codigo = q.value(0).toString().trimmed();
        g.tipo1 = letra(1);
        g.tipo2 = letra(2);
        g.marca = q.value(3).toInt();
        g.valor = q.value(4).toDouble();
        g.fino = q.value(5).toDouble();
        g.bruto = q.value(6).toDouble();
        g.linhas = q.value(7).toInt();
        grupos << g;
    }
}
} // namespace

QList<GrupoConta> SomaLancamentosPorConta(const CondicaoSql &condicao, const QString &marca)
{
    const QString sql = SqlSomaLancamentosPorConta(condicao, marca);
    QSqlQuery q = prepararSoma(sql);
    for (const auto &p : condicao.parametros)
        q.bindValue(p.first, p.second);
    QList<GrupoConta> grupos;
    lerGrupos(q, sql, grupos);
    return grupos;
}

CondicaoSql CondicaoDeUmaConta(const CondicaoSql &condicao)
{
    CondicaoSql c{QStringLiteral("a.codigo = ") + ParametroContaDaSoma, condicao.parametros};
    if (!condicao.texto.isEmpty())
        c.texto += QStringLiteral(" and (") + condicao.texto + QLatin1Char(')');
    return c;
}

QList<GrupoConta> SomaLancamentosDasContas(const QStringList &codigos, const CondicaoSql &condicao,
                                           const QString &marca)
{
    // One indexed read per account: a long IN list makes Firebird merge a bitmap per code,
    // several times slower than the separate reads.
    QStringList unicos = codigos;
    unicos.removeDuplicates(); // each account summed once
    const CondicaoSql umaConta = CondicaoDeUmaConta(condicao);
    const QString sql = SqlSomaLancamentosPorConta(umaConta, marca);
    QList<GrupoConta> grupos;
    if (unicos.isEmpty())
        return grupos;
    QSqlQuery q = prepararSoma(sql);
    for (const QString &codigo : unicos) {
        for (const auto &p : umaConta.parametros)
            q.bindValue(p.first, p.second);
        q.bindValue(ParametroContaDaSoma, codigo);
        lerGrupos(q, sql, grupos);
    }
    return grupos;
}
