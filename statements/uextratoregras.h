#pragma once

#include "data/condicaosql.h"
#include "data/usomalancamentos.h"
#include "platform/dataset/serverorder.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rules every statement form shares, free of widgets: which postings count, the
// running balance of the rows, the SQL of the rows and of their sums, the title-click sort
// and the report's sub-totals.

// Which rows count in the running balance and the totals, by CONTA.TIPO4.
enum class RegraTipo4 {
    VazioComoC, // 'C', and empty or null read as 'C' (client statement)
    SomenteC,   // only a stored 'C' (cash books)
    Todas,      // every row (employee statement)
};
bool ContaNoSaldo(const QString &tipo4, RegraTipo4 regra);

// How the rows carry their amounts.
enum class ConvencaoSinal {
    SemSinal, // positive amounts; TIPO1 'C' adds, 'D' subtracts
    ComSinal, // the amount carries its sign; TIPO1 only says credit or debit
};

// TIPO1 'C' is a credit and 'D' a debit. A row of any other letter is listed but counts
// nowhere: not in the running balance, the credits, the debits nor the previous balance
// (SaldoAssinado), on the screen and in the report alike.
bool EhCredito(const QString &tipo1);
bool TipoConta(const QString &tipo1);

struct TotaisExtrato {
    double anteriorR = 0, anteriorO = 0;
    double creditoR = 0, creditoO = 0; // positive sums
    double debitoR = 0, debitoO = 0;   // positive sums
    int linhas = 0;
    double periodoR() const { return creditoR - debitoR; }
    double periodoO() const { return creditoO - debitoO; }
    double atualR() const { return periodoR() + anteriorR; }
    double atualO() const { return periodoO() + anteriorO; }
};

// One pass over the rows in their order: each row's balance after it, money and fine.
// A row that does not count keeps the balance of the row before it.
class SaldoCorrente
{
public:
    explicit SaldoCorrente(RegraTipo4 regra = RegraTipo4::VazioComoC,
                           ConvencaoSinal sinal = ConvencaoSinal::SemSinal);
    void iniciar(double anteriorR, double anteriorO);
    void linha(const QString &tipo1, const QString &tipo4, double valor, double fino);
    double subtotalR() const { return m_subtotalR; }
    double subtotalO() const { return m_subtotalO; }
    const TotaisExtrato &totais() const { return m_totais; }

private:
    RegraTipo4 m_regra;
    ConvencaoSinal m_sinal;
    double m_subtotalR = 0, m_subtotalO = 0;
    TotaisExtrato m_totais;
};

// The totals of the period from grouped sums (SomaLancamentos) under the walk's rules: the
// same figures as walking every row, without reading them.
TotaisExtrato TotaisDosGrupos(const QList<GrupoLancamentos> &grupos, double anteriorR,
                              double anteriorO, RegraTipo4 regra,
                              ConvencaoSinal sinal = ConvencaoSinal::SemSinal);

// Fine over gross of the gold postings; 0 unless both are above 0.
double MediaFino(const SomaValores &ouro);

// A statement's filter. Every value goes in bound.
struct FiltroExtrato {
    QString conta;       // CONTA.CODIGO; blank: every account
    QDate inicio, fim;   // invalid: that side open
    QString tipo1;       // "C", "D" or empty for both
    QString tipo2;       // "R", "O" or empty for both
    QString tipoConta;   // the account kind, CONTA.TIPO3 ("C" clients); empty: any
    QString tipo4;       // exactly this stored letter (the cash books' 'C'); empty: any
    QStringList contasExcluidas; // accounts left out (CONTA.CODIGO), each bound
    QString codEmpresa;
};

// The filter's values from the form's choices: index 1 and 2 of "Todos", "Credito",
// "Debito" and of "Todos", "Real", "Ouro".
QString Tipo1DaEscolha(int indice);
QString Tipo2DaEscolha(int indice);

