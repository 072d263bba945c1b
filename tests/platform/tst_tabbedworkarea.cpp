/*
 * Exercises TabbedWorkArea as a tab widget with one fixed first page and closable form pages. Each
 * test sets the fixed page first, so opened forms start at index 1. Forms are opened with openPage
 * and looked up with findPage. They are closed through closePage, closeAllPages, the tab's close
 * signal, their own close() or deletion, and listed in the menu from createPageMenu. The local
 * Form counts close events and can refuse them, which shows that the area asks the form before
 * removing its page and emits pageClosed only when the page really goes.
 */
#include "platform/widgets/tabbedworkarea.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QtTest>

namespace
{

// A form that may refuse to close.
class Form : public QWidget
{
public:
    // The title becomes the tab text when openPage gets no label, and later title changes follow
    // it, as openFindAndReopen checks.
    explicit Form(const QString &title) { setWindowTitle(title); }
    // When true, closeEvent ignores the event, so a close through the area leaves the page in
    // place.
    bool refuse = false;
    // Counts every close event, refused or accepted; formRefusesToClose expects 2 after one
    // closePage and one closeAllPages.
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Counting comes before the refusal check, so refused attempts are counted too.
        ++closes;
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

} // namespace

class TestTabbedWorkArea : public QObject
{
    Q_OBJECT

private slots:
    void fixedPageCannotClose()
    {
        TabbedWorkArea area;
        auto *inicio = new QWidget;
        area.setFixedPage(inicio, QStringLiteral("Inicio"));
        QCOMPARE(area.count(), 1);
        QCOMPARE(area.tabText(0), QStringLiteral("Inicio"));
        // The fixed page gets no close button on the right side.
        QCOMPARE(area.tabBar()->tabButton(0, QTabBar::RightSide), nullptr);
        // closePage refuses the fixed page and reports false, leaving the count at 1.
        QVERIFY(!area.closePage(0));
        QCOMPARE(area.count(), 1);
        // findPage only knows forms opened with openPage, so the fixed page is not found.
        QVERIFY(area.findPage(inicio) == nullptr);
    }

    void openFindAndReopen()
    {
        TabbedWorkArea area;
        area.setFixedPage(new QWidget, QStringLiteral("Inicio"));
        QPointer<Form> a = new Form(QStringLiteral("Caixa Dinheiro"));
        QPointer<Form> b = new Form(QStringLiteral("Caixa Ouro"));
        QVERIFY(area.findPage(a) == nullptr);
        // No label is given, so the tab takes the form's window title.
        area.openPage(a);
        area.openPage(b, QStringLiteral("Ouro"));
        QCOMPARE(area.count(), 3);
        // The page opened last becomes the current one.
        QCOMPARE(area.currentWidget(), b.data());
        QCOMPARE(area.tabText(1), QStringLiteral("Caixa Dinheiro"));
        QCOMPARE(area.tabText(2), QStringLiteral("Ouro"));
        // The close button is accepted on either side of the tab.
        QVERIFY(area.tabBar()->tabButton(1, QTabBar::RightSide) ||
                area.tabBar()->tabButton(1, QTabBar::LeftSide));

        // Opening a form that has its page shows that page, no second one.
        area.openPage(a);
        QCOMPARE(area.count(), 3);
        QCOMPARE(area.currentWidget(), a.data());
        QCOMPARE(area.findPage(a), a.data());

        // A form opened without a label has its tab text follow each title change.
        a->setWindowTitle(QStringLiteral("Caixa Dinheiro - filtro"));
        QCOMPARE(area.tabText(1), QStringLiteral("Caixa Dinheiro - filtro"));
        // A form opened with its own label keeps that label whatever its title becomes.
        b->setWindowTitle(QStringLiteral("ignored"));
        QCOMPARE(area.tabText(2), QStringLiteral("Ouro"));
        // forms() lists the opened forms in tab order, without the fixed page.
        QCOMPARE(area.forms(), (QList<QWidget *>{a, b}));
    }

