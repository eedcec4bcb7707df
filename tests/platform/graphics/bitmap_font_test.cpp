// The bitmap font's code page 437 letters and signs: each has a glyph of its
// own, and an accented small letter is its base letter with the accent
// above, so a name such as "café" reads as it is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/graphics/bitmap_font.h"

namespace {

// A code the font has no glyph for (the light shade block).
constexpr uint8_t UNDRAWN = 0xB0;

bool IsDrawn(uint8_t code) { return BitmapGlyphOf(code) != BitmapGlyphOf(UNDRAWN); }

TEST(BitmapFont, EAcuteIsNeitherTheBoxNorPlainE) {
    EXPECT_NE(BitmapGlyphOf(0x82), BitmapGlyphOf(UNDRAWN));
    EXPECT_NE(BitmapGlyphOf(0x82), BitmapGlyphOf('e'));
}

TEST(BitmapFont, LettersAndSignsOfCodePage437HaveGlyphsOfTheirOwn) {
    std::string drawn;
    for (int code = 32; code <= 126; ++code) drawn.push_back(static_cast<char>(code));
    for (int code = 0x80; code <= 0xAF; ++code) drawn.push_back(static_cast<char>(code));
    for (int code = 0xE0; code <= 0xFE; ++code) {
        if (code != 0xF4 && code != 0xF5) drawn.push_back(static_cast<char>(code));  // not the integral's halves
    }
    for (const char ch : drawn) {
        const auto code = static_cast<uint8_t>(ch);
        EXPECT_TRUE(IsDrawn(code) || code == ' ') << "code " << int(code);
    }
    // No glyph is a copy of another: a capital with its accent is told from
    // its small letter, and no line of the table was pasted twice.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            EXPECT_NE(BitmapGlyphOf(static_cast<uint8_t>(drawn[i])), BitmapGlyphOf(static_cast<uint8_t>(drawn[j])))
                << "codes " << int(static_cast<uint8_t>(drawn[i])) << " and " << int(static_cast<uint8_t>(drawn[j]));
        }
    }
    EXPECT_FALSE(IsDrawn(0x01)) << "control codes stay boxes";
    EXPECT_FALSE(IsDrawn(0xC4)) << "box-drawing pieces stay boxes";
}

TEST(BitmapFont, AccentedSmallLettersKeepTheirBaseLetterBelowTheAccent) {
    const struct {
        uint8_t accented;
        char base;
    } cases[] = {
        {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x88, 'e'}, {0x89, 'e'},
        {0x8A, 'e'}, {0x8B, 'i'}, {0x8C, 'i'}, {0x8D, 'i'}, {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'},
        {0x96, 'u'}, {0x97, 'u'}, {0x98, 'y'}, {0xA0, 'a'}, {0xA1, 'i'}, {0xA2, 'o'}, {0xA3, 'u'},
    };
    for (const auto& c : cases) {
        const BitmapGlyph& accented = BitmapGlyphOf(c.accented);
        const BitmapGlyph& base = BitmapGlyphOf(static_cast<uint8_t>(c.base));
        for (std::size_t row = 2; row < 8; ++row) {
            EXPECT_EQ(accented[row], base[row]) << "code " << int(c.accented) << " row " << row;
        }
        EXPECT_NE(accented[0] | accented[1], 0) << "code " << int(c.accented) << ": an accent above";
    }
}

}  // namespace
