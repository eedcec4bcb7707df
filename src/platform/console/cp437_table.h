// The glyphs of codes 128 to 255 of code page 437, made at build time from
// the C library's converter (make_cp437_table.cpp).
#pragma once

#include <array>

extern const std::array<char32_t, 128> CP437_UPPER_HALF;
