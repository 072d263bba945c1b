#include "statements/uestatisticaconsulta.h"

#include "data/consultasql.h"
#include "data/databaseerror.h"
#include "data/leituradireta.h"
#include "data/udm.h"
#include "data/udmbuscaregistro.h"
#include "data/ugridcolunas.h"
#include "platform/dataset/memorydataset.h"
#include "statements/uextratoconsulta.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Running sub-totals from the previous balance, in the order the rows arrive; only credits
// and debits move them.
void abrirLancamentos(MemoryDataset *ds, const CondicaoSql &sql, const LeituraOrdem &leitura,
                      const SomaValores &anterior, const FiltroEstatistica &f)
{
    ds->close();
    ds->setArrivalFunction({});
    ds->clearFields();
    // The select's columns, then the names it leaves to memory, read once for the search.
    EstruturaDaConsulta(sql.texto, ds);
    auto nomes = std::make_shared<NomesLancamentos>();
    nomes->ler(f.codEmpresa, f.codigo);
    AdicionarNomeDaLinha(ds, {QStringLiteral("NOME"), 100, NomesLancamentos::Pessoa,
                              QStringLiteral("CODIGO")},
                         nomes);
    AdicionarNomeDaLinha(ds, {QStringLiteral("USUARIO"), 20, NomesLancamentos::Usuario,
                              QStringLiteral("CODUSUARIO")},
                         nomes);
    ds->setRunOrder(leitura.corrida, leitura.desempate);
    struct Caminhada {
        double real = 0, fino = 0;
        int v = -1, f = -1, sr = -1, sf = -1;
    };
    auto c = std::make_shared<Caminhada>();
    c->real = anterior.valor;
    c->fino = anterior.fino;
    ds->setArrivalFunction([c, ds](MemoryDataset::ArrivingRecord &linha) {
        if (c->v < 0) {
            c->v = ds->fieldIndex(QStringLiteral("VALOR"));
            c->f = ds->fieldIndex(QStringLiteral("FINO"));
            c->sr = ds->fieldIndex(QStringLiteral("SUBTOTAL"));
            c->sf = ds->fieldIndex(QStringLiteral("SUBTOTALF"));
        }
        // The select signs credits and debits and leaves VALOR null for any other kind, as
        // the database's collation compares the kinds ('c' is a credit too).
        if (!linha.value(c->v).isNull()) {
            c->real += linha.value(c->v).toDouble();
            c->fino += linha.value(c->f).toDouble();
        }
        linha.setValue(c->sr, c->real);
        linha.setValue(c->sf, c->fino);
    });
    if (!ds->open(DM->Con, sql.texto, sql.parametros))
        throw DatabaseError(ds->lastError());
    FormataCamposValor(ds);
}

QMap<QDate, MovimentoDia> movimentoDias(const FiltroEstatistica &f)
{
    const CondicaoSql sql = SqlMovimentoDias(f);
    QSqlQuery q = ExecutarConsulta(DM->Con, sql.texto, sql.parametros);
    QMap<QDate, MovimentoDia> dias;
    while (q.next())
        dias.insert(q.value(0).toDate(), {q.value(1).toDouble(), q.value(2).toDouble()});
    return dias;
}

void movimentoDias(const QList<QVariantList> &linhas, QMap<QDate, MovimentoDia> &dias)
{
    for (const QVariantList &l : linhas)
        dias.insert(QDate::fromString(l.value(0).toString().trimmed(), Qt::ISODate),
                    {l.value(1).toDouble(), l.value(2).toDouble()});
}

// The days' movement of every client reads every posting of the period: in three parts of
// the period, each beside on a connection of its own (the audit and code ones, idle while a
// screen reads, and one attached for it), it takes about as long as the previous balance and
// the first rows on the main one. More parts only slow those: the engine shares its page
// cache among them. One client's days are few: one read.
std::vector<std::future<QList<QVariantList>>> lerDiasAoLado(const FiltroEstatistica &f)
{
    std::vector<std::future<QList<QVariantList>>> partes;
    const int dias = DiasPeriodo(f.inicio, f.fim);
    if (!f.codigo.isEmpty() || dias < 2) {
        partes.push_back(LerValoresAoLado(SqlMovimentoDias(f)));
        return partes;
    }
    static constexpr ConexaoAoLado conexoes[] = {ConexaoAoLado::Auditoria, ConexaoAoLado::Codigos,
                                                 ConexaoAoLado::Propria};
    const int n = std::min(int(std::size(conexoes)), dias);
    QDate inicio = f.inicio;
    for (int i = 0; i < n; ++i) {
        FiltroEstatistica parte = f;
        parte.inicio = inicio;
        parte.fim = i + 1 < n ? f.inicio.addDays(qint64(dias) * (i + 1) / n - 1) : f.fim;
        inicio = parte.fim.addDays(1);
        partes.push_back(LerValoresAoLado(SqlMovimentoDias(parte), conexoes[i]));
    }
    return partes;
}
} // namespace

PesquisaEstatistica PesquisarEstatistica(MemoryDataset *lancamentos, const FiltroEstatistica &f,
                                         const OrdemEstatistica &ordem, double taxaMensal,
                                         const std::function<void(const QString &)> &etapa)
{
    const auto avisar = [&](const char *texto) {
        if (etapa)
            etapa(QString::fromUtf8(texto));
    };
    PesquisaEstatistica p;
    avisar("Filtrando dados");
    // The days' movement reads every posting of the period: summed beside the rest, in a
    // snapshot of its own; inside a save, afterwards in its transaction, which sees what it
    // wrote.
    std::vector<std::future<QList<QVariantList>>> linhasDias;
    if (!DM->trans.isActive())
        linhasDias = lerDiasAoLado(f);
    p.anterior = SaldoAssinado(SomaLancamentos(CondicaoSaldoAnteriorEstatistica(f)));
    const LeituraOrdem leitura = ordem.leitura(f);
    abrirLancamentos(lancamentos, SqlLancamentosEstatistica(f, leitura.sql), leitura, p.anterior,
                     f);
    avisar("Lendo lancamentos");
    QMap<QDate, MovimentoDia> dias;
    if (linhasDias.empty())
        dias = movimentoDias(f);
    for (auto &parte : linhasDias)
        movimentoDias(parte.get(), dias);
    avisar("Calculando média");
    p.resultado =
        CalculaEstatistica(f.inicio, f.fim, p.anterior.valor, p.anterior.fino, dias, taxaMensal);
    return p;
}
