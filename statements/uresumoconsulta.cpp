#include "statements/uresumoconsulta.h"

#include "data/databaseerror.h"
#include "data/leituradireta.h"
#include "data/udm.h"
#include "data/utotaislancamentos.h"
#include "data/ufuncoes.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <tuple>

namespace
{
const QString Excluidas = QStringLiteral("CONTA_CLIENTE_EXCLUIDA");
const QString Remessa = QStringLiteral("CONTA_REMESSSA_OURO");
// Posting 0 is no movement of any account.
const QString SemLancamentoZero = QStringLiteral("a.idconta <> '0'");
// The company of the listed accounts' postings, kept off the primary key: its range is the
// whole ledger, and Firebird would read it beside the code index.
const QString DaEmpresaSemChave = QStringLiteral(" and a.codempresa || '' = :codempresa");

// One kind of posting of the company over every date, of every account: the stored totals
// answer it; the plain text reads the whole company's ledger.
CondicaoLancamentos todasAsDatas(const QString &tipo3, const QString &codEmpresa)
{
    CondicaoLancamentos c;
    c.texto = tipo3 + QStringLiteral(" and ") + SemLancamentoZero + DaEmpresaSemChave;
    c.parametros = {{QStringLiteral(":codempresa"), codEmpresa}};
    c.totais = {true, {tipo3 + DaEmpresaSemChave, c.parametros}, QDate()};
    return c;
}

// Whether the stored totals are there to answer, read before choosing how to sum: their
// plain fallback reads the whole ledger.
bool totaisRespondem(const CondicaoLancamentos &c)
{
    return c.totais.usar && PlanejarTotais(c.totais.antes).possivel;
}

// Read in place: the balances of every client list ten thousand of them, and a value of the
// driver costs more than the engine's reading of the row.
QList<PessoaResumo> lerPessoas(const CondicaoSql &c)
{
    LeituraDireta l(DM->Con, c.texto, c.parametros);
    QList<PessoaResumo> pessoas;
    while (l.proxima())
        pessoas << PessoaResumo{l.texto(0), l.texto(1).trimmed(), l.texto(2)};
    return pessoas;
}
} // namespace

CondicaoSql SqlClientesSaldos(const FiltroSaldosClientes &filtro)
{
    CondicaoSql c{QStringLiteral("select a.codempresa, a.codpessoa, a.nome from pessoas a "
                                 "where a.tipo = 'C'"),
                  {}};
    for (const auto &[texto, nome, prefixo] :
         {std::tuple{filtro.excluidas, Excluidas, QStringLiteral("excluida")},
          std::tuple{filtro.remessa, Remessa, QStringLiteral("remessa")}}) {
        const QList<int> codigos = ListaCodigos(texto, nome);
        if (codigos.isEmpty())
            continue;
        const CondicaoSql lista =
            CondicaoListaCodigos(QStringLiteral("a.codpessoa"), codigos, prefixo, true);
        c.texto += QStringLiteral(" and ") + lista.texto;
        c.parametros += lista.parametros;
    }
    if (filtro.tipoFechamento == 1)
        c.texto += QStringLiteral(" and a.tipo2 = '2'");
    else if (filtro.tipoFechamento == 2)
        c.texto += QStringLiteral(" and a.tipo2 = '1'");
    c.texto += QStringLiteral(" and a.codempresa = :codempresa order by a.nome asc");
    c.parametros << qMakePair(QStringLiteral(":codempresa"), QVariant(filtro.codEmpresa));
    return c;
}

CondicaoLancamentos CondicaoSaldosClientes(const FiltroSaldosClientes &filtro)
{
    CondicaoLancamentos c;
    c.texto = QStringLiteral("a.tipo3 = 'C' and ") + SemLancamentoZero +
              QStringLiteral(" and a.codempresa = :codempresa");
    c.parametros = {{QStringLiteral(":codempresa"), filtro.codEmpresa}};
    c.totais = {true, {QStringLiteral("a.tipo3 = 'C' and a.codempresa = :codempresa"), c.parametros},
                filtro.corte.isValid() ? filtro.corte.addDays(1) : QDate()};
    if (filtro.corte.isValid()) {
        c.texto += QStringLiteral(" and a.data <= :corte");
        c.parametros << qMakePair(QStringLiteral(":corte"), QVariant(filtro.corte));
    }
    return c;
}

