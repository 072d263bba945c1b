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

void movimentoDias(const QList<QVariantList> &linhas, QMap<QDate, MovimentoDia> &dias)
{
    for (const QVariantList &l : linhas)
        dias.insert(QDate::fromString(l.value(0).toString().trimmed(), Qt::ISODate),
                    {l.value(1).toDouble(), l.value(2).toDouble()});
}

// The days' movement of every client reads every posting of the period: two halves of the
// period, each beside on an idle connection of its own, take half as long. One client's
// days are few: one read.
std::vector<std::future<QList<QVariantList>>> lerDiasAoLado(const FiltroEstatistica &f)
{
    std::vector<std::future<QList<QVariantList>>> partes;
    const int dias = DiasPeriodo(f.inicio, f.fim);
    if (!f.codigo.isEmpty() || dias < 2) {
        partes.push_back(LerValoresAoLado(SqlMovimentoDias(f)));
        return partes;
    }
    FiltroEstatistica primeira = f, segunda = f;
    primeira.fim = f.inicio.addDays(dias / 2 - 1);
    segunda.inicio = primeira.fim.addDays(1);
    partes.push_back(LerValoresAoLado(SqlMovimentoDias(primeira), ConexaoAoLado::Auditoria));
    partes.push_back(LerValoresAoLado(SqlMovimentoDias(segunda), ConexaoAoLado::Codigos));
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
