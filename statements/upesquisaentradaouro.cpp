/*
 * Implements the supplier gold-intake page. After the base search, the postings are copied into
 * the in-memory TMP_CC_CLIENTE, with running sub-totals and credit/debit figures from
 * CalculaEntradaOuro, and sqlconta is closed. When a client names the supplier in
 * pessoas.fornecedor_codpessoa, that client's money postings fill TMP_CC_ENTREGA and the "ficha"
 * panel through CalculaFicha. The totals shown on screen are copied into the one-row dataset
 * "totais" just before printing. The three data sources are registered once, and only the company
 * source is added per print.
 */
#include "statements/upesquisaentradaouro.h"

#include "data/databaseerror.h"
#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ugridcolunas.h"
#include "data/ufuncoes.h"
#include "data/urelatorio.h"
#include "data/usomalancamentos.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/radiogroup.h"
#include "postings/ulancfechamento.h"
#include "registries/upesqcli.h"
#include "statements/uextratoconsulta.h"
#include "statements/uextratoconta.h"
#include "statements/upesquisaentradaouroselext.h"
#include "whatsapp/uwappmensagem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Display format for every gold (kg) figure on this page.
const QString FormatoFino = QStringLiteral("KG ,0.00;-KG ,0.00");
const QString FormatoPercentual = QStringLiteral("% ,0.00;-% ,0.00");

// Every total on this page is built through here, so all of them share the same third CampoTotal
// argument.
AmountEdit *total(const QString &nome, const QString &formato)
{
    return CampoTotal(nome, formato, 105);
}

double numero(const MemoryDataset *d, int linha, const char *campo)
{
    return d->value(linha, QLatin1String(campo)).toDouble();
}

QString texto(const MemoryDataset *d, int linha, const char *campo)
{
    return d->value(linha, QLatin1String(campo)).toString();
}

QList<LinhaEntradaOuro> linhasEntrada(MemoryDataset *d)
{
    // Fetching first makes rowCount cover every row. The list keeps dataset order, so entry r
    // always describes row r, which preencherFornecedor and preencherFicha rely on when copying.
    d->fetchAll();
    QList<LinhaEntradaOuro> linhas;
    linhas.reserve(d->rowCount());
    for (int r = 0; r < d->rowCount(); ++r) {
        linhas << LinhaEntradaOuro{texto(d, r, "TIPO1"), texto(d, r, "TIPO2"),
                                   numero(d, r, "VALOR"), numero(d, r, "FINO"),
                                   numero(d, r, "BRUTO")};
    }
    return linhas;
}

// A row of TMP_CC_CLIENTE or TMP_CC_ENTREGA from a row of the postings read.
QVariantList copiaLinha(const MemoryDataset *destino, const MemoryDataset *origem, int r,
                        const QStringList &campos)
{
    // The list is sized to the destination's fields, and fields not named in campos stay null. The
    // calculated fields are written afterwards by the callers.
    QVariantList v(destino->fieldCount());
    for (const QString &c : campos)
        v[destino->fieldIndex(c)] = origem->value(r, c);
    return v;
}
} // namespace

// Both TMP_CC_CLIENTE and TMP_CC_ENTREGA get this same shape, so copiaLinha and the report bands
// work on either. The names must include every field in the copy lists and every calculated field
// written later.
void CamposContaEntrada(MemoryDataset *dados)
{
    const auto campo = [dados](const char *nome, FieldType tipo, int tamanho = 0) {
        dados->addField(QLatin1String(nome), tipo, tamanho);
    };
    campo("CODEMPRESA", FieldType::String, 12);
    campo("DATA", FieldType::Date);
    campo("HISTORICO", FieldType::String, 100);
    campo("CODIGO", FieldType::String, 12);
    for (const char *t : {"TIPO1", "TIPO2", "TIPO3", "TIPO4"})
        campo(t, FieldType::String, 1);
    for (const char *n : {"VALOR", "MIL", "BRUTO", "FINO", "TEOR"})
        campo(n, FieldType::Float);
    campo("NOME", FieldType::String, 100);
    campo("USUARIO", FieldType::String, 20);
    for (const char *n : {"SUBTOTAL", "SUBTOTALF", "SUBTOTALGERALR", "SUBTOTALGERALF"})
        campo(n, FieldType::Float);
    campo("IDCONTA", FieldType::String, 12);
    for (const char *n : {"CREDITO", "DEBITO", "VALOR2"})
        campo(n, FieldType::Float);
    campo("CODUSUARIOAPAGOU", FieldType::String, 12);
    campo("DATAAPAGOU", FieldType::Date);
    campo("HORARIOAPAGOU", FieldType::Time);
}

