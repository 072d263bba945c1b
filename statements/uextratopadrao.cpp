/*
 * Implements the base statement form and the widget helpers its subclasses use. The form owns
 * sqlconta, an in-memory dataset that is shown in DBGrid1 and fed to frReport1 through m_fonte,
 * and the report's callbacks go to virtual hooks. FormCreate loads the grid layout, period dates
 * and sort from ConfLocais.ini, then builds the dataset's columns from MontaSqlBase. buscaconta
 * validates, then pesquisar computes the previous balance and the period totals and opens the rows
 * with a running balance. Title clicks change the order and may search again, and FormClose writes
 * the dates, order and grid layout back once.
 */
#include "statements/uextratopadrao.h"

#include "data/databaseerror.h"
#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/udmbuscaregistro.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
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
#include "statements/uextratoconsulta.h"

#include "postings/uticketimp.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const QString ArquivoConf = QStringLiteral("ConfLocais.ini");

// Draws a 16x16 transparent pixmap with a filled circle and white bold text. Text of two or more
// characters, such as "R$", uses a 7-pixel font so it fits; a single character uses 12 pixels.
QIcon icone(const QColor &cor, const QString &texto)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(cor);
    g.drawEllipse(QRectF(1, 1, 14, 14));
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setPixelSize(texto.size() > 1 ? 7 : 12);
    f.setBold(true);
    g.setFont(f);
    g.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, texto);
    return QIcon(p);
}

// The error of a search, raised again as "Erro: " + its text.
[[noreturn]] void erroPesquisa(const std::exception &e)
{
    // The cast separates database errors so their SQL code survives the rethrow.
    if (auto *db = dynamic_cast<const DatabaseError *>(&e))
        throw DatabaseError(QStringLiteral("Erro: ") + db->message(), db->sqlCode());
    throw std::runtime_error(("Erro: " + QString::fromUtf8(e.what())).toStdString());
}
} // namespace

// Read-only and NoFocus, so tabbing skips the total fields and the user cannot edit them.
AmountEdit *CampoTotal(const QString &nome, const QString &formato, int largura)
{
    auto *e = new AmountEdit;
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setDisplayFormat(formato);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMinimumWidth(largura);
    return e;
}

void CamposTotaisLinha(const QString &sufixo, const QString &formato, AmountEdit *&anterior,
                       AmountEdit *&debito, AmountEdit *&credito, AmountEdit *&saldo)
{
    anterior = CampoTotal(QStringLiteral("saldoa") + sufixo, formato);
    debito = CampoTotal(QStringLiteral("debito") + sufixo, formato);
    credito = CampoTotal(QStringLiteral("credito") + sufixo, formato);
    saldo = CampoTotal(QStringLiteral("saldo") + sufixo, formato);
}

QPushButton *BotaoExtrato(const QString &nome, const QString &icone, const QString &texto)
{
    auto *b = new QPushButton(QIcon(icone), texto);
    b->setObjectName(nome);
    return b;
}

QLabel *RotuloCampo(const QString &texto, QWidget *campo)
{
    auto *l = new QLabel(texto);
    l->setBuddy(campo);
    return l;
}

// Captions go on row 0 from column 1, row labels in column 0, and the two field lists on rows 1
// and 2. linha2 must hold at least as many fields as linha1, since it is indexed by linha1's size.
QGridLayout *GradeTotais(QWidget *painel, const QStringList &titulos, const QString &rotulo1,
                         const QList<AmountEdit *> &linha1, const QString &rotulo2,
                         const QList<AmountEdit *> &linha2)
{
    auto *t = new QGridLayout(painel);
    t->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < titulos.size(); ++i)
        t->addWidget(new QLabel(titulos.at(i)), 0, i + 1, Qt::AlignCenter);
    t->addWidget(new QLabel(rotulo1), 1, 0);
    t->addWidget(new QLabel(rotulo2), 2, 0);
    for (int i = 0; i < linha1.size(); ++i) {
        t->addWidget(linha1.at(i), 1, i + 1);
        t->addWidget(linha2.at(i), 2, i + 1);
    }
    return t;
}

