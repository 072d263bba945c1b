/*
 * A search dialog for the payees of payment orders. Text typed in the box runs the statement from
 * MontaSqlFavorecidos on the current sort field and the company, and the grid lists the matches.
 * Choosing a row copies it into Favorecido, sets Escolhido and accepts the dialog. The sort state
 * (OrdemGrid, CampoOrdemGrid, ColunaOrdemGrid) is read from the settings at construction, changed
 * by title clicks, reapplied after each search and written back in done, along with the grid's
 * column layout. Moving in the result refreshes the three read-only address boxes.
 */
#include "payment_orders/upesqopfavorecidos.h"

#include "data/udm.h"
#include "data/udmbuscaregistro.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "payment_orders/uopficharegras.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{

// Holds the grid's column layout; kSecao is the settings section that holds the sort.
const QString kArquivoGrid = QStringLiteral("GridPesqOPFavorecidos.ini");
const QString kSecao = QStringLiteral("PesqOPFavorecidos");
// Title colours used by tituloClicado: blue marks an ascending sort, red a descending one.
const QColor kAzul(0, 0, 255);
const QColor kVermelho(255, 0, 0);

// Builds the address boxes: read-only and without focus, so keyboard focus moves only between the
// search box and the grid.
QLineEdit *Caixa(const QString &nome, QWidget *dono)
{
    auto *e = new QLineEdit(dono);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// The text is put in the search box and searched once, on first show.
TFrmPesqOPFavorecidos::TFrmPesqOPFavorecidos(const QString &texto, QWidget *parent)
    : QDialog(parent), m_textoInicial(texto)
{
    setObjectName(QStringLiteral("FrmPesqOPFavorecidos"));
    setWindowTitle(QStringLiteral("Pesquisa Favorecidos"));
    QrFavorecidos = new MemoryDataset(this);
    QrFavorecidos->setObjectName(QStringLiteral("QrFavorecidos"));
    buildLayout();

    // The result's fields come from the statement itself.
    const CondicaoSql estrutura =
        MontaSqlFavorecidos(QStringLiteral("FAVORECIDO"), QStringLiteral("9999999999"), CodEmpresa);
    // The statement is opened on a fixed text only to learn the result's fields. On failure
    // DatabaseError leaves the constructor, so no dialog is built.
    if (!QrFavorecidos->open(DM->Con, estrutura.texto, estrutura.parametros))
        throw DatabaseError(QrFavorecidos->lastError());
    // Runs while the dataset is open, before it is closed again.
    CriarIndicesOrdenacao(QrFavorecidos);
    QrFavorecidos->close();
    DBGrid1->setDataset(QrFavorecidos);
    CarregaColunasGrid(DBGrid1, kArquivoGrid);

    // Only a searchable column shown in the grid is taken.
    lerOrdem(
        kSecao,
        [this](const QString &campo) {
            const bool naGrade =
                DBGrid1->positionOfField(campo) >= 0 || campo == QLatin1String("TIPOPAGAMENTO");
            return naGrade && CamposPesquisaFavorecidos().contains(campo);
        },
        QStringLiteral("FAVORECIDO"));
    // TIPOPAGAMENTO has no column of its own, so its title is DESCTIPOPAGAMENTO's. The position is
    // negative when the field is not in the grid.
    ColunaOrdemGrid = CampoOrdemGrid == QLatin1String("TIPOPAGAMENTO")
                          ? DBGrid1->positionOfField(QStringLiteral("DESCTIPOPAGAMENTO"))
                          : DBGrid1->positionOfField(CampoOrdemGrid);

    connect(DBGrid1, &DataGrid::titleClicked, this, &TFrmPesqOPFavorecidos::tituloClicado);
    connect(QrFavorecidos, &MemoryDataset::currentRowChanged, this,
            &TFrmPesqOPFavorecidos::mostrarEndereco);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TFrmPesqOPFavorecidos::Escolher);
    EditPesquisa->installEventFilter(this);
    DBGrid1->installEventFilter(this);
}

