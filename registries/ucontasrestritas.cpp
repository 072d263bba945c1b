/*
 * Lists the company's users on the left and, for the user under the cursor, the accounts hidden
 * from them on the right. A change of the current row in qrUsuario reloads qrContas through
 * CarregarContas. The lookup frame searches only people not yet hidden from that user, with SQL
 * built by MontarSql. A pick calls Selecionar, which inserts the link and reloads. The Excluir
 * context item deletes the selected link. Data is first loaded when the dialog is shown, not in
 * the constructor.
 */
#include "registries/ucontasrestritas.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/gridtools.h"
#include "platform/widgets/screenfit.h"
#include "registries/ufrmpadraolookup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace
{
// Shared setup of both grids: bound to the given dataset, title clicks sort ascending and
// descending, and GridTools features enabled.
DataGrid *grade(const QString &nome, MemoryDataset *dados, QWidget *parent)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(nome);
    g->setDataset(dados);
    g->setTitleSort(DataGrid::TitleSort::AscDesc);
    GridTools::enable(g);
    return g;
}
} // namespace

TFContasrestritas::TFContasrestritas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FContasrestritas"));
    setWindowTitle(QStringLiteral("Contas Restritas"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    qrUsuario = new MemoryDataset(this);
    qrUsuario->setObjectName(QStringLiteral("qrUsuario"));
    qrContas = new MemoryDataset(this);
    qrContas->setObjectName(QStringLiteral("qrContas"));
    buildLayout();
    ScreenFit::fixToContents(this, QSize(730, 573));

    // The data module and its connection must already exist when this dialog is constructed.
    frmpadraolookup1->setConexao(DM->Con);
    frmpadraolookup1->Tabela = QStringLiteral("pessoas");
    frmpadraolookup1->CampoCodigo = QStringLiteral("codpessoa");
    frmpadraolookup1->CampoDescricao = QStringLiteral("conta");
    // The lookup calls this hook to get its query; the parameters are refreshed each time, so they
    // follow the user currently under the cursor.
    frmpadraolookup1->OnMontaSQL = [this](QStringList &sql) { MontarSql(sql); };
    frmpadraolookup1->OnSelecionar = [this](const QString &codigo, MemoryDataset *) {
        Selecionar(codigo);
    };
    frmpadraolookup1->OnConfigurarGrade = [](DataGrid *g) {
        g->clearColumns();
        g->addColumn(QStringLiteral("codpessoa"), QStringLiteral("Código"), 50);
        g->addColumn(QStringLiteral("conta"), QStringLiteral("Descrição"), 280);
    };

    // Every move in the user grid reloads the hidden accounts for the new user.
    connect(qrUsuario, &MemoryDataset::currentRowChanged, this, [this] { CarregarContas(); });
    connect(edtFiltro, &QLineEdit::textChanged, this, &TFContasrestritas::edtFiltroChange);
    connect(MenuItem1, &QAction::triggered, this, &TFContasrestritas::MenuItem1Click);
}

void TFContasrestritas::buildLayout()
{
    edtFiltro = new QLineEdit(this);
    edtFiltro->setObjectName(QStringLiteral("edtFiltro"));
    // Upper-case input.
    connect(edtFiltro, &QLineEdit::textEdited, this, [this](const QString &texto) {
        // Already upper-case text is left alone, so ordinary typing does not reset the text and
        // cursor on every key.
        if (texto == texto.toUpper())
            return;
        const int cursor = edtFiltro->cursorPosition();
        edtFiltro->setText(texto.toUpper());
        // setText moves the cursor to the end, so the earlier position is restored to allow
        // editing in the middle.
        edtFiltro->setCursorPosition(cursor);
    });
    auto *rotuloFiltro = new QLabel(QStringLiteral("Buscar Usuário"), this);
    rotuloFiltro->setBuddy(edtFiltro);
    RxDBGrid1 = grade(QStringLiteral("RxDBGrid1"), qrUsuario, this);
    RxDBGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 230);

    frmpadraolookup1 = new Tfrmpadraolookup(this);
    frmpadraolookup1->setObjectName(QStringLiteral("frmpadraolookup1"));
    frmpadraolookup1->lblDescricao->setText(QStringLiteral("Buscar Conta"));
    RxDBGrid2 = grade(QStringLiteral("RxDBGrid2"), qrContas, this);
    RxDBGrid2->addColumn(QStringLiteral("CODPESSOA"), QStringLiteral("Código"), 60);
    RxDBGrid2->addColumn(QStringLiteral("CONTA"), QStringLiteral("Conta"), 250);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = PopupMenu1->addAction(QStringLiteral("Excluir"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    RxDBGrid2->setContextMenu(PopupMenu1);

    auto *esquerda = new QVBoxLayout;
    esquerda->addWidget(rotuloFiltro);
    esquerda->addWidget(edtFiltro);
    esquerda->addWidget(RxDBGrid1, 1);
    auto *direita = new QVBoxLayout;
    direita->addWidget(frmpadraolookup1);
    direita->addWidget(RxDBGrid2, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(esquerda, 2);
    layout->addLayout(direita, 3);

    // Enter in the lookup searches what was typed; Enter elsewhere moves on.
    auto *navegacao = new EnterNavigation(this);
    // Example: empty text, or text equal to TextoEscolha(), lets Enter move on. Any other text
    // runs a search and keeps focus in the field.
    navegacao->onEnter(frmpadraolookup1->edtDescricao, [this] {
        const QString texto = frmpadraolookup1->edtDescricao->text();
        if (texto.isEmpty() || texto == frmpadraolookup1->TextoEscolha())
            return EnterNavigation::Next;
        frmpadraolookup1->Pesquisa(texto);
        return EnterNavigation::Stay;
    });
}

void TFContasrestritas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show; the flag limits loading and the focus change to the first one.
    if (m_aberto)
        return;
    m_aberto = true;
    AbrirUsuarios();
    edtFiltro->setFocus();
}

void TFContasrestritas::AbrirUsuarios()
{
    qrUsuario->close();
    // coalesce turns a null ativo into '', so users with no ativo value are listed. Without it the
    // comparison with 'E' would be unknown and those rows dropped.
    if (!qrUsuario->open(DM->Con,
                         QStringLiteral("select * from usuario where codempresa = :codempresa "
                                        "and coalesce(ativo, '') <> :ativo order by usuario"),
                         {{QStringLiteral(":codempresa"), CodEmpresa},
                          {QStringLiteral(":ativo"), QStringLiteral("E")}}))
        throw DatabaseError(qrUsuario->lastError());
    // Row 0 is made current and the accounts are loaded for it. With no users, usuarioAtual() is
    // empty.
    qrUsuario->fetchAll();
    qrUsuario->setCurrentRow(0);
    CarregarContas();
}

QString TFContasrestritas::usuarioAtual() const
{
    const int linha = qrUsuario->currentRow();
    // A closed dataset or a row out of range yields an empty code, which Selecionar treats as no
    // user.
    if (!qrUsuario->isOpen() || linha < 0 || linha >= qrUsuario->rowCount())
        return {};
    return qrUsuario->value(linha, QStringLiteral("CODUSUARIO")).toString();
}

void TFContasrestritas::CarregarContas()
{
    qrContas->close();
    // conta is razao, or nome when razao is empty or null. The left join keeps links whose person
    // row is missing, with a null conta.
    if (!qrContas->open(DM->Con,
                        QStringLiteral("select a.*,\n"
                                       "case when ((razao = '') or\n"
                                       "(razao is null))  then nome\n"
                                       "else razao end as conta\n"
                                       "from PESSOABLOQUSUARIO a\n"
                                       "left outer join pessoas b on\n"
                                       "(a.codempresa = b.codempresa\n"
                                       "and a.codpessoa = b.codpessoa)\n"
                                       "where a.codempresa = :codempresa\n"
                                       "and a.codusuario = :codusuario"),
                        {{QStringLiteral(":codempresa"), CodEmpresa},
                         {QStringLiteral(":codusuario"), usuarioAtual()}}))
        throw DatabaseError(qrContas->lastError());
    qrContas->fetchAll();
}

void TFContasrestritas::MontarSql(QStringList &sql)
{
    // NOT EXISTS rather than NOT IN: a row without a person would hide every account.
    sql = QStringList{
        QStringLiteral("select * from"),
        QStringLiteral("("),
        QStringLiteral("select codpessoa,"),
        QStringLiteral("case when ((razao = '' ) or (razao is null))  then nome"),
        QStringLiteral("else razao end as conta"),
        QStringLiteral("from pessoas p"),
        QStringLiteral("where not exists (select 1 from PESSOABLOQUSUARIO b"),
        QStringLiteral("where b.codpessoa = p.codpessoa"),
        QStringLiteral("and b.codempresa = :BLOQEMPRESA"),
        QStringLiteral("and b.codusuario = :BLOQUSUARIO)"),
        QStringLiteral("and ((nome <> '') or (razao <> ''))"),
        QStringLiteral(")"),
    };
    // Set together with the SQL, because the query names both parameters.
    frmpadraolookup1->ParametrosSQL = {{QStringLiteral(":BLOQEMPRESA"), CodEmpresa},
                                       {QStringLiteral(":BLOQUSUARIO"), usuarioAtual()}};
}

void TFContasrestritas::Selecionar(const QString &codPessoa)
{
    const QString usuario = usuarioAtual();
    // Nothing is written without a chosen account and a current user.
    if (codPessoa.trimmed().isEmpty() || usuario.isEmpty())
        return;
    try {
        // The select from the one-row system table inserts exactly one row when the link is absent
        // and none when it exists, so repeating a pick is harmless.
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into PESSOABLOQUSUARIO (CODEMPRESA, CODPESSOA, "
                                   "CODUSUARIO) select ?, ?, ? from RDB$DATABASE "
                                   "where not exists (select 1 from PESSOABLOQUSUARIO "
                                   "where CODEMPRESA = ? and CODPESSOA = ? and CODUSUARIO = ?)"),
                    {CodEmpresa, codPessoa, usuario, CodEmpresa, codPessoa, usuario});
    } catch (const DatabaseError &e) {
        // Another workstation hid it in the meantime: the unique index kept one row.
        if (e.sqlCode() != -803)
            throw;
    }
    // Reached on success or on the duplicate case. Any other database error leaves before the
    // reload, and the lookup keeps its text.
    CarregarContas();
    frmpadraolookup1->edtDescricao->clear();
    // Clearing both text and code readies the lookup for the next account.
    frmpadraolookup1->Codigo.clear();
}

void TFContasrestritas::MenuItem1Click()
{
    const int linha = qrContas->currentRow();
    if (!qrContas->isOpen() || linha < 0 || linha >= qrContas->rowCount())
        return;
    // The link's own key comes from a.* in CarregarContas; an empty key means there is nothing to
    // delete.
    const QString chave =
        qrContas->value(linha, QStringLiteral("CODPESSOABLOQUSUARIO")).toString();
    if (chave.isEmpty())
        return;
    ExecutarSql(DM->Con,
                QStringLiteral("delete from PESSOABLOQUSUARIO where CODPESSOABLOQUSUARIO = ?"),
                {chave});
    CarregarContas();
}

void TFContasrestritas::edtFiltroChange(const QString &texto)
{
    // Clearing the filter leaves the cursor where it is.
    if (texto.isEmpty() || !qrUsuario->isOpen())
        return;
    // Moves the cursor to a user matching the typed text, case-insensitively and as a partial key;
    // the row change then reloads the accounts.
    qrUsuario->locate(QStringLiteral("USUARIO"), {texto},
                      MemoryDataset::CaseInsensitive | MemoryDataset::PartialKey);
}