// A green "+" for credit and a red "-" for debit.
QIcon IconeCreditoDebito(bool credito)
{
    return credito ? icone(QColor(0x2e, 0x7d, 0x32), QStringLiteral("+"))
                   : icone(QColor(0xc6, 0x28, 0x28), QStringLiteral("-"));
}

// Maps TIPO1 values C and D and TIPO2 values R and O to icons; any other value gets no icon from
// here.
void IconesTiposLancamento(DataGrid *grid)
{
    grid->setValueIcons(QStringLiteral("TIPO1"), {{QStringLiteral("C"), IconeCreditoDebito(true)},
                                                  {QStringLiteral("D"), IconeCreditoDebito(false)}});
    grid->setValueIcons(QStringLiteral("TIPO2"),
                        {{QStringLiteral("R"), icone(QColor(0x15, 0x65, 0xc0), QStringLiteral("R$"))},
                         {QStringLiteral("O"), icone(QColor(0xc9, 0x9a, 0x06), QStringLiteral("Au"))}});
}

TFExtratoPadrao::TFExtratoPadrao(QWidget *parent) : QWidget(parent)
{
    sqlconta = new MemoryDataset(this);
    sqlconta->setObjectName(QStringLiteral("sqlconta"));
    frReport1 = new Report(this);
    frReport1->setObjectName(QStringLiteral("frReport1"));
    // The report sees the dataset under the name "sqlconta". m_fonte is owned by the form and
    // deleted in the destructor.
    m_fonte = new DatasetSource(QStringLiteral("sqlconta"), sqlconta);
    frReport1->addDataSource(m_fonte);
    // Report events go to virtual hooks, which are empty here, so subclasses decide the report's
    // values.
    frReport1->onBeginDoc = [this](Report &r) { inicioRelatorio(r); };
    frReport1->onGetValue = [this](const QString &n, QVariant &v) { valorRelatorio(n, v); };
    frReport1->onEnterObject = [this](ReportObject &o) { entrarObjetoRelatorio(o); };
    buildLayout();
}

TFExtratoPadrao::~TFExtratoPadrao()
{
    // The report drops its pointers before m_fonte is deleted, so it never holds a freed source.
    frReport1->clearDataSources();
    delete m_fonte;
}

