/*
 * Lists every client's credits, debits and balances in money and fine gold up to a chosen day, and
 * prints them as a report. The constructor sets up the in-memory dataset's fields and then the
 * widgets. buscaconta reads the balances, sums the totals into m_totais and the total boxes, and
 * fills the grid. Button1Click hands a layout file to imprimir. The report then asks
 * inicioRelatorio for its variables and valorRelatorio for their values. Those values come from
 * the total boxes and filters, so a report shows the last search.
 */
#include "statements/ucontaclientes.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/radiogroup.h"
#include "statements/ucontaclientesloc.h"
#include "statements/uresumoconsulta.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{
const QString FormatoValor = QStringLiteral("#,##0.00");
// The section after the semicolon formats negative values, so a debit balance keeps its unit and
// shows its sign.
const QString FormatoFino = QStringLiteral("KG ,0.00;-KG ,0.00");

// Report variable names are matched ignoring letter case, so "saldoreal" and "SaldoReal" both
// answer.
bool nomeIgual(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}
} // namespace

TFcontaclientes::TFcontaclientes(QWidget *parent)
    : TFResumoPadrao(QStringLiteral("sqlconta"), parent)
{
    setObjectName(QStringLiteral("Fcontaclientes"));
    setWindowTitle(QStringLiteral("Conta Corrente Todos Clientes"));
    MemoryDataset *d = dados();
    d->addField(QStringLiteral("CODEMPRESA"), FieldType::String, 12);
    d->addField(QStringLiteral("CODPESSOA"), FieldType::String, 12);
    d->addField(QStringLiteral("NOME"), FieldType::String, 100);
    // This field order has to match the value order of the row lists built in buscaconta, because
    // appendRecords fills the fields by position.
    for (const char *campo : {"CREDITOFINO", "DEBITOFINO", "SALDOFINO", "CREDITOREAL",
                              "DEBITOREAL", "SALDOREAL"})
        d->addField(QLatin1String(campo), FieldType::Float);
    // The widgets only exist after buildLayout, so datacaixa and BEDITAR can't be touched before
    // this call.
    buildLayout();
    datacaixa->setDate(DataLancamento);
    BEDITAR->setVisible(NomeUsuario == QLatin1String("ADMIN"));
}

void TFcontaclientes::buildLayout()
{
    datacaixa = new DateEdit;
    datacaixa->setObjectName(QStringLiteral("datacaixa"));
    // The item index goes into the filter as tipoFechamento. valorRelatorio turns it back into
    // text with a list of the same three names, so both lists must stay in the same order.
    rdtipofechamento = new RadioGroup(QStringLiteral("Tipo de Fechamento:"),
                                      {"Todos", "Real", "Ouro"});
    rdtipofechamento->setObjectName(QStringLiteral("rdtipofechamento"));
    rdtipofechamento->setItemIndex(0);
    chsaldozero = new QCheckBox(QStringLiteral("Somente saldo diferente de 0 ?"));
    chsaldozero->setObjectName(QStringLiteral("chsaldozero"));
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"));
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));
    BitBtn1 = botao(QStringLiteral("Pesquisar"), QStringLiteral("BitBtn1"), "edit-find.png");
    BitBtn2 = botao(QStringLiteral("Localizar"), QStringLiteral("BitBtn2"), "edit-find.png");
    Button1 = botao(QStringLiteral("Extrato"), QStringLiteral("Button1"), "document-print.png");
    bExportPDF = botao(QStringLiteral("Exportar PDF"), QStringLiteral("bExportPDF"),
                       "document-save.png");
    BEDITAR = botao(QStringLiteral("Editar Layout"), QStringLiteral("BEDITAR"),
                    "document-properties.png");
    BitBtn5 = botao(QStringLiteral("Sair"), QStringLiteral("BitBtn5"), "system-log-out.png");

    auto *filtro = new QHBoxLayout(painelFiltro);
    filtro->setContentsMargins(0, 0, 0, 0);
    auto *data = new QVBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Data Caixa:"));
    rotulo->setBuddy(datacaixa);
    data->addWidget(rotulo);
    data->addWidget(datacaixa);
    data->addWidget(chsaldozero);
    filtro->addLayout(data);
    filtro->addWidget(rdtipofechamento);
    auto *botoes = new QGridLayout;
    botoes->addWidget(BitBtn1, 0, 0);
    botoes->addWidget(BitBtn2, 0, 1);
    botoes->addWidget(Button1, 0, 2);
    botoes->addWidget(bExportPDF, 1, 0);
    botoes->addWidget(BEDITAR, 1, 1);
    botoes->addWidget(BitBtn5, 1, 2);
    botoes->addWidget(chkWhatsApp, 2, 0, 1, 3);
    filtro->addLayout(botoes);
    filtro->addStretch(1);

    debitoreal = total(QStringLiteral("debitoreal"), FormatoValor);
    creditoreal = total(QStringLiteral("creditoreal"), FormatoValor);
    saldoreal = total(QStringLiteral("saldoreal"), FormatoValor);
    debitomil = total(QStringLiteral("debitomil"), FormatoFino);
    creditomil = total(QStringLiteral("creditomil"), FormatoFino);
    saldomil = total(QStringLiteral("saldomil"), FormatoFino);
    montarTotais({debitoreal, creditoreal, saldoreal}, {debitomil, creditomil, saldomil});

    DBGrid1->addColumn(QStringLiteral("CODPESSOA"), QStringLiteral("Código"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"), 500);
    DBGrid1->addColumn(QStringLiteral("SALDOREAL"), QStringLiteral("Saldo Real"), 130, 1);
    DBGrid1->addColumn(QStringLiteral("SALDOFINO"), QStringLiteral("Saldo Ouro"), 130, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TFcontaclientes::buscaconta);
    connect(BitBtn2, &QPushButton::clicked, this, &TFcontaclientes::BitBtn2Click);
    // The three report buttons share one handler and differ only in the mode they pass.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Modo::Extrato); });
    connect(bExportPDF, &QPushButton::clicked, this, [this] { Button1Click(Modo::ExportarPDF); });
    connect(BEDITAR, &QPushButton::clicked, this, [this] { Button1Click(Modo::Editar); });
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
    clicarComEnter({BitBtn1, BitBtn2, Button1, bExportPDF, BEDITAR});
    // Enter on the date moves focus to "Pesquisar" instead of running the search.
    navegacao->onEnter(datacaixa, [this] {
        BitBtn1->setFocus();
        return EnterNavigation::Stay;
    });
}

void TFcontaclientes::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus goes to the date every time the form is shown, not only the first time.
    datacaixa->setFocus();
}

