/*
 * Turns the shared person statement into a statement of one account. buildLayout adds the type and
 * currency combos, the posting, layout, exit and WhatsApp controls, and the two-row totals panel
 * to the inherited widgets. ligarTeclas then wires Enter and Escape over them. A search filters
 * rows by filtroPesquisa, while saldoAnterior computes the opening balance without the combos.
 * mostrarTotais copies the shared Totais into the eight total fields. imprimirExtrato registers a
 * fresh company source with the report and prints it, optionally to a PDF that is then sent by
 * WhatsApp.
 */
#include "statements/uextratoconta.h"

#include "data/databaseerror.h"
#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/urelatorio.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "statements/uextratoconsulta.h"
#include "whatsapp/uwappmensagem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Display format of the fine totals; the money row uses "#,##0.00" instead.
const QString FormatoFino = QStringLiteral("KG ,0.00;-KG ,0.00");

// Items keep their order, so index 0 is the first item; filtroPesquisa turns these indexes into
// the filter through Tipo1DaEscolha and Tipo2DaEscolha.
QComboBox *escolha(const QString &nome, const QStringList &itens)
{
    auto *c = new QComboBox;
    c->setObjectName(nome);
    c->addItems(itens);
    return c;
}
} // namespace

TFExtratoConta::TFExtratoConta(const QString &rotuloCodigo, const QString &textoLancamento,
                               OrdemTotais ordem, QWidget *parent)
    : TFExtratoPessoa(parent)
{
    // The layout must come first, because ligarTeclas hands BitBtn1 and beditar to the Enter
    // navigation and buildLayout creates them.
    buildLayout(rotuloCodigo, textoLancamento, ordem);
    ligarTeclas();
}

TFExtratoConta::~TFExtratoConta()
{
    // The report gives up its pointers before m_empresa is destroyed with the other members after
    // this body, so it never holds the freed company source.
    frReport1->clearDataSources();
}

void TFExtratoConta::buildLayout(const QString &rotuloCodigo, const QString &textoLancamento,
                                 OrdemTotais ordem)
{
    rdtipo = escolha(QStringLiteral("rdtipo"), {"Todos", "Credito", "Debito"});
    rdmoeda = escolha(QStringLiteral("rdmoeda"), {"Todos", "Real", "Ouro"});
    BitBtn1 = BotaoExtrato(QStringLiteral("BitBtn1"), QStringLiteral(":/icons/16/document-new.png"),
                           textoLancamento);
    beditar = BotaoExtrato(QStringLiteral("beditar"),
                           QStringLiteral(":/icons/16/document-properties.png"),
                           QStringLiteral("Editar Layout"));
    // Only the user named ADMIN sees the layout designer button.
    beditar->setVisible(NomeUsuario == QLatin1String("ADMIN"));
    BitBtn5 = BotaoExtrato(QStringLiteral("BitBtn5"), QStringLiteral(":/icons/16/system-log-out.png"),
                           QStringLiteral("Sair"));
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"));
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));

    // The inherited grid gets Tipo and Moeda in columns 4 and 5, with captions on row 0 and combos
    // on row 1. A button row spanning six columns goes on row 2.
    QGridLayout *filtro = gradeFiltro(rotuloCodigo, QStringLiteral("Data inicial:"));
    filtro->addWidget(RotuloCampo(QStringLiteral("Tipo"), rdtipo), 0, 4);
    filtro->addWidget(RotuloCampo(QStringLiteral("Moeda"), rdmoeda), 0, 5);
    filtro->addWidget(rdtipo, 1, 4);
    filtro->addWidget(rdmoeda, 1, 5);
    auto *botoes = new QHBoxLayout;
    // bpesquisar and bextrato come from the base form; this list sets the on-screen order of the
    // buttons.
    for (QPushButton *b : {bpesquisar, BitBtn1, bextrato, beditar, BitBtn5})
        botoes->addWidget(b);
    botoes->addWidget(chkWhatsApp);
    botoes->addStretch(1);
    filtro->addLayout(botoes, 2, 0, 1, 6);

    // CamposTotaisLinha fills the four pointers by reference, in the order previous, debit,
    // credit, balance, naming them saldoa/debito/credito/saldo plus the suffix.
    CamposTotaisLinha(QStringLiteral("real"), QStringLiteral("#,##0.00"), saldoareal, debitoreal, creditoreal,
                      saldoreal);
    CamposTotaisLinha(QStringLiteral("ouro"), FormatoFino, saldoaouro, debitoouro, creditoouro,
                      saldoouro);
    // The three lists must stay aligned by index so each caption sits over its fields.
    // DebitosPrimeiro swaps items 1 and 2 in all of them, giving "Saldo anterior:", "Debitos:",
    // "Creditos:", "Saldo:".
    QStringList titulos = {"Saldo anterior:", "Creditos:", "Debitos:", "Saldo:"};
    QList<AmountEdit *> real = {saldoareal, creditoreal, debitoreal, saldoreal};
    QList<AmountEdit *> fino = {saldoaouro, creditoouro, debitoouro, saldoouro};
    if (ordem == OrdemTotais::DebitosPrimeiro) {
        titulos.swapItemsAt(1, 2);
        real.swapItemsAt(1, 2);
        fino.swapItemsAt(1, 2);
    }
    // The fields fill columns 1 to 4, so stretching column 5 takes the spare width and keeps the
    // fields packed to the left.
    GradeTotais(painelTotais, titulos, QStringLiteral("Real:"), real, QStringLiteral("Fino:"), fino)
        ->setColumnStretch(5, 1);

    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { abrirLancamento(); });
    // The same print path as "Extrato", but opening the designer instead of the preview.
    connect(beditar, &QPushButton::clicked, this, [this] { imprimirExtrato(true); });
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
}

