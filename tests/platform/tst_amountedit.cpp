#include "platform/text/numbermask.h"
#include "platform/widgets/amountedit.h"
#include "support/testenvironment.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace
{

// A field and a neighbour to leave it for, in an active window.
struct Screen {
    QWidget window;
    AmountEdit *edit = new AmountEdit;
    QLineEdit *other = new QLineEdit;
    Screen()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(other); // the window's first focus
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
    }
    void enter() { edit->setFocus(Qt::TabFocusReason); }
    void leave() { other->setFocus(Qt::TabFocusReason); }
};

// The ways text comes into a field, each as a user takes it.
enum class Way {
    TypedAfterTab,
    TypedAfterFocusByCode, // a dialog putting the focus in the field
    TypedAfterClick,
    CtrlV,
    ShiftInsert,
    MenuPaste,    // right click, then the context menu's paste
    MiddleButton, // the X11 selection
    Drop,         // dropped on the field being typed in
    DropOnMask,   // dropped on the field while another has the focus
    SetText,      // a text set by code
    PasteUndoRedo, // pasted, undone, then redone
};

const char *wayName(Way way)
{
    switch (way) {
    case Way::TypedAfterTab:
        return "typed after Tab";
    case Way::TypedAfterFocusByCode:
        return "typed after focus by code";
    case Way::TypedAfterClick:
        return "typed after a click";
    case Way::CtrlV:
        return "Ctrl+V";
    case Way::ShiftInsert:
        return "Shift+Insert";
    case Way::MenuPaste:
        return "context menu paste";
    case Way::MiddleButton:
        return "middle button";
    case Way::Drop:
        return "drop";
    case Way::DropOnMask:
        return "drop on a field not in use";
    case Way::SetText:
        return "set by code";
    case Way::PasteUndoRedo:
        return "pasted, undone and redone";
    }
    return "";
}

bool typed(Way way)
{
    return way == Way::TypedAfterTab || way == Way::TypedAfterFocusByCode ||
           way == Way::TypedAfterClick;
}

QAction *pasteAction(QMenu *menu)
{
    const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction *action : menu->actions())
        if (!shortcut.isEmpty() && action->text().endsWith(shortcut))
            return action;
    return nullptr;
}

void drop(QWidget *target, const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    delete mime;
}

