// The picture drawn in character cells for a terminal that shows no
// images: the frame and its grid as lines of characters, the curves as
// braille dots (or ASCII characters), the texts as text in rows of their own.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/cp437.h"
#include "platform/console/picture.h"
#include "platform/console/picture_pixels.h"
#include "platform/console/picture_to_scale.h"

namespace {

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
constexpr unsigned char SMALL_DELTA_CODE = 0xEB;  // the measuring plot's differences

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
    ToScaleLayout toScale;       // the part drawn to scale, in cells of its own inside the frame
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

CellLayout LayOut(const GraphicsPictureView& picture, int columnCount, int rowCount, double cellAspect) {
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
    const int inside = layout.framed ? 1 : 0;
    const GraphicsToScale& part = picture.toScale;
    layout.toScale =
        LayOutToScale(picture, layout.leftColumn + inside, layout.rightColumn - inside, layout.topRow + inside,
                      layout.bottomRow - inside, ColumnOfX(layout, (part.left + part.right) / 2),
                      RowOfY(layout, (part.top + part.bottom) / 2), cellAspect);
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
            if (InToScale(layout.toScale, x, y)) continue;  // the part to scale draws its own lines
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

void DrawCurves(const GraphicsPictureView& picture, const CellLayout& layout, CellCharacters characters,
                CellPicture& cells, std::vector<bool>& curveCells) {
    // The colour of each dot as drawn (before monochrome), the best ranked.
    std::vector<uint8_t> dots(static_cast<std::size_t>(layout.dotsWide) * static_cast<std::size_t>(layout.dotsHigh), 0);
    for (int y = layout.top; y <= layout.bottom; ++y) {
        const int dotY = DotOf(y, layout.top, layout.bottom, layout.dotsHigh);
        for (int x = layout.left; x <= layout.right; ++x) {
            if (cells.textPixels[PixelIndex(picture, x, y)] || InToScale(layout.toScale, x, y)) continue;
            const uint8_t c = (*picture.pixels)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] & 0x0F;
            if (c == 0 || (layout.framed && c == GRID_COLOUR)) continue;
            uint8_t& dot = dots[static_cast<std::size_t>(dotY * layout.dotsWide +
                                                         DotOf(x, layout.left, layout.right, layout.dotsWide))];
            if (ColourRank(c) > ColourRank(dot)) dot = c;
        }
    }
    for (int row = 0; row * 4 < layout.dotsHigh; ++row) {
        for (int column = 0; column * 2 < layout.dotsWide; ++column) {
            const CellDots cellDots = DotsOfCell(dots, layout.dotsWide, row, column);
            const uint8_t best = cellDots.best;
            if (best == 0) continue;
            const uint8_t bits = cellDots.bits;
            const auto at =
                static_cast<std::size_t>((layout.topRow + row) * cells.columnCount + layout.leftColumn + column);
            PictureCell& cell = cells.cells[at];
            cell.ch = characters == CellCharacters::Ascii ? static_cast<char32_t>(AsciiCurveCharacter(best))
                                                          : BRAILLE_BLANK + bits;
            cell.colour = picture.monochrome ? 15 : best;
            curveCells[at] = true;
        }
    }
}

// ---------------------------------------------------------------------------
// The overlay.

// The picture as drawn beneath the overlay, and each pixel's overlay colour
// in cells.overlaid; the picture itself when no overlay is shown.
GraphicsPictureView PictureBeneath(const GraphicsPictureView& shown, CellPicture& cells) {
    cells.overlaid.clear();
    if (shown.overlay == nullptr || shown.overlayCount <= 0) return shown;
    cells.beneath.resize(1);
    auto& plane = cells.beneath.front();
    plane = *shown.pixels;
    cells.overlaid.assign(static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height), 0);
    // Last drawn first, so that a pixel drawn over twice ends with what lay
    // beneath the first.
    for (int16_t i = shown.overlayCount; i-- > 0;) {
        const GraphicsOverlayPixel& pixel = (*shown.overlay)[static_cast<std::size_t>(i)];
        if (pixel.x >= shown.width || pixel.y >= shown.height) continue;
        cells.overlaid[PixelIndex(shown, pixel.x, pixel.y)] = Shown(shown, pixel.x, pixel.y);
        plane[static_cast<std::size_t>(pixel.y)][static_cast<std::size_t>(pixel.x)] = pixel.beneath;
    }
    GraphicsPictureView beneath = shown;
    beneath.pixels = &plane;
    return beneath;
}