QList<SaldoCliente> ConsultaSaldosClientes(const FiltroSaldosClientes &filtro)
{
    // Ten thousand clients' names, read while the balances are summed.
    std::future<QList<QStringList>> nomes = LerTextosAoLado(SqlClientesSaldos(filtro));
    const QList<SaldoConta> saldos = SaldosPorConta(CondicaoSaldosClientes(filtro));
    QList<PessoaResumo> clientes;
    const QList<QStringList> linhas = nomes.get();
    clientes.reserve(linhas.size());
    for (const QStringList &l : linhas)
        clientes << PessoaResumo{l.value(0), l.value(1).trimmed(), l.value(2)};
    return SaldosClientes(clientes, saldos);
}

ConsultaApuracao ConsultaApuracaoContas(const QDate &inicio, const QDate &fim,
                                        const QString &codEmpresa)
{
    // Every expense account, account 0 too: the totals take its postings, the lines not.
    const CondicaoSql contas{QStringLiteral("select a.codempresa, a.codpessoa, a.nome from "
                                            "pessoas a where a.tipo = 'D' and "
                                            "a.codempresa = :codempresa"),
                             {{QStringLiteral(":codempresa"), codEmpresa}}};
    const QList<PessoaResumo> despesas = lerPessoas(contas);
    QList<PessoaResumo> linhas;
    QStringList codigos;
    for (const PessoaResumo &p : despesas) {
        codigos << p.codigo;
        if (p.codigo != QLatin1String("0"))
            linhas << p;
    }
    ConsultaApuracao r;
    const CondicaoLancamentos saldos = CondicaoSaldosApuracao(codEmpresa);
    const CondicaoSql lidoDosTotais = SqlTotaisPorConta(saldos);
    const QString listaContas = QLatin1Char('\n') + ParametroContaDaSoma + QStringLiteral(" = ") +
                                codigos.join(QStringLiteral(", "));
    CondicaoSql soma{SemLancamentoZero + DaEmpresaSemChave,
                     {{QStringLiteral(":codempresa"), codEmpresa}}};
    QStringList periodo;
    if (inicio.isValid()) {
        periodo << QStringLiteral("a.data >= :data1");
        soma.parametros << qMakePair(QStringLiteral(":data1"), QVariant(inicio));
    }
    if (fim.isValid()) {
        periodo << QStringLiteral("a.data <= :data2");
        soma.parametros << qMakePair(QStringLiteral(":data2"), QVariant(fim));
    }
    const QString foraDeCliente = QStringLiteral("iif(a.tipo3 <> 'C', 2, 0)");
    if (!periodo.isEmpty() && !lidoDosTotais.isEmpty()) {
        // Only the period of each account along (CODIGO, DATA); the balances of every date
        // from the stored totals, the whole company's accounts at once.
        soma.texto += QStringLiteral(" and ") + periodo.join(QStringLiteral(" and "));
        const QString marca = QStringLiteral("1 + ") + foraDeCliente;
        const QList<GrupoConta> grupos = SomaLancamentosDasContas(codigos, soma, marca);
        const QList<GrupoConta> todas = SomaLancamentosPorConta(saldos, &r.caminhoSaldo);
        r.linhas = LinhasApuracao(linhas, grupos);
        r.totais = TotaisDaApuracao(codigos, grupos, todas);
        const CondicaoSql umaConta = CondicaoDeUmaConta(soma);
        r.sqlLinhas = TextoComValores(contas.texto, contas.parametros) + QLatin1Char('\n') +
                      TextoComValores(SqlSomaLancamentosPorConta(umaConta, marca),
                                      umaConta.parametros) +
                      listaContas;
        r.sqlSaldo = TextoComValores(lidoDosTotais.texto, lidoDosTotais.parametros);
        return r;
    }
    // One read of every date of each account: the period and the client postings are marks
    // of the groups.
    const QString marca =
        (periodo.isEmpty() ? QStringLiteral("1")
                           : QStringLiteral("iif(%1, 1, 0)").arg(periodo.join(" and "))) +
        QStringLiteral(" + ") + foraDeCliente;
    const QList<GrupoConta> grupos = SomaLancamentosDasContas(codigos, soma, marca);
    r.linhas = LinhasApuracao(linhas, grupos);
    r.totais = TotaisDaApuracao(codigos, grupos);
    const CondicaoSql umaConta = CondicaoDeUmaConta(soma);
    r.sqlSaldo = TextoComValores(SqlSomaLancamentosPorConta(umaConta, marca), umaConta.parametros) +
                 listaContas;
    r.sqlLinhas = TextoComValores(contas.texto, contas.parametros) + QLatin1Char('\n') + r.sqlSaldo;
    return r;
}

