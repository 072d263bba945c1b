/*
 * The base registry form that concrete registries build on. A search page lists Dataset and
 * filters it as the user types. A record page edits the current row through RecordBuffer, with the
 * fields bound by FieldBinder. Subclasses describe the table in Tabela and fill in hooks such as
 * validar, codigoNovo, antesGravar, gravarDependentes and the depois* calls. The list may read
 * only Tabela.colunasLista, and completarRegistro then reads the rest of a row the first time that
 * row is shown, remembering its code in m_completos. Gravar and Excluir run inside
 * GravarConferindo with a check of the stored row, and write the audit after the commit. The keys
 * F3 to F7 reach tratarTecla through the event filter.
 */
#include "registries/ucadastropadrao.h"

#include "data/uauditoria.h"
#include "data/udm.h"
#include "data/udmbuscaregistro.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "platform/text/cp1252.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/fieldbinder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The pages of a registry form: the form moves between them itself, so their tab bar stays
// hidden and takes no room in the sizes the form asks for (a dialog would show it as an empty
// strip below the fields).
class PaginasSemAbas : public QTabWidget
{
public:
    using QTabWidget::QTabWidget;
    // Both size hints leave out the hidden bar, so the form's size holds only the page.
    QSize sizeHint() const override { return semAbas(QTabWidget::sizeHint()); }
    QSize minimumSizeHint() const override { return semAbas(QTabWidget::minimumSizeHint()); }

private:
    QSize semAbas(QSize s) const
    {
        // buildLayout hides the bar once and never shows it again, so in practice the subtraction
        // always applies.
        if (tabBar()->isHidden())
            s.rheight() -= tabBar()->sizeHint().height();
        return s;
    }
};
} // namespace

// Toggles between browse mode (novo enabled) and edit mode (gravar enabled). Calling it twice
// flips the buttons back, so callers check the current mode first. If neither novo nor gravar is
// enabled, nothing changes.
void AlternarBotoesEdicao(QAbstractButton *novo, QAbstractButton *gravar, QAbstractButton *cancelar,
                          QAbstractButton *excluir, QAbstractButton *sair)
{
    if (novo->isEnabled()) {
        novo->setEnabled(false);
        gravar->setEnabled(true);
        cancelar->setEnabled(true);
        excluir->setEnabled(false);
        sair->setEnabled(false);
    } else if (gravar->isEnabled()) {
        novo->setEnabled(true);
        gravar->setEnabled(false);
        cancelar->setEnabled(false);
        excluir->setEnabled(true);
        sair->setEnabled(true);
    }
}

namespace
{
QPushButton *botao(const QString &nome, const QString &texto, QWidget *parent)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(nome);
    // A width of 110 keeps every button wide enough for its "Fn | text" label.
    b->setMinimumWidth(110);
    return b;
}

const QString kAtencao = QStringLiteral("Atenção");
} // namespace

TFCadastroPadrao::TFCadastroPadrao(QWidget *parent) : QWidget(parent)
{
    // The order matters: RecordBuffer wraps the dataset and FieldBinder wraps the buffer.
    // buildLayout comes after both, because the grid binds Dataset.
    Dataset = new MemoryDataset(this);
    Dataset->setObjectName(QStringLiteral("Dataset"));
    Registro = new RecordBuffer(Dataset, this);
    Campos = new FieldBinder(Registro, this);
    buildLayout();

    // Enter and Esc step between fields; the search box and the grid have their own uses.
    auto *navegacao = new EnterNavigation(this);
    // Enter in the search box moves the focus to the grid. Esc in the grid goes back to the search
    // box.
    navegacao->onEnter(epesquisa, [this] {
        enterPesquisa();
        return EnterNavigation::Stay;
    });
    navegacao->onEscape(DBGrid1, [this] {
        epesquisa->setFocus();
        return EnterNavigation::Stay;
    });

    // Before the buffer starts an edit, it consults permitirAlteracao with ALTERACAO.
    Registro->setEditGuard([this] { return permitirAlteracao(QStringLiteral("ALTERACAO")); });
    // An edit or insert switches the buttons to edit mode and locks the navigator, so the row
    // cannot change under unsaved input. An insert runs depoisInserir first.
    connect(Registro, &RecordBuffer::beforeEdit, this, [this] {
        entrarModoEdicao();
        for (QToolButton *b : std::as_const(m_navegador))
            b->setEnabled(false);
    });
    connect(Registro, &RecordBuffer::afterInsert, this, [this] {
        depoisInserir();
        entrarModoEdicao();
        for (QToolButton *b : std::as_const(m_navegador))
            b->setEnabled(false);
    });
    // A save or a cancel unlocks the navigator again.
    const auto liberarNavegador = [this] {
        for (QToolButton *b : std::as_const(m_navegador))
            b->setEnabled(true);
    };
    connect(Registro, &RecordBuffer::afterPost, this, liberarNavegador);
    connect(Registro, &RecordBuffer::afterCancel, this, liberarNavegador);
    // The record page shows another record: the navigator moved, or an insert begun on the
    // search page was cancelled.
    const auto completarVisivel = [this] {
        // On the search page the list columns are enough, so only the record page reads the full
        // row.
        if (!pesquisaVisivel())
            completarRegistro();
    };
    connect(Dataset, &MemoryDataset::currentRowChanged, this, completarVisivel);
    connect(Registro, &RecordBuffer::afterCancel, this, completarVisivel);
}

