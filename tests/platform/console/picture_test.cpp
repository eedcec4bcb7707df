// The picture made fit for a terminal: whole-number enlargement, a reduction
// that keeps one-pixel lines, the rank of colours where several meet, the
// cell rendering with texts at their places, and the kitty and sixel
// encodings.
#include <gtest/gtest.h>

#include <string>

#include "platform/console/picture.h"
#include "platform/graphics/graphics.h"

namespace {

class Picture : public testing::Test {
protected:
    Graphics graphics;  // each test its own display
    void SetUp() override {
        int16_t driver = DRIVER_DETECT, mode = 0;
        GraphicsInit(graphics, driver, mode, "");
        ASSERT_GE(driver, 0);
    }
};

uint8_t At(const ScaledPicture& scaled, int x, int y) {
    return scaled.pixels[static_cast<std::size_t>(y * scaled.width + x)];
}

TEST_F(Picture, EnlargesByWholeNumbersKeepingTheAspect) {
    GraphicsSetColour(graphics, 14);
    GraphicsLine(graphics, 100, 0, 100, 479);
    ScaledPicture scaled;
    ScalePicture(GraphicsPicture(graphics), 1999, 1000, scaled);  // three times would be too tall
    EXPECT_EQ(scaled.width, 1280);
    EXPECT_EQ(scaled.height, 960);
    EXPECT_EQ(At(scaled, 200, 7), 14);
    EXPECT_EQ(At(scaled, 201, 7), 14);
    EXPECT_EQ(At(scaled, 199, 7), 0);
    EXPECT_EQ(At(scaled, 202, 7), 0);

    ScalePicture(GraphicsPicture(graphics), 640, 480, scaled);
    EXPECT_EQ(scaled.width, 640);
    EXPECT_EQ(At(scaled, 100, 0), 14);
}

TEST_F(Picture, ReductionKeepsOnePixelLinesAndTheTraceOverTheGrid) {
    GraphicsSetColour(graphics, 7);
    GraphicsLine(graphics, 101, 0, 101, 479);  // a grid line
    GraphicsLine(graphics, 0, 301, 639, 301);
    GraphicsSetColour(graphics, 14);
    GraphicsLine(graphics, 300, 100, 300, 100);  // one trace pixel beside a grey one
    GraphicsSetColour(graphics, 7);
    GraphicsLine(graphics, 301, 100, 301, 100);
    ScaledPicture scaled;
    ScalePicture(GraphicsPicture(graphics), 320, 400, scaled);
    ASSERT_EQ(scaled.width, 320);
    ASSERT_EQ(scaled.height, 240);
    for (int y = 0; y < scaled.height; ++y) ASSERT_EQ(At(scaled, 50, y), 7) << y;
    for (int x = 0; x < scaled.width; ++x) ASSERT_EQ(At(scaled, x, 150), 7) << x;
    EXPECT_EQ(At(scaled, 150, 50), 14) << "the trace wins over the grid";
    EXPECT_EQ(At(scaled, 10, 10), 0);

    // Not even 1 x 1 pixel: nothing.
    ScalePicture(GraphicsPicture(graphics), 0, 100, scaled);
    EXPECT_EQ(scaled.width, 0);
    EXPECT_TRUE(scaled.pixels.empty());
}

TEST_F(Picture, MonochromeShowsOneForeground) {
    GraphicsClose(graphics);
    GraphicsChooseAdapter(graphics, GraphicsAdapter::Hercules);
    int16_t driver = DRIVER_DETECT, mode = 0;
    GraphicsInit(graphics, driver, mode, "");
    GraphicsSetColour(graphics, 2);
    GraphicsLine(graphics, 0, 0, 719, 0);
    ScaledPicture scaled;
    ScalePicture(GraphicsPicture(graphics), 720, 348, scaled);
    EXPECT_EQ(At(scaled, 5, 0), 15);
}

std::u32string RowOf(const CellPicture& cells, int row) {
    std::u32string text;
    for (int c = 0; c < cells.columnCount; ++c) {
        const char32_t ch = cells.cells[static_cast<std::size_t>(row * cells.columnCount + c)].ch;
        text.push_back(ch == 0 ? U' ' : ch);
    }
    return text;
}

const PictureCell& CellAt(const CellPicture& cells, int column, int row) {
    return cells.cells[static_cast<std::size_t>(row * cells.columnCount + column)];
}

TEST_F(Picture, CellsShowBrailleInTheWinningColourAndTextsAsText) {
    // 80 x 24 cells are 160 x 96 dots: four pixels a dot across, five down.
    GraphicsSetColour(graphics, 7);
    GraphicsLine(graphics, 0, 100, 639, 100);  // a grid row through dot row 20 (cell row 5, dot 0)
    GraphicsSetColour(graphics, 14);
    GraphicsLine(graphics, 320, 0, 320, 479);  // a trace down column 80 (cell 40, left dot)
    GraphicsSetColour(graphics, 15);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsSetTextStyle(graphics, GraphicsFont::Triplex, 2);
    GraphicsText(graphics, 320, 0, "NETWORK RESPONSE");
    GraphicsSetTextStyle(graphics, GraphicsFont::Default, 1);
    GraphicsSetColour(graphics, 2);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Left, GraphicsVertical::Centre);
    GraphicsText(graphics, 595, 240, "+180");
    CellPicture cells;
    RenderCells(GraphicsPicture(graphics), 80, 24, cells);
    ASSERT_EQ(cells.columnCount, 80);
    ASSERT_EQ(cells.rowCount, 24);

