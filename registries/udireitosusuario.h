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
    bool gravado = false; // a stored row had exactly this MENU when the rights were read
    QString lido;         // ACESSO as read ("N" when there was no row)
    bool alterado = false; // changed here since they were read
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
    // False when there is no row for the menu. A right set back to what was read is no
    // change.
    bool definir(const QString &menu, const QString &acesso);
    // Every right, each one a change.
    void definirTodos(const QString &acesso);

    // Writes, inside the caller's save, the rights changed here, and a refused row for each
    // action the user had none for when they were read (unless one came meanwhile). A right
    // not changed here is never written: another copy of the registry, here or on another
    // workstation, may have changed it since. The database keys MENU without letter case: a
    // stored row spelt in other letters is the same key and is replaced by the exact one when
    // the right is written. Throws DatabaseError.
    void gravar(const QString &codEmpresa, const QString &codUsuario) const;

private:
    int indice(const QString &menu) const;
    QList<DireitoAcesso> m_linhas;
};

// The tree with every level in caption order (pt_BR, letter case ignored), as the registry
// shows it.
QList<NoDireitos> OrdenarArvoreDireitos(QList<NoDireitos> arvore);
