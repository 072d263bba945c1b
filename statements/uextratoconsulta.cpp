#include "statements/uextratoconsulta.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usomalancamentos.h"
#include "platform/dataset/firebirdcursor.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordstore.h"

#include <QSqlQuery>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

std::pair<double, double> SaldoAnteriorExtrato(const FiltroExtrato &filtro)
{
    if (!filtro.inicio.isValid())
        return {0.0, 0.0};
    const SomaValores s = SaldoAssinado(SomaLancamentos(CondicaoExtrato(filtro, Periodo::Anterior)));
    return {s.valor, s.fino};
}

namespace
{
// Every row of `sql` appended to `linhas`, a column for each of the select's; false when the
// server refuses it.
bool LerTudo(const QSqlDatabase &db, const QString &sql, const ParametrosSql &parametros,
             RecordStore &linhas)
{
    const std::unique_ptr<FirebirdCursor> c = FirebirdCursor::prepare(db, sql, parametros);
    if (!c || !c->execute())
        return false;
    std::vector<int> alvo;
    for (const FirebirdCursor::Column &coluna : c->columns()) {
        alvo.push_back(linhas.columnCount());
        linhas.addColumn(coluna.type);
    }
    while (c->next())
        c->read(linhas, linhas.appendRow(), alvo);
    return c->error().isEmpty();
}

// Each person of the company `empresa` by the code as the collation compares it: the place
// of the name in the order, or `semNome` for a person without one.
std::optional<QHash<QString, int>> PosicoesDosNomes(const QSqlDatabase &db,
                                                    const NomeDaPessoa &nome,
                                                    const ServerOrder::Key &chave,
                                                    const QVariant &empresa, int semNome)
{
    RecordStore pessoas; // CODPESSOA, SEMNOME, POSICAO
    if (!LerTudo(db, SelectPosicoesDosNomes(nome, chave), {{ParametroEmpresaDasChaves(), empresa}},
                 pessoas))
        return std::nullopt;
    QHash<QString, int> posicoes;
    posicoes.reserve(pessoas.rowCount());
    for (int r = 0; r < pessoas.rowCount(); ++r)
        posicoes.insert(ChaveDaColacao(pessoas.value(r, 0).toString()),
                        pessoas.integer(r, 1) != 0 ? semNome : int(pessoas.integer(r, 2)));
    return posicoes;
}

// The first day of a period of every account read by itself, sorted by the server: in the
// date order a day's postings are one run, which the screen would otherwise read whole
// before showing its first row. The rest of the period is read after it as before, along the
// date index, a day at a time ordered here (a sort of each day on the server would cost more
// to a read of the whole period).
std::optional<MemoryDataset::RunParts>
LeituraPorDias(const QString &sqlBase, const FiltroExtrato &filtro, const QString &ordem)
{
    if (!EstaVazio(filtro.conta) || !filtro.inicio.isValid() || !filtro.fim.isValid() ||
        filtro.inicio > filtro.fim)
        return std::nullopt;
    FiltroExtrato semDatas = filtro;
    semDatas.inicio = semDatas.fim = QDate();
    const CondicaoLancamentos dia = CondicaoExtrato(semDatas, Periodo::DoPeriodo);
    std::optional<QString> sql = SelectDiaPorIds(sqlBase, dia.texto);
    if (!sql)
        return std::nullopt;
    // Only the end bounds what follows a day: with the start too, the date index could be
    // walked from the start.
    FiltroExtrato ateOFim = filtro;
    ateOFim.inicio = QDate();
    const CondicaoLancamentos depois = CondicaoExtrato(ateOFim, Periodo::DoPeriodo);
    const QString apos = QStringLiteral(" and a.data > :aposdia");
    MemoryDataset::RunParts partes;
    partes.sql = *sql;
    partes.next = [primeiro = SelectProximoDia(depois.texto),
                   resto = sqlBase + QStringLiteral("\n where ") + depois.texto + apos +
                           QStringLiteral("\n ") + ordem,
                   doDia = dia.parametros, parametros = depois.parametros, inicio = filtro.inicio,
                   fim = filtro.fim](const QSqlDatabase &db, const MemoryDataset::RunPart *anterior,
                                     QString *) -> std::optional<MemoryDataset::RunPart> {
        if (anterior && (!anterior->rest.isEmpty() || anterior->run.toDate() >= fim))
            return std::nullopt;
        ParametrosSql p = parametros;
        if (anterior) {
            p << qMakePair(QStringLiteral(":aposdia"), anterior->run);
            return MemoryDataset::RunPart{p, anterior->run, resto};
        }
        // The first day with a posting: the period's start unless it has none.
        QDate data = inicio;
        if (inicio < fim) {
            p << qMakePair(QStringLiteral(":aposdia"), QVariant(inicio.addDays(-1)));
            // No posting in the period, or a search the server refuses: the first part gives
            // way to the select as it was, and its reason would go unread.
            RecordStore lido;
            if (!LerTudo(db, primeiro, p, lido) || lido.rowCount() == 0 || lido.isNull(0, 0))
                return std::nullopt;
            data = lido.value(0, 0).toDate();
        }
        ParametrosSql d = doDia;
        d << qMakePair(QStringLiteral(":diaparte"), QVariant(data));
        return MemoryDataset::RunPart{d, data, {}};
    };
    return partes;
}
} // namespace