void TFrmPesqOPFavorecidos::buildLayout()
{
    EditPesquisa = new QLineEdit(this);
    EditPesquisa->setObjectName(QStringLiteral("EditPesquisa"));
    EditPesquisa->setMaxLength(60);
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid does no sorting of its own; tituloClicado and aplicarOrdem handle it.
    DBGrid1->setTitleSort(DataGrid::TitleSort::None);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->addColumn(QStringLiteral("FAVORECIDO"), QStringLiteral("FAVORECIDO"), 250);
    DBGrid1->addColumn(QStringLiteral("CPFCNPJFAVORECIDO"), QStringLiteral("CPF/CNPJ"), 120);
    DBGrid1->addColumn(QStringLiteral("DESCTIPOPAGAMENTO"), QStringLiteral("TIPO PGTO."), 100);
    DBGrid1->addColumn(QStringLiteral("CONTA"), QStringLiteral("CONTA / PIX / DOC"), 150);
    DBGrid1->addColumn(QStringLiteral("AGENCIA"), QStringLiteral("AGENCIA"), 100);
    DBGrid1->addColumn(QStringLiteral("BANCO"), QStringLiteral("BANCO"), 140);
    DBGrid1->addColumn(QStringLiteral("REMETENTE"), QStringLiteral("REMETENTE"), 160);
    EditEndereco = Caixa(QStringLiteral("EditEndereco"), this);
    EditBairro = Caixa(QStringLiteral("EditBairro"), this);
    EditCidade = Caixa(QStringLiteral("EditCidade"), this);

    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Pesquisar:"), this));
    topo->addWidget(EditPesquisa, 1);
    auto *endereco = new QHBoxLayout;
    for (const auto &[rotulo, caixa] : {std::pair{QStringLiteral("Endereço"), EditEndereco},
                                        std::pair{QStringLiteral("Bairro"), EditBairro},
                                        std::pair{QStringLiteral("Cidade"), EditCidade}}) {
        endereco->addWidget(new QLabel(rotulo, this));
        endereco->addWidget(caixa, 1);
    }
    auto *l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(DBGrid1, 1);
    l->addLayout(endereco);
    resize(1060, 480);
}

// Reopens the list for the text, reapplies the sort and returns whether any row came back. A
// database failure throws.
bool TFrmPesqOPFavorecidos::PesquisaFavorecidos(const QString &texto)
{
    const CondicaoSql c = MontaSqlFavorecidos(CampoOrdemGrid, texto, CodEmpresa);
    QrFavorecidos->close();
    if (!QrFavorecidos->open(DM->Con, c.texto, c.parametros))
        throw DatabaseError(QrFavorecidos->lastError());
    aplicarOrdem();
    // mostrarEndereco fills the boxes for this row, or clears them when there is no current row.
    QrFavorecidos->setCurrentRow(0);
    mostrarEndereco();
    return !QrFavorecidos->isEmpty();
}

void TFrmPesqOPFavorecidos::aplicarOrdem()
{
    // Nothing is sorted on an empty result or when no order is chosen.
    if (QrFavorecidos->isEmpty() || OrdemGrid.isEmpty())
        return;
    // For the payment kind, an ascending sort follows the description text. A descending sort uses
    // the index on the TIPOPAGAMENTO code, which is added the first time setIndexName cannot find
    // it.
    if (CampoOrdemGrid == QLatin1String("TIPOPAGAMENTO")) {
        const int posicao = DBGrid1->positionOfField(QStringLiteral("DESCTIPOPAGAMENTO"));
        if (OrdemGrid == QLatin1String("ASC")) {
            DBGrid1->sortBy(QStringLiteral("DESCTIPOPAGAMENTO"), OrdemGrid);
        } else {
            const QString indice = QStringLiteral("IDX_TIPOPAGAMENTO");
            if (!QrFavorecidos->setIndexName(indice)) {
                QrFavorecidos->addIndex(indice, QStringLiteral("TIPOPAGAMENTO"), true);
                QrFavorecidos->setIndexName(indice);
            }
            if (posicao >= 0)
                DBGrid1->setTitleStyle(posicao, kVermelho, true);
        }
        return;
    }
    DBGrid1->sortBy(CampoOrdemGrid, OrdemGrid);
}

void TFrmPesqOPFavorecidos::tituloClicado(int position)
{
    if (!QrFavorecidos->isOpen())
        return;
    // A click on the description column is treated as a click on TIPOPAGAMENTO, so search and sort
    // use the code field.
    QString campo = DBGrid1->column(position).fieldName.trimmed().toUpper();
    if (campo == QLatin1String("DESCTIPOPAGAMENTO"))
        campo = QStringLiteral("TIPOPAGAMENTO");
    if (!CamposPesquisaFavorecidos().contains(campo))
        return;
    const int anterior = ColunaOrdemGrid;
    // ProximaOrdem is told whether the same field was clicked again; an empty result means the
    // sort is switched off.
    OrdemGrid = ProximaOrdem(OrdemGrid, campo == CampoOrdemGrid);
    CampoOrdemGrid = campo;
    ColunaOrdemGrid = position;
    // The previous title is reset only when it is another column, because the clicked one is
    // restyled below.
    if (anterior >= 0 && anterior != position)
        DBGrid1->setTitleStyle(anterior, Qt::black, false);
    // With no sort, the index is cleared and the title drawn plain.
    if (OrdemGrid.isEmpty()) {
        QrFavorecidos->setIndexName(QString());
        DBGrid1->setTitleStyle(position, Qt::black, false);
        return;
    }
    aplicarOrdem();
    DBGrid1->setTitleStyle(position, OrdemGrid == QLatin1String("ASC") ? kAzul : kVermelho, true);
}

