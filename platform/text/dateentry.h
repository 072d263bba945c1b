#pragma once

#include "platform/text/textchange.h"

// How a date field reads a change of its text, however the text came in (typed, pasted
// by any way, dropped, set by code). The field always shows "dd/mm/aaaa", blanks where
// nothing is typed ("  /  /    " when blank); digits fill the blanks, the separators stay.
// - Typed digits land where the user means them, wherever a click left the cursor: a
//   cursor standing among blanks goes back to the first blank after what is typed (the
//   start of a blank field), so a date typed after a click is the date typed.
// - "/" moves on to the next part ("1/3/80" reads 01/03/1980).
// - A whole date put in at once ("5/12/2026", "05122026", " 10/12/2026 ") replaces what the
//   field held, wherever it was dropped or pasted.
// - Anything but digits and "/" ("01/01/-1", "2026-12-15", "a") is refused with a message;
//   so are digits with no blank left to take them.
namespace DateEntry
{

// "  /  /    ".
QString blank();

EntryReading read(const TextChange &change);

// Where what is typed at `cursor` lands in `text` (a field's dd/mm/aaaa text): back over
// the blanks before it, and over a separator when the whole part before it is blank too.
int typingPosition(const QString &text, int cursor);

} // namespace DateEntry