std::optional<MemoryDataset::ChunkedSelect>
LeituraPorNomeDaPessoa(const QString &sqlBase, const QString &condicoes,
                       const QList<ServerOrder::Key> &chaves, const QSqlDatabase &db,
                       const ParametrosSql &parametros)
{
    const auto coluna = [&](int i, const char *nome) {
        return chaves.at(i).column.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0;
    };
    // The name's order, then the date order's own (its dates and ids), ascending.
    if (chaves.size() != 3 || !coluna(0, "NOME") || !coluna(1, "DATA") || !coluna(2, "IDCONTA") ||
        chaves.at(1).descending || chaves.at(2).descending)
        return std::nullopt;
    const std::optional<NomeDaPessoa> nome = NomeDaPessoaDoSelect(sqlBase);
    // A posting is named by its id within its company: the one the conditions give.
    const auto empresa = std::find_if(parametros.begin(), parametros.end(), [](const auto &p) {
        return p.first.compare(QLatin1String(":codempresa"), Qt::CaseInsensitive) == 0;
    });
    // Each text kept by row: the ids do not repeat, and the codes are looked up once below.
    RecordStore linhas(false); // IDCONTA, CODIGO, DATA
    if (!nome || empresa == parametros.end() ||
        !condicoes.contains(QLatin1String("a.codempresa = :codempresa")) ||
        !LerTudo(db, SelectChavesPorPessoa(condicoes), parametros, linhas))
        return std::nullopt;
    const int semNome = chaves.at(0).descending ? std::numeric_limits<int>::max() : 0;
    const std::optional<QHash<QString, int>> posicoes =
        PosicoesDosNomes(db, *nome, chaves.at(0), empresa->second, semNome);
    if (!posicoes)
        return std::nullopt;
    auto ordem = std::make_shared<std::vector<ChaveLinha>>();
    ordem->reserve(size_t(linhas.rowCount()));
    QHash<QByteArray, int> porCodigo; // the codes as read: few, each looked up once
    for (int r = 0; r < linhas.rowCount(); ++r) {
        const QByteArrayView lido = linhas.utf8View(r, 1);
        // Looked up without a copy; kept as one when new.
        const QByteArray codigo = QByteArray::fromRawData(lido.data(), lido.size());
        auto it = porCodigo.constFind(codigo);
        if (it == porCodigo.constEnd())
            it = porCodigo.insert(
                lido.toByteArray(),
                linhas.isNull(r, 1)
                    ? semNome
                    : posicoes->value(ChaveDaColacao(QString::fromUtf8(lido)), semNome));
        const std::optional<ChaveLinha> chave =
            NovaChaveLinha(*it, linhas.integer(r, 2), linhas.isNull(r, 2), linhas.utf8View(r, 0));
        if (!chave)
            return std::nullopt;
        ordem->push_back(*chave);
    }
    OrdenarChavesLinhas(*ordem);
    MemoryDataset::ChunkedSelect leitura;
    leitura.sql = SelectLinhasPorChaves(sqlBase, ChavesPorLeitura);
    leitura.chunks =
        std::max<int>(1, int((ordem->size() + ChavesPorLeitura - 1) / ChavesPorLeitura));
    leitura.bindings = [ordem, empresa = empresa->second](int parte) {
        ParametrosSql p{{ParametroEmpresaDasChaves(), empresa}};
        for (int i = 0; i < ChavesPorLeitura; ++i) {
            const size_t k = size_t(parte) * ChavesPorLeitura + size_t(i);
            p << qMakePair(ParametroChave(i),
                           k < ordem->size() ? QVariant(QString::fromUtf8(ordem->at(k).idTexto()))
                                             : QVariant());
        }
        return p;
    };
    return leitura;
}