void TFcontaclientes::buscaconta()
{
    // With an invalid date nothing is searched, and the grid and totals keep their previous
    // contents.
    if (!datacaixa->checkInput())
        return;
    FiltroSaldosClientes f;
    // A blank date gives an invalid QDate as the cut-off.
    f.corte = datacaixa->isBlank() ? QDate() : datacaixa->date();
    f.tipoFechamento = rdtipofechamento->itemIndex();
    f.excluidas = DM->qrParametros.asString(QStringLiteral("CONTA_CLIENTE_EXCLUIDA"));
    // The remittance parameter is passed as its raw text; it isn't split or checked here.
    f.remessa = DM->qrParametros.asString(QStringLiteral("CONTA_REMESSSA_OURO"));
    f.codEmpresa = CodEmpresa;
    const QList<SaldoCliente> linhas = ConsultaSaldosClientes(f);
    // The totals take every client; the box hides rows from the grid and the report only.
    m_totais = TotalizaClientes(linhas);
    MemoryDataset *d = dados();
    // Closing and reopening empties the dataset, so a new search replaces the rows instead of
    // adding to them.
    d->close();
    d->open();
    const bool somente = chsaldozero->isChecked();
    QList<QVariantList> visiveis;
    visiveis.reserve(linhas.size());
    for (const SaldoCliente &s : linhas) {
        // Clients hidden by the zero-balance box are skipped here, after their amounts are already
        // in m_totais.
        if (!SaldoClienteVisivel(s, somente))
            continue;
        visiveis.append({s.codEmpresa, s.codPessoa, s.nome, s.creditoFino, s.debitoFino,
                         s.saldoFino(), s.creditoReal, s.debitoReal, s.saldoReal()});
    }
    d->appendRecords(visiveis); // the grid follows once, on the first row
    FormataCamposValor(d);
    // The boxes show the totals over all clients, so they can differ from the sum of the rows in
    // the grid.
    saldoreal->setValue(m_totais.saldoReal);
    saldomil->setValue(m_totais.saldoFino);
    debitoreal->setValue(m_totais.debitoReal);
    debitomil->setValue(m_totais.debitoFino);
    creditoreal->setValue(m_totais.creditoReal);
    creditomil->setValue(m_totais.creditoFino);
}

void TFcontaclientes::BitBtn2Click()
{
    // Focus returns to the grid only when the dataset has rows, whether or not a name was found.
    if (LocalizarNome(this, dados()))
        DBGrid1->setFocus();
}

void TFcontaclientes::Button1Click(Modo modo)
{
    // With no rows there is nothing to print, and the layout editor doesn't open either.
    if (!temDados())
        return;
    // The mode becomes two flags: edit the layout, or export to PDF. The plain Extrato mode sets
    // neither.
    imprimir(QStringLiteral("extratogeralclientes.lrf"), modo == Modo::Editar,
             modo == Modo::ExportarPDF, chkWhatsApp->isChecked(),
             QStringLiteral("SALDO_GERAL_CLIENTES_"));
}

void TFcontaclientes::inicioRelatorio(Report &relatorio)
{
    // These names must match the ones valorRelatorio answers. "NomeRel" is answered there but
    // isn't added here.
    relatorio.addVariables(QStringLiteral("Local"),
                           {"CreditoReal", "DebitoReal", "SaldoReal", "CreditoFino",
                            "DebitoFino", "SaldoFino", "DataCaixa", "TipoFechamento",
                            "SaldoDifZero"});
}

void TFcontaclientes::valorRelatorio(const QString &nome, QVariant &valor)
{
    // A name that matches none of these branches leaves valor as it came in.
    if (nomeIgual(nome, "NomeRel"))
        valor = QStringLiteral("Extrato Geral de Clientes");
    else if (nomeIgual(nome, "CreditoReal"))
        valor = creditoreal->value();
    else if (nomeIgual(nome, "DebitoReal"))
        valor = debitoreal->value();
    else if (nomeIgual(nome, "SaldoReal"))
        valor = saldoreal->value();
    else if (nomeIgual(nome, "CreditoFino"))
        valor = creditomil->value();
    else if (nomeIgual(nome, "DebitoFino"))
        valor = debitomil->value();
    else if (nomeIgual(nome, "SaldoFino"))
        valor = saldomil->value();
    else if (nomeIgual(nome, "DataCaixa"))
        valor = datacaixa->isBlank() ? QString() : datacaixa->text();
    else if (nomeIgual(nome, "TipoFechamento"))
        valor = QStringList{"Todos", "Real", "Ouro"}.value(rdtipofechamento->itemIndex());
    else if (nomeIgual(nome, "SaldoDifZero"))
        valor = chsaldozero->isChecked() ? QStringLiteral("Sim") : QStringLiteral("Todos");
}
