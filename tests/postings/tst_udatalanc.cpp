#include "data/ufuncoes.h"
#include "platform/widgets/dateedit.h"
#include "postings/udatalanc.h"
#include "support/testenvironment.h"

#include <QPushButton>
#include <QtTest>

class TestUdatalanc : public QObject
{
    Q_OBJECT

    // The server's date 10/12/2026 and a working date three days on, no user (no audit
    // row): set before the dialog is made, which proposes the server's date.
    static void datas()
    {
        NomeUsuario.clear();
        DataSistema = QDate(2026, 12, 10);
        DataLancamento = QDate(2026, 12, 13);
    }
    static bool mostrar(TFdatalanc &dialog)
    {
        dialog.show();
        return QTest::qWaitForWindowExposed(&dialog);
    }

private slots:
    // What the user types over the proposed date, and the working date it sets or the
    // refusal it gets: an impossible date is told and kept, never taken for another day.
    void proposesServerDateAndConfirmsWithEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QString>("refusal");
        // Untouched: the server's date, even when the working date was another day.
        QTest::newRow("untouched") << "" << QDate(2026, 12, 10) << "";
        QTest::newRow("three days back") << "07122026" << QDate(2026, 12, 7) << "";
        QTest::newRow("two-digit year") << "071226" << QDate(2026, 12, 7) << "";
        QTest::newRow("no such day")
            << "31022024" << QDate()
            << "Data inválida: \"31/02/2024\". Digite a data como dd/mm/aaaa.";
        QTest::newRow("no year") << "0712" << QDate()
                                 << "Data inválida: \"07/12/\". Digite a data como dd/mm/aaaa.";
    }
    void proposesServerDateAndConfirmsWithEnter()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        QFETCH(QString, refusal);
        TestEnvironment env;
        datas();
        TFdatalanc dialog;
        QVERIFY(mostrar(dialog));
        QCOMPARE(dialog.datalancamento->date(), DataSistema);

        dialog.datalancamento->setFocus();
        if (!typed.isEmpty()) {
            dialog.datalancamento->selectAll();
            QTest::keyClicks(dialog.datalancamento, typed);
        }
        QTest::keyClick(dialog.datalancamento, Qt::Key_Return);
        QCOMPARE(DataLancamento, QDate(2026, 12, 13));
        if (!refusal.isEmpty()) {
            // Enter stays on the date; "Confirma" refuses it the same way.
            QCOMPARE(QApplication::focusWidget(), dialog.datalancamento);
            dialog.BGravarClick();
            QCoreApplication::processEvents();
            QVERIFY(dialog.isVisible());
            QCOMPARE(DataLancamento, QDate(2026, 12, 13));
            // The field keeps its blanks after what was typed; the message names the typed.
            QCOMPARE(dialog.datalancamento->text().trimmed(), refusal.section('"', 1, 1));
            QCOMPARE(env.messages.size(), 2);
            for (const auto &m : env.messages)
                QCOMPARE(m.text, refusal);
            return;
        }
        // Enter in the date moves to "Confirma"; the working date is not set yet.
        QCOMPARE(QApplication::focusWidget(), dialog.BGravar);
        QVERIFY(dialog.isVisible());
        QCOMPARE(DataLancamento, QDate(2026, 12, 13));

        QTest::keyClick(dialog.BGravar, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(DataLancamento, expected);
        QVERIFY(env.messages.isEmpty());
    }

    // After "Data inválida" the date is shown selected in its field, and the corrected one
    // is taken by one Enter: the Enter that was refused meant to confirm.
    void correctedDateTakenByOneEnter_data()
    {
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<bool>("byButton"); // refused by "Confirma", not by Enter
        QTest::newRow("no such day, Enter") << "31022026" << false;
        QTest::newRow("one-digit year, Enter") << "1/1/0" << false;
        QTest::newRow("no such day, Confirma") << "31022026" << true;
    }
    void correctedDateTakenByOneEnter()
    {
        QFETCH(QString, wrong);
        QFETCH(bool, byButton);
        TestEnvironment env;
        datas();
        TFdatalanc dialog;
        QVERIFY(mostrar(dialog));
        dialog.datalancamento->setFocus();
        dialog.datalancamento->selectAll();
        QTest::keyClicks(dialog.datalancamento, wrong);
        if (byButton)
            dialog.BGravarClick();
        else
            QTest::keyClick(dialog.datalancamento, Qt::Key_Return);
        QCOMPARE(env.messages.size(), 1);
        QVERIFY(env.messages.first().text.startsWith(QStringLiteral("Data inválida")));
        QCOMPARE(QApplication::focusWidget(), dialog.datalancamento);
        if (!byButton)
            QCOMPARE(dialog.datalancamento->selectedText(), dialog.datalancamento->text());
        dialog.datalancamento->selectAll();
        QTest::keyClicks(dialog.datalancamento, QStringLiteral("07122026"));
        QTest::keyClick(dialog.datalancamento, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(DataLancamento, QDate(2026, 12, 7));
        QCOMPARE(env.messages.size(), 1);
    }

    void blankDateIsNotConfirmed()
    {
        TestEnvironment env;
        datas();
        TFdatalanc dialog;
        QVERIFY(mostrar(dialog));
        dialog.datalancamento->setDate(QDate());
        dialog.BGravarClick();
        QVERIFY(dialog.isVisible());
        QCOMPARE(DataLancamento, QDate(2026, 12, 13));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, QStringLiteral("Data não informada."));
    }

    void escapeKeepsWorkingDate()
    {
        datas();
        TFdatalanc dialog;
        QVERIFY(mostrar(dialog));
        QTest::keyClick(dialog.datalancamento, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(DataLancamento, QDate(2026, 12, 13));
    }
};

QTEST_MAIN(TestUdatalanc)
#include "tst_udatalanc.moc"
