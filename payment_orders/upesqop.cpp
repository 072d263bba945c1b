/*
 * The payment-order list screen: filters, buttons, the grid over an in-memory dataset, and a
 * totals footer. criarCampos builds the dataset's fields from the list's statement and adds the
 * calculated columns. On first show, aoMostrar fills the lists of known values, sets the dates and
 * opens the list. Filtrar, PesquisaRapida and LimparPesquisa each build a FiltroOP and reopen
 * through abrir, which keeps the statement for AbrirNovamente and for reloads after a refused
 * command. While m_passoEmAndamento is set, marking everything, commands, deleting and closing are
 * all refused.
 */
#include "payment_orders/upesqop.h"

#include "data/consultasql.h"
#include "data/udm.h"
#include "data/udmbuscaregistro.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "payment_orders/ufrelops.h"
#include "payment_orders/ugerarplanilha.h"
#include "payment_orders/uopcomandos.h"
#include "payment_orders/uopcomponentes.h"
#include "payment_orders/upesqopficha.h"
#include "payment_orders/upesqopliquidacao.h"
#include "payment_orders/uprogressbar.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/gridtools.h"
#include "postings/uticketimp.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <memory>

namespace
{

// The saved column layout of the grid, read in the constructor and written on close and whenever
// the columns are configured.
const QString kArquivoGrid = QStringLiteral("GridPesqOP.ini");
// The section in ConfLocais.ini that holds this list's dates and sort.
const QString kSecao = QStringLiteral("PesqOP");
const QString kConfLocais = QStringLiteral("ConfLocais.ini");
const QString kAtencao = QStringLiteral("Atenção");

// The mark: an empty box, or a box with a green tick.
QIcon FiguraMarca(bool marcada)
{
    // A 16 by 16 transparent picture, so only the box and the tick are drawn.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(1.5, 1.5, 12, 12));
    if (marcada) {
        g.setPen(QPen(QColor(0x1E, 0x8C, 0x2E), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(6.5, 11), QPointF(12, 4.5)}));
    }
    return QIcon(p);
}

// The states: open (hollow), sent (blue), closed (green), cancelled (red with a cross).
QIcon FiguraSituacao(int situacao)
{
    // Indexed by state, so the state must be between OPAberta and OPCancelada. The constructor
    // asks only for that range.
    static const QColor cores[] = {QColor(0xFF, 0xFF, 0xFF), QColor(0x2A, 0x6F, 0xDB),
                                   QColor(0x2E, 0xA0, 0x43), QColor(0xD0, 0x30, 0x30)};
    // The second argument is true only for an open order and the third only for a cancelled one.
    return IconeSituacao(cores[situacao], situacao == OPAberta, situacao == OPCancelada);
}

QComboBox *Lista(const QString &nome, const QStringList &itens, QWidget *dono)
{
    // The list belongs to `dono` and lives as long as that widget.
    auto *c = new QComboBox(dono);
    c->setObjectName(nome);
    c->addItems(itens);
    return c;
}

} // namespace

TFrmPesqOP::TFrmPesqOP(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmPesqOP"));
    setWindowTitle(QStringLiteral("ORDENS DE PAGAMENTO"));
    // The grid shows this dataset. Every filter, search and command reopens it or changes its
    // rows.
    TbOp_temp = new MemoryDataset(this);
    TbOp_temp->setObjectName(QStringLiteral("TbOp_temp"));
    frReport1 = new Report(this);
    frReport1->setObjectName(QStringLiteral("frReport1"));
    // Order matters here. buildLayout creates the grid, criarCampos adds the fields and default
    // columns, the saved layout is then laid over them, and lerOrdenacao needs the finished
    // columns and m_colunasOps.
    buildLayout();
    criarCampos();
    CarregaColunasGrid(DBGrid1, kArquivoGrid);
    // A row whose SEL is empty shows the same empty box as an unmarked row.
    DBGrid1->setValueIcons(QStringLiteral("SEL"), {{QStringLiteral("1"), FiguraMarca(true)},
                                                   {QStringLiteral("0"), FiguraMarca(false)},
                                                   {QString(), FiguraMarca(false)}});
    // The keys are "0" to "3", the texts that ImgSituacao gives for the four states.
    QHash<QString, QIcon> situacoes;
    for (int s = OPAberta; s <= OPCancelada; ++s)
        situacoes.insert(QString::number(s), FiguraSituacao(s));
    DBGrid1->setValueIcons(QStringLiteral("IMGSITUACAO"), situacoes);
    lerOrdenacao();

    connect(BFILTRAR, &QPushButton::clicked, this, &TFrmPesqOP::Filtrar);
    // The ">" button beside the locate boxes runs the same full filter as the Filtrar button.
    connect(bFocoFiltro, &QPushButton::clicked, this, &TFrmPesqOP::Filtrar);
    connect(bSair, &QPushButton::clicked, this, &QWidget::close);
    connect(Button5, &QPushButton::clicked, this, &TFrmPesqOP::datasParametro);
    connect(Button4, &QPushButton::clicked, this, [this] {
        datainicial->setDate(Environment::instance().today());
        datafinal->setDate(Environment::instance().today());
    });
    // A list with no item selected reports -1, and max turns that into 0, "all".
    connect(cbmarcadas, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_filtro.marcadas = std::max(i, 0); });
    connect(cbsituacao, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_filtro.situacao = std::max(i, 0); });
    connect(cbtipoPagamento, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_filtro.tipoPagamento = std::max(i, 0); });
    Maiusculas(elocTexto);
    connect(bIncluir, &QPushButton::clicked, this, &TFrmPesqOP::IncluirOP);
    connect(bEditar, &QPushButton::clicked, this, &TFrmPesqOP::EditarOP);
    connect(bApagar, &QPushButton::clicked, this, &TFrmPesqOP::Apagar);
    connect(bConfirmar, &QPushButton::clicked, this, &TFrmPesqOP::Confirmar);
    connect(bCancelar, &QPushButton::clicked, this, &TFrmPesqOP::Cancelar);
    connect(bFechar, &QPushButton::clicked, this, &TFrmPesqOP::Fechar);
    connect(bLiqFinanceira, &QPushButton::clicked, this, &TFrmPesqOP::LiqFinanceira);
    connect(bExtratoOps, &QPushButton::clicked, this, &TFrmPesqOP::ExtratoOPS);
    connect(bGerarPlanilha, &QPushButton::clicked, this, &TFrmPesqOP::GerarPlanilha);
    connect(MarcarTodas, &QAction::triggered, this, [this] { MarcarTodasOP(true); });
    connect(DesmarcarTodas, &QAction::triggered, this, [this] { MarcarTodasOP(false); });
    connect(ImprimirRecibo, &QAction::triggered, this,
            [this] { ImprimeTicketOP(false, false, false); });
    connect(EnviarWhatsAppRecibo, &QAction::triggered, this,
            [this] { ImprimeTicketOP(false, false, true); });
    connect(EditarLayoutRecibo, &QAction::triggered, this,
            [this] { ImprimeTicketOP(false, true, false); });
    connect(AjustarOPSFechadas, &QAction::triggered, this, &TFrmPesqOP::Reajustar);
    connect(DBGrid1, &DataGrid::titleClicked, this, &TFrmPesqOP::tituloClicado);
    connect(DBGrid1, &DataGrid::columnsConfigured, this,
            [this] { SalvaColunasGrid(DBGrid1, kArquivoGrid); });
    // Columns can be moved, so the clicked logical column is turned into its visual position
    // before the column's field is read. Only a click on SEL toggles the mark.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex &indice) {
        const int posicao = DBGrid1->horizontalHeader()->visualIndex(indice.column());
        if (DBGrid1->column(posicao).fieldName.compare(QLatin1String("SEL"), Qt::CaseInsensitive) ==
            0)
            MarcaDesmarcaOP();
    });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &indice) {
        // Visual positions 0 and 1 are the mark and the state, which aoMostrar puts first. A
        // double click elsewhere copies the order.
        if (DBGrid1->horizontalHeader()->visualIndex(indice.column()) > 1)
            CopiarOP();
    });

    // Enter in any of the three locate boxes runs the quick search, and focus stays in the box.
    m_navegacao = new EnterNavigation(this);
    const auto pesquisar = [this] {
        PesquisaRapida();
        return EnterNavigation::Stay;
    };
    m_navegacao->onEnter(elocTexto, pesquisar);
    m_navegacao->onEnter(eLocLista, pesquisar);
    m_navegacao->onEnter(elocData, pesquisar);
    m_navegacao->onEnter(bFocoFiltro, [this] {
        Filtrar();
        return EnterNavigation::Stay;
    });
    const auto limpar = [this] {
        LimparPesquisa();
        return EnterNavigation::Stay;
    };
    // Escape in a locate box clears the search and reopens the list without any limit.
    m_navegacao->onEscape(elocTexto, limpar);
    m_navegacao->onEscape(elocData, limpar);
    // Escape in the grid sends focus to whichever locate box is showing: the date box if visible,
    // otherwise the text box.
    m_navegacao->onEscape(DBGrid1, [this] {
        (elocData->isVisible() ? static_cast<QWidget *>(elocData) : elocTexto)->setFocus();
        return EnterNavigation::Stay;
    });
    GridTools::enable(DBGrid1);
}