void TFrmPesqOPFavorecidos::mostrarEndereco()
{
    // The boxes are filled only when the dataset is open and has a current row; otherwise they are
    // emptied.
    const bool linha = QrFavorecidos->isOpen() && QrFavorecidos->currentRow() >= 0;
    const auto texto = [&](const char *campo) {
        return linha ? QrFavorecidos->fieldValue(QLatin1String(campo)).toString() : QString();
    };
    EditEndereco->setText(texto("ENDERECO"));
    EditBairro->setText(texto("BAIRRO"));
    EditCidade->setText(texto("CIDADE"));
}

void TFrmPesqOPFavorecidos::Escolher()
{
    if (!QrFavorecidos->isOpen() || QrFavorecidos->currentRow() < 0)
        return;
    const auto v = [&](const char *campo) {
        return QrFavorecidos->fieldValue(QLatin1String(campo));
    };
    // A row with a blank FAVORECIDO is not chosen and the dialog stays open.
    if (v("FAVORECIDO").toString().trimmed().isEmpty())
        return;
    Favorecido.favorecido = v("FAVORECIDO").toString();
    Favorecido.cpfcnpj = v("CPFCNPJFAVORECIDO").toString();
    Favorecido.conta = v("CONTA").toString();
    Favorecido.agencia = v("AGENCIA").toString();
    Favorecido.banco = v("BANCO").toString();
    Favorecido.endereco = v("ENDERECO").toString();
    Favorecido.cidade = v("CIDADE").toString();
    Favorecido.bairro = v("BAIRRO").toString();
    Favorecido.remetente = v("REMETENTE").toString();
    Favorecido.documento = v("DOCUMENTO").toString();
    Favorecido.tipoPagamento = v("TIPOPAGAMENTO").toInt();
    Favorecido.pixTipo = v("PIXTIPO").toInt();
    Favorecido.pixChave = v("PIXCHAVE").toString();
    // Set only here, just before accept, so the caller reads Favorecido only when a row was really
    // chosen.
    Escolhido = true;
    accept();
}

void TFrmPesqOPFavorecidos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The search on the initial text runs on the first show only, not when the dialog is shown
    // again.
    if (m_mostrado)
        return;
    m_mostrado = true;
    EditPesquisa->setText(m_textoInicial);
    EditPesquisa->setFocus();
    // Focus moves to the grid only when the initial search found rows; otherwise it stays in the
    // box for new text.
    if (!m_textoInicial.isEmpty() && PesquisaFavorecidos(m_textoInicial))
        DBGrid1->setFocus();
}

bool TFrmPesqOPFavorecidos::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled here; other events go on to QDialog.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int tecla = static_cast<QKeyEvent *>(event)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (watched == EditPesquisa) {
        if (enter) {
            // Enter is consumed even with an empty box, so it never reaches the dialog itself.
            if (!EditPesquisa->text().isEmpty() && PesquisaFavorecidos(EditPesquisa->text()))
                DBGrid1->setFocus();
            return true;
        }
        // Down enters the grid only when there are rows to move through.
        if (tecla == Qt::Key_Down && QrFavorecidos->isOpen() && !QrFavorecidos->isEmpty()) {
            DBGrid1->setFocus();
            return true;
        }
        // Esc in the box closes the dialog rejected; in the grid it only returns to the box.
        if (tecla == Qt::Key_Escape) {
            reject();
            return true;
        }
    } else if (watched == DBGrid1) {
        // Enter in the grid chooses the current row, as a double click does.
        if (enter) {
            Escolher();
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            EditPesquisa->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// done runs on both accept and reject, so the layout and sort are saved on every close.
void TFrmPesqOPFavorecidos::done(int result)
{
    try {
        // A failure to save is shown as a warning, and the dialog still closes.
        SalvaColunasGrid(DBGrid1, kArquivoGrid);
        gravarOrdem(kSecao);
    } catch (const std::exception &e) {
        // The search closes anyway; the settings stay as they were.
        Aviso(QString::fromUtf8(e.what()), QStringLiteral("Erro"));
    }
    QDialog::done(result);
}
