/*
 * Users registry form built on TFCadastroPadrao. It configures the USUARIO table, binds the code,
 * the name and two S/N flags, and leaves the password edit unbound. It shows the user's rights as
 * a tree from the sorted rights tree of the menu model. The rights rows live in m_direitos:
 * ListarMenu loads or clears them when the record changes, double-clicks and the popup flip them
 * in memory, and gravarDependentes writes them during the save. validar hashes a typed password
 * into m_hashSenha, which antesGravar puts in SENHA, or else it keeps the stored value.
 */
#include "registries/uoperador.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usenhas.h"
#include "data/usequencia.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/fieldbinder.h"
#include "registries/usenha.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <utility>

namespace
{
const QString kAtencao = QStringLiteral("Atenção");
const QString kUsuario = QStringLiteral("USUARIO");
} // namespace

// The rights tree is taken from the model once, here. Later reloads reuse m_arvore and only reread
// the rows.
TFOperador::TFOperador(const ModeloMenu &modelo, QWidget *parent)
    : TFCadastroPadrao(parent), m_arvore(OrdenarArvoreDireitos(ArvoreDireitos(modelo)))
{
    setObjectName(QStringLiteral("FOperador"));
    setWindowTitle(QStringLiteral("Usuários"));
    Tabela.tabela = kUsuario;
    Tabela.campoCodigo = QStringLiteral("CODUSUARIO");
    Tabela.select = QStringLiteral("SELECT ATIVO, AUDITORIA, CODEMPRESA, CODUSUARIO, "
                                   "DT_ULTIMO_ACESSO, PRIMEIROACESSO, SENHA, USUARIO FROM USUARIO");
    // COALESCE keeps rows with a NULL ATIVO in the list, since NULL <> 'E' would drop them. Only
    // the 'E' mark written by colunasExclusao is hidden.
    Tabela.where = QStringLiteral("WHERE COALESCE(ATIVO, '') <> :ATIVO");
    Tabela.parametros = {{QStringLiteral(":ATIVO"), QStringLiteral("E")}};
    // The last access and the first-access flag belong to the log-in.
    Tabela.colunas = {QStringLiteral("CODEMPRESA"), QStringLiteral("CODUSUARIO"), kUsuario,
                      QStringLiteral("SENHA"),      QStringLiteral("ATIVO"),
                      QStringLiteral("AUDITORIA")};
    Tabela.tabelaAuditoria = kUsuario;
    Tabela.campoFocoEdicao = kUsuario;
    Tabela.campoFocoInclusao = kUsuario;
    Tabela.campoOrdemInicial = kUsuario;
    m_editarAoAlterar = false; // the record goes into edit with the first change
    CriarCampos();

    DBGrid1->addColumn(QStringLiteral("CODUSUARIO"), QStringLiteral("Código"), 70, 1);
    DBGrid1->addColumn(kUsuario, QStringLiteral("Usuário"), 300);
    buildFields();

    // The password edit shows the record in hand: empty, whatever is stored.
    // An edit beginning reloads the record in hand: the password typed and the toggles stay.
    connect(Registro, &RecordBuffer::beforeEdit, this, [this] { m_iniciandoEdicao = true; });
    connect(Registro, &RecordBuffer::recordChanged, this, [this] {
        if (std::exchange(m_iniciandoEdicao, false))
            return;
        esenha->clear();
        if (Registro->inserting() || !pesquisaVisivel())
            ListarMenu(true);
    });
    // Leaving the search page for the fields page reloads the tree, unless a record is being
    // edited, whose unsaved rights would be lost.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!pesquisaVisivel() && !Registro->editing())
            ListarMenu(true);
    });
    // Typing a password must start the edit itself, because the field is not bound. If edit()
    // refuses, the text is dropped so the field never shows a password that would not be saved.
    connect(esenha, &QLineEdit::textEdited, this, [this] {
        if (!Registro->editing() && !Registro->edit())
            esenha->clear();
    });
    connect(trvacessos, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { trvacessosDblClick(item); });
}

