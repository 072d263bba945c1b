/*
 * Companies registry form on TFCadastroPadrao. The constructor points the base at EMPRESA and its
 * columns, lays out edits bound through Campos beside a logo panel, adds search-menu entries, and
 * redraws the logo whenever the current record changes. Validation, the new code, the CNPJ
 * clean-up and the change stamp come from overrides of the base hooks. When CodEmpresaCompletar is
 * set, the form is restricted to that company and opens it for editing or inclusion. In that mode,
 * saving or cancelling sets Tag and closes the form, and CompletarEmpresa runs it inside a modal
 * dialog and reads Tag afterwards.
 */
#include "registries/uempresa.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/uimagem.h"
#include "data/usequencia.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "platform/env/environment.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/fieldbinder.h"
#include "platform/widgets/screenfit.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const QString kAtencao = QStringLiteral("Atenção");
}

TFempresa::TFempresa(QWidget *parent) : TFCadastroPadrao(parent)
{
    setObjectName(QStringLiteral("Fempresa"));
    setWindowTitle(QStringLiteral("Cadastro de Empresas"));
    Tabela.tabela = QStringLiteral("EMPRESA");
    Tabela.campoCodigo = QStringLiteral("CODEMPRESA");
    Tabela.chaveEmpresa = false;
    Tabela.select = QStringLiteral("select * from empresa");
    Tabela.colunas = {"CODEMPRESA", "FANTASIA",    "RAZAO",
                      "CNPJ",       "IE",          "ENDERECO",
                      "NUMERO",     "BAIRRO",      "CIDADE",
                      "UF",         "CEP",         "FONE1",
                      "FONE2",      "FONE3",       "FONE4",
                      "EMAIL",      "RESPONSAVEL", "USB",
                      "LOGO",       "ESLOGAN",     "DATA_ULTIMAALTERACAO"};
    Tabela.tabelaAuditoria = QStringLiteral("EMPRESA");
    Tabela.campoFocoEdicao = QStringLiteral("FANTASIA");
    Tabela.campoFocoInclusao = QStringLiteral("FANTASIA");
    m_avisarExclusaoInserindo = false;
    CriarCampos();
    lblPesquisa->setText(QStringLiteral("F-3 Conteúdo Pesquisado:"));
    balterar2->setObjectName(QStringLiteral("balterar"));
    DBGrid1->addColumn(QStringLiteral("CODEMPRESA"), QStringLiteral("Código"), 70);
    DBGrid1->addColumn(QStringLiteral("FANTASIA"), QStringLiteral("Fantasia"), 300);
    DBGrid1->addColumn(QStringLiteral("RAZAO"), QStringLiteral("Razão"), 300);
    buildFields();
    buildSearchExtras();
    // Each change of the current record redraws the picture from that record's LOGO value, so
    // browsing rows never leaves the previous company's logo in the frame.
    connect(Registro, &RecordBuffer::recordChanged, this, &TFempresa::mostrarLogo);
}

void TFempresa::buildSearchExtras()
{
    auto *titulo = new QLabel(QStringLiteral("F4 - Foco nos itens"), tab_pesq);
    titulo->setObjectName(QStringLiteral("lblFocoItens"));
    // The search tab's layout must be a QVBoxLayout that contains DBGrid1; the label is inserted
    // at the grid's index, which puts it just above the grid.
    auto *pesquisa = qobject_cast<QVBoxLayout *>(tab_pesq->layout());
    pesquisa->insertWidget(pesquisa->indexOf(DBGrid1), titulo);

    // The search menu names its keys; "Foco nos itens" has none of its own.
    const QList<QAction *> itens = Popup_pesq->actions();
    const QStringList textos = {QStringLiteral("F3 - Incluir"), QStringLiteral("F4 - Alterar"),
                                QStringLiteral("F7 - Sair")};
    // Only the first three existing actions are relabelled, and the loop stops at whichever list
    // is shorter.
    for (int i = 0; i < itens.size() && i < textos.size(); ++i)
        itens[i]->setText(textos[i]);
    auto *foco = new QAction(QStringLiteral("F5 - Foco nos itens"), Popup_pesq);
    foco->setObjectName(QStringLiteral("FocoItens"));
    // itens.value(2) is the third existing action when there is one, so the new entry lands just
    // before it. With fewer actions value() gives null, and insertAction then appends the entry at
    // the end.
    Popup_pesq->insertAction(itens.value(2), foco);
    connect(foco, &QAction::triggered, this, [this] {
        // Focus moves to the grid only when the dataset is open and has rows to walk.
        if (Dataset->isOpen() && Dataset->recordCount() > 0)
            DBGrid1->setFocus();
    });
}

