// The part drawn to scale, in cells of a known aspect.  A cell holds 2 x 4
// dots, so a dot is half a cell wide and a quarter of one high: a part of
// w x h pixels (square on the screen) keeps its shape in c columns and r
// rows when c / r = aspect * w / h.  It gets as many rows as it may use, or
// as many columns, whichever runs out first.
#include "platform/console/picture_to_scale.h"

#include <algorithm>
#include <cmath>

#include "platform/console/picture_pixels.h"

ToScaleLayout LayOutToScale(const GraphicsPictureView& picture, int firstColumn, int lastColumn, int firstRow,
                            int lastRow, int centreColumn, int centreRow, double cellAspect) {
    ToScaleLayout layout;
    const GraphicsToScale& part = picture.toScale;
    const int availableColumns = lastColumn - firstColumn + 1;
    const int availableRows = lastRow - firstRow + 1;
    if (!part.shown || availableColumns < 1 || availableRows < 1 || !(cellAspect > 0)) return layout;
    layout.left = part.left;
    layout.top = part.top;
    layout.right = std::min<int>(part.right, picture.width - 1);
    layout.bottom = std::min<int>(part.bottom, picture.height - 1);
    const double width = layout.right - layout.left + 1;
    const double height = layout.bottom - layout.top + 1;
    if (!(width > 0 && height > 0)) return layout;
    const double columnsPerRow = cellAspect * width / height;
    int rows = availableRows;
    int columns = static_cast<int>(std::lround(rows * columnsPerRow));
    if (columns > availableColumns) {
        columns = availableColumns;
        rows = std::clamp(static_cast<int>(std::lround(columns / columnsPerRow)), 1, availableRows);
    }
    columns = std::max(columns, 1);
    layout.columns = columns;
    layout.rows = rows;
    layout.firstColumn = std::clamp(centreColumn - columns / 2, firstColumn, lastColumn - columns + 1);
    layout.firstRow = std::clamp(centreRow - rows / 2, firstRow, lastRow - rows + 1);
    layout.shown = true;
    return layout;
}

bool InToScale(const ToScaleLayout& layout, int x, int y) {
    return layout.shown && x >= layout.left && x <= layout.right && y >= layout.top && y <= layout.bottom;
}

namespace {

// The grid's grey as dots and the cursor's mark in ASCII: the curves'
// characters would make a grid too heavy to read the trace against.
constexpr uint8_t GREY = 7;
constexpr uint8_t CURSOR = 11;

char32_t AsciiCharacter(uint8_t colour) {
    if (colour == GREY) return U'.';
    if (colour == CURSOR) return U'@';
    return static_cast<char32_t>(AsciiCurveCharacter(colour));
}

// The dot (0 to dots - 1) of a pixel along one axis of the part.
int DotIn(int pixel, int first, int last, int dots) {
    const long long span = last - first + 1;
    return std::clamp(static_cast<int>(static_cast<long long>(pixel - first) * dots / span), 0, dots - 1);
}

}  // namespace

int ColumnInToScale(const ToScaleLayout& layout, int x) {
    return layout.firstColumn + DotIn(x, layout.left, layout.right, 2 * layout.columns) / 2;
}

int RowInToScale(const ToScaleLayout& layout, int y) {
    return layout.firstRow + DotIn(y, layout.top, layout.bottom, 4 * layout.rows) / 4;
}

void DrawToScale(const GraphicsPictureView& shown, const ToScaleLayout& layout, const std::vector<bool>& textPixels,
                 CellCharacters characters, CellPicture& cells, std::vector<bool>& curveCells) {
    if (!layout.shown) return;
    const int dotsWide = 2 * layout.columns;
    const int dotsHigh = 4 * layout.rows;
    std::vector<uint8_t> dots(static_cast<std::size_t>(dotsWide) * static_cast<std::size_t>(dotsHigh), 0);
    for (int y = layout.top; y <= layout.bottom; ++y) {
        const int dotY = DotIn(y, layout.top, layout.bottom, dotsHigh);
        for (int x = layout.left; x <= layout.right; ++x) {
            if (textPixels[PixelIndex(shown, x, y)]) continue;
            const uint8_t c = (*shown.pixels)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] & 0x0F;
            if (c == 0) continue;
            uint8_t& dot =
                dots[static_cast<std::size_t>(dotY * dotsWide + DotIn(x, layout.left, layout.right, dotsWide))];
            if (ColourRank(c) > ColourRank(dot)) dot = c;
        }
    }
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            const CellDots cellDots = DotsOfCell(dots, dotsWide, row, column);
            const auto at =
                static_cast<std::size_t>((layout.firstRow + row) * cells.columnCount + layout.firstColumn + column);
            if (cellDots.best == 0) {
                cells.cells[at] = PictureCell{};
                continue;
            }
            cells.cells[at].ch =
                characters == CellCharacters::Ascii ? AsciiCharacter(cellDots.best) : BRAILLE_BLANK + cellDots.bits;
            cells.cells[at].colour = shown.monochrome ? 15 : cellDots.best;
            curveCells[at] = true;
        }
    }
}

void PlaceInToScale(const ToScaleLayout& layout, const GraphicsTextItem& item, int length, int& column, int& row) {
    row = RowInToScale(layout, item.top + (item.bottom - item.top + 1) / 2);
    switch (item.horizontal) {
        case GraphicsHorizontal::Left: column = ColumnInToScale(layout, item.left); return;
        case GraphicsHorizontal::Right: column = ColumnInToScale(layout, item.right) - length + 1; return;
        case GraphicsHorizontal::Centre: break;
    }
    column = ColumnInToScale(layout, (item.left + item.right + 1) / 2) - length / 2;
}
