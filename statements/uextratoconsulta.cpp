#include "statements/uextratoconsulta.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usomalancamentos.h"
#include "platform/dataset/memorydataset.h"

#include <QSqlQuery>

#include <exception>
#include <memory>

std::pair<double, double> SaldoAnteriorExtrato(const FiltroExtrato &filtro)
{
    if (!filtro.inicio.isValid())
        return {0.0, 0.0};
    const SomaValores s = SaldoAssinado(SomaLancamentos(CondicaoExtrato(filtro, Periodo::Anterior)));
    return {s.valor, s.fino};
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
    const CondicaoSql consulta = ConsultaExtrato(sqlBase, filtro, leitura.sql);
    // An order chosen later: the server sorts the keys, then reads the rows by theirs.
    dados->setOrderedSelect(
        [sqlBase, condicoes = CondicaoExtrato(filtro, Periodo::DoPeriodo).texto](
            const QList<ServerOrder::Key> &chaves) {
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