    // Three ways a page may go, each expected to end alike: one pageClosed carrying the form, the
    // page removed and the form freed.
    void closingPages_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("tab close button") << "button";
        QTest::newRow("form closes itself") << "self";
        QTest::newRow("form deleted") << "delete";
    }
    void closingPages()
    {
        QFETCH(QString, how);
        TabbedWorkArea area;
        area.setFixedPage(new QWidget, QStringLiteral("Inicio"));
        QPointer<Form> form = new Form(QStringLiteral("Auditoria"));
        area.openPage(form);
        QSignalSpy closed(&area, &TabbedWorkArea::pageClosed);
        // The raw pointer is kept because the QPointer turns null once the form is deleted.
        QObject *identity = form.data();
        if (how == "button")
            emit area.tabCloseRequested(1);
        else if (how == "self")
            form->close();
        else
            delete form.data();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed[0][0].value<QObject *>(), identity);
        QCOMPARE(area.count(), 1);
        QVERIFY(area.forms().isEmpty());
        // QTRY_VERIFY keeps running the event loop, so the form may be freed later rather than at
        // once.
        QTRY_VERIFY(form.isNull()); // a closed page's form is freed
    }

    void formRefusesToClose()
    {
        TabbedWorkArea area;
        area.setFixedPage(new QWidget, QStringLiteral("Inicio"));
        QPointer<Form> form = new Form(QStringLiteral("Cliente"));
        form->refuse = true;
        area.openPage(form);
        QSignalSpy closed(&area, &TabbedWorkArea::pageClosed);
        // closePage reports false when the form ignores its close event.
        QVERIFY(!area.closePage(1));
        area.closeAllPages();
        // closeAllPages also asks the form, which gives the second counted close event.
        QCOMPARE(form->closes, 2);
        QCOMPARE(closed.size(), 0);
        QCOMPARE(area.count(), 2);
        // Lets the event loop run so that any pending deletion would have happened; the refused
        // form must still exist.
        QTest::qWait(10);
        QVERIFY(!form.isNull());
        form->refuse = false;
        // Once the form accepts, the same call succeeds and pageClosed fires once.
        QVERIFY(area.closePage(1));
        QCOMPARE(closed.size(), 1);
    }

    void pageMenu()
    {
        TabbedWorkArea area;
        area.setFixedPage(new QWidget, QStringLiteral("Inicio"));
        auto *a = new Form(QStringLiteral("Um"));
        auto *b = new Form(QStringLiteral("Dois"));
        area.openPage(a);
        area.openPage(b);
        QMenu *menu = area.createPageMenu(QStringLiteral("Janelas"), &area);
        // Emitting aboutToShow by hand fills the menu; it is emitted again before each later read
        // so the entries match the pages present.
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        // Separators are left out here; after the two commands come one entry per page in tab
        // order, the fixed page included.
        QCOMPARE(texts,
                 (QStringList{"Fechar página", "Fechar todas as páginas", "Inicio", "Um", "Dois"}));
        // Index 4 counts one separator placed among the first four actions, which puts Um at 4.
        menu->actions().at(4)->trigger(); // "Um"
        QCOMPARE(area.currentWidget(), a);
        // Closes the current page, now Um, leaving Inicio and Dois.
        menu->actions().at(0)->trigger(); // close the current page
        QCOMPARE(area.count(), 2);
        emit menu->aboutToShow();
        menu->actions().at(1)->trigger(); // close all
        QCOMPARE(area.count(), 1);
        emit menu->aboutToShow();
        // With only the fixed page left, the close-page command is disabled.
        QVERIFY(!menu->actions().at(0)->isEnabled()); // the fixed page stays
    }
};

QTEST_MAIN(TestTabbedWorkArea)
#include "tst_tabbedworkarea.moc"
