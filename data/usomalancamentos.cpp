#include "data/usomalancamentos.h"

#include "data/databaseerror.h"
#include "data/leituradireta.h"
#include "data/udm.h"
#include "data/utotaislancamentos.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

QString SqlSomaLancamentos(const QString &condicao)
{
    // OCTETS: grouped and compared as stored bytes, not by the collation.
    return QStringLiteral("select cast(a.tipo1 as varchar(1) character set octets) as t1, "
                          "cast(a.tipo4 as varchar(1) character set octets) as t4, "
                          "coalesce(sum(a.valor), 0), coalesce(sum(a.fino), 0), "
                          "coalesce(sum(a.bruto), 0), count(*) from conta a") +
           (condicao.isEmpty() ? QString() : QStringLiteral(" where ") + condicao) +
           QStringLiteral(" group by 1, 2");
}

QList<GrupoLancamentos> SomaLancamentos(const CondicaoSql &condicao)
{
    const QString sql = SqlSomaLancamentos(condicao.texto);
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
// Each character as the account code's collation compares it: the first character of its
// class, as the database groups the characters of its character set. Read once.
struct ClassesDaColacao {
    QHash<char16_t, char16_t> classe;
    char16_t espaco = u' ';
    char16_t ascii[128] = {}; // the same for the first 128, looked up at once
};

const ClassesDaColacao &classesDaColacao()
{
    static std::optional<ClassesDaColacao> classes;
    if (classes)
        return *classes;
    // Every byte of the column's character set but the ones WIN1252 leaves undefined, which
    // would not reach the connection's character set.
    const QString sql = QStringLiteral(
        "with recursive n (i) as (select 1 from rdb$database union all select i + 1 from n "
        "where i < 255), c (i, ch) as (select i, cast(cast(ascii_char(i) as varchar(1) "
        "character set octets) as type of column CONTA.CODIGO) from n where i not in (129, "
        "141, 143, 144, 157)) select c.ch, (select first 1 d.ch from c d where d.ch = c.ch "
        "order by d.i) from c");
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DatabaseError::fromSqlError(q.lastError(), sql);
    ClassesDaColacao lidas;
    while (q.next()) {
        const QString ch = q.value(0).toString(), primeiro = q.value(1).toString();
        if (ch.size() == 1 && primeiro.size() == 1 && ch != primeiro)
            lidas.classe.insert(ch.at(0).unicode(), primeiro.at(0).unicode());
    }
    lidas.espaco = lidas.classe.value(u' ', u' ');
    for (char16_t c = 0; c < 128; ++c)
        lidas.ascii[c] = lidas.classe.value(c, c);
    classes = std::move(lidas);
    return *classes;
}
} // namespace

namespace
{
// Appends to `chave` the key of a text given in UTF-8 (ChaveDaColacao's, in UTF-8): an
// account code is digits and letters, looked up in place.
void acrescentarChaveDaColacao(QByteArrayView utf8, std::string &chave)
{
    const ClassesDaColacao &c = classesDaColacao();
    const size_t inicio = chave.size();
    size_t fim = inicio;
    for (const char b : utf8) {
        const char16_t ch = uchar(b) < 0x80 ? c.ascii[uchar(b)] : char16_t(0x80);
        if (ch >= 0x80) {
            // Letters of the rest of the character set: through the whole text.
            chave.resize(inicio);
            chave += ChaveDaColacao(QString::fromUtf8(utf8.data(), utf8.size())).toStdString();
            return;
        }
        chave += char(ch);
        if (ch != c.espaco)
            fim = chave.size();
    }
    chave.resize(fim);
}
} // namespace

QString ChaveDaColacao(const QString &texto)
{
    const ClassesDaColacao &c = classesDaColacao();
    QString chave(texto.size(), Qt::Uninitialized);
    qsizetype fim = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t ch = c.classe.value(texto.at(i).unicode(), texto.at(i).unicode());
        chave[i] = QChar(ch);
        // Blanks at the end do not count: a shorter text compares as padded with them.
        if (ch != c.espaco)
            fim = i + 1;
    }
    chave.truncate(fim);
    return chave;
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

