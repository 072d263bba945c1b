#include "platform/text/datetext.h"
#include "platform/widgets/dateedit.h"
#include "support/testenvironment.h"

#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// A date field and a neighbour to leave it for, in an active window.
struct Screen {
    QWidget window;
    QLineEdit *other = new QLineEdit;
    DateEdit *edit = new DateEdit;
    Screen()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
    }
    // A point `fraction` of the way across the field's text, a few pixels in at 0.
    QPoint at(double fraction) const
    {
        const QRect r = edit->rect();
        return {std::clamp(int(r.width() * fraction), 4, r.width() - 4), r.height() / 2};
    }
};

} // namespace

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
        QTest::newRow("two-digit year") << "1/3/80" << QDate(1980, 3, 1) << "01/03/1980" << false;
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
    // A click anywhere in the field, then a date typed: it lands where the user means it,
    // whatever the click did to the cursor. Blank, the date is typed from the start; partly
    // typed, a click among the blanks goes on after what is typed.
    void typedAfterAClick_data()
    {
        QTest::addColumn<QString>("start"); // typed before the click, from the start
        QTest::addColumn<double>("click");  // where, across the field
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("date");
        const QDate day(2026, 12, 10);
        for (const double click : {0.02, 0.08, 0.3, 0.5, 0.75, 0.98}) {
            QTest::addRow("blank, click at %.2f", click) << "" << click << "10122026"
                                                         << "10/12/2026" << day;
            QTest::addRow("blank, parts, click at %.2f", click)
                << "" << click << "1/3/80"
                << "01/03/1980" << QDate(1980, 3, 1);
        }
        // Among the blanks of the year, after a day and month typed.
        for (const double click : {0.75, 0.98})
            QTest::addRow("day and month typed, click at %.2f", click) << "1012" << click << "2026"
                                                                       << "10/12/2026" << day;
        // In the year, with the month still blank: the month comes first.
        QTest::newRow("day typed, click in the year") << "10" << 0.9 << "122026"
                                                      << "10/12/2026" << day;
        // On typed digits, the click is where the user means to type over.
        QTest::newRow("on the day of a date") << "10122026" << 0.02 << "2"
                                              << "20/12/2026" << QDate(2026, 12, 20);
    }
    void typedAfterAClick()
    {
        QFETCH(QString, start);
        QFETCH(double, click);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, date);
        TestEnvironment env;
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        if (!start.isEmpty()) {
            s.edit->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(s.edit, start);
            s.other->setFocus(Qt::TabFocusReason);
        }
        QTest::mouseClick(s.edit, Qt::LeftButton, {}, s.at(click));
        QVERIFY(s.edit->hasFocus());
        QTest::keyClicks(s.edit, typed);
        s.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(s.edit->text(), shown);
        QCOMPARE(s.edit->date(), date);
        QVERIFY(env.messages.isEmpty());
    }

    // Every way a text comes into the field reads it alike: a whole date replaces what was
    // there wherever it lands; what is no date is refused with a message, the field kept.
    void enteredEveryWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal");
        const QStringList ways = {"Ctrl+V",        "Ctrl+V over it", "Shift+Insert",
                                  "middle button", "drop",           "set by code"};
        for (const QString &way : ways) {
            const QByteArray w = way.toUtf8();
            QTest::addRow("%s, a date", w.data()) << way << "10/12/2026"
                                                  << "10/12/2026"
                                                  << "";
            QTest::addRow("%s, short parts", w.data()) << way << " 5/1/27 "
                                                       << "05/01/2027"
                                                       << "";
            QTest::addRow("%s, digits", w.data()) << way << "10122026"
                                                  << "10/12/2026"
                                                  << "";
            QTest::addRow("%s, signed year", w.data()) << way << "01/01/-1"
                                                       << "15/12/2026"
                                                       << "\"01/01/-1\" não é uma data";
            QTest::addRow("%s, other separators", w.data()) << way << "2026-12-15"
                                                            << "15/12/2026"
                                                            << "não é uma data";
            QTest::addRow("%s, words", w.data()) << way << "amanhã"
                                                 << "15/12/2026"
                                                 << "não é uma data";
        }
        // Typed, a key that is no part of a date is refused with a message too.
        QTest::newRow("typed, a sign") << "typed"
                                       << "-1"
                                       << "15/12/2026"
                                       << "O caractere \"-\" não faz parte de uma data";
        QTest::newRow("typed, a letter") << "typed"
                                         << "a"
                                         << "15/12/2026"
                                         << "O caractere \"a\"";
    }
    void enteredEveryWay()
    {
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        TestEnvironment env;
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setDate(QDate(2026, 12, 15));
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QPoint middle = s.at(0.4); // on the month: a paste there is still a whole date
        if (way == QLatin1String("Ctrl+V") || way == QLatin1String("Shift+Insert")) {
            clipboard->setText(text);
            QTest::mouseClick(s.edit, Qt::LeftButton, {}, middle);
            if (way == QLatin1String("Ctrl+V"))
                QTest::keyClick(s.edit, Qt::Key_V, Qt::ControlModifier);
            else
                QTest::keyClick(s.edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (way == QLatin1String("Ctrl+V over it")) {
            clipboard->setText(text);
            s.edit->setFocus(Qt::TabFocusReason);
            QCOMPARE(s.edit->selectedText(), s.edit->text());
            QTest::keyClick(s.edit, Qt::Key_V, Qt::ControlModifier);
        } else if (way == QLatin1String("middle button")) {
            if (clipboard->supportsSelection()) {
                clipboard->setText(text, QClipboard::Selection);
                QTest::mouseClick(s.edit, Qt::MiddleButton, {}, middle);
            } else { // the press, then what a line edit does on the release
                QTest::mousePress(s.edit, Qt::MiddleButton, {}, middle);
                s.edit->insert(text);
                QTest::mouseRelease(s.edit, Qt::MiddleButton, {}, middle);
            }
        } else if (way == QLatin1String("drop")) {
            QMimeData mime;
            mime.setText(text);
            QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(s.edit, &enter);
            QDropEvent dropped(QPointF(middle), Qt::CopyAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(s.edit, &dropped);
        } else if (way == QLatin1String("set by code")) {
            s.edit->setText(text);
        } else {
            QTest::mouseClick(s.edit, Qt::LeftButton, {}, s.at(0.98));
            QTest::keyClicks(s.edit, text);
        }
        QCoreApplication::processEvents();
        QCOMPARE(s.edit->displayText(), shown);
        QCOMPARE(s.edit->date(), DateText::parse(shown));
        QCOMPARE(env.messages.size(), refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty())
            QVERIFY2(env.messages.first().text.contains(refusal),
                     qPrintable(env.messages.first().text));
    }

    // A year of one digit, three, or a sign is no year: the date is invalid, said so on
    // leaving, never read as another date (01/01/-1 was 01/01/1999, 1/1/0 01/01/2000).
    void oddYearsAreNoDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one-digit year") << "1/1/0"
                                        << "1 /1 /0   ";
        QTest::newRow("three-digit year") << "1/1/202"
                                          << "1 /1 /202 ";
        QTest::newRow("year cut short") << "0101202"
                                        << "01/01/202 ";
    }
    void oddYearsAreNoDate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TestEnvironment env;
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(s.edit, typed);
        QCOMPARE(s.edit->displayText(), shown);
        QVERIFY(s.edit->isInvalid());
        QVERIFY(!s.edit->checkInput());
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, DateText::invalidMessage(shown));
    }
};

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
