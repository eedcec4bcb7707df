// Code page 437, the PC's character set, against Unicode.
//
// Every one of the 256 codes has a glyph, the control codes included: the
// PC's screen showed 1 to 31 as the little pictures ☺☻♥... and 127 as ⌂, and
// 0 as a blank.  The terminal back end shows each cell by its glyph, so no
// byte of a circuit file can reach the terminal as a control sequence.
#pragma once

#include <cstdint>

// The glyph the PC showed for a code.
char32_t Cp437ToUnicode(uint8_t code);

// The code whose glyph this is (the inverse of Cp437ToUnicode; the blank is
// 32, not 0); false when code page 437 has no such glyph.
bool UnicodeToCp437(char32_t glyph, uint8_t& code);
