/*
 * Searches the shop's gold cash postings between two dates and shows gross and fine totals, built
 * on TFExtratoPadrao, which drives the search through the overrides here. checarPesquisa stores
 * the cash parameters in m_parametros, and filtroPesquisa joins them with the two dates.
 * saldoAnterior and totaisPeriodo then work out the gross and fine sums, and mostrarTotais writes
 * them to the eight total edits. Printing starts in bextratoClick, which picks the layout from
 * rdrelatorio. The report then calls inicioRelatorio once to build the running sub-totals, and
 * valorRelatorio for each variable it needs.
 */
#include "statements/upesqcaixaouro.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usomalancamentos.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/radiogroup.h"
#include "postings/uconferencia_analize.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Display format shared by the gross and the fine total rows, so both rows show weights in KG.
const QString FormatoOuro = QStringLiteral("KG ,0.00;-KG ,0.00");
} // namespace

TFpesqcaixaouro::TFpesqcaixaouro(QWidget *parent) : TFExtratoPadrao(parent)
{
    setObjectName(QStringLiteral("Fpesqcaixaouro"));
    setWindowTitle(QStringLiteral("Pesquisa de lancamentos em Ouro"));
    // The hiding and the disconnect below come after FormCreate, so they act on the grid
    // connection and widgets as FormCreate left them.
    buildLayout();
    FormCreate();
    // No title sorting, no locate box, and of the pop-up menu only "Apagar".
    disconnect(DBGrid1, &DataGrid::titleClicked, this, nullptr);
    // The casts give the braced list a single element type. The range-for needs one type, and
    // these four widgets differ in type.
    for (QWidget *w : {static_cast<QWidget *>(lbLocalizar), static_cast<QWidget *>(elocTexto),
                       static_cast<QWidget *>(elocData), static_cast<QWidget *>(lblFiltro)})
        w->hide();
    for (QAction *a : {MenuItem2, MenuItem3, mitemeditarlayrecibo, MenuItem4})
        a->setVisible(false);
}