// Puts `text` into the field of `s` the way given, from another field holding the focus.
void enterText(Screen &s, Way way, const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QPoint middle = s.edit->rect().center();
    switch (way) {
    case Way::TypedAfterTab:
        s.enter();
        QTest::keyClicks(s.edit, text);
        return;
    case Way::TypedAfterFocusByCode:
        s.edit->setFocus();
        QTest::keyClicks(s.edit, text);
        return;
    case Way::TypedAfterClick:
        QTest::mouseClick(s.edit, Qt::LeftButton, {}, middle);
        QTest::keyClicks(s.edit, text);
        return;
    case Way::CtrlV:
        clipboard->setText(text);
        s.enter();
        QTest::keyClick(s.edit, Qt::Key_V, Qt::ControlModifier);
        return;
    case Way::ShiftInsert:
        clipboard->setText(text);
        s.enter();
        QTest::keyClick(s.edit, Qt::Key_Insert, Qt::ShiftModifier);
        return;
    case Way::MenuPaste: {
        clipboard->setText(text);
        QTest::mouseClick(s.edit, Qt::RightButton, {}, middle);
        std::unique_ptr<QMenu> menu(s.edit->createStandardContextMenu());
        QAction *paste = pasteAction(menu.get());
        QVERIFY(paste);
        QVERIFY(paste->isEnabled());
        paste->trigger();
        return;
    }
    case Way::MiddleButton:
        if (clipboard->supportsSelection()) {
            clipboard->setText(text, QClipboard::Selection);
            QTest::mouseClick(s.edit, Qt::MiddleButton, {}, middle);
        } else {
            // No X11 selection on this platform: the press as a user makes it, then what a
            // line edit does on the release (QLineEdit::insert of the selection's text).
            QTest::mousePress(s.edit, Qt::MiddleButton, {}, middle);
            s.edit->insert(text);
            QTest::mouseRelease(s.edit, Qt::MiddleButton, {}, middle);
        }
        return;
    case Way::Drop:
        s.enter();
        drop(s.edit, text);
        return;
    case Way::DropOnMask:
        drop(s.edit, text);
        return;
    case Way::SetText:
        s.edit->setText(text);
        return;
    case Way::PasteUndoRedo:
        enterText(s, Way::CtrlV, text);
        QTest::keyClick(s.edit, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(s.edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        return;
    }
}

} // namespace

class TestAmountEdit : public QObject
{
    Q_OBJECT

private slots:
    void showsTheMaskAndKeepsTheFullValue_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("gross") << "KG ,0.00;-KG ,0.00" << 2.3456 << "KG 2,35";
        QTest::newRow("gross negative") << "KG ,0.00;-KG ,0.00" << -1234.5 << "-KG 1.234,50";
        QTest::newRow("purity") << "% ,0.00;-% ,0.00" << 80.125 << "% 80,13";
        QTest::newRow("price per gram") << "R$ ,0.00;-R$ ,0.00" << 250.0 << "R$ 250,00";
        QTest::newRow("amount") << "#,##0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("money") << "R$ #,##0.00" << 0.0 << "R$ 0,00";
    }
    void showsTheMaskAndKeepsTheFullValue()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, shown);
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setDisplayFormat(mask);
        s.edit->setValue(value);
        QCOMPARE(s.edit->text(), shown);
        // Passing through the field without typing changes nothing.
        s.enter();
        s.leave();
        QCOMPARE(s.edit->text(), shown);
        QCOMPARE(s.edit->value(), value);
    }

    // What a hurried cashier types, and the value or the refusal each gives: a number the
    // field cannot hold as typed goes back to the value from before it, with a message.
    void typedLikeACashier_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("wholeNumberRefused");
        QTest::newRow("point as decimal mark") << "3500.50" << 3500.5 << "3.500,50"
                                               << "" << false;
        QTest::newRow("pt_BR") << "1.234,56" << 1234.56 << "1.234,56"
                               << "" << false;
        QTest::newRow("thousands") << "2.500" << 2500.0 << "2.500,00"
                                   << "" << false;
        QTest::newRow("comma") << "2,3456" << 2.3456 << "2,35"
                               << "" << false;
        QTest::newRow("negative") << "-10" << -10.0 << "-10,00"
                                  << "" << false;
        // A key that cannot be part of a number is refused with a message, the keys after
        // it with it; the number typed before it stays.
        QTest::newRow("letters are not taken")
            << "12abc" << 12.0 << "12,00"
            << "O caractere \"a\" não faz parte de um número" << false;
        QTest::newRow("a date typed into an amount") << "15/12/26" << 15.0 << "15,00"
                                                     << "O caractere \"/\"" << false;
        QTest::newRow("no number gives way") << "1.2.3" << 7.0 << "7,00"
                                             << "\"1.2.3\" não é um número" << false;
        QTest::newRow("thousands or decimals give way")
            << "1234.567" << 7.0 << "7,00"
            << "não diz se o ponto separa milhares" << false;
        QTest::newRow("emptied is zero") << "" << 0.0 << "0,00"
                                         << "" << false;
        QTest::newRow("fifteen digits")
            << "123456789012,345" << 123456789012.345 << "123.456.789.012,35"
            << "" << false;
        QTest::newRow("thirteen whole digits and cents")
            << "1234567890123,45" << 1234567890123.45 << "1.234.567.890.123,45"
            << "" << false;
        // A figure of more than 15 digits, counted with the two decimals shown, is refused
        // whole: back to the value from before it.
        QTest::newRow("cents of fourteen whole digits")
            << "12345678901234,56" << 7.0 << "7,00"
            << "\"12345678901234\" tem algarismos demais" << true;
        QTest::newRow("twenty digits") << "12345678901234567890" << 7.0 << "7,00"
                                       << "Digite no máximo 15 algarismos, até 13 antes da "
                                          "vírgula neste campo de 2 casas decimais."
                                       << true;
        QTest::newRow("decimals past what is held") << "1,00000000000000001" << 7.0 << "7,00"
                                                    << "algarismos demais" << true;
        QTest::newRow("sixteen digits with decimals")
            << "1234,567890123456" << 7.0 << "7,00"
            << "\"1234,567890123456\" tem algarismos" << true;
    }
    void typedLikeACashier()
    {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        QFETCH(bool, wholeNumberRefused);
        TestEnvironment env;
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setValue(7);
        QSignalSpy changed(s.edit, &AmountEdit::valueChanged);
        s.enter();
        QCOMPARE(s.edit->text(), QStringLiteral("7")); // the plain number, selected
        QCOMPARE(s.edit->selectedText(), QStringLiteral("7"));
        QTest::keyClick(s.edit, Qt::Key_Backspace);
        QTest::keyClicks(s.edit, typed);
        QCoreApplication::processEvents(); // a refusal is told once the keys are handled
        if (wholeNumberRefused) {
            // Still in the field, the value from before is back and selected to type over.
            QCOMPARE(s.edit->text(), QStringLiteral("7"));
            QCOMPARE(s.edit->selectedText(), QStringLiteral("7"));
        }
        s.leave();
        QCoreApplication::processEvents(); // a text that is no number is told on leaving
        QCOMPARE(s.edit->value(), value);
        QCOMPARE(s.edit->text(), shown);
        QCOMPARE(env.messages.size(), refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty()) {
            QCOMPARE(env.messages.first().title, QStringLiteral("Atenção"));
            QVERIFY2(env.messages.first().text.contains(refusal),
                     qPrintable(env.messages.first().text));
        }
        if (value != 7.0)
            QCOMPARE(changed.last().at(0).toDouble(), value);
    }

    // A click into the field: on a zero it selects the zero, as Tab does, so the digits
    // typed replace it wherever the click landed; on another figure the cursor stays where
    // the click put it.
    void clickedLikeACashier_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("atTheLeft");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("result");
        QTest::newRow("zero, left of it") << 0.0 << true << "5" << 5.0;
        QTest::newRow("zero, right of it") << 0.0 << false << "3500,50" << 3500.5;
        QTest::newRow("figure, left of it") << 12.0 << true << "5" << 512.0;
        QTest::newRow("figure, right of it") << 12.0 << false << "5" << 125.0;
    }
    void clickedLikeACashier()
    {
        QFETCH(double, value);
        QFETCH(bool, atTheLeft);
        QFETCH(QString, typed);
        QFETCH(double, result);
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setValue(value);
        QVERIFY(s.other->hasFocus());
        const QRect r = s.edit->rect();
        QTest::mouseClick(s.edit, Qt::LeftButton, {},
                          QPoint(atTheLeft ? 3 : r.width() - 3, r.height() / 2));
        QVERIFY(s.edit->hasFocus());
        QCOMPARE(s.edit->selectedText(), value == 0.0 ? QStringLiteral("0") : QString());
        QTest::keyClicks(s.edit, typed);
        s.leave();
        QCOMPARE(s.edit->value(), result);
    }

    // Pasted texts (Ctrl+V over the selected value): trimmed and taken when they read as
    // one number, else refused with a message and the field left as it was.
    void pastedLikeACashier_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("blanks around") << " 300 " << 300.0 << "";
        QTest::newRow("grouped with cents") << "3.500,50" << 3500.5 << "";
        QTest::newRow("point as decimal mark") << "3500.50" << 3500.5 << "";
        QTest::newRow("a line from a spreadsheet") << "1.234,56\n" << 1234.56 << "";
        QTest::newRow("copied from a money field") << "R$ 250,00" << 250.0 << "";
        QTest::newRow("copied from a weight field") << "-KG 2,35" << -2.35 << "";
        QTest::newRow("blanks inside are ambiguous")
            << " 3 00,5 " << 7.0 << "O texto colado \" 3 00,5 \" tem espaços entre os algarismos";
        QTest::newRow("words") << "trezentos" << 7.0 << "não é um número";
        QTest::newRow("English grouping") << "3,500.50" << 7.0 << "não é um número";
        QTest::newRow("twenty digits") << "12345678901234567890" << 7.0 << "algarismos demais";
        QTest::newRow("only blanks") << "   " << 7.0 << "";
    }
    void pastedLikeACashier()
    {
        QFETCH(QString, pasted);
        QFETCH(double, value);
        QFETCH(QString, refusal);
        TestEnvironment env;
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setValue(7);
        s.enter();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(s.edit, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(s.edit->value(), value);
        QCOMPARE(env.messages.size(), refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty())
            QVERIFY2(env.messages.first().text.contains(refusal),
                     qPrintable(env.messages.first().text));
        s.leave();
        QCOMPARE(s.edit->value(), value);
    }

    void pasteAtTheCursorMakesOneNumber()
    {
        TestEnvironment env;
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.enter();
        QTest::keyClick(s.edit, Qt::Key_Backspace);
        QTest::keyClicks(s.edit, QStringLiteral("12,"));
        s.edit->pasteText(QStringLiteral(" 5 "));
        QCOMPARE(s.edit->text(), QStringLiteral("12,5"));
        QCOMPARE(s.edit->value(), 12.5);
        // "12,5" with ",7" after it is no number: refused, the field as it was.
        s.edit->pasteText(QStringLiteral(",7"));
        QCoreApplication::processEvents();
        QCOMPARE(s.edit->text(), QStringLiteral("12,5"));
        QCOMPARE(env.messages.size(), 1);
        QVERIFY(env.messages.first().text.contains(QStringLiteral("não forma um número")));
        // Read-only: a paste changes nothing and tells nothing.
        s.edit->setReadOnly(true);
        s.edit->pasteText(QStringLiteral("300"));
        QCOMPARE(s.edit->value(), 12.5);
        QCOMPARE(env.messages.size(), 1);
    }

    // A computed field shows its mask whatever the focus did: read-only and focused, or
    // left while a box was over it (the focus then moves on without telling it).
    void computedFieldsShowTheirMask()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setDisplayFormat(QStringLiteral("R$ ,0.00;-R$ ,0.00"));
        s.edit->setReadOnly(true);
        s.enter();
        s.edit->setValue(2.0 / 3.0);
        QCOMPARE(s.edit->text(), QStringLiteral("R$ 0,67"));
        s.edit->setValue(0);
        QCOMPARE(s.edit->text(), QStringLiteral("R$ 0,00"));
        // Made editable while in it: the plain number to type over; read-only again: the mask.
        s.edit->setValue(242.591280000001);
        s.edit->setReadOnly(false);
        QCOMPARE(s.edit->text(), QStringLiteral("242,591280000001"));
        s.edit->setReadOnly(true);
        QCOMPARE(s.edit->text(), QStringLiteral("R$ 242,59"));

        s.edit->setReadOnly(false);
        s.enter();
        QWidget box;
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        s.other->setFocus(); // the screen moves on while the box is over it
        box.close();
        s.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        QCOMPARE(QApplication::focusWidget(), s.other);
        s.edit->setValue(242.591280000001);
        QCOMPARE(s.edit->text(), QStringLiteral("R$ 242,59"));
        s.edit->setValue(0);
        QCOMPARE(s.edit->text(), QStringLiteral("R$ 0,00"));
        // Coming back to it, it is typed in again.
        s.enter();
        QCOMPARE(s.edit->text(), QStringLiteral("0"));
    }

    void everyChangeIsSignalled()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        QSignalSpy changed(s.edit, &AmountEdit::valueChanged);
        QSignalSpy entered(s.edit, &AmountEdit::entered);
        QSignalSpy left(s.edit, &AmountEdit::left);
        s.edit->setValue(2.345);
        s.edit->setValue(2.345);
        QCOMPARE(changed.count(), 1);
        // A handler rounding on entry sees the plain text and selects it.
        const auto rounding = connect(s.edit, &AmountEdit::entered, s.edit, [&] {
            s.edit->setValue(2.34);
            s.edit->selectAll();
        });
        s.enter();
        QCOMPARE(entered.count(), 1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(s.edit->text(), QStringLiteral("2,34"));
        QTest::keyClicks(s.edit, QStringLiteral("12"));
        QCOMPARE(changed.count(), 4); // 1, then 12
        QCOMPARE(s.edit->value(), 12.0);
        s.leave();
        QCOMPARE(left.count(), 1);
        disconnect(rounding);

        // Read-only: nothing typed reaches the value; code still sets it, shown masked.
        s.edit->setReadOnly(true);
        s.enter();
        QTest::keyClicks(s.edit, QStringLiteral("5"));
        QCOMPARE(s.edit->value(), 12.0);
        s.edit->setValue(0.1 + 0.2);
        QCOMPARE(s.edit->text(), QStringLiteral("0,30"));
        s.leave();
        QCOMPARE(s.edit->value(), 0.1 + 0.2);
    }

    // A figure longer than the field never loses its first digits without a mark; typed in,
    // the field scrolls as any line edit.
    void longFigureIsElidedWithAMark()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setFixedWidth(90);
        s.edit->setDisplayFormat(QStringLiteral("KG ,0.00;-KG ,0.00"));
        s.edit->setValue(41152263004.12);
        const QString whole = QStringLiteral("KG 41.152.263.004,12");
        QCOMPARE(s.edit->text(), whole);
        s.edit->repaint();
        QVERIFY2(s.edit->shownText().startsWith(QChar(0x2026)), qPrintable(s.edit->shownText()));
        QVERIFY(s.edit->shownText().endsWith(QStringLiteral("004,12")));
        QCOMPARE(s.edit->toolTip(), whole);
        s.enter();
        QCOMPARE(s.edit->shownText(), QStringLiteral("41152263004,12"));
        s.edit->setFixedWidth(400);
        s.leave();
        s.edit->repaint();
        QCOMPARE(s.edit->shownText(), whole);
        QVERIFY(s.edit->toolTip().isEmpty());
    }

    void anotherWindowOverTheFieldIsNoLeaving()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setValue(1.5);
        s.enter();
        QSignalSpy left(s.edit, &AmountEdit::left);
        QWidget box;
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QCOMPARE(left.count(), 0);
        QCOMPARE(s.edit->text(), QStringLiteral("1,5"));
    }
    // Every way text comes into the field reads it alike, whatever mask the field shows:
    // the same texts give the same value, or the same refusal with a message and the value
    // from before kept. The field shows 0 to start with, as a new entry does: a zero standing
    // for no value is replaced wherever the cursor stands, never joined ("300" is never 3000
    // nor 0300). The bound of digits counts the decimals the mask shows.
    void enteredEveryWay_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("refusal");
        struct Case {
            const char *name;
            QString text;
            double whole; // put in at once (pasted, dropped, set by code)
            QString wholeRefusal;
            double typed; // typed key by key
            QString typedRefusal;
            bool fitsFourDecimals = true; // else refused for its digits under four decimals
        };
        const QString noNumber = QStringLiteral("não é um número");
        const QString tooMany = QStringLiteral("tem algarismos demais");
        const QString ambiguous = QStringLiteral("não diz se o ponto separa milhares");
        const QList<Case> cases = {
            {"300 into 0", "300", 300, "", 300, ""},
            {"12,5 into 0", "12,5", 12.5, "", 12.5, ""},
            {"blanks around", " 1.234,56 ", 1234.56, "", 1234.56, ""},
            {"thousands", "2.500", 2500, "", 2500, ""},
            {"thousands of four digits", "1.234", 1234, "", 1234, ""},
            {"millions", "1.234.567", 1234567, "", 1234567, ""},
            {"money copied", "R$ 3.500", 3500, "", 0, "O caractere \"R\""},
            {"negative money copied", "-R$ 1.000", -1000, "", 0, "O caractere \"R\""},
            {"weight copied", "-KG 2,35", -2.35, "", 0, "O caractere \"K\""},
            {"point as decimal mark", "3500.50", 3500.5, "", 3500.5, ""},
            {"a point before one digit", "1.5", 1.5, "", 1.5, ""},
            {"an exponent", "1e5", 0, noNumber, 1, "O caractere \"e\""},
            {"a date", "15/12/26", 0, noNumber, 15, "O caractere \"/\""},
            {"words", "abc", 0, noNumber, 0, "O caractere \"a\""},
            {"thousands or decimals", "1234.567", 0, ambiguous, 0, ambiguous},
            {"sixteen digits", "1234567890123456", 0, tooMany, 0, tooMany},
            {"sixteen digits with decimals", "1234,567890123456", 0, tooMany, 0, tooMany},
            {"fifteen digits", "1234567890123,45", 1234567890123.45, "", 1234567890123.45, "",
             false},
            {"eleven whole digits, four decimals", "12345678901,2345", 12345678901.2345, "",
             12345678901.2345, ""},
            {"twelve whole digits", "123456789012", 123456789012, "", 123456789012, "", false},
        };
        // Each shape of mask the forms use: two decimals bare, with a unit before, four.
        const QStringList masks = {
            QStringLiteral("#,##0.00"),
            QStringLiteral("KG ,0.00;-KG ,0.00"),
            QStringLiteral("R$ ,0.0000;-R$ ,0.0000"),
        };
        for (const QString &mask : masks) {
            const bool four = NumberMask::decimals(mask) == 4;
            for (int w = int(Way::TypedAfterTab); w <= int(Way::PasteUndoRedo); ++w) {
                const Way way = Way(w);
                for (const Case &c : cases) {
                    const bool keys = typed(way);
                    double value = keys ? c.typed : c.whole;
                    QString refusal = keys ? c.typedRefusal : c.wholeRefusal;
                    if (four && !c.fitsFourDecimals) {
                        value = 0;
                        refusal = tooMany;
                    }
                    QTest::addRow("%s, %s, %s", qPrintable(mask), wayName(way), c.name)
                        << w << mask << c.text << value << refusal;
                }
            }
        }
    }
    void enteredEveryWay()
    {
        QFETCH(int, way);
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, refusal);
        TestEnvironment env;
        Screen s;
        s.edit->setDisplayFormat(mask);
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        QVERIFY(s.other->hasFocus());
        QSignalSpy changed(s.edit, &AmountEdit::valueChanged);
        enterText(s, Way(way), text);
        QCoreApplication::processEvents(); // a refusal is told once the event is over
        // While still in the field, what it holds is what its value is.
        if (s.edit->hasFocus() && refusal.isEmpty())
            QCOMPARE(s.edit->value(), value);
        s.leave();
        QCoreApplication::processEvents();
        QCOMPARE(s.edit->value(), value);
        QCOMPARE(s.edit->text(), NumberMask::format(mask, value));
        // Computed fields follow the value: the last change told is the value held.
        if (value != 0.0)
            QCOMPARE(changed.last().at(0).toDouble(), value);
        QCOMPARE(env.messages.size(), refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty()) {
            QCOMPARE(env.messages.first().title, QStringLiteral("Atenção"));
            QVERIFY2(env.messages.first().text.contains(refusal),
                     qPrintable(env.messages.first().text));
            // The bound the field keeps is the one its message names.
            if (refusal == QLatin1String("tem algarismos demais"))
                QVERIFY2(env.messages.first().text.contains(
                             QStringLiteral("no máximo %1 algarismos, até %2 antes da vírgula")
                                 .arg(NumberMask::MaxDigits)
                                 .arg(NumberMask::wholeDigitsAllowed(s.edit->decimals()))),
                         qPrintable(env.messages.first().text));
        }
    }

    // Undo and redo go back and forth between values the field read, and the value follows.
    void undoAndRedoFollowTheValue()
    {
        TestEnvironment env;
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setValue(7);
        s.enter();
        QTest::keyClicks(s.edit, QStringLiteral("2.500"));
        QCOMPARE(s.edit->value(), 2500.0);
        QTest::keyClick(s.edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(s.edit->text(), QStringLiteral("7"));
        QCOMPARE(s.edit->value(), 7.0);
        QTest::keyClick(s.edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(s.edit->text(), QStringLiteral("2.500"));
        QCOMPARE(s.edit->value(), 2500.0);
        // A digit taken back makes "2.50", a decimal; undone, the thousands again.
        QTest::keyClick(s.edit, Qt::Key_Backspace);
        QCOMPARE(s.edit->value(), 2.5);
        QTest::keyClick(s.edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(s.edit->value(), 2500.0);
        s.leave();
        QCOMPARE(s.edit->text(), QStringLiteral("2.500,00"));
        QVERIFY(env.messages.isEmpty());
    }

    // However the focus comes into a field showing zero, the zero is selected: "12,5"
    // typed is 12,5, never 012,5 (a dialog opening with the focus in its amount field).
    void zeroSelectedHoweverTheFocusComes_data()
    {
        QTest::addColumn<int>("reason");
        QTest::newRow("Tab") << int(Qt::TabFocusReason);
        QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason);
        QTest::newRow("code") << int(Qt::OtherFocusReason);
        QTest::newRow("a shortcut") << int(Qt::ShortcutFocusReason);
        QTest::newRow("a window opening with it") << int(Qt::ActiveWindowFocusReason);
    }
    void zeroSelectedHoweverTheFocusComes()
    {
        QFETCH(int, reason);
        QWidget dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *bruto = new AmountEdit;
        bruto->setDisplayFormat(QStringLiteral(" ,0.0000;- ,0.0000"));
        layout->addWidget(bruto);
        layout->addWidget(new QLineEdit);
        if (Qt::FocusReason(reason) == Qt::ActiveWindowFocusReason)
            bruto->setFocus(); // the focus the dialog opens with, before it shows
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        if (Qt::FocusReason(reason) != Qt::ActiveWindowFocusReason)
            bruto->setFocus(Qt::FocusReason(reason));
        QVERIFY(bruto->hasFocus());
        QCOMPARE(bruto->selectedText(), QStringLiteral("0"));
        QTest::keyClicks(bruto, QStringLiteral("12,5"));
        QCOMPARE(bruto->text(), QStringLiteral("12,5"));
        QCOMPARE(bruto->value(), 12.5);
    }

    // The one bound, as a form asks it of a figure it computes into a field.
    void fitsAsTheFieldShows()
    {
        AmountEdit edit;
        QCOMPARE(edit.decimals(), 2);
        QVERIFY(edit.fits(9999999999999.99));
        QVERIFY(!edit.fits(1e13));
        QVERIFY(!edit.fits(9.98e16));
        edit.setDisplayFormat(QStringLiteral("R$ ,0.0000;-R$ ,0.0000"));
        QCOMPARE(edit.decimals(), 4);
        QVERIFY(edit.fits(99999999999.9999));
        QVERIFY(!edit.fits(123456789012.346));
        QVERIFY(edit.fits(-2.0 / 3.0));
    }
};

QTEST_MAIN(TestAmountEdit)
#include "tst_amountedit.moc"
