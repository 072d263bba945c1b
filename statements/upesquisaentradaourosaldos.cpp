/*
 * Builds the supplier-balances page. The constructor adds the dataset fields and grid columns,
 * restores saved column widths and shows the layout button only to ADMIN. "Pesquisar" runs
 * buscaconta, which reads the SaldoFornecedor rows for the gold remittance account and the current
 * company, totals them with TotalizaFornecedores, reloads the dataset and fills the nine total
 * fields. The three print buttons share bextratoClick. The report then reads its "Totais"
 * variables back from those fields through valorRelatorio, so a print shows the figures of the
 * last search. Column widths are saved when the page closes.
 */
#include "statements/upesquisaentradaourosaldos.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/enternavigation.h"
#include "statements/uresumoconsulta.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{
const QString ArquivoGrid = QStringLiteral("GridPesquisaEntradaOuroSaldos.ini");
// Used by the seven money and fine totals; the two percentage totals use FormatoPercentual
// instead.
const QString FormatoTotal = QStringLiteral(" ,0.00;- ,0.00");
const QString FormatoPercentual = QStringLiteral("% ,0.00;-% ,0.00");

// Report variable names are matched without regard to case, so "valorpago" and "ValorPago" reach
// the same branch of valorRelatorio.
bool nomeIgual(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}
} // namespace

TFpesquisaentradaourosaldos::TFpesquisaentradaourosaldos(QWidget *parent)
    : TFResumoPadrao(QStringLiteral("QRSALDOS"), parent)
{
    setObjectName(QStringLiteral("Fpesquisaentradaourosaldos"));
    setWindowTitle(QStringLiteral("Apuração de Saldos e Lucro"));
    MemoryDataset *d = dados();
    d->addField(QStringLiteral("CODPESSOA"), FieldType::String, 12);
    d->addField(QStringLiteral("NOME"), FieldType::String, 200);
    // These nine numeric fields follow CODPESSOA and NOME in the same order as the values each
    // record gets in buscaconta. TEOR shows three decimals; the others show two.
    for (const char *campo : {"LUCRO", "TEOR", "QUANTIDADE", "CREDITOS", "DEBITOS", "FINO",
                              "VALORFECHADO", "VALORGASTO", "VALOR"}) {
        d->addField(QLatin1String(campo), FieldType::Float);
        const QString formato = qstrcmp(campo, "TEOR") == 0 ? QStringLiteral("#,##0.000")
                                                            : QStringLiteral("#,##0.00");
        d->setDisplayFormat(d->fieldIndex(QLatin1String(campo)), formato, QString());
    }
    buildLayout();
    // This needs buildLayout to have run first, since that is where beditar is created.
    beditar->setVisible(NomeUsuario == QLatin1String("ADMIN"));
    try {
        // Runs after buildLayout, so the saved column file adjusts the columns added there.
        CarregaColunasGrid(DBGrid1, ArquivoGrid);
    } catch (const std::exception &) {
        // A damaged column file leaves the designed columns.
    }
}