// A column of overlay pixels this share of the frame's inside long is a
// line; this smaller share a dotted one.  Tenths.
constexpr int SOLID_LINE_TENTHS = 9;
constexpr int DOTTED_LINE_TENTHS = 3;

enum class OverlayKind : uint8_t { None, Dotted, Solid };

struct OverlayLine {
    OverlayKind kind = OverlayKind::None;
    uint8_t colour = 0;
    int firstX = 0;
    int lastX = 0;
};

// A run of overlay pixels of one colour along one of the frame's horizontal
// edges at least this long is a tick on it (a line down the frame stops
// short of the edges).
constexpr int TICK_PIXELS = 3;

// What the overlay draws down pixel column x: the colour it has most of in
// the frame's inside, and whether that makes a line.
OverlayLine OverlayInColumn(const GraphicsPictureView& picture, const CellLayout& layout,
                            const std::vector<uint8_t>& overlaid, int x) {
    std::array<int, 16> counts{};
    for (int y = layout.top + 1; y < layout.bottom; ++y) ++counts[overlaid[PixelIndex(picture, x, y)] & 0x0F];
    OverlayLine line;
    for (uint8_t c = 1; c < counts.size(); ++c) {
        if (counts[c] > counts[line.colour]) line.colour = c;
    }
    const int inside = layout.bottom - layout.top - 1;
    const int count = line.colour == 0 ? 0 : counts[line.colour];
    if (count * 10 >= SOLID_LINE_TENTHS * inside) {
        line.kind = OverlayKind::Solid;
    } else if (count * 10 >= DOTTED_LINE_TENTHS * inside) {
        line.kind = OverlayKind::Dotted;
    }
    line.firstX = line.lastX = x;
    return line;
}

// The vertical lines of the overlay, neighbouring pixel columns of one kind
// and colour taken as one.
std::vector<OverlayLine> FindOverlayLines(const GraphicsPictureView& picture, const CellLayout& layout,
                                          const std::vector<uint8_t>& overlaid) {
    std::vector<OverlayLine> lines;
    if (layout.bottom - layout.top < 2) return lines;
    for (int x = layout.left; x <= layout.right; ++x) {
        const OverlayLine line = OverlayInColumn(picture, layout, overlaid, x);
        if (line.kind == OverlayKind::None) continue;
        OverlayLine* last = lines.empty() ? nullptr : &lines.back();
        if (last != nullptr && last->lastX == x - 1 && last->kind == line.kind && last->colour == line.colour) {
            last->lastX = x;
        } else {
            lines.push_back(line);
        }
    }
    // Where two share a cell, the one drawn last shows: dotted lines first,
    // then by the rank of their colours.
    std::stable_sort(lines.begin(), lines.end(), [](const OverlayLine& a, const OverlayLine& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        return ColourRank(a.colour) < ColourRank(b.colour);
    });
    return lines;
}

char32_t OverlayCharacter(const OverlayLine& line, bool crossed, CellCharacters characters) {
    const bool ascii = characters == CellCharacters::Ascii;
    if (line.kind == OverlayKind::Dotted) return ascii ? U'!' : U'\u250A';  // ┊
    if (crossed) return ascii ? U'+' : U'\u254B';                           // ╋
    return ascii ? U'|' : U'\u2503';                                        // ┃
}