TFrmPesqOP::~TFrmPesqOP() = default;

void TFrmPesqOP::buildLayout()
{
    datainicial = new DateEdit(this);
    datainicial->setObjectName(QStringLiteral("datainicial"));
    datafinal = new DateEdit(this);
    datafinal->setObjectName(QStringLiteral("datafinal"));
    Button5 = Botao(QStringLiteral("Button5"), QStringLiteral("T"), this);
    Button5->setToolTip(QStringLiteral("Datas padrão"));
    Button4 = Botao(QStringLiteral("Button4"), QStringLiteral("H"), this);
    Button4->setToolTip(QStringLiteral("Hoje"));
    for (QPushButton *b : {Button5, Button4})
        b->setFixedWidth(26);
    // Item i stands for state i - 1, so the items must follow SituacaoOP. For example, "Fechada"
    // is item 3, which is state 2.
    cbmarcadas = Lista(
        QStringLiteral("cbmarcadas"),
        {QStringLiteral("Todas"), QStringLiteral("Marcadas"), QStringLiteral("Desmarcadas")}, this);
    cbsituacao =
        Lista(QStringLiteral("cbsituacao"),
              {QStringLiteral("Todos"), QStringLiteral("Aberta"), QStringLiteral("Enviada"),
               QStringLiteral("Fechada"), QStringLiteral("Cancelada")},
              this);
    // Item i stands for payment kind i - 1. For example, "Pix" is item 4, which is kind 3, OPPix.
    cbtipoPagamento =
        Lista(QStringLiteral("cbtipoPagamento"),
              {QStringLiteral("Todos"), QStringLiteral("Deposito"), QStringLiteral("Boleto"),
               QStringLiteral("Em Mãos"), QStringLiteral("Pix")},
              this);
    // One locator with three boxes: text, date and drop-down list. escolherLocalizador decides
    // which one shows for the sort field.
    const Localizador loc = CriarLocalizador(180, this);
    elocTexto = loc.texto;
    elocData = loc.data;
    eLocLista = loc.lista;
    bFocoFiltro = Botao(QStringLiteral("bFocoFiltro"), QStringLiteral(">"), this);
    bFocoFiltro->setFixedWidth(20);
    bFocoFiltro->setToolTip(QStringLiteral("Filtrar"));
    // Hidden lists of known values, filled in aoMostrar. They feed the drop-down locate box for
    // the fields that use one.
    EditCompraOuro = new QComboBox(this);
    EditCompraOuro->setObjectName(QStringLiteral("EditCompraOuro"));
    editBanco = new QComboBox(this);
    editBanco->setObjectName(QStringLiteral("editBanco"));
    editcidade = new QComboBox(this);
    editcidade->setObjectName(QStringLiteral("editcidade"));
    for (QComboBox *c : {EditCompraOuro, editBanco, editcidade})
        c->hide();

    BFILTRAR = Botao(QStringLiteral("BFILTRAR"), QStringLiteral("Filtrar"), this);
    BFILTRAR->setIcon(QIcon(QStringLiteral(":/icons/16/edit-find.png")));
    bGerarPlanilha =
        Botao(QStringLiteral("bGerarPlanilha"), QStringLiteral("Gerar Planilha"), this);
    bGerarPlanilha->setIcon(QIcon(QStringLiteral(":/icons/16/x-office-spreadsheet.png")));
    bExtratoOps = Botao(QStringLiteral("bExtratoOps"), QStringLiteral("Extrato OPS"), this);
    bExtratoOps->setIcon(QIcon(QStringLiteral(":/icons/16/document-print.png")));
    bLiqFinanceira =
        Botao(QStringLiteral("bLiqFinanceira"), QStringLiteral("Liq.Financeira"), this);
    bLiqFinanceira->setIcon(QIcon(QStringLiteral(":/icons/16/accessories-calculator.png")));
    bSair = Botao(QStringLiteral("bSair"), QStringLiteral("Sair"), this);
    bSair->setIcon(QIcon(QStringLiteral(":/icons/16/system-log-out.png")));

    bIncluir = Botao(QStringLiteral("bIncluir"), QStringLiteral("Incluir"), this);
    bIncluir->setIcon(QIcon(QStringLiteral(":/icons/16/document-new.png")));
    bApagar = Botao(QStringLiteral("bApagar"), QStringLiteral("Apagar"), this);
    bApagar->setIcon(QIcon(QStringLiteral(":/icons/16/edit-delete.png")));
    bEditar = Botao(QStringLiteral("bEditar"), QStringLiteral("Editar"), this);
    bEditar->setIcon(QIcon(QStringLiteral(":/icons/16/accessories-text-editor.png")));
    bConfirmar = Botao(QStringLiteral("bConfirmar"), QStringLiteral("Confirmar"), this);
    bConfirmar->setIcon(QIcon(QStringLiteral(":/icons/16/mail-forward.png")));
    bCancelar = Botao(QStringLiteral("bCancelar"), QStringLiteral("Cancelar"), this);
    bCancelar->setIcon(QIcon(QStringLiteral(":/icons/16/emblem-unreadable.png")));
    bFechar = Botao(QStringLiteral("bFechar"), QStringLiteral("Fechar"), this);
    bFechar->setIcon(QIcon(QStringLiteral(":/icons/16/emblem-readonly.png")));

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(TbOp_temp);
    // The grid's own title sort is turned off, so a title click reaches tituloClicado and the
    // three-step cycle.
    DBGrid1->setTitleSort(DataGrid::TitleSort::None); // the form's own cycle

    // The grid's menu: the list's entries, then the grid's own.
    QMenu *menu = DBGrid1->popupMenu();
    const auto item = [this, menu](QAction *antes, const QString &nome, const QString &texto) {
        auto *a = new QAction(texto, this);
        a->setObjectName(nome);
        menu->insertAction(antes, a);
        return a;
    };
    // All the list's entries are inserted before the grid's first entry, so they keep this order
    // above the grid's own.
    QAction *primeiro = menu->actions().value(0);
    MarcarTodas = item(primeiro, QStringLiteral("MarcarTodas"), QStringLiteral("Marcar todas"));
    DesmarcarTodas =
        item(primeiro, QStringLiteral("DesmarcarTodas"), QStringLiteral("Desmarcar Todas"));
    ImprimirRecibo =
        item(primeiro, QStringLiteral("ImprimirRecibo"), QStringLiteral("Imprimir Recibo"));
    EnviarWhatsAppRecibo = item(primeiro, QStringLiteral("EnviarWhatsAppRecibo"),
                                QStringLiteral("Enviar WhatsApp Recibo"));
    EditarLayoutRecibo = item(primeiro, QStringLiteral("EditarLayoutRecibo"),
                              QStringLiteral("Editar Layout Recibo"));
    AjustarOPSFechadas = item(primeiro, QStringLiteral("AjustarOPSFechadas"),
                              QStringLiteral("AJustar OPS Fechadas"));
    menu->insertSeparator(primeiro);

    // The seven totals are filled only by AtualizaTotaisOP.
    Edit1 = Total(QStringLiteral("Edit1"), this);
    Edit2 = Total(QStringLiteral("Edit2"), this);
    Edit3 = Total(QStringLiteral("Edit3"), this);
    Edit4 = Total(QStringLiteral("Edit4"), this);
    Edit5 = Total(QStringLiteral("Edit5"), this);
    Edit6 = Total(QStringLiteral("Edit6"), this);
    Edit7 = Total(QStringLiteral("Edit7"), this);

    // Top: the filters, then the buttons.
    auto *filtros = new QHBoxLayout;
    filtros->addWidget(Rotulado(QStringLiteral("Data Inicial:"), datainicial, this));
    filtros->addWidget(Rotulado(QStringLiteral("Data Final:"), datafinal, this));
    filtros->addWidget(Button5, 0, Qt::AlignBottom);
    filtros->addWidget(Button4, 0, Qt::AlignBottom);
    filtros->addWidget(Rotulado(QStringLiteral("Mostrar"), cbmarcadas, this));
    filtros->addWidget(Rotulado(QStringLiteral("Situação"), cbsituacao, this));
    filtros->addWidget(Rotulado(QStringLiteral("Tipo Pagamento"), cbtipoPagamento, this));
    filtros->addWidget(Rotulado(QStringLiteral("Localizar:"), CaixasLocalizador(loc, this), this));
    filtros->addWidget(bFocoFiltro, 0, Qt::AlignBottom);
    filtros->addStretch(1);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {BFILTRAR, bGerarPlanilha, bExtratoOps, bLiqFinanceira})
        botoes->addWidget(b);
    botoes->addStretch(1);
    botoes->addWidget(bSair);

    auto *esquerda = new QVBoxLayout;
    for (QPushButton *b : {bIncluir, bApagar, bEditar, bConfirmar, bCancelar, bFechar}) {
        b->setMinimumWidth(96);
        esquerda->addWidget(b);
    }
    esquerda->addStretch(1);
    auto *centro = new QHBoxLayout;
    centro->addLayout(esquerda);
    centro->addWidget(DBGrid1, 1);

    auto *totais = new QGridLayout;
    const QList<QPair<QString, QLineEdit *>> campos = {
        {QStringLiteral("Marcado:"), Edit1},     {QStringLiteral("Não Marcado:"), Edit2},
        {QStringLiteral("Total Geral:"), Edit3}, {QStringLiteral("Aberto:"), Edit4},
        {QStringLiteral("Confirmado:"), Edit5},  {QStringLiteral("Fechado:"), Edit6},
        {QStringLiteral("Taxa:"), Edit7}};
    for (int i = 0; i < campos.size(); ++i) {
        // The first three totals go on row 0 and the other four on row 1, with each label followed
        // by its box. For example, i = 4, "Confirmado:", goes to row 1, label in column 2 and box
        // in column 3.
        const int linha = i < 3 ? 0 : 1;
        const int coluna = (i < 3 ? i : i - 3) * 2;
        auto *rotulo = new QLabel(campos[i].first, this);
        rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totais->addWidget(rotulo, linha, coluna);
        totais->addWidget(campos[i].second, linha, coluna + 1);
    }
    // Column 8, past the last box, takes the spare width, so the totals stay on the left.
    totais->setColumnStretch(8, 1);
    auto *rodape = new QGroupBox(this);
    rodape->setLayout(totais);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->addLayout(filtros);
    raiz->addLayout(botoes);
    raiz->addLayout(centro, 1);
    raiz->addWidget(rodape);
    // Tab from any of the locate boxes goes to the ">" button.
    setTabOrder(elocTexto, bFocoFiltro);
    setTabOrder(elocData, bFocoFiltro);
    setTabOrder(eLocLista, bFocoFiltro);
}