// The conditions of the rows (" where" left out, alias a): the posting 0 left out, the
// account kind, the type and currency, the stored TIPO4, the account, the accounts left out,
// then the period (parameters :data1 and :data2) or everything before the start (:inicio),
// then the company.
enum class Periodo { DoPeriodo, Anterior };
// A period from this many days on (end less start) is summed from the stored totals at its
// two ends; a shorter one plainly, from its own postings.
inline constexpr int DiasPeriodoSomadoPelosTotais = 4;
// The balance before the start also tells the stored totals what it sums.
CondicaoLancamentos CondicaoExtrato(const FiltroExtrato &filtro, Periodo periodo);

// The date order of the rows.
inline const QString OrdemData = QStringLiteral("order by a.data asc,cast(a.idconta as integer) asc");

// How the rows of `ordem` are read: the order the server gives them in (`sql`) and, for the
// date order, the runs the grid orders as they come (MemoryDataset::setRunOrder). The date
// order is read along the date index (the account's when the filter names one), so the first
// rows come without the server sorting the period, and each day's postings are ordered by
// their ids in memory. A title's ascending date order reads the same way. Any other order is
// sent as it is.
struct LeituraOrdem {
    QString sql;
    QString corrida;      // empty: the rows come in `sql`'s order
    QStringList desempate;
};
LeituraOrdem LeituraDaOrdem(const QString &ordem, const FiltroExtrato &filtro);

// The order of the rows: by `campo` only when it is one of `colunas` (the query's own) and
// the direction "ASC" or "DESC"; the amounts CREDITO and DEBITO order by VALOR, the names
// NOME and USUARIO come from joined tables and take no "a."; otherwise the date order,
// and always the date order without running balances.
QString ClausulaOrdem(const QString &campo, const QString &direcao, const QStringList &colunas,
                      bool usaSubtotal);

// The rows' SQL: the base SELECT without WHERE, the conditions, the order.
CondicaoSql ConsultaExtrato(const QString &sqlBase, const FiltroExtrato &filtro,
                            const QString &ordem);

// The rows of `sqlBase` under `condicoes` (over CONTA a, without "where") in an order asked
// of the server, `chaves` over the columns of its result, with the server sorting the keys
// alone: the keys and each row's key in CONTA (CODEMPRESA, IDCONTA) are read from CONTA and
// only the joins the keys need, sorted, then each row is read by its key in that order.
// Sorting whole rows of a long period, their joins read for every row, costs several times
// more. Posting ids are texts of digits: by their length, then as texts, they sort as
// numbers. Empty when `sqlBase` does not read CONTA as "a" once.
QString ConsultaOrdenadaPorChaves(const QString &sqlBase, const QString &condicoes,
                                  const QList<ServerOrder::Key> &chaves);

// The name of each posting's person in a select over CONTA a: NOME the expression
// `expressao` over the persons' table joined as `apelido` on the posting's company and code.
struct NomeDaPessoa {
    QString expressao;
    QString apelido;
};
// None when the select's NOME is not so plainly the person's name.
std::optional<NomeDaPessoa> NomeDaPessoaDoSelect(const QString &sqlBase);

// An order by the person's name made in memory, which Firebird 3 makes only by looking up
// the person of every posting before it sorts: the rows' keys are read from CONTA alone
// (`SelectChavesPorPessoa`), each person's place among the names from PESSOAS alone
// (`SelectPosicoesDosNomes`, for the company bound to ParametroEmpresaDasChaves: code,
// whether the name is null, its place in the order of `chave` as the server sorts it), the keys
// put in order (`OrdenarChavesLinhas`), then the rows read by theirs, `ChavesPorLeitura` at a
// time (`SelectLinhasPorChaves`). The keys: id, code and date; the conditions name the company.
QString SelectChavesPorPessoa(const QString &condicoes);
QString SelectPosicoesDosNomes(const NomeDaPessoa &nome, const ServerOrder::Key &chave);
QString SelectLinhasPorChaves(const QString &sqlBase, int chaves);
constexpr int ChavesPorLeitura = 256;
// The binding names of SelectLinhasPorChaves: the company, then key `i`.
QString ParametroEmpresaDasChaves();
QString ParametroChave(int i);

