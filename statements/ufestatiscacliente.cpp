/*
 * A Qt form for one client's statistics, or every client's when the code is blank. The code field,
 * the two dates and the monthly rate make a filter, and buscaconta passes it to
 * PesquisarEstatistica with the postings dataset, the grid sort and a progress callback. The
 * result fills the per-day table `totais` and the result fields along the bottom. bextratoClick
 * needs a client and a searched day table. It then rebuilds five report sources: the two datasets
 * plus a footer, a header and a company row built from the widgets and two queries. The dates and
 * the rate are read from the ini file on creation and written back once on close.
 */
#include "statements/ufestatiscacliente.h"

#include "data/databaseerror.h"
#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "data/urelatorio.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/reportdatasource.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/radiogroup.h"
#include "registries/upesqcli.h"
#include "statements/uestatisticaconsulta.h"
#include "statements/uextratopadrao.h"
#include "statements/uextratoregras.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace
{
// The ini section and file that FormCreate reads and FormClose writes, for the two dates and the
// monthly rate.
const QString Secao = QStringLiteral("Estatistica1");
const QString ArquivoConf = QStringLiteral("ConfLocais.ini");
// A two-section display format, positive then negative, shared by every fine-amount field.
const QString FormatoFino = QStringLiteral("KG ,0.00;-KG ,0.00");
const QString FormatoDias = QStringLiteral("Dias ,0");

// Builds an amount field. Unless `editavel`, it is read-only and NoFocus, so neither Tab nor a
// click stops on a result field.
AmountEdit *valor(const QString &nome, const QString &formato, bool editavel = false)
{
    auto *e = new AmountEdit;
    e->setObjectName(nome);
    e->setDisplayFormat(formato);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMinimumWidth(110);
    if (!editavel) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

QLabel *rotulo(const QString &texto, QWidget *campo)
{
    auto *l = new QLabel(texto);
    l->setBuddy(campo);
    return l;
}

// Field names of the report's "rodape" source. prepararRelatorio adds its one row by position, so
// this order must match that row. The jurosperiodo pair goes out empty.
const QStringList CamposRodape = {"jurosr",        "jurosf",          "diascalc",
                                  "taxa",          "medianegativar",  "medianegativaf",
                                  "jurosperiodor", "jurosperiodof",   "saldoantr",
                                  "saldoantf",     "saldoacumulador", "saldoacumuladof"};

// Five named fields, then texto1 to texto17: 22 in all. Any field that prepararRelatorio does not
// set is an empty QVariant.
QStringList camposCabecalho()
{
    QStringList campos = {"nome", "codigo", "descricao", "data1", "data2"};
    for (int i = 1; i <= 17; ++i)
        campos << QStringLiteral("texto%1").arg(i);
    return campos;
}
} // namespace

// The order matters. The datasets come first because buildLayout binds the grids to them, the keys
// need the widgets, and FormCreate fills widgets that must already exist.
TFESTATISCACLIENTE::TFESTATISCACLIENTE(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FESTATISCACLIENTE"));
    setWindowTitle(QStringLiteral("Estatistica de cliente"));
    buildDatasets();
    buildLayout();
    ligarTeclas();
    FormCreate();
}

TFESTATISCACLIENTE::~TFESTATISCACLIENTE()
{
    // The code leaves its focus while the widgets go: no check then.
    ecod->removeEventFilter(this);
    // The report lets go of every source before they are deleted below. The sources are built
    // without a parent, so nothing else frees them.
    frReport1->clearDataSources();
    delete m_lancamentos;
    delete m_dias;
    delete m_rodape;
    delete m_cabecalho;
    delete m_empresa;
}

void TFESTATISCACLIENTE::buildDatasets()
{
    // No fields are declared for the postings dataset; it is handed as is to PesquisarEstatistica
    // in buscaconta.
    tmp_cc_cliente = new MemoryDataset(this);
    tmp_cc_cliente->setObjectName(QStringLiteral("tmp_cc_cliente"));
    // One row per day. The field order (data, real, fino, subreal, subfino, dia, dc, subrealant,
    // subfinoant) is the order in which preencherDias appends its values.
    totais = new MemoryDataset(this);
    totais->setObjectName(QStringLiteral("totais"));
    totais->addField(QStringLiteral("data"), FieldType::Date);
    for (const char *f : {"real", "fino", "subreal", "subfino"})
        totais->addField(QString::fromLatin1(f), FieldType::Float);
    totais->addField(QStringLiteral("dia"), FieldType::Integer);
    totais->addField(QStringLiteral("dc"), FieldType::String, 1);
    for (const char *f : {"subrealant", "subfinoant"})
        totais->addField(QString::fromLatin1(f), FieldType::Float);
    totais->open();
    FormataCamposValor(totais);
    // Set after FormataCamposValor, so that the integer day count shows as a bare number.
    totais->setDisplayFormat(totais->fieldIndex(QStringLiteral("dia")), QStringLiteral("0"),
                             QStringLiteral("0"));

    frReport1 = new Report(this);
    frReport1->setObjectName(QStringLiteral("frReport1"));
    // These two are the names the report sees for the postings and the day table.
    m_lancamentos = new DatasetSource(QStringLiteral("tmp_cc_cliente"), tmp_cc_cliente);
    m_dias = new DatasetSource(QStringLiteral("totais"), totais);
}

void TFESTATISCACLIENTE::buildLayout()
{
    ecod = new QLineEdit;
    ecod->setObjectName(QStringLiteral("ecod"));
    ecod->setMaximumWidth(90);
    ecod->setMaxLength(12);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    dtinicio = new DateEdit;
    dtinicio->setObjectName(QStringLiteral("dtinicio"));
    dtfinal = new DateEdit;
    dtfinal->setObjectName(QStringLiteral("dtfinal"));
    diasperiodo = valor(QStringLiteral("diasperiodo"), FormatoDias);
    diasperiodo->setMinimumWidth(80);
    // The only editable amount field. Its value goes to PesquisarEstatistica and into the footer
    // row, and is saved on close.
    taxamenssal = valor(QStringLiteral("taxamenssal"), QStringLiteral("% ,0.00;-% ,0.00"), true);
    taxamenssal->setMinimumWidth(80);
    // Index 1 picks estatisticacliente2.lrf and the synthetic title; any other index gives the
    // analytic ones.
    rdmodelo = new RadioGroup(QStringLiteral("Modelo relatorio:"), {"Analitico", "Sintetico"});
    rdmodelo->setObjectName(QStringLiteral("rdmodelo"));
    rdmodelo->setItemIndex(0);
    bpesquisar = new QPushButton(QIcon(QStringLiteral(":/icons/16/edit-find.png")),
                                 QStringLiteral("Pesquisar"));
    bpesquisar->setObjectName(QStringLiteral("bpesquisar"));
    bextrato = new QPushButton(QIcon(QStringLiteral(":/icons/16/document-print.png")),
                               QStringLiteral("Extrato"));
    bextrato->setObjectName(QStringLiteral("bextrato"));
    beditar = new QPushButton(QStringLiteral("Editar Layout"));
    beditar->setObjectName(QStringLiteral("beditar"));

    // Labels go on row 0 and fields on row 1. The radio group and the buttons span both rows, and
    // the client column takes the spare width.
    auto *filtro = new QGridLayout;
    filtro->addWidget(rotulo(QStringLiteral("Cliente"), ecod), 0, 0);
    auto *cliente = new QHBoxLayout;
    cliente->addWidget(ecod);
    cliente->addWidget(Edit1, 1);
    filtro->addLayout(cliente, 1, 0);
    filtro->addWidget(rotulo(QStringLiteral("Data inicial:"), dtinicio), 0, 1);
    filtro->addWidget(dtinicio, 1, 1);
    filtro->addWidget(rotulo(QStringLiteral("Data final"), dtfinal), 0, 2);
    filtro->addWidget(dtfinal, 1, 2);
    filtro->addWidget(rotulo(QStringLiteral("Dias corridos:"), diasperiodo), 0, 3);
    filtro->addWidget(diasperiodo, 1, 3);
    filtro->addWidget(rotulo(QStringLiteral("Taxa menssal:"), taxamenssal), 0, 4);
    filtro->addWidget(taxamenssal, 1, 4);
    filtro->addWidget(rdmodelo, 0, 5, 2, 1);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {bpesquisar, bextrato, beditar})
        botoes->addWidget(b);
    filtro->addLayout(botoes, 0, 6, 2, 1);
    filtro->setColumnStretch(0, 1);

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(tmp_cc_cliente);
    DBGrid1->setTitleSort(DataGrid::TitleSort::None);
    DBGrid1->addColumn(QStringLiteral("TIPO1"), QStringLiteral(" "), 24, 2);
    DBGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
    DBGrid1->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60, 1);
    DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("Cliente"), 180);
    DBGrid1->addColumn(QStringLiteral("HISTORICO"), QStringLiteral("Histórico"), 240);
    DBGrid1->addColumn(QStringLiteral("TIPO2"), QStringLiteral(" "), 24, 2);
    DBGrid1->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 95, 1);
    DBGrid1->addColumn(QStringLiteral("FINO"), QStringLiteral("Fino"), 80, 1);
    DBGrid1->addColumn(QStringLiteral("SUBTOTAL"), QStringLiteral("Sub-Total Real"), 105, 1);
    DBGrid1->addColumn(QStringLiteral("SUBTOTALF"), QStringLiteral("Sub-Total Fino"), 105, 1);
    DBGrid1->addColumn(QStringLiteral("TEOR"), QStringLiteral("Teor"), 60, 1);
    DBGrid1->addColumn(QStringLiteral("BRUTO"), QStringLiteral("BRUTO"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("MIL"), QStringLiteral("Mil"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 90);
    IconesTiposLancamento(DBGrid1);

    DBGrid2 = new DataGrid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataset(totais);
    DBGrid2->setTitleSort(DataGrid::TitleSort::None);
    DBGrid2->clearColumns();
    DBGrid2->addColumn(QStringLiteral("dc"), QStringLiteral(" "), 24, 2);
    DBGrid2->addColumn(QStringLiteral("dia"), QStringLiteral("Dia"), 45, 1);
    DBGrid2->addColumn(QStringLiteral("data"), QStringLiteral("Data"), 80);
    DBGrid2->addColumn(QStringLiteral("real"), QStringLiteral("Real"), 95, 1);
    DBGrid2->addColumn(QStringLiteral("fino"), QStringLiteral("Fino"), 80, 1);
    DBGrid2->addColumn(QStringLiteral("subreal"), QStringLiteral("Sub-Total Real"), 105, 1);
    DBGrid2->addColumn(QStringLiteral("subfino"), QStringLiteral("Sub-Total Fino"), 105, 1);
    // The day's money balance: in credit, or not.
    DBGrid2->setValueIcons(QStringLiteral("dc"),
                           {{QStringLiteral("C"), IconeCreditoDebito(true)},
                            {QStringLiteral("S"), IconeCreditoDebito(false)},
                            {QStringLiteral("D"), IconeCreditoDebito(false)}});

    // Result fields, all read-only, set by buscaconta and copied into the footer source.
    esaldoantreal = valor(QStringLiteral("esaldoantreal"), QStringLiteral("#,##0.00"));
    esaldoantfino = valor(QStringLiteral("esaldoantfino"), FormatoFino);
    subtotalantr = valor(QStringLiteral("subtotalantr"), QStringLiteral("#,##0.00"));
    subtotalantf = valor(QStringLiteral("subtotalantf"), FormatoFino);
    medianegativar = valor(QStringLiteral("medianegativar"), QStringLiteral("#,##0.00"));
    medianegativaf = valor(QStringLiteral("medianegativaf"), FormatoFino);
    jurosr = valor(QStringLiteral("jurosr"), QStringLiteral("#,##0.00"));
    jurosf = valor(QStringLiteral("jurosf"), FormatoFino);
    diasdevedor = valor(QStringLiteral("diasdevedor"), FormatoDias);

    // Headings sit on row 0 over columns 1 to 4, with real on row 1 and fino on row 2. Column 7
    // stretches so the fields stay packed to the left.
    auto *resultados = new QGridLayout;
    const QStringList titulos = {
        "Saldo anterior:", "Acumulado negativo:", "Média negativa:", "Total Juros:"};
    for (int i = 0; i < titulos.size(); ++i)
        resultados->addWidget(new QLabel(titulos.at(i)), 0, i + 1, Qt::AlignCenter);
    resultados->addWidget(new QLabel(QStringLiteral("Real:")), 1, 0);
    resultados->addWidget(new QLabel(QStringLiteral("Fino:")), 2, 0);
    const QList<AmountEdit *> real = {esaldoantreal, subtotalantr, medianegativar, jurosr};
    const QList<AmountEdit *> fino = {esaldoantfino, subtotalantf, medianegativaf, jurosf};
    for (int i = 0; i < real.size(); ++i) {
        resultados->addWidget(real.at(i), 1, i + 1);
        resultados->addWidget(fino.at(i), 2, i + 1);
    }
    resultados->addWidget(new QLabel(QStringLiteral("Dias calc:")), 1, 5, Qt::AlignRight);
    resultados->addWidget(diasdevedor, 1, 6);
    resultados->setColumnStretch(7, 1);

    pnlProgresso = new QLabel;
    pnlProgresso->setObjectName(QStringLiteral("pnlProgresso"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMaximumHeight(14);
    auto *barra = new QHBoxLayout;
    barra->addWidget(pnlProgresso, 1);
    barra->addWidget(ProgressBar1, 2);
    // Both start hidden; progresso shows them only while a step text is set.
    pnlProgresso->hide();
    ProgressBar1->hide();

    auto *grades = new QHBoxLayout;
    grades->addWidget(DBGrid1, 3);
    grades->addWidget(DBGrid2, 2);
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(6, 6, 6, 6);
    principal->addLayout(filtro);
    principal->addLayout(barra);
    principal->addLayout(grades, 1);
    principal->addLayout(resultados);

    connect(bpesquisar, &QPushButton::clicked, this, [this] { buscaconta(); });
    connect(bextrato, &QPushButton::clicked, this, [this] { bextratoClick(false); });
    // The layout editor takes the same path as the report, with `editar` set.
    connect(beditar, &QPushButton::clicked, this, [this] { bextratoClick(true); });
    // A title click changes the sort and searches again.
    connect(DBGrid1, &DataGrid::titleClicked, this, &TFESTATISCACLIENTE::DBGrid1TitleClick);
}

void TFESTATISCACLIENTE::mostrarNome(const QString &codigo, const QString &nome)
{
    // Trimmed, so that it compares with the trimmed text in the textChanged handler.
    m_codigoDoNome = codigo.trimmed();
    Edit1->setText(nome);
}

void TFESTATISCACLIENTE::ligarTeclas()
{
    // A name stays only beside its own code: a blank code searches every client.
    connect(ecod, &QLineEdit::textChanged, this, [this](const QString &texto) {
        // Only a change of the trimmed code clears the name, so spaces around it keep it.
        if (texto.trimmed() != m_codigoDoNome) {
            m_codigoDoNome.clear();
            Edit1->clear();
        }
    });
    // Enter on a blank code opens the client search; on a filled code it checks the client and
    // searches at once.
    m_navegacao = new EnterNavigation(this);
    m_navegacao->onEnter(ecod, [this] {
        if (ecod->text().trimmed().isEmpty()) {
            if (PesquisarPessoa(QStringLiteral("C"))) {
                // setText first: its textChanged clears the old name, and mostrarNome then shows
                // the new one.
                ecod->setText(PesqCliCodigo);
                mostrarNome(PesqCliCodigo, PesqCliNome);
            }
            ecod->setFocus();
            return EnterNavigation::Stay;
        }
        m_conferirCodigo = false; // checked here, not again as the focus leaves
        ecodExit();
        // ecodExit clears the code when the client is not found, which stops the search here.
        if (ecod->text().trimmed().isEmpty())
            return EnterNavigation::Stay;
        // Focus moves before the search, so a refusal inside buscaconta can still move it to
        // dtfinal or back to the code.
        dtinicio->setFocus();
        buscaconta();
        return EnterNavigation::Stay;
    });
    m_navegacao->closeOnEscape(ecod);
    ecod->installEventFilter(this); // leaving the code by Tab or a click checks it too
    m_navegacao->onEnter(bpesquisar, [this] {
        buscaconta();
        return EnterNavigation::Stay;
    });
    m_navegacao->onEnter(bextrato, [this] {
        bextratoClick(false);
        return EnterNavigation::Stay;
    });
}

void TFESTATISCACLIENTE::FormCreate()
{
    // A missing or invalid date in the ini falls back to today.
    const auto data = [](const QString &chave) {
        const QDate d = LeIniData(Secao, ArquivoConf, chave);
        return d.isValid() ? d : QDate::currentDate();
    };
    dtinicio->setDate(data(QStringLiteral("dtinicio")));
    dtfinal->setDate(data(QStringLiteral("dtfinal")));
    taxamenssal->setValue(LeIniReal(Secao, ArquivoConf, QStringLiteral("taxamenssal")));
    // Until the first search, the day count shown is that of the saved dates.
    calcularDias();
    // The layout editor is offered only to the user named exactly ADMIN; the comparison is
    // case-sensitive.
    beditar->setVisible(NomeUsuario == QLatin1String("ADMIN"));
    // Lets FormClose save; before this, the widgets hold no loaded values to write.
    m_criado = true;
}

void TFESTATISCACLIENTE::FormClose()
{
    // The settings are written at most once, even if close is delivered again.
    if (!m_criado || m_fechado)
        return;
    m_fechado = true;
    GravaIniData(Secao, ArquivoConf, QStringLiteral("dtinicio"), dtinicio->date());
    GravaIniData(Secao, ArquivoConf, QStringLiteral("dtfinal"), dtfinal->date());
    GravaIniReal(Secao, ArquivoConf, QStringLiteral("taxamenssal"), taxamenssal->value());
}

void TFESTATISCACLIENTE::closeEvent(QCloseEvent *event)
{
    // The base closeEvent runs whether or not saving throws, and the exception is then passed on.
    try {
        FormClose();
    } catch (...) {
        QWidget::closeEvent(event);
        throw;
    }
    QWidget::closeEvent(event);
}

void TFESTATISCACLIENTE::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the form is shown, typing starts in the code field.
    ecod->setFocus();
}

// FocusIn arms the check, and FocusOut runs ecodExit once if it is still armed. The check is
// skipped while the form is hidden or when the focus goes to a popup or another window. The event
// is always passed on, never swallowed.
bool TFESTATISCACLIENTE::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ecod) {
        if (event->type() == QEvent::FocusIn) {
            m_conferirCodigo = true;
        } else if (event->type() == QEvent::FocusOut && m_conferirCodigo && isVisible()) {
            // A message box or the client search taking the focus is no leaving of the code.
            const auto motivo = static_cast<QFocusEvent *>(event)->reason();
            if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason) {
                // Disarmed before ecodExit, so that a focus change it causes with its message box
                // or setFocus does not start a second check.
                m_conferirCodigo = false;
                ecodExit();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFESTATISCACLIENTE::calcularDias()
{
    // The day count is refreshed only at creation and in buscaconta, not as the dates are edited.
    diasperiodo->setValue(DiasPeriodo(dtinicio->date(), dtfinal->date()));
}

void TFESTATISCACLIENTE::ecodExit()
{
    const QString codigo = ecod->text().trimmed();
    // A blank code is left alone: it means every client.
    if (codigo.isEmpty())
        return;
    // An ill-formed code gives the same warning as an unknown one, without a query. Only the
    // current company's clients are looked up.
    if (CodigoContaValido(codigo)) {
        QSqlQuery q = ExecutarSql(DM->Con,
                                  QStringLiteral("select codpessoa, nome from pessoas where status "
                                                 "= '2' and tipo = 'C' and codpessoa = ? and "
                                                 "codempresa = ?"),
                                  {codigo, CodEmpresa});
        if (q.next()) {
            mostrarNome(codigo, q.value(1).toString());
            return;
        }
    }
    Aviso(QStringLiteral("Cliente não localizado !"), QStringLiteral("Atenção"));
    Edit1->clear();
    // Clearing the code makes both the grid search and the report refuse until a valid client is
    // entered.
    ecod->clear();
    ecod->setFocus();
}

FiltroEstatistica TFESTATISCACLIENTE::filtro() const
{
    FiltroEstatistica f;
    // The code goes out trimmed; when empty, the search covers every client.
    f.codigo = ecod->text().trimmed();
    f.inicio = dtinicio->date();
    f.fim = dtfinal->date();
    f.codEmpresa = CodEmpresa;
    return f;
}

void TFESTATISCACLIENTE::progresso(const QString &texto, int valor, int maximo)
{
    pnlProgresso->setText(texto);
    // Empty text hides both widgets. A maximum of zero or less (the default is -1) shows the label
    // alone and leaves the bar's values as they were.
    pnlProgresso->setVisible(!texto.isEmpty());
    ProgressBar1->setVisible(!texto.isEmpty() && maximo > 0);
    if (maximo > 0) {
        ProgressBar1->setMaximum(maximo);
        ProgressBar1->setValue(valor);
    }
    // A few repaints a second, never one per row.
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    // Empty text always repaints. Otherwise, with calls at 1000, 1150 and 1260 ms since the last
    // paint at 1000, only the 1260 call repaints. buscaconta resets the stamp to 0, so its first
    // step paints at once.
    if (texto.isEmpty() || agora - m_ultimaPintura >= 200) {
        m_ultimaPintura = agora;
        pnlProgresso->repaint();
        ProgressBar1->repaint();
    }
}

bool TFESTATISCACLIENTE::buscaconta()
{
    // The checks run in order: valid date inputs, then the end not before the start (only when
    // both dates are valid), then the user's restriction (only for a non-blank code).
    if (!DateEdit::checkInputs({dtinicio, dtfinal}))
        return false;
    const FiltroEstatistica f = filtro();
    if (f.inicio.isValid() && f.fim.isValid() && f.fim < f.inicio) {
        Aviso(DiferencaDatas(f.inicio, f.fim), QStringLiteral("Atenção"));
        dtfinal->setFocus();
        return false;
    }
    if (!f.codigo.isEmpty() && ContaRestritaUsuario(f.codigo)) {
        Aviso(QStringLiteral("Conta restrita para esse usuário !"), QStringLiteral("Atenção"));
        ecod->setFocus();
        return false;
    }
    try {
        m_ultimaPintura = 0;
        // The step callback passes text only, so during the query only the label shows, not the
        // bar.
        const PesquisaEstatistica p =
            PesquisarEstatistica(tmp_cc_cliente, f, m_ordem, taxamenssal->value(),
                                 [this](const QString &etapa) { progresso(etapa); });
        esaldoantreal->setValue(p.anterior.valor);
        esaldoantfino->setValue(p.anterior.fino);
        calcularDias();
        // Kept so that preencherDias and resultado() read the same figures as the fields below.
        m_resultado = p.resultado;
        preencherDias();
        subtotalantr->setValue(m_resultado.acumuladoR);
        subtotalantf->setValue(m_resultado.acumuladoF);
        medianegativar->setValue(m_resultado.mediaR);
        medianegativaf->setValue(m_resultado.mediaF);
        jurosr->setValue(m_resultado.jurosR);
        jurosf->setValue(m_resultado.jurosF);
        diasdevedor->setValue(m_resultado.diasDevedor);
        // The progress display is cleared on success and before any exception is passed on, so the
        // label and bar never stay up.
        progresso(QString());
    } catch (...) {
        progresso(QString());
        throw;
    }
    return true;
}

void TFESTATISCACLIENTE::preencherDias()
{
    // The day table is rebuilt from scratch on every search.
    totais->clearRecords();
    const int n = int(m_resultado.dias.size());
    QList<QVariantList> linhas;
    linhas.reserve(n);
    for (int i = 0; i < n; ++i) {
        const DiaEstatistica &d = m_resultado.dias.at(i);
        // The progress display is updated every 256 days, with a maximum of n + 1 so the bar never
        // reads full inside the loop. For n = 600, it updates at days 0, 256 and 512 of 601.
        if (i % 256 == 0)
            progresso(QStringLiteral("Calculando dia : ") + FormataData(d.data), i, n + 1);
        linhas.append(
            {d.data, d.real, d.fino, d.subreal, d.subfino, d.dia, d.dc, QVariant(), QVariant()});
    }
    totais->appendRecords(linhas); // the grid follows once, on the first day
}

void TFESTATISCACLIENTE::DBGrid1TitleClick(int coluna)
{
    const QString campo = DBGrid1->column(coluna).fieldName;
    const OrdemEstatistica nova = ProximaOrdemEstatistica(m_ordem, campo);
    // An empty field from ProximaOrdemEstatistica means the column does not sort: the titles and
    // the order stay as they were.
    if (nova.campo.isEmpty())
        return;
    // Every title is reset first, so only the sorted column is marked.
    DBGrid1->setAllTitles(CorTituloNormal, true);
    m_ordem = nova;
    DBGrid1->setTitleStyle(coluna, m_ordem.descendente ? CorTituloDesc : CorTituloAsc, true);
    // The new order is kept even if this search is refused.
    buscaconta();
}

void TFESTATISCACLIENTE::bextratoClick(bool editar)
{
    // The report needs a single client; a blank code, valid for the grid search, is refused here.
    if (ecod->text().trimmed().isEmpty()) {
        Aviso(QStringLiteral("Para emitir extrato e obrigatório escolher um cliente"),
              QStringLiteral("Atenção"));
        ecod->setFocus();
        return;
    }
    // An empty day table means no successful search yet, or one that found no days.
    if (totais->rowCount() == 0) {
        Aviso(QStringLiteral("Não existem dados filtrados para emitir extrato"),
              QStringLiteral("Atenção"));
        return;
    }
    prepararRelatorio();
    // Clears the report on every exit from ImprimeRelatorio, including an exception.
    struct Limpar {
        Report *r;
        ~Limpar() { r->clear(); }
    } limpar{frReport1};
    const QString layout = rdmodelo->itemIndex() == 1 ? QStringLiteral("estatisticacliente2.lrf")
                                                      : QStringLiteral("estatisticacliente1.lrf");
    ImprimeRelatorio(frReport1, layout, editar, false, QString());
}

void TFESTATISCACLIENTE::prepararRelatorio()
{
    // All postings are loaded before the report reads them, with the first one current so the
    // report starts at the top.
    tmp_cc_cliente->fetchAll();
    if (tmp_cc_cliente->rowCount() > 0)
        tmp_cc_cliente->setCurrentRow(0);
    // The old sources are detached before being deleted, so the report never holds a freed one.
    frReport1->clearDataSources();
    delete m_rodape;
    delete m_cabecalho;
    delete m_empresa;

    m_rodape = new TableDataSource(QStringLiteral("rodape"), CamposRodape);
    m_rodape->addRow({jurosr->value(), jurosf->value(), int(diasdevedor->value()),
                      taxamenssal->value(), medianegativar->value(), medianegativaf->value(),
                      QVariant(), QVariant(), esaldoantreal->value(), esaldoantfino->value(),
                      subtotalantr->value(), subtotalantf->value()});

    // The header row: built here and never written to the database.
    const QString codigo = ecod->text().trimmed();
    // Read without the status and type filters used by ecodExit.
    QSqlQuery e = ExecutarSql(DM->Con,
                              QStringLiteral("select endereco, bairro, cidade, estado from pessoas "
                                             "where codpessoa = ? and codempresa = ?"),
                              {codigo, CodEmpresa});
    QHash<QString, QVariant> h;
    h.insert(QStringLiteral("codigo"), codigo);
    h.insert(QStringLiteral("descricao"), Edit1->text());
    h.insert(QStringLiteral("texto1"), QStringLiteral("Cliente:"));
    h.insert(QStringLiteral("texto4"), QStringLiteral(" - "));
    // With no matching row, the address texts stay empty.
    if (e.next()) {
        h.insert(QStringLiteral("texto7"), e.value(0));
        h.insert(QStringLiteral("texto8"), e.value(1));
        h.insert(QStringLiteral("texto9"), e.value(2));
        h.insert(QStringLiteral("texto10"), e.value(1));
        h.insert(QStringLiteral("texto15"), e.value(3));
    }
    h.insert(QStringLiteral("texto5"), QStringLiteral("Endereco:"));
    h.insert(QStringLiteral("texto11"), QStringLiteral("Cidade:"));
    h.insert(QStringLiteral("texto12"), QStringLiteral("Bairro:"));
    h.insert(QStringLiteral("texto13"), QStringLiteral("UF:"));
    // The date and its label go out only for a valid date.
    if (dtinicio->date().isValid()) {
        h.insert(QStringLiteral("data1"), dtinicio->date());
        h.insert(QStringLiteral("texto2"), QStringLiteral("Data Inicial:"));
    }
    if (dtfinal->date().isValid()) {
        h.insert(QStringLiteral("data2"), dtfinal->date());
        h.insert(QStringLiteral("texto3"), QStringLiteral("Data Final:"));
    }
    h.insert(QStringLiteral("texto14"), QStringLiteral("Usuario:"));
    h.insert(QStringLiteral("texto6"), NomeUsuario);
    h.insert(QStringLiteral("texto16"), rdmodelo->itemIndex() == 1
                                            ? QStringLiteral("Estatistica de cliente Sintetica")
                                            : QStringLiteral("Estatistica de cliente Analitica"));
    const QStringList campos = camposCabecalho();
    m_cabecalho = new TableDataSource(QStringLiteral("qrrelatorio"), campos);
    QVariantList linha;
    // Values are taken in the field order of camposCabecalho. nome and texto17 are never set and
    // go out empty.
    for (const QString &c : campos)
        linha << h.value(c);
    m_cabecalho->addRow(linha);

    // The company as the data module holds it.
    const QSqlRecord empresa = DM->qrempresas.isOpen() ? DM->qrempresas.record() : QSqlRecord();
    QStringList camposEmpresa;
    QVariantList valoresEmpresa;
    for (int i = 0; i < empresa.count(); ++i) {
        camposEmpresa << empresa.fieldName(i);
        valoresEmpresa << empresa.value(i);
    }
    m_empresa = new TableDataSource(QStringLiteral("empresa"), camposEmpresa);
    if (!camposEmpresa.isEmpty())
        m_empresa->addRow(valoresEmpresa);

    // All five sources are added on each call, in this order.
    for (ReportDataSource *s :
         QList<ReportDataSource *>{m_lancamentos, m_dias, m_rodape, m_cabecalho, m_empresa})
        frReport1->addDataSource(s);
}