void TFrmPesqOP::criarCampos()
{
    // The columns of the list's first search, as it opens: the statement described is kept
    // and serves that search.
    FiltroOP primeira = m_filtro;
    // The dates only make the statement complete. The dataset receives the statement's columns,
    // not its rows.
    primeira.inicial = primeira.final = Environment::instance().today();
    MemoryDataset estrutura;
    EstruturaDaConsulta(ConsultaOP(CodEmpresa, primeira).texto, &estrutura);
    struct Calculado {
        QString nome;
        int tamanho;
        QString (*valor)(const LeitorCampoOP &);
    };
    // Each calculated column is a string of the given size, and its value comes from a rule
    // applied to the row's own columns.
    const QList<Calculado> calculados = {
        {QStringLiteral("CALCTIPOPAGAMENTO"), 20, &CalcTipoPagamento},
        {QStringLiteral("IMGSITUACAO"), 1, &ImgSituacao},
        {QStringLiteral("CALCDOCPAGAMENTO"), 500, &CalcDocPagamento},
        {QStringLiteral("CALCPIXTIPO"), 30, &CalcPixTipo},
        {QStringLiteral("CALCDOCPAGAMENTOREL"), 500, &CalcDocPagamentoRel}};
    QStringList nomes;
    QList<FieldType> tipos;
    QList<int> tamanhos;
    for (const Calculado &c : calculados) {
        nomes << c.nome;
        tipos << FieldType::String;
        tamanhos << c.tamanho;
    }
    // The query's fields are copied into the list's dataset, and the five calculated names are
    // added with their types and sizes.
    CopiarEstruturaDataset(&estrutura, TbOp_temp, nomes, tipos, tamanhos, false);
    for (const Calculado &c : calculados) {
        TbOp_temp->setFieldKind(TbOp_temp->fieldIndex(c.nome), FieldKind::Calculated);
        // Each field gets its rule as a function pointer captured by value, so the table of rules
        // can go out of scope.
        TbOp_temp->setCalcFunction(
            c.nome, [valor = c.valor](const auto &registro) { return QVariant(valor(registro)); });
    }
    // m_colunasOps holds the statement's own columns in upper case. USUARIO and the calculated
    // fields are left out, so CampoPesquisaValido accepts only real OPS columns for sorting and
    // searching.
    for (int f = 0; f < estrutura.fieldCount(); ++f) {
        const QString nome = estrutura.field(f).name.toUpper();
        if (nome != QLatin1String("USUARIO"))
            m_colunasOps << nome;
    }
    // Money columns are shown with thousands separators and two decimals.
    for (const char *campo : {"VALOR", "TAXA"})
        TbOp_temp->setDisplayFormat(TbOp_temp->fieldIndex(QLatin1String(campo)),
                                    QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00"));
    CriarIndicesOrdenacao(TbOp_temp);

    struct Coluna {
        const char *campo;
        const char *titulo;
        int largura;
        int alinhamento;
    };
    // The default columns. A saved layout from GridPesqOP.ini is applied over them right after, in
    // the constructor.
    static const Coluna colunas[] = {
        {"SEL", "?", 23, 2},
        {"IMGSITUACAO", "?", 23, 2},
        {"CODOPS", "CÓD.OP", 70, 1},
        {"EMISSAO", "Emissão", 100, 0},
        {"CALCTIPOPAGAMENTO", "Tipo Pag.", 80, 0},
        {"VALOR", "Valor", 110, 1},
        {"TAXA", "Taxa", 110, 1},
        {"FAVORECIDO", "Favorecido", 150, 0},
        {"REMETENTE", "Remetente", 150, 0},
        {"CALCDOCPAGAMENTO", "Conta / Pix  / Documento", 200, 0},
        {"AGENCIA", "Agencia", 90, 0},
        {"BANCO", "Banco", 120, 0},
        {"CALCPIXTIPO", "Tipo Chave Pix", 130, 0},
        {"DOCUMENTO", "Documento", 110, 0},
        {"CONTA", "Conta", 100, 0},
        {"CIDADE", "Cidade", 96, 0},
        {"BAIRRO", "Bairro", 96, 0},
        {"ENDERECO", "Endereço", 96, 0},
        {"USUARIO", "Usuário", 120, 0},
        {"CPFCNPJFAVORECIDO", "CPF/CNPJ", 104, 0},
        {"COMPRAOURO", "Fechamento", 144, 0},
        {"OBSER1", "Observação", 200, 0},
        {"PIXCHAVE", "Pix Chave", 150, 0},
    };
    DBGrid1->clearColumns();
    for (const Coluna &c : colunas)
        DBGrid1->addColumn(QString::fromUtf8(c.campo), QString::fromUtf8(c.titulo), c.largura,
                           c.alinhamento);
    // The mark and state columns are read-only, so a click toggles the mark through
    // MarcaDesmarcaOP and never edits the cell.
    for (int p = 0; p < 2; ++p) {
        GridColumn c = DBGrid1->column(p);
        c.readOnly = true;
        DBGrid1->setColumn(p, c);
    }
}

void TFrmPesqOP::lerOrdenacao()
{
    // Only a column of the table is taken.
    lerOrdem(
        kSecao, [this](const QString &campo) { return CampoPesquisaValido(campo, m_colunasOps); },
        QStringLiteral("EMISSAO"));
    // The sort field's grid position and field type follow the field that lerOrdem accepted or put
    // back.
    ColunaOrdemGrid = DBGrid1->positionOfField(CampoOrdemGrid);
    TipoCampoOrdem = TbOp_temp->field(TbOp_temp->fieldIndex(CampoOrdemGrid)).type;
}

void TFrmPesqOP::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setup below runs only at the first show. Later shows only pass the event on.
    if (m_mostrado)
        return;
    m_mostrado = true;
    // Key preview: the form sees every key of its fields first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    aoMostrar();
}

