/*
 * Implements the contacts dialog: it reads every bot contact once, builds one clickable row per
 * listable contact that passes the filter box, keeps the user's checks in m_selecao and can flip a
 * contact's block letter in the database. MontaContatos throws the rows away and builds them again
 * whenever a filter is applied, so whatever must outlive a rebuild lives in m_contatos (block
 * letter, scaled picture) or m_selecao (checks). Rows and their parts are found again by object
 * names ending in the contact id, such as "panel_7" or "menuitem_7". Timer1 ticks every half
 * second to apply a changed filter, while the magnifier label and Enter on an empty box rebuild at
 * once through eventFilter.
 */
#include "whatsapp/uwappcontato.h"

#include "data/udm.h"
#include "data/uimagem.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace
{

// Row background at rest; kSobre is the one under the pointer.
const QColor kBranco(0xFF, 0xFF, 0xFF);
const QColor kSobre(0xF2, 0xF2, 0xF2);
// Fixed row height, also used with the 3-pixel spacing as the scroll step.
constexpr int kAlturaLinha = 52;
// Side of the square that photos are fitted into.
constexpr int kLadoFoto = 48;

// One contact's row: light grey with a hand cursor under the pointer; a left click anywhere
// but on the check box toggles it; the pop-up menu, when there is one, serves all its parts.
class LinhaContato : public QFrame
{
public:
    explicit LinhaContato(QWidget *parent) : QFrame(parent)
    {
        // Without auto-fill the palette's Window colour set by pinta would not be painted behind
        // the row.
        setAutoFillBackground(true);
        pinta(kBranco);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kAlturaLinha);
    }

    // Set by montaLinha right after construction; mouseReleaseEvent uses it without a null check.
    QCheckBox *check = nullptr;
    // Stays null when the user may not block, and context-menu events then pass on to the parent.
    QMenu *menu = nullptr;

protected:
    void enterEvent(QEnterEvent *event) override
    {
        pinta(kSobre);
        QFrame::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        pinta(kBranco);
        QFrame::leaveEvent(event);
    }
    // Accepting the press makes the row receive the release, even when the press began on a child
    // label that passes presses on.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the row, after dragging away, toggles nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            check->toggle();
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (!menu) {
            // An ignored event propagates to the parent widget.
            event->ignore();
            return;
        }
        menu->popup(event->globalPos());
    }

private:
    void pinta(const QColor &cor)
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, cor);
        setPalette(p);
    }
};

// The picture of a contact without a photo: a grey head and shoulders.
QPixmap ImagemPadraoContato()
{
    QPixmap figura(kLadoFoto, kLadoFoto);
    // Transparent corners around the disc.
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xDF, 0xE5, 0xE7));
    p.drawEllipse(0, 0, kLadoFoto, kLadoFoto);
    QPainterPath silhueta;
    silhueta.addEllipse(QRectF(15, 8, 18, 18));
    // The shoulders' ellipse reaches y = 29 + 30 = 59, past the 48-pixel bottom; intersecting it
    // with the disc trims it to the circle.
    silhueta.addEllipse(QRectF(7, 29, 34, 30));
    QPainterPath circulo;
    circulo.addEllipse(QRectF(0, 0, kLadoFoto, kLadoFoto));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawPath(silhueta.intersected(circulo));
    return figura;
}

QString LetraBloqueio(const QString &valor)
{
    // Caption offered for a stored letter: blank, spaces only or "B" give "Liberar"; any other
    // value, such as "L", gives "Bloquear".
    return valor.trimmed().isEmpty() || valor == QLatin1String("B") ? QStringLiteral("Liberar")
                                                                    : QStringLiteral("Bloquear");
}

} // namespace

TFwappcontato::TFwappcontato(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fwappcontato"));
    setWindowTitle(QStringLiteral("Contatos WhatsApp"));
    // Made before the rows are built, since figuraDe falls back to it.
    img_padrao = ImagemPadraoContato();
    buildLayout();

    // Created before atualizaAgora runs, because that call stops and restarts it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TFwappcontato::Timer1Timer);
    connect(edFiltro, &QLineEdit::textChanged, this, &TFwappcontato::filtroAlterado);
    connect(btEnviar, &QPushButton::clicked, this, &QDialog::accept);
    // Both filters feed eventFilter: Image2's button release and the filter box's Enter key.
    edFiltro->installEventFilter(this);
    Image2->installEventFilter(this);

    // The table is read once; later rebuilds use m_contatos, whose block letters MenuBloqueioClick
    // updates in place.
    lerContatos();
    atualizaAgora();
}

TFwappcontato::~TFwappcontato() = default;