// One row holds the screen totals for the report. preencherTotais writes each of these thirteen
// fields.
void CamposTotaisEntrada(MemoryDataset *dados)
{
    for (const char *n : {"valorpago", "termedio", "bruto", "saldoanterior", "debitos", "credito",
                          "saldoatual", "valorfechado", "valorentregue", "valorrestante",
                          "saldofechamentoanterior", "saldofechamentoperiodo",
                          "saldofechamentogeral"})
        dados->addField(QLatin1String(n), FieldType::Float);
}

TFpesquisaentradaouro::TFpesquisaentradaouro(QWidget *parent) : TFExtratoPessoa(parent)
{
    setObjectName(QStringLiteral("Fpesquisaentradaouro"));
    setWindowTitle(QStringLiteral("Pesquisa entrada de ouro"));
    // The datasets must exist before buildLayout, which binds the grid to TMP_CC_CLIENTE.
    criarDados();
    buildLayout();
    ligarTeclas();
    FormCreate();
    // The rows stay in date order; "Apagar" works on the rows shown.
    disconnect(DBGrid1, &DataGrid::titleClicked, this, &TFExtratoPadrao::DBGrid1TitleClick);
    disconnect(MenuItem1, &QAction::triggered, this, &TFExtratoPadrao::MenuItem1Click);
    connect(MenuItem1, &QAction::triggered, this, &TFpesquisaentradaouro::deletaconta);
    for (QAction *a : {MenuItem2, MenuItem3, mitemeditarlayrecibo})
        a->setVisible(false);
}

TFpesquisaentradaouro::~TFpesquisaentradaouro()
{
    // The data sources are owned by unique_ptr members that are destroyed after this body.
    // Clearing them first leaves the report with no dangling source.
    frReport1->clearDataSources();
}

void TFpesquisaentradaouro::criarDados()
{
    TMP_CC_CLIENTE = new MemoryDataset(this);
    TMP_CC_CLIENTE->setObjectName(QStringLiteral("TMP_CC_CLIENTE"));
    TMP_CC_ENTREGA = new MemoryDataset(this);
    TMP_CC_ENTREGA->setObjectName(QStringLiteral("TMP_CC_ENTREGA"));
    CamposContaEntrada(TMP_CC_CLIENTE);
    CamposContaEntrada(TMP_CC_ENTREGA);
    totais = new MemoryDataset(this);
    totais->setObjectName(QStringLiteral("totais"));
    CamposTotaisEntrada(totais);
    // Each dataset is opened after all its fields are defined, then has its value fields
    // formatted.
    for (MemoryDataset *d : {TMP_CC_CLIENTE, TMP_CC_ENTREGA, totais}) {
        d->open();
        FormataCamposValor(d);
    }
    m_fonteCliente = std::make_unique<DatasetSource>(QStringLiteral("TMP_CC_CLIENTE"), TMP_CC_CLIENTE);
    m_fonteEntrega = std::make_unique<DatasetSource>(QStringLiteral("TMP_CC_ENTREGA"), TMP_CC_ENTREGA);
    m_fonteTotais = std::make_unique<DatasetSource>(QStringLiteral("totais"), totais);
    // These names are the ones the report layouts look up. The sources are registered only once,
    // so refilling the datasets is enough before each print.
    for (ReportDataSource *s :
         std::initializer_list<ReportDataSource *>{m_fonteCliente.get(), m_fonteEntrega.get(),
                                                   m_fonteTotais.get()})
        frReport1->addDataSource(s);
}