void TFrmPesqOP::aoMostrar()
{
    // The mark and the state lead, whatever the saved layout says.
    QList<GridColumn> colunas = DBGrid1->columns();
    // IMGSITUACAO is moved to the front first and SEL after it, which leaves SEL at 0 and the
    // state at 1, the positions the click handlers test.
    for (const QString &campo : {QStringLiteral("IMGSITUACAO"), QStringLiteral("SEL")}) {
        for (int i = 0; i < colunas.size(); ++i) {
            if (colunas[i].fieldName.compare(campo, Qt::CaseInsensitive) == 0) {
                colunas.move(i, 0);
                break;
            }
        }
    }
    DBGrid1->setColumns(colunas);
    // Moving columns changes positions, so the sort column's position is taken again.
    ColunaOrdemGrid = DBGrid1->positionOfField(CampoOrdemGrid);

    // The three lists in one statement: each row names its list first.
    const QList<QComboBox *> listas{EditCompraOuro, editBanco, editcidade};
    for (QComboBox *lista : listas)
        lista->clear();
    QSqlQuery q = ExecutarSql(DM->Con, QStringLiteral("select 0, compraouro from ops_compraouro\n"
                                                      "union all\n"
                                                      "select 1, banco from OPS_banco\n"
                                                      "union all\n"
                                                      "select 2, CIDADE from OPS_CIDADES"));
    while (q.next())
        listas.value(q.value(0).toInt(), listas.first())->addItem(q.value(1).toString());
    // No item is selected, so the drop-down locate box starts blank.
    for (QComboBox *lista : listas)
        lista->setCurrentIndex(-1);
    // The dates are set before the list opens, because the first statement and the totals read
    // them.
    datasPadrao();
    escolherLocalizador();

    // Only ADMIN sees the receipt layout editor and the readjusting of closed orders.
    const bool admin = NomeUsuario == QLatin1String("ADMIN");
    EditarLayoutRecibo->setVisible(admin);
    AjustarOPSFechadas->setVisible(admin);

    // The first opening uses only the mark filter and the dates. State, kind and quick search
    // start at "all".
    FiltroOP filtro;
    filtro.marcadas = m_filtro.marcadas;
    filtro.inicial = datainicial->date();
    filtro.final = datafinal->date();
    // Only this call writes the diagnostic copy of the statement.
    abrir(ConsultaOP(CodEmpresa, filtro), true);
    TbOp_temp->setCurrentRow(0);
    AtualizaTotaisOP();
    DBGrid1->setFocus();
}

