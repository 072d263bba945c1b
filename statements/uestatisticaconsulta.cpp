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

#include <memory>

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
        int t1 = -1, v = -1, f = -1, sr = -1, sf = -1;
    };
    auto c = std::make_shared<Caminhada>();
    c->real = anterior.valor;
    c->fino = anterior.fino;
    ds->setArrivalFunction([c, ds](MemoryDataset::ArrivingRecord &linha) {
        if (c->t1 < 0) {
            c->t1 = ds->fieldIndex(QStringLiteral("TIPO1"));
            c->v = ds->fieldIndex(QStringLiteral("VALOR"));
            c->f = ds->fieldIndex(QStringLiteral("FINO"));
            c->sr = ds->fieldIndex(QStringLiteral("SUBTOTAL"));
            c->sf = ds->fieldIndex(QStringLiteral("SUBTOTALF"));
        }
        const QString t1 = linha.value(c->t1).toString();
        if (t1 == QLatin1String("C") || t1 == QLatin1String("D")) {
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

QMap<QDate, MovimentoDia> movimentoDias(const QList<QVariantList> &linhas)
{
    QMap<QDate, MovimentoDia> dias;
    for (const QVariantList &l : linhas)
        dias.insert(QDate::fromString(l.value(0).toString().trimmed(), Qt::ISODate),
                    {l.value(1).toDouble(), l.value(2).toDouble()});
    return dias;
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
    std::future<QList<QVariantList>> linhasDias;
    if (!DM->trans.isActive())
        linhasDias = LerValoresAoLado(SqlMovimentoDias(f));
    p.anterior = SaldoAssinado(SomaLancamentos(CondicaoSaldoAnteriorEstatistica(f)));
    const LeituraOrdem leitura = ordem.leitura(f);
    abrirLancamentos(lancamentos, SqlLancamentosEstatistica(f, leitura.sql), leitura, p.anterior,
                     f);
    avisar("Lendo lancamentos");
    const QMap<QDate, MovimentoDia> dias =
        linhasDias.valid() ? movimentoDias(linhasDias.get()) : movimentoDias(f);
    avisar("Calculando média");
    p.resultado =
        CalculaEstatistica(f.inicio, f.fim, p.anterior.valor, p.anterior.fino, dias, taxaMensal);
    return p;
}
