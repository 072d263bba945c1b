/*
 * Turns receipt field codes into text. SubstituiCampos tries the general codes first: the printer
 * tags must match the whole code, and the company, clock, copy and user codes match by a
 * four-character prefix. Only when these give empty text does it turn to the analysis table or the
 * document codes, chosen by dados.tipo. Column values come from LinhaRecibo, which keeps a row's
 * columns in order with their types, and FormataCampo writes each value by its type. Referente,
 * EnderecoCompleto and ValorExtenso read through a LeitorColuna, so any row reader can use them.
 */
#include "postings/ucamposrecibo.h"

#include "data/ufuncoes.h"
#include "platform/br/amountinwords.h"

#include <QSqlField>
#include <QSqlRecord>

namespace
{

// Maps one whole code to the tag text sent to the printer.
struct CodigoFixo {
    const char *codigo;
    const char *valor;
};

// Codes that must equal the whole code: tags the receipt printer translates.
const CodigoFixo codigosFonte[] = {
    {"FNN0", "</fn>"},
    {"FNN1", "<n>"},
    {"FNE0", "<e>"},
    {"FNE1", "<n><e>"},
    {"FNC0", "<c>"},
    {"FNC1", "<c><n>"},
    {"FCORTE", "</corte_total>"},
};

// A code matches by its first four characters or, where nome is set, by equal to nome; "ANPR1" and
// "PESOREAL" both read the PESOREAL column.
struct CodigoAnalise {
    const char *prefixo; // the code's first four characters
    const char *nome;    // or the whole code; nullptr: prefix only
    const char *coluna;
};

const CodigoAnalise codigosAnalise[] = {
    {"ANDT", nullptr, "DATA"},
    {"ANHR", nullptr, "HORARIO"},
    {"ANOP", nullptr, "usuario"},
    {"ANID", nullptr, "IDANALIZE"},
    {"ANCL", nullptr, "CLIENTE"},
    {"ANGP", nullptr, "GARIMPO"},
    {"ANOQ", nullptr, "FUNDIDO"},
    {"ANPR", "PESOREAL", "PESOREAL"},
    {"ANPS", "PESOSECO", "PESOSECO"},
    {"ANPM", "PESOMOLHADO", "PESOMOLHADO"},
    {"ANPG", "PRECOGRAMA", "PRECOGRAMA"},
    {"ANPF", "PRECOFINO", "PRECOFINO"},
    {"ANML", "PRECOMIL", "PRECOMIL"},
    {"ANTP", "TOTALPAGO", "TOTALPAGO"},
    {"ANTR", "TEOR", "TEOR"},
};

bool prefixo(const QString &codigo, const char *quatro)
{
    // A code shorter than four characters never matches; the comparison is case-sensitive.
    return codigo.size() >= 4 && QStringView(codigo).left(4) == QLatin1String(quatro);
}

QString texto(const LeitorColuna &coluna, const char *nome)
{
    return coluna(QString::fromLatin1(nome)).toString();
}

double numero(const LeitorColuna &coluna, const char *nome)
{
    return coluna(QString::fromLatin1(nome)).toDouble();
}

// The value of a column, written by its type; the type is reported to the caller.
ValorCampo valorColuna(const LinhaRecibo &linha, const QString &nome)
{
    // An absent column gives empty text of type Texto.
    const ColunaRecibo *c = linha.coluna(nome);
    if (!c)
        return {};
    return {FormataCampo(c->valor, c->tipo), c->tipo};
}

QString dataExtenso(const QDate &data)
{
    // An invalid date gives "", and in camposDocumento that empty text then falls back to a column
    // named after the code.
    return data.isValid() ? DataExtenso(data).toUpper() : QString();
}

ValorCampo camposGerais(const DadosRecibo &dados, const QString &codigo)
{
    // Checked before the prefixes, and the only values returned with tag set.
    for (const auto &f : codigosFonte)
        if (codigo == QLatin1String(f.codigo))
            return {QString::fromLatin1(f.valor), TipoCampo::Texto, true};
    if (prefixo(codigo, "FLFN"))
        return {dados.fantasia};
    if (prefixo(codigo, "FLRZ"))
        return {dados.razao};
    if (prefixo(codigo, "FLCG"))
        return {dados.cnpj};
    if (prefixo(codigo, "IMDT"))
        return {dados.agora.date().toString(QStringLiteral("dd/MM/yyyy"))};
    if (prefixo(codigo, "IMHR"))
        return {dados.agora.time().toString(QStringLiteral("hh:mm:ss"))};
    // ANVI and IMVA both give the copy number, for example "2" on the second copy.
    if (prefixo(codigo, "ANVI") || prefixo(codigo, "IMVA"))
        return {QString::number(dados.via)};
    if (prefixo(codigo, "IMOP"))
        return {dados.usuario};
    // Empty text tells SubstituiCampos to try the analysis or document codes.
    return {};
}

ValorCampo camposAnalise(const DadosRecibo &dados, const QString &codigo)
{
    // The first matching entry in table order wins.
    for (const auto &a : codigosAnalise) {
        if (prefixo(codigo, a.prefixo) || (a.nome && codigo == QLatin1String(a.nome)))
            return valorColuna(dados.linha, QString::fromLatin1(a.coluna));
    }
    return {};
}

ValorCampo camposDocumento(const DadosRecibo &dados, const QString &codigo)
{
    const TipoRecibo tipo = dados.tipo;
    // On Liquidacao both flags are false, so only DATA_EXTENSO resolves and there is no column
    // fallback.
    const bool op = tipo == TipoRecibo::OrdemPagamento;
    const bool conta = tipo == TipoRecibo::Conta;
    const LeitorColuna coluna = [&dados](const QString &nome) { return dados.linha.valor(nome); };

    ValorCampo v;
    if (codigo == QLatin1String("DATA_EXTENSO"))
        v.texto = dataExtenso(dados.agora.date());
    else if (codigo == QLatin1String("DATAEMISSAO_EXTENSO") && op)
        v.texto = dataExtenso(coluna(QStringLiteral("EMISSAO")).toDate());
    else if (codigo == QLatin1String("DATAEMISSAO_EXTENSO") && conta)
        v.texto = dataExtenso(coluna(QStringLiteral("DATA")).toDate());
    else if (codigo == QLatin1String("VLR_EXTENSO") && (op || conta))
        v.texto = ValorExtenso(coluna(QStringLiteral("valor")).toDouble()).toUpper();
    else if (codigo == QLatin1String("ENDERECOCOMPLETO") && op)
        v.texto = EnderecoCompleto(coluna);
    else if (codigo == QLatin1String("REFERENTE") && op)
        v.texto = Referente(coluna).toUpper();
    // An unknown code, or a computed code whose text came out empty, falls back to the row's
    // column of that name; "VALOR" gives the valor column written with two decimals.
    if (v.texto.isEmpty() && (op || conta))
        v = valorColuna(dados.linha, codigo);
    return v;
}

} // namespace