void AbrirLinhasExtrato(MemoryDataset *dados, SaldoCorrente &caminhada, const QString &sqlBase,
                        const FiltroExtrato &filtro, const QString &ordem,
                        const QStringList &colunasSaldo,
                        const std::function<void()> &antesDasLinhas)
{
    dados->close();
    dados->setArrivalFunction({});
    const LeituraOrdem leitura = LeituraDaOrdem(ordem, filtro);
    dados->setRunOrder(leitura.corrida, leitura.desempate);
    dados->setRunParts(leitura.corrida.isEmpty() ? std::nullopt
                                                 : LeituraPorDias(sqlBase, filtro, leitura.sql));
    const CondicaoSql consulta = ConsultaExtrato(sqlBase, filtro, leitura.sql);
    // An order chosen later: by the person's name, the keys are put in order here; by
    // another column, the server sorts the keys. Then the rows are read by theirs.
    const QString condicoes = CondicaoExtrato(filtro, Periodo::DoPeriodo).texto;
    dados->setOrderedChunks([sqlBase, condicoes](const QList<ServerOrder::Key> &chaves,
                                                 const QSqlDatabase &db,
                                                 const ParametrosSql &parametros) {
        return LeituraPorNomeDaPessoa(sqlBase, condicoes, chaves, db, parametros);
    });
    dados->setOrderedSelect([sqlBase, condicoes](const QList<ServerOrder::Key> &chaves) {
        return ConsultaOrdenadaPorChaves(sqlBase, condicoes, chaves);
    });
    // Field numbers, found at the first row (the fields exist by then, also when they come
    // from the query).
    struct Campos {
        bool lidos = false;
        int r = -1, o = -1, t1 = -1, t4 = -1, v = -1, f = -1;
    };
    auto c = std::make_shared<Campos>();
    // Run once, its fault kept for after the open: nothing is thrown through the dataset.
    struct Antes {
        std::function<void()> executar;
        std::exception_ptr erro;
        void operator()()
        {
            if (!executar)
                return;
            const std::function<void()> e = std::move(executar);
            executar = nullptr;
            try {
                e();
            } catch (...) {
                erro = std::current_exception();
            }
        }
    };
    auto antes = std::make_shared<Antes>(Antes{antesDasLinhas, nullptr});
    dados->setArrivalFunction(
        [=, &caminhada](MemoryDataset::ArrivingRecord &linha) {
            (*antes)();
            if (!c->lidos) {
                c->r = colunasSaldo.size() > 0 ? dados->fieldIndex(colunasSaldo.at(0)) : -1;
                c->o = colunasSaldo.size() > 1 ? dados->fieldIndex(colunasSaldo.at(1)) : -1;
                c->t1 = dados->fieldIndex(QStringLiteral("TIPO1"));
                c->t4 = dados->fieldIndex(QStringLiteral("TIPO4"));
                c->v = dados->fieldIndex(QStringLiteral("VALOR"));
                c->f = dados->fieldIndex(QStringLiteral("FINO"));
                c->lidos = true;
            }
            const auto texto = [&](int f) { return f >= 0 ? linha.value(f).toString() : QString(); };
            const auto numero = [&](int f) { return f >= 0 ? linha.value(f).toDouble() : 0.0; };
            caminhada.linha(texto(c->t1), texto(c->t4), numero(c->v), numero(c->f));
            if (c->r >= 0)
                linha.setValue(c->r, caminhada.subtotalR());
            if (c->o >= 0)
                linha.setValue(c->o, caminhada.subtotalO());
        },
        // The rows come again in another order: the walk starts over.
        [&caminhada] {
            const TotaisExtrato t = caminhada.totais();
            caminhada.iniciar(t.anteriorR, t.anteriorO);
        });
    if (!dados->open(DM->Con, consulta.texto, consulta.parametros))
        throw DatabaseError(dados->lastError());
    (*antes)();
    if (antes->erro) {
        dados->close();
        std::rethrow_exception(antes->erro);
    }
}