void TFrmPesqOP::datasPadrao()
{
    const CompanyRecord &p = DM->qrParametros;
    // The company's OPS dates are used only when its parameters row exists and DATADOSISTEMA_OPS
    // is "1". Otherwise both dates are DataLancamento.
    if (p.isOpen() && !p.isEmpty() &&
        p.asString(QStringLiteral("DATADOSISTEMA_OPS")) == QLatin1String("1")) {
        datainicial->setDate(p.asDate(QStringLiteral("DATAINICIALOPS")));
        datafinal->setDate(p.asDate(QStringLiteral("DATAFINALOPS")));
        return;
    }
    datainicial->setDate(DataLancamento);
    datafinal->setDate(DataLancamento);
}

void TFrmPesqOP::datasParametro()
{
    const CompanyRecord &p = DM->qrParametros;
    const QDate hoje = Environment::instance().today();
    const bool temLinha = p.isOpen() && !p.isEmpty();
    const QDate inicial = temLinha ? p.asDate(QStringLiteral("DATAINICIALOPS")) : QDate();
    const QDate final = temLinha ? p.asDate(QStringLiteral("DATAFINALOPS")) : QDate();
    // Each date falls back to today on its own when the parameters row is missing or its date is
    // not valid.
    datainicial->setDate(inicial.isValid() ? inicial : hoje);
    datafinal->setDate(final.isValid() ? final : hoje);
}

void TFrmPesqOP::escolherLocalizador()
{
    // No list for a field without known values: the text or date box is used. Otherwise COMPRAOURO
    // and CIDADE use their own lists, and any other list field uses the bank list.
    const QComboBox *origem = !CampoComLista(CampoOrdemGrid)                  ? nullptr
                              : CampoOrdemGrid == QLatin1String("COMPRAOURO") ? EditCompraOuro
                              : CampoOrdemGrid == QLatin1String("CIDADE")     ? editcidade
                                                                              : editBanco;
    EscolherLocalizador({elocTexto, elocData, eLocLista}, TbOp_temp, CampoOrdemGrid, origem);
}

