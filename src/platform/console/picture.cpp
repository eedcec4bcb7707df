// Scaling, cell rendering and the encodings of the picture for the terminal.
#include "platform/console/picture.h"

#include <sixel/sixel.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/console/cp437.h"
#include "platform/graphics/bitmap_font.h"

namespace {

// The characters the ASCII cells draw the curves with, by the curve's
// colour: none of them is a character of the frame or the grid.
char AsciiCurveCharacter(uint8_t colour) {
    switch (colour & 0x0F) {
        case 14: return '*';  // the level
        case 2: return 'o';   // the phase
        case 12: return 'x';  // the group delay
        default: return '#';
    }
}

// Indexed by colour: 0 black never shows over anything; the greys of the
// frame and grid lowest; white (labels, title); other colours; the three
// traces in the order they are drawn, green, light red, yellow.
constexpr std::array<uint8_t, 16> RANKS = {0, 3, 4, 3, 3, 3, 3, 1, 1, 3, 3, 3, 5, 3, 6, 2};

uint8_t ColourRank(uint8_t colour) { return RANKS[colour & 0x0F]; }

uint8_t Shown(const GraphicsPictureView& picture, int x, int y) {
    const uint8_t c = (*picture.pixels)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] & 0x0F;
    return picture.monochrome && c != 0 ? 15 : c;
}

// The source span [first, last) that target index i of n covers in a
// source of `size`; never empty.
void SourceSpan(int i, int n, int size, int& first, int& last) {
    first = static_cast<int>(static_cast<long long>(i) * size / n);
    last = static_cast<int>(static_cast<long long>(i + 1) * size / n);
    if (last <= first) last = first + 1;
}

// The braille dot of column dx (0, 1) and row dy (0 to 3) of a cell.
constexpr std::array<std::array<uint8_t, 4>, 2> BRAILLE_DOTS = {{{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};
constexpr char32_t BRAILLE_BLANK = 0x2800;

std::size_t PixelIndex(const GraphicsPictureView& picture, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x);
}

// Marks the pixels of the texts, which the cell picture writes as text
// instead: `covered` holds a flag for each pixel, row by row.
void MarkTexts(const GraphicsPictureView& picture, std::vector<bool>& covered) {
    covered.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), false);
    for (int16_t t = 0; t < picture.textCount; ++t) {
        const GraphicsTextItem& item = (*picture.texts)[static_cast<std::size_t>(t)];
        const uint8_t colour = picture.monochrome && item.colour != 0 ? 15 : item.colour;
        // A stroked font's strokes reach a little beyond its box, and its
        // descenders half a capital's height below it.
        const int margin = item.font == GraphicsFont::Triplex ? 1 : 0;
        const int below = item.font == GraphicsFont::Triplex ? (item.bottom - item.top + 2) / 2 : 0;
        const int top = std::max(item.top - margin, 0);
        const int bottom = std::min(item.bottom + margin + below, picture.height - 1);
        const int left = std::max(item.left - margin, 0);
        const int right = std::min(item.right + margin, picture.width - 1);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (Shown(picture, x, y) == colour) covered[PixelIndex(picture, x, y)] = true;
            }
        }
    }
}

// The grey the plot's frame and grid are drawn in, and the colours the
// cells draw them in: the frame as it was, the grid dim.
constexpr uint8_t GRID_COLOUR = 7;
constexpr uint8_t FRAME_CELL_COLOUR = 7;
constexpr uint8_t GRID_CELL_COLOUR = 8;
// Grid lines closer than two cells to each other are thinned out; the lines
// inside a decade, of which there are many, keep a blank cell more between
// them, so that the grid stays a grid and no texture.
constexpr int GRID_SPACING_CELLS = 2;
constexpr int MINOR_SPACING_CELLS = 3;
// A vertical line whose widest gap to a neighbour is this many times the
// other is a decade line of a logarithmic axis (the gaps beside one are
// 0.05 and 0.30 of a decade; inside a decade they differ by 1.7 at most).
constexpr int DECADE_GAP_RATIO = 3;
constexpr unsigned char PLUS_MINUS_CODE = 0xF1;

// Where the parts of the picture go in cells.  The frame's pixels map onto
// a grid of dots (2 x 4 a cell) spanning the frame's cells, corners on
// corners; lines and labels of the frame take the cell of their dot.
struct CellLayout {
    bool framed = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // the frame in pixels, edges included
    int leftColumn = 0, rightColumn = 0, topRow = 0, bottomRow = 0;
    int dotsWide = 2, dotsHigh = 4;
    bool squeezed = false;       // too few rows to keep rows apart for the texts outside the frame
    std::vector<int> aboveTops;  // the distinct tops of the texts above the frame, rising
    std::vector<int> belowTops;  // and of those below it
};