TotaisExtrato TotaisExtratoPeriodo(const FiltroExtrato &filtro, double anteriorR,
                                   double anteriorO, RegraTipo4 regra, ConvencaoSinal sinal)
{
    return TotaisDosGrupos(SomaLancamentos(CondicaoExtrato(filtro, Periodo::DoPeriodo)), anteriorR,
                           anteriorO, regra, sinal);
}

void NomesLancamentos::ler(const QString &codEmpresa, const QString &codigo)
{
    m_pessoas.clear();
    m_usuarios.clear();
    QString sql = QStringLiteral("select codpessoa, nome, razao from pessoas where codempresa = ?");
    QVariantList parametros{codEmpresa};
    if (!codigo.isEmpty()) {
        sql += QStringLiteral(" and codpessoa = ?");
        parametros << codigo;
    }
    QSqlQuery p = ExecutarSql(DM->Con, sql, parametros);
    while (p.next())
        m_pessoas.insert(ChaveDaColacao(p.value(0).toString()), {p.value(1), p.value(2)});
    QSqlQuery u = ExecutarSql(DM->Con,
                              QStringLiteral("select codusuario, usuario from usuario where "
                                             "codempresa = ?"),
                              {codEmpresa});
    while (u.next())
        m_usuarios.insert(ChaveDaColacao(u.value(0).toString()), u.value(1));
}

QVariant NomesLancamentos::nome(Nome qual, const QVariant &codigo) const
{
    const bool valido = !codigo.isNull() && codigo.isValid();
    const QString chave = valido ? ChaveDaColacao(codigo.toString()) : QString();
    switch (qual) {
    case Pessoa:
    case PessoaOuRazao: {
        const auto it = valido ? m_pessoas.constFind(chave) : m_pessoas.constEnd();
        if (it == m_pessoas.constEnd())
            return {};
        return qual == PessoaOuRazao && it->nome.isNull() ? it->razao : it->nome;
    }
    case Usuario:
    case UsuarioOuAdmin: {
        const QVariant nome = valido ? m_usuarios.value(chave) : QVariant();
        return qual == UsuarioOuAdmin && nome.isNull() ? QVariant(QStringLiteral("ADMIN")) : nome;
    }
    }
    return {};
}

void AdicionarNomeDaLinha(MemoryDataset *dados, const NomeDaLinha &nome,
                          std::shared_ptr<const NomesLancamentos> nomes)
{
    dados->addField(nome.campo, FieldType::String, nome.tamanho, FieldKind::Calculated);
    dados->setCalcFunction(nome.campo, [qual = nome.nome, codigo = nome.campoCodigo,
                                        nomes](const MemoryDataset::FieldReader &registro) {
        return nomes->nome(qual, registro(codigo));
    });
    dados->addIndex(QStringLiteral("IDX_") + nome.campo, nome.campo, true);
}

std::optional<QString> LocalizarPessoa(const QString &tipo, const QString &codigo)
{
    // A code with letters or longer than the column is no person.
    if (!CodigoContaValido(codigo))
        return std::nullopt;
    QSqlQuery q = ExecutarSql(DM->Con,
                              QStringLiteral("select codpessoa, nome from pessoas where "
                                             "status = '2' and tipo = ? and codpessoa = ? "
                                             "and codempresa = ?"),
                              {tipo, codigo, CodEmpresa});
    if (!q.next())
        return std::nullopt;
    return q.value(1).toString();
}