QLineEdit *TFempresa::edit(const QString &campo) const
{
    // Null when the field has no bound widget or that widget is not a QLineEdit; validar relies on
    // FANTASIA being bound to one.
    return qobject_cast<QLineEdit *>(Campos->widget(campo));
}

void TFempresa::buildFields()
{
    auto *g = new QGridLayout(areaCampos());
    // Each edit is named "ed" plus its column, e.g. "edFANTASIA", and bound to that column through
    // Campos.
    const auto novo = [this](const QString &campo) {
        auto *e = new QLineEdit(areaCampos());
        e->setObjectName(QStringLiteral("ed") + campo);
        Campos->bind(e, campo);
        return e;
    };
    QLineEdit *codigo = novo(QStringLiteral("CODEMPRESA"));
    // The code is never typed: it is read-only and out of the focus chain, so Enter and Tab skip
    // it.
    codigo->setReadOnly(true);
    codigo->setFocusPolicy(Qt::NoFocus);
    DBEditCnpj = novo(QStringLiteral("CNPJ"));
    // Three fields a row, in the order Enter walks them, and the logo beside them: the page
    // keeps to the height of a small screen.
    const QList<QPair<QString, QWidget *>> campos = {
        {QStringLiteral("Código"), codigo},
        {QStringLiteral("Fantasia"), novo(QStringLiteral("FANTASIA"))},
        {QStringLiteral("Razão Social"), novo(QStringLiteral("RAZAO"))},
        {QStringLiteral("CNPJ"), DBEditCnpj},
        {QStringLiteral("I.E"), novo(QStringLiteral("IE"))},
        {QStringLiteral("Endereço"), novo(QStringLiteral("ENDERECO"))},
        {QStringLiteral("Numero"), novo(QStringLiteral("NUMERO"))},
        {QStringLiteral("Bairro"), novo(QStringLiteral("BAIRRO"))},
        {QStringLiteral("Cidade"), novo(QStringLiteral("CIDADE"))},
        {QStringLiteral("UF"), novo(QStringLiteral("UF"))},
        {QStringLiteral("CEP"), novo(QStringLiteral("CEP"))},
        {QStringLiteral("Telefone1"), novo(QStringLiteral("FONE1"))},
        {QStringLiteral("Telefone2"), novo(QStringLiteral("FONE2"))},
        {QStringLiteral("Telefone3"), novo(QStringLiteral("FONE3"))},
        {QStringLiteral("Telefone4"), novo(QStringLiteral("FONE4"))},
        {QStringLiteral("E-mail"), novo(QStringLiteral("EMAIL"))},
        {QStringLiteral("Responsavel"), novo(QStringLiteral("RESPONSAVEL"))},
        {QStringLiteral("Frequencia"), novo(QStringLiteral("USB"))},
    };
    // With 18 fields and 3 per row, field i goes to row i/3 and column i%3. For example CNPJ (i=3)
    // lands at row 1, column 0. linhas rounds up: (18+2)/3 = 6 rows.
    const int porLinha = 3;
    for (int i = 0; i < campos.size(); ++i)
        g->addWidget(rotulado(campos[i].first, campos[i].second), i / porLinha, i % porLinha);
    const int linhas = int(campos.size() + porLinha - 1) / porLinha;

    foto = new QLabel(areaCampos());
    foto->setObjectName(QStringLiteral("foto"));
    // The frame has a fixed size; mostrarLogo scales each picture into its contents area, so large
    // images never grow the page.
    foto->setFixedSize(220, 160);
    foto->setFrameShape(QFrame::StyledPanel);
    foto->setAlignment(Qt::AlignCenter);
    BitBtn2 = new QPushButton(QStringLiteral("Carregar"), areaCampos());
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("Limpar"), areaCampos());
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    auto *logo = new QVBoxLayout;
    logo->addWidget(new QLabel(QStringLiteral("Logo Marca"), areaCampos()));
    logo->addWidget(foto);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BitBtn2);
    botoes->addWidget(BitBtn3);
    logo->addLayout(botoes);
    logo->addStretch(1);
    // The logo column sits at column 3 and spans all 6 field rows. The stretch on row 6 takes
    // spare height, and the three field columns share spare width equally while the logo column
    // keeps its natural width.
    g->addLayout(logo, 0, porLinha, linhas, 1);
    g->setRowStretch(linhas, 1);
    for (int c = 0; c < porLinha; ++c)
        g->setColumnStretch(c, 1);
    connect(BitBtn2, &QPushButton::clicked, this, &TFempresa::CarregarLogo);
    connect(BitBtn3, &QPushButton::clicked, this, &TFempresa::LimparLogo);
}