void TFpesquisaentradaourosaldos::buildLayout()
{
    bpesquisar = botao(QStringLiteral("Pesquisar"), QStringLiteral("bpesquisar"), "edit-find.png");
    bextrato = botao(QStringLiteral("Extrato"), QStringLiteral("bextrato"), "document-print.png");
    bExportPDF = botao(QStringLiteral("Exportar PDF"), QStringLiteral("bExportPDF"),
                       "document-save.png");
    beditar = botao(QStringLiteral("Editar Layout"), QStringLiteral("beditar"),
                    "document-properties.png");
    BSAIR = botao(QStringLiteral("Sair"), QStringLiteral("BSAIR"), "system-log-out.png");
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"));
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));

    auto *filtro = new QHBoxLayout(painelFiltro);
    filtro->setContentsMargins(0, 0, 0, 0);
    // The filter bar holds the six controls in this order, with the stretch pushing them to the
    // left.
    for (QWidget *w : std::initializer_list<QWidget *>{bpesquisar, bextrato, bExportPDF,
                                                       beditar, chkWhatsApp, BSAIR})
        filtro->addWidget(w);
    filtro->addStretch(1);

    edbruto = total(QStringLiteral("edbruto"), FormatoTotal);
    edcreditomil = total(QStringLiteral("edcreditomil"), FormatoTotal);
    eddebitomil = total(QStringLiteral("eddebitomil"), FormatoTotal);
    edsaldoperiodo = total(QStringLiteral("edsaldoperiodo"), FormatoTotal);
    edvalorgasto = total(QStringLiteral("edvalorgasto"), FormatoTotal);
    edvalorfechado = total(QStringLiteral("edvalorfechado"), FormatoTotal);
    edvalorsaldo = total(QStringLiteral("edvalorsaldo"), FormatoTotal);
    edteormedio = total(QStringLiteral("edteormedio"), FormatoPercentual);
    edpercentuallucro = total(QStringLiteral("edpercentuallucro"), FormatoPercentual);
    auto *t = new QGridLayout(painelTotais);
    t->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<const char *, AmountEdit *>> campos = {
        {"Quantidade:", edbruto},          {"Créditos:", edcreditomil},
        {"Debitos:", eddebitomil},         {"Saldo Fino:", edsaldoperiodo},
        {"Teor Médio:", edteormedio},      {"Valor Gasto R$:", edvalorgasto},
        {"Valor Fechado R$:", edvalorfechado}, {"Valor Saldo R$:", edvalorsaldo},
        {"P. Lucro:", edpercentuallucro}};
    // The nine totals fill rows of five cells, with each label placed directly above its field.
    // For example, i = 6 ("Valor Fechado R$:") gives linha 1 and coluna 1, so the label goes to
    // grid row 2 and the field to row 3.
    for (int i = 0; i < campos.size(); ++i) {
        const int linha = i / 5, coluna = i % 5;
        t->addWidget(new QLabel(QString::fromUtf8(campos.at(i).first)), linha * 2, coluna);
        t->addWidget(campos.at(i).second, linha * 2 + 1, coluna);
    }

    const QList<std::tuple<const char *, const char *, int>> colunas = {
        {"CODPESSOA", "Código", 70},      {"NOME", "Nome", 250},
        {"LUCRO", "Lucro", 90},           {"TEOR", "Teor", 90},
        {"QUANTIDADE", "Quantidade B", 110}, {"CREDITOS", "Crédito", 110},
        {"DEBITOS", "Débito", 110},       {"FINO", "Saldo Fino", 110},
        {"VALORFECHADO", "Fechado R$", 110}, {"VALORGASTO", "Gasto R$", 110},
        {"VALOR", "Saldo R$", 110}};
    for (const auto &[campo, titulo, largura] : colunas)
        DBGrid1->addColumn(QLatin1String(campo), QString::fromUtf8(titulo), largura,
                           qstrcmp(campo, "NOME") == 0 ? 0 : 1);

    connect(bpesquisar, &QPushButton::clicked, this, &TFpesquisaentradaourosaldos::buscaconta);
    // Each print button passes its own Modo into the shared bextratoClick.
    connect(bextrato, &QPushButton::clicked, this, [this] { bextratoClick(Modo::Extrato); });
    connect(bExportPDF, &QPushButton::clicked, this,
            [this] { bextratoClick(Modo::ExportarPDF); });
    connect(beditar, &QPushButton::clicked, this, [this] { bextratoClick(Modo::Editar); });
    connect(BSAIR, &QPushButton::clicked, this, &QWidget::close);
    clicarComEnter({bpesquisar, bextrato, bExportPDF, beditar});
}

void TFpesquisaentradaourosaldos::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus returns to Pesquisar each time the page is shown.
    bpesquisar->setFocus();
}

void TFpesquisaentradaourosaldos::closeEvent(QCloseEvent *event)
{
    try {
        // Column widths are written before the base close handling runs.
        SalvaColunasGrid(DBGrid1, ArquivoGrid);
    } catch (const std::exception &) {
        // The form closes also when its column file cannot be written.
    }
    QWidget::closeEvent(event);
}

