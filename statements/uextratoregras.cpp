/*
 * Counts postings by their TIPO1 and TIPO4 letters, sums credits, debits and running balances, and
 * builds the SQL that reads a statement's rows and its stored totals. SaldoCorrente walks rows one
 * at a time, TotaisDosGrupos reaches the same totals from grouped sums, and SubtotaisRelatorio
 * repeats the walk for the report. All three share ContaNoSaldo and TipoConta, and the first two
 * share somar. A small regex reader (noTopo, partes, LerPartes) splits a plain select into its
 * columns and left joins. ConsultaOrdenadaPorChaves, NomeDaPessoaDoSelect and SelectDiaPorIds use
 * that reader and give empty or none when the base select is not that plain. The remaining
 * functions hold the title-click sort cycle, the locate filters and the report's total variables.
 */
#include "statements/uextratoregras.h"

#include "data/ufuncoes.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <optional>

bool ContaNoSaldo(const QString &tipo4, RegraTipo4 regra)
{
    // The comparisons are case-sensitive, so "c" never counts. Under VazioComoC a value of only
    // blanks is trimmed to empty and counts as 'C'; under SomenteC the same value does not count.
    switch (regra) {
    case RegraTipo4::VazioComoC:
        return tipo4.trimmed().isEmpty() || tipo4 == QLatin1String("C");
    case RegraTipo4::SomenteC:
        return tipo4 == QLatin1String("C");
    case RegraTipo4::Todas:
        return true;
    }
    // Reached only for a value outside the three enumerators; such a rule counts no row.
    return false;
}

bool EhCredito(const QString &tipo1)
{
    // This is an exact match, so "c" or "C " is not a credit.
    return tipo1 == QLatin1String("C");
}

bool TipoConta(const QString &tipo1)
{
    // Only an exact "C" or "D" takes part in the sums; empty or any other text is left out by
    // somar.
    return tipo1 == QLatin1String("C") || tipo1 == QLatin1String("D");
}

SaldoCorrente::SaldoCorrente(RegraTipo4 regra, ConvencaoSinal sinal) : m_regra(regra), m_sinal(sinal)
{
}

void SaldoCorrente::iniciar(double anteriorR, double anteriorO)
{
    // Clearing the totals, including the line count, lets one SaldoCorrente be reused; iniciar
    // must come before the first linha of each walk.
    m_totais = TotaisExtrato{};
    m_totais.anteriorR = anteriorR;
    m_totais.anteriorO = anteriorO;
    // The running balances start at the previous balance: with anteriorR 100, a first credit of 30
    // leaves subtotalR at 130.
    m_subtotalR = anteriorR;
    m_subtotalO = anteriorO;
}

namespace
{
// Adds one row (or a group of rows of the same letters) to the totals; answers the change
// of the balance.
std::pair<double, double> somar(TotaisExtrato &t, const QString &tipo1, double valor, double fino,
                                ConvencaoSinal sinal)
{
    // A letter that is neither is listed and left out, as the previous balance leaves it.
    if (!TipoConta(tipo1))
        return {0.0, 0.0};
    const bool credito = EhCredito(tipo1);
    // With ComSinal the amount is added to the balance as it stands. A debit stored as -50 is
    // subtracted from debitoR, so debitoR grows by 50 and keeps holding a positive sum.
    if (sinal == ConvencaoSinal::ComSinal) {
        if (credito) {
            t.creditoR += valor;
            t.creditoO += fino;
        } else {
            t.debitoR -= valor;
            t.debitoO -= fino;
        }
        return {valor, fino};
    }
    // With SemSinal the amounts are positive, and a credit adds both to the credits and to the
    // balance.
    if (credito) {
        t.creditoR += valor;
        t.creditoO += fino;
        return {valor, fino};
    }
    // A debit adds its positive amount to the debits but lowers the balance: valor 50 raises
    // debitoR by 50 and returns -50.
    t.debitoR += valor;
    t.debitoO += fino;
    return {-valor, -fino};
}
} // namespace

void SaldoCorrente::linha(const QString &tipo1, const QString &tipo4, double valor, double fino)
{
    // The line count grows for every row, even one that ContaNoSaldo or TipoConta leaves out, so
    // it counts the rows listed, not the rows summed.
    ++m_totais.linhas;
    if (!ContaNoSaldo(tipo4, m_regra))
        return;
    // A row that does not count yields {0, 0} here or returns early above, so its subtotal equals
    // the previous row's.
    const auto [r, o] = somar(m_totais, tipo1, valor, fino, m_sinal);
    m_subtotalR += r;
    m_subtotalO += o;
}

