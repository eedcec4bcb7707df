// A part of the picture drawn to scale (a chart of circles) in character
// cells: inside a frame it keeps its shape for cells of any aspect, so a
// circle spans twice as many columns as rows in cells twice as high as
// wide; its grey is drawn (in a plot's frame it would be taken for a grid
// and left to the grid's lines), its overlay marks show, its texts stand
// where its own scale puts them, and ASCII draws it with "." and "@".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/console/picture.h"
#include "platform/graphics/graphics.h"

namespace {

constexpr int LEFT = 50, TOP = 20, RIGHT = 590, BOTTOM = 450;
constexpr int CENTRE_X = 320, CENTRE_Y = 235, RADIUS = 150;

class ToScale : public testing::Test {
protected:
    Graphics graphics;
    void SetUp() override {
        int16_t driver = DRIVER_DETECT, mode = 0;
        GraphicsInit(graphics, driver, mode, "");
        ASSERT_GE(driver, 0);
        // A title above, a line below, the frame between, as the plot has.
        GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
        GraphicsText(graphics, 320, 0, "TITLE");
        GraphicsText(graphics, 320, 468, "FILE LINE");
        GraphicsSetViewport(graphics, LEFT, TOP, RIGHT, BOTTOM, true);
        GraphicsSetColour(graphics, 7);
        GraphicsRectangle(graphics, 0, 0, RIGHT - LEFT, BOTTOM - TOP);
        // A grey circle and a yellow one inside it, in plot-area pixels.
        for (const auto& [colour, radius] : {std::pair{7, RADIUS}, std::pair{14, RADIUS / 2}}) {
            GraphicsSetColour(graphics, static_cast<uint8_t>(colour));
            for (int degrees = 0; degrees < 360; ++degrees) {
                const double a = degrees * 3.141592653589793 / 180, b = (degrees + 1) * 3.141592653589793 / 180;
                GraphicsLine(graphics, static_cast<int16_t>(CENTRE_X - LEFT + std::lround(radius * std::cos(a))),
                             static_cast<int16_t>(CENTRE_Y - TOP + std::lround(radius * std::sin(a))),
                             static_cast<int16_t>(CENTRE_X - LEFT + std::lround(radius * std::cos(b))),
                             static_cast<int16_t>(CENTRE_Y - TOP + std::lround(radius * std::sin(b))));
            }
        }
        GraphicsSetColour(graphics, 15);
        GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Centre);
        GraphicsText(graphics, static_cast<int16_t>(CENTRE_X - LEFT), static_cast<int16_t>(CENTRE_Y - TOP), "C");
        GraphicsSetToScale(graphics, CENTRE_X - RADIUS - 10, CENTRE_Y - RADIUS - 10, CENTRE_X + RADIUS + 10,
                           CENTRE_Y + RADIUS + 10);
    }
};

// The columns and rows in which braille cells of a colour stand (the
// frame's lines are box-drawing characters).
struct Extent {
    int firstColumn = 1 << 20, lastColumn = -1, firstRow = 1 << 20, lastRow = -1;
};
Extent ExtentOf(const CellPicture& cells, uint8_t colour) {
    Extent e;
    for (int row = 0; row < cells.rowCount; ++row) {
        for (int column = 0; column < cells.columnCount; ++column) {
            const PictureCell& cell = cells.cells[static_cast<std::size_t>(row * cells.columnCount + column)];
            if (cell.ch < 0x2800 || cell.ch > 0x28FF || cell.colour != colour) continue;
            e.firstColumn = std::min(e.firstColumn, column);
            e.lastColumn = std::max(e.lastColumn, column);
            e.firstRow = std::min(e.firstRow, row);
            e.lastRow = std::max(e.lastRow, row);
        }
    }
    return e;
}

