#include "platform/widgets/dateedit.h"
#include "support/testenvironment.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

class TestDateEdit : public QObject
{
    Q_OBJECT

private slots:
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("full") << "05/12/2026" << QDate(2026, 12, 5) << "05/12/2026" << false;
        QTest::newRow("short parts") << "1/3/1980" << QDate(1980, 3, 1) << "01/03/1980" << false;
        QTest::newRow("digits only") << "01031980" << QDate(1980, 3, 1) << "01/03/1980" << false;
        QTest::newRow("two-digit year") << "1/3/80" << QDate(1980, 3, 1) << "01/03/1980"
                                        << false;
        QTest::newRow("no such day") << "31/02/2020" << QDate() << "31/02/2020" << true;
        QTest::newRow("no year") << "12/05" << QDate() << "12/05/    " << true;
        QTest::newRow("letters are not taken") << "ab" << QDate() << "  /  /    " << false;
        QTest::newRow("blank") << "" << QDate() << "  /  /    " << false;
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        QFETCH(bool, invalid);
        TestEnvironment env;
        QWidget window;
        auto *edit = new DateEdit;
        auto *other = new QLineEdit;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy refused(edit, &DateEdit::invalidDate);
        QSignalSpy changed(edit, &DateEdit::dateChanged);
        edit->setFocus(Qt::TabFocusReason);
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, typed);
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->date(), date);
        QCOMPARE(edit->displayText(), shown);
        QCOMPARE(edit->isInvalid(), invalid);
        QCOMPARE(edit->isBlank(), !date.isValid() && !invalid);
        QCOMPARE(refused.count(), invalid ? 1 : 0);
        // A year on its way may make passing dates ("05/12/20"); the last one counts.
        QCOMPARE(changed.isEmpty(), !date.isValid());
        if (date.isValid())
            QCOMPARE(changed.last().at(0).toDate(), date);
    }

    // An impossible date is never taken for another day: left by the mouse (to a field or
    // a button), the user is told once and the text stays; a form's check tells it again
    // in the same words and brings the focus back.
    void leftByTheMouseIsToldOnce()
    {
        TestEnvironment env;
        QWidget window;
        auto *edit = new DateEdit;
        auto *other = new QLineEdit;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, QStringLiteral("31022024"));
        other->setFocus(Qt::MouseFocusReason);
        QCOMPARE(env.messages.size(), 0); // after the click is over
        QCoreApplication::processEvents();
        QCOMPARE(env.messages.size(), 1);
        const QString message =
            QStringLiteral("Data inválida: \"31/02/2024\". Digite a data como dd/mm/aaaa.");
        QCOMPARE(env.messages.first().text, message);
        QCOMPARE(env.messages.first().title, QStringLiteral("Atenção"));
        QCOMPARE(QApplication::focusWidget(), other);
        QCOMPARE(edit->text(), QStringLiteral("31/02/2024"));
        QVERIFY(!edit->date().isValid());

        // The save's check, before the message of leaving could show: one message only.
        edit->setFocus();
        other->setFocus(Qt::MouseFocusReason);
        QVERIFY(!DateEdit::checkInputs({edit}));
        QCoreApplication::processEvents();
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages.last().text, message);
        QCOMPARE(QApplication::focusWidget(), edit);
        // Blank or a date, it passes.
        edit->setDate(QDate());
        QVERIFY(edit->checkInput());
        edit->setDate(QDate(2024, 2, 29));
        QVERIFY(edit->checkInput());
        QCOMPARE(env.messages.size(), 2);
    }

    void setByCode()
    {
        DateEdit edit;
        QSignalSpy changed(&edit, &DateEdit::dateChanged);
        QCOMPARE(edit.displayText(), QStringLiteral("  /  /    "));
        QVERIFY(edit.isBlank());
        edit.setDate(QDate(2026, 3, 4));
        QCOMPARE(edit.displayText(), QStringLiteral("04/03/2026"));
        QCOMPARE(edit.date(), QDate(2026, 3, 4));
        edit.setDate(QDate());
        QVERIFY(edit.isBlank());
        QVERIFY(!edit.isInvalid());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toDate(), QDate());
    }
};

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