// The ticks along the frame's edge at pixel row y, each in the cell of its
// middle on the frame's row `row`.
void DrawOverlayTicks(const GraphicsPictureView& picture, const CellLayout& layout,
                      const std::vector<uint8_t>& overlaid, int y, int row, char32_t tick, CellPicture& cells) {
    for (int x = layout.left; x <= layout.right;) {
        const uint8_t colour = overlaid[PixelIndex(picture, x, y)];
        int end = x;
        while (end + 1 <= layout.right && overlaid[PixelIndex(picture, end + 1, y)] == colour) ++end;
        if (colour != 0 && end - x + 1 >= TICK_PIXELS) {
            const int column = ColumnOfX(layout, (x + end) / 2);
            cells.cells[static_cast<std::size_t>(row * cells.columnCount + column)] = PictureCell{tick, colour};
        }
        x = end + 1;
    }
}

void DrawOverlayLines(const GraphicsPictureView& picture, const CellLayout& layout, CellCharacters characters,
                      const std::vector<bool>& curveCells, CellPicture& cells) {
    if (cells.overlaid.empty()) return;
    const bool ascii = characters == CellCharacters::Ascii;
    for (const OverlayLine& line : FindOverlayLines(picture, layout, cells.overlaid)) {
        const int column = ColumnOfX(layout, line.firstX);
        const auto cellAt = [&](int row) { return static_cast<std::size_t>(row * cells.columnCount + column); };
        for (int row = layout.topRow + 1; row < layout.bottomRow; ++row) {
            cells.cells[cellAt(row)] =
                PictureCell{OverlayCharacter(line, curveCells[cellAt(row)], characters), line.colour};
        }
    }
    DrawOverlayTicks(picture, layout, cells.overlaid, layout.top, layout.topRow, ascii ? U'v' : U'\u25BC', cells);
    DrawOverlayTicks(picture, layout, cells.overlaid, layout.bottom, layout.bottomRow, ascii ? U'^' : U'\u25B2',
                     cells);  // ▼ ▲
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
        } else if (characters == CellCharacters::Ascii && code == SMALL_DELTA_CODE) {
            shown += U'd';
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
    const bool toScale = InToScale(layout.toScale, (item.left + item.right + 1) / 2, (item.top + item.bottom) / 2);
    int column = TextColumn(picture, layout, item, length, cells.columnCount);
    int row = 0, lowest = 0, highest = 0;
    TextRows(layout, item, cells.rowCount, row, lowest, highest);
    if (toScale) {
        PlaceInToScale(layout.toScale, item, length, column, row);
        lowest = layout.toScale.firstRow;
        highest = layout.toScale.firstRow + layout.toScale.rows - 1;
    }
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

}  // namespace

void RenderCells(const GraphicsPictureView& shown, int columnCount, int rowCount, CellCharacters characters,
                 CellPicture& cells, double cellAspect) {
    cells.columnCount = 0;
    cells.rowCount = 0;
    cells.cells.clear();
    if (shown.pixels == nullptr || shown.width <= 0 || shown.height <= 0 || columnCount < 1 || rowCount < 1) {
        return;
    }
    cells.columnCount = columnCount;
    cells.rowCount = rowCount;
    cells.cells.assign(static_cast<std::size_t>(columnCount) * static_cast<std::size_t>(rowCount), PictureCell{});
    const GraphicsPictureView picture = PictureBeneath(shown, cells);
    MarkTexts(picture, cells.textPixels);
    const CellLayout layout = LayOut(picture, columnCount, rowCount, cellAspect);
    if (layout.framed) DrawGrid(picture, layout, characters, cells);
    std::vector<bool> curveCells(cells.cells.size(), false);
    DrawCurves(picture, layout, characters, cells, curveCells);
    if (layout.framed) DrawOverlayLines(picture, layout, characters, curveCells, cells);
    DrawToScale(shown, layout.toScale, cells.textPixels, characters, cells, curveCells);
    std::vector<bool> textCells(cells.cells.size(), false);
    for (int16_t t = 0; t < picture.textCount; ++t) {
        PlaceText(picture, layout, (*picture.texts)[static_cast<std::size_t>(t)], characters, cells, textCells);
    }
}
