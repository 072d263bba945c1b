#pragma once

#include <QSqlDatabase>
#include <QString>

// Brings an existing database to the layout this program expects (data/schema.h), one
// numbered level at a time; the level reached is kept in CONFIGURACOES.VERSAODB of the row
// "000001". Every statement commits on its own, so the levels already done stay done when a
// later one fails, and every level can run again after a failure at any of its steps.
//
// Start-up runs it once, after the connections are open and before the log-in:
//
//     AtualizarBanco(); // on DM->Con; throws DatabaseError
//
// Table and column names are the program's own constants, never outside input.
class TAtualizaBanco
{
public:
    explicit TAtualizaBanco(const QSqlDatabase &db) : m_db(db) {}

    // Runs the ladder. Throws DatabaseError (the levels done so far stay done).
    void AtualizarBanco();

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

    void Nivel27();
    void Nivel29();
    void Nivel30();

    QSqlDatabase m_db;
};

// Runs the ladder on the main connection DM->Con. Throws DatabaseError.
void AtualizarBanco();