void TFpesquisaentradaouro::buildLayout()
{
    BitBtn1 = BotaoExtrato(QStringLiteral("BitBtn1"),
                           QStringLiteral(":/icons/16/accessories-calculator.png"),
                           QStringLiteral("Fechamento"));
    BitBtn2 = BotaoExtrato(QStringLiteral("BitBtn2"), QStringLiteral(":/icons/16/document-new.png"),
                           QStringLiteral("Lacamento de ouro"));
    BSAIR = BotaoExtrato(QStringLiteral("BSAIR"), QStringLiteral(":/icons/16/system-log-out.png"),
                         QStringLiteral("Sair"));

    QGridLayout *filtro = gradeFiltro(QStringLiteral("Fornecedor"), QStringLiteral("Data inicial"));
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {bpesquisar, BitBtn1, BitBtn2, bextrato, BSAIR})
        botoes->addWidget(b);
    filtro->addLayout(botoes, 1, 4);

    edsaldoanteriormil = total(QStringLiteral("edsaldoanteriormil"), FormatoFino);
    edcreditomil = total(QStringLiteral("edcreditomil"), FormatoFino);
    eddebitomil = total(QStringLiteral("eddebitomil"), FormatoFino);
    edsaldoperiodo = total(QStringLiteral("edsaldoperiodo"), FormatoFino);
    edsaldogeral = total(QStringLiteral("edsaldogeral"), FormatoFino);
    edbruto = total(QStringLiteral("edbruto"), FormatoFino);
    edvalorgasto = total(QStringLiteral("edvalorgasto"), QStringLiteral("#,##0.00"));
    edteormedio = total(QStringLiteral("edteormedio"), FormatoPercentual);
    edpercentuallucro = total(QStringLiteral("edpercentuallucro"), FormatoPercentual);
    edsaldoanteriorficha = total(QStringLiteral("edsaldoanteriorficha"), QStringLiteral("#,##0.00"));
    edsaldofichaperiodo = total(QStringLiteral("edsaldofichaperiodo"), QStringLiteral("#,##0.00"));
    edsaldofichageral = total(QStringLiteral("edsaldofichageral"), QStringLiteral("#,##0.00"));
    edvalorfechado = total(QStringLiteral("edvalorfechado"), QStringLiteral("#,##0.00"));
    edvalorentregue = total(QStringLiteral("edvalorentregue"), QStringLiteral("#,##0.00"));
    edvalorrestante = total(QStringLiteral("edvalorrestante"), QStringLiteral("#,##0.00"));

    auto *figuras = new QGridLayout;
    const QList<std::pair<QString, AmountEdit *>> campos = {
        {"S. anterior KG:", edsaldoanteriormil}, {"Créditos:", edcreditomil},
        {"Debitos:", eddebitomil},               {"Saldo Período:", edsaldoperiodo},
        {"Saldo Geral KG:", edsaldogeral},       {"Qtd. Bruto:", edbruto},
        {"Valor Gasto R$:", edvalorgasto},       {"Teor Médio:", edteormedio},
        {"P. Lucro:", edpercentuallucro}};
    // Five figures per row pair: figure i puts its label at row (i/5)*2 and its field one row
    // below, in column i%5. For example, i = 6 ("Valor Gasto R$:") gives the label at row 2,
    // column 1, and the field at row 3, column 1.
    for (int i = 0; i < campos.size(); ++i) {
        figuras->addWidget(new QLabel(campos.at(i).first), (i / 5) * 2, i % 5);
        figuras->addWidget(campos.at(i).second, (i / 5) * 2 + 1, i % 5);
    }
    pnSaldoEntregue = new QGroupBox;
    pnSaldoEntregue->setObjectName(QStringLiteral("pnSaldoEntregue"));
    auto *ficha = new QGridLayout(pnSaldoEntregue);
    // The first three columns hold the client's money balance and the last three the closing
    // figures, matching the order of camposFicha.
    ficha->addWidget(new QLabel(QStringLiteral("S A L D O   F I C H A")), 0, 0, 1, 3,
                     Qt::AlignCenter);
    ficha->addWidget(new QLabel(QStringLiteral("T R A V A M E N T O")), 0, 3, 1, 3,
                     Qt::AlignCenter);
    const QList<std::pair<QString, AmountEdit *>> camposFicha = {
        {"Saldo Anterior:", edsaldoanteriorficha}, {"Período:", edsaldofichaperiodo},
        {"Geral :", edsaldofichageral},            {"Fechado", edvalorfechado},
        {"Entregue", edvalorentregue},             {"Restante", edvalorrestante}};
    for (int i = 0; i < camposFicha.size(); ++i) {
        ficha->addWidget(new QLabel(camposFicha.at(i).first), 1, i);
        ficha->addWidget(camposFicha.at(i).second, 2, i);
    }
    // Hidden until ClienteDoFornecedor finds a linked client.
    pnSaldoEntregue->hide();
    auto *t = new QHBoxLayout(painelTotais);
    t->setContentsMargins(0, 0, 0, 0);
    t->addLayout(figuras);
    t->addWidget(pnSaldoEntregue);
    t->addStretch(1);

    // The grid shows the copied rows, not sqlconta, because sqlconta is closed once its rows are
    // copied.
    DBGrid1->setDataset(TMP_CC_CLIENTE);
    DBGrid1->clearColumns(); // the designed columns, not one per field
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->addColumn(QStringLiteral("TIPO1"), QStringLiteral(" "), 23, 2);
    DBGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 100);
    DBGrid1->addColumn(QStringLiteral("HISTORICO"), QStringLiteral("Histórico"), 300);
    DBGrid1->addColumn(QStringLiteral("TIPO2"), QStringLiteral(" "), 23, 2);
    DBGrid1->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 110, 1);
    DBGrid1->addColumn(QStringLiteral("FINO"), QStringLiteral("Fino"), 110, 1);
    DBGrid1->addColumn(QStringLiteral("SUBTOTALGERALR"), QStringLiteral("Sub-Total Real"), 130, 1);
    DBGrid1->addColumn(QStringLiteral("SUBTOTALGERALF"), QStringLiteral("Sub-Total Fino"), 130, 1);
    DBGrid1->addColumn(QStringLiteral("TEOR"), QStringLiteral("Teor"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("BRUTO"), QStringLiteral("BRUTO"), 110, 1);
    DBGrid1->addColumn(QStringLiteral("MIL"), QStringLiteral("Mil"), 110, 1);
    DBGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 160);

    connect(BitBtn1, &QPushButton::clicked, this, &TFpesquisaentradaouro::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFpesquisaentradaouro::BitBtn2Click);
    connect(BSAIR, &QPushButton::clicked, this, &QWidget::close);
}