TFCadastroPadrao::~TFCadastroPadrao() = default;

void TFCadastroPadrao::buildLayout()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new PaginasSemAbas(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->tabBar()->hide(); // the form moves between the pages itself
    raiz->addWidget(PageControl1);

    // Search page
    tab_pesq = new QWidget;
    tab_pesq->setObjectName(QStringLiteral("tab_pesq"));
    auto *pesq = new QVBoxLayout(tab_pesq);
    lblPesquisa = new QLabel(QStringLiteral("Conteúdo Pesquisado:"), tab_pesq);
    lblPesquisa->setObjectName(QStringLiteral("lblPesquisa"));
    epesquisa = new QLineEdit(tab_pesq);
    epesquisa->setObjectName(QStringLiteral("epesquisa"));
    lblPesquisa->setBuddy(epesquisa);
    auto *linhaPesq = new QHBoxLayout;
    auto *caixa = new QVBoxLayout;
    caixa->addWidget(lblPesquisa);
    caixa->addWidget(epesquisa);
    linhaPesq->addLayout(caixa, 1);
    BINCLUIR2 = botao(QStringLiteral("BINCLUIR2"), QStringLiteral("F3 | &Incluir"), tab_pesq);
    balterar2 = botao(QStringLiteral("balterar2"), QStringLiteral("F4 | &Alterar"), tab_pesq);
    bsair2 = botao(QStringLiteral("bsair2"), QStringLiteral("F7 | &Sair"), tab_pesq);
    for (QPushButton *b : {BINCLUIR2, balterar2, bsair2})
        linhaPesq->addWidget(b, 0, Qt::AlignBottom);
    pesq->addLayout(linhaPesq);
    DBGrid1 = new DataGrid(tab_pesq);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(Dataset);
    DBGrid1->setTitleSort(DataGrid::TitleSort::AscDesc);
    pesq->addWidget(DBGrid1, 1);
    PageControl1->addTab(tab_pesq, QStringLiteral("Pesquisa"));

    // Record page
    tab_cadastro = new QWidget;
    tab_cadastro->setObjectName(QStringLiteral("tab_cadastro"));
    auto *cad = new QVBoxLayout(tab_cadastro);
    auto *linhaBotoes = new QHBoxLayout;
    bnovo = botao(QStringLiteral("bnovo"), QStringLiteral("F3 | &Incluir"), tab_cadastro);
    bgravar = botao(QStringLiteral("bgravar"), QStringLiteral("F4 | &Gravar"), tab_cadastro);
    bcancelar = botao(QStringLiteral("bcancelar"), QStringLiteral("F5 | &Cancelar"), tab_cadastro);
    bexcluir = botao(QStringLiteral("bexcluir"), QStringLiteral("F6 | Excluir"), tab_cadastro);
    bsair = botao(QStringLiteral("bsair"), QStringLiteral("F7 | &Sair"), tab_cadastro);
    for (QPushButton *b : {bnovo, bgravar, bcancelar, bexcluir, bsair})
        linhaBotoes->addWidget(b);
    // Both buttons start disabled, which puts the form in browse mode as AlternarBotoesEdicao
    // reads it.
    bgravar->setEnabled(false);
    bcancelar->setEnabled(false);
    linhaBotoes->addStretch(1);
    DBNavigator1 = new QWidget(tab_cadastro);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto *nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    const QList<QPair<QString, QString>> setas = {
        {QStringLiteral("Primeiro"), QStringLiteral("|<")},
        {QStringLiteral("Anterior"), QStringLiteral("<")},
        {QStringLiteral("Proximo"), QStringLiteral(">")},
        {QStringLiteral("Ultimo"), QStringLiteral(">|")}};
    for (int i = 0; i < setas.size(); ++i) {
        auto *b = new QToolButton(DBNavigator1);
        b->setObjectName(setas[i].first);
        b->setText(setas[i].second);
        b->setToolTip(setas[i].first);
        // NoFocus keeps a click from taking the focus away from the field the user is typing in.
        b->setFocusPolicy(Qt::NoFocus);
        nav->addWidget(b);
        m_navegador << b;
        connect(b, &QToolButton::clicked, this, [this, i] {
            // Clicks are ignored while editing, in addition to the buttons being disabled.
            if (!Dataset->isOpen() || Registro->editing())
                return;
            const int ultimo = Dataset->recordCount() - 1;
            const int atual = Dataset->currentRow();
            // i is the button's index: 0 goes to the first row, 1 to the row before, 2 to the row
            // after, 3 to the last. For example, "<" on row 0 gives -1 and nothing moves. On an
            // empty dataset ultimo is -1, so even "|<" is out of range.
            const int destino = i == 0 ? 0 : i == 1 ? atual - 1 : i == 2 ? atual + 1 : ultimo;
            if (destino >= 0 && destino <= ultimo)
                Dataset->setCurrentRow(destino);
        });
    }
    linhaBotoes->addWidget(DBNavigator1);
    cad->addLayout(linhaBotoes);
    m_areaCampos = new QWidget(tab_cadastro);
    m_areaCampos->setObjectName(QStringLiteral("areaCampos"));
    cad->addWidget(m_areaCampos, 1);
    PageControl1->addTab(tab_cadastro, QStringLiteral("Cadastro"));

    // Menus carrying the function keys of each page
    popup_cad = new QMenu(this);
    popup_cad->setObjectName(QStringLiteral("popup_cad"));
    Popup_pesq = new QMenu(this);
    Popup_pesq->setObjectName(QStringLiteral("Popup_pesq"));
    // The menus repeat the function keys of each page, so a right-click reaches the same actions.
    const auto item = [this](QMenu *menu, const QString &texto, int tecla,
                             void (TFCadastroPadrao::*f)()) {
        QAction *a = menu->addAction(texto);
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WidgetShortcut); // the keys arrive through keyPressEvent
        connect(a, &QAction::triggered, this, f);
    };
    item(popup_cad, QStringLiteral("Incluir"), Qt::Key_F3, &TFCadastroPadrao::Novo);
    item(popup_cad, QStringLiteral("Gravar"), Qt::Key_F4, &TFCadastroPadrao::Gravar);
    item(popup_cad, QStringLiteral("Cancelar"), Qt::Key_F5, &TFCadastroPadrao::Cancelar);
    item(popup_cad, QStringLiteral("Excluir"), Qt::Key_F6, &TFCadastroPadrao::Excluir);
    item(popup_cad, QStringLiteral("Sair"), Qt::Key_F7, &TFCadastroPadrao::SairCadastro);
    item(Popup_pesq, QStringLiteral("Incluir"), Qt::Key_F3, &TFCadastroPadrao::IncluirPesquisa);
    item(Popup_pesq, QStringLiteral("Alterar"), Qt::Key_F4, &TFCadastroPadrao::AlterarPesquisa);
    item(Popup_pesq, QStringLiteral("Sair"), Qt::Key_F7, &TFCadastroPadrao::SairPesquisa);
    // A right-click opens the menu of whichever page is current.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popupMenu()->popup(mapToGlobal(pos)); });

    connect(BINCLUIR2, &QPushButton::clicked, this, &TFCadastroPadrao::IncluirPesquisa);
    connect(balterar2, &QPushButton::clicked, this, &TFCadastroPadrao::AlterarPesquisa);
    connect(bsair2, &QPushButton::clicked, this, &TFCadastroPadrao::SairPesquisa);
    connect(bnovo, &QPushButton::clicked, this, &TFCadastroPadrao::Novo);
    connect(bgravar, &QPushButton::clicked, this, &TFCadastroPadrao::Gravar);
    connect(bcancelar, &QPushButton::clicked, this, &TFCadastroPadrao::Cancelar);
    connect(bexcluir, &QPushButton::clicked, this, &TFCadastroPadrao::Excluir);
    connect(bsair, &QPushButton::clicked, this, &TFCadastroPadrao::SairCadastro);
    connect(epesquisa, &QLineEdit::textChanged, this, &TFCadastroPadrao::filtrarPesquisa);
    // The grid's last sort is remembered. Its field is also the one filtrarPesquisa searches and
    // the one AbrirLista sorts by again.
    connect(DBGrid1, &DataGrid::sortChanged, this,
            [this](const QString &campo, const QString &direcao) {
                OrdemGrid = direcao;
                CampoOrdemGrid = campo;
                ColunaOrdemGrid = DBGrid1->positionOfField(campo);
            });
    // A double click on a row does what F4 does on the search page.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TFCadastroPadrao::AlterarPesquisa);
}