LinhaRecibo::LinhaRecibo(const QSqlRecord &registro)
{
    // Each column takes its type from its field's database type.
    for (int i = 0; i < registro.count(); ++i) {
        const QSqlField f = registro.field(i);
        adiciona(f.name(), f.value(), TipoCampoDe(f.metaType().id()));
    }
}

void LinhaRecibo::adiciona(const QString &nome, const QVariant &valor, TipoCampo tipo)
{
    m_colunas << ColunaRecibo{nome, valor, tipo};
}

void LinhaRecibo::adiciona(const QString &nome, const QVariant &valor)
{
    adiciona(nome, valor, TipoCampoDe(valor.typeId()));
}

const ColunaRecibo *LinhaRecibo::coluna(const QString &nome) const
{
    // The first column whose name matches in any letter case wins; later ones with the same name
    // are never reached.
    for (const ColunaRecibo &c : m_colunas)
        if (c.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QVariant LinhaRecibo::valor(const QString &nome) const
{
    const ColunaRecibo *c = coluna(nome);
    return c ? c->valor : QVariant();
}

TipoCampo TipoCampoDe(int metaTypeId)
{
    // Integers and every other type fall to Texto, so they print as plain toString() text, without
    // thousand separators or decimals.
    switch (metaTypeId) {
    case QMetaType::Double:
    case QMetaType::Float:
        return TipoCampo::Numero;
    case QMetaType::QDate:
        return TipoCampo::Data;
    case QMetaType::QTime:
        return TipoCampo::Hora;
    case QMetaType::QDateTime:
        return TipoCampo::DataHora;
    default:
        return TipoCampo::Texto;
    }
}

QString FormataCampo(const QVariant &valor, TipoCampo tipo)
{
    // Invalid and null values both print as "", whatever their type.
    if (!valor.isValid() || valor.isNull())
        return QString();
    switch (tipo) {
    case TipoCampo::Numero:
        return FormataValor(valor.toDouble());
    case TipoCampo::Data:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TipoCampo::Hora:
        return valor.toTime().toString(QStringLiteral("hh:mm:ss"));
    case TipoCampo::DataHora: {
        const QDateTime dh = valor.toDateTime();
        // A value at exactly 00:00:00 prints as the date alone.
        if (dh.time() == QTime(0, 0))
            return dh.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dh.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case TipoCampo::Texto:
        break;
    }
    return valor.toString();
}

ValorCampo SubstituiCampos(const DadosRecibo &dados, const QString &codigo)
{
    // General codes come first, so a row column with the same name never replaces them.
    ValorCampo v = camposGerais(dados, codigo);
    if (!v.texto.isEmpty())
        return v;
    if (dados.tipo == TipoRecibo::Analise)
        return camposAnalise(dados, codigo);
    return camposDocumento(dados, codigo);
}

QString Referente(const LeitorColuna &coluna)
{
    const QString remetente = texto(coluna, "REMETENTE");
    const QString favorecido = texto(coluna, "FAVORECIDO");
    const int tipo = coluna(QStringLiteral("TIPOPAGAMENTO")).toInt();
    // A missing TIPOPAGAMENTO reads as 0 (an invalid QVariant converts to 0), so it is described
    // as a deposit.
    if (tipo < 0 || tipo > 2)
        return QString(); // Pix

    // The boleto's pieces were always written without the blank after the point.
    const bool boleto = tipo == 1;
    QString r = QStringLiteral("OP: ");
    if (!EstaVazio(remetente))
        r += (boleto ? QStringLiteral(" Rem.") : QStringLiteral(" Rem. ")) + remetente;
    // With no sender, the receiver follows "OP: " without the "Fav." label, as in "OP: JOSE".
    if (!EstaVazio(favorecido)) {
        if (!EstaVazio(remetente))
            r += boleto ? QStringLiteral(" / Fav.") : QStringLiteral(" / Fav. ");
        r += favorecido;
    }
    if (tipo == 0) {
        const struct {
            const char *rotulo;
            const char *coluna;
        } banco[] = {{" Bco: ", "BANCO"}, {" Ag: ", "AGENCIA"}, {" C/C: ", "CONTA"}};
        // Each bank piece is added only when it is not blank.
        for (const auto &b : banco) {
            const QString valor = texto(coluna, b.coluna);
            if (!EstaVazio(valor))
                r += QLatin1String(b.rotulo) + valor;
        }
    } else if (!EstaVazio(texto(coluna, "DOCUMENTO"))) {
        r += boleto ? QStringLiteral(" Boleto: ") + texto(coluna, "DOCUMENTO")
                    : QStringLiteral(" Entregue em mãos ao Favorecido ");
    }
    // The amount is always written; a missing VALOR reads as 0 and prints as 0,00.
    r += QStringLiteral(" Valor ") + FormataValor(numero(coluna, "VALOR"));
    const double taxa = numero(coluna, "TAXA");
    // The fee is added only when it is above zero.
    if (taxa > 0)
        r += QStringLiteral(" + Taxa ") + FormataValor(taxa);
    return r;
}

QString EnderecoCompleto(const LeitorColuna &coluna)
{
    QString r = texto(coluna, "ENDERECO");
    // A blank ENDERECO is still followed by the other parts, which gives ", CENTRO" with a leading
    // comma.
    for (const char *nome : {"BAIRRO", "CIDADE"}) {
        const QString parte = texto(coluna, nome);
        if (!EstaVazio(parte))
            r += QStringLiteral(", ") + parte;
    }
    return r;
}

QString ValorExtenso(double valor)
{
    return AmountInWords::reais(valor);
}