    // The grid row: braille with the top dots set, in grey.
    const PictureCell& grid = CellAt(cells, 10, 5);
    EXPECT_EQ(grid.ch, char32_t(0x2800 + 0x01 + 0x08));
    EXPECT_EQ(grid.colour, 7);
    // Where the trace crosses it, the cell is the trace's, with only its dots.
    const PictureCell& crossing = CellAt(cells, 40, 5);
    EXPECT_EQ(crossing.colour, 14);
    EXPECT_EQ(crossing.ch, char32_t(0x2800 + 0x01 + 0x02 + 0x04 + 0x40));
    EXPECT_EQ(CellAt(cells, 40, 12).colour, 14);

    // The title stands as text, centred; no braille left of its strokes.
    const std::u32string top = RowOf(cells, 0);
    const std::size_t title = top.find(U"NETWORK RESPONSE");
    ASSERT_NE(title, std::u32string::npos);
    EXPECT_NEAR(double(title) + 8, 40, 1);
    EXPECT_EQ(CellAt(cells, int(title), 0).colour, 15);
    for (std::size_t c = 0; c < top.size(); ++c) {
        if ((c < title || c >= title + 16) && c != 40) {
            EXPECT_EQ(top[c], U' ') << c;
        }
    }
    // The label's rows 236 to 243 lie in cell rows 11 and 12.
    const std::u32string middle = RowOf(cells, 11);
    const std::size_t phase = middle.find(U"+180");
    ASSERT_NE(phase, std::u32string::npos);
    EXPECT_NEAR(double(phase), 595 * 80 / 640.0, 1.5);
    EXPECT_EQ(CellAt(cells, int(phase), 11).colour, 2);
    EXPECT_EQ(CellAt(cells, 5, 20).ch, char32_t(0)) << "nothing drawn, nothing shown";
}

// Below the plot the frequencies and the file line stand 10 pixels apart;
// in 25 rows they share a cell row, and the later one moves rather than
// covering the earlier.
TEST_F(Picture, TextsThatShareACellRowKeepApart) {
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsSetColour(graphics, 15);
    GraphicsText(graphics, 320, 458, "31.62kHz");
    GraphicsSetColour(graphics, 14);
    GraphicsText(graphics, 320, 468, "FILE: RCLOWP.CKT   Escape to End");
    CellPicture cells;
    RenderCells(GraphicsPicture(graphics), 80, 25, cells);
    std::u32string all;
    int middle = -1, file = -1;
    for (int row = 0; row < 25; ++row) {
        const std::u32string text = RowOf(cells, row);
        if (text.find(U"31.62kHz") != std::u32string::npos) middle = row;
        if (text.find(U"FILE: RCLOWP.CKT   Escape to End") != std::u32string::npos) file = row;
    }
    EXPECT_EQ(middle, 24);
    EXPECT_EQ(file, 23) << "no row below the last: the nearest free one above";
}

