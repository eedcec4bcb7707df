// Code page 437 both ways: the glyph each code shows, control codes
// included, and the code of a glyph.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/console/cp437.h"

namespace {

// Checks the code page conversion in both directions against a table of code and glyph pairs, then
// over all 256 codes and with code points that have no code. Codes such as 0x1B have a visible
// glyph, while the control code points of the same number are refused in the way back.
struct GlyphCase {
    std::string_view label;
    uint8_t code;
    char32_t glyph;
};

// The glyphs of the PC's character set as IBM documents them.
const std::vector<GlyphCase> GLYPHS = {
    {"e acute", 0x82, 0x00E9},    {"horizontal line", 0xC4, 0x2500}, {"double corner", 0xC9, 0x2554},
    {"micro sign", 0xE6, 0x00B5}, {"full block", 0xDB, 0x2588},      {"no-break space", 0xFF, 0x00A0},
    {"smiley", 0x01, 0x263A},     {"Escape", 0x1B, 0x2190},          {"Backspace", 0x08, 0x25D8},
    {"line feed", 0x0A, 0x25D9},  {"section sign", 0x15, 0x00A7},    {"down triangle", 0x1F, 0x25BC},
    {"house", 0x7F, 0x2302},      {"capital A", 0x41, U'A'},         {"tilde", 0x7E, U'~'},
};

TEST(Cp437, EachCodeShowsTheGlyphOfItsRowAndBack) {
    for (const GlyphCase& row : GLYPHS) {
        EXPECT_EQ(static_cast<uint32_t>(Cp437ToUnicode(row.code)), static_cast<uint32_t>(row.glyph)) << row.label;
        // No table row has code 0, so a conversion that reports success without storing a code
        // fails the comparison below.
        uint8_t code = 0;
        EXPECT_TRUE(UnicodeToCp437(row.glyph, code)) << row.label;
        EXPECT_EQ(code, row.code) << row.label;
    }
}

TEST(Cp437, NulShowsAsABlankAndEveryCodeShowsAPrintableGlyph) {
    EXPECT_EQ(static_cast<uint32_t>(Cp437ToUnicode(0x00)), 0x20u);
    // An int, as an 8-bit counter would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(code));
        // Covers the ranges below 0x20 and from 0x7F to 0x9F. 0xA0, the glyph of code 0xFF, is
        // just outside.
        const bool control = glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0);
        EXPECT_FALSE(control) << "code " << code << " would reach the terminal as a control character";
    }
}

TEST(Cp437, GlyphsOutsideTheCodePageHaveNoCode) {
    for (char32_t glyph :
         {char32_t{0x20AC}, char32_t{0x0001}, char32_t{0x001B}, char32_t{0x007F}, char32_t{0x009B}, char32_t{0x4E2D}}) {
        uint8_t code = 0;
        EXPECT_FALSE(UnicodeToCp437(glyph, code)) << "U+" << std::hex << static_cast<uint32_t>(glyph);
    }
}

}  // namespace