// The first day of a period of every account in the date order, read by itself
// (MemoryDataset::RunParts): `SelectDiaPorIds` gives the rows of the day bound to :diaparte
// that meet `condicoes` (without dates), CONTA read and sorted by ids before the joins, none
// when `sqlBase` does not read CONTA A at its top; `SelectProximoDia` the first date after
// :aposdia of a posting that meets `condicoes` (with the period's end), null when none.
std::optional<QString> SelectDiaPorIds(const QString &sqlBase, const QString &condicoes);
QString SelectProximoDia(const QString &condicoes);

// A row's key and what orders it: the place of its name (nameless rows have theirs), its
// date (julian day; none before every date), its id (a text of digits: by length, then bytes;
// held in place, a year's keys being millions).
struct ChaveLinha {
    static constexpr int TamanhoId = 15; // bytes of UTF-8
    int posicao = 0;
    bool semData = false;
    quint8 tamanho = 0;
    char id[TamanhoId] = {};
    qint64 dia = 0;
    QByteArrayView idTexto() const { return {id, tamanho}; }
};
// None for an id longer than ChaveLinha::TamanhoId bytes.
std::optional<ChaveLinha> NovaChaveLinha(int posicao, qint64 dia, bool semData, QByteArrayView id);
void OrdenarChavesLinhas(std::vector<ChaveLinha> &chaves);

// A client code as typed: digits only, at most the 12 characters of the column.
bool CodigoContaValido(const QString &codigo);

// The sort state of a statement's grid.
struct EstadoOrdem {
    QString direcao;                       // "ASC", "DESC" or empty
    QString campo = QStringLiteral("DATA"); // the field sorted
    int coluna = -1;                       // its grid column, -1 when the grid has none
};

inline const QColor CorTituloAsc = QColor(0, 0, 255);  // blue
inline const QColor CorTituloDesc = QColor(255, 0, 0); // red
inline const QColor CorTituloNormal = QColor(0, 0, 0);

// What a title click does.
struct PassoOrdem {
    EstadoOrdem estado;
    QColor cor;         // of the clicked title, bold
    bool pesquisar;     // run the search again (in the new state's order)
    // In memory: ascending by field names, or the descending index "IDX_" + field; both
    // empty: no in-memory order.
    QString camposMemoria;
    QString indiceMemoria;
};
// Three states per field: ascending (blue), descending (red), the date order (black).
// With running balances the search runs again in the new order; without them the rows
// are sorted in memory and only the third click searches again.
PassoOrdem ClicarTitulo(const EstadoOrdem &atual, const QString &campo, int coluna,
                        bool usaSubtotal);
// The cash book's cycle, always in memory and never searching again: ascending, descending,
// then no order, with the history as the locate field (column 0).
PassoOrdem ClicarTituloCaixa(const EstadoOrdem &atual, const QString &campo, int coluna);

// The locate boxes' filters over the sort field ('*' stands for any text); empty: none.
QString FiltroLocalizarTexto(const QString &campo, const QString &texto);
// Typed "dd/mm/yyyy": the filter once the 8 digits make a date.
QString FiltroLocalizarData(const QString &campo, const QString &textoData);

// The report's running sub-totals, row by row from the previous balance: a credit ('C')
// counting in the balance adds, a debit ('D') subtracts; other rows have no sub-total.
struct LinhaExtrato {
    QString tipo1, tipo4;
    double valor = 0, fino = 0;
};
struct SubtotalLinha {
    bool conta = false;
    double real = 0, fino = 0;
};
QList<SubtotalLinha> SubtotaisRelatorio(const QList<LinhaExtrato> &linhas, double anteriorR,
                                        double anteriorO,
                                        RegraTipo4 regra = RegraTipo4::VazioComoC);

// A report variable's name as the report asks for it: the case does not matter.
bool NomeIgual(const QString &nome, const char *variavel);

// The report's total variables: "SAnterior", "Creditos", "Debitos" and "SAtual" with
// `sufixoR` for the money slots of `t` and `sufixoO` for its fine slots (empty: none);
// nothing for any other name.
std::optional<double> VariavelTotais(const TotaisExtrato &t, const QString &nome,
                                     const QString &sufixoR, const QString &sufixoO);
