#include "data/ufuncoes.h"
#include "postings/udatalanc.h"

#include <QDateEdit>
#include <QPushButton>
#include <QtTest>

class TestUdatalanc : public QObject
{
    Q_OBJECT

private slots:
    void proposesServerDateAndConfirmsWithEnter_data()
    {
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<QDate>("expected");
        // Untouched: the server's date, even when the working date was another day.
        QTest::newRow("untouched") << 0 << QDate(2026, 12, 10);
        QTest::newRow("three days back") << 3 << QDate(2026, 12, 7);
    }
    void proposesServerDateAndConfirmsWithEnter()
    {
        QFETCH(int, daysBack);
        QFETCH(QDate, expected);
        DataSistema = QDate(2026, 12, 10);
        DataLancamento = QDate(2026, 12, 13);
        TFdatalanc dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.datalancamento->date(), DataSistema);

        dialog.datalancamento->setFocus();
        dialog.datalancamento->setSelectedSection(QDateTimeEdit::DaySection);
        for (int i = 0; i < daysBack; ++i)
            QTest::keyClick(dialog.datalancamento, Qt::Key_Down);
        // Enter in the date moves to "Confirma"; the working date is not set yet.
        QTest::keyClick(dialog.datalancamento, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.BGravar);
        QVERIFY(dialog.isVisible());
        QCOMPARE(DataLancamento, QDate(2026, 12, 13));

        QTest::keyClick(dialog.BGravar, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(DataLancamento, expected);
    }

    void escapeKeepsWorkingDate()
    {
        DataSistema = QDate(2026, 12, 10);
        DataLancamento = QDate(2026, 12, 13);
        TFdatalanc dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(dialog.datalancamento, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(DataLancamento, QDate(2026, 12, 13));
    }
};

QTEST_MAIN(TestUdatalanc)
#include "tst_udatalanc.moc"
