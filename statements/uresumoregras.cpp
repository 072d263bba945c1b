/*
 * Turns grouped sums of postings into the lines and totals of the three ledger summaries. Client
 * balances are matched by account code through a hash, reckoning lines and totals are split by
 * each group's marks, and supplier figures by the letters of each group's TIPO1 and TIPO2.
 * GruposPorCodigo hands each code its groups in their list order without copying or sorting the
 * list.
 */
#include "statements/uresumoregras.h"

#include "data/ufuncoes.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace
{
// The letter as the database's collation compares it in the summaries' own SQL.
bool letraSql(const QString &valor, QLatin1Char letra)
{
    // Case-insensitive and one character only: "o" matches 'O', while "OR" and "" match nothing.
    return valor.size() == 1 && valor.at(0).toUpper() == QChar(letra);
}

// +1 for a credit, -1 for a debit, 0 for other letters.
int sinalSql(const QString &tipo1)
{
    return SinalDosResumos(tipo1);
}

// The groups of each code, in their order, without a list per code (tens of thousands of
// them for the balances of every client): each code's first group and each group's next.
class GruposPorCodigo
{
public:
    // Built backwards so each chain runs forwards. For codes A, B, A at 0, 1, 2: i=2 sets
    // next[2]=-1, first[A]=3; i=1 sets next[1]=-1, first[B]=2; i=0 sets next[0]=2, first[A]=1. A
    // code never seen reads 0 from the hash, that is -1, an empty list.
    explicit GruposPorCodigo(const QList<GrupoConta> &grupos)
        : m_grupos(grupos), m_proximo(size_t(grupos.size()), -1)
    {
        m_primeiro.reserve(grupos.size());
        for (qsizetype i = grupos.size() - 1; i >= 0; --i) {
            qsizetype &primeiro = m_primeiro[grupos.at(i).codigo];
            m_proximo[size_t(i)] = primeiro - 1;
            primeiro = i + 1;
        }
    }
    QList<const GrupoConta *> value(const QString &codigo) const
    {
        QList<const GrupoConta *> l;
        for (qsizetype i = m_primeiro.value(codigo) - 1; i >= 0; i = m_proximo[size_t(i)])
            l << &m_grupos.at(i);
        return l;
    }

private:
    // Only a reference: the list given to the constructor must outlive this object and the
    // pointers value returns.
    const QList<GrupoConta> &m_grupos;
    QHash<QString, qsizetype> m_primeiro; // position + 1
    std::vector<qsizetype> m_proximo;
};

GruposPorCodigo porCodigo(const QList<GrupoConta> &grupos)
{
    return GruposPorCodigo(grupos);
}
} // namespace

QList<SaldoCliente> SaldosClientes(const QList<PessoaResumo> &clientes,
                                   const QList<SaldoConta> &saldos)
{
    // Pointers into `saldos`, valid while it lives; a code held twice keeps its last SaldoConta. A
    // client with no balance keeps SaldoCliente's own initial figures.
    QHash<QString, const SaldoConta *> porConta;
    porConta.reserve(saldos.size());
    for (const SaldoConta &c : saldos)
        porConta.insert(c.codigo, &c);
    QList<SaldoCliente> linhas;
    linhas.reserve(clientes.size());
    for (const PessoaResumo &p : clientes) {
        SaldoCliente s{p.codEmpresa, p.codigo, p.nome};
        if (const SaldoConta *c = porConta.value(p.codigo)) {
            s.creditoFino = c->creditoFino;
            s.creditoReal = c->creditoValor;
            s.debitoFino = c->debitoFino;
            s.debitoReal = c->debitoValor;
        }
        linhas << s;
    }
    return linhas;
}

TotaisClientes TotalizaClientes(const QList<SaldoCliente> &linhas)
{
    TotaisClientes t;
    for (const SaldoCliente &s : linhas) {
        t.saldoReal += s.saldoReal();
        t.saldoFino += s.saldoFino();
        t.debitoReal += s.debitoReal;
        t.creditoReal += s.creditoReal;
        t.debitoFino += s.debitoFino;
        t.creditoFino += s.creditoFino;
    }
    return t;
}

bool SaldoClienteVisivel(const SaldoCliente &linha, bool somenteDiferenteZero)
{
    // With the filter on, only the real balance decides: a client with fino but a zero real
    // balance is hidden.
    return !somenteDiferenteZero || linha.saldoReal() != 0;
}

