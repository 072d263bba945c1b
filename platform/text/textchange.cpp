/*
 * Works out one change from two texts: the common tail is found first, then the common head within
 * what is left, and the middle of each text becomes what was removed and inserted.
 */
#include "platform/text/textchange.h"

#include <algorithm>

TextChange TextChange::between(const QString &before, const QString &after, int cursor)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    // The common end: all that follows the cursor when it is the end of `before` too.
    qsizetype tail = 0;
    const qsizetype afterCursor = after.size() - std::clamp<qsizetype>(cursor, 0, after.size());
    // With "0" to "300" and the cursor at 2, one character follows it, so tail is 1 and "30" goes
    // in before the zero.
    if (afterCursor <= shorter && before.endsWith(QStringView(after).right(afterCursor))) {
        tail = afterCursor;
    } else {
        while (tail < shorter &&
               before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
            ++tail;
    }
    qsizetype head = 0;
    while (head < shorter - tail && before.at(head) == after.at(head))
        ++head;
    TextChange c;
    c.before = before;
    c.at = head;
    c.removed = before.mid(head, before.size() - head - tail);
    c.inserted = after.mid(head, after.size() - head - tail);
    return c;
}