// A grouped column of the stored read and its null of the same type (for the marker row);
// `colacao`: a text grouped by the collation (the account code), as the check and the
// plain sums group it, where the others are compared as stored bytes.
struct ColunaGrupo {
    QString expressao;
    QString nulo;
    bool colacao = false;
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

// Which branches of the stored read the statement groups; the others send their rows one
// by one for the program to add up. On this engine a sorted row costs about as much as a
// row sent, so a grouping that merges few rows (an account's saldo rows or postings, by
// account) costs more than it saves; the deltas may be many to a group.
struct FormaRamos {
    bool saldo = true, delta = true, lancamentos = true;
};
const FormaRamos TudoAgrupado;
const FormaRamos PorContaSolto{false, true, false};

// A summed column of the stored read: VALOR, FINO or BRUTO of the rows that meet `so` (an
// SQL condition over the row, alias a; empty: every row). The line count always comes last.
struct SomaLida {
    QString coluna;
    QString so;
};
const QList<SomaLida> SomasInteiras{{QStringLiteral("valor"), {}},
                                    {QStringLiteral("fino"), {}},
                                    {QStringLiteral("bruto"), {}}};
constexpr int MaximoDeSomas = 4;

// Postings from `de` to `ate` (exclusive) that a split read takes with its tag (see
// RamosLeitura).
struct IntervaloMarcado {
    QDate de, ate;
    char marca = '1';
};

// Which branches of the stored read a statement takes. A previous balance read in two
// statements side by side: the saldo rows alone, and the rest, whose postings also give the
// few days of the period after it, each posting read once.
struct RamosLeitura {
    bool saldo = true;
    bool resto = true;
    // Not empty: the postings come from these intervals instead of the plan's, unsigned, with
    // their tag as one more grouped column ('0' on the deltas' rows).
    QList<IntervaloMarcado> marcados;
};
const RamosLeitura TodosOsRamos;

// A summed column as a row gives it.
QString valorLido(const SomaLida &s)
{
    const QString coluna = QStringLiteral("a.") + s.coluna;
    return s.so.isEmpty() ? coluna : QStringLiteral("iif(%1, %2, 0)").arg(s.so, coluna);
}

// The stored read: the saldo rows, the deltas and the postings the plan names (or those
// `quais` takes), each branch grouped as the plain sum groups them or not (FormaRamos), and
// a marker row (k = 1) that shows the saldo rows of the plan's stretch start were there in
// the statement's own snapshot. No grouping over the branches: the program adds up the groups
// that come more than once (lerTotais), without the sort of every row a GROUP BY over the
// union would make.
LeituraTotais leituraTotais(const QList<ColunaGrupo> &grupos, const FiltroTotais &filtro,
                            const PlanoTotais &plano, const FormaRamos &forma,
                            const QList<SomaLida> &lidas = SomasInteiras,
                            const RamosLeitura &quais = TodosOsRamos)
{
    LeituraTotais l;
    QStringList ramos;
    int n = 0;
    const bool marcado = !quais.marcados.isEmpty();
    QStringList posicoes;
    for (int i = 0; i < grupos.size() + (marcado ? 1 : 0); ++i)
        posicoes << QString::number(i + 2);
    const auto ramo = [&](const QString &tabela, const QStringList &valores, QString onde,
                          const ParametrosSql &parametros, bool agrupar, char marca = '0') {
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
        if (marcado)
            colunas << Octetos.arg(QStringLiteral("'%1'").arg(QLatin1Char(marca)));
        for (const QString &v : valores)
            colunas << (agrupar ? QStringLiteral("sum(") + v + QLatin1Char(')') : v);
        ramos << QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                     QStringLiteral(" from ") + tabela + QStringLiteral(" a where ") + c.texto +
                     (agrupar && !posicoes.isEmpty()
                          ? QStringLiteral(" group by ") + posicoes.join(QStringLiteral(", "))
                          : QString());
        l.parametros += c.parametros;
    };
    const auto lancamentosComSinal = [&lidas](int sinal) {
        QStringList lancamentos;
        for (const SomaLida &s : lidas)
            lancamentos << (sinal < 0 ? QStringLiteral("-") : QString()) +
                               QStringLiteral("coalesce(") + valorLido(s) + QStringLiteral(", 0)");
        return lancamentos << QStringLiteral("cast(%1 as bigint)").arg(sinal);
    };
    QStringList somas;
    for (const SomaLida &s : lidas)
        somas << valorLido(s);
    somas << QStringLiteral("a.linhas");
    const auto datados = [&](const QDate &de, const QDate &ate, int sinal, char marca) {
        QString onde = QStringLiteral("a.idconta <> '0' and a.data >= :de");
        ParametrosSql p{{QStringLiteral(":de"), de}};
        if (ate.isValid()) {
            onde += QStringLiteral(" and a.data < :ate");
            p.append({QStringLiteral(":ate"), ate});
        }
        ramo(QStringLiteral("CONTA"), lancamentosComSinal(sinal), onde, p, forma.lancamentos,
             marca);
    };
    if (quais.saldo)
        ramo(QStringLiteral("TOTAIS_SALDO"), somas, QStringLiteral("a.ate = :saldo"),
             {{QStringLiteral(":saldo"), plano.saldo}}, forma.saldo);
    if (quais.resto) {
        ramo(QStringLiteral("TOTAIS_DELTA"), somas, QStringLiteral("a.mes < :saldo"),
             {{QStringLiteral(":saldo"), plano.saldo}}, forma.delta);
        // Merged from a later stretch start on, still owed to this one.
        ramo(QStringLiteral("TOTAIS_PARCIAL"), somas,
             QStringLiteral("a.mes < :saldo and a.ate > :saldo"),
             {{QStringLiteral(":saldo"), plano.saldo}}, forma.delta);
        if (marcado) {
            for (const IntervaloMarcado &i : quais.marcados)
                datados(i.de, i.ate, 1, i.marca);
        } else if (plano.de != plano.ate) {
            datados(plano.de, plano.ate, plano.sinal, '0');
        }
        if (plano.semData)
            ramo(QStringLiteral("CONTA"), lancamentosComSinal(plano.sinal),
                 QStringLiteral("a.idconta <> '0' and a.data is null"), {}, forma.lancamentos);
    }

    // Its first sum is the control row's version: two statements that saw the same one saw
    // the same saldo rows, as every fold or check step changes that row in its transaction.
    QStringList marca{QStringLiteral("1")};
    for (const ColunaGrupo &g : grupos)
        marca << g.nulo;
    if (marcado)
        marca << NuloLetra;
    marca << QStringLiteral("cast(c.rdb$record_version as double precision)");
    for (qsizetype i = 1; i < lidas.size(); ++i)
        marca << QStringLiteral("cast(0 as double precision)");
    ramos << QStringLiteral("select ") + marca.join(QStringLiteral(", ")) +
                 QStringLiteral(", cast(0 as bigint) from TOTAIS_TRECHO a join TOTAIS_CONTROLE c "
                                "on c.id = 1 where a.ate = :marca");
    l.parametros.append({QStringLiteral(":marca"), plano.saldo});
    l.sql = ramos.join(QStringLiteral(" union all "));
    return l;
}

// The reads at two cut-offs in one statement, so that both see one snapshot: each group
// tagged with its cut-off as one more grouped column after the others ('0' `ate`, '1'
// `desde`); the marker row of `desde` comes as k = 2.
LeituraTotais duasLeituras(const LeituraTotais &ate, const LeituraTotais &desde, int colunas,
                           int somas)
{
    const CondicaoSql outra = comSufixo({desde.sql, desde.parametros}, QStringLiteral("_desde"));
    QStringList nomes{QStringLiteral("k")};
    for (int c = 0; c < colunas; ++c)
        nomes << QStringLiteral("g%1").arg(c);
    for (int v = 0; v < somas; ++v)
        nomes << QStringLiteral("v%1").arg(v);
    nomes << QStringLiteral("n");
    const auto ramo = [&](const QString &sql, const char *k, const char *corte) {
        QStringList valores{QLatin1String(k)};
        for (int c = 0; c < colunas; ++c)
            valores << QStringLiteral("x.g%1").arg(c);
        valores << QLatin1String(corte);
        for (int v = 0; v < somas; ++v)
            valores << QStringLiteral("x.v%1").arg(v);
        valores << QStringLiteral("x.n");
        return QStringLiteral("select ") + valores.join(QStringLiteral(", ")) +
               QStringLiteral(" from (") + sql + QStringLiteral(") x (") +
               nomes.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    return {ramo(ate.sql, "x.k", "'0'") + QStringLiteral(" union all ") +
                ramo(outra.texto, "2 * x.k", "'1'"),
            ate.parametros + outra.parametros};
}


// A group of the stored read: its grouped columns as they came and its four sums.
struct GrupoTotais {
    // The grouped columns as their first row had them: bytes (UTF-8, or as stored for OCTETS),
    // null apart. Short: kept in place.
    std::array<std::string, 4> colunas;
    std::array<bool, 4> nulas = {};
    std::array<double, MaximoDeSomas> somas = {}; // in the order of the read's SomaLida
    qint64 linhas = 0;

    QString texto(int c) const
    {
        return nulas[size_t(c)] ? QString() : QString::fromStdString(colunas[size_t(c)]);
    }
};

// A letter of a stored group (OCTETS): its bytes as Latin-1, trimmed; null when null. The
// single letters are made once (tens of thousands of groups by account).
QString letra(const GrupoTotais &g, int c)
{
    if (g.nulas[size_t(c)])
        return {};
    const std::string &b = g.colunas[size_t(c)];
    if (b.size() == 1) {
        static const std::array<QString, 256> letras = [] {
            std::array<QString, 256> l;
            for (int i = 0; i < 256; ++i)
                l[size_t(i)] = QString(QChar(i)).trimmed();
            return l;
        }();
        return letras[uchar(b[0])];
    }
    return QString::fromLatin1(b.data(), qsizetype(b.size())).trimmed();
}

// The rows of the stored read through the driver, in the data module's transaction.
struct LinhasDoDriver {
    QSqlQuery q;
    bool proxima() { return q.next(); }
    bool nulo(int c) const { return q.isNull(c); }
    double real(int c) const { return q.value(c).toDouble(); }
    // The bytes a grouped column is compared by: as stored, or the text in UTF-8.
    QByteArray bytes(int c) const
    {
        const QVariant v = q.value(c);
        return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    }
};

// Adds up the rows of the stored read by their grouped columns (`grupos`, after the marker
// column; then the four sums), compared as they came: their bytes, null apart from empty; a
// column grouped by the collation by its key (ChaveDaColacao), so that the spellings of one
// code in the branches ('100' and '100 ', 'JOSÉ' and 'jose') make one group, as in the plain
// sum and the check. Tens of thousands of rows by account: nothing is allocated for a row of
// a group already seen. Answers the marker rows that came, their k or'ed.
template <typename Linhas>
int somarLinhas(Linhas &linhas, const QList<ColunaGrupo> &grupos, int somas,
                std::deque<GrupoTotais> &lidos, double *versao = nullptr)
{
    const int colunas = int(grupos.size());
    Q_ASSERT(somas <= MaximoDeSomas);
    Q_ASSERT(colunas <= int(std::tuple_size_v<decltype(GrupoTotais::colunas)>));
    int marcadas = 0;
    std::unordered_map<std::string, size_t> posicao;
    posicao.reserve(4096);
    std::string chave;
    while (linhas.proxima()) {
        if (const int k = int(linhas.real(0))) {
            marcadas |= k;
            if (versao)
                *versao = linhas.real(colunas + 1);
            continue;
        }
        chave.clear();
        for (int c = 0; c < colunas; ++c) {
            // Each column tagged and told with its length, so none runs into the next.
            if (linhas.nulo(c + 1)) {
                chave += '\1';
                continue;
            }
            const size_t inicio = chave.size();
            chave.append(3, '\0');
            chave[inicio] = '\2';
            const auto bytes = linhas.bytes(c + 1);
            if (grupos.at(c).colacao)
                acrescentarChaveDaColacao(bytes, chave);
            else
                chave.append(bytes.data(), size_t(bytes.size()));
            const size_t tamanho = chave.size() - inicio - 3;
            chave[inicio + 1] = char(tamanho & 0xff);
            chave[inicio + 2] = char(tamanho >> 8);
        }
        auto [onde, novo] = posicao.try_emplace(chave, lidos.size());
        if (novo) {
            GrupoTotais g;
            for (int c = 0; c < colunas; ++c) {
                g.nulas[size_t(c)] = linhas.nulo(c + 1);
                if (!g.nulas[size_t(c)]) {
                    const auto bytes = linhas.bytes(c + 1);
                    g.colunas[size_t(c)].assign(bytes.data(), size_t(bytes.size()));
                }
            }
            lidos.push_back(std::move(g));
        }
        GrupoTotais &g = lidos[onde->second];
        for (int v = 0; v < somas; ++v)
            g.somas[size_t(v)] += linhas.real(colunas + 1 + v);
        g.linhas += qint64(linhas.real(colunas + 1 + somas));
    }
    return marcadas;
}

// The stored read of `filtro` as the totals are kept now: its statement, the marker rows it
// must show (1 for `antes`, 2 for `desde`) and its grouped columns (with `desde`, the cut-off
// of each group is one more, by its bytes); nothing when the totals cannot answer.
struct LeituraPlanejada {
    LeituraTotais leitura;
    int marcas = 1;
    QList<ColunaGrupo> agrupadas;
};
std::optional<LeituraPlanejada> planejarLeitura(const QList<ColunaGrupo> &grupos,
                                                const FiltroTotais &filtro, const FormaRamos &forma,
                                                const QList<SomaLida> &somas = SomasInteiras)
{
    if (!filtro.usar || (filtro.desde.isValid() && !filtro.antes.isValid()))
        return std::nullopt;
    const PlanoTotais plano = PlanejarTotais(filtro.antes);
    if (!plano.possivel)
        return std::nullopt;
    LeituraPlanejada p{leituraTotais(grupos, filtro, plano, forma, somas), 1, grupos};
    if (filtro.desde.isValid()) {
        const PlanoTotais inicio = PlanejarTotais(filtro.desde);
        if (!inicio.possivel)
            return std::nullopt;
        p.leitura = duasLeituras(p.leitura, leituraTotais(grupos, filtro, inicio, forma, somas),
                                 int(grupos.size()), int(somas.size()));
        p.marcas = 3;
        p.agrupadas.append(ColunaGrupo{});
    }
    return p;
}

// Hands each group with postings to `ler`: groups whose postings all went away leave rows
// of no postings behind.
void entregarGrupos(const std::deque<GrupoTotais> &lidos,
                    const std::function<void(const GrupoTotais &)> &ler,
                    const std::function<void(qsizetype)> &reservar)
{
    reservar(qsizetype(lidos.size()));
    for (const GrupoTotais &g : lidos)
        if (g.linhas != 0)
            ler(g);
}

// Runs the stored read, handing each group with postings to `ler`, its rows from the
// branches added up; false when the totals could not answer (missing or being filled): the
// caller sums the plain way. A stretch start that went between the plan and the read (an
// old month's, once it leaves the months kept whole) makes the read planned again. Outside
// a save the read goes straight through the client library in a snapshot of its own
// (LeituraDireta); inside one, in the save's transaction, which sees what it wrote.
bool lerTotais(const QList<ColunaGrupo> &grupos, const FiltroTotais &filtro,
               const std::function<void(const GrupoTotais &)> &ler,
               const std::function<void(qsizetype)> &reservar,
               const FormaRamos &forma = TudoAgrupado,
               const QList<SomaLida> &somas = SomasInteiras)
{
    if (!filtro.usar || (filtro.desde.isValid() && !filtro.antes.isValid()))
        return false;
    // In the background: the read adds the deltas a fold would merge.
    DobrarTotaisSeDevido();
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        const std::optional<LeituraPlanejada> p = planejarLeitura(grupos, filtro, forma, somas);
        if (!p)
            return false;
        const LeituraTotais &l = p->leitura;
        // In blocks: tens of thousands of groups, never moved as they grow.
        std::deque<GrupoTotais> lidos;
        int marcadas = 0;
        if (DM->trans.isActive()) {
            LinhasDoDriver linhas{QSqlQuery(DM->Con)};
            linhas.q.setForwardOnly(true);
            if (!linhas.q.prepare(l.sql))
                throw DatabaseError::fromSqlError(linhas.q.lastError(), l.sql);
            for (const auto &par : l.parametros)
                linhas.q.bindValue(par.first, par.second);
            if (!linhas.q.exec())
                throw DatabaseError::fromSqlError(linhas.q.lastError(), l.sql);
            marcadas = somarLinhas(linhas, p->agrupadas, int(somas.size()), lidos);
        } else {
            LeituraDireta linhas(DM->Con, l.sql, l.parametros);
            marcadas = somarLinhas(linhas, p->agrupadas, int(somas.size()), lidos);
        }
        if (marcadas != p->marcas) {
            // Its stretch start went (the months kept whole moved): read them again.
            TrechosMudaram();
            continue;
        }
        entregarGrupos(lidos, ler, reservar);
        return true;
    }
    return false;
}

// A group of the callers' kind holding the sums of a stored group.
template <typename Grupo>
Grupo comSomas(const GrupoTotais &t)
{
    Grupo g;
    g.valor = t.somas[0];
    g.fino = t.somas[1];
    g.bruto = t.somas[2];
    g.linhas = int(t.linhas);
    return g;
}

} // namespace

