// The graphics library's default font: 8 x 8 dots a character.
#pragma once

#include <array>
#include <cstdint>

constexpr int16_t BITMAP_GLYPH_SIZE = 8;

// Eight rows from the top; bit 7 of a row is the leftmost column.
using BitmapGlyph = std::array<uint8_t, 8>;

// Printable ASCII and code page 437's letters and common signs above it
// (accented Latin letters, Greek letters, the mathematical signs) have
// glyphs; every other code shows as a small box.
const BitmapGlyph& BitmapGlyphOf(uint8_t ch);
