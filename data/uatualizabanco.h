#pragma once

#include "data/schema.h"
#include "data/utotaislancamentos.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Brings an existing database to the layout this program expects (data/schema.h), one
// numbered level at a time; the level reached is kept in CONFIGURACOES.VERSAODB of the row
// "000001". Every statement that writes commits on its own, so the levels already done stay
// done when a later one fails, and every level can run again after a failure at any of its
// steps. The catalogue is read once at the start: the existence tests answer from it until
// something is written, and ask the server after that.
//
// After the levels, at every start, the catalogue is brought in line with the declared layout
// (ConciliarEsquema) and the database's page cache is set when the header has none.
//
// Start-up runs it once, after the connections are open and before the log-in:
//
//     const QStringList pendencias = AtualizarBanco(); // on DM->Con; throws DatabaseError
//
// Table and column names are the program's own constants, never outside input.
// How a column of the catalogue's type `atual` reaches the declared type `declarado`
// (both as data/catalogue.h writes them) without losing a value: already there, by the
// server's own ALTER COLUMN TYPE, through a temporary column, or not at all (narrower text,
// another kind of value).
enum class ConversaoTipo { Nenhuma, NoLugar, PorCopia, Impossivel };
ConversaoTipo ComoConverterTipo(const QString &atual, const QString &declarado);

class TAtualizaBanco
{
public:
    explicit TAtualizaBanco(const QSqlDatabase &db) : m_db(db) {}

    // Runs the ladder, then the every-start steps. Throws DatabaseError (the levels done so
    // far stay done).
    void AtualizarBanco(const AcompanharTotais &acompanharTotais = {});

    // The last every-start step: compares the catalogue with the declared layout and mends
    // it. Missing sequences, tables (with their foreign keys), columns, indexes and triggers
    // are created; columns get the declared type, default, NOT NULL and position, keeping
    // every value. Changes nothing on a database that matches. Nothing is ever dropped. What
    // it cannot mend without losing data (a narrower declared text, a key column's type, nulls
    // in a column declared mandatory without a default) is left as it is and listed in
    // Pendencias(). Throws DatabaseError when a statement fails.
    void ConciliarEsquema();

    // Writes the program's page cache in the header when the header holds none (a shop's own
    // setting is kept). A failure (a server user without the right) is listed in Pendencias().
    void AjustarCachePaginas();

    // Before the unique index of the hidden accounts exists: keeps one row per company, user
    // and account (the lowest key) so that the index can be made.
    void RemoverContasRestritasRepetidas();

    // After the layout: the stored ledger totals, when missing, are filled from CONTA and
    // then checked against it (PrepararTotais of data/utotaislancamentos, on a connection and a
    // thread of its own, shown to `acompanhar`, which can stop it); a fill or check an earlier
    // start did not finish is taken up. Totals kept by an earlier form of their trigger are
    // filled again with the declared one. What was cut short or failed is listed in
    // Pendencias(): the sums go the plain way meanwhile.
    void PrepararTotais(const AcompanharTotais &acompanhar = {});

    // What the every-start steps left different from the declared layout, one line each.
    const QStringList &Pendencias() const { return m_pendencias; }

    bool TabelaExiste(const QString &tabela) const;
    bool CampoExiste(const QString &tabela, const QString &campo) const;
    bool IndiceExiste(const QString &indice) const;

    void CriarTabela(const QString &tabela, const QString &campo, const QString &tipo,
                     bool chavePrimaria);
    void ApagarTabela(const QString &tabela);
    // True when the column was added; any error is swallowed and answers false.
    bool CriarCampo(const QString &tabela, const QString &campo, const QString &tipo,
                    bool obrigatorio = false, const QString &padrao = {});
    void ApagarCampo(const QString &tabela, const QString &campo);
    // Sets the column's default and gives it to every existing row.
    void DefinirPadraoCampo(const QString &tabela, const QString &campo, const QString &padrao);
    // Makes the column NOT NULL (after giving the rows the default, when one is given).
    void DefinirCampoObrigatorio(const QString &tabela, const QString &campo,
                                 const QString &padrao = {});
    void ExecutarComando(const QString &sql);
    void GravarVersaoBanco(int versao, const QString &codigo);
    // 1 when there is no row or the version is empty.
    int LerVersaoBanco(const QString &codigo) const;

private:
    // Adds a column as the declared layout has it (type, NOT NULL, default).
    bool AdicionarCampo(const QString &tabela, const QString &campo);
    // Creates a declared table and its indexes, each when it is not there.
    void CriarTabelaDeclarada(const QString &tabela);
    void CriarGatilhoDeclarado(const QString &gatilho);
    // Gives a column its declared type through a temporary column, keeping the values;
    // safe to run again whatever step a failure stopped at. `posicao` (1-based) puts the
    // column back where it was; 0 leaves it last.
    void TrocarTipoCampo(const QString &tabela, const QString &campo, const QString &temporario,
                         int posicao);
    int PosicaoCampo(const QString &tabela, const QString &campo) const;
    // The column's type as data/catalogue.h writes it; empty when there is no such column.
    QString TipoCampo(const QString &tabela, const QString &campo) const;

    void ConciliarTabela(const SchemaTable &declarada, const SchemaTable &atual);
    void ConciliarColuna(const SchemaTable &declarada, const SchemaTable &atual, int indice);
    void ConciliarPosicoes(const SchemaTable &declarada);

    void Nivel27();
    void Nivel29();
    void Nivel30();
    // The numbered levels and the every-start steps up to the totals.
    void AtualizarEsquema();

    // Runs a statement that writes; what the catalogue read said no longer counts.
    void Escrever(const QString &sql, const QVariantList &valores = {});
    // The catalogue as read, while nothing has been written since; nullptr after a write.
    const Schema *Catalogo() const;

    QSqlDatabase m_db;
    QStringList m_pendencias;
    std::optional<Schema> m_catalogo;
};

// Runs the ladder on the main connection DM->Con and answers what it left different from the
// declared layout (for the error log). Throws DatabaseError.
QStringList AtualizarBanco(const AcompanharTotais &acompanharTotais = {});