void TFpesquisaentradaouro::ligarTeclas()
{
    navegacao->closeOnEscape(ecod);
    navegacao->onEnter(dtinicio, focar(dtfinal));
    navegacao->onEnter(dtfinal, pesquisarAoTeclar());
    // Enter on the closing and gold-posting buttons clicks them.
    for (QPushButton *b : {BitBtn1, BitBtn2})
        navegacao->onEnter(b, clicar(b));
}

void TFpesquisaentradaouro::ChecaFornecedorEntrada()
{
    // Cleared first, so a supplier counts as confirmed only when pessoaEscolhida receives a
    // located supplier after this check.
    Confirmou = false;
    checarOuEscolherPessoa();
}

void TFpesquisaentradaouro::pessoaEscolhida(bool localizada)
{
    // A picked supplier is confirmed by the person search itself.
    if (localizada)
        Confirmou = true;
    // An unconfirmed or blank supplier clears the link, which also hides the ficha panel.
    ClienteDoFornecedor();
}

void TFpesquisaentradaouro::ClienteDoFornecedor()
{
    m_clienteVinculado.clear();
    if (Confirmou && !ecod->text().trimmed().isEmpty()) {
        // Several clients may name the supplier: the lowest code, as a number, is the one.
        const QVariant c = ValorSql(DM->Con,
                                    QStringLiteral("select first 1 codpessoa from pessoas "
                                                   "where fornecedor_codpessoa = ? "
                                                   "order by char_length(codpessoa), codpessoa"),
                                    {ecod->text().trimmed()});
        // When no client names the supplier, the result is null, which becomes an empty link.
        m_clienteVinculado = c.isNull() ? QString() : c.toString().trimmed();
    }
    pnSaldoEntregue->setVisible(!m_clienteVinculado.isEmpty());
}

QString TFpesquisaentradaouro::MontaSqlBase() const
{
    return MontaSqlEntradaOuro();
}