void TFOperador::buildFields()
{
    const auto edit = [this](const QString &nome) {
        auto *e = new QLineEdit(areaCampos());
        e->setObjectName(nome);
        return e;
    };
    // The code is read-only and takes no focus, so it is also absent from the tab order below.
    DBEdit1 = edit(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->setFocusPolicy(Qt::NoFocus);
    DBEdit1->setMaximumWidth(120);
    eusuario = edit(QStringLiteral("eusuario"));
    esenha = edit(QStringLiteral("esenha"));
    AplicarEcoSenha(esenha);
    DBCheckBox1 = new QCheckBox(QStringLiteral("Ativo ?"), areaCampos());
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox2 = new QCheckBox(QStringLiteral("Auditoria ?"), areaCampos());
    DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));

    trvacessos = new QTreeWidget(areaCampos());
    trvacessos->setObjectName(QStringLiteral("trvacessos"));
    trvacessos->setHeaderHidden(true);
    trvacessos->setColumnCount(1);
    trvacessos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvacessos->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupAcessos = new QMenu(this);
    PopupAcessos->setObjectName(QStringLiteral("PopupAcessos"));
    MenuItem1 = PopupAcessos->addAction(QStringLiteral("Liberar tudo"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem2 = PopupAcessos->addAction(QStringLiteral("Bloquear tudo"));
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    connect(MenuItem1, &QAction::triggered, this, &TFOperador::LiberarTudo);
    connect(MenuItem2, &QAction::triggered, this, &TFOperador::BloquearTudo);
    // The position arrives in viewport coordinates, so it is mapped through the viewport to place
    // the popup.
    connect(trvacessos, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupAcessos->popup(trvacessos->viewport()->mapToGlobal(pos));
    });

    auto *campos = new QWidget(areaCampos());
    auto *grade = new QGridLayout(campos);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->addWidget(rotulado(QStringLiteral("Codigo"), DBEdit1), 0, 0);
    grade->addWidget(rotulado(QStringLiteral("Usuário"), eusuario), 1, 0, 1, 2);
    grade->addWidget(rotulado(QStringLiteral("Senha"), esenha), 2, 0, 1, 2);
    auto *marcas = new QHBoxLayout;
    marcas->addWidget(DBCheckBox1);
    marcas->addSpacing(24);
    marcas->addWidget(DBCheckBox2);
    marcas->addStretch(1);
    grade->addLayout(marcas, 3, 0, 1, 2);
    grade->setRowStretch(4, 1);
    campos->setFixedWidth(320);

    auto *linha = new QHBoxLayout(areaCampos());
    linha->addWidget(campos);
    linha->addWidget(trvacessos, 1);

    Campos->bind(DBEdit1, QStringLiteral("CODUSUARIO"));
    Campos->bind(eusuario, kUsuario);
    // Checked maps to "S" and unchecked to "N", matching the values depoisInserir writes.
    Campos->bind(DBCheckBox1, QStringLiteral("ATIVO"), QStringLiteral("S"), QStringLiteral("N"));
    Campos->bind(DBCheckBox2, QStringLiteral("AUDITORIA"), QStringLiteral("S"),
                 QStringLiteral("N"));
    setTabOrder(eusuario, esenha);
    setTabOrder(esenha, DBCheckBox1);
    setTabOrder(DBCheckBox1, DBCheckBox2);
    setTabOrder(DBCheckBox2, trvacessos);
}

// ---- Rights tree

void TFOperador::ListarMenu(bool recarregar)
{
    // A record in edit, or one being shown, loads its rows. An empty CODEMPRESA falls back to
    // CodEmpresa. With no record, the rows are cleared, and the tree below stays empty.
    if (recarregar) {
        if (Registro->editing() || Registro->hasRecord()) {
            QString empresa = Registro->value(QStringLiteral("CODEMPRESA")).toString();
            if (empresa.trimmed().isEmpty())
                empresa = CodEmpresa;
            m_direitos.carregar(m_arvore, empresa, codigoAtual());
        } else {
            m_direitos.limpar();
        }
    }
    trvacessos->clear();
    if (m_direitos.linhas().isEmpty())
        return;
    // The lambda is held in a std::function so it can call itself for nested groups. Leaves store
    // their trimmed key and get their image later in atualizarImagens; groups store an empty key.
    const std::function<void(QTreeWidgetItem *, const QList<NoDireitos> &)> adicionar =
        [&](QTreeWidgetItem *pai, const QList<NoDireitos> &nos) {
            for (const NoDireitos &no : nos) {
                auto *item = new QTreeWidgetItem(pai, QStringList{no.caption});
                item->setData(0, PapelMenu, no.grupo() ? QString() : no.menu.trimmed());
                if (no.grupo()) {
                    item->setData(0, PapelImagem, ImagemGrupo);
                    adicionar(item, no.filhos);
                }
            }
        };
    // Only the tab nodes are expanded; the drop-down groups start collapsed.
    for (const NoDireitos &aba : std::as_const(m_arvore)) {
        auto *item = new QTreeWidgetItem(trvacessos, QStringList{aba.caption});
        item->setData(0, PapelImagem, ImagemGrupo);
        adicionar(item, aba.filhos);
        item->setExpanded(true);
    }
    atualizarImagens();
}