namespace
{
// The grouped columns of the sums by TIPO1 and TIPO4.
QList<ColunaGrupo> colunasPorLetras()
{
    return {{Octetos.arg(QStringLiteral("a.tipo1")), NuloLetra},
            {Octetos.arg(QStringLiteral("a.tipo4")), NuloLetra}};
}

// A stored group by TIPO1 and TIPO4 (its first two columns) as the callers' group.
GrupoLancamentos grupoPorLetras(const GrupoTotais &t)
{
    GrupoLancamentos g = comSomas<GrupoLancamentos>(t);
    g.tipo1 = letra(t, 0);
    g.tipo4 = letra(t, 1);
    return g;
}

// Each stored group of a read by letters to the list of its cut-off.
std::function<void(const GrupoTotais &)> separarCortes(const FiltroTotais &filtro,
                                                       QList<GrupoLancamentos> &antes,
                                                       QList<GrupoLancamentos> &desde)
{
    return [&antes, &desde, doisCortes = filtro.desde.isValid()](const GrupoTotais &t) {
        // Through the driver the tag comes padded ("1   ").
        (doisCortes && t.texto(2).trimmed() == QLatin1String("1") ? desde : antes)
            << grupoPorLetras(t);
    };
}

// The groups at the cut-offs of `filtro` (those at `desde` apart), from the stored totals;
// false when they cannot answer.
bool gruposNosCortes(const FiltroTotais &filtro, QList<GrupoLancamentos> &antes,
                     QList<GrupoLancamentos> &desde)
{
    return lerTotais(colunasPorLetras(), filtro, separarCortes(filtro, antes, desde),
                     [&antes](qsizetype n) { antes.reserve(n); });
}

// Adds `d` times `sinal` to the group of its letters in `r`.
void acumular(QList<GrupoLancamentos> &r, const GrupoLancamentos &d, int sinal)
{
    const auto igual = [&d](const GrupoLancamentos &g) {
        return g.tipo1 == d.tipo1 && g.tipo1.isNull() == d.tipo1.isNull() && g.tipo4 == d.tipo4 &&
               g.tipo4.isNull() == d.tipo4.isNull();
    };
    auto it = std::find_if(r.begin(), r.end(), igual);
    if (it == r.end())
        it = r.insert(r.end(), GrupoLancamentos{d.tipo1, d.tipo4});
    it->valor += sinal * d.valor;
    it->fino += sinal * d.fino;
    it->bruto += sinal * d.bruto;
    it->linhas += sinal * d.linhas;
}

void semLinhasFora(QList<GrupoLancamentos> &r)
{
    r.removeIf([](const GrupoLancamentos &g) { return g.linhas == 0; });
}

// The groups of `antes` less those of `desde`, key by key; keys left with no postings go.
QList<GrupoLancamentos> diferenca(const QList<GrupoLancamentos> &antes,
                                  const QList<GrupoLancamentos> &desde)
{
    QList<GrupoLancamentos> r = antes;
    for (const GrupoLancamentos &d : desde)
        acumular(r, d, -1);
    semLinhasFora(r);
    return r;
}

// Whether `p` is a few days of the same keys right after the previous balance `a`.
bool poucosDiasDepois(const FiltroTotais &a, const FiltroTotais &p)
{
    return p.periodoCurto && p.desde == a.antes && p.antes.isValid() && p.desde < p.antes &&
           a.chaves.texto == p.chaves.texto && a.chaves.parametros == p.chaves.parametros;
}

// The postings of the plan and those of the period from `inicio` to `fim` (exclusive), each
// day once, tagged '1' (the plan's), '2' (the period's) or '3' (both).
QList<IntervaloMarcado> intervalosMarcados(const PlanoTotais &plano, const QDate &inicio,
                                           const QDate &fim)
{
    const bool doPlano = plano.de != plano.ate;
    QList<QDate> pontos{inicio, fim};
    if (doPlano)
        pontos << plano.de << plano.ate;
    std::sort(pontos.begin(), pontos.end());
    pontos.erase(std::unique(pontos.begin(), pontos.end()), pontos.end());
    QList<IntervaloMarcado> r;
    for (qsizetype i = 0; i + 1 < pontos.size(); ++i) {
        const QDate de = pontos.at(i), ate = pontos.at(i + 1);
        const int m = (doPlano && de >= plano.de && ate <= plano.ate ? 1 : 0) |
                      (de >= inicio && ate <= fim ? 2 : 0);
        if (m == 0)
            continue;
        const char marca = char('0' + m);
        if (!r.isEmpty() && r.last().ate == de && r.last().marca == marca)
            r.last().ate = ate;
        else
            r.append({de, ate, marca});
    }
    return r;
}
} // namespace

