#pragma once

#include "data/condicaosql.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The rules of the order sheet and of the payee search that need no screen: the values of
// the sheet, its checks, the value links, which boxes each kind shows, the payee statement.

// What the sheet holds, one member per box.
struct FichaOP {
    int tipoPagamento = 0; // OPS.TIPOPAGAMENTO
    QString conta;
    QString agencia;
    QString banco;
    double valor = 0;
    double taxa = 0;
    QDate emissao; // null: blank or not a date
    QString documento;
    QString favorecido;
    QString cpfcnpj;
    QString endereco;
    QString bairro;
    QString cidade;
    QString remetente;
    QString observacao;
    QString compraOuro;
    QString debitoCodigo;
    double mil = 0;
    double fino = 0;
    int pixTipo = 0;
    QString pixChave;
};

// A text box of the sheet, its column and the column's width.
struct CampoTextoFicha {
    QString componente;
    QString coluna;
    int tamanho;
};
const QList<CampoTextoFicha> &CamposTextoFicha();
// The text of a box by its component name.
QString TextoFicha(const FichaOP &ficha, const QString &componente);

// A check that stops the save: the warning and the box that takes the focus.
struct FalhaFicha {
    QString mensagem;
    QString componente;
    bool operator==(const FalhaFicha &) const = default;
};

// The save's checks in their order: emission, value, then (debit accounts in use and a
// debit code typed) price and fine; last, a character WIN1252 cannot hold.
// `usaContaDebito` is the company's OPS_USACONTADEBITO.
std::optional<FalhaFicha> ChecaFichaOP(const FichaOP &ficha, const QString &usaContaDebito);

// OPS_USACONTADEBITO 'N' hides the debit account, price and fine.
bool FichaSemContaDebito(const QString &usaContaDebito);

// The boxes (component names) that the kind shows among those the kind decides.
QSet<QString> ComponentesVisiveisPorTipo(int tipoPagamento);
// The boxes whose visibility the kind decides.
const QStringList &ComponentesDoTipo();

// Value links: value = fine x price, fine = value / price; 0 unless both are above 0.
double CalculaValorOP(double fino, double mil);
double CalculaFinoOP(double valor, double mil);

// The default price per thousandth proposed by the sheet: the company's PRECOMILPADRAO at
// the nearest hundred, halves to the even hundred.
double PrecoMilPadraoFicha(double precoMilPadrao);

// ---- Payee search

// The fields the search may name, as its result's columns.
const QStringList &CamposPesquisaFavorecidos();
// The distinct payees of the company's orders whose `campo` holds `texto`, ordered by
// `campo`. `campo` must be one of CamposPesquisaFavorecidos (else FAVORECIDO is used).
CondicaoSql MontaSqlFavorecidos(const QString &campo, const QString &texto,
                                const QString &codEmpresa);
