#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The main window's actions and where they show: the ribbon, the classic menu and the file
// menu used beside the ribbon. One model builds the widgets, applies the user's rights and
// lists the rights of the users registry; it lives with that registry, so the main window
// above and the rights forms here both read it.

// Tags with a meaning for permissions.
inline constexpr int TagSempreDisponivel = 99;
inline constexpr int TagDireitoOculto = 30;

struct AcaoMenu {
    enum class Abertura { Nenhuma, Pagina, Modal, Especial };

    QString nome; // "act" + group letter + three digits
    QString caption;
    int tag = 0;
    QString icone; // icon file name under forms/icons
    Abertura abertura = Abertura::Nenhuma;
    bool visivel = true;
    // Registry actions write an access audit row with these before opening their page.
    QString tabelaAuditoria;
    QString textoAuditoria;

    // The rights key: the name without "act".
    QString menu() const { return nome.mid(3); }
};

struct BotaoRibbon {
    QString acao;          // plain button; empty for a drop-down button
    QString caption;       // drop-down button only
    QString icone;         // drop-down button only
    int tag = 0;           // drop-down button only
    bool visivel = true;   // drop-down button only
    QStringList itensMenu; // actions of the drop-down's menu

    bool dropDown() const { return acao.isEmpty(); }
};

struct PainelRibbon {
    QString caption;
    int tag = 0;
    QList<BotaoRibbon> botoes;
};

struct AbaRibbon {
    QString caption;
    QList<PainelRibbon> paineis;
};

struct ItemMenu {
    QString acao;    // empty for an item with its own handler
    QString caption; // item without an action only
    int tag = 0;     // the item's own tag
    QString nome;    // objectName when the system names the item
};

struct MenuTopo {
    QString caption;
    QList<ItemMenu> itens;
};

struct ModeloMenu {
    QList<AcaoMenu> acoes; // in the action list's order
    QList<AbaRibbon> ribbon;
    QList<MenuTopo> menuClassico;
    QList<MenuTopo> menuArquivo; // the window's menu beside the ribbon

    const AcaoMenu *acao(const QString &nome) const;
};

const ModeloMenu &ModeloMenuPrincipal();

// A node of the users' rights tree: a ribbon tab or a drop-down button (a group, no action),
// or an action.
struct NoDireitos {
    QString caption; // without "&"
    QString acao;    // empty for a group
    QString menu;    // the rights key: the action's name from its fourth character, upper case
    int tag = 0;
    QList<NoDireitos> filhos;

    bool grupo() const { return acao.isEmpty(); }
};

// The rights tree walks the ribbon: one group per tab; under it, for each pane whose tag is not
// 99, each plain button's action and each drop-down button as a group with its menu's actions.
QList<NoDireitos> ArvoreDireitos(const ModeloMenu &modelo);