void TFempresa::mostrarLogo()
{
    // Cleared first so that a record without a logo, or one that fails to load, shows an empty
    // frame.
    foto->clear();
    const QVariant logo = Registro->value(QStringLiteral("LOGO"));
    // A null value and an empty byte array both mean no logo.
    if (logo.isNull() || logo.toByteArray().isEmpty())
        return;
    try {
        CarregaImagemBlob(logo, foto);
    } catch (const std::exception &) {
        foto->clear(); // a damaged picture shows nothing rather than stopping the form
        return;
    }
    // Fitted into the frame without stretching the mark.
    const QPixmap figura = foto->pixmap();
    if (!figura.isNull())
        foto->setPixmap(figura.scaled(foto->contentsRect().size(), Qt::KeepAspectRatio,
                                      Qt::SmoothTransformation));
}

void TFempresa::CarregarLogo()
{
    // Only jpg, jpeg and jpe files are listed; a cancelled dialog gives an empty name and nothing
    // changes.
    const QString arquivo = Environment::instance().openFileName(
        this, QString(), QString(),
        QStringLiteral("Somente aquivos listados (*.jpg *.jpeg *.jpe)"));
    if (arquivo.isEmpty())
        return;
    QFile f(arquivo);
    // A file that cannot be opened is ignored without a message.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // The raw file bytes go into LOGO in the record buffer. If decoding them then throws, the
    // frame stays blank but the bytes remain in the record.
    Registro->setValue(QStringLiteral("LOGO"), bytes);
    mostrarLogo();
}

void TFempresa::LimparLogo()
{
    // A null QVariant stores no logo; the frame is cleared here directly.
    Registro->setValue(QStringLiteral("LOGO"), QVariant());
    foto->clear();
}

void TFempresa::aoMostrar()
{
    // In normal use the table filter is left as the base set it.
    if (CodEmpresaCompletar.isEmpty())
        return;
    // Restricts the form's query to the company being completed, so depoisMostrar sees only that
    // company's rows.
    Tabela.where = QStringLiteral("where codempresa = :codempresa");
    Tabela.parametros = {{QStringLiteral(":codempresa"), CodEmpresaCompletar}};
}

void TFempresa::depoisMostrar()
{
    if (CodEmpresaCompletar.isEmpty())
        return;
    // An existing row is opened for editing; with no row a new one is included, and codigoNovo
    // gives it CodEmpresaCompletar as its code.
    if (Dataset->recordCount() > 0)
        AlterarPesquisa();
    else
        IncluirPesquisa();
}

