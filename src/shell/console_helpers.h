// Keys and the few console helpers every text screen uses: a title on row 1,
// a note or an error on row 25, small cursor moves that erase what was
// echoed, key reading folded into one KeyCode, and the cursor's shape.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console/screen.h"

// A key as the screens see it: the character codes 7, 8, 9, 13, 25 and 27
// stand for themselves, an extended key gives its PC scan code, and every
// other key gives 0.
using KeyCode = int16_t;

constexpr KeyCode KEY_NONE = 0;
constexpr KeyCode KEY_CTRL_G = 7;
constexpr KeyCode KEY_BACKSPACE = 8;
constexpr KeyCode KEY_TAB = 9;
constexpr KeyCode KEY_ENTER = 13;
constexpr KeyCode KEY_CTRL_Y = 25;
constexpr KeyCode KEY_ESCAPE = 27;
constexpr KeyCode KEY_F1 = 59;
constexpr KeyCode KEY_F10 = 68;
constexpr KeyCode KEY_HOME = 71;
constexpr KeyCode KEY_UP = 72;
constexpr KeyCode KEY_PGUP = 73;
constexpr KeyCode KEY_LEFT = 75;
constexpr KeyCode KEY_RIGHT = 77;
constexpr KeyCode KEY_END = 79;
constexpr KeyCode KEY_DOWN = 80;
constexpr KeyCode KEY_PGDN = 81;
constexpr KeyCode KEY_INS = 82;
constexpr KeyCode KEY_DEL = 83;
constexpr KeyCode KEY_CTRL_END = 117;
constexpr KeyCode KEY_CTRL_PGDN = 118;
constexpr KeyCode KEY_CTRL_HOME = 119;
constexpr KeyCode KEY_CTRL_PGUP = 132;
// Used inside ReadKeyChar only, for a control character that is skipped.
constexpr KeyCode KEY_SKIPPED = 255;

// Colours of the PC text screen.
constexpr uint8_t COLOUR_BLACK = 0;
constexpr uint8_t COLOUR_BLUE = 1;
constexpr uint8_t COLOUR_GREEN = 2;
constexpr uint8_t COLOUR_LIGHT_RED = 12;
constexpr uint8_t COLOUR_YELLOW = 14;
constexpr uint8_t COLOUR_WHITE = 15;

// Messages, centred; the text is cut to 79 characters, so row 25 never scrolls.
void ShowTitle(Console& console, std::string_view text);  // clears; cursor to (1, 2) after
void ShowNote(Console& console, std::string_view text);   // row 25, yellow, no wait
void ShowError(Console& console, std::string_view text);  // row 25, light red; waits, key stays unread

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

void SetCursorShape(Console& console, bool big);
