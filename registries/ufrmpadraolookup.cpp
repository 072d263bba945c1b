/*
 * A labelled search edit that finds records. Pesquisa lets OnMontaSQL fill the SQL, sets up the
 * grid columns and the Tdmbuscaregistro search, and the search fills qrPesquisa. With fewer than
 * two matches Seleciona takes the result at once. Otherwise the TformLookUp popup lists the
 * matches below the edit, and confirming there calls Seleciona. Seleciona stores Codigo and
 * Descricao, shows TextoEscolha in the edit and reports through OnSelecionar.
 */
#include "registries/ufrmpadraolookup.h"

#include "data/udmbuscaregistro.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "registries/uformlookup.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

Tfrmpadraolookup::Tfrmpadraolookup(QWidget *parent)
    : QWidget(parent), lblDescricao(new QLabel(QStringLiteral("Padrão LookUp"), this)),
      edtDescricao(new QLineEdit(this)), Image2(new QToolButton(this)), Shape1(new QFrame(this)),
      qrPesquisa(new MemoryDataset(this)), formLookUp(new TformLookUp(this)),
      m_busca(new Tdmbuscaregistro(this))
{
    setObjectName(QStringLiteral("frmpadraolookup"));
    lblDescricao->setObjectName(QStringLiteral("lblDescricao"));
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    Image2->setObjectName(QStringLiteral("Image2"));
    Shape1->setObjectName(QStringLiteral("Shape1"));
    qrPesquisa->setObjectName(QStringLiteral("qrPesquisa"));

    // The search writes its results into qrPesquisa and reads its SQL from m_sql, which MontaSQL
    // lets OnMontaSQL fill. Both belong to this widget.
    m_busca->Query = qrPesquisa;
    m_busca->SQL = &m_sql;
    formLookUp->setDataset(qrPesquisa);
    buildLayout();
    // Run again in every Pesquisa, so field names or a OnConfigurarGrade handler set after
    // construction still take effect.
    ConfiguraGrade();

    // Upper-case input, as the old edit had.
    connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo != texto) {
            // The cursor is restored because setText moves it to the end.
            const int cursor = edtDescricao->cursorPosition();
            edtDescricao->setText(maiusculo);
            edtDescricao->setCursorPosition(cursor);
        }
    });
    connect(Image2, &QToolButton::clicked, this, [this] { Pesquisa(edtDescricao->text()); });
    edtDescricao->installEventFilter(this);
}