void TFwappcontato::buildLayout()
{
    edFiltro = new QLineEdit(this);
    edFiltro->setObjectName(QStringLiteral("edFiltro"));
    edFiltro->setPlaceholderText(QStringLiteral("Pesquisar"));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QPixmap(QStringLiteral(":/icons/16/system-search.png")));
    Image2->setCursor(Qt::PointingHandCursor);
    lbMarcados = new QLabel(this);
    lbMarcados->setObjectName(QStringLiteral("lbMarcados"));
    lbMarcados->hide();
    btEnviar = new QPushButton(this);
    btEnviar->setObjectName(QStringLiteral("btEnviar"));
    btEnviar->setIcon(QIcon(QStringLiteral(":/icons/32/mail-send-receive.png")));
    btEnviar->setIconSize(QSize(32, 32));
    btEnviar->setToolTip(QStringLiteral("Enviar"));
    // Enter in the filter box filters; it never confirms the choice.
    btEnviar->setAutoDefault(false);

    // Created without a parent here; setWidget hands it to the scroll area.
    m_conteudo = new QWidget;
    m_layoutLinhas = new QVBoxLayout(m_conteudo);
    m_layoutLinhas->setContentsMargins(3, 3, 3, 3);
    m_layoutLinhas->setSpacing(3);
    // The stretch stays the last item, so rows inserted before it pack at the top.
    m_layoutLinhas->addStretch();
    scbContato = new QScrollArea(this);
    scbContato->setObjectName(QStringLiteral("scbContato"));
    scbContato->setWidgetResizable(true);
    scbContato->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scbContato->setWidget(m_conteudo);
    // One scroll step moves one row: 52 plus the layout spacing of 3.
    scbContato->verticalScrollBar()->setSingleStep(kAlturaLinha + 3);

    auto *filtro = new QHBoxLayout;
    filtro->addWidget(edFiltro, 1);
    filtro->addWidget(Image2);
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(lbMarcados);
    rodape->addStretch();
    rodape->addWidget(btEnviar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtro);
    layout->addWidget(scbContato, 1);
    layout->addLayout(rodape);
    resize(460, 560);
}

void TFwappcontato::lerContatos()
{
    // Every column is read, which lets the optional CONTATO column be noticed.
    QSqlQuery Qry = ExecutarSql(DM->Con, QStringLiteral("select * from wbotcontato"));
    // The bot's table has no CONTATO column; a database that carries one shows such phones
    // as stored.
    const bool temContato = Qry.record().indexOf(QStringLiteral("CONTATO")) >= 0;
    while (Qry.next()) {
        Contato c;
        c.id = Qry.value(QStringLiteral("ID")).toInt();
        c.nome = TextoCampo(Qry.value(QStringLiteral("NOME")));
        c.nomeAgenda = TextoCampo(Qry.value(QStringLiteral("NOME_AGENDA")));
        c.telefone = TextoCampo(Qry.value(QStringLiteral("TELEFONE")));
        if (temContato)
            c.contato = TextoCampo(Qry.value(QStringLiteral("CONTATO")));
        c.bloqueado = TextoCampo(Qry.value(QStringLiteral("BOT_BLOQUEADO")));
        const QVariant foto = Qry.value(QStringLiteral("FOTO"));
        // A null photo and a zero-length one are treated alike: figuraDe uses the default picture
        // without trying to decode.
        c.fotoNula = foto.isNull() || foto.toByteArray().isEmpty();
        if (!c.fotoNula)
            c.foto = foto.toByteArray();
        m_contatos.append(c);
    }
}

bool TFwappcontato::montando() const
{
    // The filter box is read-only while MontaContatos runs, so that flag doubles as the building
    // mark.
    return edFiltro->isReadOnly();
}

void TFwappcontato::MontaContatos()
{
    edFiltro->setReadOnly(true);
    m_conteudo->setUpdatesEnabled(false);
    // While the selection holds nothing it is seeded with every listable id in the table's order,
    // which is the order ContatosSelecionados later returns; once seeded, later builds keep it and
    // the user's checks.
    if (m_selecao.vazia()) {
        for (const Contato &c : std::as_const(m_contatos)) {
            if (ContatoListavel(c.nome, c.nomeAgenda))
                m_selecao.adiciona(QString::number(c.id));
        }
    }
    // Read at each build, so the block menu follows the global as it stands at the time of the
    // rebuild.
    m_podeBloquear = LiberaBloqueioBot;
    LimpaContatos();

    int montadas = 0;
    for (Contato &c : m_contatos) {
        if (!ContatoListavel(c.nome, c.nomeAgenda))
            continue;
        const QString filtro = edFiltro->text().trimmed();
        if (!filtro.isEmpty()) {
            // Writing the trimmed text back fires textChanged and so reaches filtroAlterado; "
            // agenda " becomes "agenda".
            if (edFiltro->text() != filtro)
                edFiltro->setText(filtro);
            if (!ContatoAtendeFiltro(filtro, c.nome, c.telefone, c.nomeAgenda))
                continue;
        }
        QWidget *linha = montaLinha(c);
        // Inserted just before the trailing stretch.
        m_layoutLinhas->insertWidget(m_layoutLinhas->count() - 1, linha);
        m_linhas.append(linha);
        // A long list keeps the screen alive; the read-only filter box keeps these events
        // from starting a second build.
        if (++montadas % 50 == 0)
            QCoreApplication::processEvents();
    }

    // Each build shows the list from the top.
    scbContato->verticalScrollBar()->setValue(0);
    m_conteudo->setUpdatesEnabled(true);
    edFiltro->setReadOnly(false);
}