void TFpesquisaentradaourosaldos::buscaconta()
{
    // The account comes from the parameter CONTA_REMESSSA_OURO, spelled as it stands, and the
    // company from CodEmpresa.
    const QList<SaldoFornecedor> linhas = ConsultaSaldosFornecedores(
        DM->qrParametros.asString(QStringLiteral("CONTA_REMESSSA_OURO")), CodEmpresa);
    // The totals are kept in m_totais and exposed through totais(); they are computed from the
    // same rows that fill the grid.
    m_totais = TotalizaFornecedores(linhas);
    MemoryDataset *d = dados();
    // The dataset is closed and reopened before the new rows are appended, so each search starts
    // its own set of rows.
    d->close();
    d->open();
    QList<QVariantList> registros;
    registros.reserve(linhas.size());
    // Each list holds its values in the dataset's field order: code, name, then the nine numbers
    // as declared in the constructor.
    for (const SaldoFornecedor &s : linhas)
        registros.append({s.codPessoa, s.nome, s.lucro, s.teor, s.quantidade, s.creditos,
                          s.debitos, s.fino, s.valorFechado, s.valorGasto, s.valor});
    d->appendRecords(registros); // the grid follows once, on the first row
    // The report reads these edits, not m_totais, when it asks for its "Totais" values.
    edvalorgasto->setValue(m_totais.valorGasto);
    edvalorfechado->setValue(m_totais.valorFechado);
    edvalorsaldo->setValue(m_totais.valorSaldo);
    edbruto->setValue(m_totais.bruto);
    edcreditomil->setValue(m_totais.creditos);
    eddebitomil->setValue(m_totais.debitos);
    edsaldoperiodo->setValue(m_totais.saldoFino);
    edteormedio->setValue(m_totais.teorMedio);
    edpercentuallucro->setValue(m_totais.percentualLucro);
}

void TFpesquisaentradaourosaldos::bextratoClick(Modo modo)
{
    // Without rows, all three print modes do nothing.
    if (!temDados())
        return;
    // Editar and ExportarPDF each set one flag, while Extrato sets neither. The WhatsApp checkbox
    // and the file prefix are passed along in every mode.
    imprimir(QStringLiteral("entradadeourosaldo.lrf"), modo == Modo::Editar,
             modo == Modo::ExportarPDF, chkWhatsApp->isChecked(),
             QStringLiteral("SALDO_FORNECEDORES_"));
}

void TFpesquisaentradaourosaldos::inicioRelatorio(Report &relatorio)
{
    // These are the names valorRelatorio answers, except NomeRel, which it answers without it
    // being declared here. ValorPago maps to the spent-money field.
    relatorio.addVariables(QStringLiteral("Totais"),
                           {"ValorPago", "ValorFechado", "TeorMedio", "Bruto", "Debitos",
                            "Creditos", "SaldoAtual", "PercLucro", "ValorSaldo"});
}

void TFpesquisaentradaourosaldos::valorRelatorio(const QString &nome, QVariant &valor)
{
    // A name that matches none of these branches leaves valor as it came in.
    if (nomeIgual(nome, "NomeRel"))
        valor = QStringLiteral("Saldo de Fornecedores");
    else if (nomeIgual(nome, "ValorPago"))
        valor = edvalorgasto->value();
    else if (nomeIgual(nome, "ValorFechado"))
        valor = edvalorfechado->value();
    else if (nomeIgual(nome, "ValorSaldo"))
        valor = edvalorsaldo->value();
    else if (nomeIgual(nome, "TeorMedio"))
        valor = edteormedio->value();
    else if (nomeIgual(nome, "Bruto"))
        valor = edbruto->value();
    else if (nomeIgual(nome, "Debitos"))
        valor = eddebitomil->value();
    else if (nomeIgual(nome, "Creditos"))
        valor = edcreditomil->value();
    else if (nomeIgual(nome, "SaldoAtual"))
        valor = edsaldoperiodo->value();
    else if (nomeIgual(nome, "PercLucro"))
        valor = edpercentuallucro->value();
}
