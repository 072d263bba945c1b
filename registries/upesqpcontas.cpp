/*
 * Implements the chart-of-accounts picker. BuscaContas runs the query from consulta into the
 * in-memory dataset shown by the grid and orders it by the chosen radio. Typing in the search box
 * moves the current row through localizar. escolher copies the current row into PesqCodigo and
 * PesqNome, and into PesqCodEmpresa when informaEmpresa allows. consulta and informaEmpresa are
 * virtual, so the closing-account picker reuses the whole flow with another query.
 */
#include "registries/upesqpcontas.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/enternavigation.h"

#include <QLineEdit>
#include <QRadioButton>

TFPesqPContas::TFPesqPContas(QWidget *parent) : TFPesqPadrao(parent)
{
    setObjectName(QStringLiteral("FPesqPContas"));
    setWindowTitle(QStringLiteral("Pesquisa de Plano de Contas"));
    sqlpcontas = new MemoryDataset(this);
    sqlpcontas->setObjectName(QStringLiteral("sqlpcontas"));
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setDataset(sqlpcontas);
    DBGrid1->addColumn(QStringLiteral("CODPESSOA"), QStringLiteral("Código"), 60, 1);
    DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("Descrição"), 300);
    DBGrid1->addColumn(QStringLiteral("STATUS"), QStringLiteral("Status"), 70);
    montar(DBGrid1);
    resize(500, 420);

    Navegacao->onEnter(epesquisa, [this] {
        // Enter moves to the grid only when there are rows to choose from; otherwise the focus
        // stays in the search box.
        if (sqlpcontas->isOpen() && !sqlpcontas->isEmpty())
            DBGrid1->setFocus();
        return EnterNavigation::Stay;
    });
    Navegacao->onEnter(DBGrid1, [this] {
        escolher();
        return EnterNavigation::Stay;
    });
    Navegacao->onEscape(DBGrid1, [this] {
        epesquisa->setFocus();
        return EnterNavigation::Stay;
    });
    // Every keystroke repositions the grid; there is no separate search step for locating.
    connect(epesquisa, &QLineEdit::textChanged, this, &TFPesqPContas::localizar);
    for (QRadioButton *radio : {RadioButton1, RadioButton2})
        connect(radio, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado && sqlpcontas->isOpen() && !sqlpcontas->isEmpty())
                BuscaContas();
        });
}

ConsultaPesquisa TFPesqPContas::consulta() const
{
    return SqlPlanoContas(CodEmpresa);
}

void TFPesqPContas::BuscaContas()
{
    const ConsultaPesquisa c = consulta(); // may refuse a bad parameter before any reading
    // Closing only after the query is built means a refused parameter leaves the previous list in
    // place.
    sqlpcontas->close();
    sqlpcontas->open(ExecutarSql(DM->Con, c.sql, c.valores));
    ordenar();
}

void TFPesqPContas::ordenar()
{
    if (sqlpcontas->isEmpty())
        return;
    // The index field sets the grid order: code for F-2, name for F-1. The first row is then made
    // current.
    sqlpcontas->setIndexFieldNames(porCodigo() ? QStringLiteral("CODPESSOA")
                                               : QStringLiteral("NOME"));
    sqlpcontas->setCurrentRow(0);
}

void TFPesqPContas::pesquisar()
{
    BuscaContas();
}

void TFPesqPContas::localizar(const QString &texto)
{
    // A blank text does nothing, including the one left by clearing the box below, so clearing
    // does not go round again.
    if (EstaVazio(texto) || !sqlpcontas->isOpen())
        return;
    if (!porCodigo()) {
        // Name search is by prefix. A text that begins no name is wiped, so the user starts over.
        if (sqlpcontas->locate(QStringLiteral("NOME"), {texto}, MemoryDataset::PartialKey) < 0)
            epesquisa->clear();
        return;
    }
    // Code search first looks for an exact match, which leaves the current row there.
    if (sqlpcontas->locate(QStringLiteral("CODPESSOA"), {texto}) >= 0)
        return;
    // "1" on the way to "10" stays: only a text that begins no code is cleared, and the
    // grid keeps its row until a code matches whole.
    const int atual = sqlpcontas->currentRow();
    if (sqlpcontas->locate(QStringLiteral("CODPESSOA"), {texto}, MemoryDataset::PartialKey) < 0)
        epesquisa->clear();
    // The row from before the partial search is put back, whatever that search did, so the grid
    // moves only on a whole match.
    sqlpcontas->setCurrentRow(atual);
}

void TFPesqPContas::escolher()
{
    // Needs a current row in an open, non-empty list. Otherwise the picker closes with reject and
    // Confirmou stays false.
    if (sqlpcontas->isOpen() && !sqlpcontas->isEmpty() && sqlpcontas->currentRow() >= 0) {
        PesqCodigo = sqlpcontas->fieldValue(QStringLiteral("CODPESSOA")).toString();
        PesqNome = sqlpcontas->fieldValue(QStringLiteral("NOME")).toString();
        if (informaEmpresa())
            PesqCodEmpresa = sqlpcontas->fieldValue(QStringLiteral("CODEMPRESA")).toString();
        Confirmou = true;
        accept();
        return;
    }
    reject();
}

bool PesquisarPlanoContas()
{
    if (!FPesqPContas)
        FPesqPContas = new TFPesqPContas; // kept for the rest of the run, as start-up's
    Confirmou = false;
    // Closed before rereading, so a failure in BuscaContas does not leave the previous list open
    // behind the error.
    FPesqPContas->sqlpcontas->close();
    FPesqPContas->BuscaContas();
    Environment::instance().execDialog(FPesqPContas);
    return Confirmou;
}