TotaisExtrato TotaisDosGrupos(const QList<GrupoLancamentos> &grupos, double anteriorR,
                              double anteriorO, RegraTipo4 regra, ConvencaoSinal sinal)
{
    // No running subtotal is kept here. somar only adds and negates, so one call with a group's
    // summed valor and fino gives the same credits and debits as one call per row of that group.
    TotaisExtrato t;
    t.anteriorR = anteriorR;
    t.anteriorO = anteriorO;
    for (const GrupoLancamentos &g : grupos) {
        // Rows are counted whatever the rule, in step with SaldoCorrente::linha.
        t.linhas += g.linhas;
        if (ContaNoSaldo(g.tipo4, regra))
            somar(t, g.tipo1, g.valor, g.fino, sinal);
    }
    return t;
}

double MediaFino(const SomaValores &ouro)
{
    // Zero or negative values give 0 instead of a division: fino 75 over bruto 100 gives 0.75.
    return ouro.fino > 0 && ouro.bruto > 0 ? ouro.fino / ouro.bruto : 0.0;
}

QString Tipo1DaEscolha(int indice)
{
    // Index 0 and any out-of-range index give an empty string, which CondicaoExtrato's letra check
    // turns into no condition.
    return indice == 1 ? QStringLiteral("C") : indice == 2 ? QStringLiteral("D") : QString();
}

QString Tipo2DaEscolha(int indice)
{
    return indice == 1 ? QStringLiteral("R") : indice == 2 ? QStringLiteral("O") : QString();
}

namespace
{
// The one-letter kinds are the form's own constants; anything else is left out.
bool letra(const QString &s)
{
    // Only a single ASCII letter qualifies. These four letters are pasted into the SQL text
    // unbound, so any other value, empty included, adds no condition.
    return s.size() == 1 && s.at(0).isLetter() && s.at(0).unicode() < 128;
}
} // namespace

CondicaoLancamentos CondicaoExtrato(const FiltroExtrato &f, Periodo periodo)
{
    CondicaoLancamentos c;
    // The text starts by leaving out the posting with id '0', so every later condition can be
    // appended with " and ".
    c.texto = QStringLiteral("a.idconta <> '0'");
    QStringList chaves;
    if (letra(f.tipoConta))
        chaves << QStringLiteral("a.tipo3 = '%1'").arg(f.tipoConta);
    if (letra(f.tipo1))
        chaves << QStringLiteral("a.tipo1 = '%1'").arg(f.tipo1);
    if (letra(f.tipo2))
        chaves << QStringLiteral("a.tipo2 = '%1'").arg(f.tipo2);
    // The collation would take 'c' for 'C'; the stored letter must be exact.
    if (letra(f.tipo4))
        chaves << QStringLiteral("a.tipo4 collate WIN1252 = '%1'").arg(f.tipo4);
    // A blank code (per EstaVazio) means every account; a given code is trimmed before it is
    // bound.
    if (!EstaVazio(f.conta)) {
        chaves << QStringLiteral("a.codigo = :conta");
        c.parametros << qMakePair(QStringLiteral(":conta"), QVariant(f.conta.trimmed()));
    }
    if (!f.contasExcluidas.isEmpty()) {
        QStringList marcadores;
        // Each excluded code gets its own parameter: two codes give "a.codigo not in (:excluida0,
        // :excluida1)".
        for (int i = 0; i < f.contasExcluidas.size(); ++i) {
            const QString nome = QStringLiteral(":excluida") + QString::number(i);
            marcadores << nome;
            c.parametros << qMakePair(nome, QVariant(f.contasExcluidas.at(i).trimmed()));
        }
        chaves << QStringLiteral("a.codigo not in (") + marcadores.join(QStringLiteral(", ")) +
                      QLatin1Char(')');
    }
    // The keys are copied into the rows' text before the company is pushed onto the list. The rows
    // get the company at their very end, after the dates, while the totals' keys need it in their
    // own list and never take the dates.
    for (const QString &k : chaves)
        c.texto += QStringLiteral(" and ") + k;
    chaves << QStringLiteral("a.codempresa = :codempresa");
    // The totals' parameters are a copy of those bound so far (account and excluded accounts) plus
    // :codempresa; the date parameters added below are not part of them.
    c.totais.chaves = {chaves.join(QStringLiteral(" and ")),
                       c.parametros + ParametrosSql{{QStringLiteral(":codempresa"), f.codEmpresa}}};
    // The previous balance reads the rows strictly before the start. The stored totals are used
    // only when the start is valid, and they sum everything before that day.
    if (periodo == Periodo::Anterior) {
        c.texto += QStringLiteral(" and a.data < :inicio");
        c.parametros << qMakePair(QStringLiteral(":inicio"), QVariant(f.inicio));
        c.totais.usar = f.inicio.isValid();
        c.totais.antes = f.inicio;
    } else {
        // Each side of the period is added only when valid, so an invalid date leaves that side
        // open.
        if (f.inicio.isValid()) {
            c.texto += QStringLiteral(" and a.data >= :data1");
            c.parametros << qMakePair(QStringLiteral(":data1"), QVariant(f.inicio));
        }
        if (f.fim.isValid()) {
            c.texto += QStringLiteral(" and a.data <= :data2");
            c.parametros << qMakePair(QStringLiteral(":data2"), QVariant(f.fim));
        }
        // The stored totals at both ends of a period; a few days read fewer postings plainly.
        c.totais.usar = f.fim.isValid() && (!f.inicio.isValid() ||
                                            f.inicio.daysTo(f.fim) >= DiasPeriodoSomadoPelosTotais);
        // Only a period closed at both ends and shorter than the threshold is short; an open side
        // never is.
        c.totais.periodoCurto = !c.totais.usar && f.fim.isValid() && f.inicio.isValid();
        // The day after the end is used so that totals stored before that day include the end day
        // itself.
        c.totais.antes = f.fim.addDays(1);
        c.totais.desde = f.inicio;
    }
    // The company comes last in both branches, after the dates.
    c.texto += QStringLiteral(" and a.codempresa = :codempresa");
    c.parametros << qMakePair(QStringLiteral(":codempresa"), QVariant(f.codEmpresa));
    return c;
}

