/*
 * Cash page in money and fine gold over a date range, built on TFExtratoPadrao. It puts itself in
 * the global FpesqConta for as long as it lives. The first time it is shown, it sets both dates to
 * the system day and searches; every show also refreshes the posting buttons from the main
 * window's actions. During a search, checarPesquisa checks the start date, starts the timer, saves
 * the in-memory order and reads the parameters. mostrarTotais then marks the totals as shown, and
 * fimPesquisa shows the elapsed time and reapplies the saved order. "Imprimir" opens the statement
 * dialog with FormConta set to this page; imprimirExtratoCaixa prints with the options in
 * OpcaoPrecoMil and OpcaoEstilo.
 */
#include "statements/upesqconta.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/env/mainwindowactions.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "statements/uextratocaixa.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace
{
// Money totals show in R$, fine gold totals in KG.
const QString FormatoReal = QStringLiteral("R$ ,0.00;-R$ ,0.00");
const QString FormatoFino = QStringLiteral("KG ,0.00;-KG ,0.00");

// The posting buttons and the main window's actions they stand for.
QList<std::pair<QPushButton *, QString>> botoesLancamento(const TFpesqConta *f)
{
    // A single mapping used both for the click connections and by atualizarBotoesLancamento. It
    // reads the button pointers, so it gives null buttons if called before buildLayout has created
    // them.
    return {{f->blancclientes, QStringLiteral("actL002")},
            {f->blancfuncionarios, QStringLiteral("actL003")},
            {f->blancdespesas, QStringLiteral("actL004")}};
}
} // namespace

TFpesqConta::TFpesqConta(QWidget *parent) : TFExtratoPadrao(parent)
{
    setObjectName(QStringLiteral("FpesqConta"));
    setWindowTitle(QStringLiteral("Caixa Dinheiro"));
    buildLayout();
    ligarTeclas();
    FormCreate();
    // The first search is in the fixed order, every title black.
    DBGrid1->setAllTitles(CorTituloNormal, true);
    OrdemGrid.clear();
    // The lambda has no receiver object, so the connection lasts until this page is destroyed.
    // That is the moment it fires and clears the global.
    FpesqConta = this;
    connect(this, &QObject::destroyed, [] { FpesqConta = nullptr; });
}

void TFpesqConta::buildLayout()
{
    datacaixa = new DateEdit;
    datacaixa->setObjectName(QStringLiteral("datacaixa"));
    datafinal = new DateEdit;
    datafinal->setObjectName(QStringLiteral("datafinal"));
    bextrato->setText(QStringLiteral("Imprimir"));
    const QString novo = QStringLiteral(":/icons/16/document-new.png");
    blancclientes = BotaoExtrato(QStringLiteral("blancclientes"), novo, QStringLiteral("Clientes"));
    blancfuncionarios = BotaoExtrato(QStringLiteral("blancfuncionarios"), novo,
                                     QStringLiteral("Funcionários"));
    blancdespesas = BotaoExtrato(QStringLiteral("blancdespesas"), novo, QStringLiteral("Despesas"));
    BitBtn5 = BotaoExtrato(QStringLiteral("BitBtn5"), QStringLiteral(":/icons/16/system-log-out.png"),
                           QStringLiteral("Sair"));
    // Shows zero time until the first search ends and fimPesquisa sets it.
    Label6 = new QLabel(QStringLiteral("00:00:00"));
    Label6->setObjectName(QStringLiteral("Label6"));
    lblteste = new QLabel;
    lblteste->setObjectName(QStringLiteral("lblteste"));

    // Row 0 holds the date captions and, right-aligned in column 2, the timing group. Row 1 holds
    // the date edits and the button row. Column 2 takes all spare width.
    auto *filtro = new QGridLayout(painelFiltro);
    filtro->setContentsMargins(0, 0, 0, 0);
    filtro->addWidget(RotuloCampo(QStringLiteral("Data Inicial:"), datacaixa), 0, 0);
    filtro->addWidget(RotuloCampo(QStringLiteral("Data Final:"), datafinal), 0, 1);
    filtro->addWidget(datacaixa, 1, 0);
    filtro->addWidget(datafinal, 1, 1);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {bpesquisar, bextrato, blancclientes, blancfuncionarios, blancdespesas,
                           BitBtn5})
        botoes->addWidget(b);
    filtro->addLayout(botoes, 1, 2);
    auto *tempo = new QHBoxLayout;
    tempo->addWidget(new QLabel(QStringLiteral("Tempo")));
    tempo->addWidget(Label6);
    tempo->addWidget(lblteste);
    filtro->addLayout(tempo, 0, 2, Qt::AlignRight);
    filtro->setColumnStretch(2, 1);

    CamposTotaisLinha(QStringLiteral("real"), FormatoReal, saldoareal, debitoreal, creditoreal,
                      saldoreal);
    CamposTotaisLinha(QStringLiteral("ouro"), FormatoFino, saldoaouro, debitoouro, creditoouro,
                      saldoouro);
    GradeTotais(painelTotais, {"Saldo anterior:", "Debitos:", "Creditos:", "Saldo:"},
                QStringLiteral("Real:"), {saldoareal, debitoreal, creditoreal, saldoreal},
                QStringLiteral("Fino:"), {saldoaouro, debitoouro, creditoouro, saldoouro})
        ->setColumnStretch(5, 1);

    DBGrid1->addColumn(QStringLiteral("TIPO1"), QStringLiteral(" "), 24, 2);
    DBGrid1->addColumn(QStringLiteral("TIPO2"), QStringLiteral(" "), 24, 2);
    DBGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
    DBGrid1->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60, 1);
    DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("Destino"), 200);
    DBGrid1->addColumn(QStringLiteral("LOOKHISTORICO"), QStringLiteral("Histórico"), 260);
    DBGrid1->addColumn(QStringLiteral("CREDITOR"), QStringLiteral("Crédito"), 95, 1);
    DBGrid1->addColumn(QStringLiteral("DEBITOR"), QStringLiteral("Débito"), 95, 1);
    DBGrid1->addColumn(QStringLiteral("MIL"), QStringLiteral("Mil"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("BRUTO"), QStringLiteral("Bruto"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("TEOR"), QStringLiteral("Teor"), 60, 1);
    DBGrid1->addColumn(QStringLiteral("FINO"), QStringLiteral("Fino"), 80, 1);
    DBGrid1->addColumn(QStringLiteral("DATADIGITACAO"), QStringLiteral("Data Dig."), 80);
    DBGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 90);
    DBGrid1->addColumn(QStringLiteral("IDCONTA"), QStringLiteral("Id.Lanc"), 70, 1);
    // Lets eventFilter see the grid's key presses, so Delete can run MenuItem1Click.
    DBGrid1->installEventFilter(this);

    // Each click asks again whether the action is enabled. The button's own enabled state is
    // refreshed only when the page is shown, and a missing main window makes the click do nothing.
    for (const auto &b : botoesLancamento(this)) {
        connect(b.first, &QPushButton::clicked, this, [acao = b.second] {
            MainWindowActions *acoes = MainWindowActions::instance();
            if (acoes && acoes->actionEnabled(acao))
                acoes->triggerAction(acao);
        });
    }
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
}

