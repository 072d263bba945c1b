/*
 * Lists the company's financial liquidations in a MemoryDataset shown by DBGrid1, filtered by date
 * range, state and an optional search on the sort column. The constructor builds the fields from
 * the search query's structure and restores the dates and sort order from ConfLocais.ini. The list
 * stays empty until Filtrar. Filtrar stores its choices in m_ultimoFiltro and abrir reads rows and
 * totals with them, so rereads after a state change use that filter, not what is typed since.
 * Confirm and cancel go through mudarSituacaoAtual, which checks, changes and rereads. Closing
 * saves columns, dates and sort, then closes the dataset.
 */
#include "payment_orders/upesqopsliquidacao.h"

#include "data/consultasql.h"
#include "data/udm.h"
#include "data/udmbuscaregistro.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "payment_orders/uopcomponentes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/gridtools.h"
#include "postings/uticketimp.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace
{

const QString kArquivoGrid = QStringLiteral("GridPesqOpsLiquidacao.ini");
const QString kSecao = QStringLiteral("PesqOPSLiquidacao");
const QString kConfLocais = QStringLiteral("ConfLocais.ini");
const QString kAtencao = QStringLiteral("Atenção");

// Open (hollow), confirmed (green), cancelled (red with a cross).
QIcon FiguraSituacao(int situacao)
{
    // The colour follows the state: green for confirmed, red for cancelled, and white for open and
    // any other value.
    const QColor cor = situacao == LiqConfirmada  ? QColor(0x2E, 0xA0, 0x43)
                       : situacao == LiqCancelada ? QColor(0xD0, 0x30, 0x30)
                                                  : QColor(Qt::white);
    return IconeSituacao(cor, situacao == LiqAberta, situacao == LiqCancelada);
}

} // namespace

Tfrmpesqopsliquidacao::Tfrmpesqopsliquidacao(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmpesqopsliquidacao"));
    setWindowTitle(QStringLiteral("Liquidação Financeira"));
    // The dataset exists before buildLayout because the grid is bound to it there.
    TbLiquidacao = new MemoryDataset(this);
    TbLiquidacao->setObjectName(QStringLiteral("TbLiquidacao"));
    buildLayout();
    // criarCampos needs DBGrid1 from buildLayout and adds its columns before CarregaColunasGrid
    // works on them.
    criarCampos();
    CarregaColunasGrid(DBGrid1, kArquivoGrid);
    // Icons are keyed by the state number as text, from LiqAberta through LiqCancelada. An empty
    // SITUACAO shows the open icon.
    QHash<QString, QIcon> situacoes;
    for (int s = LiqAberta; s <= LiqCancelada; ++s)
        situacoes.insert(QString::number(s), FiguraSituacao(s));
    situacoes.insert(QString(), FiguraSituacao(LiqAberta));
    DBGrid1->setValueIcons(QStringLiteral("SITUACAO"), situacoes);
    // Only the user ADMIN sees the layout editor in the menu.
    EditarLayoutImpressao->setVisible(NomeUsuario == QLatin1String("ADMIN"));
    CarregaNomesLiquidacao();

    // Dates are restored as gravarConfiguracao wrote them, the boxes' own text.
    datainicial->setDate(
        TextoParaData(LeIniTexto(kSecao, kConfLocais, QStringLiteral("datainicial"), QString())));
    datafinal->setDate(
        TextoParaData(LeIniTexto(kSecao, kConfLocais, QStringLiteral("datafinal"), QString())));
    // Only a column of the list is taken.
    lerOrdem(
        kSecao, [this](const QString &campo) { return m_colunas.contains(campo); },
        QStringLiteral("DATA"));
    ColunaOrdemGrid = DBGrid1->positionOfField(CampoOrdemGrid);
    // The list opens with the text box; a click on a title then shows the box of its field.
    elocData->hide();
    eLocLista->hide();
    elocTexto->show();

    connect(BFILTRAR, &QPushButton::clicked, this, &Tfrmpesqopsliquidacao::Filtrar);
    connect(bFocoFiltro, &QPushButton::clicked, this, &Tfrmpesqopsliquidacao::Filtrar);
    // Imprimir(false) prints the current liquidation's receipt; Imprimir(true) below opens the
    // layout for editing.
    connect(bImprimir, &QPushButton::clicked, this, [this] { Imprimir(false); });
    connect(bSair, &QPushButton::clicked, this, &QWidget::close);
    connect(Confirmar, &QAction::triggered, this, &Tfrmpesqopsliquidacao::ConfirmarLiquidacaoAtual);
    connect(Cancelar, &QAction::triggered, this, &Tfrmpesqopsliquidacao::CancelarLiquidacaoAtual);
    connect(EditarLayoutImpressao, &QAction::triggered, this, [this] { Imprimir(true); });
    Maiusculas(elocTexto);
    // The grid's own title sort is off, so each title click goes to tituloClicado and the form's
    // sort cycle.
    connect(DBGrid1, &DataGrid::titleClicked, this, &Tfrmpesqopsliquidacao::tituloClicado);
    connect(DBGrid1, &DataGrid::columnsConfigured, this,
            [this] { SalvaColunasGrid(DBGrid1, kArquivoGrid); });

    m_navegacao = new EnterNavigation(this);
    const auto filtrar = [this] {
        Filtrar();
        return EnterNavigation::Stay;
    };
    // Enter in any of the three locate boxes, or on ">", runs Filtrar.
    for (QWidget *w : {static_cast<QWidget *>(elocTexto), static_cast<QWidget *>(elocData),
                       static_cast<QWidget *>(eLocLista), static_cast<QWidget *>(bFocoFiltro)})
        m_navegacao->onEnter(w, filtrar);
    GridTools::enable(DBGrid1);
}