// Puts the label above the field with no margins. The returned widget has no parent until the
// caller lays it out.
QWidget *TFCadastroPadrao::rotulado(const QString &rotulo, QWidget *campo)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    auto *label = new QLabel(rotulo, w);
    label->setBuddy(campo);
    l->addWidget(label);
    l->addWidget(campo);
    return w;
}

// Reads the structure of Tabela.select into a scratch dataset and copies it into Dataset. Each
// name in calculados is added as a string field, taking its size from tamanhos at the same
// position, and is then marked Calculated. The sort indexes are built last, over the finished
// field list.
void TFCadastroPadrao::CriarCampos(const QStringList &calculados, const QList<int> &tamanhos)
{
    MemoryDataset aux;
    EstruturaDaConsulta(Tabela.select, &aux);
    QList<FieldType> tipos;
    for (int i = 0; i < calculados.size(); ++i)
        tipos << FieldType::String;
    CopiarEstruturaDataset(&aux, Dataset, calculados, tipos, tamanhos, false);
    aux.close();
    for (const QString &nome : calculados)
        Dataset->setFieldKind(Dataset->fieldIndex(nome), FieldKind::Calculated);
    CriarIndicesOrdenacao(Dataset);
}

QMenu *TFCadastroPadrao::popupMenu() const
{
    return pesquisaVisivel() ? Popup_pesq : popup_cad;
}