// The file line carries the name in code page 437, as the graphics font
// draws it; in cells each code is its character, not a stand-in.
TEST_F(Picture, TextsShowTheirCodePage437Characters) {
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsSetColour(graphics, 14);
    GraphicsText(graphics, 320, 240,
                 "FILE: CAF\x90.CKT caf\x82 \xE6"
                 "F \xF1\xF8");
    CellPicture cells;
    RenderCells(GraphicsPicture(graphics), 80, 24, cells);
    bool found = false;
    for (int row = 0; row < 24; ++row) {
        found = found ||
                RowOf(cells, row).find(U"FILE: CAF\u00C9.CKT caf\u00E9 \u00B5F \u00B1\u00B0") != std::u32string::npos;
    }
    EXPECT_TRUE(found);
}

TEST_F(Picture, KittyCommandsCarryThePngInPieces) {
    GraphicsSetColour(graphics, 14);
    for (int16_t y = 0; y < 480; y += 3) GraphicsLine(graphics, 0, y, 639, static_cast<int16_t>(479 - y));
    ScaledPicture scaled;
    ScalePicture(GraphicsPicture(graphics), 640, 480, scaled);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePicturePng(scaled, png));
    ASSERT_GT(png.size(), 4000u) << "enough for several pieces";
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    const std::string commands = KittyShowImage(png, 2);
    ASSERT_TRUE(commands.starts_with("\x1b_Ga=T,f=100,i=2,q=2,C=1,m=1;"));
    std::size_t pieces = 0, payload = 0, at = 0;
    bool last = false;
    while (at < commands.size()) {
        ASSERT_FALSE(last) << "nothing after the piece with m=0";
        const std::size_t end = commands.find("\x1b\\", at);
        ASSERT_NE(end, std::string::npos);
        const std::string piece = commands.substr(at, end - at);
        const std::size_t semicolon = piece.find(';');
        ASSERT_NE(semicolon, std::string::npos);
        EXPECT_LE(piece.size() - semicolon - 1, 4096u);
        payload += piece.size() - semicolon - 1;
        last = piece.substr(0, semicolon).ends_with("m=0");
        ++pieces;
        at = end + 2;
    }
    EXPECT_TRUE(last);
    EXPECT_GT(pieces, 1u);
    EXPECT_EQ(payload, (png.size() + 2) / 3 * 4);
    EXPECT_EQ(KittyDeleteImage(1), "\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
}

TEST(SixelBounds, NeverReachTheLastRow) {
    const struct {
        int rows, pixelWidth, pixelHeight;
        int maxWidth, maxHeight;
    } cases[] = {
        {42, 720, 546, 720, 528},     // xterm 120 x 42 of 6 x 13: 41 rows are 533 pixels, 88 bands
        {25, 640, 400, 640, 384},     // 24 rows of 16 pixels, exactly 64 bands
        {80, 2000, 1600, 1000, 996},  // xterm draws no more than 1000 x 1000
        {1, 640, 16, 640, 0},         // no row above the last: nothing
        {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int maxWidth = -1, maxHeight = -1;
        SixelBounds(c.rows, c.pixelWidth, c.pixelHeight, maxWidth, maxHeight);
        EXPECT_EQ(maxWidth, c.maxWidth) << c.rows << " rows";
        EXPECT_EQ(maxHeight, c.maxHeight) << c.rows << " rows";
        if (c.rows >= 2) {
            EXPECT_LE(maxHeight, (c.rows - 1) * (c.pixelHeight / c.rows)) << c.rows << " rows";
        }
    }
}

TEST_F(Picture, SixelIsOneDeviceControlString) {
    GraphicsSetColour(graphics, 2);
    GraphicsLine(graphics, 0, 0, 639, 479);
    ScaledPicture scaled;
    ScalePicture(GraphicsPicture(graphics), 320, 240, scaled);
    std::string sixel;
    ASSERT_TRUE(EncodeSixel(scaled, sixel));
    EXPECT_TRUE(sixel.starts_with("\x1bP")) << sixel.substr(0, 10);
    EXPECT_TRUE(sixel.ends_with("\x1b\\"));
    EXPECT_NE(sixel.find("\"1;1;320;240"), std::string::npos) << "its size in the raster attributes";
}

}  // namespace