void Tfrmpesqopsliquidacao::buildLayout()
{
    datainicial = new DateEdit(this);
    datainicial->setObjectName(QStringLiteral("datainicial"));
    datafinal = new DateEdit(this);
    datafinal->setObjectName(QStringLiteral("datafinal"));
    cbsituacao = new QComboBox(this);
    cbsituacao->setObjectName(QStringLiteral("cbsituacao"));
    cbsituacao->addItems({QStringLiteral("Todos"), QStringLiteral("Aberto"),
                          QStringLiteral("Confirmado"), QStringLiteral("Cancelado")});
    const Localizador loc = CriarLocalizador(200, this);
    elocTexto = loc.texto;
    elocData = loc.data;
    eLocLista = loc.lista;
    // Editable, so a name can be typed as well as chosen.
    eLocLista->setEditable(true);
    EditNome = new QComboBox(this);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    // Never shown: it only holds the names, handed to EscolherLocalizador when the sort field is
    // NOME.
    EditNome->hide();
    bFocoFiltro = Botao(QStringLiteral("bFocoFiltro"), QStringLiteral(">"), this);
    bFocoFiltro->setFixedWidth(20);
    BFILTRAR = Botao(QStringLiteral("BFILTRAR"), QStringLiteral("Filtrar"), this);
    BFILTRAR->setIcon(QIcon(QStringLiteral(":/icons/16/edit-find.png")));
    bImprimir = Botao(QStringLiteral("bImprimir"), QStringLiteral("Imprimir"), this);
    bImprimir->setIcon(QIcon(QStringLiteral(":/icons/16/document-print.png")));
    bSair = Botao(QStringLiteral("bSair"), QStringLiteral("Sair"), this);
    bSair->setIcon(QIcon(QStringLiteral(":/icons/16/system-log-out.png")));

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(TbLiquidacao);
    DBGrid1->setTitleSort(DataGrid::TitleSort::None); // the form's own cycle
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QMenu *menu = DBGrid1->popupMenu();
    // The form's commands go before the grid's first menu action, followed by a separator. With an
    // empty menu, primeiro is null and insertAction appends.
    QAction *primeiro = menu->actions().value(0);
    const auto item = [this, menu, primeiro](const QString &nome, const QString &texto) {
        auto *a = new QAction(texto, this);
        a->setObjectName(nome);
        menu->insertAction(primeiro, a);
        return a;
    };
    Confirmar = item(QStringLiteral("Confirmar"), QStringLiteral("Confirmar"));
    Cancelar = item(QStringLiteral("Cancelar"), QStringLiteral("Cancelar"));
    EditarLayoutImpressao =
        item(QStringLiteral("EditarLayoutImpressao"), QStringLiteral("Editar Layout Impressão"));
    menu->insertSeparator(primeiro);

    Edit4 = Total(QStringLiteral("Edit4"), this);
    Edit5 = Total(QStringLiteral("Edit5"), this);
    Edit6 = Total(QStringLiteral("Edit6"), this);

    auto *filtros = new QHBoxLayout;
    filtros->addWidget(Rotulado(QStringLiteral("Data Inicial:"), datainicial, this));
    filtros->addWidget(Rotulado(QStringLiteral("Data Final:"), datafinal, this));
    filtros->addWidget(Rotulado(QStringLiteral("Situação"), cbsituacao, this));
    filtros->addWidget(Rotulado(QStringLiteral("Localizar:"), CaixasLocalizador(loc, this), this));
    filtros->addWidget(bFocoFiltro, 0, Qt::AlignBottom);
    filtros->addStretch(1);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BFILTRAR);
    botoes->addWidget(bImprimir);
    botoes->addStretch(1);
    botoes->addWidget(bSair);

    auto *totais = new QHBoxLayout;
    totais->addStretch(1);
    // Each label is followed by its total box: Edit4 open, Edit5 confirmed, Edit6 cancelled.
    for (const auto &[rotulo, caixa] : {std::pair{QStringLiteral("Aberto:"), Edit4},
                                        std::pair{QStringLiteral("Confirmado:"), Edit5},
                                        std::pair{QStringLiteral("Cancelado"), Edit6}}) {
        totais->addWidget(new QLabel(rotulo, this));
        totais->addWidget(caixa);
    }
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->addLayout(filtros);
    raiz->addLayout(botoes);
    raiz->addWidget(DBGrid1, 1);
    raiz->addLayout(totais);
    setTabOrder(elocTexto, bFocoFiltro);
}