bool TFCadastroPadrao::pesquisaVisivel() const
{
    return PageControl1->currentWidget() == tab_pesq;
}

// The target tab is shown before it becomes current, and the other is hidden only afterwards, so
// the current page is never a hidden tab.
void TFCadastroPadrao::mostrarPesquisa()
{
    PageControl1->setTabVisible(0, true);
    PageControl1->setCurrentWidget(tab_pesq);
    PageControl1->setTabVisible(1, false);
}

void TFCadastroPadrao::mostrarCadastro()
{
    PageControl1->setTabVisible(1, true);
    PageControl1->setCurrentWidget(tab_cadastro);
    PageControl1->setTabVisible(0, false);
    // Called when the record page opens, so the fields show the full row and not only the list's
    // columns.
    completarRegistro();
}

void TFCadastroPadrao::focarCampo(const QString &campo)
{
    focar(Campos->widget(campo));
}

void TFCadastroPadrao::focar(QWidget *campo)
{
    // An unbound field name gives a null widget, which is ignored.
    if (!campo)
        return;
    // A field on a page behind another is brought to the front first.
    for (QWidget *w = campo; w && w != this; w = w->parentWidget())
        if (auto *paginas = qobject_cast<QStackedWidget *>(w->parentWidget()))
            paginas->setCurrentWidget(w);
    campo->setFocus();
}

// Only switches from browse mode, because AlternarBotoesEdicao is a toggle.
void TFCadastroPadrao::entrarModoEdicao()
{
    if (bnovo->isEnabled())
        AlternarBotoesEdicao(bnovo, bgravar, bcancelar, bexcluir, bsair);
}

void TFCadastroPadrao::voltarModoNavegacao()
{
    // Only from edit mode: in browse mode the switch would turn the buttons to editing.
    if (bgravar->isEnabled())
        AlternarBotoesEdicao(bnovo, bgravar, bcancelar, bexcluir, bsair);
}

QString TFCadastroPadrao::codigoAtual() const
{
    // The code is trimmed, so a code made only of blanks counts as empty.
    return Registro->value(Tabela.campoCodigo).toString().trimmed();
}

void TFCadastroPadrao::localizar(const QString &codigo)
{
    // Does nothing when the dataset is closed or the code is empty.
    if (Dataset->isOpen() && !codigo.isEmpty())
        Dataset->locate(Tabela.campoCodigo, {codigo});
}

QString TFCadastroPadrao::selectLista() const
{
    // Without colunasLista the full select is used for the list. For example, colunasLista
    // {CODIGO, NOME} with tabela CLIENTE gives "SELECT CODIGO, NOME FROM CLIENTE".
    if (Tabela.colunasLista.isEmpty())
        return Tabela.select;
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(Tabela.colunasLista.join(QStringLiteral(", ")), Tabela.tabela);
}

// Reads the full row once per code, with the key of the current row. It copies into the current
// Dataset row only the fields the list did not bring, then reloads the buffer. A failed read only
// warns and leaves the code unmarked, so the next visit tries again.
void TFCadastroPadrao::completarRegistro()
{
    if (Tabela.colunasLista.isEmpty() || !Registro->hasRecord())
        return;
    const QString codigo = Registro->value(Tabela.campoCodigo).toString();
    if (codigo.isEmpty() || m_completos.contains(codigo))
        return;
    QString sql = Tabela.select + QStringLiteral(" WHERE %1 = :CODIGO").arg(Tabela.campoCodigo);
    QList<QPair<QString, QVariant>> chave{{QStringLiteral(":CODIGO"), codigo}};
    if (Tabela.chaveEmpresa) {
        sql += QStringLiteral(" AND CODEMPRESA = :CODEMPRESA");
        chave.append(
            {QStringLiteral(":CODEMPRESA"), Registro->value(QStringLiteral("CODEMPRESA"))});
    }
    MemoryDataset linha;
    if (!linha.open(DM->Con, sql, chave)) {
        Aviso(linha.lastError(), QStringLiteral("Erro"));
        return;
    }
    // Gone since the list was read (another workstation): the list's values stay.
    if (linha.rowCount() == 0)
        return;
    // This is the row the buffer is showing, since the buffer follows Dataset's current row.
    const int row = Dataset->currentRow();
    for (int f = 0; f < linha.fieldCount(); ++f) {
        const QString nome = linha.field(f).name;
        if (!Tabela.colunasLista.contains(nome, Qt::CaseInsensitive))
            Dataset->setValue(row, nome, linha.value(0, f));
    }
    m_completos.insert(codigo);
    Registro->reload();
}

