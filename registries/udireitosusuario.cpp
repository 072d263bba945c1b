/*
 * Builds and saves the rights list that the users registry edits for one user. carregar reads the
 * stored (MENU, ACESSO) pairs and hands them to montar. montar flattens the rights tree into its
 * leaf actions and makes one DireitoAcesso per distinct trimmed menu. Each row starts as the
 * matching stored value or as a refused "N". definir and definirTodos change rows in memory and
 * mark them alterado, and gravar later writes only those rows plus inserts for actions that had no
 * stored row. OrdenarArvoreDireitos sorts each level of the tree by caption.
 */
#include "registries/udireitosusuario.h"

#include "data/udm.h"

#include <QCollator>
#include <QLocale>
#include <QSqlQuery>
#include <algorithm>

namespace
{
// Collects the leaves depth-first in tree order; a group node adds only its children, never
// itself. The pointers point into the caller's list, so that list must outlive their use, as it
// does within montar.
void acoes(const QList<NoDireitos> &nos, QList<const NoDireitos *> &saida)
{
    for (const NoDireitos &no : nos) {
        if (no.grupo())
            acoes(no.filhos, saida);
        else
            saida << &no;
    }
}
} // namespace

void DireitosUsuario::carregar(const QList<NoDireitos> &arvore, const QString &codEmpresa,
                               const QString &codUsuario)
{
    QList<QPair<QString, QString>> armazenados;
    if (!codUsuario.trimmed().isEmpty()) {
        QSqlQuery q = ExecutarSql(DM->Con,
                                  QStringLiteral("select MENU, ACESSO from USUARIO_ACESSOS "
                                                 "where CODUSUARIO = ? and CODEMPRESA = ?"),
                                  {codUsuario, codEmpresa});
        // MENU is trimmed so that a padded stored value still equals the trimmed action name;
        // ACESSO is kept exactly as read.
        while (q.next())
            armazenados << qMakePair(q.value(0).toString().trimmed(), q.value(1).toString());
    }
    montar(arvore, armazenados);
}

void DireitosUsuario::montar(const QList<NoDireitos> &arvore,
                            const QList<QPair<QString, QString>> &armazenados)
{
    m_linhas.clear();
    QList<const NoDireitos *> nos;
    acoes(arvore, nos);
    for (const NoDireitos *no : std::as_const(nos)) {
        const QString menu = no->menu.trimmed();
        // contem searches the rows built so far, so the first occurrence of a menu in tree order
        // wins and its caption and tag are the ones kept.
        if (contem(menu))
            continue; // an action shown twice is one right
        DireitoAcesso linha{menu, no->caption, no->tag, QStringLiteral("N")};
        // The match is exact and case-sensitive, so a stored "c003" does not match "C003": that
        // action starts refused and not gravado. The break keeps the first stored row of a MENU.
        for (const auto &[menuArmazenado, acesso] : armazenados) {
            if (menuArmazenado == menu) {
                linha.acesso = acesso;
                linha.gravado = true;
                break;
            }
        }
        // lido keeps the starting value so definir can tell a real change from a value set back:
        // read "S", set "N", then "S" again leaves alterado false.
        linha.lido = linha.acesso;
        m_linhas << linha;
    }
}

int DireitosUsuario::indice(const QString &menu) const
{
    // A linear search over the rows that returns -1 when the menu is absent, which acesso turns
    // into an empty string and definir into false.
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].menu == menu)
            return i;
    return -1;
}

QString DireitosUsuario::acesso(const QString &menu) const
{
    const int i = indice(menu);
    return i < 0 ? QString() : m_linhas[i].acesso;
}

bool DireitosUsuario::definir(const QString &menu, const QString &acesso)
{
    const int i = indice(menu);
    if (i < 0)
        return false;
    m_linhas[i].acesso = acesso;
    m_linhas[i].alterado = acesso != m_linhas[i].lido;
    return true;
}

void DireitosUsuario::definirTodos(const QString &acesso)
{
    for (DireitoAcesso &linha : m_linhas) {
        linha.acesso = acesso;
        // Unlike definir, this marks every row as changed even when the value equals lido, so
        // gravar rewrites all of them.
        linha.alterado = true;
    }
}

void DireitosUsuario::gravar(const QString &codEmpresa, const QString &codUsuario) const
{
    // MATCHING compares as the key does, so a row keyed "c003" is rewritten as "C003".
    const QString escrever = QStringLiteral(
        "update or insert into USUARIO_ACESSOS "
        "(CODEMPRESA, CODUSUARIO, MENU, NOME_MENU, ACESSO, GRUPO, VALOR) "
        "values (?, ?, ?, ?, ?, ?, ?) matching (CODEMPRESA, CODUSUARIO, MENU)");
    // A missing row is added only while it is still missing, whatever its letters.
    const QString completar = QStringLiteral(
        "merge into USUARIO_ACESSOS a using RDB$DATABASE on a.CODEMPRESA = ? and "
        "a.CODUSUARIO = ? and a.MENU = ? when not matched then insert "
        "(CODEMPRESA, CODUSUARIO, MENU, NOME_MENU, ACESSO, GRUPO, VALOR) "
        "values (?, ?, ?, ?, ?, ?, ?)");
    for (const DireitoAcesso &linha : m_linhas) {
        const QVariantList valores{codEmpresa,  codUsuario,  linha.menu, linha.nomeMenu,
                                   linha.acesso, linha.grupo, 0.0};
        // Changed rows are upserted. Unchanged rows that had no stored row use the merge, whose
        // three extra leading parameters fill its ON clause. Unchanged stored rows are not sent at
        // all.
        if (linha.alterado)
            ExecutarSql(DM->Con, escrever, valores);
        else if (!linha.gravado)
            ExecutarSql(DM->Con, completar,
                        QVariantList{codEmpresa, codUsuario, linha.menu} + valores);
    }
}

QList<NoDireitos> OrdenarArvoreDireitos(QList<NoDireitos> arvore)
{
    // The comparison uses pt_BR collation with letter case ignored, and stable_sort keeps equal
    // captions in their input order. Each level is sorted separately by the recursion over filhos,
    // on the copy taken by value.
    QCollator ordem{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    ordem.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(arvore.begin(), arvore.end(), [&](const NoDireitos &a, const NoDireitos &b) {
        return ordem.compare(a.caption, b.caption) < 0;
    });
    for (NoDireitos &no : arvore)
        no.filhos = OrdenarArvoreDireitos(no.filhos);
    return arvore;
}
