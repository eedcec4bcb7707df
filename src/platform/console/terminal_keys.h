// The terminal's keys as PC keys.
//
// ncurses decodes the terminal's byte sequences (terminfo tells it each
// terminal's); what is left to us is one table from its keys to the PC's and
// the few rules for characters, which PcKeysFromInput applies.  It needs no
// terminal, so the tests exercise it directly.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/console/screen.h"

// One input as ncurses delivered it: a function key, named as keyname()
// names it ("KEY_UP", "KEY_F(1)", and terminfo's extended names such as
// "kHOM5" for Ctrl-Home), or a character as a Unicode code point.  `alt`
// marks an input that arrived right behind an Escape, which is how a terminal
// sends Alt with a key.
struct TerminalInput {
    bool functionKey = false;
    std::string_view keyName;
    char32_t character = 0;
    bool alt = false;
};

constexpr int16_t MAX_KEYS_PER_INPUT = 2;
using PcKeys = std::array<RawKey, MAX_KEYS_PER_INPUT>;

// The PC keys an input stands for, in order, and their count: 0 for a key
// the PC had no counterpart for and for a character code page 437 lacks; 2
// for Alt with a key that has no Alt code of its own on the PC, which arrives
// as the Escape and the key it came with.
int16_t PcKeysFromInput(const TerminalInput& input, PcKeys& keys);

// The Escape key, which a read on a closed terminal answers with so that the
// screen waiting for it unwinds.  (The key names of keys.h cannot be seen
// where ncurses' own KEY_ macros are.)
RawKey EscapeKey();
