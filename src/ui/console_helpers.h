// Keys and the few console helpers every text screen uses: a title on row 1,
// a note or an error on row 25, small cursor moves that erase what was
// echoed, key reading folded into one KeyCode, and the cursor's shape.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console/keys.h"
#include "platform/console/screen.h"

// Messages, centred; the text is cut to ROW_TEXT_CAPACITY, so row 25 never
// scrolls.  Notes and errors also go to the console's record (screen.h).
void ShowTitle(Console& console, std::string_view text);  // clears; cursor to (1, 2) after
void ShowNote(Console& console, std::string_view text);   // row 25, yellow, no wait
void ShowError(Console& console, std::string_view text);  // row 25, light red; waits, key stays unread
// A failure the user must acknowledge: the error is shown again after every
// key until Escape, which ends in `key`.  `later`, where given, is shown from
// the second time on.
void ShowErrorUntilEscape(Console& console, std::string_view text, KeyCode& key);
void ShowErrorUntilEscape(Console& console, std::string_view first, std::string_view later, KeyCode& key);

// Cursor moves that erase what was echoed.
void CursorBack(Console& console, int16_t n);
void BlankAhead(Console& console, int16_t n);
void EraseBack(Console& console, int16_t back, int16_t blank);

// Keys.  ReadKeyCode discards the character of a plain key (code 0).
// ReadKeyChar returns a printable character (32..255) with code 0, the codes
// 7, 8, 9, 13, 25, 27 and every extended key with their codes, and skips the
// other control characters.
void ReadKeyCode(Console& console, KeyCode& code);
void ReadKeyChar(Console& console, char& ch, KeyCode& code);

// Takes the keys waiting up to and including the first Escape: keys typed
// while a file was read or the printer waited, for no screen, which must
// not answer the message that follows.
void TakeKeysThroughEscape(Console& console);

void SetCursorShape(Console& console, bool big);