void TFCadastroPadrao::AbrirLista()
{
    // The code is remembered only outside editing, because a row still being inserted has no code
    // in the list.
    const QString codigo = Registro->editing() ? QString() : codigoAtual();
    Dataset->close();
    // Reopening rereads the list columns only, so every row has to be completed again.
    m_completos.clear();
    if (!Dataset->open(DM->Con, selectLista() + QLatin1Char(' ') + Tabela.where,
                       Tabela.parametros)) {
        Aviso(Dataset->lastError(), QStringLiteral("Erro"));
        return;
    }
    Dataset->fetchAll(); // a registry is small; no cursor stays open under the saves
    if (!CampoOrdemGrid.isEmpty())
        DBGrid1->sortBy(CampoOrdemGrid, OrdemGrid);
    // The list goes back to the row that had the code before the reopen, or stays on row 0 when
    // there was none.
    Dataset->setCurrentRow(0);
    localizar(codigo);
}

void TFCadastroPadrao::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs only on the first show.
    if (m_mostrado)
        return;
    m_mostrado = true;
    // Key preview: the form sees every key of its fields first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // The order is: search page, the aoMostrar hook, the list, the initial sort, the focus, then
    // depoisMostrar.
    mostrarPesquisa();
    aoMostrar();
    AbrirLista();
    if (!Tabela.campoOrdemInicial.isEmpty())
        DBGrid1->sortBy(Tabela.campoOrdemInicial, QStringLiteral("ASC"));
    epesquisa->setFocus();
    depoisMostrar();
}

// The code field is editable only while inserting. eventFilter checks it for duplicates when the
// user leaves it, which works only if the field exists before the first show.
void TFCadastroPadrao::ligarCampoCodigo(QLineEdit *campo)
{
    m_campoCodigo = campo;
    campo->setReadOnly(true);
    connect(Registro, &RecordBuffer::stateChanged, campo,
            [this, campo] { campo->setReadOnly(!Registro->inserting()); });
}

