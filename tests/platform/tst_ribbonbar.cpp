/*
 * Tests RibbonBar from outside: a bar builds tabs, each tab builds panes, and each pane builds
 * buttons tied to a QAction or to a drop-down menu. The tests check the returned objects, their
 * order, and how a button tracks its action's caption, enabled state and visibility. Tests that
 * need real geometry or clicks show the bar and wait for it to be exposed. The other tests check
 * state only. The styles test is data-driven: each row pairs an index with the style expected,
 * including indices outside the list.
 */
#include "platform/widgets/ribbonbar.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

class TestRibbonBar : public QObject
{
    Q_OBJECT

private slots:
    void buildsTabsPanesAndButtons()
    {
        RibbonBar bar;
        QAction abrir(QStringLiteral("Abrir"));
        QAction salvar(QStringLiteral("Salvar"));
        RibbonTab *inicio = bar.addTab(QStringLiteral("Início"));
        RibbonTab *outra = bar.addTab(QStringLiteral("Outra"));
        RibbonPane *arquivo = inicio->addPane(QStringLiteral("Arquivo"));
        RibbonButton *b1 = arquivo->addButton(&abrir);
        RibbonButton *b2 = arquivo->addButton(&salvar);
        QCOMPARE(bar.tabs(), (QList<RibbonTab *>{inicio, outra}));
        QCOMPARE(inicio->panes().size(), 1);
        QCOMPARE(arquivo->caption(), QStringLiteral("Arquivo"));
        // Buttons are listed in the order they were added, and the same holds for tabs.
        QCOMPARE(arquivo->buttons(), (QList<RibbonButton *>{b1, b2}));
        QCOMPARE(b1->caption(), QStringLiteral("Abrir"));
        QCOMPARE(b1->action(), &abrir);
        QVERIFY(!b1->isDropDown());
        QCOMPARE(b1->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy abertos(&abrir, &QAction::triggered);
        QSignalSpy salvos(&salvar, &QAction::triggered);
        // Clicking b2 fires only salvar, so each button is wired to its own action and to no
        // other.
        QTest::mouseClick(b2, Qt::LeftButton);
        QCOMPARE(salvos.size(), 1);
        QCOMPARE(abertos.size(), 0);
    }

    // A plain button shows its action: caption, enabled state and visibility.
    void buttonFollowsItsAction()
    {
        RibbonBar bar;
        QAction acao(QStringLiteral("Clientes"));
        RibbonButton *button =
            bar.addTab(QStringLiteral("A"))->addPane(QStringLiteral("P"))->addButton(&acao);
        acao.setEnabled(false);
        QVERIFY(!button->isEnabled());
        acao.setVisible(false);
        QVERIFY(button->isHidden());
        acao.setVisible(true);
        acao.setEnabled(true);
        acao.setText(QStringLiteral("Clientes 2"));
        QVERIFY(!button->isHidden());
        QVERIFY(button->isEnabled());
        QCOMPARE(button->caption(), QStringLiteral("Clientes 2"));
        // Captions break at the blank that gives the narrowest button.
        acao.setText(QStringLiteral("Caixa Ouro"));
        // With a single blank there is only one possible break, so each word gets its own line.
        QCOMPARE(button->text(), QStringLiteral("Caixa\nOuro"));
        acao.setText(QStringLiteral("Conta Corrente Funcionário"));
        // Breaking after the first word would leave "Corrente Funcionário" as the wider line,
        // while breaking after the second leaves "Conta Corrente", which is narrower; the expected
        // text takes that narrower split.
        QCOMPARE(button->text(), QStringLiteral("Conta Corrente\nFuncionário"));
        acao.setText(QStringLiteral("OP. Liquidação Financeira"));
        QCOMPARE(button->text(), QStringLiteral("OP. Liquidação\nFinanceira"));

        QAction oculta(QStringLiteral("Oculta"));
        oculta.setVisible(false);
        // The action is already hidden when the button is added, so the button must read the
        // action's state at creation, not only on later changes.
        RibbonButton *hidden = bar.tabs()[0]->panes()[0]->addButton(&oculta);
        QVERIFY(hidden->isHidden());
    }

    // A bar too narrow for its buttons asks for more room rather than cutting captions.
    void captionsAreNeverCut()
    {
        RibbonBar bar;
        RibbonPane *pane = bar.addTab(QStringLiteral("A"))->addPane(QStringLiteral("P"));
        QList<QAction *> acoes;
        for (const char *texto : {"Funcionários", "Ordem de Pagamento", "Frente de Caixa",
                                  "Conta Corrente Cliente", "Saldo Geral de Clientes"})
            acoes << new QAction(QString::fromUtf8(texto), &bar);
        for (QAction *acao : acoes)
            pane->addButton(acao);
        // Five long captions in 150 px: the bar is expected to report a wider minimum hint. Each
        // caption line plus 6 px of padding must still fit inside its button.
        bar.resize(150, 130);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(bar.minimumSizeHint().width() > 150);
        for (RibbonButton *button : pane->buttons())
            for (const QString &line : button->text().split('\n'))
                QVERIFY2(button->fontMetrics().horizontalAdvance(line) + 6 <= button->width(),
                         qPrintable(line));
    }

    void dropDownButtonOpensItsMenu()
    {
        RibbonBar bar;
        QMenu menu;
        QAction *item = menu.addAction(QStringLiteral("Item"));
        RibbonButton *button = bar.addTab(QStringLiteral("A"))
                                   ->addPane(QStringLiteral("P"))
                                   ->addDropDownButton(QStringLiteral("Mais"), QIcon(), &menu);
        QVERIFY(button->isDropDown());
        QCOMPARE(button->dropDownMenu(), &menu);
        // A drop-down button holds no action, so nothing but its owner drives its caption or
        // visibility.
        QCOMPARE(button->action(), nullptr);
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        // Its visibility is its owner's, whatever its items do.
        button->setVisible(false);
        item->setVisible(true);
        QVERIFY(button->isHidden());
    }

    void hiddenTabsAndPanes()
    {
        RibbonBar bar;
        bar.addTab(QStringLiteral("A"));
        RibbonTab *b = bar.addTab(QStringLiteral("B"));
        RibbonPane *pane = b->addPane(QStringLiteral("P"));
        bar.addTab(QStringLiteral("C"));
        // Tabs are addressed by position; hiding tab 1 leaves tabs 0 and 2 visible, and tab 2 can
        // still be made current.
        bar.setTabVisible(1, false);
        QVERIFY(bar.isTabVisible(0));
        QVERIFY(!bar.isTabVisible(1));
        QVERIFY(bar.isTabVisible(2));
        pane->setVisible(false);
        QVERIFY(pane->isHidden());
        bar.setCurrentIndex(2);
        QCOMPARE(bar.currentIndex(), 2);
    }

    void styles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("style");
        QTest::newRow("blue") << 0 << int(RibbonBar::Style::Office2007Blue);
        QTest::newRow("silver") << 1 << int(RibbonBar::Style::Office2007Silver);
        QTest::newRow("turquoise") << 2 << int(RibbonBar::Style::Office2007SilverTurquoise);
        QTest::newRow("metro light") << 3 << int(RibbonBar::Style::MetroLight);
        QTest::newRow("metro dark") << 4 << int(RibbonBar::Style::MetroDark);
        // Indices past the last style, or negative, are expected to fall back to Office2007Blue.
        QTest::newRow("past the list") << 5 << int(RibbonBar::Style::Office2007Blue);
        QTest::newRow("negative") << -1 << int(RibbonBar::Style::Office2007Blue);
    }
    void styles()
    {
        QFETCH(int, index);
        QFETCH(int, style);
        RibbonBar bar;
        // The bar is first set to index 4, the dark style, to record its stylesheet. The sheet
        // must then equal the dark one only when the row expects MetroDark, so every other index,
        // even an out-of-range one, has to replace it.
        bar.setRibbonStyle(4);
        const QString dark = bar.styleSheet();
        bar.setRibbonStyle(index);
        QCOMPARE(int(bar.ribbonStyle()), style);
        QCOMPARE(bar.styleSheet() == dark, style == int(RibbonBar::Style::MetroDark));
    }
};

QTEST_MAIN(TestRibbonBar)
#include "tst_ribbonbar.moc"
