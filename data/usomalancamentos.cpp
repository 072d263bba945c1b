#include "data/usomalancamentos.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/utotaislancamentos.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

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

namespace
{
const QString Octetos = QStringLiteral("cast(%1 as varchar(1) character set octets)");
const QString NuloLetra = QStringLiteral("cast(null as varchar(1) character set octets)");

QString colunaTipo2(PorTipo2 tipo2)
{
    return tipo2 == PorTipo2::Sim ? Octetos.arg(QStringLiteral("a.tipo2")) : NuloLetra;
}
} // namespace

QString SqlSomaLancamentosPorConta(const CondicaoSql &condicao, const QString &marca,
                                   PorTipo2 tipo2)
{
    // "codigo || ''" groups by sorting one natural scan: walking the code index instead
    // visits the whole ledger in index order, several times slower on a large ledger.
    return QStringLiteral("select c, t1, t2, m, coalesce(sum(valor), 0), coalesce(sum(fino), 0), "
                          "coalesce(sum(bruto), 0), count(*) from (select a.codigo || '' as c, "
                          "cast(a.tipo1 as varchar(1) character set octets) as t1, ") +
           colunaTipo2(tipo2) + QStringLiteral(" as t2, ") +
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

QList<GrupoConta> SomaLancamentosPorConta(const CondicaoSql &condicao, const QString &marca,
                                          PorTipo2 tipo2)
{
    const QString sql = SqlSomaLancamentosPorConta(condicao, marca, tipo2);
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

namespace
{

// A grouped column of the stored read and its null of the same type (for the marker row).
struct ColunaGrupo {
    QString expressao;
    QString nulo;
};

// The condition with its parameters renamed, so that it can appear in several branches of
// one statement.
CondicaoSql comSufixo(const CondicaoSql &c, const QString &sufixo)
{
    CondicaoSql r{c.texto, {}};
    QList<QPair<QString, QVariant>> nomes = c.parametros;
    std::sort(nomes.begin(), nomes.end(),
              [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    for (const auto &p : nomes) {
        r.texto.replace(QRegularExpression(QRegularExpression::escape(p.first) +
                                           QStringLiteral("(?![A-Za-z0-9_])")),
                        p.first + sufixo);
        r.parametros.append({p.first + sufixo, p.second});
    }
    return r;
}

struct LeituraTotais {
    QString sql;
    ParametrosSql parametros;
};

// The stored read: the saldo rows, the deltas and the postings the plan names, each grouped
// as the plain sum groups them, and a marker row (k = 1) that shows the saldo rows of the
// plan's stretch start were there in the statement's own snapshot.
LeituraTotais leituraTotais(const QList<ColunaGrupo> &grupos, const FiltroTotais &filtro,
                            const PlanoTotais &plano)
{
    LeituraTotais l;
    QStringList ramos;
    int n = 0;
    const auto ramo = [&](const QString &tabela, const QString &valores, QString onde,
                          const ParametrosSql &parametros) {
        const QString sufixo = QStringLiteral("_t%1").arg(++n);
        CondicaoSql c{onde, parametros};
        if (!filtro.chaves.isEmpty()) {
            c.texto += QStringLiteral(" and (") + filtro.chaves.texto + QLatin1Char(')');
            c.parametros += filtro.chaves.parametros;
        }
        c = comSufixo(c, sufixo);
        QStringList colunas{QStringLiteral("0")};
        for (const ColunaGrupo &g : grupos)
            colunas << g.expressao;
        ramos << QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                     QStringLiteral(", ") + valores + QStringLiteral(" from ") + tabela +
                     QStringLiteral(" a where ") + c.texto;
        l.parametros += c.parametros;
    };
    const QString somas = QStringLiteral("a.valor, a.fino, a.bruto, a.linhas");
    const QString sinal = plano.sinal < 0 ? QStringLiteral("-") : QString();
    const QString lancamentos = QStringLiteral("%1coalesce(a.valor, 0), %1coalesce(a.fino, 0), "
                                               "%1coalesce(a.bruto, 0), cast(%2 as bigint)")
                                    .arg(sinal)
                                    .arg(plano.sinal);
    ramo(QStringLiteral("TOTAIS_SALDO"), somas, QStringLiteral("a.ate = :saldo"),
         {{QStringLiteral(":saldo"), plano.saldo}});
    ramo(QStringLiteral("TOTAIS_DELTA"), somas, QStringLiteral("a.mes < :saldo"),
         {{QStringLiteral(":saldo"), plano.saldo}});
    if (plano.de != plano.ate) {
        QString onde = QStringLiteral("a.idconta <> '0' and a.data >= :de");
        ParametrosSql p{{QStringLiteral(":de"), plano.de}};
        if (plano.ate.isValid()) {
            onde += QStringLiteral(" and a.data < :ate");
            p.append({QStringLiteral(":ate"), plano.ate});
        }
        ramo(QStringLiteral("CONTA"), lancamentos, onde, p);
    }
    if (plano.semData)
        ramo(QStringLiteral("CONTA"), lancamentos,
             QStringLiteral("a.idconta <> '0' and a.data is null"), {});

    QStringList marca{QStringLiteral("1")};
    for (const ColunaGrupo &g : grupos)
        marca << g.nulo;
    ramos << QStringLiteral("select ") + marca.join(QStringLiteral(", ")) +
                 QStringLiteral(", cast(0 as double precision), cast(0 as double precision), "
                                "cast(0 as double precision), cast(0 as bigint) from "
                                "TOTAIS_TRECHO a join TOTAIS_CONTROLE c on c.id = 1 where "
                                "a.ate = :marca");
    l.parametros.append({QStringLiteral(":marca"), plano.saldo});

    QStringList nomes{QStringLiteral("k")}, posicoes{QStringLiteral("1")};
    for (int i = 0; i < grupos.size(); ++i) {
        nomes << QStringLiteral("g%1").arg(i);
        posicoes << QString::number(i + 2);
    }
    nomes << QStringLiteral("v") << QStringLiteral("f") << QStringLiteral("b")
          << QStringLiteral("n");
    l.sql = QStringLiteral("select ") + nomes.mid(0, grupos.size() + 1).join(QStringLiteral(", ")) +
            QStringLiteral(", coalesce(sum(v), 0), coalesce(sum(f), 0), coalesce(sum(b), 0), "
                           "coalesce(sum(n), 0) from (") +
            ramos.join(QStringLiteral(" union all ")) + QStringLiteral(") x (") +
            nomes.join(QStringLiteral(", ")) + QStringLiteral(") group by ") +
            posicoes.join(QStringLiteral(", "));
    return l;
}

QString letra(const QVariant &v)
{
    return v.isNull() ? QString() : QString::fromLatin1(v.toByteArray()).trimmed();
}

// Runs the stored read, handing each group with postings to `ler` (its grouped columns from
// 1, then the four sums); false when the totals could not answer (missing or being filled):
// the caller drops what it read and sums the plain way. A stretch start that went between
// the plan and the read (an old month's, once it leaves the months kept whole) makes the
// caller drop what it read (`descartar`) and the read planned again. The rows are read
// straight from the query: a copy of each row's record costs more than the statement on the
// all-accounts sums.
bool lerTotais(const QList<ColunaGrupo> &grupos, const FiltroTotais &filtro,
               const std::function<void(const QSqlQuery &)> &ler,
               const std::function<void()> &descartar)
{
    if (!filtro.usar)
        return false;
    // In the background: the read adds the deltas a fold would merge.
    DobrarTotaisSeDevido();
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        const PlanoTotais plano = PlanejarTotais(filtro.antes);
        if (!plano.possivel)
            return false;
        const LeituraTotais l = leituraTotais(grupos, filtro, plano);
        QSqlQuery q(DM->Con);
        q.setForwardOnly(true);
        if (!q.prepare(l.sql))
            throw DatabaseError::fromSqlError(q.lastError(), l.sql);
        for (const auto &p : l.parametros)
            q.bindValue(p.first, p.second);
        if (!q.exec())
            throw DatabaseError::fromSqlError(q.lastError(), l.sql);
        bool marcada = false;
        const int colunaLinhas = int(grupos.size()) + 4;
        while (q.next()) {
            if (q.value(0).toInt() == 1) {
                marcada = true;
                continue;
            }
            // Groups whose postings all went away leave rows of no postings behind.
            if (q.value(colunaLinhas).toLongLong() != 0)
                ler(q);
        }
        if (marcada)
            return true;
        descartar();
    }
    return false;
}

} // namespace

QList<GrupoLancamentos> SomaLancamentos(const CondicaoLancamentos &condicao, CaminhoSoma *caminho)
{
    QList<GrupoLancamentos> grupos;
    const bool totais = lerTotais({{Octetos.arg(QStringLiteral("a.tipo1")), NuloLetra},
                                   {Octetos.arg(QStringLiteral("a.tipo4")), NuloLetra}},
                                  condicao.totais, [&grupos](const QSqlQuery &q) {
                                      GrupoLancamentos g;
                                      g.tipo1 = letra(q.value(1));
                                      g.tipo4 = letra(q.value(2));
                                      g.valor = q.value(3).toDouble();
                                      g.fino = q.value(4).toDouble();
                                      g.bruto = q.value(5).toDouble();
                                      g.linhas = int(q.value(6).toLongLong());
                                      grupos << g;
                                  },
                                  [&grupos] { grupos.clear(); });
    if (caminho)
        *caminho = totais ? CaminhoSoma::Totais : CaminhoSoma::Simples;
    if (!totais)
        return SomaLancamentos(static_cast<const CondicaoSql &>(condicao));
    return grupos;
}

namespace
{
QList<ColunaGrupo> colunasPorConta(PorTipo2 tipo2)
{
    return {{QStringLiteral("a.codigo || ''"), QStringLiteral("cast(null as varchar(12))")},
            {Octetos.arg(QStringLiteral("a.tipo1")), NuloLetra},
            {colunaTipo2(tipo2), NuloLetra}};
}
} // namespace

QList<GrupoConta> SomaLancamentosPorConta(const CondicaoLancamentos &condicao, CaminhoSoma *caminho,
                                          PorTipo2 tipo2)
{
    QList<GrupoConta> grupos;
    const auto ler = [&grupos](const QSqlQuery &q) {
        GrupoConta g;
        g.codigo = q.value(1).toString().trimmed();
        g.tipo1 = letra(q.value(2));
        g.tipo2 = letra(q.value(3));
        g.valor = q.value(4).toDouble();
        g.fino = q.value(5).toDouble();
        g.bruto = q.value(6).toDouble();
        g.linhas = int(q.value(7).toLongLong());
        grupos << g;
    };
    const bool totais =
        lerTotais(colunasPorConta(tipo2), condicao.totais, ler, [&grupos] { grupos.clear(); });
    if (caminho)
        *caminho = totais ? CaminhoSoma::Totais : CaminhoSoma::Simples;
    if (!totais)
        return SomaLancamentosPorConta(static_cast<const CondicaoSql &>(condicao), QString(),
                                       tipo2);
    return grupos;
}

CondicaoSql SqlTotaisPorConta(const CondicaoLancamentos &condicao, PorTipo2 tipo2)
{
    if (!condicao.totais.usar)
        return {};
    const PlanoTotais plano = PlanejarTotais(condicao.totais.antes);
    if (!plano.possivel)
        return {};
    const LeituraTotais l = leituraTotais(colunasPorConta(tipo2), condicao.totais, plano);
    return {l.sql, l.parametros};
}
