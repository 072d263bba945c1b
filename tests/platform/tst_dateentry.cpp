/*
 * Checks the date logic of a field without a window: DateText::parse turns text into a date,
 * DateEntry::typingPosition picks where the next key lands, and DateEntry::read judges one change
 * of the field's text. Every slot is data-driven: its _data slot adds one row per case, and the
 * slot fetches that row and compares against what the static call returns. DateEntry::read gets a
 * TextChange and answers with an EntryReading. That reading holds a verdict (Taken, Ignored or
 * Refused), the new text and cursor, whether the date is complete, and a message for a refusal.
 */
#include "platform/text/dateentry.h"
#include "platform/text/datetext.h"

#include <QtTest>

// Dates as a field reads them, without a screen: what a text means, and what a change of a
// field's text makes of it.
class TestDateEntry : public QObject
{
    Q_OBJECT

private slots:
    // A date or no date, never some other date.
    void datesRead_data()
    {
        // Each row gives a text and the date it must read as; a default QDate means no date at
        // all.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("full") << "05/12/2026" << QDate(2026, 12, 5);
        QTest::newRow("short parts") << "5/1/2027" << QDate(2027, 1, 5);
        // Only these two two-digit years are pinned down: 49 reads as 2049 and 80 as 1980.
        QTest::newRow("two-digit year, 2000s") << "1/3/49" << QDate(2049, 3, 1);
        QTest::newRow("two-digit year, 1900s") << "1/3/80" << QDate(1980, 3, 1);
        // Blanks that pad a short part, as the field leaves them, do not stop the reading.
        QTest::newRow("a field's blanks") << "1 /3 /80  " << QDate(1980, 3, 1);
        // From here on every row must give a null date rather than a nearby or guessed one.
        QTest::newRow("no such day") << "31/02/2020" << QDate();
        QTest::newRow("no year") << "12/05" << QDate();
        QTest::newRow("signed year") << "01/01/-1" << QDate();
        QTest::newRow("plus sign") << "+1/01/2026" << QDate();
        QTest::newRow("one-digit year") << "1/1/0" << QDate();
        QTest::newRow("three-digit year") << "1/1/202" << QDate();
        QTest::newRow("five-digit year") << "1/1/20260" << QDate();
        QTest::newRow("blank inside a part") << "1/1/20 26" << QDate();
        QTest::newRow("three-digit day") << "001/01/2026" << QDate();
        QTest::newRow("letters") << "ab/cd/efgh" << QDate();
    }
    void datesRead()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // parse must return a null QDate for anything that is not a real day, as the rows from "no
        // such day" on require.
        QCOMPARE(DateText::parse(text), date);
    }

    // Where typing lands after the cursor was put somewhere: among blanks, back to the first
    // blank after what is typed; on typed digits, where it stands.
    void typingLands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("lands");
        // An all-blank field has ten places, 0 to 10 inclusive, and each one sends typing to 0.
        for (int c = 0; c <= 10; ++c)
            QTest::addRow("blank, cursor %d", c) << "  /  /    " << c << 0;
        // With day and month typed, a cursor at 8 inside the blank year goes back to 6, its first
        // blank.
        QTest::newRow("year blank, in it") << "15/12/    " << 8 << 6;
        QTest::newRow("year blank, at its end") << "15/12/    " << 10 << 6;
        QTest::newRow("month and year blank") << "15/  /    " << 9 << 3;
        // The blanks inside "1 " and "3 " are skipped over: the first blank after the last typed
        // digit is the year's, at 6.
        QTest::newRow("a part typed short") << "1 /3 /    " << 8 << 6;
        // After "20" the next free place is 8, so a cursor at 9 moves back one.
        QTest::newRow("after a digit") << "15/12/20  " << 9 << 8;
        QTest::newRow("on a digit") << "15/12/2026" << 4 << 4;
        QTest::newRow("full, at the end") << "15/12/2026" << 10 << 10;
        // A blank day with month and year typed still sends the cursor back to 0, the day's first
        // blank.
        QTest::newRow("day blanked") << "  /12/2026" << 1 << 0;
    }
    void typingLands()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, lands);
        QCOMPARE(DateEntry::typingPosition(text, cursor), lands);
    }

    // Changes of the field's text, as any way of entry makes them.
    void changesRead_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("shown"); // empty: refused or ignored
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("refusal");
        // The empty mask; the first row shows a single digit filling its first place.
        const QString blank = DateEntry::blank();
        // The digit goes to place 0 whatever the cursor, and the cursor ends at 1.
        QTest::newRow("a digit into a blank field, cursor anywhere") << blank << 7 << 0 << "1"
                                                                     << "1 /  /    " << 1 << "";
        // The day is full after "10", so the cursor jumps over the slash to 3.
        QTest::newRow("a second digit moves past the separator") << "1 /  /    " << 1 << 0 << "0"
                                                                 << "10/  /    " << 3 << "";
        // A slash ends a short day: the text stays as it is and the cursor moves to the month at
        // 3.
        QTest::newRow("a slash after a short day") << "1 /  /    " << 1 << 0 << "/"
                                                   << "1 /  /    " << 3 << "";
        // Right after a separator, a slash adds nothing and leaves the cursor at 3.
        QTest::newRow("a slash typed after the separator") << "10/  /    " << 3 << 0 << "/"
                                                           << "10/  /    " << 3 << "";
        QTest::newRow("digits pasted at a click in the blanks") << blank << 8 << 0 << "10122026"
                                                                << "10/12/2026" << 10 << "";
        // A whole date replaces the text even when inserted mid-field, and the cursor goes to the
        // end, 10.
        QTest::newRow("a whole date over another, at its month")
            << "15/12/2026" << 4 << 0 << "10/12/2026"
            << "10/12/2026" << 10 << "";
        // Removing 10 characters at 0 is the whole text selected; short parts come back
        // zero-padded, with 27 read as 2027.
        QTest::newRow("a whole date with short parts") << blank << 0 << 10 << "5/1/27"
                                                       << "05/01/2027" << 10 << "";
        // An impossible day is still Taken so the user can correct it; complete is then false.
        QTest::newRow("a whole date that is no date is kept to mend")
            << blank << 0 << 10 << "31/02/2026"
            << "31/02/2026" << 10 << "";
        QTest::newRow("the year pasted into its blanks") << "15/12/    " << 9 << 0 << "2026"
                                                         << "15/12/2026" << 10 << "";
        // Removing "12" at 3 and typing "1" gives "15/1 /2026": the removed place becomes a blank,
        // so the length stays 10.
        QTest::newRow("a selection typed over") << "15/12/2026" << 3 << 2 << "1"
                                                << "15/1 /2026" << 4 << "";
        QTest::newRow("taken out") << "15/12/2026" << 6 << 4 << ""
                                   << "15/12/    " << 6 << "";
        // A paste of blanks alone is neither taken nor refused: the row expects Ignored.
        QTest::newRow("blanks pasted") << "15/12/2026" << 0 << 0 << "  "
                                       << "" << 0 << "";
        QTest::newRow("a signed year pasted") << blank << 0 << 0 << "01/01/-1"
                                              << "" << 0 << "O texto \"01/01/-1\" não é uma data";
        QTest::newRow("ISO date") << blank << 0 << 0 << "2026-12-15"
                                  << "" << 0 << "não é uma data";
        QTest::newRow("a letter typed") << blank << 0 << 0 << "x"
                                        << "" << 0 << "O caractere \"x\" não faz parte de uma data";
        // A full field with the cursor at 10 has no room left, and the digit is refused.
        QTest::newRow("a digit past the end") << "15/12/2026" << 10 << 0 << "1"
                                              << "" << 0 << "não tem lugar para \"1\"";
        QTest::newRow("digits past the end") << "15/12/20  " << 8 << 0 << "123"
                                             << "" << 0 << "não tem lugar";
    }
    void changesRead()
    {
        QFETCH(QString, before);
        QFETCH(int, at);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(QString, shown);
        QFETCH(int, cursor);
        QFETCH(QString, refusal);
        // before.mid(at, removed) supplies the removed text, so a zero count means a pure
        // insertion.
        const EntryReading r =
            DateEntry::read(TextChange{before, at, before.mid(at, removed), inserted});
        // Only a part of the message is compared, so a row can hold just the words that matter.
        if (!refusal.isEmpty()) {
            QCOMPARE(r.verdict, EntryReading::Refused);
            QVERIFY2(r.message.contains(refusal), qPrintable(r.message));
            return;
        }
        if (shown.isEmpty()) {
            QCOMPARE(r.verdict, EntryReading::Ignored);
            return;
        }
        QCOMPARE(r.verdict, EntryReading::Taken);
        QCOMPARE(r.text, shown);
        QCOMPARE(r.cursor, cursor);
        // complete holds for a real date or the empty mask; for example, "15/12/    " after "taken
        // out" is neither, so it is false.
        QCOMPARE(r.complete, DateText::parse(shown).isValid() || shown == DateEntry::blank());
    }
};

// The GUI-less main suffices because no widget is made here.
QTEST_GUILESS_MAIN(TestDateEntry)
#include "tst_dateentry.moc"
