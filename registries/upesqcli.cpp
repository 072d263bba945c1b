/*
 * Implements the resident person picker. buscacliente loads the persons of the stored type into
 * Tpessoas in memory, the grid shows them, and typing in EditCliente moves the current row by
 * locating on the chosen field. The event filter routes Enter, Esc, Down and typed keys between
 * the combo, the edit and the grid. Accepting copies the current row into the PesqCli globals and
 * sets Confirmou. The field choice is read from ConfLocais.ini on each show and written back on
 * each close.
 */
#include "registries/upesqcli.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/datagrid.h"
#include "registries/upesqcliregras.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const QString SecaoIni = QStringLiteral("Pesqcli");
const QString ArquivoIni = QStringLiteral("ConfLocais.ini");

} // namespace

TFPesqCli::TFPesqCli(QWidget *parent)
    : QDialog(parent), Tpessoas(new MemoryDataset(this)), cbcampo(new QComboBox(this)),
      EditCliente(new QLineEdit(this)), btpesquisar(new QPushButton(QStringLiteral("Pesquisar"), this)),
      btaceitar(new QPushButton(QStringLiteral("Aceitar"), this)), GRID_PESSOAS(new DataGrid(this))
{
    setObjectName(QStringLiteral("FPesqCli"));
    setWindowTitle(QStringLiteral("Pesquisa de Pessoas/Despesas"));
    Tpessoas->setObjectName(QStringLiteral("Tpessoas"));
    cbcampo->setObjectName(QStringLiteral("cbcampo"));
    cbcampo->addItems({QStringLiteral("Nome Fantasia"), QStringLiteral("Código"),
                       QStringLiteral("CPF_CNPJ")});
    EditCliente->setObjectName(QStringLiteral("EditCliente"));
    btpesquisar->setObjectName(QStringLiteral("btpesquisar"));
    btpesquisar->setAutoDefault(false);
    btaceitar->setObjectName(QStringLiteral("btaceitar"));
    btaceitar->setAutoDefault(false);
    GRID_PESSOAS->setObjectName(QStringLiteral("GRID_PESSOAS"));
    GRID_PESSOAS->addColumn(QStringLiteral("CODPESSOA"), QStringLiteral("Código"), 80, 1);
    GRID_PESSOAS->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"), 420);
    GRID_PESSOAS->addColumn(QStringLiteral("FISICA_JURIDICA"), QStringLiteral("Pessoa"), 90);
    GRID_PESSOAS->setDataset(Tpessoas);
    buildLayout();

    // textEdited fires only on user typing, and setText does not emit it, so upper-casing does not
    // loop. The cursor is saved because setText moves it to the end.
    connect(EditCliente, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const int cursor = EditCliente->cursorPosition();
        EditCliente->setText(texto.toUpper());
        EditCliente->setCursorPosition(cursor);
    });
    connect(EditCliente, &QLineEdit::textChanged, this, &TFPesqCli::EditClienteChange);
    connect(cbcampo, &QComboBox::currentIndexChanged, this, &TFPesqCli::cbcampoChange);
    connect(btpesquisar, &QPushButton::clicked, this, &TFPesqCli::buscacliente);
    connect(btaceitar, &QPushButton::clicked, this, &TFPesqCli::btaceitarClick);
    connect(GRID_PESSOAS, &QAbstractItemView::doubleClicked, this, &TFPesqCli::btaceitarClick);
    for (QWidget *w : {static_cast<QWidget *>(cbcampo), static_cast<QWidget *>(EditCliente),
                       static_cast<QWidget *>(GRID_PESSOAS)})
        w->installEventFilter(this);
}

void TFPesqCli::buildLayout()
{
    auto *filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Pesquisar por:"), this));
    filtro->addWidget(cbcampo);
    filtro->addWidget(EditCliente, 1);
    filtro->addWidget(btpesquisar);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btaceitar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtro);
    layout->addWidget(GRID_PESSOAS, 1);
    layout->addLayout(botoes);
    resize(680, 460);
}

void TFPesqCli::SetTipoPessoa(const QString &tipo)
{
    if (tipo != TipoPessoa)
        TipoPessoa = tipo;
}

void TFPesqCli::buscacliente()
{
    // Only type "O" reads the CONTA_REMESSSA_OURO list from the cached parameters; other types
    // pass an empty list.
    QList<int> remessa;
    if (TipoPessoa == QLatin1String("O")) {
        const QString nome = QStringLiteral("CONTA_REMESSSA_OURO");
        remessa = ListaCodigos(DM->qrParametros.asString(nome), nome);
    }
    const int campo = cbcampo->currentIndex();
    const CondicaoSql consulta = ConsultaPesquisaPessoas(TipoPessoa, remessa, campo, CodEmpresa);
    Tpessoas->close();
    // Clears the previous ordering before reopening; only the code choice (index 1) sets one again
    // below.
    Tpessoas->setIndexFieldNames(QString());
    if (!Tpessoas->open(DM->Con, consulta.texto, consulta.parametros))
        throw DatabaseError(Tpessoas->lastError(), 0);
    // Everything in memory: the resident form holds no cursor on the connection.
    Tpessoas->fetchAll();
    // Codes are texts: as numbers, 9 comes before 10.
    if (campo == 1)
        Tpessoas->setIndexFieldNames(QStringLiteral("CODPESSOA"));
    if (!Tpessoas->isEmpty())
        Tpessoas->setCurrentRow(0);
    EditCliente->clear();
}

