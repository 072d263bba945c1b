/*
 * Builds and runs a search over registered fields. AdicionarCampoPesquisa fills three parallel
 * lists that share their index: field, caption and type. MontarConsulta picks the field, resolves
 * the code field's alias and chooses the base SELECT. It then assembles ClausulaWhere and
 * Parametros from CondicaoCampo, which reads the text by field type and names each value through
 * NovoParametro. Pesquisar runs the result on Query; on failure it logs the SQL and its
 * parameters, then throws. The free functions copy a dataset's field layout, describe a query's
 * fields and build one index per data field.
 */
#include "data/udmbuscaregistro.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <stdexcept>

namespace
{

// Name of the placeholder at position 0. A field matching it, trimmed and ignoring case, means
// every field, and CondicaoCampo gives it no condition.
const QString automatico = QStringLiteral("AUTOMATICO");

// True only for a non-empty run of ASCII 0-9, so "", "-5", " 7" and "12a" all give false.
bool SoDigitos(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// " A.CodPessoa" matches "a.codpessoa": both sides are trimmed and case is ignored.
bool MesmoCampo(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// "a.codpessoa" -> "codpessoa"
QString SemAlias(const QString &campo)
{
    // Only the first dot splits, so "x.y.z" gives "y.z".
    const int ponto = int(campo.indexOf(QLatin1Char('.')));
    return ponto >= 0 ? campo.mid(ponto + 1) : campo;
}

} // namespace

Tdmbuscaregistro::Tdmbuscaregistro(QObject *parent) : QObject(parent) {}

void Tdmbuscaregistro::AdicionarCampoPesquisa(const QString &campo, const QString &legenda,
                                              FieldType tipo)
{
    // The placeholder goes in once, ahead of the first real field, keeping the three lists
    // aligned.
    if (m_campos.isEmpty()) {
        m_campos << automatico;
        m_legendas << QStringLiteral("AUTOMÁTICO");
        m_tipos << FieldType::String;
    }
    m_campos << campo;
    m_legendas << legenda;
    m_tipos << tipo;
}

QString Tdmbuscaregistro::NovoParametro(const QVariant &valor, ParametrosSql &parametros)
{
    // Pre-increment: after MontarConsulta resets the counter, the first name is ":PESQ1". The
    // count runs on across fields of one query, so the names never clash.
    const QString nome = QStringLiteral(":PESQ%1").arg(++m_proximoParametro);
    parametros << qMakePair(nome, valor);
    return nome;
}

CondicaoSql Tdmbuscaregistro::CondicaoCampo(const QString &campo, const QString &texto,
                                            FieldType tipo)
{
    CondicaoSql condicao;
    if (MesmoCampo(campo, automatico))
        return condicao;

    // The typed text, read for the field's type.
    QVariant valor;
    // Dots are dropped as thousands separators and the comma becomes the point: "1.234,5" becomes
    // "1234.5", which parses to 1234.5. Unparsable text gives an empty condition.
    if (FieldTypes::isDecimal(tipo)) {
        QString numero = texto.trimmed();
        numero.remove(QLatin1Char('.'));
        numero.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = numero.toDouble(&ok);
        if (!ok)
            return condicao;
        valor = v;
    } else if (FieldTypes::isInteger(tipo)) {
        // Only plain digits count, so signed or padded text gives no condition for integer fields.
        if (!SoDigitos(texto))
            return condicao;
        bool ok = false;
        const qlonglong v = texto.toLongLong(&ok);
        if (!ok)
            return condicao; // beyond any integer column: it cannot match
        valor = v;
    } else if (FieldTypes::isDate(tipo)) {
        // Read by position as dd?mm?yyyy; the characters at positions 2 and 5 are not checked. A
        // day that does not exist in that month fails isValid and gives no condition.
        const QString dia = texto.mid(0, 2), mes = texto.mid(3, 2), ano = texto.mid(6, 4);
        if (!SoDigitos(dia) || !SoDigitos(mes) || !SoDigitos(ano) || ano.size() != 4)
            return condicao;
        const QDate data(ano.toInt(), mes.toInt(), dia.toInt());
        if (!data.isValid())
            return condicao;
        valor = data;
    } else {
        // Any other type takes the text as it is, but only when it is non-empty.
        if (texto.isEmpty())
            return condicao;
        valor = texto;
    }

    // m_campoCodigo is filled by MontarConsulta. A direct call made before any search falls back
    // to CampoCodigo.
    const QString codigo = m_campoCodigo.isEmpty() ? CampoCodigo : m_campoCodigo;
    // The field counts as the code field with or without its table alias.
    const bool ehCodigo =
        !codigo.isEmpty() && (MesmoCampo(campo, codigo) || MesmoCampo(SemAlias(campo), codigo));
    if (ehCodigo) {
        // Digits no longer than TamanhoCodigo are zero-padded and matched exactly: with size 6,
        // "42" becomes "000042". Longer text, or CodigoTexto off, falls to the type-based
        // branches.
        if (SoDigitos(texto) && CodigoTexto && TamanhoCodigo > 0 && TamanhoCodigo >= texto.size()) {
            const QString preenchido = texto.rightJustified(TamanhoCodigo, QLatin1Char('0'));
            condicao.texto =
                campo + QStringLiteral(" = ") + NovoParametro(preenchido, condicao.parametros);
        } else if (FieldTypes::isText(tipo)) {
            condicao.texto =
                campo + QStringLiteral(" like ") +
                NovoParametro(QLatin1Char('%') + texto + QLatin1Char('%'), condicao.parametros);
        } else if (FieldTypes::isInteger(tipo)) {
            // A bigint parameter: an integer parameter would cut a long number short.
            condicao.texto = campo + QStringLiteral(" = cast(") +
                             NovoParametro(valor, condicao.parametros) +
                             QStringLiteral(" as bigint)");
        }
        // Returns even when no branch matched, such as a decimal code field. The condition then
        // stays empty.
        return condicao;
    }

    // Outside the code field, text matches anywhere inside the upper-cased column.
    if (FieldTypes::isText(tipo)) {
        condicao.texto =
            QStringLiteral("UPPER(") + campo + QStringLiteral(") like ") +
            NovoParametro(QLatin1Char('%') + texto + QLatin1Char('%'), condicao.parametros);
    } else if (FieldTypes::isInteger(tipo)) {
        condicao.texto = campo + QStringLiteral(" = cast(") +
                         NovoParametro(valor, condicao.parametros) + QStringLiteral(" as bigint)");
    } else if (FieldTypes::isDecimal(tipo) || FieldTypes::isDate(tipo)) {
        condicao.texto = campo + QStringLiteral(" = ") + NovoParametro(valor, condicao.parametros);
    }
    return condicao;
}

void Tdmbuscaregistro::MontarConsulta(const QString &texto, const QString &campo)
{
    // Numbering restarts for each query. Parametros starts as a copy of ParametrosBase, so the
    // base SELECT's values come first.
    m_proximoParametro = 0;
    Parametros = ParametrosBase;

    // Index 0 means every field. A non-empty name that is not registered throws instead of
    // searching.
    int escolhido = 0;
    if (!campo.trimmed().isEmpty()) {
        escolhido = -1;
        for (int i = 0; i < m_campos.size(); ++i) {
            if (MesmoCampo(m_campos[i], campo)) {
                escolhido = i;
                break;
            }
        }
        if (escolhido < 0)
            throw std::runtime_error(
                QStringLiteral("Campo de pesquisa não registrado: %1").arg(campo).toStdString());
    }

    // The code field as registered, with its table alias ("a.codpessoa").
    m_campoCodigo = CampoCodigo;
    // A registered field with an alias whose bare name matches CampoCodigo replaces it; if several
    // match, the last one wins.
    for (const QString &registrado : std::as_const(m_campos)) {
        if (registrado.contains(QLatin1Char('.')) && MesmoCampo(SemAlias(registrado), CampoCodigo))
            m_campoCodigo = registrado;
    }

    // SQL's lines are joined with newlines. When SQL is null or EstaVazio judges the joined text
    // empty, the base is "select * from " + Tabela.
    SqlBase = SQL && !EstaVazio(SQL->join(QLatin1Char('\n')))
                  ? SQL->join(QLatin1Char('\n'))
                  : QStringLiteral("select * from ") + Tabela;

    QString condicao;
    // Empty text and "*" both select every row whose code is not null.
    if (texto.isEmpty()) {
        condicao = QStringLiteral("  (") + m_campoCodigo + QStringLiteral(" is not null) ");
    } else if (texto == QLatin1String("*")) {
        condicao = QStringLiteral("  (") + m_campoCodigo + QStringLiteral(" IS NOT NULL) ");
    } else if (escolhido > 0) {
        // One chosen field. Text that does not suit its type falls back to every row with a code.
        const CondicaoSql c = CondicaoCampo(m_campos[escolhido], texto, m_tipos[escolhido]);
        if (c.isEmpty()) {
            condicao = QStringLiteral(" (") + m_campoCodigo + QStringLiteral(" IS NOT NULL)");
        } else {
            condicao = c.texto;
            Parametros << c.parametros;
        }
    } else {
        // Every real field, from index 1, whose type suits the text contributes a bracketed
        // condition; the conditions are OR-joined.
        QStringList partes;
        for (int i = 1; i < m_campos.size(); ++i) {
            const CondicaoSql c = CondicaoCampo(m_campos[i], texto, m_tipos[i]);
            if (c.isEmpty())
                continue;
            partes << QLatin1Char('(') + c.texto + QLatin1Char(')');
            Parametros << c.parametros;
        }
        condicao = QLatin1Char('(') + partes.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }

    // CondicaoExtra is always ANDed onto the search condition.
    ClausulaWhere = QStringLiteral(" where ") + condicao;
    if (!CondicaoExtra.isEmpty()) {
        ClausulaWhere +=
            condicao.isEmpty() ? CondicaoExtra : QStringLiteral(" and ") + CondicaoExtra;
    }
}

void Tdmbuscaregistro::Pesquisar(const QString &texto, const QString &campo)
{
    // Closing first means a failed attempt never leaves the previous result open.
    if (Query)
        Query->close();
    QString erro;
    // An unknown field from MontarConsulta, a missing Query and a refused open all end in the same
    // log-and-throw path.
    try {
        MontarConsulta(texto, campo);
        if (!Query)
            throw std::runtime_error("sem consulta");
        if (!Query->open(QSqlDatabase::database(Conexao, false), SqlBase + ClausulaWhere,
                         Parametros))
            erro = Query->lastError();
    } catch (const std::exception &e) {
        erro = QString::fromUtf8(e.what());
    }
    if (erro.isEmpty())
        return;

    // One file per Tabela in the current working directory. It is truncated each time, so it holds
    // only the latest failing query, followed by each bound value on a "-- " line.
    QFile log(QDir::current().filePath(QStringLiteral("Log_erro_consulta_") + Tabela +
                                       QStringLiteral(".txt")));
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream saida(&log);
        saida << SqlBase + ClausulaWhere << '\n';
        for (const auto &p : std::as_const(Parametros))
            saida << "-- " << p.first << " = " << p.second.toString() << '\n';
    }
    if (Query)
        Query->close();
    // Thrown only after the log is written and Query is closed; the message appends two hints to
    // the error text.
    throw std::runtime_error(
        (QStringLiteral("Erro executando consulta padrão: ") + erro +
         QStringLiteral(" [Verificar se foi informado que o campo codigo é só numero e na "
                        "verdade é texto no banco de dados], [Verificar se foi feito as "
                        "declarações no oncreate]"))
            .toStdString());
}

namespace
{

// The field kinds kept when copying a layout; every other kind is dropped.
bool TipoCopiado(FieldType tipo)
{
    switch (tipo) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::FmtBcd:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::Memo:
    case FieldType::Blob:
        return true;
    default:
        return false;
    }
}

// Text fields other than Memo with size below 1 get 20. Only FixedChar is fixed-length, precision
// survives only on Bcd and FmtBcd, and both formats are cleared.
Field CampoCopiado(Field campo)
{
    if (FieldTypes::isText(campo.type) && campo.type != FieldType::Memo && campo.size < 1)
        campo.size = 20;
    campo.fixedLength = campo.type == FieldType::FixedChar;
    if (campo.type != FieldType::Bcd && campo.type != FieldType::FmtBcd)
        campo.precision = 0;
    campo.displayFormat.clear();
    campo.editFormat.clear();
    return campo;
}

} // namespace