void TFwappcontato::LimpaContatos()
{
    qDeleteAll(m_linhas);
    m_linhas.clear();
}

const QPixmap &TFwappcontato::figuraDe(Contato &contato)
{
    // The scaled picture is cached in the contact, so each photo is decoded at most once across
    // rebuilds; a null pixmap means it is not done yet.
    if (contato.figura.isNull()) {
        QPixmap foto;
        if (!contato.fotoNula) {
            // A photo that will not load shows the default picture; the list goes on.
            try {
                CarregaJpegDeStream(foto, contato.foto);
            } catch (const std::exception &) {
                foto = QPixmap();
            }
        }
        // Fitted into 48 x 48 keeping the aspect: a 96 x 64 photo becomes 48 x 32.
        contato.figura = foto.isNull() ? img_padrao
                                       : foto.scaled(kLadoFoto, kLadoFoto, Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation);
    }
    return contato.figura;
}

QWidget *TFwappcontato::montaLinha(Contato &contato)
{
    const QString id = QString::number(contato.id);
    auto *painel = new LinhaContato(m_conteudo);
    painel->setObjectName(QStringLiteral("panel_") + id);

    auto *check = new QCheckBox(painel);
    check->setObjectName(QStringLiteral("check_") + id);
    // The box starts from the selection, which is how checks survive rebuilds.
    check->setChecked(m_selecao.ContatoSelecionado(id));
    painel->check = check;
    // Every toggle, whether by click, space bar or a click elsewhere on the row, updates the
    // selection under this id.
    connect(check, &QCheckBox::toggled, this,
            [this, id](bool marcado) { marcacaoAlterada(id, marcado); });

    auto *foto = new QLabel(painel);
    foto->setObjectName(QStringLiteral("foto_") + id);
    foto->setFixedSize(kLadoFoto, kLadoFoto);
    foto->setAlignment(Qt::AlignCenter);
    foto->setPixmap(figuraDe(contato));

    auto *nome =
        new QLabel(TextoNomeContato(contato.nome, contato.telefone, contato.nomeAgenda), painel);
    nome->setObjectName(QStringLiteral("nome_") + id);
    // The copied font is set to 11 points and given plain to the phone, then made bold for the
    // name; this order is what gives the two lines their styles.
    QFont fonte = nome->font();
    fonte.setPointSize(11);
    auto *telefone = new QLabel(TextoTelefoneContato(contato.telefone, contato.contato), painel);
    telefone->setObjectName(QStringLiteral("telefone_") + id);
    telefone->setFont(fonte);
    telefone->setMinimumWidth(120);
    telefone->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    telefone->setFixedHeight(19);
    fonte.setBold(true);
    nome->setFont(fonte);
    nome->setFixedHeight(23);
    // A minimum width of 1 lets a long name shrink instead of widening the row.
    nome->setMinimumWidth(1);

    auto *textos = new QVBoxLayout;
    textos->setContentsMargins(0, 4, 0, 0);
    textos->setSpacing(2);
    textos->addWidget(nome);
    textos->addWidget(telefone, 0, Qt::AlignRight);
    auto *layout = new QHBoxLayout(painel);
    layout->setContentsMargins(5, 2, 20, 2);
    layout->setSpacing(5);
    layout->addWidget(check);
    layout->addWidget(foto, 0, Qt::AlignTop);
    layout->addLayout(textos, 1);

    if (m_podeBloquear) {
        auto *menu = new QMenu(painel);
        menu->setObjectName(QStringLiteral("popmenu_") + id);
        QAction *item = menu->addAction(LetraBloqueio(contato.bloqueado));
        item->setObjectName(QStringLiteral("menuitem_") + id);
        // The action captures only the id; MenuBloqueioClick looks the current caption up again by
        // name when it fires.
        connect(item, &QAction::triggered, this, [this, c = contato.id] { MenuBloqueioClick(c); });
        painel->menu = menu;
    }
    return painel;
}

void TFwappcontato::marcacaoAlterada(const QString &id, bool marcado)
{
    // "S" marks and "N" unmarks the id in the selection.
    m_selecao.MarcaContato(id, marcado ? QStringLiteral("S") : QStringLiteral("N"));
    const int n = m_selecao.QuantidadeSelecionados();
    lbMarcados->setText(QStringLiteral("Selecionado(s): ") + QString::number(n));
    // Hidden while nothing is checked.
    lbMarcados->setVisible(n > 0);
}