int DotOf(int pixel, int first, int last, int dots) {
    if (last <= first) return 0;
    const long long scaled = static_cast<long long>(pixel - first) * (dots - 1);
    const int span = last - first;
    return std::clamp(static_cast<int>((2 * scaled + span) / (2 * span)), 0, dots - 1);  // rounded
}
int ColumnOfX(const CellLayout& layout, int x) {
    return layout.leftColumn + DotOf(x, layout.left, layout.right, layout.dotsWide) / 2;
}
int RowOfY(const CellLayout& layout, int y) {
    return layout.topRow + DotOf(y, layout.top, layout.bottom, layout.dotsHigh) / 4;
}

bool IsBlankText(const GraphicsTextItem& item) { return item.text.find_first_not_of(' ') == std::string::npos; }

void AddTop(std::vector<int>& tops, int top) {
    if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
}

CellLayout LayOut(const GraphicsPictureView& picture, int columnCount, int rowCount) {
    CellLayout layout;
    layout.framed = picture.viewRight - picture.viewLeft >= 1 && picture.viewBottom - picture.viewTop >= 1 &&
                    (picture.viewLeft > 0 || picture.viewTop > 0 || picture.viewRight < picture.width - 1 ||
                     picture.viewBottom < picture.height - 1);
    if (layout.framed) {
        layout.left = picture.viewLeft;
        layout.top = picture.viewTop;
        layout.right = std::min<int>(picture.viewRight, picture.width - 1);
        layout.bottom = std::min<int>(picture.viewBottom, picture.height - 1);
        for (int16_t t = 0; t < picture.textCount; ++t) {
            const GraphicsTextItem& item = (*picture.texts)[static_cast<std::size_t>(t)];
            if (IsBlankText(item)) continue;
            if (item.bottom < layout.top) AddTop(layout.aboveTops, item.top);
            if (item.top > layout.bottom) AddTop(layout.belowTops, item.top);
        }
        std::sort(layout.aboveTops.begin(), layout.aboveTops.end());
        std::sort(layout.belowTops.begin(), layout.belowTops.end());
    } else {
        layout.right = picture.width - 1;
        layout.bottom = picture.height - 1;
    }
    layout.leftColumn = layout.left * columnCount / picture.width;
    layout.rightColumn = layout.right * columnCount / picture.width;
    if (layout.rightColumn <= layout.leftColumn) {
        layout.leftColumn = 0;
        layout.rightColumn = columnCount - 1;
    }
    layout.topRow = static_cast<int>(layout.aboveTops.size());
    layout.bottomRow = rowCount - 1 - static_cast<int>(layout.belowTops.size());
    if (layout.bottomRow - layout.topRow < 1) {
        layout.squeezed = true;
        layout.topRow = 0;
        layout.bottomRow = rowCount - 1;
    }
    layout.dotsWide = (layout.rightColumn - layout.leftColumn + 1) * 2;
    layout.dotsHigh = (layout.bottomRow - layout.topRow + 1) * 4;
    return layout;
}

// ---------------------------------------------------------------------------
// The frame and the grid.

// Pixel positions along one axis where the grid's grey runs across at least
// half of the frame; pixels of a curve lying over a line count for neither
// side, so a curve along a grid line does not hide it.
std::vector<int> FindLines(const GraphicsPictureView& picture, const std::vector<bool>& covered,
                           const CellLayout& layout, bool vertical) {
    std::vector<int> lines;
    const int first = vertical ? layout.left + 1 : layout.top + 1;
    const int last = vertical ? layout.right - 1 : layout.bottom - 1;
    const int acrossFirst = vertical ? layout.top + 1 : layout.left + 1;
    const int acrossLast = vertical ? layout.bottom - 1 : layout.right - 1;
    for (int at = first; at <= last; ++at) {
        int grey = 0, other = 0;
        for (int across = acrossFirst; across <= acrossLast; ++across) {
            const int x = vertical ? at : across;
            const int y = vertical ? across : at;
            const uint8_t c = (*picture.pixels)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] & 0x0F;
            if (c == GRID_COLOUR) {
                ++grey;
            } else if (c != 0 && !covered[PixelIndex(picture, x, y)]) {
                ++other;
            }
        }
        const int length = acrossLast - acrossFirst + 1 - other;
        if (length > 0 && grey * 2 >= length && grey > 0) lines.push_back(at);
    }
    return lines;
}

bool FarEnough(const std::vector<int>& kept, int cell) {
    for (int k : kept) {
        if (std::abs(k - cell) < GRID_SPACING_CELLS) return false;
    }
    return true;
}

