// What the picture's scaling (picture.cpp) and its cell rendering
// (picture_cells.cpp, picture_to_scale.cpp) read of a picture: the colour a pixel shows,
// which of several colours shows where they meet, and where a pixel's flag
// lies in a list of one for each pixel.  For those two files only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// The characters the ASCII cells draw the curves with, by the curve's
// colour: none of them is a character of the frame or the grid.
inline char AsciiCurveCharacter(uint8_t colour) {
    switch (colour & 0x0F) {
        case 14: return '*';  // the level
        case 2: return 'o';   // the phase
        case 12: return 'x';  // the group delay
        default: return '#';
    }
}

// The braille dot of column dx (0, 1) and row dy (0 to 3) of a cell.
inline constexpr std::array<std::array<uint8_t, 4>, 2> BRAILLE_DOTS = {
    {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};
inline constexpr char32_t BRAILLE_BLANK = 0x2800;

// The best-ranked colour among the 2 x 4 dots of one cell (row and column
// of cells in a grid of dots dotsWide across, row by row), and the braille
// bits of the dots in that colour.
struct CellDots {
    uint8_t best = 0;
    uint8_t bits = 0;
};

inline CellDots DotsOfCell(const std::vector<uint8_t>& dots, int dotsWide, int row, int column) {
    const auto dotAt = [&](int dx, int dy) {
        return dots[static_cast<std::size_t>((row * 4 + dy) * dotsWide + column * 2 + dx)];
    };
    CellDots cell;
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 4; ++dy) {
            if (ColourRank(dotAt(dx, dy)) > ColourRank(cell.best)) cell.best = dotAt(dx, dy);
        }
    }
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 4; ++dy) {
            if (dotAt(dx, dy) == cell.best) {
                cell.bits |= BRAILLE_DOTS[static_cast<std::size_t>(dx)][static_cast<std::size_t>(dy)];
            }
        }
    }
    return cell;
}
