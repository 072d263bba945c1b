/*
 * Exercises the amount-entry logic without a window, in two table-driven steps. First,
 * TextChange::between recovers what one edit took out and put in, using the texts before and after
 * the edit and the caret position. Second, AmountEntry::read judges such a change against the
 * field's decimal places and ends in one of three verdicts: Taken with the text to show, Ignored,
 * or Refused with a message and a wholeEntry flag. The rows pin down how a placeholder zero gives
 * way, how pasted money loses its prefix, and when a point is too ambiguous to accept. They also
 * pin down the bounds on whole and total digits.
 */
#include "platform/text/amountentry.h"

#include <QtTest>

// How an amount field reads each change of its text, without a screen.
class TestAmountEntry : public QObject
{
    Q_OBJECT

private slots:
    // What a change took out and put in, from the texts before and after it and the cursor
    // a line edit leaves after it.
    void changesFound_data()
    {
        // The cursor column is what separates edits that produce the same after text. For example,
        // "0" becoming "3000" with the caret at 3 can only be "300" inserted before the zero.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("inserted");
        // These three rows share the before text "0". The after text and caret together place the
        // paste before the zero (at 0), after it (at 1), or over it (at 0 with "0" removed).
        QTest::newRow("pasted before a zero") << "0"
                                              << "3000" << 3 << 0 << ""
                                              << "300";
        QTest::newRow("pasted after a zero") << "0"
                                             << "0300" << 4 << 1 << ""
                                             << "300";
        QTest::newRow("pasted over a zero") << "0"
                                            << "300" << 3 << 0 << "0"
                                            << "300";
        QTest::newRow("a digit typed on") << "12"
                                          << "122" << 3 << 2 << ""
                                          << "2";
        // "12" becoming "112" could be a 1 inserted at 0 or at 1. The caret at 2 means the
        // insertion ended there, so at is 1.
        QTest::newRow("a digit typed inside") << "12"
                                              << "112" << 2 << 1 << ""
                                              << "1";
        // Dropping either 2 of "122" gives "12". The caret left at 2 shows the removal was at 2,
        // not at 1.
        QTest::newRow("Backspace") << "122"
                                   << "12" << 2 << 2 << "2"
                                   << "";
        QTest::newRow("Delete at the start") << "12"
                                             << "2" << 0 << 0 << "1"
                                             << "";
        // Typing 5 over a selected "12" is one change: at 0, "12" removed, "5" inserted, with the
        // caret after the 5.
        QTest::newRow("a selection typed over") << "123"
                                                << "53" << 1 << 0 << "12"
                                                << "5";
    }
    void changesFound()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, cursor);
        QFETCH(int, at);
        QFETCH(QString, removed);
        QFETCH(QString, inserted);
        const TextChange c = TextChange::between(before, after, cursor);
        QCOMPARE(c.at, qsizetype(at));
        QCOMPARE(c.removed, removed);
        QCOMPARE(c.inserted, inserted);
        // after() rebuilds the text from at, removed and inserted. This check fails whenever those
        // three fields disagree with the actual result of the edit.
        QCOMPARE(c.after(), after);
    }

    // One reading for every change: the text shown after it, or a refusal.
    void changesRead_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("at");
        // removed is a count of characters here. The test slices the removed text from before, so
        // rows need not repeat it.
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        // typingIn is false only in the masked-figure row. In every bound row the message-bearing
        // refusals set wholeEntry only when typing.
        QTest::addColumn<bool>("typingIn");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown"); // empty with no refusal: ignored
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("wholeEntry");
        // A zero standing for no value gives way, wherever what comes in lands.
        QTest::newRow("before the zero") << "0" << 0 << 0 << "300" << true << 2 << "300"
                                         << "" << false;
        // The zero gives way wherever the paste lands: at 0 or at 1, "300" is what shows.
        QTest::newRow("after the zero") << "0" << 1 << 0 << "300" << true << 2 << "300"
                                        << "" << false;
        QTest::newRow("a key after the zero") << "0" << 1 << 0 << "5" << true << 2 << "5"
                                              << "" << false;
        // A comma is the one insertion here that keeps the zero, turning "0" into "0,". A minus at
        // 0 replaces the zero instead.
        QTest::newRow("a comma keeps the zero") << "0" << 1 << 0 << "," << true << 2 << "0,"
                                                << "" << false;
        QTest::newRow("a minus replaces the zero") << "0" << 0 << 0 << "-" << true << 2 << "-"
                                                   << "" << false;
        // The blanks around " 5 " are dropped, so typing at the end of "12," shows "12,5".
        QTest::newRow("at the cursor of a figure")
            << "12," << 3 << 0 << " 5 " << true << 2 << "12,5"
            << "" << false;
        // Not typing in, an insertion at position 3 of a masked "R$ 250,00" still replaces the
        // whole figure with "300".
        QTest::newRow("a figure shown masked is replaced")
            << "R$ 250,00" << 3 << 0 << "300" << false << 2 << "300"
            << "" << false;
        // The paste replaces the single character "0" (removed count 1). The "R$ " prefix is
        // stripped and the point stays: "3.500".
        QTest::newRow("money pasted") << "0" << 0 << 1 << "R$ 3.500" << true << 2 << "3.500"
                                      << "" << false;
        QTest::newRow("negative money pasted")
            << "0" << 0 << 1 << "-R$ 1.000" << true << 2 << "-1.000"
            << "" << false;
        QTest::newRow("a thousands point on its way")
            << "2.50" << 4 << 0 << "0" << true << 2 << "2.500"
            << "" << false;
        // Typed one key at a time, "1234.567" is accepted while the point is still ambiguous.
        // Pasted in one go at the later row, the same text is refused as undecidable.
        QTest::newRow("thousands or decimals, typed on its way")
            << "1234.56" << 7 << 0 << "7" << true << 2 << "1234.567"
            << "" << false;
        // Removing the one character at index 4 of "1.234" leaves "1.23".
        QTest::newRow("taken out") << "1.234" << 4 << 1 << "" << true << 2 << "1.23"
                                   << "" << false;
        // A lone blank typed is neither taken nor refused: with shown and refusal both empty, the
        // row expects Ignored.
        QTest::newRow("a blank typed") << "12" << 2 << 0 << " " << true << 2 << ""
                                       << "" << false;
        QTest::newRow("a slash typed") << "15" << 2 << 0 << "/" << true << 2 << ""
                                       << "O caractere \"/\" não faz parte de um número" << false;
        QTest::newRow("a second comma")
            << "12,5" << 4 << 0 << "," << true << 2 << ""
            << "O caractere \",\" em \"12,5,\" não forma um número" << false;
        // Only part of this message is checked, because the test uses contains. The full message
        // is free to name the character and text.
        QTest::newRow("a minus inside") << "12" << 1 << 0 << "-" << true << 2 << ""
                                        << "não forma um número" << false;
        // An exponent form is a number in many parsers but is refused here when pasted.
        QTest::newRow("an exponent pasted") << "0" << 0 << 1 << "1e5" << true << 2 << ""
                                            << "O texto colado \"1e5\" não é um número" << false;
        QTest::newRow("thousands or decimals pasted")
            << "0" << 0 << 1 << "1234.567" << true << 2 << ""
            << "\"1234.567\" não diz se o ponto separa milhares ou decimais" << false;
        QTest::newRow("a paste that makes no number with the rest")
            << "12,5" << 4 << 0 << ",7" << true << 2 << ""
            << "não forma um número" << false;
        // In both bound rows, the whole-digit limit plus the decimals is 15: 13 + 2 and 11 + 4.
        QTest::newRow("the fourteenth whole digit typed, two decimals")
            << "1234567890123" << 13 << 0 << "4" << true << 2 << ""
            << "até 13 antes da vírgula neste campo de 2 casas decimais" << true;
        QTest::newRow("the twelfth whole digit typed, four decimals")
            << "12345678901" << 11 << 0 << "2" << true << 4 << ""
            << "até 11 antes da vírgula neste campo de 4 casas decimais" << true;
        // Four whole digits and twelve after the comma make sixteen digits, one past fifteen. The
        // refusal names the text that would result.
        QTest::newRow("the sixteenth digit typed after a comma")
            << "1234,56789012345" << 16 << 0 << "6" << true << 2 << ""
            << "\"1234,567890123456\" tem algarismos demais" << true;
        QTest::newRow("sixteen digits pasted")
            << "0" << 0 << 1 << "1234,567890123456" << true << 2 << ""
            << "tem algarismos demais" << false;
        // "1234567890" plus "12345" would be fifteen whole digits. Because it is pasted, it gets
        // the too-many-digits message rather than the typed whole-digit one, and wholeEntry is
        // false.
        QTest::newRow("a paste passing the bound with the rest")
            << "1234567890" << 10 << 0 << "12345" << true << 2 << ""
            << "\"123456789012345\" tem algarismos demais" << false;
    }
    void changesRead()
    {
        QFETCH(QString, before);
        QFETCH(int, at);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(bool, typingIn);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        QFETCH(bool, wholeEntry);
        // The change is built by hand rather than through between(), so each row states exactly
        // where the edit lands.
        const EntryReading r = AmountEntry::read(
            TextChange{before, at, before.mid(at, removed), inserted}, decimals, typingIn);
        // A refusal is checked first, then the Ignored case, and only then Taken with its text. A
        // row with a refusal never reaches the text comparison.
        if (!refusal.isEmpty()) {
            QCOMPARE(r.verdict, EntryReading::Refused);
            QVERIFY2(r.message.contains(refusal), qPrintable(r.message));
            QCOMPARE(r.wholeEntry, wholeEntry);
            return;
        }
        if (shown.isEmpty()) {
            QCOMPARE(r.verdict, EntryReading::Ignored);
            return;
        }
        QCOMPARE(r.verdict, EntryReading::Taken);
        QCOMPARE(r.text, shown);
    }
};

QTEST_GUILESS_MAIN(TestAmountEntry)
#include "tst_amountentry.moc"