QString ClausulaOrdem(const QString &campo, const QString &direcao, const QStringList &colunas,
                      bool usaSubtotal)
{
    const QString dir = direcao.trimmed().toUpper();
    QString nome = campo.trimmed().toUpper();
    // Without running balances, or with any direction other than ASC or DESC, the date order is
    // returned whatever the field.
    if (!usaSubtotal || (dir != QLatin1String("ASC") && dir != QLatin1String("DESC")))
        return OrdemData;
    bool existe = false;
    // The field must be one of the query's own columns, compared case-insensitively; an unknown
    // field falls back to the date order.
    for (const QString &c : colunas)
        existe = existe || c.toUpper() == nome;
    // The name is pasted unbound into the SQL text, so only a plain upper-case identifier passes:
    // "A.DATA" or "DATA DESC" fall back to the date order.
    static const QRegularExpression identificador(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
    if (!existe || !identificador.match(nome).hasMatch())
        return OrdemData;
    // CREDITO and DEBITO both order by the stored amount column VALOR.
    if (nome == QLatin1String("CREDITO") || nome == QLatin1String("DEBITO"))
        nome = QStringLiteral("VALOR");
    // Other columns take the "a." prefix: field "data" and direction "asc" give "order by a.DATA
    // ASC".
    const bool semPrefixo = nome == QLatin1String("NOME") || nome == QLatin1String("USUARIO");
    return QStringLiteral("order by ") + (semPrefixo ? QString() : QStringLiteral("a.")) + nome +
           QLatin1Char(' ') + dir;
}

LeituraOrdem LeituraDaOrdem(const QString &ordem, const FiltroExtrato &filtro)
{
    // A title's date order leaves a day's postings in no order; they take the date order's
    // own, by their ids, so the running balances read the same whichever way it was asked.
    const bool datas = ordem == OrdemData ||
                       ordem.compare(QStringLiteral("order by a.DATA ASC"), Qt::CaseInsensitive) == 0;
    // Any other order is sent unchanged, with no run column and no tie-break.
    if (!datas)
        return {ordem, {}, {}};
    // With one account the order also starts with it: the account's index gives its dates.
    return {EstaVazio(filtro.conta) ? QStringLiteral("order by a.data asc")
                                    : QStringLiteral("order by a.codigo asc, a.data asc"),
            QStringLiteral("DATA"),
            {QStringLiteral("IDCONTA")}};
}

CondicaoSql ConsultaExtrato(const QString &sqlBase, const FiltroExtrato &filtro,
                            const QString &ordem)
{
    // The conditions of the period and their parameters are reused; only the text is wrapped:
    // base, then " where " and the conditions, then the order on its own line.
    CondicaoSql c = CondicaoExtrato(filtro, Periodo::DoPeriodo);
    c.texto = sqlBase + QStringLiteral("\n where ") + c.texto + QStringLiteral("\n ") + ordem;
    return c;
}

namespace
{
// The matches of `padrao` in `sql` outside strings, quoted names, comments and parentheses.
QList<QRegularExpressionMatch> noTopo(const QString &sql, const QRegularExpression &padrao)
{
    // topLevelStarts gives the positions outside strings, quoted names, comments and parentheses.
    // Only matches starting at such a position are kept, so a "from" inside a subselect is
    // ignored.
    const QSet<qsizetype> topo = ServerOrder::topLevelStarts(sql);
    QList<QRegularExpressionMatch> r;
    for (auto it = padrao.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (topo.contains(m.capturedStart()))
            r << m;
    }
    return r;
}

// The pieces of `texto` between its top-level matches of `padrao`.
QStringList partes(const QString &texto, const QRegularExpression &padrao)
{
    QStringList r;
    qsizetype inicio = 0;
    for (const QRegularExpressionMatch &m : noTopo(texto, padrao)) {
        // Each piece is trimmed; splitting "a.x, b.y as z" at commas gives "a.x" and "b.y as z".
        // The text after the last match always adds one more piece, so the list is never empty.
        r << texto.mid(inicio, m.capturedStart() - inicio).trimmed();
        inicio = m.capturedEnd();
    }
    r << texto.mid(inicio).trimmed();
    return r;
}

// A select over CONTA a read plainly: its result's columns (name in upper case ->
// expression) and its sources, "conta a" first, then each left join's text.
struct PartesSelect {
    // Each upper-case result column name maps to its expression text. fontes[0] is the FROM
    // source, then each left join's text without its "left join" words.
    QHash<QString, QString> expressoes;
    QStringList fontes;
};

std::optional<PartesSelect> LerPartes(const QString &sqlBase)
{
    static const QRegularExpression select(QStringLiteral("^\\s*select\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression from(QStringLiteral("\\bfrom\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression virgula(QStringLiteral(","));
    static const QRegularExpression juncao(
        QStringLiteral("\\bleft\\s+(?:outer\\s+)?join\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression apelido(
        QStringLiteral("^(.*?\\S)\\s+(?:as\\s+)?([A-Za-z_][A-Za-z0-9_$]*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression coluna(QStringLiteral("^[A-Za-z_]\\w*\\.([A-Za-z_]\\w*)$"));
    static const QRegularExpression tabela(QStringLiteral("^conta\\s+a$"),
                                           QRegularExpression::CaseInsensitiveOption);

    const QRegularExpressionMatch s = select.match(sqlBase);
    const QList<QRegularExpressionMatch> froms = noTopo(sqlBase, from);
    // The base must begin with select and have exactly one top-level from.
    if (!s.hasMatch() || froms.size() != 1)
        return std::nullopt;
    PartesSelect r;
    for (const QString &item :
         partes(sqlBase.mid(s.capturedEnd(), froms[0].capturedStart() - s.capturedEnd()), virgula)) {
        // "x.col" without an alias is keyed by its column name, and "expr as NAME" or "expr NAME"
        // by the alias. An item matching neither, such as "*" or a bare "valor", is skipped, so a
        // later lookup of it fails.
        if (const QRegularExpressionMatch c = coluna.match(item); c.hasMatch()) {
            r.expressoes.insert(c.captured(1).toUpper(), item);
        } else if (const QRegularExpressionMatch a = apelido.match(item); a.hasMatch()) {
            r.expressoes.insert(a.captured(2).toUpper(), a.captured(1));
        }
    }
    // The text after from is split at each top-level left (outer) join; an inner join or a where
    // stays inside a piece.
    r.fontes = partes(sqlBase.mid(froms[0].capturedEnd()), juncao);
    // The first source must be exactly "conta a", with any blanks between; anything else gives
    // none.
    if (!tabela.match(r.fontes.value(0)).hasMatch())
        return std::nullopt;
    return r;
}

const QRegularExpression &Juntada()
{
    // This captures the table and alias of a join piece such as "pessoas p on ..."; an alias
    // written with "as" does not match.
    static const QRegularExpression juntada(
        QStringLiteral("^([A-Za-z_]\\w*)\\s+([A-Za-z_]\\w*)\\s+on\\s"),
        QRegularExpression::CaseInsensitiveOption);
    return juntada;
}

// The aliases `texto` reads columns of, in upper case.
QSet<QString> ApelidosUsados(const QString &texto)
{
    // Every identifier followed by a dot counts: "p.nome || c.x" gives {P, C}.
    static const QRegularExpression usoDeApelido(QStringLiteral("\\b([A-Za-z_]\\w*)\\s*\\."));
    QSet<QString> r;
    for (auto it = usoDeApelido.globalMatch(texto); it.hasNext();)
        r.insert(it.next().captured(1).toUpper());
    return r;
}

// The select of the keys alone: each row's key and the key columns, from CONTA a and only
// the joins of `sqlBase` the key columns read; empty when `sqlBase` is not read so plainly.
QString SelectDasChaves(const QString &sqlBase, const QString &condicoes,
                        const QStringList &colunas)
{
    const std::optional<PartesSelect> partesBase = LerPartes(sqlBase);
    if (!partesBase)
        return {};
    const auto &[expressoes, fontes] = *partesBase;
    // CODEMPRESA and IDCONTA always lead the list, and the loop skips them so they are not
    // repeated.
    QStringList lista{QStringLiteral("a.codempresa as \"CODEMPRESA\""),
                      QStringLiteral("a.idconta as \"IDCONTA\"")};
    QString lidos;
    for (const QString &nome : colunas) {
        const QString n = nome.toUpper();
        if (n == QLatin1String("CODEMPRESA") || n == QLatin1String("IDCONTA"))
            continue;
        // A key column that the select does not expose plainly makes the result empty, and the
        // caller then reads the keys from the whole select.
        if (!expressoes.contains(n))
            return {};
        lista << expressoes.value(n) + QStringLiteral(" as \"%1\"").arg(n);
        lidos += expressoes.value(n) + QLatin1Char(' ');
    }
    // The joins the key columns read, and those their conditions read in turn.
    QString juncoes;
    // Only the aliases read by the key columns' expressions are needed. With keys DATA and NOME,
    // where NOME is p.nome, only the join with alias p is kept.
    const QSet<QString> precisos = ApelidosUsados(lidos);
    for (int i = 1; i < fontes.size(); ++i) {
        // A join piece not in "table alias on" form abandons the shortcut.
        const QRegularExpressionMatch j = Juntada().match(fontes.at(i));
        if (!j.hasMatch())
            return {};
        if (!precisos.contains(j.captured(2).toUpper()))
            continue;
        // A kept join may read only its own alias and CONTA's "a".
        for (const QString &usado : ApelidosUsados(fontes.at(i))) {
            if (usado != j.captured(2).toUpper() && usado != QLatin1String("A"))
                return {}; // a join over another join: read the whole select
        }
        juncoes += QStringLiteral("\nleft join ") + fontes.at(i);
    }
    // The conditions are pasted after where unchanged, so they must read CONTA through alias a.
    return QStringLiteral("select ") + lista.join(QStringLiteral(", ")) +
           QStringLiteral("\nfrom conta a") + juncoes + QStringLiteral("\nwhere ") + condicoes;
}
} // namespace

QString ConsultaOrdenadaPorChaves(const QString &sqlBase, const QString &condicoes,
                                  const QList<ServerOrder::Key> &chaves)
{
    static const QRegularExpression deConta(QStringLiteral("\\bfrom\\s+conta\\s+a\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = deConta.match(sqlBase);
    // At least one key is needed, and "from conta a" must occur exactly once anywhere in the text,
    // not only at the top level; a second match, even in a subselect, gives empty.
    if (chaves.isEmpty() || !m.hasMatch() || deConta.match(sqlBase, m.capturedEnd()).hasMatch())
        return {};
    QStringList ordem, colunas;
    for (const ServerOrder::Key &k : chaves) {
        colunas << k.column;
        // A text IDCONTA is ordered by length, then as text, so "9" comes before "10" as it would
        // as a number. Descending applies to both items.
        if (k.column.compare(QLatin1String("IDCONTA"), Qt::CaseInsensitive) == 0 &&
            FieldTypes::isText(k.type)) {
            const QString coluna = QStringLiteral("k.\"%1\"").arg(k.column);
            const QString direcao = k.descending ? QStringLiteral(" desc") : QString();
            ordem << QStringLiteral("char_length(%1)").arg(coluna) + direcao << coluna + direcao;
        } else {
            ordem << ServerOrder::orderItems({k}, QStringLiteral("k"));
        }
    }
    // The keys from CONTA and the joins they need; else from the whole select.
    QString linhas = SelectDasChaves(sqlBase, condicoes, colunas);
    if (linhas.isEmpty())
        linhas = sqlBase + QStringLiteral("\nwhere ") + condicoes;
    const QString chavesLinhas =
        QStringLiteral("select k.\"CODEMPRESA\", k.\"IDCONTA\" from (\n%1\n) k order by %2")
            .arg(linhas, ordem.join(QStringLiteral(", ")));
    // A left join keeps the sorted keys the driving stream, so the rows come in their order;
    // a posting gone since the keys were read is left out.
    QString sql = sqlBase;
    // Only that "from conta a" is replaced; the select list and the base's own joins stay, now
    // hung on the CONTA rows joined to the sorted keys.
    sql.replace(m.capturedStart(), m.capturedLength(),
                QStringLiteral("from (\n%1\n) s\nleft join conta a on a.codempresa = "
                               "s.\"CODEMPRESA\" and a.idconta = s.\"IDCONTA\"")
                    .arg(chavesLinhas));
    return sql + QStringLiteral("\nwhere a.idconta is not null");
}

std::optional<NomeDaPessoa> NomeDaPessoaDoSelect(const QString &sqlBase)
{
    const std::optional<PartesSelect> partesBase = LerPartes(sqlBase);
    // NOME must be a result column that LerPartes could read.
    if (!partesBase || !partesBase->expressoes.contains(QStringLiteral("NOME")))
        return std::nullopt;
    const QString expressao = partesBase->expressoes.value(QStringLiteral("NOME"));
    const QSet<QString> apelidos = ApelidosUsados(expressao);
    // The name must read exactly one alias, and that alias must not be CONTA's "a".
    if (apelidos.size() != 1 || apelidos.contains(QStringLiteral("A")))
        return std::nullopt;
    const QString apelido = *apelidos.begin();
    // Each side of an equality in lower case without blanks or parentheses, in one order.
    const auto igualdade = [](QString texto) {
        static const QRegularExpression fora(QStringLiteral("[\\s()]"));
        QStringList lados = texto.remove(fora).toLower().split(QLatin1Char('='));
        std::sort(lados.begin(), lados.end());
        return lados.join(QLatin1Char('='));
    };
    const QString p = apelido.toLower() + QLatin1Char('.');
    // The join must state exactly these two equalities, in any order and with either side first;
    // an extra or missing condition gives none.
    const QSet<QString> esperadas{igualdade(QStringLiteral("a.codempresa=") + p + "codempresa"),
                                  igualdade(QStringLiteral("a.codigo=") + p + "codpessoa")};
    static const QRegularExpression e(QStringLiteral("\\band\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
    // The first join with the name's alias decides; joins with other aliases are skipped, and no
    // such join gives none.
    for (const QString &fonte : partesBase->fontes.mid(1)) {
        const QRegularExpressionMatch j = Juntada().match(fonte);
        if (!j.hasMatch() || j.captured(2).toUpper() != apelido)
            continue;
        if (j.captured(1).compare(QLatin1String("PESSOAS"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        QSet<QString> condicoes;
        // The conditions are split at each "and" word, in any case; an "or" stays inside its part
        // and then fails the comparison.
        for (const QString &parte : fonte.mid(j.capturedEnd()).split(e))
            condicoes.insert(igualdade(parte));
        if (condicoes != esperadas)
            return std::nullopt;
        return NomeDaPessoa{expressao, apelido};
    }
    return std::nullopt;
}

QString SelectChavesPorPessoa(const QString &condicoes)
{
    // CONTA is read alone, without any of the base's joins, so the cost of reading the keys does
    // not depend on them.
    return QStringLiteral("select a.idconta as \"IDCONTA\", a.codigo as \"CODIGO\", a.data as "
                          "\"DATA\"\nfrom conta a\nwhere ") +
           condicoes;
}

QString SelectPosicoesDosNomes(const NomeDaPessoa &nome, const ServerOrder::Key &chave)
{
    // The NOME key takes chave's type, size and direction, so the ranking follows the server's
    // sort of that column.
    const ServerOrder::Key k{QStringLiteral("NOME"), chave.type, chave.size, chave.descending};
    // dense_rank gives equal names one position with no gaps: "Ana", "Ana", "Bia" get 1, 1, 2. The
    // persons' table takes the base's alias, so the name expression reads as it does in the base.
    return QStringLiteral("select r.\"CODPESSOA\", iif(r.\"NOME\" is null, 1, 0) as \"SEMNOME\", "
                          "dense_rank() over (order by %1) as \"POSICAO\"\nfrom (select "
                          "%2.codpessoa as \"CODPESSOA\", %3 as \"NOME\" from pessoas %2 where "
                          "%2.codempresa = %4) r")
        .arg(ServerOrder::orderItems({k}, QStringLiteral("r")).join(QStringLiteral(", ")),
             nome.apelido, nome.expressao, ParametroEmpresaDasChaves());
}

QString ParametroEmpresaDasChaves()
{
    return QStringLiteral(":empresachaves");
}

QString ParametroChave(int i)
{
    // ParametroChave(3) gives ":chave3", the name SelectLinhasPorChaves binds for the fourth key.
    return QStringLiteral(":chave") + QString::number(i);
}

QString SelectLinhasPorChaves(const QString &sqlBase, int chaves)
{
    QStringList lista, posicoes;
    // Two keys give "in (:chave0, :chave1)" and "order by decode(a.idconta, :chave0, 0, :chave1,
    // 1)", so rows come back in the order the keys were bound.
    for (int i = 0; i < chaves; ++i) {
        lista << ParametroChave(i);
        posicoes << ParametroChave(i) + QStringLiteral(", ") + QString::number(i);
    }
    return sqlBase + QStringLiteral("\nwhere a.codempresa = ") + ParametroEmpresaDasChaves() +
           QStringLiteral(" and a.idconta in (") + lista.join(QStringLiteral(", ")) +
           QStringLiteral(")\norder by decode(a.idconta, ") + posicoes.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

std::optional<QString> SelectDiaPorIds(const QString &sqlBase, const QString &condicoes)
{
    static const QRegularExpression deConta(QStringLiteral("\\bfrom\\s+conta\\s+a\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Exactly one top-level "from conta a" is required; one inside a subselect does not count.
    const QList<QRegularExpressionMatch> de = noTopo(sqlBase, deConta);
    if (de.size() != 1)
        return std::nullopt;
    // CONTA.IDCONTA: a text of 12.
    const ServerOrder::Key id{QStringLiteral("IDCONTA"), FieldType::String, 12, false};
    QString sql = sqlBase;
    // The source becomes only the day bound to :diaparte, sorted by id. The derived table is named
    // A, and since unquoted names ignore case, the base's "a." references still resolve. The
    // conditions must not carry dates of their own.
    sql.replace(
        de.first().capturedStart(), de.first().capturedLength(),
        QStringLiteral("FROM (select * from conta a\nwhere %1 and a.data = :diaparte\n"
                       "order by %2) A")
            .arg(condicoes,
                 ServerOrder::orderItems({id}, QStringLiteral("a")).join(QStringLiteral(", "))));
    return sql;
}

QString SelectProximoDia(const QString &condicoes)
{
    // min over no rows is null, so a DATA of null means no later posting.
    return QStringLiteral("select min(a.data) as \"DATA\" from conta a\nwhere ") + condicoes +
           QStringLiteral(" and a.data > :aposdia");
}

std::optional<ChaveLinha> NovaChaveLinha(int posicao, qint64 dia, bool semData, QByteArrayView id)
{
    // An id of up to 15 bytes fits the fixed array; the id is not terminated, and tamanho holds
    // its length.
    if (id.size() > ChaveLinha::TamanhoId)
        return std::nullopt;
    ChaveLinha c;
    c.posicao = posicao;
    c.dia = dia;
    c.semData = semData;
    c.tamanho = quint8(id.size());
    // Bytes past tamanho keep the zeros of the array's initialiser.
    std::copy(id.begin(), id.end(), c.id);
    return c;
}

void OrdenarChavesLinhas(std::vector<ChaveLinha> &chaves)
{
    std::sort(chaves.begin(), chaves.end(), [](const ChaveLinha &a, const ChaveLinha &b) {
        // Keys sort by name position, then undated rows first, then day, then id length, then id
        // bytes. "99" comes before "100" as a number would, and memcmp only ever compares ids of
        // equal length.
        if (a.posicao != b.posicao)
            return a.posicao < b.posicao;
        if (a.semData != b.semData)
            return a.semData;
        if (a.dia != b.dia)
            return a.dia < b.dia;
        if (a.tamanho != b.tamanho)
            return a.tamanho < b.tamanho;
        return std::memcmp(a.id, b.id, a.tamanho) < 0;
    });
}

bool CodigoContaValido(const QString &codigo)
{
    const QString c = codigo.trimmed();
    // The code is trimmed; an empty code or one over 12 characters is refused, and only ASCII 0 to
    // 9 are accepted.
    if (c.isEmpty() || c.size() > 12)
        return false;
    for (const QChar ch : c) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return true;
}

PassoOrdem ClicarTitulo(const EstadoOrdem &atual, const QString &campo, int coluna,
                        bool usaSubtotal)
{
    PassoOrdem p;
    // A different field, or the same field with no direction, starts the cycle again at ascending;
    // fields are compared case-insensitively.
    const bool mesmo = atual.campo.compare(campo, Qt::CaseInsensitive) == 0;
    if (!mesmo || atual.direcao.isEmpty()) {
        p.estado = {QStringLiteral("ASC"), campo, coluna};
        p.cor = CorTituloAsc;
        // With running balances the search runs again; without them the rows are sorted in memory
        // by the field's name.
        p.pesquisar = usaSubtotal;
        if (!usaSubtotal)
            p.camposMemoria = campo;
    } else if (atual.direcao == QLatin1String("ASC")) {
        p.estado = {QStringLiteral("DESC"), campo, coluna};
        p.cor = CorTituloDesc;
        p.pesquisar = usaSubtotal;
        // The descending in-memory order uses an index named "IDX_" plus the field, for example
        // "IDX_VALOR".
        if (!usaSubtotal)
            p.indiceMemoria = QStringLiteral("IDX_") + campo;
    } else {
        // The third click clears the direction, keeps the field and column, and always searches
        // again so the rows return to the date order.
        p.estado = {QString(), campo, coluna};
        p.cor = CorTituloNormal;
        p.pesquisar = true;
    }
    return p;
}

PassoOrdem ClicarTituloCaixa(const EstadoOrdem &atual, const QString &campo, int coluna)
{
    // The in-memory cycle (usaSubtotal false) is reused, and the search is then always switched
    // off.
    PassoOrdem p = ClicarTitulo(atual, campo, coluna, false);
    p.pesquisar = false;
    // On the third click the state becomes HISTORICO in column 0 with no direction, so a click on
    // another title then starts at ascending.
    if (p.estado.direcao.isEmpty())
        p.estado = {QString(), QStringLiteral("HISTORICO"), 0};
    return p;
}

QString FiltroLocalizarTexto(const QString &campo, const QString &texto)
{
    if (texto.isEmpty() || campo.isEmpty())
        return {};
    // Field "HISTORICO" and text "abc" give HISTORICO = '*abc*', quoted by QuotedStr; an empty
    // field or text gives no filter.
    return campo + QStringLiteral(" = ") + QuotedStr(QLatin1Char('*') + texto + QLatin1Char('*'));
}

QString FiltroLocalizarData(const QString &campo, const QString &textoData)
{
    QString digitos;
    // Separators are dropped, so "dd/mm/yyyy" and 8 bare digits read alike; any count of digits
    // other than 8 gives no filter.
    for (const QChar ch : textoData) {
        if (ch.isDigit())
            digitos += ch;
    }
    if (digitos.size() != 8 || campo.isEmpty())
        return {};
    const QDate d = QDate::fromString(digitos, QStringLiteral("ddMMyyyy"));
    // Digits that form no real date, such as day 32, give no filter.
    if (!d.isValid())
        return {};
    // The date is written in ISO form between '*' marks.
    return campo + QStringLiteral(" = ") +
           QuotedStr(QLatin1Char('*') + d.toString(Qt::ISODate) + QLatin1Char('*'));
}

QList<SubtotalLinha> SubtotaisRelatorio(const QList<LinhaExtrato> &linhas, double anteriorR,
                                        double anteriorO, RegraTipo4 regra)
{
    QList<SubtotalLinha> r;
    r.reserve(linhas.size());
    // Amounts are always taken as positive, with the sign coming from TIPO1 alone; this walk has
    // no ComSinal convention.
    double real = anteriorR, fino = anteriorO;
    for (const LinhaExtrato &l : linhas) {
        SubtotalLinha s;
        const int sinal = l.tipo1 == QLatin1String("C") ? 1 : l.tipo1 == QLatin1String("D") ? -1 : 0;
        if (sinal != 0 && ContaNoSaldo(l.tipo4, regra)) {
            real += sinal * l.valor;
            fino += sinal * l.fino;
            // A row that does not count keeps the default sub-total (conta false), and the balance
            // carries on to the next counted row. From anteriorR 100, rows C 30, X 5 and D 20 give
            // 130, nothing, then 110.
            s = {true, real, fino};
        }
        r << s;
    }
    return r;
}

bool NomeIgual(const QString &nome, const char *variavel)
{
    // variavel must be a null-terminated text read as Latin-1.
    return nome.compare(QLatin1String(variavel), Qt::CaseInsensitive) == 0;
}

std::optional<double> VariavelTotais(const TotaisExtrato &t, const QString &nome,
                                     const QString &sufixoR, const QString &sufixoO)
{
    // An empty suffix matches nothing, so passing an empty sufixoO turns off every fine variable.
    const auto igual = [&nome](const char *raiz, const QString &sufixo) {
        return !sufixo.isEmpty() && nome.compare(QLatin1String(raiz) + sufixo,
                                                 Qt::CaseInsensitive) == 0;
    };
    // The money suffix is tried first, so when both suffixes are equal the money slot wins. With
    // sufixoR "R", "santeriorr" gives t.anteriorR.
    for (const auto &[sufixo, real] : {std::pair{sufixoR, true}, std::pair{sufixoO, false}}) {
        if (igual("SAnterior", sufixo))
            return real ? t.anteriorR : t.anteriorO;
        if (igual("Creditos", sufixo))
            return real ? t.creditoR : t.creditoO;
        if (igual("Debitos", sufixo))
            return real ? t.debitoR : t.debitoO;
        if (igual("SAtual", sufixo))
            return real ? t.atualR() : t.atualO();
    }
    return std::nullopt;
}