int DistanceToKept(const std::vector<int>& kept, int cell) {
    int distance = INT32_MAX;
    for (int k : kept) distance = std::min(distance, std::abs(k - cell));
    return distance;
}

// The cells (columns or rows) of the grid lines at `pixels` that are drawn,
// between the frame's edges at `firstEdge` and `lastEdge` (pixels) in the
// cells `edgeCells`.  With `decades`, lines of wider spacing go first.
std::vector<int> KeepLines(const std::vector<int>& pixels, int firstEdge, int lastEdge,
                           const std::vector<int>& edgeCells, bool decades, const std::function<int(int)>& cellOf) {
    std::vector<int> kept = edgeCells;
    std::vector<bool> major(pixels.size(), !decades);
    bool anyMajor = false;
    for (std::size_t i = 0; i < pixels.size() && decades; ++i) {
        const int before = pixels[i] - (i == 0 ? firstEdge : pixels[i - 1]);
        const int after = (i + 1 == pixels.size() ? lastEdge : pixels[i + 1]) - pixels[i];
        const int narrow = std::max(1, std::min(before, after));
        major[i] = std::max(before, after) >= DECADE_GAP_RATIO * narrow;
        anyMajor = anyMajor || major[i];
    }
    if (!anyMajor) major.assign(pixels.size(), true);  // evenly spaced: a linear axis
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (major[i] && FarEnough(kept, cellOf(pixels[i]))) kept.push_back(cellOf(pixels[i]));
    }
    for (;;) {
        int best = -1, bestDistance = MINOR_SPACING_CELLS - 1;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (major[i]) continue;
            const int distance = DistanceToKept(kept, cellOf(pixels[i]));
            if (distance > bestDistance) {
                best = cellOf(pixels[i]);
                bestDistance = distance;
            }
        }
        if (best < 0) break;
        kept.push_back(best);
    }
    return kept;
}

enum class LineKind : uint8_t { None, Grid, Frame };

// The character where a vertical and a horizontal line of these kinds meet
// (or one of them alone); `first` says which end of the frame an edge is.
char32_t LineCharacter(LineKind vertical, LineKind horizontal, bool leftEdge, bool topEdge, CellCharacters characters) {
    const bool ascii = characters == CellCharacters::Ascii;
    if (vertical == LineKind::None) {
        if (horizontal == LineKind::Frame) return ascii ? U'-' : U'\u2500';  // ─
        return ascii ? U'.' : U'\u2504';                                     // ┄
    }
    if (horizontal == LineKind::None) {
        if (vertical == LineKind::Frame) return ascii ? U'|' : U'\u2502';  // │
        return ascii ? U':' : U'\u2506';                                   // ┆
    }
    if (ascii) return U'+';
    if (vertical == LineKind::Frame && horizontal == LineKind::Frame) {
        if (topEdge) return leftEdge ? U'\u250C' : U'\u2510';  // ┌ ┐
        return leftEdge ? U'\u2514' : U'\u2518';               // └ ┘
    }
    if (vertical == LineKind::Frame) return leftEdge ? U'\u251C' : U'\u2524';   // ├ ┤
    if (horizontal == LineKind::Frame) return topEdge ? U'\u252C' : U'\u2534';  // ┬ ┴
    return U'\u253C';                                                           // ┼
}

void DrawGrid(const GraphicsPictureView& picture, const CellLayout& layout, CellCharacters characters,
              CellPicture& cells) {
    const std::vector<int> columns =
        KeepLines(FindLines(picture, cells.textPixels, layout, true), layout.left, layout.right,
                  {layout.leftColumn, layout.rightColumn}, true, [&](int x) { return ColumnOfX(layout, x); });
    const std::vector<int> rows =
        KeepLines(FindLines(picture, cells.textPixels, layout, false), layout.top, layout.bottom,
                  {layout.topRow, layout.bottomRow}, false, [&](int y) { return RowOfY(layout, y); });
    const auto kindOf = [](const std::vector<int>& kept, int cell, int firstEdge, int lastEdge) {
        if (cell == firstEdge || cell == lastEdge) return LineKind::Frame;
        return std::find(kept.begin(), kept.end(), cell) != kept.end() ? LineKind::Grid : LineKind::None;
    };
    for (int row = layout.topRow; row <= layout.bottomRow; ++row) {
        const LineKind horizontal = kindOf(rows, row, layout.topRow, layout.bottomRow);
        for (int column = layout.leftColumn; column <= layout.rightColumn; ++column) {
            const LineKind vertical = kindOf(columns, column, layout.leftColumn, layout.rightColumn);
            if (vertical == LineKind::None && horizontal == LineKind::None) continue;
            PictureCell& cell = cells.cells[static_cast<std::size_t>(row * cells.columnCount + column)];
            cell.ch =
                LineCharacter(vertical, horizontal, column == layout.leftColumn, row == layout.topRow, characters);
            const bool frame = vertical == LineKind::Frame || horizontal == LineKind::Frame;
            cell.colour = picture.monochrome || frame ? FRAME_CELL_COLOUR : GRID_CELL_COLOUR;
        }
    }
}

