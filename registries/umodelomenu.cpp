/*
 * Builds the single menu model of the main window from literal tables. Small helpers turn C
 * strings into actions, ribbon buttons, panes and menu items, and montarModelo assembles the
 * action list, the ribbon tabs, the classic menu and the file menu from them. ModeloMenuPrincipal
 * keeps the result in a function-local static built on the first call. ModeloMenu::acao finds an
 * action by name, and ArvoreDireitos walks the ribbon through it to build the rights tree. Buttons
 * and items refer to actions only by name, so a name absent from acoes gives a tree node with no
 * caption and tag 0.
 */
#include "registries/umodelomenu.h"

namespace
{

using A = AcaoMenu::Abertura;

// Captions are read as UTF-8 so accented text survives, while names and icons are Latin-1.
// Visibility depends only on the tag: actL007, with tag 30, comes out with visivel false, and
// actL015, with tag 0, stays visible.
AcaoMenu acao(const char *nome, const char *caption, const char *icone, A abertura, int tag = 0)
{
    AcaoMenu a;
    a.nome = QString::fromLatin1(nome);
    a.caption = QString::fromUtf8(caption);
    a.icone = QString::fromLatin1(icone);
    a.abertura = abertura;
    a.tag = tag;
    // Hidden rights have no handler and never show as actions.
    a.visivel = tag != TagDireitoOculto;
    return a;
}

// Registry actions always open as a page with tag 0 and carry the table and text of their access
// audit row.
AcaoMenu cadastro(const char *nome, const char *caption, const char *icone, const char *tabela,
                  const char *texto)
{
    AcaoMenu a = acao(nome, caption, icone, A::Pagina);
    a.tabelaAuditoria = QString::fromLatin1(tabela);
    a.textoAuditoria = QString::fromUtf8(texto);
    return a;
}

// Only acao is set, so the button is a plain one unless the name is empty.
BotaoRibbon botao(const char *acao)
{
    BotaoRibbon b;
    b.acao = QString::fromLatin1(acao);
    return b;
}

// Brace-initialises ItemMenu in its field order (acao, caption, tag, nome). The caption stays
// empty because the header reserves it for items without an action.
ItemMenu item(const char *acao, int tag = 0, const char *nome = "")
{
    return {QString::fromLatin1(acao), QString(), tag, QString::fromLatin1(nome)};
}

// Keeps the order given and puts the same tag on every item.
QList<ItemMenu> itens(std::initializer_list<const char *> acoes, int tag = 0)
{
    QList<ItemMenu> lista;
    for (const char *a : acoes)
        lista << item(a, tag);
    return lista;
}

// The pane's tag stays 0, so ArvoreDireitos never skips a pane built by this helper.
PainelRibbon painel(const char *caption, std::initializer_list<const char *> acoes)
{
    PainelRibbon p;
    p.caption = QString::fromUtf8(caption);
    for (const char *a : acoes)
        p.botoes << botao(a);
    return p;
}

ModeloMenu montarModelo()
{
    ModeloMenu m;
    // The order here is the order of acoes. Tags pass through unchanged: 30 hides the action, and
    // 99 is the tag that rights handling treats as always available.
    m.acoes = {
        cadastro("actC002", "Usuários", "system-users", "USUARIO",
                 "Acessou o cadastro de usuários"),
        cadastro("actC003", "Clientes", "contact-new", "CLIENTE", "Acessou o cadastro de Clientes"),
        cadastro("actC004", "Funcionários", "x-office-address-book", "FUNCIONARIO",
                 "Acessou o cadastro de Funcionários"),
        cadastro("actC005", "Fornecedores", "package-x-generic", "FORNECEDOR",
                 "Acessou o cadastro de Fornecedores"),
        cadastro("actC006", "Empresa", "user-home", "EMPRESA", "Acessou o cadastro de Empresas"),
        cadastro("actC007", "Despesas", "x-office-spreadsheet-template", "DESPESA",
                 "Acessou o cadastro de Despesas"),
        acao("actL002", "Clientes", "document-new", A::Modal),
        acao("actL003", "Funcionários", "appointment-new", A::Modal),
        acao("actL004", "Despesas", "x-office-document", A::Modal),
        acao("actL005", "Ordem de Pagamento", "application-certificate", A::Pagina),
        acao("actL006", "Remessa de Ouro", "mail-forward", A::Modal),
        acao("actL014", "Frente de Caixa", "accessories-calculator", A::Pagina),
        acao("actL007", "Deleção de Lancamento", "system-lock-screen", A::Nenhuma, 30),
        acao("actL008", "Altera Data Lançamento", "system-lock-screen", A::Nenhuma, 30),
        acao("actL009", "Altera Data Lancamento OPS", "system-lock-screen", A::Nenhuma, 30),
        acao("actL010", "Deleção de OPS", "system-lock-screen", A::Nenhuma, 30),
        acao("actL011", "Cliente Ouro - Lança mil abaixo do mínimo", "system-lock-screen",
             A::Nenhuma, 30),
        acao("actL012", "Lançamento em conta sem limite", "system-lock-screen", A::Nenhuma, 30),
        acao("actL013", "Altera confidencial do cliente", "system-lock-screen", A::Nenhuma, 30),
        acao("actL015", "Bloquear Contato Bot WhatsApp", "system-lock-screen", A::Nenhuma),
        acao("actP002", "Caixa Dinheiro", "x-office-spreadsheet", A::Pagina),
        acao("actP003", "Conta Corrente Cliente", "edit-find", A::Pagina),
        acao("actP004", "Conta Corrente Funcionário", "system-search", A::Pagina),
        acao("actP005", "Plano de Contas", "x-office-presentation", A::Pagina),
        acao("actP006", "Caixa Ouro", "emblem-favorite", A::Pagina),
        acao("actP007", "Saldo Geral de Clientes", "utilities-system-monitor", A::Pagina),
        acao("actP008", "Apuração de Contas", "accessories-text-editor", A::Pagina),
        acao("actP009", "Estatistica de Cliente", "x-office-drawing", A::Pagina),
        acao("actP010", "OP. Liquidação Financeira", "mail-send-receive", A::Pagina),
        acao("actR002", "Cotação", "view-refresh", A::Modal, 2),
        acao("actR003", "Analise", "edit-find-replace", A::Modal, 2),
        acao("actR004", "Reimprimir Analise", "document-print", A::Modal, 2),
        acao("actR005", "Apagar Analise", "edit-delete", A::Modal, 2),
        acao("actR006", "Lacamento avulço ouro fundido", "accessories-text-editor", A::Modal),
        acao("actR007", "Movimento Analise", "document-print-preview", A::Modal, 2),
        acao("actR008", "Analises Apagadas", "user-trash-full", A::Modal),
        acao("actR009", "Ouro comprado", "folder-saved-search", A::Pagina),
        acao("actR010", "Saldo Fornecedores", "network-workgroup", A::Pagina),
        acao("actK002", "Trocar Senha", "emblem-readonly", A::Modal, 99),
        acao("actK003", "Parâmetros", "preferences-system", A::Modal),
        acao("actK004", "Auditoria", "document-properties", A::Pagina),
        acao("actK005", "Sequencias", "go-jump", A::Modal),
        acao("actK006", "Lançamentos x Data", "office-calendar", A::Modal),
        acao("actK008", "Configurações Locais", "preferences-desktop", A::Modal),
        acao("actK009", "Back-Up", "drive-harddisk", A::Especial, 2),
        acao("actK010", "Procurar atualizações", "system-software-update", A::Especial, 2),
        acao("actK012", "Contatos WhatsApp", "internet-group-chat", A::Modal),
        acao("actK013", "Contas Restritas", "emblem-unreadable", A::Modal),
        acao("actSair", "Sair", "system-log-out", A::Especial, 99),
    };

    // The pane is built first so the Liberações drop-down can be appended after its plain buttons.
    PainelRibbon lancamentos =
        painel("Lançamentos", {"actL002", "actL003", "actL004", "actL005", "actL006", "actL014"});
    // acao is left empty, which makes this a drop-down. In the rights tree it becomes a group with
    // tag 30, holding actL007 to actL013 and actL015.
    BotaoRibbon liberacoes;
    liberacoes.caption = QStringLiteral("Liberações");
    liberacoes.icone = QStringLiteral("system-lock-screen");
    liberacoes.tag = TagDireitoOculto;
    liberacoes.visivel = false;
    liberacoes.itensMenu = {QStringLiteral("actL007"), QStringLiteral("actL008"),
                            QStringLiteral("actL009"), QStringLiteral("actL010"),
                            QStringLiteral("actL011"), QStringLiteral("actL012"),
                            QStringLiteral("actL013"), QStringLiteral("actL015")};
    lancamentos.botoes << liberacoes;

    // Only actions placed on these panes get a rights node. actSair is on no pane, so it has none.
    // actC005 sits under two tabs, so the tree holds two nodes with the same key "C005".
    m.ribbon = {
        {QStringLiteral("Cadastros"),
         {painel("Geral", {"actC006", "actC002"}),
          painel("Lançamentos", {"actC003", "actC005", "actC004", "actC007"})}},
        {QStringLiteral("Movimentação"),
         {lancamentos, painel("Pesquisas", {"actP002", "actP006", "actP003", "actP004", "actP005",
                                            "actP007", "actP008", "actP009", "actP010"})}},
        {QStringLiteral("Rendimento"),
         {painel("Análise", {"actR002", "actR003", "actR004", "actR005", "actR006", "actR007",
                             "actR008"}),
          painel("Fechamento", {"actC005", "actR009", "actR010"})}},
        {QStringLiteral("Utilitários"),
         {painel("Segurança", {"actK002", "actK004", "actK006", "actK013"}),
          painel("Parametros", {"actK003", "actK008", "actK005"}),
          painel("Diversos", {"actK009", "actK010", "actK012"})}},
    };

    // The hidden-right items get tag 30 as their own tag. actL015 is not in this menu, unlike the
    // ribbon drop-down.
    QList<ItemMenu> lancamentosMenu =
        itens({"actL002", "actL003", "actL004", "actL005", "actL006", "actL014"});
    lancamentosMenu << itens(
        {"actL007", "actL008", "actL009", "actL010", "actL011", "actL012", "actL013"},
        TagDireitoOculto);
    // An item with no action: it has only a caption and an objectName, and its tag is 0.
    ItemMenu dadosServidor;
    dadosServidor.caption = QStringLiteral("Dados Servidor");
    dadosServidor.nome = QStringLiteral("MenuItem20");
    // In Utilitários, actK002, actK009, actK010 and actSair carry item tag 99, and actK004 is
    // named "K004".
    m.menuClassico = {
        {QStringLiteral("Cadastro"),
         itens({"actC002", "actC003", "actC004", "actC005", "actC006", "actC007"})},
        {QStringLiteral("Lancamentos"), lancamentosMenu},
        {QStringLiteral("Pesquisas"), itens({"actP002", "actP003", "actP004", "actP005", "actP006",
                                             "actP007", "actP008", "actP009", "actP010"})},
        {QStringLiteral("Rendimento"),
         itens({"actR002", "actR003", "actR004", "actR005", "actR006", "actR008", "actR007",
                "actR009", "actR010"})},
        {QStringLiteral("Utilitários"),
         {item("actK002", 99), item("actK003"), item("actK004", 0, "K004"), item("actK005"),
          item("actK006"), item("actK012"), item("actK013"), item("actK008"), item("actK009", 99),
          item("actK010", 99), dadosServidor, item("actSair", 99)}},
    };

    // A single top menu holding the utility actions, ending with actSair.
    m.menuArquivo = {
        {QStringLiteral("Arquivo"), itens({"actK002", "actK003", "actK005", "actK004", "actK006",
                                           "actK008", "actK009", "actK010", "actSair"})},
    };
    return m;
}

} // namespace