QList<GrupoLancamentos> SomaLancamentos(const CondicaoLancamentos &condicao, CaminhoSoma *caminho)
{
    QList<GrupoLancamentos> antes, desde;
    const bool totais = gruposNosCortes(condicao.totais, antes, desde);
    if (caminho)
        *caminho = totais ? CaminhoSoma::Totais : CaminhoSoma::Simples;
    if (!totais)
        return SomaLancamentos(static_cast<const CondicaoSql &>(condicao));
    return condicao.totais.desde.isValid() ? diferenca(antes, desde) : antes;
}

namespace
{
// The path of two sums: the stored totals only when both read them.
CaminhoSoma ambos(CaminhoSoma a, CaminhoSoma b)
{
    return a == CaminhoSoma::Totais && b == CaminhoSoma::Totais ? CaminhoSoma::Totais
                                                                : CaminhoSoma::Simples;
}

// Whether the previous balance and the period can be read from the stored totals at the
// period's two ends in one read.
bool somaJunta(const FiltroTotais &a, const FiltroTotais &p)
{
    return a.usar && p.usar && p.desde.isValid() && a.antes == p.desde && !a.desde.isValid() &&
           a.chaves.texto == p.chaves.texto && a.chaves.parametros == p.chaves.parametros;
}
} // namespace