// Enter on the start date moves to the end date, and Enter on the end date runs the search. Escape
// on the end date goes back to the start date, and Escape on the start date closes the page.
void TFpesqConta::ligarTeclas()
{
    navegacao->closeOnEscape(datacaixa);
    navegacao->onEnter(datacaixa, focar(datafinal));
    navegacao->onEnter(datafinal, pesquisarAoTeclar());
    navegacao->onEscape(datafinal, focar(datacaixa));
}

// A null action text, whether the action is unknown or there is no main window, leaves the caption
// as it is and disables the button. Any non-null text, even an empty one, replaces the caption.
void TFpesqConta::atualizarBotoesLancamento()
{
    MainWindowActions *acoes = MainWindowActions::instance();
    for (const auto &[botao, nome] : botoesLancamento(this)) {
        const QString texto = acoes ? acoes->actionText(nome) : QString();
        if (!texto.isNull())
            botao->setText(texto);
        // acoes is dereferenced only when the text is non-null, and a non-null text can come only
        // from a non-null acoes.
        botao->setEnabled(!texto.isNull() && acoes->actionEnabled(nome));
    }
}

// The base handler runs first, and the buttons are refreshed on every show. m_mostrado limits the
// date setup and the first search to the first show.
void TFpesqConta::showEvent(QShowEvent *event)
{
    TFExtratoPadrao::showEvent(event);
    atualizarBotoesLancamento();
    if (m_mostrado)
        return;
    m_mostrado = true;
    // Opening the tab shows the day at once.
    const QDate hoje = DataSistema.isValid() ? DataSistema : Environment::instance().now().date();
    datacaixa->setDate(hoje);
    datafinal->setDate(hoje);
    buscaconta(true);
}

// Delete in the grid runs MenuItem1Click and consumes the key. Every other event goes on to the
// base filter.
bool TFpesqConta::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        MenuItem1Click();
        return true;
    }
    return TFExtratoPadrao::eventFilter(watched, event);
}

// Only the start date is checked. When it is invalid, it warns, focuses the start date and returns
// false, so nothing is saved. An exception from LerParametrosCaixa is not caught here.
bool TFpesqConta::checarPesquisa()
{
    if (!datacaixa->date().isValid()) {
        Aviso(QStringLiteral("Informe uma data para o caixa."), QStringLiteral("Atenção"));
        datacaixa->setFocus();
        return false;
    }
    m_tempo.start();
    lblteste->setText(QStringLiteral("Não"));
    // Saves the in-memory order, either by field names or by index name, so that fimPesquisa can
    // put it back on the new rows.
    m_camposOrdem = sqlconta->indexFieldNames();
    m_indiceOrdem = sqlconta->indexName();
    m_parametros = LerParametrosCaixa();
    return true;
}

