/*
 * Checks EnterNavigation on a dialog: Enter moves the focus to the next field that can be edited,
 * Esc moves it back, and neither fires the default button or closes the form on its own. Each test
 * builds a fresh Form and waits for it to be active before sending keys, since key clicks follow
 * the focus. The other tests cover per-widget handlers set on the navigation (onEnter, keepEnter,
 * closeOnEscape) and switching it off. They also cover a widget added after the navigation was
 * made, a combo box's popup, and a DateEdit that holds the focus while its date is invalid.
 */
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "support/testenvironment.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// A dialog with a default button, the shape where Enter and Esc used to leave the form.
struct Form {
    QDialog dialog;
    // Editable, so the combo gets a line edit of its own that can hold the focus instead of the
    // combo.
    QComboBox *tipo = new QComboBox;
    QLineEdit *codigo = new QLineEdit;
    // The next four widgets are hidden, disabled or read-only; the first test expects Enter from
    // codigo to pass over all of them.
    QLineEdit *oculto = new QLineEdit;
    QLineEdit *desligado = new QLineEdit;
    QLineEdit *calculado = new QLineEdit; // a computed figure: read-only
    QPlainTextEdit *leitura = new QPlainTextEdit;
    QLineEdit *valor = new QLineEdit;
    // A writable multi-line editor that keeps Enter for new lines.
    QPlainTextEdit *memo = new QPlainTextEdit;
    // The default button, which a plain dialog would click on Enter and so accept the form.
    QPushButton *ok = new QPushButton(QStringLiteral("OK"));
    // Set in the constructor only after every widget has joined the dialog.
    EnterNavigation *nav = nullptr;

    Form()
    {
        tipo->setEditable(true);
        auto *layout = new QVBoxLayout(&dialog);
        // The tests expect Enter and Esc to walk the widgets in this order.
        for (QWidget *w : {static_cast<QWidget *>(tipo), static_cast<QWidget *>(codigo),
                           static_cast<QWidget *>(oculto), static_cast<QWidget *>(desligado),
                           static_cast<QWidget *>(calculado), static_cast<QWidget *>(leitura),
                           static_cast<QWidget *>(valor), static_cast<QWidget *>(memo),
                           static_cast<QWidget *>(ok)})
            layout->addWidget(w);
        oculto->hide();
        desligado->setEnabled(false);
        calculado->setReadOnly(true);
        leitura->setReadOnly(true);
        ok->setDefault(true);
        // A click on the default button would accept the dialog, which the tests read through
        // result() and isVisible().
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // The dialog is the parent and so owns the navigation.
        nav = new EnterNavigation(&dialog);
        // Shown and activated so qWaitForWindowActive can succeed before keys are sent.
        dialog.show();
        dialog.activateWindow();
    }
    QWidget *focus() const { return QApplication::focusWidget(); }
};

} // namespace

class TestEnterNavigation : public QObject
{
    Q_OBJECT

private slots:
    void enterAndEscapeStepThroughFieldsInsideADialog()
    {
        Form f;
        QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
        QSignalSpy clicked(f.ok, &QPushButton::clicked);
        f.codigo->setFocus();
        QTest::keyClick(f.codigo, Qt::Key_Return);
        // Enter from codigo lands on valor, passing over the hidden, disabled and read-only
        // fields.
        QCOMPARE(f.focus(), f.valor); // hidden, disabled and read-only fields are passed over
        QTest::keyClick(f.valor, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.focus(), f.memo);
        // Esc steps back one field instead of rejecting the dialog.
        QTest::keyClick(f.memo, Qt::Key_Escape);
        QCOMPARE(f.focus(), f.valor);
        QTest::keyClick(f.valor, Qt::Key_Escape);
        QCOMPARE(f.focus(), f.codigo);
        QTest::keyClick(f.codigo, Qt::Key_Escape);
        // The focus may sit in the combo's own line edit, so either widget is accepted.
        QVERIFY(f.focus() == f.tipo || f.tipo->isAncestorOf(f.focus()));
        // A key in the combo's own line edit counts as the combo's.
        QTest::keyClick(f.focus(), Qt::Key_Return);
        QCOMPARE(f.focus(), f.codigo);
        QVERIFY(f.dialog.isVisible());
        // Still visible, no click counted, and result() unchanged: the default button never fired.
        QCOMPARE(f.dialog.result(), 0);
        QCOMPARE(clicked.count(), 0);
    }