void TFpesqcaixaouro::buildLayout()
{
    datacaixa = new DateEdit;
    datacaixa->setObjectName(QStringLiteral("datacaixa"));
    datafinal = new DateEdit;
    datafinal->setObjectName(QStringLiteral("datafinal"));
    bpesquisar->setObjectName(QStringLiteral("BitBtn1"));
    bextrato->setObjectName(QStringLiteral("bimpressao"));
    bextrato->setText(QStringLiteral("Imprimir"));
    // Item index 0 is "Fino" and 1 is "Bruto". bextratoClick and valorRelatorio pass this index on
    // to choose the report layout and the report name.
    rdrelatorio = new RadioGroup(QStringLiteral("Modelo:"), {"Fino", "Bruto"});
    rdrelatorio->setObjectName(QStringLiteral("rdrelatorio"));
    BitBtn2 = BotaoExtrato(QStringLiteral("BitBtn2"), QStringLiteral(":/icons/16/edit-find.png"),
                           QStringLiteral("Conf. Análize"));
    BitBtn5 = BotaoExtrato(QStringLiteral("BitBtn5"), QStringLiteral(":/icons/16/system-log-out.png"),
                           QStringLiteral("Sair"));

    // Row 0 holds the captions and row 1 the date edits. The radio group and the button row each
    // span both rows, in columns 2 and 3. Stretching the empty column 4 keeps them packed to the
    // left.
    auto *filtro = new QGridLayout(painelFiltro);
    filtro->setContentsMargins(0, 0, 0, 0);
    filtro->addWidget(RotuloCampo(QStringLiteral("Data Inicial"), datacaixa), 0, 0);
    filtro->addWidget(RotuloCampo(QStringLiteral("Data Final"), datafinal), 0, 1);
    filtro->addWidget(datacaixa, 1, 0);
    filtro->addWidget(datafinal, 1, 1);
    filtro->addWidget(rdrelatorio, 0, 2, 2, 1);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {bpesquisar, bextrato, BitBtn2, BitBtn5})
        botoes->addWidget(b);
    filtro->addLayout(botoes, 0, 3, 2, 1);
    filtro->setColumnStretch(4, 1);

    CamposTotaisLinha(QStringLiteral("bruto"), FormatoOuro, saldoabruto, debitobruto,
                      creditobruto, saldobruto);
    CamposTotaisLinha(QStringLiteral("fino"), FormatoOuro, saldoafino, debitofino, creditofino,
                      saldofino);
    // The four captions head the columns, with one row labelled "Bruto:" and one labelled "Fino:".
    // Stretching column 5 keeps the edits packed to the left.
    GradeTotais(painelTotais, {"Saldo anterior:", "Debitos:", "Creditos:", "Saldo:"},
                QStringLiteral("Bruto:"), {saldoabruto, debitobruto, creditobruto, saldobruto},
                QStringLiteral("Fino:"), {saldoafino, debitofino, creditofino, saldofino})
        ->setColumnStretch(5, 1);

    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->addColumn(QStringLiteral("TIPO1"), QStringLiteral(" "), 24, 2);
    DBGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
    DBGrid1->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60, 1);
    DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("Destino"), 220);
    DBGrid1->addColumn(QStringLiteral("HISTORICO"), QStringLiteral("Histórico"), 280);
    DBGrid1->addColumn(QStringLiteral("FINO"), QStringLiteral("Fino"), 90, 1);
    DBGrid1->addColumn(QStringLiteral("TEOR"), QStringLiteral("Teor"), 60, 1);
    DBGrid1->addColumn(QStringLiteral("BRUTO"), QStringLiteral("Bruto"), 90, 1);
    DBGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 90);

    connect(BitBtn2, &QPushButton::clicked, this, &TFpesqcaixaouro::BitBtn2Click);
    // The lambda drops the clicked index. BitBtn2Click works on the dataset's current row, not on
    // the index passed with the signal.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
    navegacao->onEnter(BitBtn2, clicar(BitBtn2));
    navegacao->closeOnEscape(datacaixa);
}

// Any std::exception from LerParametrosCaixa is thrown again with "Erro: " in front of its text.
// It never returns false, and m_parametros keeps its old value when reading fails.
bool TFpesqcaixaouro::checarPesquisa()
{
    try {
        m_parametros = LerParametrosCaixa();
    } catch (const std::exception &e) {
        throw std::runtime_error(("Erro: " + QString::fromUtf8(e.what())).toStdString());
    }
    return true;
}

FiltroExtrato TFpesqcaixaouro::filtroPesquisa() const
{
    return FiltroCaixaOuro(m_parametros, datacaixa->date(), datafinal->date());
}

// Gross comes first and fine second, the same order as totaisPeriodo's anteriorBruto and
// anteriorFino parameters.
std::pair<double, double> TFpesqcaixaouro::saldoAnterior(const FiltroExtrato &filtro)
{
    const SomaValores s = somasAnteriores(filtro);
    return {s.bruto, s.fino};
}

TotaisExtrato TFpesqcaixaouro::totaisPeriodo(const FiltroExtrato &filtro, double anteriorBruto,
                                             double anteriorFino)
{
    return TotaisCaixaOuro(gruposPeriodo(filtro), anteriorBruto, anteriorFino);
}

void TFpesqcaixaouro::mostrarTotais()
{
    // The money slots of the totals hold the gross weight here.
    saldoabruto->setValue(Totais.anteriorR);
    creditobruto->setValue(Totais.creditoR);
    debitobruto->setValue(Totais.debitoR);
    saldobruto->setValue(Totais.atualR());
    saldoafino->setValue(Totais.anteriorO);
    creditofino->setValue(Totais.creditoO);
    debitofino->setValue(Totais.debitoO);
    saldofino->setValue(Totais.atualO());
}