SomaPeriodo SomaLancamentosPeriodo(const CondicaoLancamentos &anterior,
                                   const CondicaoLancamentos &periodo, CaminhoSoma *caminho)
{
    const FiltroTotais &p = periodo.totais;
    SomaPeriodo s;
    QList<GrupoLancamentos> antes;
    if (somaJunta(anterior.totais, p) && gruposNosCortes(p, antes, s.anterior)) {
        if (caminho)
            *caminho = CaminhoSoma::Totais;
        s.periodo = diferenca(antes, s.anterior);
        return s;
    }
    CaminhoSoma c1 = CaminhoSoma::Simples, c2 = CaminhoSoma::Simples;
    s.anterior = SomaLancamentos(anterior, &c1);
    s.periodo = SomaLancamentos(periodo, &c2);
    if (caminho)
        *caminho = ambos(c1, c2);
    return s;
}

struct SomaPeriodoAoLado::Lidos {
    std::deque<GrupoTotais> grupos;
    int marcadas = 0;
    double versao = -1; // of the control row, as the statement saw it
};

SomaPeriodoAoLado::SomaPeriodoAoLado(const CondicaoLancamentos &anterior,
                                     const CondicaoLancamentos &periodo)
    : m_anterior(anterior), m_periodo(periodo)
{
    // Inside a save the sums read in its transaction, which sees what it wrote.
    if (DM->trans.isActive())
        return;
    m_soAnterior = !somaJunta(anterior.totais, periodo.totais);
    if (m_soAnterior && (!anterior.totais.usar || anterior.totais.desde.isValid()))
        return;
    DobrarTotaisSeDevido();
    if (m_soAnterior && lerEmDuas())
        return;
    const std::optional<LeituraPlanejada> p = planejarLeitura(
        colunasPorLetras(), m_soAnterior ? anterior.totais : periodo.totais, TudoAgrupado);
    if (!p)
        return;
    m_marcas = p->marcas;
    m_lidos = std::make_shared<Lidos>();
    m_leitura = LerAoLado({p->leitura.sql, p->leitura.parametros},
                          [lidos = m_lidos, agrupadas = p->agrupadas](LeituraDireta &l) {
                              lidos->marcadas = somarLinhas(l, agrupadas, int(SomasInteiras.size()),
                                                            lidos->grupos);
                          });
}