void TFExtratoPadrao::buildLayout()
{
    painelFiltro = new QWidget;
    painelFiltro->setObjectName(QStringLiteral("painelFiltro"));
    painelTotais = new QWidget;
    painelTotais->setObjectName(QStringLiteral("painelTotais"));
    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(sqlconta);
    // The grid sorts nothing by itself; DBGrid1TitleClick decides the order.
    DBGrid1->setTitleSort(DataGrid::TitleSort::None);
    bpesquisar = new QPushButton(QStringLiteral("Pesquisar"));
    bpesquisar->setObjectName(QStringLiteral("bpesquisar"));
    bpesquisar->setIcon(QIcon(QStringLiteral(":/icons/16/edit-find.png")));
    bextrato = new QPushButton(QStringLiteral("Extrato"));
    bextrato->setObjectName(QStringLiteral("bextrato"));
    bextrato->setIcon(QIcon(QStringLiteral(":/icons/16/document-print.png")));
    lbLocalizar = new QLabel(QStringLiteral("Localizar:"));
    elocTexto = new QLineEdit;
    elocTexto->setObjectName(QStringLiteral("elocTexto"));
    elocData = new QLineEdit;
    elocData->setObjectName(QStringLiteral("elocData"));
    // The date locator stays hidden until mostrarLocalizador finds a date sort field.
    elocData->setInputMask(QStringLiteral("99/99/9999"));
    elocData->setMaximumWidth(100);
    elocData->hide();
    lblFiltro = new QLabel;
    lblFiltro->setObjectName(QStringLiteral("lblFiltro"));

    auto *localizar = new QHBoxLayout;
    localizar->addWidget(lbLocalizar);
    localizar->addWidget(elocTexto, 1);
    localizar->addWidget(elocData);
    localizar->addWidget(lblFiltro, 2);
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(6, 6, 6, 6);
    principal->addWidget(painelFiltro);
    principal->addLayout(localizar);
    principal->addWidget(DBGrid1, 1);
    principal->addWidget(painelTotais);

    QMenu *menu = DBGrid1->popupMenu();
    // The grid's own "Configurar Colunas" does not save the layout: MenuItem4 takes its place.
    if (QAction *proprio = menu->findChild<QAction *>(QStringLiteral("ConfigurarColunas")))
        menu->removeAction(proprio);
    // Each entry is owned by the form, wired to the given member, and appended, so the calls below
    // fix the menu's order.
    const auto item = [&](const QString &nome, const QString &texto, void (TFExtratoPadrao::*f)()) {
        QAction *a = new QAction(texto, this);
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, f);
        menu->addAction(a);
        return a;
    };
    MenuItem2 = item(QStringLiteral("MenuItem2"), QStringLiteral("Imprimir Recibo"),
                     &TFExtratoPadrao::MenuItem2Click);
    MenuItem3 = item(QStringLiteral("MenuItem3"), QStringLiteral("Enviar WhatsApp Recibo"),
                     &TFExtratoPadrao::MenuItem3Click);
    mitemeditarlayrecibo = item(QStringLiteral("mitemeditarlayrecibo"),
                                QStringLiteral("Editar Layout Recibo"),
                                &TFExtratoPadrao::mitemeditarlayreciboClick);
    MenuItem1 = item(QStringLiteral("MenuItem1"), QStringLiteral("Apagar"),
                     &TFExtratoPadrao::MenuItem1Click);
    MenuItem4 = item(QStringLiteral("MenuItem4"), QStringLiteral("Configurar Colunas"),
                     &TFExtratoPadrao::MenuItem4Click);

    connect(bpesquisar, &QPushButton::clicked, this, [this] { buscaconta(true); });
    connect(bextrato, &QPushButton::clicked, this, [this] { bextratoClick(); });
    connect(DBGrid1, &DataGrid::titleClicked, this, &TFExtratoPadrao::DBGrid1TitleClick);
    connect(elocTexto, &QLineEdit::textChanged, this, &TFExtratoPadrao::elocTextoChange);
    connect(elocData, &QLineEdit::textChanged, this, &TFExtratoPadrao::elocDataChange);

    // Enter on Pesquisar or Extrato clicks them and keeps the focus.
    navegacao = new EnterNavigation(this);
    for (QPushButton *b : {bpesquisar, bextrato})
        navegacao->onEnter(b, clicar(b));
}

EnterNavigation::Handler TFExtratoPadrao::focar(QWidget *campo)
{
    return [campo] {
        campo->setFocus();
        return EnterNavigation::Stay;
    };
}

EnterNavigation::Handler TFExtratoPadrao::clicar(QPushButton *botao)
{
    return [botao] {
        botao->click();
        return EnterNavigation::Stay;
    };
}

// Focus moves to the search button first, so the field being left loses focus before the search
// runs.
EnterNavigation::Handler TFExtratoPadrao::pesquisarAoTeclar()
{
    return [this] {
        bpesquisar->setFocus();
        buscaconta(true);
        return EnterNavigation::Stay;
    };
}

// Subtotals count as on unless the parameters are open, hold a row, and USASUBTOTALPESQUISA is
// "N".
bool TFExtratoPadrao::usaSubtotal() const
{
    return DM->qrParametros.isOpen() && !DM->qrParametros.isEmpty()
               ? DM->qrParametros.asString(QStringLiteral("USASUBTOTALPESQUISA")) != QLatin1String("N")
               : true;
}