FiltroExtrato TFpesqConta::filtroPesquisa() const
{
    return FiltroCaixaDinheiro(m_parametros, datacaixa->date(), datafinal->date());
}

PassoOrdem TFpesqConta::passoTitulo(const EstadoOrdem &atual, const QString &campo,
                                    int coluna) const
{
    return ClicarTituloCaixa(atual, campo, coluna);
}

void TFpesqConta::mostrarTotais()
{
    saldoareal->setValue(Totais.anteriorR);
    saldoaouro->setValue(Totais.anteriorO);
    creditoreal->setValue(Totais.creditoR);
    creditoouro->setValue(Totais.creditoO);
    debitoreal->setValue(Totais.debitoR);
    debitoouro->setValue(Totais.debitoO);
    saldoreal->setValue(Totais.atualR());
    saldoouro->setValue(Totais.atualO());
    lblteste->setText(QStringLiteral("Sim"));
}

// Shows 0 when the timer never started. The field names win over the index name when both were
// saved. The cursor goes to the first row when there is one. The titles are still reset, so no
// title marks the restored order.
void TFpesqConta::fimPesquisa()
{
    Label6->setText(TextoTempo(m_tempo.isValid() ? m_tempo.elapsed() : 0));
    if (sqlconta->isOpen()) {
        if (!m_camposOrdem.isEmpty())
            sqlconta->setIndexFieldNames(m_camposOrdem);
        else if (!m_indiceOrdem.isEmpty())
            sqlconta->setIndexName(m_indiceOrdem);
        if (sqlconta->rowCount() > 0)
            sqlconta->setCurrentRow(0);
    }
    DBGrid1->setAllTitles(CorTituloNormal, true);
    OrdemGrid.clear();
}

// A modal dialog on the stack. FormConta lets the dialog call back into this page until execDialog
// returns.
void TFpesqConta::bextratoClick()
{
    TFextratocaixa dialogo(this);
    dialogo.FormConta = this;
    Environment::instance().execDialog(&dialogo);
}

// Needs an open dataset with at least one row.
bool TFpesqConta::checarImpressao()
{
    if (sqlconta->isOpen() && sqlconta->rowCount() > 0)
        return true;
    Aviso(QStringLiteral("Não existem dados filtrados para impressão"), QStringLiteral("Atenção"));
    return false;
}

// The IDCONTA order stays on the rows after printing, until something sets another order.
bool TFpesqConta::imprimirExtratoCaixa(bool editar, bool pdf, const QString &arquivoPDF)
{
    if (!checarImpressao())
        return false;
    // The posting ids hold integers: "99" comes before "100".
    sqlconta->setIndexFieldNames(QStringLiteral("IDCONTA"));
    sqlconta->setCurrentRow(0);
    // The layout is chosen by the two options the statement dialog stored.
    return imprimirRelatorio(LayoutExtratoCaixa(OpcaoPrecoMil, OpcaoEstilo), editar, pdf,
                             arquivoPDF);
}

// Only the money variables are registered. The sub-totals still start from both the money and the
// fine previous balances, and count only TIPO4 'C' postings.
void TFpesqConta::inicioRelatorio(Report &relatorio)
{
    relatorio.addVariables(QStringLiteral("Caixa"),
                           {"NomeRel", "DataIniLanc", "DataFinlanc", "SAnteriorR", "CreditosR",
                            "DebitosR", "SAtualR", "SubTotalR"});
    // Every row's sub-total before anything prints: preparing again gives the same figures.
    Subtotais = SubtotaisRelatorio(linhasRelatorio(), Totais.anteriorR, Totais.anteriorO,
                                   RegraTipo4::SomenteC);
}

// The report name is always "Caixa Diario". Totals and sub-totals are looked up only with the "R"
// suffix of the registered names.
void TFpesqConta::valorRelatorio(const QString &nome, QVariant &valor)
{
    if (NomeIgual(nome, "NomeRel"))
        valor = QStringLiteral("Caixa Diario");
    else if (NomeIgual(nome, "DataIniLanc"))
        valor = datacaixa->text();
    else if (NomeIgual(nome, "DataFinlanc"))
        valor = datafinal->text();
    else if (!valorTotais(nome, valor, QStringLiteral("R"), QString()))
        valorSubtotal(nome, valor, QStringLiteral("R"), QString());
}

// The start date edit is the first field of this page.
QWidget *TFpesqConta::primeiroCampo() const
{
    return datacaixa;
}