void Tfrmpesqopsliquidacao::criarCampos()
{
    // The list's own fields, kept from one "Filtrar" to the next.
    MemoryDataset estrutura;
    // The field list comes from the query's structure, so the grid columns and m_colunas exist
    // before any Filtrar.
    EstruturaDaConsulta(SqlPesquisaLiquidacao(), &estrutura);
    CopiarEstruturaDataset(&estrutura, TbLiquidacao, {}, {}, {}, false);
    for (int f = 0; f < TbLiquidacao->fieldCount(); ++f) {
        const QString nome = TbLiquidacao->field(f).name.toUpper();
        // USUARIO is left out of m_colunas, so it can never be sorted or searched.
        if (nome != QLatin1String("USUARIO"))
            m_colunas << nome;
    }
    for (int f = 0; f < TbLiquidacao->fieldCount(); ++f) {
        // Decimal fields show two places with grouping; 1234.5 shows as 1,234.50.
        if (FieldTypes::isDecimal(TbLiquidacao->field(f).type))
            TbLiquidacao->setDisplayFormat(f, QStringLiteral("#,##0.00"),
                                           QStringLiteral("#,##0.00"));
    }
    CriarIndicesOrdenacao(TbLiquidacao);

    struct Coluna {
        const char *campo;
        const char *titulo;
        int largura;
        int alinhamento;
    };
    // Field, title, width and alignment code in grid order. SITUACAO has no title and shows the
    // state icons set in the constructor.
    static const Coluna colunas[] = {
        {"SITUACAO", "", 23, 2},       {"CODOPLIQUIDACAO", "Código", 60, 1},
        {"DATA", "Data", 110, 0},      {"TOTAL", "Total", 120, 1},
        {"NOME", "Nome", 300, 0},      {"CPFCNPJ", "CPF/CNPJ", 110, 0},
        {"RGIE", "RG/IE", 110, 0},     {"HORA", "Horário", 80, 0},
        {"USUARIO", "Usuário", 120, 0}};
    DBGrid1->clearColumns();
    for (const Coluna &c : colunas)
        DBGrid1->addColumn(QString::fromUtf8(c.campo), QString::fromUtf8(c.titulo), c.largura,
                           c.alinhamento);
}

