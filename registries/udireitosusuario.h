#pragma once

#include "registries/umodelomenu.h"

#include <QList>
#include <QString>

// The access rights of one user while the users registry edits them: one row per distinct
// action of the rights tree, in memory until the user is saved.
struct DireitoAcesso {
    QString menu;     // the action's name without "act", upper case ("C003")
    QString nomeMenu; // its caption without "&"
    int grupo = 0;    // its tag
    QString acesso;   // "S" granted, "N" refused
};

class DireitosUsuario
{
public:
    // Reads the user's stored rows and makes one row per distinct action of the tree: the
    // stored row whose MENU is exactly the action's (the rights check reads no other), or a
    // refused one. An empty code reads nothing. Throws DatabaseError.
    void carregar(const QList<NoDireitos> &arvore, const QString &codEmpresa,
                  const QString &codUsuario);
    // The same from stored (MENU, ACESSO) pairs; the first row of a MENU counts.
    void montar(const QList<NoDireitos> &arvore, const QList<QPair<QString, QString>> &armazenados);
    void limpar() { m_linhas.clear(); }

    const QList<DireitoAcesso> &linhas() const { return m_linhas; }
    bool contem(const QString &menu) const { return indice(menu) >= 0; }
    QString acesso(const QString &menu) const;
    // False when there is no row for the menu.
    bool definir(const QString &menu, const QString &acesso);
    void definirTodos(const QString &acesso);

    // Writes every row under the user's code, inside the caller's save. The database keys
    // MENU without letter case: a stored row spelt in other letters is the same key and is
    // replaced by the exact one. Throws DatabaseError.
    void gravar(const QString &codEmpresa, const QString &codUsuario) const;

private:
    int indice(const QString &menu) const;
    QList<DireitoAcesso> m_linhas;
};

// The tree with every level in caption order (pt_BR, letter case ignored), as the registry
// shows it.
QList<NoDireitos> OrdenarArvoreDireitos(QList<NoDireitos> arvore);
