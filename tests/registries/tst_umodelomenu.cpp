/*
 * Checks the static menu model returned by ModeloMenuPrincipal and the rights tree that
 * ArvoreDireitos builds from it. modelIsConsistent walks every ribbon button and every item of
 * both top menus, requires each named action to exist, and checks each action in the list for
 * uniqueness, use, naming, icon, visibility and audit text. rightsTree fixes the exact order of
 * the tree at each level. rightsTreeSkips changes a copy of the model to show which panes and
 * buttons stay out of the tree and how captions are cleaned. The helper nomes turns one level of
 * nodes into strings for these comparisons.
 */
#include "registries/umodelomenu.h"

#include <QSet>
#include <QtTest>

namespace
{

// Flattens a single level, without visiting children: a group node becomes its caption in
// brackets, and a leaf becomes its menu code.
QStringList nomes(const QList<NoDireitos> &nos)
{
    QStringList lista;
    for (const NoDireitos &no : nos)
        lista << (no.grupo() ? '[' + no.caption + ']' : no.menu);
    return lista;
}

} // namespace

class TestUmodelomenu : public QObject
{
    Q_OBJECT

private slots:
    // Every button and menu entry names an action of the list; every action is reachable.
    void modelIsConsistent()
    {
        const ModeloMenu &m = ModeloMenuPrincipal();
        QSet<QString> usadas;
        for (const AbaRibbon &aba : m.ribbon) {
            for (const PainelRibbon &painel : aba.paineis) {
                for (const BotaoRibbon &botao : painel.botoes) {
                    // A drop-down button contributes all of its menu items; any other button
                    // contributes only its single action.
                    const QStringList acoes =
                        botao.dropDown() ? botao.itensMenu : QStringList{botao.acao};
                    for (const QString &a : acoes) {
                        QVERIFY2(m.acao(a), qPrintable(a));
                        usadas << a;
                    }
                }
            }
        }
        // Both top-menu lists are checked the same way, and items that have no action are skipped.
        for (const QList<MenuTopo> &menus : {m.menuClassico, m.menuArquivo}) {
            for (const MenuTopo &topo : menus) {
                for (const ItemMenu &item : topo.itens) {
                    if (item.acao.isEmpty())
                        continue;
                    QVERIFY2(m.acao(item.acao), qPrintable(item.acao));
                    usadas << item.acao;
                }
            }
        }
        QSet<QString> nomesAcoes;
        for (const AcaoMenu &a : m.acoes) {
            QVERIFY2(!nomesAcoes.contains(a.nome), qPrintable(a.nome));
            nomesAcoes << a.nome;
            // Every action must be reachable from some button or menu item collected above.
            QVERIFY2(usadas.contains(a.nome), qPrintable(a.nome));
            // A name is "act" followed by one of C, L, P, R or K and exactly three digits, or else
            // actSair.
            QVERIFY(QRegularExpression("^act[CLPRK][0-9]{3}$|^actSair$").match(a.nome).hasMatch());
            QVERIFY(!a.icone.isEmpty());
            // An action is visible exactly when its tag is not TagDireitoOculto.
            QCOMPARE(a.visivel, a.tag != TagDireitoOculto);
            // Only the registries write an access row, and all six do.
            QCOMPARE(!a.textoAuditoria.isEmpty(), a.nome.startsWith("actC"));
        }
        // The total is fixed, so adding or removing an action means updating this count.
        QCOMPARE(m.acoes.size(), 49);
    }

    void rightsTree()
    {
        const QList<NoDireitos> arvore = ArvoreDireitos(ModeloMenuPrincipal());
        // The tree has four top groups, and each level keeps the ribbon's order rather than
        // sorting, so C006 comes before C002.
        QCOMPARE(nomes(arvore),
                 (QStringList{"[Cadastros]", "[Movimentação]", "[Rendimento]", "[Utilitários]"}));
        QCOMPARE(nomes(arvore[0].filhos),
                 (QStringList{"C006", "C002", "C003", "C005", "C004", "C007"}));
        QCOMPARE(
            nomes(arvore[1].filhos),
            (QStringList{"L002", "L003", "L004", "L005", "L006", "L014", "[Liberações]", "P002",
                         "P006", "P003", "P004", "P005", "P007", "P008", "P009", "P010"}));
        // The seventh child of the second group is the Liberações group, which has tag 30; its
        // children carry tag 30 as well, as the check of its second child shows.
        const NoDireitos &liberacoes = arvore[1].filhos[6];
        QCOMPARE(liberacoes.tag, 30);
        QCOMPARE(nomes(liberacoes.filhos),
                 (QStringList{"L007", "L008", "L009", "L010", "L011", "L012", "L013", "L015"}));
        QCOMPARE(liberacoes.filhos[1].caption, QStringLiteral("Altera Data Lançamento"));
        QCOMPARE(liberacoes.filhos[1].tag, 30);
        // The supplier registry is listed under both tabs that show it.
        QCOMPARE(nomes(arvore[2].filhos), (QStringList{"R002", "R003", "R004", "R005", "R006",
                                                       "R007", "R008", "C005", "R009", "R010"}));
        QCOMPARE(nomes(arvore[3].filhos), (QStringList{"K002", "K004", "K006", "K013", "K003",
                                                       "K008", "K005", "K009", "K010", "K012"}));
        // The first leaf of the last group carries tag 99.
        QCOMPARE(arvore[3].filhos[0].tag, 99);
        QCOMPARE(arvore[3].filhos[0].caption, QStringLiteral("Trocar Senha"));
    }

    // Panes tagged 99 and drop-downs without a menu stay out of the tree.
    void rightsTreeSkips()
    {
        // Works on a copy, so the shared model stays as it is for the other tests.
        ModeloMenu m = ModeloMenuPrincipal();
        // Tagging the last tab's first pane as always available removes its four leaves, which
        // leaves six.
        m.ribbon[3].paineis[0].tag = TagSempreDisponivel;
        // A button with neither an action nor menu items.
        BotaoRibbon vazio;
        vazio.caption = "&Vazio";
        m.ribbon[0].paineis[0].botoes << vazio;
        // The ampersand in the tab caption is dropped in the node caption.
        m.ribbon[0].caption = "&Cadastros";
        const QList<NoDireitos> arvore = ArvoreDireitos(m);
        QCOMPARE(arvore[0].caption, QStringLiteral("Cadastros"));
        // The count stays at six, so the empty button added nothing to the tree.
        QCOMPARE(nomes(arvore[0].filhos).size(), 6);
        QCOMPARE(nomes(arvore[3].filhos),
                 (QStringList{"K003", "K008", "K005", "K009", "K010", "K012"}));
    }
};

// No widgets are created here, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestUmodelomenu)
#include "tst_umodelomenu.moc"