// Compares field names case-insensitively against the subclass's running-balance columns.
bool TFExtratoPadrao::colunaSaldo(const QString &campo) const
{
    for (const QString &c : colunasSaldo()) {
        if (c.compare(campo, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TFExtratoPadrao::FormCreate()
{
    try {
        lblFiltro->setText(QStringLiteral("Buscando Grid"));
        // The column layout file is optional; with no name the grid keeps its columns.
        if (!arquivoGrid().isEmpty())
            CarregaColunasGrid(DBGrid1, arquivoGrid());
        IconesTiposLancamento(DBGrid1); // the layout file may have replaced the columns
        lblFiltro->setText(QStringLiteral("Buscando DATAS"));
        const QDate hoje = Environment::instance().now().date();
        const QString secao = secaoConfiguracao();
        // Each period date takes the value stored under its object name. An invalid value, or a
        // form without a section, falls back to today.
        for (DateEdit *d : datasPeriodo()) {
            const QDate lida =
                secao.isEmpty() ? QDate() : LeIniData(secao, ArquivoConf, d->objectName());
            d->setDate(lida.isValid() ? lida : hoje);
        }
        if (!secao.isEmpty()) {
            OrdemGrid = LeIniTexto(secao, ArquivoConf, QStringLiteral("OrderBy"), {});
            CampoOrdemGrid = LeIniTexto(secao, ArquivoConf, QStringLiteral("CampoIndex"), {});
        }
        // With subtotals off, the running-balance columns found in the grid are hidden.
        if (!usaSubtotal()) {
            for (const QString &c : colunasSaldo()) {
                const int p = DBGrid1->positionOfField(c);
                if (p >= 0)
                    DBGrid1->setColumnVisible(p, false);
            }
        }
        // With no field, the order defaults to DATA ascending; a field without a direction gets
        // ASC.
        if (EstaVazio(CampoOrdemGrid)) {
            CampoOrdemGrid = QStringLiteral("DATA");
            OrdemGrid = QStringLiteral("ASC");
        } else if (EstaVazio(OrdemGrid)) {
            OrdemGrid = QStringLiteral("ASC");
        }
        // The result is -1 when the field has no column in the grid.
        ColunaOrdemGrid = DBGrid1->positionOfField(CampoOrdemGrid);
        lblFiltro->clear();
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const DatabaseError *>(&e);
        lblFiltro->setText(QStringLiteral("Erro:") +
                           (db ? db->message() : QString::fromUtf8(e.what())));
    }
    // The query's columns, without rows: the statement's fields and sort indexes.
    SqlBaseConta = MontaSqlBase();
    MemoryDataset aux;
    EstruturaDaConsulta(SqlBaseConta, &aux);
    // Only the column structure moves to sqlconta, and sort indexes are then created on it.
    CopiarEstruturaDatasetSimples(&aux, sqlconta);
    CriarIndicesOrdenacao(sqlconta);
    // Running-balance columns are made writable so their values can be filled into the rows.
    for (const QString &c : colunasSaldo()) {
        const int f = sqlconta->fieldIndex(c);
        if (f >= 0)
            sqlconta->setFieldReadOnly(f, false);
    }
    aux.close();
    mostrarLocalizador();
    const bool admin = NomeUsuario == QLatin1String("ADMIN");
    mitemeditarlayrecibo->setVisible(admin);
    // m_criado lets FormClose save settings only after a completed creation.
    m_criado = true;
}

// Without a locator, all four locator widgets hide. Otherwise a date-typed sort field shows the
// date editor and any other field shows the text one.
void TFExtratoPadrao::mostrarLocalizador()
{
    if (!temLocalizador()) {
        for (QWidget *w : std::initializer_list<QWidget *>{lbLocalizar, elocTexto, elocData, lblFiltro})
            w->hide();
        return;
    }
    const int f = sqlconta->fieldIndex(CampoOrdemGrid);
    const bool data = f >= 0 && FieldTypes::isDate(sqlconta->field(f).type);
    elocData->setVisible(data);
    elocTexto->setVisible(!data);
}

// No valid start date means no previous balance, so the sums are zero and nothing is read. The
// side sums are moved out, so they serve at most one call. They are used only when they answer
// these same two conditions; otherwise both periods are read here. The period's groups are kept
// for gruposPeriodo.
SomaValores TFExtratoPadrao::somasAnteriores(const FiltroExtrato &filtro)
{
    m_gruposPeriodo.reset();
    if (!filtro.inicio.isValid())
        return {};
    const CondicaoLancamentos anterior = CondicaoExtrato(filtro, Periodo::Anterior);
    const CondicaoLancamentos periodo = CondicaoExtrato(filtro, Periodo::DoPeriodo);
    const std::unique_ptr<SomaPeriodoAoLado> aoLado = std::move(m_somasAoLado);
    SomaPeriodo somas = aoLado && aoLado->de(anterior, periodo)
                            ? aoLado->resultado()
                            : SomaLancamentosPeriodo(anterior, periodo);
    m_gruposPeriodo = std::move(somas.periodo);
    return SaldoAssinado(somas.anterior);
}

// Consumes the groups left by somasAnteriores once. Calling saldoAnterior before totaisPeriodo, as
// pesquisar does, saves a second read.
QList<GrupoLancamentos> TFExtratoPadrao::gruposPeriodo(const FiltroExtrato &filtro)
{
    if (m_gruposPeriodo) {
        QList<GrupoLancamentos> grupos = std::move(*m_gruposPeriodo);
        m_gruposPeriodo.reset();
        return grupos;
    }
    return SomaLancamentos(CondicaoExtrato(filtro, Periodo::DoPeriodo));
}

std::pair<double, double> TFExtratoPadrao::saldoAnterior(const FiltroExtrato &filtro)
{
    const SomaValores s = somasAnteriores(filtro);
    return {s.valor, s.fino};
}

// Totals use the same TIPO4 rule and sign convention as the running walk, so the panel matches the
// last running subtotal.
TotaisExtrato TFExtratoPadrao::totaisPeriodo(const FiltroExtrato &filtro, double anteriorR,
                                             double anteriorO)
{
    return TotaisDosGrupos(gruposPeriodo(filtro), anteriorR, anteriorO, regraTipo4(),
                           convencaoSinal());
}

QString TFExtratoPadrao::ordemPesquisa() const
{
    return ClausulaOrdem(CampoOrdemGrid, OrdemGrid, sqlconta->fieldNames(), usaSubtotal());
}

PassoOrdem TFExtratoPadrao::passoTitulo(const EstadoOrdem &atual, const QString &campo,
                                        int coluna) const
{
    return ClicarTitulo(atual, campo, coluna, usaSubtotal());
}

// Each period date must pass checkInput, then checarPesquisa; a false return means a check failed.
// fimPesquisa runs on success and before an error is rethrown with the "Erro: " prefix.
bool TFExtratoPadrao::buscaconta(bool RestauraTitulos)
{
    for (DateEdit *data : datasPeriodo())
        if (!data->checkInput())
            return false;
    if (!checarPesquisa())
        return false;
    try {
        pesquisar(RestauraTitulos);
    } catch (const std::exception &e) {
        fimPesquisa();
        erroPesquisa(e);
    }
    fimPesquisa();
    return true;
}

void TFExtratoPadrao::pesquisar(bool RestauraTitulos)
{
    // Drops caches from an earlier search so no stale sums are reused.
    m_gruposPeriodo.reset();
    m_somasAoLado.reset();
    const FiltroExtrato filtro = filtroPesquisa();
    const QString ordem = ordemPesquisa();
    // The sums go beside the rows when the stored totals answer them, or the previous
    // balance alone: the rows' first screen takes about as long as that read.
    if (anteriorPelasSomas() && filtro.inicio.isValid()) {
        m_somasAoLado =
            std::make_unique<SomaPeriodoAoLado>(CondicaoExtrato(filtro, Periodo::Anterior),
                                                CondicaoExtrato(filtro, Periodo::DoPeriodo));
        // When the side read cannot run, the sums are computed first, before the rows.
        if (!m_somasAoLado->aoLado())
            m_somasAoLado.reset();
    }
    Caminhada = SaldoCorrente(regraTipo4(), convencaoSinal());
    // The totals from one grouped read under the walk's rules, before the first row reaches
    // the walk; the rows arrive as the grid scrolls and the walk fills their running columns
    // as they come.
    const auto somar = [this, filtro] {
        const auto [anteriorR, anteriorO] = saldoAnterior(filtro);
        Totais = totaisPeriodo(filtro, anteriorR, anteriorO);
        Caminhada.iniciar(anteriorR, anteriorO);
    };
    // Without side sums, the totals and the walk's start are set before any row is read.
    if (!m_somasAoLado)
        somar();
    if (RestauraTitulos)
        sqlconta->setIndexFieldNames(QString()); // a new search drops the in-memory order
    // The callback is passed only when the sums run beside the rows, so they run once on either
    // path.
    AbrirLinhasExtrato(sqlconta, Caminhada, SqlBaseConta, filtro, ordem, colunasSaldo(),
                       m_somasAoLado ? std::function<void()>(somar) : std::function<void()>());
    m_somasAoLado.reset();
    FormataCamposValor(sqlconta);
    if (sqlconta->rowCount() > 0)
        sqlconta->setCurrentRow(0);
    mostrarTotais();
    depoisDaPesquisa();
    // A fresh search resets every title's color and clears the direction, while the sort field is
    // kept.
    if (RestauraTitulos) {
        DBGrid1->setAllTitles(CorTituloNormal, true);
        OrdemGrid.clear();
    }
}

void TFExtratoPadrao::DBGrid1TitleClick(int coluna)
{
    if (!sqlconta->isOpen())
        return;
    const QString campo = DBGrid1->column(coluna).fieldName;
    // Unbound columns and running-balance columns are never sortable, because their order would
    // make the running values meaningless.
    if (campo.isEmpty() || colunaSaldo(campo))
        return;
    // The previous sort column's title returns to normal only if it shows an ascending or
    // descending color.
    if (!CampoOrdemGrid.isEmpty() && ColunaOrdemGrid >= 0) {
        const QColor c = DBGrid1->titleFontColor(ColunaOrdemGrid);
        if (c == CorTituloAsc || c == CorTituloDesc)
            DBGrid1->setTitleStyle(ColunaOrdemGrid, CorTituloNormal, true);
    }
    const PassoOrdem passo = passoTitulo({OrdemGrid, CampoOrdemGrid, ColunaOrdemGrid}, campo, coluna);
    OrdemGrid = passo.estado.direcao;
    CampoOrdemGrid = passo.estado.campo;
    ColunaOrdemGrid = passo.estado.coluna;
    DBGrid1->setTitleStyle(coluna, passo.cor, true);
    // Field names win over a named index; with neither, the in-memory order is dropped.
    if (!passo.camposMemoria.isEmpty())
        sqlconta->setIndexFieldNames(passo.camposMemoria);
    else if (!passo.indiceMemoria.isEmpty())
        sqlconta->setIndexName(passo.indiceMemoria);
    else
        sqlconta->setIndexFieldNames(QString());
    // The new order may need a new read, done without resetting the titles.
    if (passo.pesquisar)
        buscaconta(false);
    mostrarLocalizador();
}

void TFExtratoPadrao::elocTextoChange()
{
    // The typed text is upper-cased, and the filter is case-insensitive. An empty filter switches
    // filtering off and clears the label.
    const QString filtro = FiltroLocalizarTexto(CampoOrdemGrid, elocTexto->text().toUpper());
    if (filtro.isEmpty()) {
        sqlconta->setFiltered(false);
        lblFiltro->clear();
        return;
    }
    // A closed or empty dataset is left unfiltered.
    if (!sqlconta->isOpen() || sqlconta->rowCount() == 0)
        return;
    sqlconta->setFilterCaseInsensitive(true);
    // The filter and its label apply only when the dataset accepts the expression.
    if (sqlconta->setFilter(filtro)) {
        lblFiltro->setText(filtro);
        sqlconta->setFiltered(true);
    }
}

void TFExtratoPadrao::elocDataChange()
{
    const QString filtro = FiltroLocalizarData(CampoOrdemGrid, elocData->text());
    // An incomplete date, an empty filter or a closed dataset switches filtering off.
    if (filtro.isEmpty() || !sqlconta->isOpen()) {
        sqlconta->setFiltered(false);
        lblFiltro->clear();
        return;
    }
    if (sqlconta->setFilter(filtro)) {
        lblFiltro->setText(filtro);
        sqlconta->setFiltered(true);
    }
}

QString TFExtratoPadrao::idSelecionado() const
{
    // Returns empty when the dataset is closed or has no current row, which makes the menu actions
    // do nothing.
    if (!sqlconta->isOpen() || sqlconta->currentRow() < 0)
        return {};
    return sqlconta->fieldValue(QStringLiteral("IDCONTA")).toString();
}

void TFExtratoPadrao::MenuItem1Click()
{
    // Deletion needs the LiberaDelecaoLancamento permission. A successful delete re-runs the
    // search with titles reset.
    if (!LiberaDelecaoLancamento) {
        Aviso(QStringLiteral("Usuário sem permissão para deleção"), QStringLiteral("Acesso Negado"));
        return;
    }
    const QString id = idSelecionado();
    if (id.isEmpty())
        return;
    if (ExcluirLancamentoConta(id))
        buscaconta(true);
    if (sqlconta->isOpen() && sqlconta->rowCount() > 0)
        DBGrid1->setFocus();
}

void TFExtratoPadrao::imprimirRecibo(const QString &idConta, bool whatsapp, bool editar)
{
    ImprimeReciboConta(true, editar, false, idConta, whatsapp);
}

void TFExtratoPadrao::MenuItem2Click()
{
    const QString id = idSelecionado();
    if (!id.isEmpty())
        imprimirRecibo(id, false, false);
}

void TFExtratoPadrao::MenuItem3Click()
{
    const QString id = idSelecionado();
    if (!id.isEmpty())
        imprimirRecibo(id, true, false);
}

void TFExtratoPadrao::mitemeditarlayreciboClick()
{
    const QString id = idSelecionado();
    if (!id.isEmpty())
        imprimirRecibo(id, false, true);
}

void TFExtratoPadrao::MenuItem4Click()
{
    try {
        // A cancelled dialog saves nothing; a confirmed one writes the layout to arquivoGrid, and
        // errors show in lblFiltro.
        if (!DBGrid1->configureColumns())
            return;
        lblFiltro->setText(QStringLiteral("Salvando Grid"));
        SalvaColunasGrid(DBGrid1, arquivoGrid());
        lblFiltro->clear();
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const DatabaseError *>(&e);
        lblFiltro->setText(QStringLiteral("Erro: ") +
                           (db ? db->message() : QString::fromUtf8(e.what())));
    }
}

void TFExtratoPadrao::inicioRelatorio(Report &) {}

void TFExtratoPadrao::valorRelatorio(const QString &, QVariant &) {}

void TFExtratoPadrao::entrarObjetoRelatorio(ReportObject &) {}

bool TFExtratoPadrao::imprimirRelatorio(const QString &layout, bool editar, bool pdf,
                                        const QString &arquivoPDF)
{
    // The report is cleared when this scope ends, whether ImprimeRelatorio returns or throws.
    struct Limpar {
        Report *r;
        ~Limpar() { r->clear(); }
    } limpar{frReport1};
    return ImprimeRelatorio(frReport1, layout, editar, pdf, arquivoPDF);
}

QList<LinhaExtrato> TFExtratoPadrao::linhasRelatorio()
{
    QList<LinhaExtrato> linhas;
    // Rows arrive as the grid scrolls, so all of them are fetched first and the loop covers the
    // whole result.
    sqlconta->fetchAll();
    linhas.reserve(sqlconta->rowCount());
    for (int r = 0; r < sqlconta->rowCount(); ++r) {
        linhas << LinhaExtrato{sqlconta->value(r, QStringLiteral("TIPO1")).toString(),
                               sqlconta->value(r, QStringLiteral("TIPO4")).toString(),
                               sqlconta->value(r, QStringLiteral("VALOR")).toDouble(),
                               sqlconta->value(r, QStringLiteral("FINO")).toDouble()};
    }
    return linhas;
}

bool TFExtratoPadrao::valorTotais(const QString &nome, QVariant &valor, const QString &sufixoR,
                                  const QString &sufixoO) const
{
    // Only names known to VariavelTotais set valor; the return value tells the caller whether the
    // name was handled.
    const std::optional<double> v = VariavelTotais(Totais, nome, sufixoR, sufixoO);
    if (v)
        valor = *v;
    return v.has_value();
}

bool TFExtratoPadrao::valorSubtotal(const QString &nome, QVariant &valor, const QString &sufixoR,
                                    const QString &sufixoO) const
{
    // An empty suffix never matches. With sufixoR "R", the name "SUBTOTALR" selects the money
    // subtotal of the current row.
    const auto igual = [&nome](const QString &sufixo) {
        return !sufixo.isEmpty() &&
               nome.compare(QStringLiteral("SubTotal") + sufixo, Qt::CaseInsensitive) == 0;
    };
    const bool real = igual(sufixoR);
    if (!real && !igual(sufixoO))
        return false;
    const SubtotalLinha s = Subtotais.value(sqlconta->currentRow());
    // A row that does not count prints no sub-total.
    if (!s.conta)
        valor = QString();
    else
        valor = real ? s.real : s.fino;
    return true;
}

void TFExtratoPadrao::FormClose()
{
    // Runs at most once, and only after FormCreate finished.
    if (!m_criado || m_fechado)
        return;
    m_fechado = true;
    try {
        const QString secao = secaoConfiguracao();
        if (!secao.isEmpty()) {
            for (DateEdit *d : datasPeriodo())
                GravaIniData(secao, ArquivoConf, d->objectName(), d->date());
            GravaIniTexto(secao, ArquivoConf, QStringLiteral("OrderBy"), OrdemGrid);
            GravaIniTexto(secao, ArquivoConf, QStringLiteral("CampoIndex"), CampoOrdemGrid);
        }
        if (!arquivoGrid().isEmpty())
            SalvaColunasGrid(DBGrid1, arquivoGrid());
    } catch (const std::exception &e) {
        // The label is set on both paths before the error is rethrown with the "Erro: " prefix.
        lblFiltro->setText(QStringLiteral("Menu Visivel"));
        erroPesquisa(e);
    }
    lblFiltro->setText(QStringLiteral("Menu Visivel"));
}

void TFExtratoPadrao::closeEvent(QCloseEvent *event)
{
    // The form closes also when its settings cannot be written; the error goes on.
    try {
        FormClose();
    } catch (...) {
        // The base close runs before the error propagates.
        QWidget::closeEvent(event);
        throw;
    }
    QWidget::closeEvent(event);
}

void TFExtratoPadrao::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first field gets focus only when there is one and it is enabled. The subclass's SQL
    // texts are then handed to PrepararEnquantoPreenche.
    if (QWidget *w = primeiroCampo(); w && w->isEnabled())
        w->setFocus();
    if (const QStringList sqls = sqlsDaPesquisa(); !sqls.isEmpty())
        PrepararEnquantoPreenche(this, sqls);
}