void Tfrmpesqopsliquidacao::CarregaNomesLiquidacao()
{
    EditNome->clear();
    EditNome->addItems(NomesLiquidacao());
}

void Tfrmpesqopsliquidacao::escolherLocalizador()
{
    // The name list is offered only while the list is sorted by NOME.
    EscolherLocalizador({elocTexto, elocData, eLocLista}, TbLiquidacao, CampoOrdemGrid,
                        CampoOrdemGrid == QLatin1String("NOME") ? EditNome : nullptr);
}

void Tfrmpesqopsliquidacao::Filtrar()
{
    // Invalid dates stop here, before the grid filter, the stored filter or the rows change.
    if (!DatasValidas({datainicial, datafinal}))
        return;
    // The grid's own filter is dropped, so it cannot hide rows of the new read.
    GridTools::enable(DBGrid1)->removeFilter();
    FiltroLiquidacao filtro;
    filtro.situacao = std::max(cbsituacao->currentIndex(), 0);
    filtro.inicial = datainicial->date();
    filtro.final = datafinal->date();
    // A search runs only on a listed column other than DATA, which the date range already limits.
    // Example: sorted by NOME with the name list shown, filtro.campo is NOME and filtro.texto is
    // the list's text.
    if (CampoOrdemGrid != QLatin1String("DATA") && m_colunas.contains(CampoOrdemGrid)) {
        filtro.campo = CampoOrdemGrid;
        // The box shown: by name the list of names, once a title chose it.
        filtro.texto = !eLocLista->isHidden() ? eLocLista->currentText() : elocTexto->text();
    }
    // Stored before abrir, which reads only m_ultimoFiltro.
    m_ultimoFiltro = filtro;
    m_filtrado = true;
    abrir();
}

void Tfrmpesqopsliquidacao::abrir()
{
    const CondicaoSql c = ConsultaLiquidacao(CodEmpresa, m_ultimoFiltro);
    TbLiquidacao->close();
    // A failed read throws with the dataset's error, leaving the dataset closed.
    if (!TbLiquidacao->open(DM->Con, c.texto, c.parametros))
        throw DatabaseError(TbLiquidacao->lastError());
    // The saved direction is applied only when there are rows and a direction.
    if (!TbLiquidacao->isEmpty() && !OrdemGrid.isEmpty())
        DBGrid1->sortBy(CampoOrdemGrid, OrdemGrid);
    AtualizaTotaisLiquidacao();
    TbLiquidacao->setCurrentRow(0);
}

void Tfrmpesqopsliquidacao::AtualizaTotaisLiquidacao()
{
    // The totals of the dates the list was read with, not of dates typed since.
    const CondicaoSql c =
        ConsultaTotaisLiquidacao(CodEmpresa, m_ultimoFiltro.inicial, m_ultimoFiltro.final);
    QSqlQuery q = ExecutarConsulta(DM->Con, c.texto, c.parametros);
    // Without a result row, every total shows 0.
    const bool linha = q.next();
    const auto valor = [&](const char *coluna) {
        // Totals are rounded to two places before they are formatted.
        return linha ? Arredonda(q.value(QLatin1String(coluna)).toDouble(), 2) : 0.0;
    };
    Edit4->setText(FormataValor(valor("ABERTO")));
    Edit5->setText(FormataValor(valor("CONFIRMADO")));
    // The query's FECHADO column fills the box labelled Cancelado.
    Edit6->setText(FormataValor(valor("FECHADO")));
}

void Tfrmpesqopsliquidacao::tituloClicado(int position)
{
    // The field name is trimmed and upper-cased to match m_colunas.
    const QString campo = DBGrid1->column(position).fieldName.trimmed().toUpper();
    if (!m_colunas.contains(campo))
        return; // the user's name and columns without a field do not sort
    // The sort cycles only over read rows, but the locate box changes to the clicked field either
    // way.
    if (TbLiquidacao->isOpen())
        cicloTitulo(DBGrid1, position, campo, QStringLiteral("DATA"),
                    DBGrid1->positionOfField(QStringLiteral("DATA")));
    escolherLocalizador();
}

