#pragma once

#include "platform/dataset/memorydataset.h"
#include "statements/uextratoregras.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The reads of a statement search, free of widgets (the forms and the ledger bench use
// them): the previous balance, the rows with their running columns, the period's totals.
// Every value is bound; database errors are thrown as DatabaseError.

// Signed sums of the postings before the start (money, fine); 0 without a start date.
std::pair<double, double> SaldoAnteriorExtrato(const FiltroExtrato &filtro);

// The rows of `sqlBase` under `condicoes` ordered by the person's name (`chaves`: NOME, then
// the date order's DATA and IDCONTA), the order made in memory (see SelectChavesPorPessoa);
// none when the select or the keys are not of that shape, or the server refuses a read.
std::optional<MemoryDataset::ChunkedSelect>
LeituraPorNomeDaPessoa(const QString &sqlBase, const QString &condicoes,
                       const QList<ServerOrder::Key> &chaves, const QSqlDatabase &db,
                       const ParametrosSql &parametros);

// Opens the rows on `dados` (its fields already set, or taken from the query). The walk
// starts at `caminhada`'s state and writes each row's balance into `colunasSaldo` (money,
// fine; empty: none) as the rows arrive, so the grid loads as it scrolls. `antesDasLinhas`,
// when given, runs once before the first row reaches the walk, or at the end when none
// comes: it can start the walk from sums read meanwhile (the date order's first rows wait
// for their whole day, read while the sums are). What it throws comes out, the rows closed.
void AbrirLinhasExtrato(MemoryDataset *dados, SaldoCorrente &caminhada, const QString &sqlBase,
                        const FiltroExtrato &filtro, const QString &ordem,
                        const QStringList &colunasSaldo,
                        const std::function<void()> &antesDasLinhas = {});

// The period's totals from one grouped read under the walk's rules.
TotaisExtrato TotaisExtratoPeriodo(const FiltroExtrato &filtro, double anteriorR,
                                   double anteriorO, RegraTipo4 regra, ConvencaoSinal sinal);

// The names the rows of a period show of their account (PESSOAS) and of the user who posted
// them (USUARIO), read once per search and looked up in memory: a select that joins them
// looks each up again for every posting, most of what reading a period costs. Codes match
// as the database's collation matches them (ChaveDaColacao), within the company read.
class NomesLancamentos
{
public:
    enum Nome {
        Pessoa,         // PESSOAS.NOME
        PessoaOuRazao,  // COALESCE(NOME, RAZAO)
        Usuario,        // USUARIO.USUARIO
        UsuarioOuAdmin, // COALESCE(USUARIO, 'ADMIN')
    };
    // The company's people, or only those of `codigo` when it names one; its users.
    void ler(const QString &codEmpresa, const QString &codigo = QString());
    // Null when the code names nobody (and the name has no default).
    QVariant nome(Nome qual, const QVariant &codigo) const;

private:
    struct NomePessoa {
        QVariant nome, razao;
    };
    QHash<QString, NomePessoa> m_pessoas;
    QHash<QString, QVariant> m_usuarios;
};

// A field of the rows showing a name of the code in `campoCodigo`.
struct NomeDaLinha {
    QString campo;
    int tamanho = 0; // characters
    NomesLancamentos::Nome nome = NomesLancamentos::Pessoa;
    QString campoCodigo;
};
// Adds it to `dados` as a calculated text field read from `nomes`, with its descending sort
// index "IDX_" + campo as the data fields have theirs.
void AdicionarNomeDaLinha(MemoryDataset *dados, const NomeDaLinha &nome,
                          std::shared_ptr<const NomesLancamentos> nomes);

// The name of the active person of kind `tipo` (PESSOAS.TIPO) with `codigo` in the company
// CodEmpresa; nothing when the code is none (letters, too long, unknown or inactive).
std::optional<QString> LocalizarPessoa(const QString &tipo, const QString &codigo);