// ---------------------------------------------------------------------------
// The curves.

// The best-ranked colour among the 2 x 4 dots of one cell, and the braille
// bits of the dots in that colour.
struct CellDots {
    uint8_t best = 0;
    uint8_t bits = 0;
};

CellDots DotsOfCell(const std::vector<uint8_t>& dots, const CellLayout& layout, int row, int column) {
    const auto dotAt = [&](int dx, int dy) {
        return dots[static_cast<std::size_t>((row * 4 + dy) * layout.dotsWide + column * 2 + dx)];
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

void DrawCurves(const GraphicsPictureView& picture, const CellLayout& layout, CellCharacters characters,
                CellPicture& cells) {
    // The colour of each dot as drawn (before monochrome), the best ranked.
    std::vector<uint8_t> dots(static_cast<std::size_t>(layout.dotsWide) * static_cast<std::size_t>(layout.dotsHigh), 0);
    for (int y = layout.top; y <= layout.bottom; ++y) {
        const int dotY = DotOf(y, layout.top, layout.bottom, layout.dotsHigh);
        for (int x = layout.left; x <= layout.right; ++x) {
            if (cells.textPixels[PixelIndex(picture, x, y)]) continue;
            const uint8_t c = (*picture.pixels)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] & 0x0F;
            if (c == 0 || (layout.framed && c == GRID_COLOUR)) continue;
            uint8_t& dot = dots[static_cast<std::size_t>(dotY * layout.dotsWide +
                                                         DotOf(x, layout.left, layout.right, layout.dotsWide))];
            if (ColourRank(c) > ColourRank(dot)) dot = c;
        }
    }
    for (int row = 0; row * 4 < layout.dotsHigh; ++row) {
        for (int column = 0; column * 2 < layout.dotsWide; ++column) {
            const CellDots cellDots = DotsOfCell(dots, layout, row, column);
            const uint8_t best = cellDots.best;
            if (best == 0) continue;
            const uint8_t bits = cellDots.bits;
            PictureCell& cell = cells.cells[static_cast<std::size_t>((layout.topRow + row) * cells.columnCount +
                                                                     layout.leftColumn + column)];
            cell.ch = characters == CellCharacters::Ascii ? static_cast<char32_t>(AsciiCurveCharacter(best))
                                                          : BRAILLE_BLANK + bits;
            cell.colour = picture.monochrome ? 15 : best;
        }
    }
}

// ---------------------------------------------------------------------------
// The texts.

// A text's characters as the cells show them.
std::u32string CellText(const std::string& text, CellCharacters characters) {
    std::u32string shown;
    for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (characters == CellCharacters::Ascii && code == PLUS_MINUS_CODE) {
            shown += U"+-";
        } else {
            shown.push_back(Cp437ToUnicode(code));
        }
    }
    return shown;
}

// The first column of a text of `length` cells: its first pixel's column,
// its last pixel's, or its middle, as it was justified; a text left or
// right of the frame keeps clear of the frame's edge.
int TextColumn(const GraphicsPictureView& picture, const CellLayout& layout, const GraphicsTextItem& item, int length,
               int columnCount) {
    const auto columnOf = [&](int x) {
        return static_cast<int>(static_cast<long long>(x) * columnCount / picture.width);
    };
    switch (item.horizontal) {
        case GraphicsHorizontal::Left: {
            int column = columnOf(std::max<int>(item.left, 0));
            if (layout.framed && item.left > layout.right) column = std::max(column, layout.rightColumn + 1);
            return column;
        }
        case GraphicsHorizontal::Right: {
            int last = columnOf(std::min<int>(item.right, picture.width - 1));
            if (layout.framed && item.right < layout.left) last = std::min(last, layout.leftColumn - 1);
            return last - length + 1;
        }
        case GraphicsHorizontal::Centre: break;
    }
    const double centre = (item.left + item.right + 1) / 2.0 * columnCount / picture.width;
    return static_cast<int>(std::floor(centre - length / 2.0 + 0.5));
}