QList<SaldoApuracao> LinhasApuracao(const QList<PessoaResumo> &contas,
                                    const QList<GrupoConta> &grupos)
{
    const auto grupo = porCodigo(grupos);
    QList<SaldoApuracao> linhas;
    linhas.reserve(contas.size());
    for (const PessoaResumo &p : contas) {
        SaldoApuracao s{p.codEmpresa, p.codigo, p.nome};
        for (const GrupoConta *g : grupo.value(p.codigo)) {
            // Groups without NoPeriodo only feed the balances of TotaisDaApuracao. A group whose
            // TIPO2 is neither 'O' nor 'R' counts in neither column.
            if (!(g->marca & NoPeriodo))
                continue;
            const int sinal = sinalSql(g->tipo1);
            if (letraSql(g->tipo2, QLatin1Char('O')))
                s.saldoFino += sinal * g->fino;
            else if (letraSql(g->tipo2, QLatin1Char('R')))
                s.saldoReal += sinal * g->valor;
        }
        linhas << s;
    }
    return linhas;
}

TotaisApuracao TotaisDaApuracao(const QStringList &codigos, const QList<GrupoConta> &grupos)
{
    QList<GrupoConta> periodo, saldos;
    for (const GrupoConta &g : grupos) {
        // A group carrying both marks goes into both lists.
        if (g.marca & NoPeriodo)
            periodo << g;
        if (g.marca & ForaDeCliente)
            saldos << g;
    }
    return TotaisDaApuracao(codigos, periodo, saldos);
}

TotaisApuracao TotaisDaApuracao(const QStringList &codigos, const QList<GrupoConta> &periodo,
                                const QList<GrupoConta> &saldos)
{
    const QSet<QString> contas(codigos.begin(), codigos.end());
    TotaisApuracao t;
    // Balances take every signed group of the listed codes, whatever its TIPO2. The period takes
    // only groups marked ForaDeCliente: credits add as they are and debits are subtracted, so a
    // debit of valor 50 leaves debitoReal at -50; sign 0 counts nowhere.
    for (const GrupoConta &g : saldos) {
        if (!contas.contains(g.codigo))
            continue;
        const int sinal = sinalSql(g.tipo1);
        t.saldoReal += sinal * g.valor;
        t.saldoFino += sinal * g.fino;
    }
    for (const GrupoConta &g : periodo) {
        if (!(g.marca & ForaDeCliente) || !contas.contains(g.codigo))
            continue;
        const int sinal = sinalSql(g.tipo1);
        if (sinal > 0) {
            t.creditoReal += g.valor;
            t.creditoFino += g.fino;
        } else if (sinal < 0) {
            t.debitoReal -= g.valor;
            t.debitoFino -= g.fino;
        }
    }
    return t;
}

double LucroFornecedor(double creditos, double debitos)
{
    // Either side zero gives 0 instead of dividing by zero. Credits 200 and debits -150 give (-150
    // + 200) / 200 * 100 = 25, rounded to two places.
    if (creditos == 0 || debitos == 0)
        return 0;
    return ArredondaABNT((debitos + creditos) / creditos * 100, 2);
}

double TeorFornecedor(double creditos, double quantidade)
{
    return creditos > 0 && quantidade > 0 ? creditos / quantidade * 100 : 0;
}

SaldoFornecedor SaldoDeFornecedor(const PessoaResumo &conta, const QList<GrupoConta> &grupos)
{
    SaldoFornecedor s;
    s.codPessoa = conta.codigo;
    s.nome = conta.nome;
    for (const GrupoConta &g : grupos) {
        // The walk reads the signed columns of its SELECT and compares the letters exactly.
        const bool credito = g.tipo1 == QLatin1String("C");
        if (!credito && g.tipo1 != QLatin1String("D"))
            continue;
        const double sinal = credito ? 1 : -1;
        const double valor = sinal * g.valor;
        if (g.tipo2 == QLatin1String("R"))
            s.valorFechado += valor;
        // The balance takes the opposite sign: a credit of 100 lowers it by 100, a debit of 100
        // raises it by 100.
        s.valor += -valor;
        if (credito) {
            s.valorGasto += valor;
            s.creditos += sinal * g.fino;
        } else {
            s.debitos += sinal * g.fino;
        }
        s.quantidade += sinal * g.bruto;
    }
    s.fino = s.debitos + s.creditos;
    s.teor = TeorFornecedor(s.creditos, s.quantidade);
    s.lucro = LucroFornecedor(s.creditos, s.debitos);
    return s;
}

TotaisFornecedores TotalizaFornecedores(const QList<SaldoFornecedor> &linhas)
{
    TotaisFornecedores t;
    for (const SaldoFornecedor &s : linhas) {
        t.valorFechado += s.valorFechado;
        t.valorGasto += s.valorGasto;
        t.valorSaldo += s.valor;
        t.bruto += s.quantidade;
        t.debitos += s.debitos;
        t.creditos += s.creditos;
    }
    t.saldoFino = t.creditos + t.debitos;
    // Negative figures count too; the grand profit keeps every decimal.
    if (t.creditos != 0 && t.bruto != 0)
        t.teorMedio = t.creditos / t.bruto * 100;
    if (t.creditos != 0 && t.debitos != 0)
        t.percentualLucro = (t.creditos + t.debitos) / t.creditos * 100;
    return t;
}
