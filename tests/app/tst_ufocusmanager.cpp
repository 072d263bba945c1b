/*
 * Tests a focus manager that paints the Base palette role of the focused control with a highlight
 * colour and gives the control back its earlier look when the highlight moves on. The manager is
 * built from a first argument, a window or nullptr, and the colour. HighlightControl can be called
 * directly, and passing nullptr clears the highlight. LastControl names the painted control and
 * SavedColor holds the colour it had before. The tests cover which control kinds are painted,
 * focus moving through a form, a painted control being deleted and a manager deleted before any
 * focus change.
 */
#include "app/ufocusmanager.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace
{
// Highlight colour shared by every test; a control counts as highlighted when its Base colour
// equals it exactly.
const QColor Realce(0xFF, 0xFF, 0xA8);
}

class TestUfocusmanager : public QObject
{
    Q_OBJECT

private slots:
    // Single-line entry controls are expected to be painted, including both kinds of combo box and
    // the date picker; multi-line text editors and buttons are expected to be left alone.
    void kindsOfControls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("line edit") << "edit" << true;
        QTest::newRow("combo box") << "combo" << true;
        QTest::newRow("editable combo box") << "editablecombo" << true;
        QTest::newRow("date picker") << "date" << true;
        QTest::newRow("memo") << "memo" << false;
        QTest::newRow("plain memo") << "plainmemo" << false;
        QTest::newRow("button") << "button" << false;
    }
    // Calls HighlightControl directly, so no window has to be shown or focused.
    void kindsOfControls()
    {
        QFETCH(QString, kind);
        QFETCH(bool, highlighted);
        QWidget window;
        QWidget *control = nullptr;
        if (kind == "edit")
            control = new QLineEdit(&window);
        else if (kind == "combo" || kind == "editablecombo") {
            auto *combo = new QComboBox(&window);
            combo->setEditable(kind == "editablecombo");
            control = combo;
        } else if (kind == "date")
            control = new QDateEdit(&window);
        else if (kind == "memo")
            control = new QTextEdit(&window);
        else if (kind == "plainmemo")
            control = new QPlainTextEdit(&window);
        else
            control = new QPushButton(&window);
        // Taken before the manager is built, so the restore below is compared against the
        // untouched palette.
        const QColor before = control->palette().color(QPalette::Base);

        TFocusManager manager(nullptr, Realce);
        manager.HighlightControl(control);
        // A refused control is not recorded either, so LastControl stays null for it.
        QCOMPARE(manager.LastControl() == control, highlighted);
        QCOMPARE(control->palette().color(QPalette::Base) == Realce, highlighted);
        if (highlighted)
            QCOMPARE(manager.SavedColor(), before);

        // Clearing must restore the painted control and forget it.
        manager.HighlightControl(nullptr);
        QCOMPARE(manager.LastControl(), nullptr);
        QCOMPARE(control->palette().color(QPalette::Base), before);
        // The control must end with no palette of its own, for kinds that were painted as well as
        // kinds that were refused.
        QVERIFY(!control->testAttribute(Qt::WA_SetPalette));
    }

    // Moving between edits gives each its own colour back, also a colour set on purpose.
    void focusMovesThroughTheForm()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *nome = new QLineEdit(&window);
        auto *obs = new QTextEdit(&window);
        auto *valor = new QLineEdit(&window);
        // Valor gets an explicitly set red base, so the test can check that a deliberate colour is
        // what comes back.
        QPalette vermelho = valor->palette();
        vermelho.setColor(QPalette::Base, Qt::red);
        valor->setPalette(vermelho);
        layout->addWidget(nome);
        layout->addWidget(obs);
        layout->addWidget(valor);
        TFocusManager manager(&window, Realce);
        window.show();
        window.activateWindow();
        // Focus changes only arrive once the window is active; without this wait the QTRY checks
        // below would time out.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        nome->setFocus();
        // QTRY is used because the focus change reaches the manager through the event loop.
        QTRY_COMPARE(manager.LastControl(), nome);
        QCOMPARE(nome->palette().color(QPalette::Base), Realce);

        obs->setFocus();
        // Focus on the text editor clears the highlight: nothing is painted, and the line edit it
        // left gets its own colour back.
        QTRY_COMPARE(manager.LastControl(), nullptr);
        QVERIFY(nome->palette().color(QPalette::Base) != Realce);
        QVERIFY(obs->palette().color(QPalette::Base) != Realce);

        valor->setFocus();
        QTRY_COMPARE(manager.LastControl(), valor);
        // SavedColor holds the red that was set on purpose, not a default colour.
        QCOMPARE(manager.SavedColor(), QColor(Qt::red));
        nome->setFocus();
        QTRY_COMPARE(manager.LastControl(), nome);
        // Leaving valor puts the red back rather than a default base.
        QCOMPARE(valor->palette().color(QPalette::Base), QColor(Qt::red));
    }

    void highlightedEditDestroyed()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new QLineEdit(&window);
        auto *other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        TFocusManager manager(&window, Realce);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_COMPARE(manager.LastControl(), edit);

        // Uses a plain QCOMPARE, not QTRY: the manager must forget the deleted edit straight away,
        // with no event-loop turn.
        delete edit;
        QCOMPARE(manager.LastControl(), nullptr);
        other->setFocus();
        QTRY_COMPARE(manager.LastControl(), other);
        // Clearing after the deletion restores only the edit that is still alive.
        manager.HighlightControl(nullptr);
        QVERIFY(other->palette().color(QPalette::Base) != Realce);
    }

    void destroyedManagerStopsListening()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new QLineEdit(&window);
        layout->addWidget(edit);
        auto *manager = new TFocusManager(nullptr, Realce);
        delete manager;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        // Gives the event loop time to deliver the focus change that a manager still listening
        // would have painted.
        QTest::qWait(20);
        QVERIFY(edit->palette().color(QPalette::Base) != Realce);
    }
};

QTEST_MAIN(TestUfocusmanager)
#include "tst_ufocusmanager.moc"