// destino is closed and emptied of fields even when origem is null. Extras missing a type or size
// default to String and 0, which CampoCopiado turns into size 20.
void CopiarEstruturaDataset(const MemoryDataset *origem, MemoryDataset *destino,
                            const QStringList &nomesExtras, const QList<FieldType> &tiposExtras,
                            const QList<int> &tamanhosExtras, bool criar)
{
    if (!destino)
        return;
    destino->close();
    destino->clearFields();
    if (origem) {
        for (int f = 0; f < origem->fieldCount(); ++f) {
            if (TipoCopiado(origem->field(f).type))
                destino->addField(CampoCopiado(origem->field(f)));
        }
    }
    for (int i = 0; i < nomesExtras.size(); ++i) {
        Field extra;
        extra.name = nomesExtras[i];
        extra.type = tiposExtras.value(i, FieldType::String);
        extra.size = tamanhosExtras.value(i, 0);
        if (TipoCopiado(extra.type))
            destino->addField(CampoCopiado(extra));
    }
    if (criar)
        destino->open();
}

void CopiarEstruturaDatasetSimples(const MemoryDataset *origem, MemoryDataset *destino)
{
    // No extra fields, and the target is left closed.
    CopiarEstruturaDataset(origem, destino, {}, {}, {}, false);
}

void EstruturaDaConsulta(const QString &sql, MemoryDataset *estrutura)
{
    // Always uses the DM->Con connection; a refusal becomes a DatabaseError carrying the dataset's
    // last error.
    if (!estrutura->describe(DM->Con, sql))
        throw DatabaseError(estrutura->lastError());
}

void CriarIndicesOrdenacao(MemoryDataset *dataset)
{
    if (!dataset)
        return;
    dataset->close();
    QStringList campos;
    // Names are collected before the indexes are cleared, and only Data fields take part.
    for (int f = 0; f < dataset->fieldCount(); ++f) {
        if (dataset->field(f).kind == FieldKind::Data)
            campos << dataset->field(f).name;
    }
    dataset->clearIndexes();
    for (const QString &campo : std::as_const(campos))
        dataset->addIndex(QStringLiteral("IDX_") + campo, campo, true);
}