void TFPesqCli::btaceitarClick()
{
    if (!temLinhas()) {
        Confirmou = false;
        return;
    }
    PesqCliTipo = Tpessoas->fieldValue(QStringLiteral("TIPO")).toString();
    PesqCliCodigo = Tpessoas->fieldValue(QStringLiteral("CODPESSOA")).toString();
    PesqCliNome = Tpessoas->fieldValue(QStringLiteral("NOME")).toString();
    PesqCliCpfCnpj = Tpessoas->fieldValue(QStringLiteral("CPF_CNPJ")).toString();
    // Keeps at most 12 characters of the company code.
    PesqCodEmpresa = Tpessoas->fieldValue(QStringLiteral("CODEMPRESA")).toString().left(12);
    Confirmou = true;
    accept();
}

bool TFPesqCli::temLinhas()
{
    return Tpessoas->isOpen() && !Tpessoas->isEmpty();
}

void TFPesqCli::EditClienteChange()
{
    const QString texto = EditCliente->text();
    if (EstaVazio(texto) || !temLinhas())
        return;
    // When no choice is shown yet, index 0 is set with signals blocked, so cbcampoChange does not
    // start a new search.
    if (cbcampo->currentIndex() < 0) {
        const QSignalBlocker semBusca(cbcampo);
        cbcampo->setCurrentIndex(0);
    }
    // A code needs an exact match, CPF_CNPJ a partial one, and the name a partial one in any
    // letter case.
    switch (cbcampo->currentIndex()) {
    case 1:
        Tpessoas->locate(QStringLiteral("CODPESSOA"), {texto});
        break;
    case 2:
        Tpessoas->locate(QStringLiteral("CPF_CNPJ"), {texto}, MemoryDataset::PartialKey);
        break;
    default:
        Tpessoas->locate(QStringLiteral("NOME"), {texto},
                         MemoryDataset::CaseInsensitive | MemoryDataset::PartialKey);
        break;
    }
}

// A new field choice reloads the list, so the code ordering is applied or dropped. With no rows
// there is nothing to reorder.
void TFPesqCli::cbcampoChange()
{
    if (temLinhas())
        buscacliente();
}

void TFPesqCli::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    {
        // Blocked so that restoring the saved choice does not run cbcampoChange. An out-of-range
        // value falls back to 0.
        const QSignalBlocker semBusca(cbcampo);
        const int campo = LeIniInteiro(SecaoIni, ArquivoIni, QStringLiteral("cbcampo"));
        cbcampo->setCurrentIndex(campo >= 0 && campo < cbcampo->count() ? campo : 0);
    }
    EditCliente->setFocus();
    EditCliente->end(false);
}

void TFPesqCli::done(int result)
{
    // Accept, reject and Esc all close through done, so the field choice is saved each time.
    GravaIniInteiro(SecaoIni, ArquivoIni, QStringLiteral("cbcampo"), cbcampo->currentIndex());
    QDialog::done(result);
}

bool TFPesqCli::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == EditCliente) {
        // Entering the search text puts the caret at its end.
        EditCliente->deselect();
        EditCliente->end(false);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    const bool esc = tecla->key() == Qt::Key_Escape;
    // Down from the combo or the edit jumps to the grid when it has rows. Without rows it returns
    // false, so the widget handles the key itself.
    if (tecla->key() == Qt::Key_Down && watched != GRID_PESSOAS) {
        if (!temLinhas())
            return false;
        GRID_PESSOAS->setFocus();
        return true;
    }
    if (watched == EditCliente) {
        // Enter is consumed even when there are no rows, so it never reaches a dialog button.
        if (enter) {
            if (temLinhas())
                GRID_PESSOAS->setFocus();
            return true;
        }
        if (esc) {
            Confirmou = false;
            reject();
            return true;
        }
    } else if (watched == cbcampo) {
        if (enter || esc) {
            EditCliente->setFocus();
            return true;
        }
    } else if (watched == GRID_PESSOAS) {
        if (enter) {
            btaceitarClick();
            return true;
        }
        if (esc) {
            EditCliente->setFocus();
            return true;
        }
        const QString texto = tecla->text();
        // Only printable text starts a search; arrows and other keys go on to the grid.
        if (!texto.isEmpty() && texto.at(0).isPrint()) {
            // Typing on the list starts a new search text.
            EditCliente->setFocus();
            EditCliente->setText(texto.toUpper());
            EditCliente->end(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool PesquisarPessoa(const QString &tipo)
{
    if (!FPesqCli)
        FPesqCli = new TFPesqCli; // resident: lives until the program ends
    // Reset first, so closing the picker without accepting reports false.
    Confirmou = false;
    FPesqCli->SetTipoPessoa(tipo);
    FPesqCli->Tpessoas->close();
    FPesqCli->buscacliente();
    Environment::instance().execDialog(FPesqCli);
    return Confirmou;
}