// Any item with an empty key gets the group icon. A key whose access is "S" shows as allowed, and
// any other value, a missing row included, shows as denied. Nodes that share a key, such as the
// two "C005" nodes, always show alike.
void TFOperador::atualizarImagens()
{
    const QIcon grupo = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon liberado = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon negado = style()->standardIcon(QStyle::SP_DialogCancelButton);
    for (QTreeWidgetItemIterator it(trvacessos); *it; ++it) {
        QTreeWidgetItem *item = *it;
        const QString menu = item->data(0, PapelMenu).toString();
        if (menu.isEmpty()) {
            item->setIcon(0, grupo);
            continue;
        }
        const bool sim = m_direitos.acesso(menu) == QLatin1String("S");
        item->setData(0, PapelImagem, sim ? ImagemLiberado : ImagemNegado);
        item->setIcon(0, sim ? liberado : negado);
    }
}

void TFOperador::trvacessosDblClick(QTreeWidgetItem *item)
{
    // Tabs have no parent and are ignored. Groups carry ImagemGrupo and are rejected by the next
    // check.
    if (!item || !item->parent())
        return;
    const int imagem = item->data(0, PapelImagem).toInt();
    if (imagem != ImagemNegado && imagem != ImagemLiberado)
        return;
    // The change goes in only when the record is, or can be put, in edit.
    if (!Registro->editing() && !Registro->edit())
        return;
    const QString menu = item->data(0, PapelMenu).toString();
    // Flips the right: a denied item becomes "S" and an allowed one "N". A false answer from
    // definir raises the configuration warning and changes nothing.
    if (!m_direitos.definir(menu, imagem == ImagemNegado ? QStringLiteral("S")
                                                         : QStringLiteral("N"))) {
        Aviso(QStringLiteral("Existe um erro de configuração contate o administrador do sistema"),
              kAtencao);
        return;
    }
    atualizarImagens(); // every node of the action follows
}

void TFOperador::definirTodos(const QString &acesso)
{
    // A user still being inserted is refused, even though its tree may already show.
    if (Registro->inserting()) {
        Aviso(QStringLiteral("Usuário precisa estar gravado para executar esta operação"),
              kAtencao);
        return;
    }
    if (!Registro->editing() && !Registro->edit())
        return;
    m_direitos.definirTodos(acesso);
    // Passing false rebuilds the tree from the rows in memory without rereading them, so the bulk
    // change survives.
    ListarMenu(false);
}

void TFOperador::LiberarTudo()
{
    definirTodos(QStringLiteral("S"));
}

void TFOperador::BloquearTudo()
{
    definirTodos(QStringLiteral("N"));
}

// ---- Registry hooks

void TFOperador::depoisInserir()
{
    // Defaults for a new user: active, not audited, in the form's current company.
    Registro->setValue(QStringLiteral("ATIVO"), QStringLiteral("S"));
    Registro->setValue(QStringLiteral("CODEMPRESA"), CodEmpresa);
    Registro->setValue(QStringLiteral("AUDITORIA"), QStringLiteral("N"));
}

bool TFOperador::conferirNome()
{
    const QString nome = Registro->value(kUsuario).toString();
    const bool inserindo = Registro->inserting();
    // Letter case counts here: "Maria" for "MARIA" is a rename of the same user.
    if (!inserindo && nome == Registro->oldValue(kUsuario).toString())
        return true;
    // Every other user, the deleted ones too; the names are compared here, whatever the
    // column's collation compares.
    QString sql = QStringLiteral("select USUARIO from USUARIO");
    // Placeholders are bound in order. When editing, the old company and code exclude the user
    // itself, even if those fields were changed.
    QVariantList valores;
    if (!inserindo) {
        sql += QStringLiteral(" where not (CODEMPRESA = ? and CODUSUARIO = ?)");
        valores << Registro->oldValue(QStringLiteral("CODEMPRESA"))
                << Registro->oldValue(QStringLiteral("CODUSUARIO"));
    }
    QSqlQuery outros = ExecutarSql(DM->Con, sql, valores);
    while (outros.next()) {
        if (MesmoNomeUsuario(outros.value(0).toString(), nome)) {
            Aviso(QStringLiteral("Usuário já cadastro"), kAtencao);
            focar(eusuario);
            return false;
        }
    }
    return true;
}