bool TFCadastroPadrao::eventFilter(QObject *watched, QEvent *event)
{
    // The check runs only while inserting, with text typed, and only when the focus really moved
    // elsewhere. Focus events are not key presses, so they continue to the base filter.
    if (watched == m_campoCodigo && event->type() == QEvent::FocusOut && Registro->inserting() &&
        !m_campoCodigo->text().isEmpty() && deixouCampo(static_cast<QFocusEvent *>(event)))
        ConferirCodigoDuplicado();
    // Every key press of every filtered widget goes to tratarTecla. Only F3 to F7 are consumed
    // there.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType())
        return tratarTecla(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool TFCadastroPadrao::deixouCampo(const QFocusEvent *event) const
{
    // A message box or a menu taking the focus for a while is no leaving of the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return false;
    // The focus has already moved on: a button that drops the record gets its click, which a
    // warning brought up now, putting the focus back, would swallow.
    const QWidget *destino = QApplication::focusWidget();
    // When no widget has the focus, that still counts as leaving the field.
    return !destino || (destino != bcancelar && destino != bsair);
}

void TFCadastroPadrao::keyPressEvent(QKeyEvent *event)
{
    // Handles the keys that reach the form itself, not through a child.
    if (!tratarTecla(this, event))
        QWidget::keyPressEvent(event);
}

bool TFCadastroPadrao::tratarTecla(QWidget *, QKeyEvent *event)
{
    const bool pesquisa = pesquisaVisivel();
    switch (event->key()) {
    case Qt::Key_F3:
        pesquisa ? IncluirPesquisa() : Novo();
        return true;
    case Qt::Key_F4:
        pesquisa ? AlterarPesquisa() : Gravar();
        return true;
    case Qt::Key_F5:
        // On the search page, F5 and F6 are swallowed without doing anything.
        if (!pesquisa)
            Cancelar();
        return true;
    case Qt::Key_F6:
        if (!pesquisa)
            Excluir();
        return true;
    case Qt::Key_F7:
        pesquisa ? SairPesquisa() : SairCadastro();
        return true;
    // Any other key returns false, so the widget handles it as usual.
    default:
        return false;
    }
}

void TFCadastroPadrao::enterPesquisa()
{
    DBGrid1->setFocus();
}

void TFCadastroPadrao::filtrarPesquisa(const QString &texto)
{
    // Filtering needs a sorted column. Until the user sorts by a title, typing filters nothing.
    if (EstaVazio(texto) || CampoOrdemGrid.isEmpty()) {
        Dataset->setFiltered(false);
        return;
    }
    Dataset->setFilterCaseInsensitive(true);
    // The filter is the sort field, compared case-insensitively with the typed text plus '*'. For
    // example, sorted by NOME with "jo" typed, the filter is NOME = 'jo*'. If setFilter rejects
    // the expression, the filtering state is left as it was.
    if (Dataset->setFilter(CampoOrdemGrid + QStringLiteral(" = ") +
                           QuotedStr(texto + QLatin1Char('*'))))
        Dataset->setFiltered(true);
}

void TFCadastroPadrao::reaplicarFiltro()
{
    // Applies the search box's current text again, for use after the list's rows have changed.
    filtrarPesquisa(epesquisa->text());
}

// ---- Search page

bool TFCadastroPadrao::emEdicao()
{
    // Returns true, after a warning, when a change is pending, so the caller stops.
    if (!Registro->editing())
        return false;
    // Never throws a change away unasked.
    Aviso(QStringLiteral("Existe um item em edição"), kAtencao);
    return true;
}

void TFCadastroPadrao::IncluirPesquisa()
{
    if (emEdicao())
        return;
    // The insert starts on the search page, and the record page then shows the new row.
    Registro->append();
    mostrarCadastro();
    focarCampo(Tabela.campoFocoInclusao);
}

void TFCadastroPadrao::AlterarPesquisa()
{
    // Does nothing while editing, or when there is no row or the row's code is empty.
    if (Registro->editing() || !Registro->hasRecord() || codigoAtual().isEmpty())
        return;
    mostrarCadastro();
    focarCampo(Tabela.campoFocoEdicao);
    // With m_editarAoAlterar set, the buffer goes straight into edit, passing the edit guard.
    if (m_editarAoAlterar)
        Registro->edit();
}

void TFCadastroPadrao::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // fechado is emitted only when the close was accepted.
    if (event->isAccepted())
        emit fechado();
}

void TFCadastroPadrao::SairPesquisa()
{
    close();
}

// ---- Record page

void TFCadastroPadrao::Novo()
{
    if (emEdicao())
        return;
    // Unlike IncluirPesquisa, this stays on the record page, which is already visible.
    Registro->append();
    focarCampo(Tabela.campoFocoInclusao);
}

bool TFCadastroPadrao::ConferirCodigoDuplicado()
{
    const QString codigo = Registro->value(Tabela.campoCodigo).toString().trimmed();
    // Returns true when there is nothing to check: the buffer is not inserting, or the code is
    // empty.
    if (!Registro->inserting() || codigo.isEmpty())
        return true;
    QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(Tabela.campoCodigo, Tabela.tabela);
    QVariantList valores{codigo};
    if (Tabela.chaveEmpresa) {
        sql += QStringLiteral(" AND CODEMPRESA = ?");
        // The company here is CodEmpresa, not the record's own CODEMPRESA field.
        valores << CodEmpresa;
    }
    bool existe = false;
    try {
        existe = !ValorSql(DM->Con, sql, valores).isNull();
    } catch (const DatabaseError &e) {
        Aviso(e.message(), QStringLiteral("Erro"));
        // A failed query counts as a duplicate (false), so the save does not go ahead unchecked.
        return false;
    }
    if (!existe)
        return true;
    Aviso(QStringLiteral("Registro já cadastrado com esse codigo !"), kAtencao);
    focarCampo(Tabela.campoCodigo);
    return false;
}

bool TFCadastroPadrao::textosValidos()
{
    // Only string values are tested. The first character that Cp1252 cannot encode is named and
    // its field focused. For example, a name containing "→" stops the save.
    for (const QString &campo : Campos->fields()) {
        const QVariant v = Registro->value(campo);
        if (v.typeId() != QMetaType::QString || Cp1252::canEncode(v.toString()))
            continue;
        Aviso(QStringLiteral("Caractere não permitido: \"%1\"")
                  .arg(Cp1252::firstUnmappable(v.toString())),
              kAtencao);
        focarCampo(campo);
        return false;
    }
    return true;
}

AlteracaoRegistro TFCadastroPadrao::registroAuditoria(const QString &operacao) const
{
    AlteracaoRegistro registro;
    for (int f = 0; f < Dataset->fieldCount(); ++f) {
        const QString nome = Dataset->field(f).name;
        const QVariant valor = Registro->value(nome);
        // A field that is neither a saved column nor the code goes in as calculated. ALTERACAO
        // also records each saved field's old value.
        const bool gravado = Tabela.colunas.contains(nome, Qt::CaseInsensitive) ||
                             nome.compare(Tabela.campoCodigo, Qt::CaseInsensitive) == 0;
        if (!gravado)
            registro.calculado(nome, valor);
        else if (operacao == QLatin1String("ALTERACAO"))
            registro.campo(nome, valor, Registro->oldValue(nome));
        else
            registro.campo(nome, valor);
    }
    return registro;
}

QVariantList TFCadastroPadrao::chave(bool antiga) const
{
    QVariantList valores;
    const auto ler = [&](const QString &campo) {
        return antiga ? Registro->oldValue(campo) : Registro->value(campo);
    };
    // The order, CODEMPRESA then the code, matches the placeholders of condicaoChave. With antiga,
    // the old values are read, so a changed code still updates the row stored under the old one.
    if (Tabela.chaveEmpresa)
        valores << ler(QStringLiteral("CODEMPRESA"));
    valores << ler(Tabela.campoCodigo);
    return valores;
}

QString TFCadastroPadrao::condicaoChave() const
{
    return Tabela.chaveEmpresa
               ? QStringLiteral(" WHERE CODEMPRESA = ? AND %1 = ?").arg(Tabela.campoCodigo)
               : QStringLiteral(" WHERE %1 = ?").arg(Tabela.campoCodigo);
}

QStringList TFCadastroPadrao::colunasGravadas(bool inserindo) const
{
    if (inserindo)
        return Tabela.colunas;
    // A change writes only what changed here: another copy of the registry (another
    // workstation, or a second window of this one) may have changed the other columns.
    QStringList alteradas;
    for (const QString &coluna : std::as_const(Tabela.colunas)) {
        const QVariant novo = Registro->value(coluna);
        const QVariant antigo = Registro->oldValue(coluna);
        // A null and an empty text compare equal as values, so the isNull test catches a change
        // between the two.
        if (novo != antigo || novo.isNull() != antigo.isNull())
            alteradas << coluna;
    }
    return alteradas;
}

void TFCadastroPadrao::gravarRegistro(bool inserindo)
{
    // An insert writes every column in Tabela.colunas. An update writes only the changed ones,
    // with the key values after the SET values.
    const QStringList colunas = colunasGravadas(inserindo);
    QVariantList valores;
    for (const QString &coluna : colunas)
        valores << Registro->value(coluna);
    if (inserindo) {
        QStringList marcas;
        for (int i = 0; i < colunas.size(); ++i)
            marcas << QStringLiteral("?");
        ExecutarSql(DM->Con,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(Tabela.tabela, colunas.join(QLatin1Char(',')),
                             marcas.join(QLatin1Char(','))),
                    valores);
        return;
    }
    // When no column changed, no UPDATE is sent.
    if (colunas.isEmpty())
        return;
    QStringList atribuicoes;
    for (const QString &coluna : colunas)
        atribuicoes << coluna + QStringLiteral(" = ?");
    ExecutarSql(
        DM->Con,
        QStringLiteral("UPDATE %1 SET %2").arg(Tabela.tabela, atribuicoes.join(QLatin1Char(','))) +
            condicaoChave(),
        valores + chave(true));
}

bool TFCadastroPadrao::entradasValidas()
{
    const QList<FieldBinder::InvalidInput> invalidas = Campos->invalidInputs();
    if (invalidas.isEmpty())
        return true;
    // Only the first invalid input is reported and focused.
    Aviso(invalidas.first().message, kAtencao);
    focar(invalidas.first().widget);
    return false;
}

// Pairs the values of chave() back with their column names. QList::value gives a default QVariant
// for a position that is out of range.
ColunasValores TFCadastroPadrao::chaveColunas(const QVariantList &valores) const
{
    ColunasValores chave;
    if (Tabela.chaveEmpresa)
        chave << qMakePair(QStringLiteral("CODEMPRESA"), valores.value(0));
    chave << qMakePair(Tabela.campoCodigo, valores.value(Tabela.chaveEmpresa ? 1 : 0));
    return chave;
}

void TFCadastroPadrao::Gravar()
{
    if (!Dataset->isOpen() || !Registro->editing())
        return;
    // ALTERACAO is set before the checks, so validar sees it. It becomes INCLUSAO only inside the
    // transaction, once the new code has been assigned.
    m_operacao = QStringLiteral("ALTERACAO");
    if (!entradasValidas() || !validar() || !textosValidos())
        return;
    const bool inserindo = Registro->inserting();
    // A typed code is checked here too: F4 may come straight from the code field.
    if (inserindo && !ConferirCodigoDuplicado())
        return;
    ColunasValores escrito;
    try {
        GravarConferindo(
            [&](SaveTransaction &gravacao) {
                antesGravar();
                if (inserindo) {
                    // The new code is generated inside the save's transaction, just before the row
                    // is written.
                    CodigoGerado = codigoNovo();
                    Registro->setValue(Tabela.campoCodigo, CodigoGerado);
                    m_operacao = QStringLiteral("INCLUSAO");
                }
                gravarRegistro(inserindo);
                gravarDependentes(gravacao);
                // What was written is collected here, so the check closure can compare the stored
                // row with it.
                for (const QString &coluna : colunasGravadas(inserindo))
                    escrito << qMakePair(coluna, Registro->value(coluna));
                // The audit record is built now, while the buffer still holds both old and new
                // values. It is written only after the commit.
                gravacao.afterCommit([registro = registroAuditoria(m_operacao),
                                      tabela = Tabela.tabelaAuditoria, operacao = m_operacao] {
                    GravarAuditoriaAlteracao(registro, tabela, operacao);
                });
            },
            [&] { return LinhaGravada(Tabela.tabela, chaveColunas(chave(false)), escrito); });
    } catch (const DatabaseError &e) {
        if (ConexaoPerdida(e.message()))
            throw; // to the reconnect screen
        // Nothing was saved; the record stays in edit for another try.
        if (e.sqlCode() == -803) {
            Aviso(QStringLiteral("Registro já cadastrado com esse codigo !"), kAtencao);
            focarCampo(Tabela.campoCodigo);
            return;
        }
        erroGravacao(e);
        return;
    }
    // The code is read before post so the list can find the row again afterwards.
    const QString codigo = codigoAtual();
    if (inserindo) // the buffer held every column
        m_completos.insert(Registro->value(Tabela.campoCodigo).toString());
    Registro->post();
    localizar(codigo);
    voltarModoNavegacao();
    depoisGravar();
}

void TFCadastroPadrao::erroGravacao(const DatabaseError &erro)
{
    Aviso(erro.message(), QStringLiteral("Erro salvando dados"));
}

void TFCadastroPadrao::Cancelar()
{
    if (!Dataset->isOpen())
        return;
    // Cancelling drops any pending edit or insert, and then the buttons go back to browse mode.
    Registro->cancel();
    voltarModoNavegacao();
    depoisCancelar();
}

// The condition is pasted into the text as written. Its values are bound, and the result is 0 or
// 1.
bool TFCadastroPadrao::existeLancamento(const QString &condicao, const QVariantList &valores)
{
    // The first posting answers: a count walks all of a busy account's, or a company's whole
    // ledger.
    return ValorSql(DM->Con,
                    QStringLiteral("select count(*) from rdb$database where exists (select 1 "
                                   "from conta where ") +
                        condicao + QLatin1Char(')'),
                    valores)
               .toInt() > 0;
}

bool TFCadastroPadrao::temLancamentos(const QString &codigo)
{
    // The postings are looked up for this code in the CodEmpresa company.
    return existeLancamento(QStringLiteral("codigo = ? and codempresa = ?"), {codigo, CodEmpresa});
}

void TFCadastroPadrao::Excluir()
{
    if (!Dataset->isOpen() || Dataset->rowCount() == 0)
        return;
    if (Registro->inserting()) {
        // A row still being inserted is never deleted. With m_avisarExclusaoInserindo set, the
        // user is told so.
        if (m_avisarExclusaoInserindo)
            Aviso(QStringLiteral("Atenção este registro não pode ser excluido"), kAtencao);
        return;
    }
    if (!permitirAlteracao(QStringLiteral("EXCLUSAO")))
        return;
    const QString titulo = tituloErroExclusao();
    // An empty marca deletes the row. Otherwise its column values are written by an UPDATE, which
    // marks the row instead of deleting it.
    const ColunasValores marca = colunasExclusao();
    try {
        // The old code is used, so pending edits to the code field do not redirect the check.
        if (temLancamentos(Registro->oldValue(Tabela.campoCodigo).toString())) {
            Aviso(QStringLiteral("Atenção este registro não pode ser excluido, verifique "
                                 "lancamentos no financeiro do mesmo"),
                  kAtencao);
            return;
        }
        Registro->cancel(); // audit and key from the stored row
        const QVariantList chaveAntiga = chave(true);
        GravarConferindo(
            [&](SaveTransaction &exclusao) {
                if (marca.isEmpty()) {
                    ExecutarSql(DM->Con,
                                QStringLiteral("DELETE FROM %1").arg(Tabela.tabela) +
                                    condicaoChave(),
                                chaveAntiga);
                } else {
                    QStringList atribuicoes;
                    QVariantList valores;
                    for (const auto &[coluna, valor] : marca) {
                        atribuicoes << coluna + QStringLiteral(" = ?");
                        valores << valor;
                    }
                    ExecutarSql(DM->Con,
                                QStringLiteral("UPDATE %1 SET %2")
                                        .arg(Tabela.tabela, atribuicoes.join(QLatin1Char(','))) +
                                    condicaoChave(),
                                valores + chaveAntiga);
                }
                exclusao.afterCommit([registro = registroAuditoria(QStringLiteral("EXCLUSAO")),
                                      tabela = Tabela.tabelaAuditoria] {
                    GravarAuditoriaAlteracao(registro, tabela, QStringLiteral("EXCLUSAO"));
                });
            },
            [&] {
                // The check is that a deleted row is gone, or that a marked row now holds every
                // mark.
                return marca.isEmpty() ? !LinhaGravada(Tabela.tabela, chaveColunas(chaveAntiga))
                                       : LinhaGravada(Tabela.tabela, chaveColunas(chaveAntiga),
                                                      marca);
            });
    } catch (const DatabaseError &e) {
        if (ConexaoPerdida(e.message()))
            throw; // to the reconnect screen
        Aviso(e.message(), titulo);
        return;
    }
    // The local row is removed only after a successful commit. On any error the row stays in the
    // list.
    Registro->cancel();
    Registro->deleteCurrent();
    voltarModoNavegacao();
    depoisExcluir();
}

void TFCadastroPadrao::SairCadastro()
{
    // Any pending edit or insert is dropped without asking. The buttons go back to browse mode
    // only if they were in edit mode.
    const bool estavaEditando = Registro->editing();
    Registro->cancel();
    if (estavaEditando)
        voltarModoNavegacao();
    mostrarPesquisa();
    epesquisa->setFocus();
    depoisSairCadastro();
}
