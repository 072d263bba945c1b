/*
 * Turns a user's rights rows into the state the main window applies: which actions are enabled,
 * the eight liberation flags, and which ribbon tabs, panes and buttons or classic menu items show.
 * CalcularMenusUsuario fills acaoHabilitada first. The flags and the visibility lists are then
 * read back from that map through habilitada, so that order matters. LerDireitosUsuario supplies
 * the rows from the database.
 */
#include "app/umenususuario.h"

#include "data/udm.h"

namespace
{

// An action absent from the map counts as enabled. Actions tagged TagSempreDisponivel are never
// put in the map, so they always count as enabled.
bool habilitada(const EstadoMenus &estado, const QString &acao)
{
    return estado.acaoHabilitada.value(acao, true);
}

void aplicarRibbon(const ModeloMenu &modelo, EstadoMenus &estado)
{
    // One entry is added per tab, pane and button, in the model's order, which the main window's
    // index-based apply relies on. A pane shows when any plain button's action or any dropdown
    // item is enabled, and a tab shows when any of its panes does. Usable buttons keep their
    // designed visibility.
    for (const AbaRibbon &aba : modelo.ribbon) {
        bool algumPainel = false;
        QList<std::optional<bool>> paineis;
        QList<QList<std::optional<bool>>> botoesAba;
        for (const PainelRibbon &painel : aba.paineis) {
            bool conta = false;
            QList<std::optional<bool>> botoes;
            for (const BotaoRibbon &botao : painel.botoes) {
                std::optional<bool> visivel;
                if (!botao.dropDown()) {
                    // A disabled button stays visible, greyed.
                    conta = conta || habilitada(estado, botao.acao);
                } else if (botao.itensMenu.isEmpty() || botao.tag == TagDireitoOculto) {
                    // An empty dropdown, or one tagged TagDireitoOculto, is hidden and never makes
                    // its pane count.
                    visivel = false;
                } else {
                    for (const QString &itemAcao : botao.itensMenu)
                        conta = conta || habilitada(estado, itemAcao);
                }
                botoes << visivel;
            }
            paineis << conta;
            botoesAba << botoes;
            algumPainel = algumPainel || conta;
        }
        estado.abaVisivel << algumPainel;
        estado.painelVisivel << paineis;
        estado.botaoVisivel << botoesAba;
    }
}

void aplicarMenuClassico(const ModeloMenu &modelo, EstadoMenus &estado)
{
    for (const MenuTopo &topo : modelo.menuClassico) {
        QList<std::optional<bool>> itens;
        for (const ItemMenu &item : topo.itens) {
            std::optional<bool> visivel;
            // Items that are always available, hidden by right, or have no action keep their
            // designed visibility; every other item shows only when its action is enabled.
            if (item.tag != TagSempreDisponivel && !item.acao.isEmpty() &&
                item.tag != TagDireitoOculto)
                visivel = habilitada(estado, item.acao);
            itens << visivel;
        }
        estado.itemVisivel << itens;
    }
}

} // namespace

EstadoMenus CalcularMenusUsuario(const ModeloMenu &modelo, bool usarRibbon,
                                 const QString &nomeUsuario, const QList<DireitoUsuario> &direitos)
{
    EstadoMenus estado;
    estado.usarRibbon = usarRibbon;
    // The name is compared exactly, so "admin" takes the rights path.
    if (nomeUsuario == QLatin1String("ADMIN")) {
        // Every action as designed: enabled; no pane, tab or item changes.
        for (const AcaoMenu &acao : modelo.acoes) {
            if (acao.tag != TagSempreDisponivel)
                estado.acaoHabilitada.insert(acao.nome, true);
        }
        // ADMIN leaves every visibility list empty, so applying the state changes no tab, pane,
        // button or item.
        estado.liberacoes = {true, true, true, true, true, true, true, true};
        return estado;
    }
    for (const AcaoMenu &acao : modelo.acoes) {
        if (acao.tag == TagSempreDisponivel)
            continue;
        // The database ignores case and accents; the rights key must match exactly.
        const QString menu = acao.menu();
        bool achou = false;
        bool acesso = false;
        // The first matching row wins. For example, rows ("X","N") then ("X","S") leave the action
        // disabled. With no matching row the action is disabled too.
        for (const DireitoUsuario &direito : direitos) {
            if (direito.menu == menu) {
                achou = true;
                acesso = direito.acesso == QLatin1String("S");
                break;
            }
        }
        estado.acaoHabilitada.insert(acao.nome, achou && acesso);
    }
    auto flag = [&estado](const char *acao) {
        return habilitada(estado, QString::fromLatin1(acao));
    };
    // These follow the field order of LiberacoesUsuario: actL007 goes to delecaoLancamento and
    // actL015 to bloqueioBot. A name missing from the map reads as true.
    estado.liberacoes = {flag("actL007"), flag("actL008"), flag("actL009"), flag("actL010"),
                         flag("actL011"), flag("actL012"), flag("actL013"), flag("actL015")};
    if (usarRibbon)
        aplicarRibbon(modelo, estado);
    else
        aplicarMenuClassico(modelo, estado);
    return estado;
}

QString SqlDireitosUsuario()
{
    return QStringLiteral("select menu, acesso from usuario_acessos where codusuario = ?");
}

QList<DireitoUsuario> LerDireitosUsuario(const QSqlDatabase &banco, const QString &codUsuario)
{
    QSqlQuery query = ExecutarSql(banco, SqlDireitosUsuario(), {codUsuario});
    QList<DireitoUsuario> direitos;
    // Column 0 is menu and column 1 is acesso, as in the select.
    while (query.next())
        direitos << DireitoUsuario{query.value(0).toString(), query.value(1).toString()};
    return direitos;
}