// The row a text belongs on, and the rows it may move to.
void TextRows(const CellLayout& layout, const GraphicsTextItem& item, int rowCount, int& row, int& first, int& last) {
    first = 0;
    last = rowCount - 1;
    const auto index = [](const std::vector<int>& tops, int top) {
        return static_cast<int>(std::find(tops.begin(), tops.end(), top) - tops.begin());
    };
    if (layout.framed && item.bottom < layout.top) {
        row = layout.squeezed ? 0 : index(layout.aboveTops, item.top);
    } else if (layout.framed && item.top > layout.bottom) {
        row = layout.squeezed ? rowCount - 1 : layout.bottomRow + 1 + index(layout.belowTops, item.top);
    } else {
        // Beside the frame: on the row of the height it marks, within the frame's rows.
        row = RowOfY(layout, item.top + (item.bottom - item.top + 1) / 2);
        first = layout.topRow;
        last = layout.bottomRow;
    }
    row = std::clamp(row, first, last);
}

void PlaceText(const GraphicsPictureView& picture, const CellLayout& layout, const GraphicsTextItem& item,
               CellCharacters characters, CellPicture& cells, std::vector<bool>& textCells) {
    // Blanks at either end of a text only make room in the picture; in cells
    // they would wipe out what stands there.
    const std::u32string text = CellText(item.text, characters);
    const std::size_t first = text.find_first_not_of(U' ');
    if (first == std::u32string::npos) return;
    const std::size_t last = text.find_last_not_of(U' ');
    const int length = static_cast<int>(text.size());
    int column = TextColumn(picture, layout, item, length, cells.columnCount);
    // Keep what shows on the screen, ends first.
    column = std::clamp(column, -static_cast<int>(first), cells.columnCount - 1 - static_cast<int>(last));
    const int from = std::max(column + static_cast<int>(first), 0);
    const int to = std::min(column + static_cast<int>(last), cells.columnCount - 1);
    const auto meets = [&](int r) {
        for (int c = from; c <= to; ++c) {
            if (textCells[static_cast<std::size_t>(r * cells.columnCount + c)]) return true;
        }
        return false;
    };
    int row = 0, lowest = 0, highest = 0;
    TextRows(layout, item, cells.rowCount, row, lowest, highest);
    int chosen = -1;
    for (int step = 0; step <= 2 * (highest - lowest) && chosen < 0; ++step) {
        const int r = row + (step % 2 == 1 ? (step + 1) / 2 : -(step / 2));  // below first
        if (r >= lowest && r <= highest && !meets(r)) chosen = r;
    }
    if (chosen < 0) return;
    const uint8_t colour = picture.monochrome && item.colour != 0 ? 15 : item.colour;
    for (std::size_t i = first; i <= last; ++i) {
        const int c = column + static_cast<int>(i);
        if (c < 0 || c >= cells.columnCount) continue;
        const std::size_t at = static_cast<std::size_t>(chosen * cells.columnCount + c);
        cells.cells[at].ch = text[i];
        cells.cells[at].colour = colour;
        textCells[at] = true;
    }
}
constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t a = bytes[i];
        const uint32_t b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const uint32_t c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        text.push_back(BASE64[(triple >> 18) & 63]);
        text.push_back(BASE64[(triple >> 12) & 63]);
        text.push_back(i + 1 < bytes.size() ? BASE64[(triple >> 6) & 63] : '=');
        text.push_back(i + 2 < bytes.size() ? BASE64[triple & 63] : '=');
    }
    return text;
}

int WriteSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return size;
}

}  // namespace

namespace {

// The picture reduced or enlarged to width x height, each pixel the
// highest-ranked colour of those it covers, leaving out the pixels `skip`
// marks (when given).
void ScaleInto(const GraphicsPictureView& picture, const std::vector<bool>* skip, int width, int height,
               ScaledPicture& scaled) {
    scaled.width = width;
    scaled.height = height;
    scaled.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        int y0 = 0, y1 = 0;
        SourceSpan(y, height, picture.height, y0, y1);
        for (int x = 0; x < width; ++x) {
            int x0 = 0, x1 = 0;
            SourceSpan(x, width, picture.width, x0, x1);
            uint8_t best = 0;
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    if (skip != nullptr && (*skip)[PixelIndex(picture, sx, sy)]) continue;
                    const uint8_t c = Shown(picture, sx, sy);
                    if (ColourRank(c) > ColourRank(best)) best = c;
                }
            }
            scaled.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                best;
        }
    }
}

