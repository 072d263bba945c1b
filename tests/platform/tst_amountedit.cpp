#include "platform/widgets/amountedit.h"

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

    void typedLikeACashier_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("point as decimal mark") << "3500.50" << 3500.5 << "3.500,50";
        QTest::newRow("pt_BR") << "1.234,56" << 1234.56 << "1.234,56";
        QTest::newRow("comma") << "2,3456" << 2.3456 << "2,35";
        QTest::newRow("negative") << "-10" << -10.0 << "-10,00";
        QTest::newRow("letters are not taken") << "12abc" << 12.0 << "12,00";
        QTest::newRow("no number gives way") << "1.2.3" << 7.0 << "7,00";
        QTest::newRow("emptied is zero") << "" << 0.0 << "0,00";
    }
    void typedLikeACashier()
    {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, shown);
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setValue(7);
        QSignalSpy changed(s.edit, &AmountEdit::valueChanged);
        s.enter();
        QCOMPARE(s.edit->text(), QStringLiteral("7")); // the plain number, selected
        QCOMPARE(s.edit->selectedText(), QStringLiteral("7"));
        QTest::keyClick(s.edit, Qt::Key_Backspace);
        QTest::keyClicks(s.edit, typed);
        s.leave();
        QCOMPARE(s.edit->value(), value);
        QCOMPARE(s.edit->text(), shown);
        if (value != 7.0)
            QCOMPARE(changed.last().at(0).toDouble(), value);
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

        // Read-only: nothing typed reaches the value; code still sets it.
        s.edit->setReadOnly(true);
        s.enter();
        QTest::keyClicks(s.edit, QStringLiteral("5"));
        QCOMPARE(s.edit->value(), 12.0);
        s.edit->setValue(0.1 + 0.2);
        QCOMPARE(s.edit->text(), QStringLiteral("0,3"));
        s.leave();
        QCOMPARE(s.edit->value(), 0.1 + 0.2);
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
