// The terminal's keys as PC keys: the bytes a terminal sends, decoded.
//
// The back end reads the terminal's bytes itself and decodes them here, from
// a table of the sequences terminals really send, whatever their terminfo
// descriptions say (tmux's and screen's name no modified key, xterm's names
// its keypad's digits its corners, and a terminal inside tmux sends what
// tmux sends, not what its TERM describes): the cursor keys in both modes
// (CSI A, SS3 A), Home and End in all their forms (CSI H and F, SS3 H and
// F, CSI 1~ and 4~, CSI 7~ and 8~), the editing and function keys as the
// VT220, xterm, rxvt and the Linux console send them, xterm's modifiers
// (CSI 1;5H is Ctrl-Home), rxvt's (CSI 5^ is Ctrl-PgUp), and the keypad in
// its application mode.  Shift leaves a key as the PC's BIOS did, but for
// Up and Down, which have codes of the program's own (CSI 1;2A, rxvt's
// CSI a and SS3 2A are Shift-Up).  A sequence not in the table is taken whole and
// stands for no key: it never acts as Escape, and none of its bytes reaches
// a screen.  Characters are read in the locale's encoding and count in code
// page 437.  It needs no terminal, so the tests exercise it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console/screen.h"

// The first input of the bytes a terminal sent: how many bytes it takes,
// and the PC keys it stands for, in order: none for a sequence not in the
// table, for a key the PC had no counterpart for and for a character code
// page 437 lacks; two for Alt with a key that has no Alt code of its own on
// the PC, which arrives as the Escape and the key it came with.
struct DecodedInput {
    std::size_t length = 0;  // 0: not whole yet, more bytes must come
    int16_t count = 0;
    PcKeys keys{};
};

// `final`: no more bytes are on their way (the pause after them has passed),
// so an input that is not whole is taken as it stands: an Escape alone is
// the Escape key, an Escape and one character is Alt with it, and a
// sequence cut short stands for no key.
DecodedInput DecodeInput(std::string_view bytes, bool final);

// The Escape key, which a read on a closed terminal answers with so that the
// screen waiting for it unwinds.  (The key names of keys.h cannot be seen
// where ncurses' own KEY_ macros are.)
RawKey EscapeKey();