// The size a picture scales to within maxWidth x maxHeight; false when that
// is a reduction.
bool ScaledSize(const GraphicsPictureView& picture, int maxWidth, int maxHeight, int& width, int& height) {
    const int factor = std::min(maxWidth / picture.width, maxHeight / picture.height);
    if (factor >= 1) {
        width = picture.width * factor;
        height = picture.height * factor;
        return true;
    }
    // The largest size with the picture's aspect that fits.
    const long long byWidth = static_cast<long long>(maxWidth) * picture.height;
    const long long byHeight = static_cast<long long>(maxHeight) * picture.width;
    if (byWidth <= byHeight) {
        width = maxWidth;
        height = static_cast<int>(byWidth / picture.width);
    } else {
        height = maxHeight;
        width = static_cast<int>(byHeight / picture.height);
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    return false;
}

bool Drawable(const GraphicsPictureView& picture, int maxWidth, int maxHeight) {
    return picture.pixels != nullptr && picture.width > 0 && picture.height > 0 && maxWidth >= 1 && maxHeight >= 1;
}

// The pixels of the texts in the 8 x 8 font, which a reduction leaves out.
void MarkLabels(const GraphicsPictureView& picture, std::vector<bool>& covered) {
    covered.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), false);
    for (int16_t t = 0; t < picture.textCount; ++t) {
        const GraphicsTextItem& item = (*picture.texts)[static_cast<std::size_t>(t)];
        if (item.font != GraphicsFont::Default) continue;
        const uint8_t colour = picture.monochrome && item.colour != 0 ? 15 : item.colour;
        for (int y = std::max<int>(item.top, 0); y <= std::min<int>(item.bottom, picture.height - 1); ++y) {
            for (int x = std::max<int>(item.left, 0); x <= std::min<int>(item.right, picture.width - 1); ++x) {
                if (Shown(picture, x, y) == colour) covered[PixelIndex(picture, x, y)] = true;
            }
        }
    }
}

// Where the labels of a reduction go: each at its own size, where its
// justification puts it in the reduced picture, but clear of the labels
// before it.  Beside the frame (the viewport) a label moves to the nearest
// height where it meets no earlier one, below first, within the frame's
// height; below the frame the labels stand in rows of their own under it,
// one for each height they had.
struct LabelPlacer {
    int width = 0;  // of the reduced picture
    int height = 0;
    int left = 0;  // of the reduced picture in the canvas
    int frameTop = 0;
    int frameBottom = 0;
    bool framed = false;
    std::vector<int> belowTops;
    struct Box {
        int left, top, right, bottom;
    };
    std::vector<Box> placed;
};

bool Meets(const LabelPlacer& placer, const LabelPlacer::Box& box) {
    for (const LabelPlacer::Box& other : placer.placed) {
        if (box.left <= other.right && other.left <= box.right && box.top <= other.bottom && other.top <= box.bottom) {
            return true;
        }
    }
    return false;
}

int LabelTop(const GraphicsPictureView& picture, LabelPlacer& placer, const GraphicsTextItem& item,
             LabelPlacer::Box box) {
    const auto scaleY = [&](long long y) { return static_cast<int>(y * placer.height / picture.height); };
    const int glyph = BITMAP_GLYPH_SIZE;
    if (placer.framed && item.top > picture.viewBottom) {
        const auto band =
            std::find(placer.belowTops.begin(), placer.belowTops.end(), item.top) - placer.belowTops.begin();
        // Below the labels of the frame's bottom line, which reach half a
        // glyph beneath it.
        return placer.frameBottom + glyph / 2 + static_cast<int>(band) * glyph;
    }
    const int wanted = scaleY(item.top + item.bottom + 1) / 2 - glyph / 2;
    const int lowest = placer.framed ? placer.frameTop - glyph / 2 : 0;
    const int highest = placer.framed ? placer.frameBottom - glyph / 2 : placer.height - glyph;
    for (int step = 0; step <= 4 * glyph; ++step) {
        const int top = wanted + (step % 2 == 1 ? (step + 1) / 2 : -(step / 2));  // below first
        if (top < lowest || top > highest) continue;
        box.top = top;
        box.bottom = top + glyph - 1;
        if (!Meets(placer, box)) return top;
    }
    return wanted;
}