QString Tfrmpesqopsliquidacao::CodigoAtual() const
{
    // An empty code means nothing to act on; every caller checks for it.
    if (!TbLiquidacao->isOpen() || TbLiquidacao->currentRow() < 0)
        return {};
    return TbLiquidacao->fieldValue(QStringLiteral("CODOPLIQUIDACAO")).toString();
}

void Tfrmpesqopsliquidacao::reabrir(const QString &codigo)
{
    abrir();
    if (m_ultimoFiltro.situacao == 0)
        TbLiquidacao->locate(QStringLiteral("CODOPLIQUIDACAO"), {codigo});
}

void Tfrmpesqopsliquidacao::ConfirmarLiquidacaoAtual()
{
    mudarSituacaoAtual(&LiquidacaoConfirmavel, &ConfirmarLiquidacao,
                       QStringLiteral("Liquidação não pode ser confirmada"));
}

void Tfrmpesqopsliquidacao::CancelarLiquidacaoAtual()
{
    mudarSituacaoAtual(&LiquidacaoCancelavel, &CancelarLiquidacao,
                       QStringLiteral("Liquidação não pode ser Cancelada"));
}

void Tfrmpesqopsliquidacao::mudarSituacaoAtual(bool (*permitida)(int),
                                               bool (*mudar)(const QString &),
                                               const QString &recusa)
{
    // The same text for both commands, as the system has it.
    if (!TbLiquidacao->isOpen() || TbLiquidacao->isEmpty() || CodigoAtual().isEmpty()) {
        Aviso(QStringLiteral("Não existem Liquidações a serem confirmadas"), kAtencao);
        return;
    }
    const QString codigo = CodigoAtual();
    // The state checked is the one the list last read, not a fresh read from the database.
    const int situacao = SituacaoLiquidacao(TbLiquidacao->fieldValue(QStringLiteral("SITUACAO")));
    // mudar runs only when permitida accepts the state. ReleSeRecusado gets a reread of the list
    // as its second step.
    const bool feita = ReleSeRecusado([&] { return permitida(situacao) && mudar(codigo); },
                                      [&] { reabrir(codigo); });
    if (!feita)
        Aviso(recusa, kAtencao);
    // The list is read again even after a refusal, so the grid shows the current states.
    reabrir(codigo);
}

void Tfrmpesqopsliquidacao::Imprimir(bool editaLayout)
{
    const QString codigo = CodigoAtual();
    // Without a current liquidation, printing does nothing, but the layout editor still opens.
    if (codigo.isEmpty() && !editaLayout)
        return;
    ImprimeReciboOPLiquidacao(TbLiquidacao->isOpen(), editaLayout, true, codigo, false);
}

void Tfrmpesqopsliquidacao::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus moves only on the first show, so a return to this page keeps the user's focus.
    if (m_mostrado)
        return;
    m_mostrado = true;
    // What is typed at once goes under "Localizar:".
    elocTexto->setFocus();
}

void Tfrmpesqopsliquidacao::closeEvent(QCloseEvent *event)
{
    // Settings are written while the grid and boxes still hold them, before the dataset closes.
    gravarConfiguracao();
    TbLiquidacao->close();
    TbLiquidacao->clearIndexes();
    QWidget::closeEvent(event);
}

void Tfrmpesqopsliquidacao::gravarConfiguracao()
{
    try {
        // A failure in any write skips the writes after it.
        SalvaColunasGrid(DBGrid1, kArquivoGrid);
        GravaIniTexto(kSecao, kConfLocais, QStringLiteral("datainicial"), datainicial->text());
        GravaIniTexto(kSecao, kConfLocais, QStringLiteral("datafinal"), datafinal->text());
        gravarOrdem(kSecao);
    } catch (const std::exception &e) {
        // The list closes anyway; the settings stay as they were.
        Aviso(QString::fromUtf8(e.what()), QStringLiteral("Erro"));
    }
}