SomaPeriodoAoLado::~SomaPeriodoAoLado()
{
    for (std::future<void> *f : {&m_leitura, &m_leituraResto})
        if (f->valid())
            f->wait();
}

namespace
{
// Waits for a read beside; false when it failed: the caller reads again on the main
// connection, where a lasting fault is reported.
bool lida(std::future<void> &leitura)
{
    try {
        leitura.get();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
} // namespace

bool SomaPeriodoAoLado::lerEmDuas()
{
    const FiltroTotais &a = m_anterior.totais;
    const FiltroTotais &p = m_periodo.totais;
    // On a server each statement beside costs four round trips of its own: there the saldo
    // rows apart cost three more than summing the days on the main connection does.
    if (!DM->location().embedded() || !poucosDiasDepois(a, p))
        return false;
    const PlanoTotais plano = PlanejarTotais(a.antes);
    if (!plano.possivel || plano.semData || !plano.ate.isValid())
        return false;
    const QList<ColunaGrupo> letras = colunasPorLetras();
    const LeituraTotais saldo =
        leituraTotais(letras, a, plano, TudoAgrupado, SomasInteiras, RamosLeitura{true, false, {}});
    const LeituraTotais resto =
        leituraTotais(letras, a, plano, TudoAgrupado, SomasInteiras,
                      RamosLeitura{false, true, intervalosMarcados(plano, p.desde, p.antes)});
    const auto ler = [](const std::shared_ptr<Lidos> &lidos, const QList<ColunaGrupo> &grupos) {
        return [lidos, grupos](LeituraDireta &l) {
            lidos->marcadas =
                somarLinhas(l, grupos, int(SomasInteiras.size()), lidos->grupos, &lidos->versao);
        };
    };
    m_marcas = 1;
    m_sinal = plano.sinal;
    m_lidos = std::make_shared<Lidos>();
    m_resto = std::make_shared<Lidos>();
    m_leitura = LerAoLado({saldo.sql, saldo.parametros}, ler(m_lidos, letras));
    m_leituraResto =
        LerAoLado({resto.sql, resto.parametros},
                  ler(m_resto, letras + QList<ColunaGrupo>{ColunaGrupo{}}), ConexaoAoLado::Codigos);
    return true;
}

SomaPeriodo SomaPeriodoAoLado::resultadoEmDuas(CaminhoSoma *caminho)
{
    const bool saldoLido = lida(m_leitura);
    const bool lidas = lida(m_leituraResto) && saldoLido;
    const bool marcadas = lidas && m_lidos->marcadas == m_marcas && m_resto->marcadas == m_marcas;
    if (lidas && !marcadas)
        TrechosMudaram(); // its stretch start went: planned again below
    if (!marcadas || m_lidos->versao != m_resto->versao)
        return SomaLancamentosPeriodo(m_anterior, m_periodo, caminho);
    SomaPeriodo s;
    for (const GrupoTotais &t : m_lidos->grupos)
        acumular(s.anterior, grupoPorLetras(t), 1);
    for (const GrupoTotais &t : m_resto->grupos) {
        const GrupoLancamentos g = grupoPorLetras(t);
        const char marca = t.nulas[2] || t.colunas[2].empty() ? '0' : t.colunas[2][0];
        if (marca == '0')
            acumular(s.anterior, g, 1);
        if (marca == '1' || marca == '3')
            acumular(s.anterior, g, m_sinal);
        if (marca == '2' || marca == '3')
            acumular(s.periodo, g, 1);
    }
    semLinhasFora(s.anterior);
    semLinhasFora(s.periodo);
    // The period's postings were read as its plain sum reads them.
    if (caminho)
        *caminho = CaminhoSoma::Simples;
    return s;
}

bool SomaPeriodoAoLado::de(const CondicaoLancamentos &anterior,
                           const CondicaoLancamentos &periodo) const
{
    return anterior.texto == m_anterior.texto && anterior.parametros == m_anterior.parametros &&
           periodo.texto == m_periodo.texto && periodo.parametros == m_periodo.parametros;
}

SomaPeriodo SomaPeriodoAoLado::resultado(CaminhoSoma *caminho)
{
    if (m_leituraResto.valid())
        return resultadoEmDuas(caminho);
    if (!m_leitura.valid())
        return SomaLancamentosPeriodo(m_anterior, m_periodo, caminho);
    // The few days summed here while the previous balance is still read beside.
    SomaPeriodo s;
    CaminhoSoma doPeriodo = CaminhoSoma::Simples;
    if (m_soAnterior)
        s.periodo = SomaLancamentos(m_periodo, &doPeriodo);
    const bool lidos = lida(m_leitura);
    const bool respondeu = lidos && m_lidos->marcadas == m_marcas;
    if (lidos && !respondeu)
        TrechosMudaram(); // its stretch start went: planned again below
    if (m_soAnterior) {
        CaminhoSoma doAnterior = CaminhoSoma::Totais;
        if (respondeu) {
            QList<GrupoLancamentos> nenhum;
            entregarGrupos(m_lidos->grupos, separarCortes(m_anterior.totais, s.anterior, nenhum),
                           [&s](qsizetype n) { s.anterior.reserve(n); });
        } else {
            // The days summed above stand: only the previous balance is read again.
            s.anterior = SomaLancamentos(m_anterior, &doAnterior);
        }
        if (caminho)
            *caminho = ambos(doAnterior, doPeriodo);
        return s;
    }
    if (!respondeu)
        return SomaLancamentosPeriodo(m_anterior, m_periodo, caminho);
    QList<GrupoLancamentos> antes;
    entregarGrupos(m_lidos->grupos, separarCortes(m_periodo.totais, antes, s.anterior),
                   [&antes](qsizetype n) { antes.reserve(n); });
    s.periodo = diferenca(antes, s.anterior);
    if (caminho)
        *caminho = CaminhoSoma::Totais;
    return s;
}

namespace
{
QList<ColunaGrupo> colunasPorConta(PorTipo2 tipo2)
{
    return {{QStringLiteral("a.codigo || ''"), QStringLiteral("cast(null as varchar(12))"), true},
            {Octetos.arg(QStringLiteral("a.tipo1")), NuloLetra},
            {colunaTipo2(tipo2), NuloLetra}};
}
} // namespace

QList<GrupoConta> SomaLancamentosPorConta(const CondicaoLancamentos &condicao, CaminhoSoma *caminho,
                                          PorTipo2 tipo2)
{
    QList<GrupoConta> grupos;
    const auto ler = [&grupos](const GrupoTotais &t) {
        GrupoConta g = comSomas<GrupoConta>(t);
        g.codigo = t.texto(0).trimmed();
        g.tipo1 = letra(t, 1);
        g.tipo2 = letra(t, 2);
        grupos << g;
    };
    const bool totais =
        lerTotais(colunasPorConta(tipo2), condicao.totais, ler,
                  [&grupos](qsizetype n) { grupos.reserve(n); }, PorContaSolto);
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
    const LeituraTotais l =
        leituraTotais(colunasPorConta(tipo2), condicao.totais, plano, PorContaSolto);
    return {l.sql, l.parametros};
}

int SinalDosResumos(const QString &tipo1)
{
    if (tipo1.size() != 1)
        return 0;
    const QChar l = tipo1.at(0);
    return l == QLatin1Char('C') || l == QLatin1Char('c')   ? 1
           : l == QLatin1Char('D') || l == QLatin1Char('d') ? -1
                                                            : 0;
}

QList<SaldoConta> SaldosPorConta(const CondicaoLancamentos &condicao, CaminhoSoma *caminho)
{
    // SinalDosResumos in SQL, on the stored bytes: the collation would also take 'Ç' for 'C'.
    const QString letra = Octetos.arg(QStringLiteral("a.tipo1"));
    const QString credito = letra + QStringLiteral(" in (x'43', x'63')");
    const QString debito = letra + QStringLiteral(" in (x'44', x'64')");
    const QList<SomaLida> somas{{QStringLiteral("valor"), credito},
                                {QStringLiteral("valor"), debito},
                                {QStringLiteral("fino"), credito},
                                {QStringLiteral("fino"), debito}};
    QList<SaldoConta> saldos;
    const auto ler = [&saldos](const GrupoTotais &t) {
        saldos << SaldoConta{t.texto(0).trimmed(), t.somas[0], t.somas[1],
                             t.somas[2],           t.somas[3], int(t.linhas)};
    };
    // A client's saldo rows (a debit and a credit one at least) grouped into one: on a
    // network a row sent costs more than its sort. The postings since the stretch start go
    // one by one, as for the groups by letter: mostly one or two an account.
    const bool totais =
        lerTotais({colunasPorConta(PorTipo2::Nao).first()}, condicao.totais, ler,
                  [&saldos](qsizetype n) { saldos.reserve(n); }, FormaRamos{true, true, false},
                  somas);
    if (caminho)
        *caminho = totais ? CaminhoSoma::Totais : CaminhoSoma::Simples;
    if (totais)
        return saldos;
    // The groups by code and letter, folded by the code as the collation groups it (the
    // letter groups of one code may each spell it their way).
    QHash<QString, qsizetype> posicao;
    for (const GrupoConta &g : SomaLancamentosPorConta(static_cast<const CondicaoSql &>(condicao),
                                                       QString(), PorTipo2::Nao)) {
        // No code (null) stays apart from an empty one.
        const QString chave = g.codigo.isNull() ? QString() : QLatin1Char('.') + ChaveDaColacao(g.codigo);
        auto onde = posicao.constFind(chave);
        if (onde == posicao.cend()) {
            onde = posicao.insert(chave, saldos.size());
            saldos << SaldoConta{g.codigo};
        }
        SaldoConta &s = saldos[*onde];
        const int sinal = SinalDosResumos(g.tipo1);
        if (sinal > 0) {
            s.creditoValor += g.valor;
            s.creditoFino += g.fino;
        } else if (sinal < 0) {
            s.debitoValor += g.valor;
            s.debitoFino += g.fino;
        }
        s.linhas += g.linhas;
    }
    return saldos;
}