void TFwappcontato::MenuBloqueioClick(int id)
{
    const QString nome = QString::number(id);
    // The row may have been rebuilt since the menu was made; if no row or action carries this id,
    // nothing happens.
    auto *painel = m_conteudo->findChild<QWidget *>(QStringLiteral("panel_") + nome);
    QAction *item =
        painel ? painel->findChild<QAction *>(QStringLiteral("menuitem_") + nome) : nullptr;
    if (!item)
        return;
    // The caption decides the direction: "Bloquear" stores "B", any other caption stores "L".
    const bool bloquear = item->text() == QLatin1String("Bloquear");
    const QString letra = bloquear ? QStringLiteral("B") : QStringLiteral("L");
    // The caption follows the database: a failed update leaves it as it was.
    BloqueiaContato(id, letra);
    // Reached only when the write returned, so the caption flips only after it.
    item->setText(bloquear ? QStringLiteral("Liberar") : QStringLiteral("Bloquear"));
    // Keeps the cached letter in step, so a rebuild offers the new caption.
    for (Contato &c : m_contatos) {
        if (c.id == id)
            c.bloqueado = letra;
    }
}

void TFwappcontato::BloqueiaContato(int id, const QString &letra)
{
    // save.commit() runs only after ExecutarSql returns; if it throws, commit is skipped. The
    // values bind in order: letra to :bot_bloqueado, id to :id.
    SaveTransaction save;
    ExecutarSql(DM->Con,
                QStringLiteral("update wbotcontato set bot_bloqueado = :bot_bloqueado "
                               "where id = :id"),
                {letra, id});
    save.commit();
}

void TFwappcontato::ContatosSelecionados(TArrayStr &lista) const
{
    // These accessors forward to m_selecao, which holds the checks across rebuilds.
    m_selecao.ContatosSelecionados(lista);
}

int TFwappcontato::QuantidadeSelecionados() const
{
    return m_selecao.QuantidadeSelecionados();
}

bool TFwappcontato::ContatoSelecionado(const QString &id) const
{
    return m_selecao.ContatoSelecionado(id);
}

void TFwappcontato::MarcaContato(const QString &id, const QString &flag)
{
    m_selecao.MarcaContato(id, flag);
}

// A changed filter is applied at the second tick that sees it: half a second to a second
// after the first change. Emptying the box shows every contact at the next tick.
void TFwappcontato::Timer1Timer()
{
    // Stopped during the work and started again at the end, so the next tick comes a full interval
    // after any rebuild.
    Timer1->stop();
    const QString filtro = edFiltro->text().trimmed();
    // A filter already applied does nothing; for a new one, e.g. "pedro" typed between ticks, the
    // next tick counts 1 and the one after counts 2 and builds, about 0.5 to 1 s after the typing.
    if (!filtro.isEmpty() && filtro != m_ultimoFiltro) {
        // m_ticks is not reset when the text changes again before the second tick, so it counts
        // ticks that saw any filter not yet applied.
        if (++m_ticks >= 2) {
            m_ultimoFiltro = filtro;
            MontaContatos();
            m_ticks = 0;
            m_semFiltro = false;
        }
    } else if (filtro.isEmpty() && !m_semFiltro) {
        // An empty box rebuilds the full list once; m_semFiltro then stops repeats until non-blank
        // text is typed.
        m_ticks = 0;
        m_ultimoFiltro.clear();
        m_semFiltro = true;
        MontaContatos();
    }
    Timer1->start();
}

void TFwappcontato::filtroAlterado()
{
    // m_semFiltro is true while the unfiltered list is shown; non-blank text clears it so that
    // emptying the box later triggers a full rebuild, while blank text leaves it as it is.
    if (m_semFiltro)
        m_semFiltro = !edFiltro->text().trimmed().isEmpty();
}

void TFwappcontato::atualizaAgora()
{
    // Stopping the timer keeps ticks out of the rebuild, and recording the filter as applied keeps
    // the next ticks from building it again.
    Timer1->stop();
    m_semFiltro = true;
    MontaContatos();
    m_ultimoFiltro = edFiltro->text().trimmed();
    Timer1->start();
}

bool TFwappcontato::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image2 && event->type() == QEvent::MouseButtonRelease) {
        // A click during a build is swallowed, not queued.
        if (!montando())
            atualizaAgora();
        return true;
    }
    if (watched == edFiltro && event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // Enter on a non-empty box passes on to the line edit and leaves the filter to the timer.
        if (enter && edFiltro->text().trimmed().isEmpty()) {
            if (!montando())
                atualizaAgora();
            // Consumed, so the dialog never sees it as a confirming Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