// Whether the character stands in the middle of the extent, within a cell.
bool CentredIn(const CellPicture& cells, const Extent& extent, char32_t ch) {
    for (int row = extent.firstRow; row <= extent.lastRow; ++row) {
        for (int column = extent.firstColumn; column <= extent.lastColumn; ++column) {
            if (cells.cells[static_cast<std::size_t>(row * cells.columnCount + column)].ch != ch) continue;
            return std::abs(2 * row - extent.firstRow - extent.lastRow) <= 2 &&
                   std::abs(2 * column - extent.firstColumn - extent.lastColumn) <= 2;
        }
    }
    return false;
}

TEST_F(ToScale, CirclesStayRoundForTheCellsAspect) {
    for (const double aspect : {2.0, 2.5}) {
        for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{100, 40}, std::pair{160, 50}}) {
            CellPicture cells;
            RenderCells(GraphicsPicture(graphics), columns, rows, CellCharacters::Unicode, cells, aspect);
            const std::string where =
                std::to_string(columns) + " x " + std::to_string(rows) + " at " + std::to_string(aspect);
            for (const uint8_t colour : {uint8_t{7}, uint8_t{14}}) {
                const Extent e = ExtentOf(cells, colour);
                ASSERT_GE(e.lastRow, e.firstRow) << where;
                const double across = e.lastColumn - e.firstColumn + 1, down = e.lastRow - e.firstRow + 1;
                // Round within a cell either way.
                EXPECT_NEAR(across / down, aspect, aspect * (1 / down + 1 / across) * 1.5) << where;
            }
            // The label at the centre, in the middle of the circle.
            const bool centred = CentredIn(cells, ExtentOf(cells, 7), U'C');
            EXPECT_TRUE(centred) << where;
        }
    }
}

// The overlay's marks show in the part, in their colour; ASCII draws the
// grey as "." and the cursor as "@".
TEST_F(ToScale, OverlayShowsAndAsciiHasItsOwnCharacters) {
    for (int d = -4; d <= 4; ++d) {
        GraphicsSetOverlayPixel(graphics, static_cast<int16_t>(CENTRE_X + d), CENTRE_Y - 40, 11);
        GraphicsSetOverlayPixel(graphics, static_cast<int16_t>(CENTRE_X + d), CENTRE_Y - 36, 11);
    }
    CellPicture cells;
    RenderCells(GraphicsPicture(graphics), 80, 25, CellCharacters::Unicode, cells);
    EXPECT_GE(ExtentOf(cells, 11).lastRow, 0) << "the marker";
    RenderCells(GraphicsPicture(graphics), 80, 25, CellCharacters::Ascii, cells);
    int dots = 0, ats = 0, stars = 0;
    for (const PictureCell& cell : cells.cells) {
        dots += cell.ch == U'.' && cell.colour == 7;
        ats += cell.ch == U'@' && cell.colour == 11;
        stars += cell.ch == U'*' && cell.colour == 14;
    }
    EXPECT_GT(dots, 20);
    EXPECT_GT(ats, 0);
    EXPECT_GT(stars, 10);
}

// Without the mark the same grey circle is no grid line and is left out of
// the frame's cells, as in a plot; a clearing that holds the part takes the
// mark away.
TEST_F(ToScale, WithoutTheMarkGreyIsLeftToTheGrid) {
    GraphicsPictureView view = GraphicsPicture(graphics);
    view.toScale = GraphicsToScale{};
    CellPicture cells;
    RenderCells(view, 80, 25, CellCharacters::Unicode, cells);
    int greyDots = 0;
    for (const PictureCell& cell : cells.cells) greyDots += cell.ch >= 0x2800 && cell.ch <= 0x28FF && cell.colour == 7;
    EXPECT_EQ(greyDots, 0);
    GraphicsSetViewport(graphics, 0, 0, 639, 479, true);
    GraphicsClearViewport(graphics);
    EXPECT_FALSE(GraphicsPicture(graphics).toScale.shown);
}

}  // namespace
