#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QSqlRecord;

// The field values of receipts: what a field code of a receipt layout ([ANPR], [VALOR],
// [REFERENTE] ...) gives for the loaded record. Plain logic: no widgets, no database.
// The receipt printing (postings/uticketimp.h) fills a DadosRecibo from the record it
// loaded; the payment-order reports call Referente, EnderecoCompleto and ValorExtenso
// directly with a reader of their current row.

// Which record a receipt prints; it picks the field codes a layout may use.
enum class TipoRecibo { Analise, OrdemPagamento, Liquidacao, Conta };

// How a column's value is written: numbers with two decimals ("1.234,56", right-aligned
// under a width), dates "dd/mm/yyyy", times "hh:mm:ss", the rest as its text.
enum class TipoCampo { Texto, Numero, Data, Hora, DataHora };

struct ColunaRecibo {
    QString nome;
    QVariant valor;
    TipoCampo tipo = TipoCampo::Texto;
};

// One loaded row; columns are found by name without regard to letter case.
class LinhaRecibo
{
public:
    LinhaRecibo() = default;
    // The columns of a query's row, typed by their database types.
    explicit LinhaRecibo(const QSqlRecord &registro);

    void adiciona(const QString &nome, const QVariant &valor, TipoCampo tipo);
    // The type follows the value's own type.
    void adiciona(const QString &nome, const QVariant &valor);
    const ColunaRecibo *coluna(const QString &nome) const; // nullptr when absent
    QVariant valor(const QString &nome) const;             // invalid when absent
    const QList<ColunaRecibo> &colunas() const { return m_colunas; }

private:
    QList<ColunaRecibo> m_colunas;
};

// Everything a field code may read.
struct DadosRecibo {
    TipoRecibo tipo = TipoRecibo::Analise;
    LinhaRecibo linha;
    QString fantasia, razao, cnpj; // of the company
    QString usuario;               // the logged-in user's name
    int via = 1;                   // the copy being written
    QDateTime agora;               // the clock
};

// A field's text and the type of the column it came from (TipoCampo::Texto when it came
// from none), which decides its alignment under a width.
struct ValorCampo {
    QString texto;
    TipoCampo tipo = TipoCampo::Texto;
    // A printer tag of the language's own (the font and cut codes): a text receipt sends it
    // as a tag. Every other value is the record's or the shop's text, printed as it stands.
    bool tag = false;
};

// The value of one field code for the record: the general codes (fonts, cut, company,
// date, time, copy, user), then the analysis codes on an analysis, or the computed codes
// (DATA_EXTENSO, DATAEMISSAO_EXTENSO, VLR_EXTENSO, ENDERECOCOMPLETO, REFERENTE, upper
// case) and any column of the row on orders and postings. Unknown codes give "".
ValorCampo SubstituiCampos(const DadosRecibo &dados, const QString &codigo);

// Column of the current row by name (any letter case); an invalid QVariant when absent.
using LeitorColuna = std::function<QVariant(const QString &coluna)>;

// One line describing a payment order by its TIPOPAGAMENTO (0 deposit, 1 boleto, 2 by
// hand), such as "OP:  Rem. ANA / Fav. JOSE Bco: 001 C/C: 123 Valor 1.500,00"; "" for
// any other kind (Pix). Reads REMETENTE, FAVORECIDO, BANCO, AGENCIA, CONTA, DOCUMENTO,
// VALOR and TAXA.
QString Referente(const LeitorColuna &coluna);

// ENDERECO, then ", " + BAIRRO and ", " + CIDADE, each when not blank.
QString EnderecoCompleto(const LeitorColuna &coluna);

// An amount in words in reais and centavos, lower case ("mil e quinhentos reais").
QString ValorExtenso(double valor);

// A column's display text by its type: numbers '#,##0.00', dates dd/mm/yyyy, times
// hh:mm:ss, date and time together (the time left out at midnight); null gives "".
QString FormataCampo(const QVariant &valor, TipoCampo tipo);
TipoCampo TipoCampoDe(int metaTypeId);
