#pragma once

#include "platform/text/textchange.h"

// How an amount field reads a change of its text, however the text came in: typed key by
// key, pasted (Ctrl+V, Shift+Insert, the context menu, the middle button), dropped, undone
// or set by code. One reading for all of them:
// - a key that cannot be part of a number ("/", "a", "e") is refused with a message, never
//   swallowed; a text put in at once is read as one number (" 300 ", "R$ 3.500", "-KG 2,35")
//   or refused with a message ("1e5", " 3 00,5 ", "15/12/26", "1234.567");
// - a zero standing for no value ("0" while typing in the field) gives way to what comes in
//   wherever the cursor stood: "300" beside it is 300, never 3000 nor 0300;
// - a field showing its mask (not being typed in) takes what comes in as its new value;
// - no number takes more than NumberMask::MaxDigits digits, counted with the decimals the
//   field shows: a key that makes one refuses the whole number being typed, a paste that
//   would is refused alone;
// - what is left is the text to show: a number, or one on its way ("2.", "-", "1.2.").
//
//     const EntryReading r = AmountEntry::read(TextChange::between(was, now, cursor), 2, true);
namespace AmountEntry
{

// `decimals`: the places the field shows; `typingIn`: the field shows the plain number
// being typed, not its mask.
EntryReading read(const TextChange &change, int decimals, bool typingIn);

// A figure with more digits than a field of `decimals` places holds.
QString tooManyDigitsMessage(const QString &text, int decimals = 0);
// A text left in the field that is no number ("1.2.3", "1234.567").
QString notANumberMessage(const QString &text);

} // namespace AmountEntry