void TFrmPesqOP::abrir(const CondicaoSql &consulta, bool gravarSql)
{
    // The dataset is closed before the grid's order is set and the statement runs again.
    TbOp_temp->close();
    if (gravarSql) {
        // A diagnostic copy of the list's statement.
        QFile arquivo(PastaSistema + QStringLiteral("sqlops.txt"));
        // The file under PastaSistema is overwritten on each write. If it cannot be opened, the
        // list opens anyway.
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            arquivo.write(consulta.texto.toUtf8());
    }
    // The order chosen goes first: the rows come from the server in it, in one select.
    aplicarOrdem();
    // On failure the error is thrown and m_ultimaConsulta keeps the previous statement.
    if (!TbOp_temp->open(DM->Con, consulta.texto, consulta.parametros))
        throw DatabaseError(TbOp_temp->lastError());
    // Kept for AbrirNovamente and for the reload that follows a refused command or deletion.
    m_ultimaConsulta = consulta;
}

void TFrmPesqOP::aplicarOrdem()
{
    // An empty direction means the query's order, so the grid is not sorted.
    if (OrdemGrid.isEmpty())
        return;
    DBGrid1->sortBy(CampoOrdemGrid, OrdemGrid);
}

void TFrmPesqOP::Filtrar()
{
    if (!DatasValidas({datainicial, datafinal}))
        return;
    // A filter left by the grid's dialogs is removed, so none of the new rows is hidden.
    GridTools::enable(DBGrid1)->removeFilter();
    // m_filtro carries the Mostrar, Situação and Tipo Pagamento choices, and the dates are added
    // to it.
    FiltroOP filtro = m_filtro;
    filtro.inicial = datainicial->date();
    filtro.final = datafinal->date();
    // The locate text joins the filter only when the sort field is not EMISSAO and the text is not
    // blank. For example, FAVORECIDO with "JOA" asks for FAVORECIDO LIKE 'JOA%'.
    if (CampoOrdemGrid != QLatin1String("EMISSAO")) {
        const QString texto =
            CampoComLista(CampoOrdemGrid) ? eLocLista->currentText() : elocTexto->text();
        if (!texto.trimmed().isEmpty()) {
            filtro.campo = CampoOrdemGrid;
            filtro.texto = texto;
        }
    }
    abrir(ConsultaOP(CodEmpresa, filtro));
    TbOp_temp->setCurrentRow(0);
    AtualizaTotaisOP();
}

void TFrmPesqOP::PesquisaRapida()
{
    // A fresh filter: the quick search ignores the dates and the three lists and searches only the
    // sort field.
    FiltroOP filtro;
    filtro.campo = CampoOrdemGrid;
    if (elocData->isVisible()) {
        // A date that does not pass checkInput cancels the search, and the list stays as it was.
        if (!elocData->checkInput())
            return;
        filtro.data = elocData->date();
    } else {
        filtro.texto = eLocLista->isVisible() ? eLocLista->currentText() : elocTexto->text();
    }
    abrir(ConsultaOP(CodEmpresa, filtro));
    TbOp_temp->setCurrentRow(0);
}

void TFrmPesqOP::LimparPesquisa()
{
    elocTexto->clear();
    elocData->setDate(QDate());
    // An empty filter opens the company's orders with no date limit and all states.
    abrir(ConsultaOP(CodEmpresa, FiltroOP()));
    TbOp_temp->setCurrentRow(0);
}

void TFrmPesqOP::AbrirNovamente()
{
    // The code is taken before reopening, so the same order is selected again if it is still in
    // the list.
    const QString atual = CodOpsAtual();
    abrir(m_ultimaConsulta);
    TbOp_temp->setCurrentRow(0);
    if (!atual.isEmpty())
        TbOp_temp->locate(QStringLiteral("CODOPS"), {atual});
}

void TFrmPesqOP::tituloClicado(int position)
{
    const QString campo = DBGrid1->column(position).fieldName.trimmed().toUpper();
    // Titles of fields that do not sort, and of columns the dataset lacks, are ignored.
    if (CampoSemOrdenacao(campo) || !TbOp_temp->hasField(campo))
        return;
    // Back in the query's order the locate box searches the account.
    if (TbOp_temp->isOpen())
        cicloTitulo(DBGrid1, position, campo, QStringLiteral("CONTA"), 3);
    // The locate box is chosen again, because the sort field may have changed.
    escolherLocalizador();
}

void TFrmPesqOP::AtualizaTotaisOP()
{
    // The totals use only the company and the dates, not the list's other filters.
    const CondicaoSql consulta =
        ConsultaTotaisOP(CodEmpresa, datainicial->date(), datafinal->date());
    QSqlQuery q = ExecutarConsulta(DM->Con, consulta.texto, consulta.parametros);
    // With no row returned, every total shows zero.
    const bool linha = q.next();
    const auto valor = [&](const char *coluna) {
        return linha ? q.value(QLatin1String(coluna)).toDouble() : 0.0;
    };
    const double marcado = valor("MARCADO");
    const double naoMarcado = valor("NAOMARCADO");
    Edit1->setText(FormataValor(marcado));
    Edit2->setText(FormataValor(naoMarcado));
    // The grand total is the sum of marked and unmarked. For example, 150.00 + 50.00 gives 200.00.
    Edit3->setText(FormataValor(marcado + naoMarcado));
    Edit4->setText(FormataValor(valor("ABERTO")));
    Edit5->setText(FormataValor(valor("CONFIRMADO")));
    Edit6->setText(FormataValor(valor("FECHADO")));
    Edit7->setText(FormataValor(valor("TAXA")));
}

QString TFrmPesqOP::CodOpsAtual() const
{
    // Empty when the dataset is closed or no row is current. Callers treat that as "no order".
    if (!TbOp_temp->isOpen() || TbOp_temp->currentRow() < 0)
        return {};
    return TbOp_temp->fieldValue(QStringLiteral("CODOPS")).toString();
}

// Reads any row by index, whichever row is current. The state goes through SituacaoOP, so a row
// with no state becomes an open order.
OrdemOP TFrmPesqOP::ordemDaLinha(int row) const
{
    const auto v = [&](const char *campo) { return TbOp_temp->value(row, QLatin1String(campo)); };
    OrdemOP o;
    o.codops = v("CODOPS").toString();
    o.situacao = SituacaoOP(v("SITUACAO"));
    o.debitoCodigo = v("DEBITO_CODIGO").toString();
    o.valor = v("VALOR").toDouble();
    o.taxa = v("TAXA").toDouble();
    o.mil = v("MIL").toDouble();
    o.fino = v("FINO").toDouble();
    o.remetente = v("REMETENTE").toString();
    o.favorecido = v("FAVORECIDO").toString();
    return o;
}