bool TFpesquisaentradaouro::checarPesquisa()
{
    return checarContaPeriodo(QStringLiteral("Cliente não selecionado para a pesquisa !"));
}

FiltroExtrato TFpesquisaentradaouro::filtroPesquisa() const
{
    return filtroPessoa();
}

std::pair<double, double> TFpesquisaentradaouro::saldoAnterior(const FiltroExtrato &filtro)
{
    // The fine of every kind of posting on the code; the money of its supplier postings.
    FiltroExtrato fino = filtro;
    // Clearing tipoConta takes every account type for the fine, while the money balance keeps the
    // account type and narrows to "R" postings.
    fino.tipoConta.clear();
    FiltroExtrato valor = filtro;
    valor.tipo2 = QStringLiteral("R");
    // Kept for depoisDaPesquisa, which shows it as the ficha's previous balance when there is no
    // linked client.
    m_anteriorValor = SaldoAnteriorExtrato(valor).first;
    return {m_anteriorValor, SaldoAnteriorExtrato(fino).second};
}

// Only the previous balances are filled and the filter is ignored. This page's credits, debits and
// period figures come from CalculaEntradaOuro in preencherFornecedor.
TotaisExtrato TFpesquisaentradaouro::totaisPeriodo(const FiltroExtrato &, double anteriorR,
                                                  double anteriorO)
{
    TotaisExtrato t;
    t.anteriorR = anteriorR;
    t.anteriorO = anteriorO;
    return t;
}

void TFpesquisaentradaouro::depoisDaPesquisa()
{
    preencherFornecedor();
    if (m_clienteVinculado.isEmpty()) {
        // No client: the ficha keeps only the supplier's money before the period.
        TMP_CC_ENTREGA->clearRecords();
        edsaldoanteriorficha->setValue(m_anteriorValor);
        for (AmountEdit *e : {edsaldofichaperiodo, edsaldofichageral, edvalorfechado,
                              edvalorentregue, edvalorrestante})
            e->setValue(0);
    } else {
        preencherFicha();
    }
}

void TFpesquisaentradaouro::preencherFornecedor()
{
    // The running fine starts from the previous gold balance, and e.linhas has one entry per
    // sqlconta row, in the same order.
    const EntradaOuro e = CalculaEntradaOuro(linhasEntrada(sqlconta), Totais.anteriorO);
    static const QStringList copiados = {"IDCONTA", "CODEMPRESA", "CODIGO",  "NOME",
                                         "DATA",    "HISTORICO",  "TIPO1",   "TIPO2",
                                         "VALOR",   "MIL",        "FINO",    "BRUTO",
                                         "TEOR",    "USUARIO"};
    // The indexes are looked up once, outside the row loop.
    const int cSubR = TMP_CC_CLIENTE->fieldIndex(QStringLiteral("SUBTOTALGERALR"));
    const int cSubF = TMP_CC_CLIENTE->fieldIndex(QStringLiteral("SUBTOTALGERALF"));
    const int cCred = TMP_CC_CLIENTE->fieldIndex(QStringLiteral("CREDITO"));
    const int cDeb = TMP_CC_CLIENTE->fieldIndex(QStringLiteral("DEBITO"));
    TMP_CC_CLIENTE->clearRecords();
    QList<QVariantList> linhas;
    linhas.reserve(e.linhas.size());
    for (int r = 0; r < e.linhas.size(); ++r) {
        QVariantList v = copiaLinha(TMP_CC_CLIENTE, sqlconta, r, copiados);
        v[cSubR] = e.linhas.at(r).subtotalR;
        v[cSubF] = e.linhas.at(r).subtotalF;
        v[cCred] = e.linhas.at(r).credito;
        v[cDeb] = e.linhas.at(r).debito;
        linhas.append(v);
    }
    TMP_CC_CLIENTE->appendRecords(linhas); // the grid follows once, on the first row
    // After this, the grid, the deletion and the statement check read only TMP_CC_CLIENTE.
    sqlconta->close(); // the rows live on in TMP_CC_CLIENTE

    edsaldoanteriormil->setValue(e.anteriorFino);
    edcreditomil->setValue(e.creditoFino);
    eddebitomil->setValue(e.debitoFino);
    edsaldoperiodo->setValue(e.saldoPeriodo());
    edsaldogeral->setValue(e.saldoGeral());
    edbruto->setValue(e.bruto);
    edvalorgasto->setValue(e.valorGasto);
    edteormedio->setValue(e.teorMedio());
    edpercentuallucro->setValue(e.percentualLucro());
}

