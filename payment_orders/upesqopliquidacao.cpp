/*
 * Gathers the marked orders of the order list into a new financial liquidation and records its
 * party. GerarLiquidacaoOPS reads the list's whole dataset without its filter and collects the
 * rows with SEL "1". ReunirLiquidacao then gives the codes, total and sender, which fill the
 * public fields of a TFrmPesqOPLiquidacao. NovaLiquidacao must run next, before the sheet is shown
 * modally. Gravar checks the record, writes it and accepts. Only a non-empty saved code makes the
 * list read again and the liquidation's receipt print.
 */
#include "payment_orders/upesqopliquidacao.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "payment_orders/uopcomponentes.h"
#include "payment_orders/upesqop.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "postings/uticketimp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace
{

const QString kAtencao = QStringLiteral("Atenção");

// A named line box that takes at most `tamanho` characters and is owned by `dono` through Qt's
// parent tree.
QLineEdit *Texto(const QString &nome, int tamanho, QWidget *dono)
{
    auto *e = new QLineEdit(dono);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);
    return e;
}

} // namespace

TFrmPesqOPLiquidacao::TFrmPesqOPLiquidacao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPesqOPLiquidacao"));
    setWindowTitle(QStringLiteral("Ordem de Liquidação Financeira"));
    buildLayout();

    // QComboBox::activated fires only when the user picks an item, not while a name is typed, so
    // typed text never overwrites the documents.
    connect(edNome, &QComboBox::activated, this, &TFrmPesqOPLiquidacao::nomeEscolhido);
    Maiusculas(edNome->lineEdit());
    connect(bGravar, &QPushButton::clicked, this, &TFrmPesqOPLiquidacao::Gravar);
    connect(Bsair, &QPushButton::clicked, this, &QDialog::reject);

    // Enter on the total or on Gravar saves the record. A check that fails has already put focus
    // on the box at fault.
    m_navegacao = new EnterNavigation(this);
    const auto gravar = [this] {
        Gravar();
        return EnterNavigation::Stay;
    };
    m_navegacao->onEnter(edTotal, gravar);
    m_navegacao->onEnter(bGravar, gravar);
    m_navegacao->closeOnEscape(edNome);
    m_navegacao->closeOnEscape(Bsair);
}

void TFrmPesqOPLiquidacao::buildLayout()
{
    edNome = new QComboBox(this);
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setEditable(true);
    edNome->setInsertPolicy(QComboBox::NoInsert);
    edNome->setCompleter(nullptr); // a typed name never picks another party's documents
    // The name accepts at most 120 characters, typed or proposed.
    edNome->lineEdit()->setMaxLength(120);
    edNome->setMinimumWidth(420);
    edCpfCnpj = Texto(QStringLiteral("edCpfCnpj"), 20, this);
    edRgIe = Texto(QStringLiteral("edRgIe"), 20, this);
    edNotaFiscal = Texto(QStringLiteral("edNotaFiscal"), 30, this);
    edTotal = Texto(QStringLiteral("edTotal"), 30, this);
    // Display only: Gravar saves TotalLiquidacao, not this text.
    edTotal->setReadOnly(true);
    edTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edData = new DateEdit(this);
    edData->setObjectName(QStringLiteral("edData"));
    // The date comes from DataLancamento in NovaLiquidacao and cannot be changed here.
    edData->setEnabled(false);
    bGravar = Botao(QStringLiteral("bGravar"), QStringLiteral("Gravar"), this);
    Bsair = Botao(QStringLiteral("Bsair"), QStringLiteral("Cancelar"), this);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data"), edData);
    campos->addRow(QStringLiteral("Nome/Razão"), edNome);
    campos->addRow(QStringLiteral("CPF/CNPJ"), edCpfCnpj);
    campos->addRow(QStringLiteral("RG/IE"), edRgIe);
    campos->addRow(QStringLiteral("Nota Fiscal"), edNotaFiscal);
    campos->addRow(QStringLiteral("Total"), edTotal);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(bGravar);
    botoes->addWidget(Bsair);
    auto *l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addLayout(botoes);
    setTabOrder(edNome, edCpfCnpj);
    setTabOrder(edCpfCnpj, edRgIe);
    setTabOrder(edRgIe, edNotaFiscal);
    setTabOrder(edNotaFiscal, edTotal);
    setTabOrder(edTotal, bGravar);
    setTabOrder(bGravar, Bsair);
}

void TFrmPesqOPLiquidacao::CarregaFavorecidos()
{
    // The names and the two document lists are rebuilt together, so item n of edNome and entry n
    // of both lists describe the same earlier party, even when two parties share a name.
    m_anteriores = CarregaFavorecidosLiquidacao();
    edNome->clear();
    CpfCnpjFavorecidos.clear();
    RgIeFavorecidos.clear();
    for (const FavorecidoLiquidacao &f : std::as_const(m_anteriores)) {
        edNome->addItem(f.nome);
        CpfCnpjFavorecidos << f.cpfcnpj;
        RgIeFavorecidos << f.rgie;
    }
    // With no item chosen, an item is picked only by the user or proposed by NovaLiquidacao.
    edNome->setCurrentIndex(-1);
}

