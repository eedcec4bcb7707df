// What the picture's scaling (picture.cpp) and its cell rendering
// (picture_cells.cpp) both read of a picture: the colour a pixel shows,
// which of several colours shows where they meet, and where a pixel's flag
// lies in a list of one for each pixel.  For those two files only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/graphics/graphics.h"

// Indexed by colour: 0 black never shows over anything; the greys of the
// frame and grid lowest; white (labels, title); other colours; the three
// traces in the order they are drawn, green, light red, yellow; above them
// the plot's mark (light magenta) and its cursor (light cyan), which must
// show wherever they stand.
inline constexpr std::array<uint8_t, 16> RANKS = {0, 3, 4, 3, 3, 3, 3, 1, 1, 3, 3, 8, 5, 7, 6, 2};

inline uint8_t ColourRank(uint8_t colour) { return RANKS[colour & 0x0F]; }

inline uint8_t Shown(const GraphicsPictureView& picture, int x, int y) {
    const uint8_t c = (*picture.pixels)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] & 0x0F;
    return picture.monochrome && c != 0 ? 15 : c;
}

inline std::size_t PixelIndex(const GraphicsPictureView& picture, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x);
}