    // A date typed wrong is told and kept: Enter and Tab stay on it, Esc goes back.
    void dateTypedWrongKeepsTheFocus()
    {
        // Keeps the messages shown during the test in env.messages, which the counts below read.
        TestEnvironment env;
        QDialog dialog;
        auto *antes = new QLineEdit;
        auto *data = new DateEdit;
        auto *depois = new QLineEdit;
        auto *layout = new QVBoxLayout(&dialog);
        for (QWidget *w : std::initializer_list<QWidget *>{antes, data, depois})
            layout->addWidget(w);
        new EnterNavigation(&dialog);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        data->setFocus();
        data->setCursorPosition(0);
        QTest::keyClicks(data, QStringLiteral("31022024"));
        // Return on the impossible date tells the user and keeps the focus; Tab does the same,
        // which makes two messages.
        QTest::keyClick(data, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), data);
        QTest::keyClick(data, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), data);
        QCOMPARE(data->text(), QStringLiteral("31/02/2024"));
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages.first().text,
                 QStringLiteral("Data inválida: \"31/02/2024\". Digite a data como dd/mm/aaaa."));
        // Esc still leaves the invalid field, going back to antes, and processing pending events
        // brings no further message.
        QTest::keyClick(data, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), antes);
        QCoreApplication::processEvents();
        QCOMPARE(env.messages.size(), 2);
        // Mended, it lets the focus go on.
        data->setFocus();
        // Selecting everything first makes the typed digits replace the old text.
        data->selectAll();
        QTest::keyClicks(data, QStringLiteral("29022024"));
        QTest::keyClick(data, Qt::Key_Return);
        // Once the date is real, Return moves on to depois with no new message.
        QCOMPARE(QApplication::focusWidget(), depois);
        QCOMPARE(data->date(), QDate(2024, 2, 29));
        QCOMPARE(env.messages.size(), 2);
    }

    void memoKeepsEnterForItsLines()
    {
        Form f;
        QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
        f.memo->setFocus();
        QTest::keyClicks(f.memo, QStringLiteral("a"));
        // In a writable memo, Return makes a new line and the focus stays.
        QTest::keyClick(f.memo, Qt::Key_Return);
        QTest::keyClicks(f.memo, QStringLiteral("b"));
        QCOMPARE(f.memo->toPlainText(), QStringLiteral("a\nb"));
        QCOMPARE(f.focus(), f.memo);
        // Read-only, it is a field like any other.
        f.memo->setReadOnly(true);
        QTest::keyClick(f.memo, Qt::Key_Return);
        // Read-only, Return moves to ok, the next widget, without clicking it.
        QCOMPARE(f.focus(), f.ok);
        QVERIFY(f.dialog.isVisible());
    }

    void handlersDecideWhatFollows()
    {
        Form f;
        QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
        // Counts the calls in which the handler chose to stay.
        int buscas = 0;
        // The handler's answer decides: Stay keeps the focus on codigo and Next moves it on.
        f.nav->onEnter(f.codigo, [&] {
            if (f.codigo->text().isEmpty()) {
                ++buscas;
                return EnterNavigation::Stay;
            }
            return EnterNavigation::Next;
        });
        QSignalSpy returnPressed(f.valor, &QLineEdit::returnPressed);
        // keepEnter lets valor's own returnPressed run and keeps the focus on it.
        f.nav->keepEnter(f.valor);
        // Esc on tipo is to close the form instead of stepping back.
        f.nav->closeOnEscape(f.tipo);

        f.codigo->setFocus();
        QTest::keyClick(f.codigo, Qt::Key_Return);
        QCOMPARE(buscas, 1);
        QCOMPARE(f.focus(), f.codigo);
        QTest::keyClicks(f.codigo, QStringLiteral("12"));
        QTest::keyClick(f.codigo, Qt::Key_Return);
        QCOMPARE(f.focus(), f.valor);

        // The field's own Enter runs, and the default button still does not fire.
        QTest::keyClick(f.valor, Qt::Key_Return);
        QCOMPARE(returnPressed.count(), 1);
        QCOMPARE(f.focus(), f.valor);
        QVERIFY(f.dialog.isVisible());
        // Passing false brings back the usual step to the next field.
        f.nav->keepEnter(f.valor, false);
        QTest::keyClick(f.valor, Qt::Key_Return);
        QCOMPARE(f.focus(), f.memo);

        // Keys with Ctrl are the form's own business.
        QTest::keyClick(f.memo, Qt::Key_Escape, Qt::ControlModifier);
        QCOMPARE(f.focus(), f.memo);

        // Esc on the first field closes the form.
        f.tipo->setFocus();
        // Sent to whatever holds the focus, because that may be the combo's line edit.
        QTest::keyClick(f.focus(), Qt::Key_Escape);
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
    }

    void widgetsAddedLaterAndSwitchingOff()
    {
        Form f;
        QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
        // Added after the navigation was made, yet Esc from it still steps back, to ok.
        auto *tarde = new QLineEdit;
        f.dialog.layout()->addWidget(tarde);
        tarde->show();
        tarde->setFocus();
        QTest::keyClick(tarde, Qt::Key_Escape);
        QCOMPARE(f.focus(), f.ok);
        QVERIFY(f.dialog.isVisible());

        // Switched off, Return reaches the dialog, whose default button accepts it.
        f.nav->setEnabled(false);
        f.codigo->setFocus();
        QTest::keyClick(f.codigo, Qt::Key_Return);
        QCOMPARE(f.dialog.result(), int(QDialog::Accepted)); // the dialog's own Enter again
    }

    void popupsOfTheFormAreLeftAlone()
    {
        Form f;
        QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
        f.tipo->addItems({QStringLiteral("Debito"), QStringLiteral("Credito")});
        f.tipo->setFocus();
        // Keys in the combo's list go to the list: Down then Return picks the second item and
        // closes the list, while the dialog stays open.
        f.tipo->showPopup();
        QWidget *lista = f.tipo->view();
        // Waits, since the popup may not be visible at once.
        QTRY_VERIFY(lista->isVisible());
        QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key_Return);
        QTRY_VERIFY(!lista->isVisible());
        QCOMPARE(f.tipo->currentText(), QStringLiteral("Credito"));
        QVERIFY(f.dialog.isVisible());
    }
};

// A full widget application, because the tests show a dialog and send it keys.
QTEST_MAIN(TestEnterNavigation)
#include "tst_enternavigation.moc"