void TFExtratoConta::ligarTeclas()
{
    // A filled code moves on, and leaving the field runs ecodExit through ecodSaiu; an empty code
    // opens the account picker and keeps the focus.
    navegacao->onEnter(ecod, [this] {
        if (!ecod->text().trimmed().isEmpty())
            return EnterNavigation::Next; // the check runs on leaving
        escolherConta();
        return EnterNavigation::Stay;
    });
    // Escape walks back from dtfinal to dtinicio to ecod, and Escape in ecod closes the form.
    navegacao->closeOnEscape(ecod);
    navegacao->onEscape(dtinicio, focar(ecod));
    navegacao->onEscape(dtfinal, focar(dtinicio));
    navegacao->onEnter(BitBtn1, clicar(BitBtn1));
    navegacao->onEnter(beditar, clicar(beditar));
}

void TFExtratoConta::ecodExit()
{
    // An empty code is accepted as is; a filled one passes when mostrarPessoa finds the account.
    if (ecod->text().trimmed().isEmpty() || mostrarPessoa())
        return;
    // An unknown code is wiped together with the shown name, and focus returns so the user must
    // type another.
    Aviso(mensagemNaoLocalizado(), QStringLiteral("Atenção"));
    ecod->clear();
    edNome->clear();
    ecod->setFocus();
}

void TFExtratoConta::semRecibos()
{
    // Hides the three receipt entries that the base form adds to the grid's popup menu.
    for (QAction *a : {MenuItem2, MenuItem3, mitemeditarlayrecibo})
        a->setVisible(false);
}

FiltroExtrato TFExtratoConta::filtroPesquisa() const
{
    FiltroExtrato f = filtroPessoa();
    f.tipo1 = Tipo1DaEscolha(rdtipo->currentIndex());
    f.tipo2 = Tipo2DaEscolha(rdmoeda->currentIndex());
    return f;
}

std::pair<double, double> TFExtratoConta::saldoAnterior(const FiltroExtrato &filtro)
{
    // Works on a copy with tipo1 and tipo2 cleared, so the opening balance counts every type and
    // currency of the account.
    FiltroExtrato conta = filtro;
    conta.tipo1.clear();
    conta.tipo2.clear();
    return SaldoAnteriorExtrato(conta);
}

void TFExtratoConta::mostrarTotais()
{
    // atualR and atualO derive the final balances from these same Totais.
    saldoareal->setValue(Totais.anteriorR);
    saldoaouro->setValue(Totais.anteriorO);
    creditoreal->setValue(Totais.creditoR);
    creditoouro->setValue(Totais.creditoO);
    debitoreal->setValue(Totais.debitoR);
    debitoouro->setValue(Totais.debitoO);
    saldoreal->setValue(Totais.atualR());
    saldoouro->setValue(Totais.atualO());
}

void TFExtratoConta::bextratoClick()
{
    imprimirExtrato(false);
}

void TFExtratoConta::imprimirExtrato(bool editar)
{
    // Nothing is printed unless the dataset is open and has at least one row.
    if (!checarExtrato(mensagemExtratoSemConta(), sqlconta->isOpen() && sqlconta->rowCount() > 0))
        return;
    // Puts the dataset on its first row before the report reads it.
    sqlconta->setCurrentRow(0);
    const bool whatsapp = chkWhatsApp->isChecked();
    try {
        prepararRelatorio();
        // Replaced for each print: the company may have changed since the last one.
        std::unique_ptr<TableDataSource> empresa = FonteEmpresaRelatorio();
        // The source is registered first and then handed to m_empresa, which keeps it alive while
        // the report points to it; the previous source is freed by this assignment.
        frReport1->addDataSource(empresa.get());
        m_empresa = std::move(empresa);
        // A PDF name is made only when WhatsApp is ticked; otherwise the file name stays empty.
        const QString arquivo = whatsapp ? NomeArquivoPDF(basePDF()) : QString();
        // Exports to PDF without preview only when sending and the subclass turns off
        // previaAoEnviar; otherwise it shows the preview or the designer.
        const bool ok =
            imprimirRelatorio(layoutExtrato(), editar, whatsapp && !previaAoEnviar(), arquivo);
        // The file is sent only when printing reported success.
        if (ok && whatsapp)
            EnviarArquivoWhatsApp(this, arquivo);
    } catch (const DatabaseError &e) {
        // Database errors keep their SQL code; other errors become runtime_error, both prefixed
        // with "Erro: ".
        throw DatabaseError(QStringLiteral("Erro: ") + e.message(), e.sqlCode());
    } catch (const std::exception &e) {
        throw std::runtime_error(("Erro: " + QString::fromUtf8(e.what())).toStdString());
    }
}

// Report variables whose names match the totals get the R and O figures; any other name leaves
// valor untouched.
void TFExtratoConta::valorRelatorio(const QString &nome, QVariant &valor)
{
    // The figures of the panel are the search's totals.
    valorTotais(nome, valor, QStringLiteral("R"), QStringLiteral("O"));
}
