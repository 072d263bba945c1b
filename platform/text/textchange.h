#pragma once

#include <QString>

// One change of a line edit's text, whatever made it (a key, a paste, a drop, undo): what
// it took out of the text and what it put in, at one place.
struct TextChange {
    QString before;   // the text as it was
    qsizetype at = 0; // where the change starts in it
    QString removed;  // what the change took out there
    QString inserted; // what it put in its place

    QString after() const { return before.left(at) + inserted + before.mid(at + removed.size()); }

    // The change that made `after` of `before`, a line edit's cursor standing at `cursor`
    // after it. Where the text alone leaves it open ("0" to "300": "30" put before the
    // zero, or "300" over it?), an insertion ends at the cursor, as a line edit leaves it.
    static TextChange between(const QString &before, const QString &after, int cursor);
};

// What a field makes of a change of its text.
struct EntryReading {
    enum Verdict {
        Taken,   // `text` is shown, the cursor at `cursor`
        Ignored, // nothing to read (blanks): the field stays as it was, nothing is said
        Refused, // the field stays as it was and the user is told `message`
    };
    Verdict verdict = Taken;
    QString text;
    int cursor = 0;
    // The text is a value now (a number, a date, blank), not one still being typed ("1.",
    // "12/05/").
    bool complete = true;
    QString message;
    // The refusal takes back the whole entry, to what the field held when the user came
    // into it: a digit too many refuses the number being typed, not only the digit.
    bool wholeEntry = false;

    static EntryReading taken(const QString &text, qsizetype cursor, bool complete)
    {
        return {Taken, text, int(cursor), complete, {}, false};
    }
    static EntryReading ignored() { return {Ignored, {}, 0, true, {}, false}; }
    static EntryReading refused(const QString &message, bool wholeEntry = false)
    {
        return {Refused, {}, 0, true, message, wholeEntry};
    }
};