// A text of the 8 x 8 font at its own size.
void DrawLabel(const GraphicsPictureView& picture, const GraphicsTextItem& item, LabelPlacer& placer,
               ScaledPicture& canvas) {
    const std::size_t first = item.text.find_first_not_of(' ');
    if (first == std::string::npos) return;
    const std::size_t last = item.text.find_last_not_of(' ');
    const int length = static_cast<int>(item.text.size()) * BITMAP_GLYPH_SIZE;
    const auto scaleX = [&](int x) {
        return static_cast<int>(static_cast<long long>(x) * placer.width / picture.width);
    };
    int x = 0;
    switch (item.horizontal) {
        case GraphicsHorizontal::Left: x = scaleX(item.left); break;
        case GraphicsHorizontal::Right: x = scaleX(item.right + 1) - length; break;
        case GraphicsHorizontal::Centre: x = scaleX(item.left + item.right + 1) / 2 - length / 2; break;
    }
    x += placer.left;
    LabelPlacer::Box box{x + static_cast<int>(first) * BITMAP_GLYPH_SIZE, 0,
                         x + static_cast<int>(last + 1) * BITMAP_GLYPH_SIZE - 1, 0};
    const int y = LabelTop(picture, placer, item, box);
    box.top = y;
    box.bottom = y + BITMAP_GLYPH_SIZE - 1;
    placer.placed.push_back(box);
    const uint8_t colour = picture.monochrome && item.colour != 0 ? 15 : item.colour;
    for (std::size_t i = first; i <= last; ++i) {
        const BitmapGlyph& glyph = BitmapGlyphOf(static_cast<uint8_t>(item.text[i]));
        for (int r = 0; r < BITMAP_GLYPH_SIZE; ++r) {
            for (int c = 0; c < BITMAP_GLYPH_SIZE; ++c) {
                if ((glyph[static_cast<std::size_t>(r)] & (0x80 >> c)) == 0) continue;
                const int px = x + static_cast<int>(i) * BITMAP_GLYPH_SIZE + c;
                const int py = y + r;
                if (px < 0 || px >= canvas.width || py < 0 || py >= canvas.height) continue;
                canvas.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(canvas.width) +
                              static_cast<std::size_t>(px)] = colour;
            }
        }
    }
}

}  // namespace

void ScalePicture(const GraphicsPictureView& picture, int maxWidth, int maxHeight, ScaledPicture& scaled) {
    scaled = ScaledPicture{};
    if (!Drawable(picture, maxWidth, maxHeight)) return;
    int width = 0, height = 0;
    ScaledSize(picture, maxWidth, maxHeight, width, height);
    ScaleInto(picture, nullptr, width, height, scaled);
}

void ScalePictureKeepingLabels(const GraphicsPictureView& picture, int maxWidth, int maxHeight, ScaledPicture& scaled) {
    scaled = ScaledPicture{};
    if (!Drawable(picture, maxWidth, maxHeight)) return;
    int width = 0, height = 0;
    if (ScaledSize(picture, maxWidth, maxHeight, width, height)) {
        ScaleInto(picture, nullptr, width, height, scaled);
        return;
    }
    std::vector<bool> labels;
    MarkLabels(picture, labels);
    ScaledPicture reduced;
    ScaleInto(picture, &labels, width, height, reduced);
    scaled.width = maxWidth;
    scaled.height = height;
    scaled.pixels.assign(static_cast<std::size_t>(maxWidth) * static_cast<std::size_t>(height), 0);
    const int left = (maxWidth - width) / 2;
    for (int y = 0; y < height; ++y) {
        std::copy_n(reduced.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    scaled.pixels.begin() + static_cast<std::ptrdiff_t>(y) * maxWidth + left);
    }
    LabelPlacer placer;
    placer.width = width;
    placer.height = height;
    placer.left = left;
    placer.framed = picture.viewBottom < picture.height - 1 || picture.viewTop > 0;
    placer.frameTop = static_cast<int>(static_cast<long long>(picture.viewTop) * height / picture.height);
    placer.frameBottom = static_cast<int>(static_cast<long long>(picture.viewBottom) * height / picture.height);
    for (int16_t t = 0; t < picture.textCount; ++t) {
        const GraphicsTextItem& item = (*picture.texts)[static_cast<std::size_t>(t)];
        const bool blank = item.text.find_first_not_of(' ') == std::string::npos;
        if (item.font == GraphicsFont::Default && !blank && item.top > picture.viewBottom &&
            std::find(placer.belowTops.begin(), placer.belowTops.end(), item.top) == placer.belowTops.end()) {
            placer.belowTops.push_back(item.top);
        }
    }
    std::sort(placer.belowTops.begin(), placer.belowTops.end());
    for (int16_t t = 0; t < picture.textCount; ++t) {
        const GraphicsTextItem& item = (*picture.texts)[static_cast<std::size_t>(t)];
        if (item.font == GraphicsFont::Default) DrawLabel(picture, item, placer, scaled);
    }
}

void RenderCells(const GraphicsPictureView& picture, int columnCount, int rowCount, CellCharacters characters,
                 CellPicture& cells) {
    cells.columnCount = 0;
    cells.rowCount = 0;
    cells.cells.clear();
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0 || columnCount < 1 || rowCount < 1) {
        return;
    }
    cells.columnCount = columnCount;
    cells.rowCount = rowCount;
    cells.cells.assign(static_cast<std::size_t>(columnCount) * static_cast<std::size_t>(rowCount), PictureCell{});
    MarkTexts(picture, cells.textPixels);
    const CellLayout layout = LayOut(picture, columnCount, rowCount);
    if (layout.framed) DrawGrid(picture, layout, characters, cells);
    DrawCurves(picture, layout, characters, cells);
    std::vector<bool> textCells(cells.cells.size(), false);
    for (int16_t t = 0; t < picture.textCount; ++t) {
        PlaceText(picture, layout, (*picture.texts)[static_cast<std::size_t>(t)], characters, cells, textCells);
    }
}

