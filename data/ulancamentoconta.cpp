/*
 * Writes ledger rows to the CONTA table and supplies the lookups the posting forms need around
 * them. Each row is inserted through a positional statement whose column order must match the
 * value list built in inserir. GravarLancamentosConta wraps those inserts in one save and queues
 * the audit row and the caller's callback for after the commit. When the commit's outcome is
 * unknown, it checks each row's key. Helpers normalise amounts, number transfer pairs, build audit
 * text, find a person, total a client balance and read column widths from the current schema.
 */
#include "data/ulancamentoconta.h"

#include "data/alteracaoregistro.h"
#include "data/schema.h"
#include "data/uauditoria.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "platform/env/environment.h"

#include <QRegularExpression>

namespace
{

// A null QVariant that still carries its type, so the statement binds a typed null for the column.
QVariant nulo(QMetaType::Type tipo)
{
    return QVariant(QMetaType(tipo));
}

QVariant numero(const std::optional<double> &valor)
{
    return valor ? QVariant(*valor) : nulo(QMetaType::Double);
}

// Whitespace-only text also becomes null; other text is written untrimmed, so " A " is stored with
// its blanks.
QVariant texto(const QString &valor)
{
    return valor.trimmed().isEmpty() ? nulo(QMetaType::QString) : QVariant(valor);
}

// The 21 values follow the column list of SqlInserirLancamentoConta in order; moving one without
// the other shifts every later column. idConta, valor and mil are bound as they are, even when
// empty or 0.
void inserir(const LancamentoConta &l)
{
    // Read once per row; the time only fills horario when the row leaves it invalid.
    const QDateTime agora = Environment::instance().now();
    ExecutarSql(DM->Con, SqlInserirLancamentoConta(),
                {l.codEmpresa.isEmpty() ? CodEmpresa : l.codEmpresa, l.idConta, texto(l.codigo),
                 l.data.isValid() ? QVariant(l.data) : nulo(QMetaType::QDate), texto(l.tipo1),
                 texto(l.tipo2), texto(l.tipo3), texto(l.tipo4), l.valor, l.mil, numero(l.bruto),
                 numero(l.teor), numero(l.fino), numero(l.cotacao), texto(l.historico),
                 l.codUsuario.isEmpty() ? CodUsuario : l.codUsuario,
                 l.dataDigitacao.isValid() ? l.dataDigitacao : DataSistema,
                 l.horario.isValid() ? l.horario : agora.time(), texto(l.debitoIdConta),
                 texto(l.creditoIdConta), texto(l.codOps)});
}

// Takes the number in parentheses from the schema's column type, e.g. "VARCHAR(100)" gives 100. An
// unknown table or column, or a type with no parenthesised number, gives 0, which
// LocalizarPessoaConta treats as no limit.
int tamanhoColuna(const QString &tabela, const QString &coluna)
{
    static const QRegularExpression tamanho(QStringLiteral("\\((\\d+)\\)"));
    const SchemaTable *t = CurrentSchema().table(tabela);
    const SchemaColumn *c = t ? t->column(coluna) : nullptr;
    if (!c)
        return 0;
    const QRegularExpressionMatch m = tamanho.match(c->type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

QString SqlInserirLancamentoConta()
{
    return QStringLiteral(
        "insert into CONTA (CODEMPRESA, IDCONTA, CODIGO, DATA, TIPO1, TIPO2, TIPO3, "
        "TIPO4, VALOR, MIL, BRUTO, TEOR, FINO, COTACAO, HISTORICO, CODUSUARIO, "
        "DATADIGITACAO, HORARIO, DEBITO_IDCONTA, CREDITO_IDCONTA, CODOPS) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

double ValorLancamento(double valor)
{
    bool ok = false;
    // Round-trips through the audit text so the stored value matches what the audit shows; when
    // that text does not parse back, the original double is kept.
    const double lido = TextoParaNumero(TextoValorAuditoria(valor), &ok);
    return ok ? lido : valor; // beyond 15 digits the text has an exponent
}

std::optional<double> SeAcimaDeZero(double valor)
{
    return valor > 0 ? std::optional<double>(valor) : std::nullopt;
}

void NumerarTransferencia(LancamentoConta &credito, LancamentoConta &debito)
{
    // The links are set only after both ids exist, so a throw from the second call leaves neither
    // row linked.
    credito.idConta = ProximoCodigo(QStringLiteral("CONTA"));
    debito.idConta = ProximoCodigo(QStringLiteral("CONTA"));
    credito.debitoIdConta = debito.idConta;
    debito.creditoIdConta = credito.idConta;
}

void GravarLancamentosConta(const QList<LancamentoConta> &linhas, const QString &textoAuditoria,
                            const std::function<void()> &depois)
{
    // One save: a transfer is written whole or not at all; a single row commits with its
    // insert. When the connection drops under the commit, the rows' ids tell whether it went
    // in.
    GravarConferindo(
        [&](SaveTransaction &save) {
            if (!textoAuditoria.isEmpty())
                save.afterCommit([textoAuditoria] {
                    GravarAuditoria(textoAuditoria, QStringLiteral("CONTA"),
                                    QStringLiteral("INCLUSAO"));
                });
            if (depois)
                save.afterCommit(depois);
            for (const LancamentoConta &linha : linhas)
                inserir(linha);
        },
        [&] {
            // Each row is checked by company and id, with the same company fallback inserir uses;
            // one missing row means the save is treated as not written.
            for (const LancamentoConta &linha : linhas) {
                const QString empresa = linha.codEmpresa.isEmpty() ? CodEmpresa : linha.codEmpresa;
                if (!LinhaGravada(QStringLiteral("CONTA"), {{QStringLiteral("CODEMPRESA"), empresa},
                                                            {QStringLiteral("IDCONTA"),
                                                             linha.idConta}}))
                    return false;
            }
            return true;
        },
        linhas.size() == 1 ? ComandosDaGravacao::Um : ComandosDaGravacao::Varios);
}

TextoAuditoriaConta &TextoAuditoriaConta::termo(const QString &nome, const QVariant &valor,
                                                bool separador)
{
    // The blank goes before every term after the first, so with the default separator "A = 1 ; "
    // plus " B = 2" gives "A = 1 ;  B = 2".
    if (!m_texto.isEmpty())
        m_texto += QLatin1Char(' ');
    m_texto += nome + QStringLiteral(" = ") + TextoValorAuditoria(valor);
    if (separador)
        m_texto += QStringLiteral(" ; ");
    return *this;
}

std::optional<PessoaConta> LocalizarPessoaConta(const QString &codigo, const QStringList &tipos)
{
    // A code longer than the column names nobody (the server would refuse the parameter).
    static const int maximo = tamanhoColuna(QStringLiteral("PESSOAS"), QStringLiteral("CODPESSOA"));
    if (maximo > 0 && codigo.size() > maximo)
        return std::nullopt;
    QString marcas;
    // Parameters in placeholder order: status "2", then one per type, then code and company. For
    // example, tipos {"C","F"} gives "tipo in (?, ?)" and five values.
    QVariantList valores{QStringLiteral("2")};
    for (const QString &tipo : tipos) {
        marcas += marcas.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        valores << tipo;
    }
    valores << codigo << CodEmpresa;
    QSqlQuery q = ExecutarSql(
        DM->Con,
        QStringLiteral("select codpessoa, nome, tipo2, limite, bloqueialimite from pessoas "
                       "where status = ? and tipo in (%1) and codpessoa = ? and codempresa = ?")
            .arg(marcas),
        valores);
    // Only the first matching row is read.
    if (!q.next())
        return std::nullopt;
    PessoaConta p;
    p.codigo = q.value(0).toString();
    p.nome = q.value(1).toString();
    p.tipo2 = q.value(2).toString();
    p.limite = q.value(3).toDouble();
    p.bloqueiaLimite = q.value(4).toString();
    return p;
}

QString SqlSaldoContaCliente(bool emFino)
{
    // Credits add the chosen column and debits subtract it. Rows of any other tipo1 give null,
    // which sum skips. IDCONTA "0" rows are left out, and coalesce turns no rows into 0.
    return QStringLiteral("select coalesce(sum(case when a.tipo1 = 'C' then %1 "
                          "when a.tipo1 = 'D' then -%1 end), 0) from conta a "
                          "where a.codigo = ? and a.codempresa = ? and a.tipo3 = 'C' "
                          "and a.idconta <> '0'")
        .arg(emFino ? QStringLiteral("a.fino") : QStringLiteral("a.valor"));
}

double SaldoContaCliente(const QString &codigo, bool emFino)
{
    return ValorSql(DM->Con, SqlSaldoContaCliente(emFino), {codigo, CodEmpresa}).toDouble();
}

int TamanhoColunaConta(const QString &coluna)
{
    return tamanhoColuna(QStringLiteral("CONTA"), coluna);
}