// Linear scan in which the first match wins on a duplicate name. The pointer aims into acoes, so
// it stays valid only while the model lives, and it is nullptr when no action has the name.
const AcaoMenu *ModeloMenu::acao(const QString &nome) const
{
    for (const AcaoMenu &a : acoes) {
        if (a.nome == nome)
            return &a;
    }
    return nullptr;
}

// The static is built once, on the first call, with initialisation guarded by the language.
// Pointers taken from it stay valid until the program ends.
const ModeloMenu &ModeloMenuPrincipal()
{
    static const ModeloMenu modelo = montarModelo();
    return modelo;
}

QList<NoDireitos> ArvoreDireitos(const ModeloMenu &modelo)
{
    // The argument is taken by value so remove works on a copy; "&Cadastros" becomes "Cadastros".
    auto semAtalho = [](QString texto) { return texto.remove(QLatin1Char('&')); };
    auto noAcao = [&](const QString &nome) {
        NoDireitos no;
        const AcaoMenu *acao = modelo.acao(nome);
        no.acao = nome;
        // The key is the name from its fourth character, upper-cased: "actL007" gives "L007".
        // Unlike AcaoMenu::menu(), it is upper case, so "actSair" would give "SAIR".
        no.menu = nome.mid(3).toUpper();
        // For an unknown name, the node keeps the name and key but has an empty caption and tag 0.
        if (acao) {
            no.caption = semAtalho(acao->caption);
            no.tag = acao->tag;
        }
        return no;
    };
    QList<NoDireitos> arvore;
    for (const AbaRibbon &aba : modelo.ribbon) {
        NoDireitos noAba;
        noAba.caption = semAtalho(aba.caption);
        for (const PainelRibbon &painel : aba.paineis) {
            // No pane in the main model sets a tag, so this skip only acts on panes that set tag
            // 99 themselves.
            if (painel.tag == TagSempreDisponivel)
                continue;
            for (const BotaoRibbon &botao : painel.botoes) {
                // Plain buttons become leaves straight under the tab. A drop-down with an empty
                // menu adds nothing.
                if (!botao.dropDown()) {
                    noAba.filhos << noAcao(botao.acao);
                } else if (!botao.itensMenu.isEmpty()) {
                    // acao stays empty, so grupo() is true, and the node carries the button's tag
                    // instead of an action's.
                    NoDireitos grupo;
                    grupo.caption = semAtalho(botao.caption);
                    grupo.tag = botao.tag;
                    for (const QString &item : botao.itensMenu)
                        grupo.filhos << noAcao(item);
                    noAba.filhos << grupo;
                }
            }
        }
        // Every tab adds a node, even one whose panes were all skipped.
        arvore << noAba;
    }
    return arvore;
}
