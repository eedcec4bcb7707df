// The upper half of code page 437 comes from the C library's converter
// (glibc's "IBM437"), asked at build time (cp437_table.h), so it is the
// standard table, not a transcription.  The converter treats 0 to 31 and 127
// as the C0 controls, which the PC showed as pictures; those 33 glyphs are
// this file's own table.
#include "platform/console/cp437.h"

#include <array>
#include <cstddef>

#include "platform/console/cp437_table.h"

namespace {

constexpr uint8_t DEL_CODE = 0x7F;
constexpr char32_t DEL_GLYPH = 0x2302;  // ⌂

// 0 is a blank; 1 to 31: ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼.
constexpr std::array<char32_t, 32> CONTROL_GLYPHS = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

bool UpperHalfCode(char32_t glyph, uint8_t& code) {
    const std::array<char32_t, 128>& table = CP437_UPPER_HALF;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == glyph) {
            code = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
    if (code < CONTROL_GLYPHS.size()) return CONTROL_GLYPHS[code];
    if (code == DEL_CODE) return DEL_GLYPH;
    if (code < 0x80) return code;
    return CP437_UPPER_HALF[code - 0x80];
}

bool UnicodeToCp437(char32_t glyph, uint8_t& code) {
    if (glyph >= 0x20 && glyph < DEL_CODE) {
        code = static_cast<uint8_t>(glyph);
        return true;
    }
    if (glyph == DEL_GLYPH) {
        code = DEL_CODE;
        return true;
    }
    for (std::size_t i = 1; i < CONTROL_GLYPHS.size(); ++i) {
        if (CONTROL_GLYPHS[i] == glyph) {
            code = static_cast<uint8_t>(i);
            return true;
        }
    }
    if (glyph < 0x80) return false;  // a control character is no glyph
    return UpperHalfCode(glyph, code);
}
