/*
 * Collects the fields an audit entry records and turns each field value into the text the audit
 * writes. Forms build an AlteracaoRegistro by chained calls, each appending one CampoAlterado and
 * returning the same object, or in one step from a pair of QSqlRecords. Every path sets the
 * password flag either explicitly or from the column name through NomeCampoSenha.
 */
#include "data/alteracaoregistro.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>

AlteracaoRegistro &AlteracaoRegistro::campo(const QString &nome, const QVariant &valor,
                                            const QVariant &valorAntigo)
{
    // The password flag comes from the name, so campo("SENHA_ADM", v) is stored as a password even
    // without senha().
    m_campos.append({nome, valor, valorAntigo, true, NomeCampoSenha(nome)});
    return *this;
}

AlteracaoRegistro &AlteracaoRegistro::calculado(const QString &nome, const QVariant &valor)
{
    // A calculated field keeps no old value and is marked as not data.
    m_campos.append({nome, valor, QVariant(), false, NomeCampoSenha(nome)});
    return *this;
}

AlteracaoRegistro &AlteracaoRegistro::senha(const QString &nome, const QVariant &valor,
                                            const QVariant &valorAntigo)
{
    m_campos.append({nome, valor, valorAntigo, true, true});
    return *this;
}

AlteracaoRegistro AlteracaoRegistro::deRegistros(const QSqlRecord &atual,
                                                 const QSqlRecord &original)
{
    AlteracaoRegistro alteracao;
    for (int i = 0; i < atual.count(); ++i) {
        const QSqlField field = atual.field(i);
        const int j = original.indexOf(field.name());
        // A column missing from `original` gets a null old value; with an empty `original`, as
        // deRegistro passes, every old value is null.
        const QVariant antigo = j >= 0 ? original.value(j) : QVariant();
        // A field whose generated flag is off is appended as not data, like calculado, but unlike
        // calculado it keeps its old value.
        if (atual.isGenerated(i))
            alteracao.campo(field.name(), field.value(), antigo);
        else
            alteracao.m_campos.append(
                {field.name(), field.value(), antigo, false, NomeCampoSenha(field.name())});
    }
    return alteracao;
}

AlteracaoRegistro AlteracaoRegistro::deRegistro(const QSqlRecord &atual)
{
    return deRegistros(atual, QSqlRecord());
}

bool NomeCampoSenha(const QString &nome)
{
    return nome.contains(QLatin1String("SENHA"), Qt::CaseInsensitive);
}

namespace
{

QString numero(double valor, int digitos)
{
    // Uses 'g' with 15 significant digits for double and 7 for float, then swaps the point for a
    // comma, so 1234.5 becomes "1234,5"; very large values keep exponent form, as in "1,5e+20".
    QString texto = QString::number(valor, 'g', digitos);
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return texto;
}

} // namespace

QString TextoValorAuditoria(const QVariant &valor)
{
    // A null value of any type gives empty text.
    if (valor.isNull())
        return QString();
    switch (valor.typeId()) {
    case QMetaType::Double:
        return numero(valor.toDouble(), 15);
    case QMetaType::Float:
        // Printing a float with 7 digits drops its widening noise: 0.1f read as a double is
        // 0.100000001490116…, which prints as "0,1".
        return numero(valor.toDouble(), 7);
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return valor.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime momento = valor.toDateTime();
        // A timestamp exactly at 00:00:00 is written as its date alone.
        if (momento.time() == QTime(0, 0))
            return momento.date().toString(QStringLiteral("dd/MM/yyyy"));
        return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Pictures and other blobs: their bytes are no text for the trail.
        return QStringLiteral("(%1 bytes)").arg(valor.toByteArray().size());
    default:
        return valor.toString();
    }
}