void TFpesquisaentradaouro::preencherFicha()
{
    // Built from scratch for the linked client: only money ("R") postings of account type "C",
    // over the same dates and company, in date order.
    FiltroExtrato f;
    f.conta = m_clienteVinculado;
    f.inicio = dtinicio->date();
    f.fim = dtfinal->date();
    f.tipo2 = QStringLiteral("R");
    f.tipoConta = QStringLiteral("C");
    f.codEmpresa = CodEmpresa;
    const double anterior = SaldoAnteriorExtrato(f).first;
    MemoryDataset linhas;
    const CondicaoSql c = ConsultaExtrato(MontaSqlEntradaOuro(), f, OrdemData);
    if (!linhas.open(DM->Con, c.texto, c.parametros))
        throw DatabaseError(linhas.lastError());
    const FichaFornecedor ficha = CalculaFicha(linhasEntrada(&linhas), anterior);
    static const QStringList copiados = {"IDCONTA", "CODEMPRESA", "CODIGO", "NOME",
                                         "DATA",    "HISTORICO",  "TIPO1",  "TIPO2",
                                         "VALOR",   "FINO",       "BRUTO",  "TEOR",
                                         "USUARIO"};
    const auto campo = [this](const char *nome) {
        return TMP_CC_ENTREGA->fieldIndex(QLatin1String(nome));
    };
    TMP_CC_ENTREGA->clearRecords();
    QList<QVariantList> registros;
    registros.reserve(ficha.linhas.size());
    for (int r = 0; r < ficha.linhas.size(); ++r) {
        QVariantList v = copiaLinha(TMP_CC_ENTREGA, &linhas, r, copiados);
        // VALOR2 and MIL carry the value only for money rows, and any other row gets 0.
        const bool real = texto(&linhas, r, "TIPO2") == QLatin1String("R");
        v[campo("VALOR2")] = real ? numero(&linhas, r, "VALOR") : 0.0;
        v[campo("MIL")] = real ? numero(&linhas, r, "MIL") : 0.0;
        v[campo("CREDITO")] = ficha.linhas.at(r).credito;
        v[campo("DEBITO")] = ficha.linhas.at(r).debito;
        // Only SUBTOTALGERALR carries a running figure in the ficha, and the other sub-totals are
        // zeroed.
        v[campo("SUBTOTAL")] = 0.0;
        v[campo("SUBTOTALF")] = 0.0;
        v[campo("SUBTOTALGERALF")] = 0.0;
        v[campo("SUBTOTALGERALR")] = ficha.linhas.at(r).subtotalR;
        registros.append(v);
    }
    TMP_CC_ENTREGA->appendRecords(registros); // the grid follows once, on the first row
    edsaldoanteriorficha->setValue(ficha.anterior);
    edsaldofichaperiodo->setValue(ficha.periodo);
    edsaldofichageral->setValue(ficha.geral());
    edvalorfechado->setValue(ficha.fechado);
    edvalorentregue->setValue(ficha.entregue);
    edvalorrestante->setValue(ficha.restante());
}

void TFpesquisaentradaouro::abrirLancamento(int preparo)
{
    TFlancFechamento form(this);
    // The int is cast back to the form's Preparo value. The form opens modally with the typed
    // supplier code and name.
    form.Preparar(static_cast<TFlancFechamento::Preparo>(preparo), ecod->text().trimmed(),
                  edNome->text());
    Environment::instance().execDialog(&form);
}

void TFpesquisaentradaouro::BitBtn1Click()
{
    abrirLancamento(TFlancFechamento::Fechamento);
}

void TFpesquisaentradaouro::BitBtn2Click()
{
    abrirLancamento(TFlancFechamento::LancamentoOuro);
}