void TFrmPesqOP::MarcaDesmarcaOP()
{
    if (!TbOp_temp->isOpen() || TbOp_temp->currentRow() < 0 || TbOp_temp->isEmpty())
        return;
    const int linha = TbOp_temp->currentRow();
    // Any value other than "1", including empty, counts as unmarked, so the click marks it.
    const bool marcar =
        TbOp_temp->value(linha, QStringLiteral("SEL")).toString() != QLatin1String("1");
    // The mark is written to the database before the row shows it.
    GravarMarcaOP(CodOpsAtual(), marcar);
    TbOp_temp->setValue(linha, QStringLiteral("SEL"),
                        marcar ? QStringLiteral("1") : QStringLiteral("0"));
    // The marked and unmarked totals depend on the marks, so they are read again.
    AtualizaTotaisOP();
}

void TFrmPesqOP::MarcarTodasOP(bool marcar)
{
    if (m_passoEmAndamento || !TbOp_temp->isOpen())
        return;
    QStringList codigos;
    const int linhas = TbOp_temp->recordCount();
    for (int r = 0; r < linhas; ++r)
        codigos << TbOp_temp->value(r, QStringLiteral("CODOPS")).toString();
    const QString atual = CodOpsAtual();
    const bool filtrado = TbOp_temp->isFiltered();
    // The guard runs on every exit, including a thrown error. It restores the grid's filter, the
    // current order and the flag, and it refreshes the totals.
    m_passoEmAndamento = true;
    TFProgressBar progresso(this);
    auto fim = qScopeGuard([&] {
        TbOp_temp->setFiltered(filtrado);
        if (!atual.isEmpty())
            TbOp_temp->locate(QStringLiteral("CODOPS"), {atual});
        m_passoEmAndamento = false;
        AtualizaTotaisOP();
    });
    progresso.iniciar(int(codigos.size()));
    GravarMarcasOP(codigos, marcar, [&](int n) {
        // A positive count advances the bar by that many. Zero or less shows the final message
        // instead.
        n > 0 ? progresso.passo(n) : progresso.mensagem(QStringLiteral("Aplicando alterações"));
    });
    // The filter is removed before locating each code, so every row can be found.
    TbOp_temp->setFiltered(false);
    const QString sel = marcar ? QStringLiteral("1") : QStringLiteral("0");
    for (const QString &codigo : std::as_const(codigos)) {
        const int r = TbOp_temp->locate(QStringLiteral("CODOPS"), {codigo});
        if (r >= 0)
            TbOp_temp->setValue(r, QStringLiteral("SEL"), sel);
    }
}

void TFrmPesqOP::executarComando(ComandoOP comando)
{
    if (m_passoEmAndamento || !TbOp_temp->isOpen())
        return;
    const QString atual = CodOpsAtual();
    const bool filtrado = TbOp_temp->isFiltered();
    m_passoEmAndamento = true;
    // The marked orders of the whole list, a filter of the grid's dialogs notwithstanding.
    TbOp_temp->setFiltered(false);
    // The bar is held by a pointer, so the guard can destroy it before restoring the grid.
    std::unique_ptr<TFProgressBar> progresso;
    auto fim = qScopeGuard([&] {
        progresso.reset();
        TbOp_temp->setFiltered(filtrado);
        if (!atual.isEmpty())
            TbOp_temp->locate(QStringLiteral("CODOPS"), {atual});
        m_passoEmAndamento = false;
    });

    QList<OrdemOP> elegiveis;
    const int linhas = TbOp_temp->recordCount();
    // Only marked rows ("1") whose state the command accepts are eligible.
    for (int r = 0; r < linhas; ++r) {
        if (TbOp_temp->value(r, QStringLiteral("SEL")).toString() != QLatin1String("1"))
            continue;
        const OrdemOP ordem = ordemDaLinha(r);
        if (ComandoAceita(comando, ordem.situacao))
            elegiveis << ordem;
    }
    progresso = std::make_unique<TFProgressBar>(this);
    // The bar is started even for an empty batch, just before the warning.
    progresso->iniciar(int(elegiveis.size()));
    if (elegiveis.isEmpty()) {
        Aviso(MensagemNenhumaOP(comando), kAtencao);
        return;
    }
    if (comando == ComandoOP::Fechar) {
        // Closing refuses the whole batch if any eligible order with a debit account lacks fine
        // gold or a price per thousandth. Nothing is changed.
        const QStringList semMil = OpsSemMil(elegiveis);
        if (!semMil.isEmpty()) {
            Aviso(MensagemOpsSemMil(semMil), kAtencao);
            return;
        }
    }
    if (!Confirma(PerguntaComando(comando, int(elegiveis.size())), kAtencao))
        return;

    // Nothing changed when refused; the list and its totals show what the database holds.
    const QList<OrdemOP> feitas = ReleSeRecusado(
        [&] {
            return ExecutarComandoOP(comando, elegiveis, [&](int n) {
                n > 0 ? progresso->passo(n)
                      : progresso->mensagem(QStringLiteral("Aplicando alterações"));
            });
        },
        [&] {
            // The reload runs the last statement again, and the guard then puts the grid's filter
            // back.
            abrir(m_ultimaConsulta);
            TbOp_temp->setFiltered(false);
            AtualizaTotaisOP();
        });
    // Each order the command changed writes its new state, price per thousandth and fine gold into
    // its row. Codes no longer in the list are skipped.
    for (const OrdemOP &o : std::as_const(feitas)) {
        const int r = TbOp_temp->locate(QStringLiteral("CODOPS"), {o.codops});
        if (r < 0)
            continue;
        TbOp_temp->setValue(r, QStringLiteral("SITUACAO"), o.situacao);
        TbOp_temp->setValue(r, QStringLiteral("MIL"), o.mil);
        TbOp_temp->setValue(r, QStringLiteral("FINO"), o.fino);
    }
    AtualizaTotaisOP();
    // The count in the final message is the number of orders changed, which can be fewer than the
    // number confirmed.
    Aviso(MensagemFimComando(comando, int(feitas.size())), kAtencao);
}

void TFrmPesqOP::Confirmar()
{
    executarComando(ComandoOP::Confirmar);
}