void Tfrmpadraolookup::buildLayout()
{
    QFont fonte(QStringLiteral("Open Sans"));
    fonte.setPixelSize(15);
    edtDescricao->setFont(fonte);
    edtDescricao->setFrame(false);
    Image2->setIcon(QIcon(QStringLiteral(":/icons/16/edit-find.png")));
    Image2->setAutoRaise(true);
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setFocusPolicy(Qt::NoFocus);
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setFixedHeight(1);
    Shape1->setStyleSheet(QStringLiteral("background-color: silver; border: none;"));

    auto *linha = new QHBoxLayout;
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(edtDescricao, 1);
    linha->addWidget(Image2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(lblDescricao);
    layout->addLayout(linha);
    layout->addWidget(Shape1);
}

void Tfrmpadraolookup::setConexao(const QSqlDatabase &conexao)
{
    // Only the connection name is kept and passed to the search; the same name again changes
    // nothing.
    if (conexao.connectionName() == m_conexao)
        return;
    m_conexao = conexao.connectionName();
    m_busca->Conexao = m_conexao;
}

QString Tfrmpadraolookup::TextoEscolha() const
{
    QString codigo = Codigo;
    // Emptiness is judged on the code with spaces and control characters removed, so a code of "
    // " shows nothing. The shown text uses Codigo unchanged, e.g. "12 - LOJA" with MostraCodigo
    // set, or "LOJA" without it.
    codigo.removeIf([](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
    if (codigo.isEmpty())
        return {};
    return MostraCodigo ? Codigo + QStringLiteral(" - ") + Descricao : Descricao;
}

void Tfrmpadraolookup::ConfiguraGrade()
{
    DataGrid *grade = formLookUp->FGridConsulta;
    // A caller's handler replaces the default two columns entirely.
    if (OnConfigurarGrade) {
        OnConfigurarGrade(grade);
        return;
    }
    grade->clearColumns();
    grade->addColumn(CampoCodigo, QStringLiteral("Código"), 50);
    grade->addColumn(CampoDescricao, QStringLiteral("Descrição"), 280);
}

void Tfrmpadraolookup::MontaSQL()
{
    // ParametrosSQL starts empty on every search and only OnMontaSQL adds to it. Without a
    // handler, m_sql keeps whatever it held.
    ParametrosSQL.clear();
    if (OnMontaSQL)
        OnMontaSQL(m_sql);
}

void Tfrmpadraolookup::Pesquisa(const QString &texto)
{
    // A blank or spaces-only text is sent as "*".
    const QString procurado = texto.trimmed().isEmpty() ? QStringLiteral("*") : texto;
    MontaSQL();
    ConfiguraGrade();
    // The default code and description fields are added only while the search has none, so later
    // searches keep the fields set the first time.
    if (m_busca->QuantidadeCampos() == 0) {
        m_busca->AdicionarCampoPesquisa(CampoCodigo, QStringLiteral("Código"), FieldType::Integer);
        m_busca->AdicionarCampoPesquisa(CampoDescricao, QStringLiteral("Descrição"),
                                        FieldType::String);
    }
    m_busca->Tabela = Tabela;
    m_busca->CondicaoExtra = CondicaoExtra;
    m_busca->ParametrosBase = ParametrosSQL;
    m_busca->CampoCodigo = CampoCodigo;
    m_busca->Pesquisar(procurado, QString());

    // Zero or one row goes straight to Seleciona: one row is chosen, and none clears the choice.
    // Two or more rows open the list.
    if (!qrPesquisa->hasAtLeast(2))
        Seleciona();
    else
        MostraLista();
}

void Tfrmpadraolookup::MostraLista()
{
    // The list is at least 360 wide and 200 tall, placed one pixel left of the edit and just below
    // it, in screen coordinates.
    formLookUp->resize(std::max(edtDescricao->width(), 360), 200);
    formLookUp->move(edtDescricao->mapToGlobal(QPoint(-1, edtDescricao->height() + 1)));
    formLookUp->OnConfirmar = [this] { Seleciona(); };
    formLookUp->OnCancelar = [this] { edtDescricao->setFocus(); };

    int largura = 0;
    for (const GridColumn &c : formLookUp->FGridConsulta->columns()) {
        if (c.visible)
            largura += c.width;
    }
    // The list widens to the visible columns plus 20 only when they do not fit: the default
    // 50+280=330 keeps 360.
    if (largura >= formLookUp->width())
        formLookUp->resize(largura + 20, formLookUp->height());

    // The first row is made current, so Enter picks it unless the user moves.
    qrPesquisa->setCurrentRow(0);
    formLookUp->show();
    formLookUp->FGridConsulta->setFocus(Qt::PopupFocusReason);
}

void Tfrmpadraolookup::Seleciona()
{
    if (qrPesquisa->isEmpty()) {
        Codigo.clear();
        Descricao.clear();
        edtDescricao->clear();
    } else {
        // A current row of -1 is read as row 0.
        const int linha = std::max(0, qrPesquisa->currentRow());
        Codigo = qrPesquisa->value(linha, CampoCodigo).toString();
        Descricao = qrPesquisa->value(linha, CampoDescricao).toString();
        Selecionado = true;
        edtDescricao->setText(TextoEscolha());
        edtDescricao->setFocus();
    }
    // Called in both cases; after an empty result Codigo is empty.
    if (OnSelecionar)
        OnSelecionar(Codigo, qrPesquisa);
}

bool Tfrmpadraolookup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtDescricao && event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        // Enter searches only while the edit has focus, holds text, and that text differs from the
        // shown choice. Enter on a choice already made falls through to normal handling.
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
            edtDescricao->hasFocus() && !edtDescricao->text().isEmpty() &&
            edtDescricao->text() != TextoEscolha()) {
            Pesquisa(edtDescricao->text());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