void TFpesquisaentradaouro::deletaconta()
{
    // Without the deletion right, a warning is shown and nothing is touched.
    if (!LiberaDelecaoLancamento) {
        Aviso(QStringLiteral("Usuário sem permissão para deleção"), QStringLiteral("Acesso Negado"));
        return;
    }
    if (TMP_CC_CLIENTE->currentRow() < 0)
        return;
    const QString id = TMP_CC_CLIENTE->fieldValue(QStringLiteral("IDCONTA")).toString();
    // A successful deletion repeats the search, so the copies, the ficha and the totals are
    // rebuilt.
    if (!id.isEmpty() && ExcluirLancamentoConta(id))
        buscaconta(true);
    if (TMP_CC_CLIENTE->rowCount() > 0)
        DBGrid1->setFocus();
}

void TFpesquisaentradaouro::preencherTotais()
{
    // "totais" always holds exactly one row, created on first use and overwritten on each print.
    if (totais->rowCount() == 0)
        totais->appendRecord();
    const QList<std::pair<const char *, AmountEdit *>> valores = {
        {"valorpago", edvalorgasto},
        {"termedio", edteormedio},
        {"bruto", edbruto},
        {"saldoanterior", edsaldoanteriormil},
        {"debitos", eddebitomil},
        {"credito", edcreditomil},
        {"saldoatual", edsaldogeral},
        {"saldofechamentoanterior", edsaldoanteriorficha},
        {"saldofechamentoperiodo", edsaldofichaperiodo},
        {"saldofechamentogeral", edsaldofichageral},
        {"valorfechado", edvalorfechado},
        {"valorentregue", edvalorentregue},
        {"valorrestante", edvalorrestante}};
    // Copies what the edits show, so the report prints the same figures as the screen.
    for (const auto &[campo, edit] : valores)
        totais->setValue(0, QLatin1String(campo), edit->value());
    totais->setCurrentRow(0);
}

void TFpesquisaentradaouro::bextratoClick()
{
    if (!checarExtrato(QStringLiteral("Para emitir extrato e obrigatório escolher um cliente"),
                       TMP_CC_CLIENTE->rowCount() > 0))
        return;
    int acao = 0, modelo = 0;
    bool whatsapp = false;
    {
        TFpesquisaentradaouroselext escolha(this);
        Environment::instance().execDialog(&escolha);
        acao = escolha.Tag;
        modelo = escolha.rdestilo->itemIndex();
        whatsapp = escolha.chkWhatsApp->isChecked();
    }
    if (acao == TFpesquisaentradaouroselext::Sair)
        return;
    // Both datasets are rewound to their first row before the report walks them.
    TMP_CC_CLIENTE->setCurrentRow(0);
    TMP_CC_ENTREGA->setCurrentRow(0);
    preencherTotais();
    // Model 1 selects the layout with the delivered value, and any other model selects the plain
    // intake layout.
    const QString layout = modelo == 1 ? QStringLiteral("entradadeourovalorentregue.lrf")
                                       : QStringLiteral("entradadeouro.lrf");
    // A file name is needed only for the WhatsApp send. Otherwise it stays empty and is passed
    // empty to imprimirRelatorio.
    const QString arquivo =
        whatsapp ? NomeArquivoPDF(BasePDFExtrato(PastaPDF, QStringLiteral("ENTRADA_OURO_"),
                                                 ecod->text()))
                 : QString();
    std::unique_ptr<TableDataSource> empresa = FonteEmpresaRelatorio();
    frReport1->addDataSource(empresa.get());
    m_empresa = std::move(empresa);
    const bool ok = imprimirRelatorio(layout, acao == TFpesquisaentradaouroselext::Editar,
                                      acao == TFpesquisaentradaouroselext::ExportarPDF, arquivo);
    // The file is sent only when printing succeeded.
    if (ok && whatsapp)
        EnviarArquivoWhatsApp(this, arquivo);
}

void TFpesquisaentradaouro::inicioRelatorio(Report &relatorio)
{
    // Only the header variables are declared. The figures reach the layout through the "totais"
    // data source.
    relatorio.addVariables(QStringLiteral("Entrada de Ouro"),
                           {"NomeRel", "CodConta", "NomeConta", "DataIniLanc", "DataFinlanc"});
}

void TFpesquisaentradaouro::valorRelatorio(const QString &nome, QVariant &valor)
{
    // Only the header values are answered here. The data come from the registered data sources.
    valorCabecalho(nome, valor, QStringLiteral("Extrato de Cliente"));
}
