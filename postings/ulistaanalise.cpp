/*
 * Shows a dialog that lists the records of a date period in a grid backed by an in-memory dataset,
 * while subclasses supply the query (sqlLista) and the action on the current row (executaAcao).
 * The constructor creates the dataset before building the widgets, because the grid is bound to it
 * there. The first show sets both dates to today and searches. The buttons and the F2, F3 and F4
 * shortcuts lead to buscatickets, acao and reject.
 */
#include "postings/ulistaanalise.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TFListaAnalise::TFListaAnalise(QWidget *parent, const Nomes &nomes, const QList<Coluna> &colunas)
    : QDialog(parent)
{
    setWindowTitle(nomes.caption);
    // Must exist before buildLayout, which binds DBGrid1 to it through setDataset.
    qrtickets = new MemoryDataset(this);
    qrtickets->setObjectName(QStringLiteral("qrtickets"));
    buildLayout(nomes, colunas);
    connect(BitBtn2, &QPushButton::clicked, this, &TFListaAnalise::buscatickets);
    connect(breimpresssao, &QPushButton::clicked, this, &TFListaAnalise::acao);
    connect(botaoSair, &QPushButton::clicked, this, &QDialog::reject);
    // Window shortcuts: the keys work whichever field or the grid has the focus.
    auto tecla = [this](Qt::Key k, void (TFListaAnalise::*f)()) {
        connect(new QShortcut(QKeySequence(k), this), &QShortcut::activated, this, f);
    };
    tecla(Qt::Key_F2, &TFListaAnalise::buscatickets);
    tecla(Qt::Key_F3, &TFListaAnalise::acao);
    tecla(Qt::Key_F4, &QDialog::reject);
    resize(900, 520);
}

void TFListaAnalise::buildLayout(const Nomes &nomes, const QList<Coluna> &colunas)
{
    auto data = [this](const QString &nome) {
        auto *d = new DateEdit(this);
        d->setObjectName(nome);
        return d;
    };
    auto botao = [this](const QString &nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        // Without this, a focused button becomes the dialog's default, and Enter in a date field
        // would press it.
        b->setAutoDefault(false);
        return b;
    };
    dataInicial = data(nomes.dataInicial);
    dataFinal = data(nomes.dataFinal);
    BitBtn2 = botao(QStringLiteral("BitBtn2"), QStringLiteral("Pesquisar - F2"));
    breimpresssao = botao(QStringLiteral("breimpresssao"), nomes.acao);
    botaoSair = botao(nomes.sair, nomes.rotuloSair);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const Coluna &c : colunas)
        DBGrid1->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
    DBGrid1->setDataset(qrtickets);

    auto *filtro = new QHBoxLayout;
    // setBuddy moves the focus to the date field when the label's mnemonic is used.
    auto rotulo = [&](const QString &texto, QWidget *campo) {
        auto *l = new QLabel(texto, this);
        l->setBuddy(campo);
        filtro->addWidget(l);
        filtro->addWidget(campo);
    };
    rotulo(nomes.rotuloInicial, dataInicial);
    rotulo(nomes.rotuloFinal, dataFinal);
    filtro->addWidget(BitBtn2);
    filtro->addStretch(1);
    filtro->addWidget(breimpresssao);
    filtro->addWidget(botaoSair);

    auto *coluna = new QVBoxLayout(this);
    coluna->addLayout(filtro);
    // Stretch 1 gives the grid all the spare height, below the filter row.
    coluna->addWidget(DBGrid1, 1);
}

void TFListaAnalise::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show. The flag makes later shows keep the dates and the list the
    // user left.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TFListaAnalise::FormShow()
{
    // This runs from showEvent, not the constructor, so the subclass's sqlLista override is
    // already in place when buscatickets calls it.
    const QDate hoje = Environment::instance().today();
    dataInicial->setDate(hoje);
    dataFinal->setDate(hoje);
    buscatickets();
}

void TFListaAnalise::buscatickets()
{
    // When the dates fail checkInputs, no query runs and the grid keeps the previous list.
    if (!DateEdit::checkInputs({dataInicial, dataFinal}))
        return;
    const CondicaoSql sql = sqlLista();
    // The dataset is closed first so it opens again with the new SQL and parameters.
    qrtickets->close();
    if (!qrtickets->open(DM->Con, sql.texto, sql.parametros)) {
        Aviso(qrtickets->lastError(), QStringLiteral("Erro"));
        return;
    }
    FormataCamposValor(qrtickets);
}

QString TFListaAnalise::idAtual() const
{
    // A closed dataset or no current row gives an empty id.
    if (!qrtickets->isOpen() || qrtickets->currentRow() < 0)
        return QString();
    return qrtickets->fieldValue(QStringLiteral("IDANALIZE")).toString().trimmed();
}

void TFListaAnalise::acao()
{
    // executaAcao is reached only with rows to act on, as the base class promises its subclasses.
    if (!qrtickets->isOpen() || qrtickets->isEmpty())
        return;
    executaAcao();
}