CondicaoSql SqlContasFornecedores(const QString &remessa, const QString &codEmpresa)
{
    const QList<int> codigos = ListaCodigos(remessa, Remessa);
    CondicaoSql c{QStringLiteral("select a.codempresa, a.codpessoa, a.nome from pessoas a "
                                 "where (a.tipo = 'O'"),
                  {}};
    if (!codigos.isEmpty()) {
        const CondicaoSql lista =
            CondicaoListaCodigos(QStringLiteral("a.codpessoa"), codigos, QStringLiteral("remessa"));
        c.texto += QStringLiteral(" or (a.tipo = 'C' and ") + lista.texto + QLatin1Char(')');
        c.parametros += lista.parametros;
    }
    c.texto += QStringLiteral(") and a.codempresa = :codempresa");
    c.parametros << qMakePair(QStringLiteral(":codempresa"), QVariant(codEmpresa));
    return c;
}

CondicaoLancamentos CondicaoSomaFornecedores(const QString &codEmpresa)
{
    return todasAsDatas(QStringLiteral("a.tipo3 = 'O'"), codEmpresa);
}

CondicaoLancamentos CondicaoSaldosApuracao(const QString &codEmpresa)
{
    return todasAsDatas(QStringLiteral("a.tipo3 <> 'C'"), codEmpresa);
}

QList<SaldoFornecedor> ConsultaSaldosFornecedores(const QString &remessa,
                                                  const QString &codEmpresa, CaminhoSoma *caminho)
{
    const QList<PessoaResumo> contas = lerPessoas(SqlContasFornecedores(remessa, codEmpresa));
    const CondicaoLancamentos soma = CondicaoSomaFornecedores(codEmpresa);
    QStringList codigos;
    for (const PessoaResumo &p : contas)
        codigos << p.codigo;
    CaminhoSoma lido = CaminhoSoma::Simples;
    // The stored totals answer for every account at once; without them, each listed
    // account's postings along the code index.
    const QList<GrupoConta> somas = totaisRespondem(soma) ? SomaLancamentosPorConta(soma, &lido)
                                                          : SomaLancamentosDasContas(codigos, soma);
    if (caminho)
        *caminho = lido;
    QHash<QString, QList<GrupoConta>> grupos;
    for (const GrupoConta &g : somas)
        grupos[g.codigo] << g;
    QList<SaldoFornecedor> linhas;
    linhas.reserve(contas.size());
    for (const PessoaResumo &p : contas)
        linhas << SaldoDeFornecedor(p, grupos.value(p.codigo));
    return linhas;
}

QString TextoComValores(const QString &sql, const ParametrosSql &parametros)
{
    QString texto = sql;
    for (const auto &p : parametros) {
        const QVariant &v = p.second;
        texto += QLatin1Char('\n') + p.first + QStringLiteral(" = ") +
                 (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                 : v.toString());
    }
    return texto;
}
