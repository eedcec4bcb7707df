// Key codes and colour numbers of the PC console, by name, for the screens
// and for the terminal back end's key table alike.
#pragma once

#include <cstdint>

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
constexpr KeyCode KEY_CTRL_AT = 3;  // Ctrl-@, an extended key on the PC
constexpr KeyCode KEY_SHIFT_TAB = 15;
constexpr KeyCode KEY_F1 = 59;
constexpr KeyCode KEY_F2 = 60;
constexpr KeyCode KEY_F3 = 61;
constexpr KeyCode KEY_F4 = 62;
constexpr KeyCode KEY_F5 = 63;
constexpr KeyCode KEY_F6 = 64;
constexpr KeyCode KEY_F7 = 65;
constexpr KeyCode KEY_F8 = 66;
constexpr KeyCode KEY_F9 = 67;
constexpr KeyCode KEY_F10 = 68;
constexpr KeyCode KEY_HOME = 71;
constexpr KeyCode KEY_UP = 72;
constexpr KeyCode KEY_PGUP = 73;
constexpr KeyCode KEY_LEFT = 75;
constexpr KeyCode KEY_KEYPAD_CENTRE = 76;
constexpr KeyCode KEY_RIGHT = 77;
constexpr KeyCode KEY_END = 79;
constexpr KeyCode KEY_DOWN = 80;
constexpr KeyCode KEY_PGDN = 81;
constexpr KeyCode KEY_INS = 82;
constexpr KeyCode KEY_DEL = 83;
constexpr KeyCode KEY_CTRL_LEFT = 115;
constexpr KeyCode KEY_CTRL_RIGHT = 116;
constexpr KeyCode KEY_CTRL_END = 117;
constexpr KeyCode KEY_CTRL_PGDN = 118;
constexpr KeyCode KEY_CTRL_HOME = 119;
constexpr KeyCode KEY_CTRL_PGUP = 132;
constexpr KeyCode KEY_F11 = 133;
constexpr KeyCode KEY_F12 = 134;
constexpr KeyCode KEY_CTRL_UP = 141;
constexpr KeyCode KEY_CTRL_DOWN = 145;
constexpr KeyCode KEY_CTRL_INS = 146;
constexpr KeyCode KEY_CTRL_DEL = 147;
// The PC gave Shift with an arrow no code of its own; these are the
// program's, beyond every code the BIOS gave.
constexpr KeyCode KEY_SHIFT_UP = 200;
constexpr KeyCode KEY_SHIFT_DOWN = 201;
// Used inside ReadKeyChar only, for a control character that is skipped.
constexpr KeyCode KEY_SKIPPED = 255;

// The sixteen colours of the PC text screen (and of the graphics palette).
constexpr uint8_t COLOUR_BLACK = 0;
constexpr uint8_t COLOUR_BLUE = 1;
constexpr uint8_t COLOUR_GREEN = 2;
constexpr uint8_t COLOUR_CYAN = 3;
constexpr uint8_t COLOUR_RED = 4;
constexpr uint8_t COLOUR_MAGENTA = 5;
constexpr uint8_t COLOUR_BROWN = 6;
constexpr uint8_t COLOUR_LIGHT_GREY = 7;
constexpr uint8_t COLOUR_DARK_GREY = 8;
constexpr uint8_t COLOUR_LIGHT_BLUE = 9;
constexpr uint8_t COLOUR_LIGHT_GREEN = 10;
constexpr uint8_t COLOUR_LIGHT_CYAN = 11;
constexpr uint8_t COLOUR_LIGHT_RED = 12;
constexpr uint8_t COLOUR_LIGHT_MAGENTA = 13;
constexpr uint8_t COLOUR_YELLOW = 14;
constexpr uint8_t COLOUR_WHITE = 15;