bool EncodePicturePng(const ScaledPicture& scaled, std::vector<uint8_t>& bytes) {
    // The scaled picture's colours are already those shown.
    std::array<uint8_t, 16> same{};
    for (std::size_t c = 0; c < same.size(); ++c) same[c] = static_cast<uint8_t>(c);
    bool started = false;
    // Fast compression: the picture is sent a few times a second.
    return GraphicsEncodeIndexedPng(scaled.pixels.data(), scaled.width, scaled.height,
                                    static_cast<std::size_t>(scaled.width), same, 1, bytes, started);
}

// The payload goes in pieces of at most 4096 characters, each in a command
// of its own; m=1 says that more follows.
std::string KittyShowImage(const std::vector<uint8_t>& png, int id, int offsetX, int offsetY) {
    const std::string payload = Base64(png);
    constexpr std::size_t PIECE = 4096;
    std::string commands;
    for (std::size_t at = 0; at < payload.size() || at == 0; at += PIECE) {
        const bool more = at + PIECE < payload.size();
        commands += "\x1b_G";
        if (at == 0) {
            commands += "a=T,f=100,i=" + std::to_string(id) + ",q=2,C=1,";
            if (offsetX > 0) commands += "X=" + std::to_string(offsetX) + ",";
            if (offsetY > 0) commands += "Y=" + std::to_string(offsetY) + ",";
        }
        commands += more ? "m=1;" : "m=0;";
        commands.append(payload, at, PIECE);
        commands += "\x1b\\";
        if (payload.empty()) break;
    }
    return commands;
}

std::string KittyDeleteImage(int id) { return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\"; }

PicturePlace CentrePicture(int width, int height, int areaWidth, int areaHeight, int cellWidth, int cellHeight) {
    PicturePlace place;
    if (cellWidth < 1 || cellHeight < 1) return place;
    const int left = std::max(0, (areaWidth - width) / 2);
    const int top = std::max(0, (areaHeight - height) / 2);
    place.column = left / cellWidth;
    place.row = top / cellHeight;
    place.offsetX = left % cellWidth;
    place.offsetY = top % cellHeight;
    return place;
}

void SixelBounds(int rowCount, int pixelWidth, int pixelHeight, int limitWidth, int limitHeight, int& maxWidth,
                 int& maxHeight) {
    constexpr int SIXEL_DEFAULT_LIMIT = 1000;
    constexpr int SIXEL_BAND = 6;
    const int widthLimit = limitWidth > 0 ? limitWidth : SIXEL_DEFAULT_LIMIT;
    const int heightLimit = limitHeight > 0 ? limitHeight : SIXEL_DEFAULT_LIMIT;
    maxWidth = std::clamp(pixelWidth, 0, widthLimit);
    maxHeight = 0;
    if (rowCount < 2 || pixelHeight < rowCount) return;
    const int cellHeight = pixelHeight / rowCount;
    maxHeight = std::min((rowCount - 1) * cellHeight, heightLimit);
    maxHeight -= maxHeight % SIXEL_BAND;
}

bool EncodeSixel(const ScaledPicture& scaled, std::string& sixel) {
    sixel.clear();
    if (scaled.width < 1 || scaled.height < 1) return false;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    bool ok = SIXEL_SUCCEEDED(sixel_output_new(&output, WriteSixel, &sixel, nullptr)) &&
              SIXEL_SUCCEEDED(sixel_dither_new(&dither, 16, nullptr));
    if (ok) {
        std::array<unsigned char, 16 * 3> palette{};
        for (std::size_t i = 0; i < 16; ++i) {
            palette[i * 3] = static_cast<unsigned char>(GRAPHICS_PALETTE[i] >> 16);
            palette[i * 3 + 1] = static_cast<unsigned char>(GRAPHICS_PALETTE[i] >> 8);
            palette[i * 3 + 2] = static_cast<unsigned char>(GRAPHICS_PALETTE[i]);
        }
        sixel_dither_set_palette(dither, palette.data());
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        std::vector<unsigned char> pixels(scaled.pixels.begin(), scaled.pixels.end());
        ok = SIXEL_SUCCEEDED(sixel_encode(pixels.data(), scaled.width, scaled.height, 0, dither, output));
    }
    if (dither != nullptr) sixel_dither_unref(dither);
    if (output != nullptr) sixel_output_unref(output);
    return ok && !sixel.empty();
}