QString CompletarEmpresa(const QString &codEmpresa, QWidget *parent)
{
    // The dialog lives on the stack and owns the form, so both are destroyed on return; Tag and
    // the CNPJ are read before that.
    QDialog janela(parent);
    janela.setWindowTitle(QStringLiteral("Cadastro de Empresas"));
    auto *layout = new QVBoxLayout(&janela);
    auto *form = new TFempresa(&janela);
    form->CodEmpresaCompletar = codEmpresa;
    layout->addWidget(form);
    ScreenFit::fixToContents(&janela, QSize(900, 0));
    // The form closes itself after Gravar or Cancelar; the window goes with it.
    QObject::connect(form, &TFCadastroPadrao::fechado, &janela, &QDialog::accept);
    Environment::instance().execDialog(&janela);
    // Only depoisGravar sets Tag to 1. Closing the window any other way leaves it at 0, and the
    // answer is then an empty string.
    return form->Tag == 1 ? SomenteDigitos(form->DBEditCnpj->text()) : QString();
}

void TFempresa::filtrarPesquisa(const QString &texto)
{
    // Empty text or a closed dataset leaves the current row alone. Otherwise the same text is
    // looked up in FANTASIA and RAZAO, ignoring letter case and using partial-key matching.
    if (EstaVazio(texto) || !Dataset->isOpen())
        return;
    Dataset->locate(QStringLiteral("FANTASIA;RAZAO"), {texto, texto},
                    MemoryDataset::CaseInsensitive | MemoryDataset::PartialKey);
}

void TFempresa::depoisInserir()
{
    // A new record starts with an empty logo frame.
    foto->clear();
}

bool TFempresa::validar()
{
    // Only FANTASIA and then CNPJ are required. The first empty one is reported and focused, and
    // false stops the save.
    if (EstaVazio(edit(QStringLiteral("FANTASIA"))->text())) {
        Aviso(QStringLiteral("Fantasia e um campo obrigatório"), kAtencao);
        edit(QStringLiteral("FANTASIA"))->setFocus();
        return false;
    }
    if (EstaVazio(DBEditCnpj->text())) {
        Aviso(QStringLiteral("CNPJ e um campo obrigatório"), kAtencao);
        DBEditCnpj->setFocus();
        return false;
    }
    return true;
}

QString TFempresa::codigoNovo()
{
    // Completing the company at start-up keeps the code the system already runs under.
    if (!EstaVazio(CodEmpresaCompletar))
        return CodEmpresaCompletar;
    // Otherwise the next code is taken from the EMPRESA sequence.
    return ProximoCodigo(QStringLiteral("EMPRESA"));
}

void TFempresa::antesGravar()
{
    // Tax numbers are kept as digits, whatever punctuation was typed.
    const QString cnpj = Registro->value(QStringLiteral("CNPJ")).toString();
    // The value is written back only when removing punctuation actually changed it.
    if (RemovePontuacaoDocumento(cnpj) != cnpj)
        Registro->setValue(QStringLiteral("CNPJ"), RemovePontuacaoDocumento(cnpj));
    // The last-change stamp is the posting date when it is valid, otherwise the system date,
    // always at 00:00.
    Registro->setValue(
        QStringLiteral("DATA_ULTIMAALTERACAO"),
        QDateTime(DataLancamento.isValid() ? DataLancamento : DataSistema, QTime(0, 0)));
}

void TFempresa::depoisGravar()
{
    if (!EstaVazio(CodEmpresaCompletar)) {
        // Only in completion mode; a normal save leaves the form open.
        Tag = 1;
        close();
    }
}

void TFempresa::depoisCancelar()
{
    if (!EstaVazio(CodEmpresaCompletar)) {
        // Tag 0 makes CompletarEmpresa answer empty.
        Tag = 0;
        close();
    }
}

bool TFempresa::temLancamentos(const QString &codigo)
{
    // The company counts as used when an entry matches its code in codempresa.
    return existeLancamento(QStringLiteral("codempresa = ?"), {codigo});
}