bool TFOperador::validar()
{
    if (EstaVazio(Registro->value(kUsuario).toString())) {
        Aviso(QStringLiteral("Usuario e um campo obrigatório"), kAtencao);
        focar(eusuario);
        return false;
    }
    // An empty field keeps the stored password; a new user has none to keep.
    const QString senha = esenha->text();
    // On an insert, a password is always required. On an edit, an empty field passes, but text
    // that EstaVazio still calls empty is refused.
    if ((Registro->inserting() || !senha.isEmpty()) && EstaVazio(senha)) {
        Aviso(QStringLiteral("Senha e um campo obrigatório"), kAtencao);
        focar(esenha);
        return false;
    }
    if (!conferirNome())
        return false;
    // The hash is made only after the name check passes. An empty hash tells antesGravar to keep
    // the stored password.
    m_hashSenha = senha.isEmpty() ? QString() : GerarHashSenha(senha);
    return true;
}

QString TFOperador::codigoNovo()
{
    // New codes come from ProximoCodigo with the USUARIO key.
    return ProximoCodigo(kUsuario);
}

void TFOperador::antesGravar()
{
    // With no typed password, the old SENHA is written back. On an insert this branch is not
    // reached, because validar demands a password.
    Registro->setValue(QStringLiteral("SENHA"),
                       m_hashSenha.isEmpty() ? Registro->oldValue(QStringLiteral("SENHA"))
                                             : QVariant(m_hashSenha));
}

void TFOperador::gravarDependentes(SaveTransaction &)
{
    // Writes the rights under the record's own company and code, the same pair that ListarMenu
    // loaded by.
    m_direitos.gravar(Registro->value(QStringLiteral("CODEMPRESA")).toString(), codigoAtual());
}

void TFOperador::erroGravacao(const DatabaseError &erro)
{
    // To the application's handler, which logs and shows it; the record stays in edit.
    throw DatabaseError(QStringLiteral("Erro: ") + erro.message(), erro.sqlCode());
}

ColunasValores TFOperador::colunasExclusao() const
{
    // Deleted users stay, so their names are never given again.
    return {{QStringLiteral("ATIVO"), QStringLiteral("E")}};
}

bool TFOperador::permitirAlteracao(const QString &operacao)
{
    // While editing, the old name is checked, so renaming ADMIN is refused too. The check trims
    // and ignores case, so " admin " counts as ADMIN.
    const QString nome = (Registro->editing() ? Registro->oldValue(kUsuario)
                                              : Registro->value(kUsuario))
                             .toString()
                             .trimmed();
    if (nome.compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) != 0)
        return true;
    // Only "EXCLUSAO" picks the deletion message; any other operation gets the alteration message.
    Aviso(operacao == QLatin1String("EXCLUSAO")
              ? QStringLiteral("Usuário ADMIN não pode ser excluído")
              : QStringLiteral("Usuário ADMIN não pode ser alterado"),
          kAtencao);
    return false;
}

bool TFOperador::temLancamentos(const QString &)
{
    return false; // a user is marked deleted, never removed
}

QString TFOperador::tituloErroExclusao() const
{
    return QStringLiteral("Erro Excluindo");
}

// After a deletion, the form returns to a reloaded search list with focus in the search box.
void TFOperador::depoisExcluir()
{
    mostrarPesquisa();
    AbrirLista();
    epesquisa->setFocus();
}

void TFOperador::filtrarPesquisa(const QString &texto)
{
    // Empty text, or a closed dataset, leaves the cursor where it is.
    if (EstaVazio(texto) || !Dataset->isOpen())
        return;
    // Moves to the first user whose name begins with the text, ignoring case.
    Dataset->locate(kUsuario, {texto},
                    MemoryDataset::CaseInsensitive | MemoryDataset::PartialKey);
}

void TFOperador::enterPesquisa()
{
    // Enter in the search box stays there.
}

bool TFOperador::eventFilter(QObject *watched, QEvent *event)
{
    // The name is checked when focus leaves it during an edit and the text is not empty. The
    // result is not used, so only the warning and the refocus happen. The event still goes on to
    // the base filter.
    if (watched == eusuario && event->type() == QEvent::FocusOut && Registro->editing() &&
        deixouCampo(static_cast<QFocusEvent *>(event)) && !EstaVazio(eusuario->text()))
        conferirNome();
    return TFCadastroPadrao::eventFilter(watched, event);
}
