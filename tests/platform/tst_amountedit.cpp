#include "platform/widgets/amountedit.h"
#include "support/testenvironment.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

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
        QTest::newRow("point as decimal mark") << "3500.50" << 3500.5 << "3.500,50" << "";
        QTest::newRow("pt_BR") << "1.234,56" << 1234.56 << "1.234,56" << "";
        QTest::newRow("comma") << "2,3456" << 2.3456 << "2,35" << "";
        QTest::newRow("negative") << "-10" << -10.0 << "-10,00" << "";
        QTest::newRow("letters are not taken") << "12abc" << 12.0 << "12,00" << "";
        QTest::newRow("no number gives way") << "1.2.3" << 7.0 << "7,00" << "";
        QTest::newRow("emptied is zero") << "" << 0.0 << "0,00" << "";
        QTest::newRow("fifteen digits") << "123456789012,345" << 123456789012.345
                                        << "123.456.789.012,35" << "";
        QTest::newRow("cents of fourteen whole digits")
            << "12345678901234,56" << 12345678901234.56 << "12.345.678.901.234,56" << "";
        QTest::newRow("twenty digits") << "12345678901234567890" << 7.0 << "7,00"
                                       << "\"12345678901234567\" tem algarismos demais";
        QTest::newRow("decimals past what is held")
            << "1,00000000000000001" << 7.0 << "7,00" << "algarismos demais";
    }
    void typedLikeACashier()
    {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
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
        if (!refusal.isEmpty()) {
            // Still in the field, the value from before is back and selected to type over.
            QCOMPARE(s.edit->text(), QStringLiteral("7"));
            QCOMPARE(s.edit->selectedText(), QStringLiteral("7"));
        }
        s.leave();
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
};

QTEST_MAIN(TestAmountEdit)
#include "tst_amountedit.moc"