void TFrmPesqOPLiquidacao::NovaLiquidacao()
{
    CarregaFavorecidos();
    edData->setDate(DataLancamento);
    // The time is taken when the sheet opens and kept for the save, so a slow save still records
    // the opening time.
    m_hora = Environment::instance().now().time();
    edTotal->setText(FormataValor(TotalLiquidacao));
    // When the sender has an earlier party, that party's name and documents are proposed.
    // Otherwise the name starts blank and the documents stay empty.
    if (const auto anterior = PrimeiroFavorecidoDoRemetente(m_anteriores, RemetenteLiquidacao)) {
        edNome->setEditText(anterior->nome);
        edCpfCnpj->setText(anterior->cpfcnpj);
        edRgIe->setText(anterior->rgie);
    } else {
        edNome->setEditText(QString());
    }
    edNome->setFocus();
}

void TFrmPesqOPLiquidacao::nomeEscolhido(int indice)
{
    // An index of -1, or one past the parallel lists, leaves the documents as they were typed.
    if (indice < 0 || indice >= CpfCnpjFavorecidos.size())
        return;
    edCpfCnpj->setText(CpfCnpjFavorecidos.at(indice));
    edRgIe->setText(RgIeFavorecidos.at(indice));
}

void TFrmPesqOPLiquidacao::Gravar()
{
    LiquidacaoOP l;
    // The name is upper-cased here, so the stored name is upper case however it was entered.
    l.nome = edNome->currentText().toUpper();
    l.remetente = RemetenteLiquidacao;
    l.cpfcnpj = edCpfCnpj->text();
    l.rgie = edRgIe->text();
    l.notaFiscal = edNotaFiscal->text();
    l.data = edData->date();
    // m_hora is invalid when NovaLiquidacao never ran; the save time is used then.
    l.hora = m_hora.isValid() ? m_hora : Environment::instance().now().time();
    l.total = TotalLiquidacao;
    l.codigos = CodigosLiquidacao;
    // On a refused check the warning shows and focus goes to the child whose objectName matches
    // falha->componente, which is one of the names set in buildLayout. The sheet stays open for a
    // correction.
    if (const auto falha = ChecaLiquidacao(l)) {
        Aviso(falha->mensagem, kAtencao);
        if (auto *w = findChild<QWidget *>(falha->componente))
            w->setFocus();
        return;
    }
    // A failure goes on to the application's handler; the sheet stays open.
    CodigoLiquidacaoGravada = GravarLiquidacao(l);
    // accept runs only after GravarLiquidacao returned, so Accepted always comes with a code.
    accept();
}

void GerarLiquidacaoOPS(TFrmPesqOP *lista)
{
    MemoryDataset *ds = lista->TbOp_temp;
    // A closed list has nothing marked, so nothing happens.
    if (!ds->isOpen())
        return;
    const QString atual = lista->CodOpsAtual();
    const bool filtrado = ds->isFiltered();
    // The guard runs on every exit, early return or exception included. It restores the list's
    // filter flag and moves back to the order that was current.
    auto fim = qScopeGuard([&] {
        ds->setFiltered(filtrado);
        if (!atual.isEmpty())
            ds->locate(QStringLiteral("CODOPS"), {atual});
    });
    // The marked orders of the whole list, in its order.
    ds->setFiltered(false);
    QList<OrdemMarcadaLiq> marcadas;
    const int linhas = ds->recordCount();
    for (int r = 0; r < linhas; ++r) {
        // Only rows marked SEL "1" count. Hidden rows count too, since the filter is off.
        if (ds->value(r, QStringLiteral("SEL")).toString() != QLatin1String("1"))
            continue;
        marcadas << OrdemMarcadaLiq{ds->value(r, QStringLiteral("CODOPS")).toString(),
                                    SituacaoOP(ds->value(r, QStringLiteral("SITUACAO"))),
                                    ds->value(r, QStringLiteral("GEROULIQUIDACAO")).toString(),
                                    ds->value(r, QStringLiteral("VALOR")).toDouble(),
                                    ds->value(r, QStringLiteral("REMETENTE")).toString()};
    }
    const ReuniaoLiquidacao reuniao = ReunirLiquidacao(marcadas);
    // No code left by ReunirLiquidacao means nothing to liquidate: a warning, and no sheet.
    if (reuniao.codigos.isEmpty()) {
        Aviso(QStringLiteral("Não existem OPS marcadas passiveis de serem confirmadas."), kAtencao);
        return;
    }
    QString gravada;
    {
        // The sheet lives only in this block, so it is destroyed before the list is read again.
        TFrmPesqOPLiquidacao sheet(lista);
        sheet.CodigosLiquidacao = reuniao.codigos;
        sheet.TotalLiquidacao = reuniao.total;
        sheet.RemetenteLiquidacao = reuniao.remetente;
        sheet.NovaLiquidacao();
        if (Environment::instance().execDialog(&sheet) == QDialog::Accepted)
            gravada = sheet.CodigoLiquidacaoGravada;
    }
    // An empty code means the sheet was cancelled.
    if (gravada.isEmpty())
        return;
    lista->AbrirNovamente();
    ImprimeReciboOPLiquidacao(true, false, true, gravada, false);
}