void TFrmPesqOP::Fechar()
{
    executarComando(ComandoOP::Fechar);
}

void TFrmPesqOP::Reajustar()
{
    executarComando(ComandoOP::Reajustar);
}

void TFrmPesqOP::Cancelar()
{
    executarComando(ComandoOP::Cancelar);
}

void TFrmPesqOP::Apagar()
{
    // The permission is checked before anything else, so a user without it is told even when
    // nothing is selected.
    if (!LiberaDelecaoOps) {
        Aviso(QStringLiteral("Usuário sem permissão para deleção"),
              QStringLiteral("Acesso Negado"));
        return;
    }
    if (m_passoEmAndamento || !TbOp_temp->isOpen() || TbOp_temp->isEmpty() ||
        TbOp_temp->currentRow() < 0)
        return;
    if (!Confirma(QStringLiteral("Confirma exclusão da Ordem de Pagamento"), kAtencao))
        return;
    const QString codops = CodOpsAtual();
    // An order linked to a financial liquidation is refused after the user has confirmed.
    if (OpVinculadaLiquidacao(codops)) {
        Aviso(QStringLiteral("OP vinculada a movimento de Líquidação financeira"), kAtencao);
        return;
    }
    // When the database refuses, the list and totals are reloaded. Otherwise only the deleted row
    // is removed locally.
    ReleSeRecusado([&] { ExcluirOP(codops); },
                   [&] {
                       AbrirNovamente();
                       AtualizaTotaisOP();
                   });
    const int r = TbOp_temp->locate(QStringLiteral("CODOPS"), {codops});
    if (r >= 0)
        TbOp_temp->removeRecord(r);
    AtualizaTotaisOP();
}

void TFrmPesqOP::ImprimeTicketOP(bool modal, bool editaLayout, bool enviaPdf)
{
    if (CodOpsAtual().isEmpty())
        return;
    // The arguments are passed in the receipt routine's order: dataset open, layout editing,
    // modal, code, then PDF.
    ImprimeReciboOP(TbOp_temp->isOpen(), editaLayout, modal, CodOpsAtual(), enviaPdf);
}

void TFrmPesqOP::IncluirOP()
{
    AbrirFichaOP(this, false, 2);
}

// Editing and copying start from a row, not from the mark or the state columns.
bool TFrmPesqOP::linhaParaFicha() const
{
    if (!TbOp_temp->isOpen() || TbOp_temp->currentRow() < 0 || TbOp_temp->isEmpty())
        return false;
    const QModelIndex indice = DBGrid1->currentIndex();
    // A missing cell, for example right after the list opens, counts as a row. The mark and state
    // columns, positions 0 and 1, do not.
    return !indice.isValid() || DBGrid1->horizontalHeader()->visualIndex(indice.column()) > 1;
}

void TFrmPesqOP::EditarOP()
{
    if (!linhaParaFicha())
        return;
    const int situacao = SituacaoOP(TbOp_temp->fieldValue(QStringLiteral("SITUACAO")));
    // Only open and sent orders can be edited.
    if (situacao == OPFechada || situacao == OPCancelada) {
        Aviso(QStringLiteral("OP não pode ser editada"), kAtencao);
        return;
    }
    AbrirFichaOP(this, true, 1);
}

void TFrmPesqOP::CopiarOP()
{
    // The same form as editing, opened without edit mode, so the current row is the starting point
    // of a new order.
    if (linhaParaFicha())
        AbrirFichaOP(this, false, 1);
}

void TFrmPesqOP::LiqFinanceira()
{
    GerarLiquidacaoOPS(this);
}

void TFrmPesqOP::ExtratoOPS()
{
    // The dialog is destroyed when execDialog returns. FormRelatorio lets the report reach this
    // list.
    auto form = std::make_unique<TFrelOps>(this);
    form->FormRelatorio = this;
    Environment::instance().execDialog(form.get());
}
void TFrmPesqOP::GerarPlanilha()
{
    auto form = std::make_unique<TfrmGerarPlanilha>(this);
    // The spreadsheet exports this grid's columns over this dataset, with file names starting
    // "Ops_".
    form->PrefixoExporta = QStringLiteral("Ops_");
    form->GridExporta = DBGrid1;
    form->DadosExporta = TbOp_temp;
    Environment::instance().execDialog(form.get());
}

bool TFrmPesqOP::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on widgets are handled. Everything else goes to the base filter.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    const int tecla = static_cast<QKeyEvent *>(event)->key();
    // Insert adds an order from any field of the form.
    if (tecla == Qt::Key_Insert) {
        IncluirOP();
        return true;
    }
    // Keys in the grid may arrive at the grid or at its viewport, so both count.
    const bool naGrade = watched == DBGrid1 || watched == DBGrid1->viewport();
    if (naGrade && tecla == Qt::Key_Space) {
        MarcaDesmarcaOP();
        return true;
    }
    if (naGrade && tecla == Qt::Key_Delete) {
        Apagar();
        return true;
    }
    // Down leaves the text or date locate box for the grid. The list box keeps its own Down.
    if ((watched == elocTexto || watched == elocData) && tecla == Qt::Key_Down) {
        DBGrid1->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmPesqOP::closeEvent(QCloseEvent *event)
{
    // A step over the orders finishes first.
    if (m_passoEmAndamento) {
        // Ignoring the event keeps the window open until the step ends.
        event->ignore();
        return;
    }
    // The settings are saved before the dataset closes.
    gravarConfiguracao();
    TbOp_temp->close();
    QWidget::closeEvent(event);
}

void TFrmPesqOP::gravarConfiguracao()
{
    try {
        // The dates are saved as the text the boxes show.
        GravaIniTexto(kSecao, kConfLocais, QStringLiteral("datainicial"), datainicial->text());
        GravaIniTexto(kSecao, kConfLocais, QStringLiteral("datafinal"), datafinal->text());
        gravarOrdem(kSecao);
        SalvaColunasGrid(DBGrid1, kArquivoGrid);
    } catch (const std::exception &e) {
        // The list closes anyway; the settings stay as they were.
        Aviso(QString::fromUtf8(e.what()), QStringLiteral("Erro"));
    }
}
