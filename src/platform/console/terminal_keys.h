// The terminal's keys as PC keys.
//
// ncurses decodes the terminal's byte sequences (terminfo tells it each
// terminal's); what is left to us is one table from its keys to the PC's and
// the few rules for characters, which PcKeysFromInput applies.  It needs no
// terminal, so the tests exercise it directly.
//
// The keypad in its application mode (which the back end turns on with the
// cursor keys' mode) sends "ESC O" and a letter of its own for each key; not
// every terminal description lists them (tmux's and screen's list none), and
// xterm's calls some of them the keypad's corners.  The back end gives them
// to ncurses from KEYPAD_SEQUENCES instead, so they read as the keys they
// are on every terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/console/screen.h"

// One input as ncurses delivered it: a function key, named as keyname()
// names it ("KEY_UP", "KEY_F(1)", and terminfo's extended names such as
// "kHOM5" for Ctrl-Home), a keypad key by its place in KEYPAD_SEQUENCES, or
// a character as a Unicode code point.  `alt` marks an input that arrived
// right behind an Escape, which is how a terminal sends Alt with a key.
struct TerminalInput {
    bool functionKey = false;
    std::string_view keyName;
    char32_t character = 0;
    bool alt = false;
    int16_t keypadKey = -1;  // an index into KEYPAD_SEQUENCES, or -1
};

// The application-mode sequences of the keypad and the PC key of each: the
// Enter key, the digits (as with Num Lock on, the PC's normal state) and the
// signs.
struct KeypadSequence {
    std::string_view sequence;
    RawKey key;
};
constexpr int16_t KEYPAD_SEQUENCE_COUNT = 20;
extern const std::array<KeypadSequence, KEYPAD_SEQUENCE_COUNT> KEYPAD_SEQUENCES;

// The key codes the back end gives ncurses for them, from this one on: far
// above its own, and above those it numbers a terminal's extended keys with.
constexpr int KEYPAD_KEY_CODE_BASE = 0x7000;

// The PC keys an input stands for, in order, and their count: 0 for a key
// the PC had no counterpart for and for a character code page 437 lacks; 2
// for Alt with a key that has no Alt code of its own on the PC, which arrives
// as the Escape and the key it came with.
int16_t PcKeysFromInput(const TerminalInput& input, PcKeys& keys);

// The Escape key, which a read on a closed terminal answers with so that the
// screen waiting for it unwinds.  (The key names of keys.h cannot be seen
// where ncurses' own KEY_ macros are.)
RawKey EscapeKey();