// Does nothing when no search has opened the dataset or no row is current. Only a posting whose
// CODIGO LancamentoDeTransito accepts against the CONTA_TRANSITO parameter opens the analysis
// check. That check is modal and gets the row's CODEMPRESA and IDCONTA.
void TFpesqcaixaouro::BitBtn2Click()
{
    if (!sqlconta->isOpen() || sqlconta->currentRow() < 0)
        return;
    const QString transito = DM->qrParametros.asString(QStringLiteral("CONTA_TRANSITO"));
    if (!LancamentoDeTransito(sqlconta->fieldValue(QStringLiteral("CODIGO")).toString(),
                              transito)) {
        Aviso(QStringLiteral("Este lançamento não é uma transferência para análize\n"
                             "Selecione o um laçamento da conta de análize que ainda não foi "
                             "conferido"),
              QStringLiteral("Atenção"));
        return;
    }
    // The dialog lives on the stack, so it exists only until execDialog returns.
    TFconferencia_analize form(this);
    form.abrirLancamento(sqlconta->fieldValue(QStringLiteral("CODEMPRESA")).toString(),
                         sqlconta->fieldValue(QStringLiteral("IDCONTA")).toString());
    Environment::instance().execDialog(&form);
}

// With no open dataset or no rows, it warns and prints nothing. Otherwise it moves to the first
// row and prints. Only the user "ADMIN" gets the layout-editing flag, and PDF output is off, with
// no file name.
void TFpesqcaixaouro::bextratoClick()
{
    if (!sqlconta->isOpen() || sqlconta->rowCount() == 0) {
        Aviso(QStringLiteral("Não existem dados filtrados para impressão"),
              QStringLiteral("Atenção"));
        return;
    }
    sqlconta->setCurrentRow(0);
    imprimirRelatorio(LayoutCaixaOuro(rdrelatorio->itemIndex()),
                      NomeUsuario == QLatin1String("ADMIN"), false, QString());
}

// The variables are registered under the category "Caixa Ouro". fetchAll loads every row first, so
// rowCount counts the whole result and not only the rows fetched so far.
void TFpesqcaixaouro::inicioRelatorio(Report &relatorio)
{
    relatorio.addVariables(QStringLiteral("Caixa Ouro"),
                           {"NomeRel", "DataIniLanc", "DataFinlanc", "SAnteriorO", "CreditosO",
                            "DebitosO", "SAtualO", "SAnteriorF", "CreditosF", "DebitosF",
                            "SAtualF", "SubTotalO", "SubTotalF"});
    QList<LinhaCaixaOuro> linhas;
    sqlconta->fetchAll();
    for (int r = 0; r < sqlconta->rowCount(); ++r) {
        linhas << LinhaCaixaOuro{sqlconta->value(r, QStringLiteral("TIPO1")).toString(),
                                 sqlconta->value(r, QStringLiteral("BRUTO")).toDouble(),
                                 sqlconta->value(r, QStringLiteral("FINO")).toDouble()};
    }
    // The running sub-totals start from the previous gross and fine balances. Each row adds its
    // TIPO1, BRUTO and FINO.
    Subtotais = SubtotaisCaixaOuro(linhas, Totais.anteriorR, Totais.anteriorO);
}

void TFpesqcaixaouro::valorRelatorio(const QString &nome, QVariant &valor)
{
    // The money slots of the totals and sub-totals hold the gross weight ("O"), the fine
    // ones the fine ("F").
    if (NomeIgual(nome, "NomeRel"))
        valor = NomeRelCaixaOuro(rdrelatorio->itemIndex());
    else if (NomeIgual(nome, "DataIniLanc"))
        valor = datacaixa->text();
    else if (NomeIgual(nome, "DataFinlanc"))
        valor = datafinal->text();
    else if (!valorTotais(nome, valor, QStringLiteral("O"), QStringLiteral("F")))
        valorSubtotal(nome, valor, QStringLiteral("O"), QStringLiteral("F"));
}

// The start date edit is the first field of this page.
QWidget *TFpesqcaixaouro::primeiroCampo() const
{
    return datacaixa;
}
