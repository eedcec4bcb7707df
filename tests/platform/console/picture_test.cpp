// The picture made fit for a terminal: whole-number enlargement, a reduction
// that keeps one-pixel lines, the rank of colours where several meet, the
// cell rendering of a plot (its layout, the thinned dim grid, the curves in
// Unicode and in ASCII, the texts at their places), and the kitty and sixel
// encodings.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/picture.h"
#include "platform/graphics/bitmap_font.h"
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

// A plot as the output draws one on VGA: the title above the frame, the
// level, phase and delay labels beside it, the frequencies and the file
// line below it, a dash-dot grid of ten rows and a logarithmic grid of nine
// decades in the frame (50, 20) - (590, 450), which is left the viewport.
void DrawPlot(Graphics& graphics, const std::string& fileLine = "FILE: RCLOWP.CKT   Escape to End") {
    GraphicsSetColour(graphics, 15);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsSetTextStyle(graphics, GraphicsFont::Triplex, 2);
    GraphicsText(graphics, 320, 0, "NETWORK RESPONSE");
    GraphicsSetTextStyle(graphics, GraphicsFont::Default, 1);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Right, GraphicsVertical::Centre);
    GraphicsSetColour(graphics, 14);
    GraphicsText(graphics, 48, 20, "  0dB");
    GraphicsText(graphics, 48, 235, "-50dB");
    GraphicsText(graphics, 48, 450, "-100dB");
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Left, GraphicsVertical::Centre);
    GraphicsSetColour(graphics, 2);
    GraphicsText(graphics, 595, 20, "+180");
    GraphicsText(graphics, 595, 235, " 0  ");
    GraphicsText(graphics, 595, 450, "-180");
    GraphicsSetColour(graphics, 12);
    GraphicsText(graphics, 588, 30, " 1.000u");
    GraphicsText(graphics, 595, 40, "  uS");
    GraphicsText(graphics, 588, 440, "  0");
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsSetColour(graphics, 15);
    GraphicsText(graphics, 50, 458, "1.000 Hz");
    GraphicsText(graphics, 320, 458, "31.62kHz");
    GraphicsText(graphics, 590, 458, "1.000GHz");
    GraphicsSetColour(graphics, 14);
    GraphicsText(graphics, 320, 468, fileLine);

    GraphicsSetViewport(graphics, 50, 20, 590, 450, true);
    GraphicsSetColour(graphics, 7);
    GraphicsClearViewport(graphics);
    GraphicsRectangle(graphics, 0, 0, 540, 430);
    GraphicsSetLineStyle(graphics, GraphicsLineStyle::Centre, GRAPHICS_NORMAL_WIDTH);
    for (int16_t y = 43; y <= 430; y = static_cast<int16_t>(y + 43)) GraphicsLine(graphics, 1, y, 539, y);
    GraphicsSetLineStyle(graphics, GraphicsLineStyle::Solid, GRAPHICS_NORMAL_WIDTH);
    for (int decade = 0; decade < 9; ++decade) {
        for (int k = 1; k <= 9; ++k) {
            const auto x = static_cast<int16_t>(std::lround(60 * (decade + std::log10(k))));
            GraphicsLine(graphics, x, 1, x, 429);
        }
    }
}

// The columns of a row that hold one of the characters.
std::vector<int> ColumnsOf(const CellPicture& cells, int row, std::u32string_view characters) {
    std::vector<int> columns;
    const std::u32string text = RowOf(cells, row);
    for (std::size_t c = 0; c < text.size(); ++c) {
        if (characters.find(text[c]) != std::u32string_view::npos) columns.push_back(static_cast<int>(c));
    }
    return columns;
}

std::string Utf8(const std::u32string& text) {
    std::string bytes;
    for (char32_t ch : text) {
        if (ch < 0x80) {
            bytes.push_back(static_cast<char>(ch));
        } else if (ch < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (ch >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xE0 | (ch >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        }
    }
    return bytes;
}

std::string Screen(const CellPicture& cells) {
    std::string text;
    for (int row = 0; row < cells.rowCount; ++row) text += Utf8(RowOf(cells, row)) + "\n";
    return text;
}

// Where each text stands in 80 x 25 and 160 x 50: the title alone on the
// top row, the labels of the top and bottom lines on the frame's first and
// last rows (the delay's value and unit below the phase's, the delay's 0
// above the -180), the frequencies and the file line on rows of their own
// below the frame, and the labels clear of the frame's edges.
TEST_F(Picture, CellsKeepRowsForTheTextsAndPutLabelsOnTheirLines) {
    DrawPlot(graphics);
    for (const int columnCount : {80, 160}) {
        const int rowCount = columnCount == 80 ? 25 : 50;
        CellPicture cells;
        RenderCells(GraphicsPicture(graphics), columnCount, rowCount, CellCharacters::Unicode, cells);
        const std::string screen = Screen(cells);
        const int last = rowCount - 1, frameBottom = rowCount - 3;
        const int left = 50 * columnCount / 640, right = 590 * columnCount / 640;
        const auto at = [&](int row, std::u32string_view text) {
            return static_cast<int>(RowOf(cells, row).find(text));
        };
        EXPECT_EQ(RowOf(cells, 0).find_first_not_of(U' '), RowOf(cells, 0).find(U"NETWORK RESPONSE")) << screen;
        EXPECT_EQ(at(1, U"0dB"), left - 3) << screen;
        EXPECT_EQ(at(1, U"\u250C"), left) << screen;  // ┌
        EXPECT_EQ(at(1, U"\u2510"), right) << screen;
        EXPECT_EQ(at(1, U"+180"), right + 1) << screen;
        EXPECT_EQ(at(2, U"1.000u"), right + 1) << screen;
        EXPECT_EQ(at(3, U"uS"), right + 3) << screen;
        EXPECT_EQ(at(frameBottom, U"-100dB"), left - 6) << screen;
        EXPECT_EQ(at(frameBottom, U"\u2514"), left) << screen;  // └
        EXPECT_EQ(at(frameBottom, U"-180"), right + 1) << screen;
        EXPECT_EQ(static_cast<int>(RowOf(cells, frameBottom - 1).find(U"0", static_cast<std::size_t>(right))),
                  right + 2)
            << screen;
        EXPECT_NE(at(frameBottom + 1, U"1.000 Hz"), -1) << screen;
        EXPECT_NE(at(frameBottom + 1, U"31.62kHz"), -1) << screen;
        EXPECT_NE(at(frameBottom + 1, U"1.000GHz"), -1) << screen;
        EXPECT_NE(at(last, U"FILE: RCLOWP.CKT   Escape to End"), -1) << screen;
        // The middle labels on the row of the middle grid line.
        const int middle = [&] {
            for (int row = 0; row < rowCount; ++row) {
                if (at(row, U"-50dB") >= 0) return row;
            }
            return -1;
        }();
        EXPECT_EQ(at(middle, U"\u251C"), left) << screen;  // ├: a grid line meets the frame
        EXPECT_EQ(static_cast<int>(RowOf(cells, middle).find(U"0", static_cast<std::size_t>(right))), right + 2)
            << screen;
    }
}

// The grid is dim and thinned: no two vertical lines closer than two cells,
// lines inside a decade three apart, every decade line kept.
TEST_F(Picture, GridIsDimAndLeavesOutCrowdedLinesInsideDecades) {
    DrawPlot(graphics);
    for (const int columnCount : {80, 160}) {
        CellPicture cells;
        RenderCells(GraphicsPicture(graphics), columnCount, columnCount == 80 ? 25 : 50, CellCharacters::Unicode,
                    cells);
        const std::string screen = Screen(cells);
        const int left = 50 * columnCount / 640, right = 590 * columnCount / 640;
        // The row below the frame's top row has no horizontal line.
        const std::vector<int> columns = ColumnsOf(cells, 2, U"\u2506\u2502");  // ┆ │
        ASSERT_GE(columns.size(), 10u) << screen;
        EXPECT_EQ(columns.front(), left) << screen;
        EXPECT_EQ(columns.back(), right) << screen;
        for (std::size_t i = 1; i < columns.size(); ++i) EXPECT_GE(columns[i] - columns[i - 1], 2) << screen;
        for (int decade = 1; decade < 9; ++decade) {
            const int column = left + static_cast<int>(std::lround((right - left) * decade / 9.0));
            bool kept = false;
            for (int c : columns) kept = kept || std::abs(c - column) <= 1;
            EXPECT_TRUE(kept) << "decade " << decade << " near column " << column << "\n" << screen;
        }
        EXPECT_LE(columns.size(), static_cast<std::size_t>(columnCount == 80 ? 20 : 50)) << screen;
        const PictureCell& grid = CellAt(cells, columns[1], 2);
        EXPECT_EQ(grid.colour, 8) << "the grid dim";
        EXPECT_EQ(CellAt(cells, left, 2).colour, 7) << "the frame as drawn";
    }
}

// Frame and grid in ASCII: only these characters, and never a curve's.
void ExpectAsciiFrameAndGrid(const CellPicture& cells, const std::string& screen) {
    for (int row = 1; row <= 22; ++row) {
        for (int column = 6; column <= 73; ++column) {
            const PictureCell& cell = CellAt(cells, column, row);
            if (cell.colour == 7 || cell.colour == 8) {
                EXPECT_NE(std::u32string_view(U".:|-+").find(cell.ch), std::u32string_view::npos)
                    << column << "," << row << "\n"
                    << screen;
            }
        }
    }
    EXPECT_EQ(CellAt(cells, 6, 1).ch, U'+');
    EXPECT_EQ(CellAt(cells, 6, 2).ch, U'|');
    EXPECT_EQ(CellAt(cells, 20, 22).ch == U'-' || CellAt(cells, 20, 22).ch == U'+', true) << screen;
}

// A curve goes over the grid; in Unicode as braille dots of its colour, in
// ASCII with a character the grid and frame never use.
TEST_F(Picture, CurvesCrossTheGridInTheirOwnColoursAndCharacters) {
    DrawPlot(graphics);
    GraphicsSetColour(graphics, 14);
    GraphicsLine(graphics, 0, 100, 540, 100);  // the level, flat
    GraphicsSetColour(graphics, 2);
    GraphicsLine(graphics, 0, 300, 540, 300);  // the phase, flat
    GraphicsSetColour(graphics, 12);
    GraphicsLine(graphics, 270, 0, 270, 430);  // the delay, steep
    for (const CellCharacters characters : {CellCharacters::Unicode, CellCharacters::Ascii}) {
        CellPicture cells;
        RenderCells(GraphicsPicture(graphics), 80, 25, characters, cells);
        const std::string screen = Screen(cells);
        const bool ascii = characters == CellCharacters::Ascii;
        int level = 0, phase = 0, delay = 0;
        for (const PictureCell& cell : cells.cells) {
            if (cell.ch == 0) continue;
            const bool braille = cell.ch >= 0x2800 && cell.ch <= 0x28FF;
            if (cell.colour == 14 && (ascii ? cell.ch == U'*' : braille)) ++level;
            if (cell.colour == 2 && (ascii ? cell.ch == U'o' : braille)) ++phase;
            if (cell.colour == 12 && (ascii ? cell.ch == U'x' : braille)) ++delay;
            if (ascii) {
                EXPECT_LT(cell.ch, 0x80u) << screen;
            }
        }
        EXPECT_GE(level, 60) << screen;
        EXPECT_GE(phase, 60) << screen;
        EXPECT_GE(delay, 20) << screen;
        if (ascii) ExpectAsciiFrameAndGrid(cells, screen);
    }
}

// The overlay's lines in cells: each in one column of its own and its own
// colour, solid or dotted, crossed where a curve crosses it, its ticks on
// the frame's edges; every other cell as the picture beneath shows it.
TEST_F(Picture, OverlayLinesStandInColumnsOfTheirOwn) {
    DrawPlot(graphics);
    GraphicsSetColour(graphics, 14);
    GraphicsLine(graphics, 0, 100, 540, 100);  // the level, flat
    const CellPicture plain = [&] {
        CellPicture cells;
        RenderCells(GraphicsPicture(graphics), 80, 25, CellCharacters::Unicode, cells);
        return cells;
    }();
    for (int16_t y = 21; y < 450; ++y) {
        if (y < 118 || y > 122) {  // the box about the level
            GraphicsSetOverlayPixel(graphics, 300, y, 11);
            GraphicsSetOverlayPixel(graphics, 301, y, 11);
        }
        GraphicsSetOverlayPixel(graphics, 200, y, 13);
        GraphicsSetOverlayPixel(graphics, 201, y, 13);
        if ((y - 21) / 2 % 2 == 0) GraphicsSetOverlayPixel(graphics, 450, y, 11);
    }
    for (int16_t dy = 0; dy < 8; ++dy) {
        for (int16_t x = 449; x <= 451; ++x) {
            GraphicsSetOverlayPixel(graphics, x, static_cast<int16_t>(20 + dy), 11);
            GraphicsSetOverlayPixel(graphics, x, static_cast<int16_t>(450 - dy), 11);
        }
    }
    const struct {
        CellCharacters characters;
        std::u32string_view solid, crossed, dotted, top, bottom;
    } sets[] = {
        {CellCharacters::Unicode, U"\u2503", U"\u254B", U"\u250A", U"\u25BC", U"\u25B2"},
        {CellCharacters::Ascii, U"|", U"+", U"!", U"v", U"^"},
    };
    for (const auto& set : sets) {
        CellPicture cells;
        RenderCells(GraphicsPicture(graphics), 80, 25, set.characters, cells);
        const std::string screen = Screen(cells);
        CellPicture beneath;
        GraphicsPictureView view = GraphicsPicture(graphics);
        view.overlayCount = 0;  // the overlay's pixels as if drawn
        RenderCells(view, 80, 25, set.characters, beneath);
        const int frameTop = 1, frameBottom = 22;
        // The level's row, and the three lines' columns in the frame's
        // cells (6 to 73 for x 50 to 590): a column of their first pixel.
        const int levelRow = 6;
        const auto columnOf = [](int x) { return 6 + ((x - 50) * 135 / 540 + 1) / 2; };
        const int cursor = columnOf(300), mark = columnOf(200), edge = columnOf(450);
        ASSERT_EQ(CellAt(cells, 10, levelRow).colour, 14) << screen;
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                const PictureCell& cell = CellAt(cells, column, row);
                const bool inside = row > frameTop && row < frameBottom;
                if (inside && (column == cursor || column == mark || column == edge)) {
                    const std::u32string_view expected = column == edge    ? set.dotted
                                                         : row == levelRow ? set.crossed
                                                                           : set.solid;
                    EXPECT_EQ(std::u32string(1, cell.ch), expected) << column << ", " << row << "\n" << screen;
                    EXPECT_EQ(cell.colour, column == mark ? 13 : 11) << column << ", " << row;
                } else if (column == edge && (row == frameTop || row == frameBottom)) {
                    EXPECT_EQ(std::u32string(1, cell.ch), row == frameTop ? set.top : set.bottom) << screen;
                    EXPECT_EQ(cell.colour, 11);
                } else if (set.characters == CellCharacters::Unicode) {
                    const PictureCell& was = CellAt(plain, column, row);
                    EXPECT_TRUE(cell.ch == was.ch && cell.colour == was.colour) << column << ", " << row << "\n"
                                                                                << screen;
                }
            }
        }
        // Drawn as picture, the same pixels read as curves, not as lines.
        EXPECT_NE(Screen(beneath), screen);
    }
}

// Two texts on one row: the later moves to the nearest free row, below
// first, within the frame's rows for a label beside it.
TEST_F(Picture, TextsThatShareACellRowMoveBelowFirst) {
    DrawPlot(graphics);
    GraphicsSetViewport(graphics, 0, 0, 639, 479, true);
    GraphicsSetColour(graphics, 12);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Left, GraphicsVertical::Centre);
    GraphicsText(graphics, 595, 235, "-90");  // on the phase's 0
    GraphicsSetViewport(graphics, 50, 20, 590, 450, true);
    CellPicture cells;
    RenderCells(GraphicsPicture(graphics), 80, 25, CellCharacters::Unicode, cells);
    const std::string screen = Screen(cells);
    int zero = -1, moved = -1;
    for (int row = 0; row < 25; ++row) {
        if (RowOf(cells, row).find(U"\u2524 0") != std::u32string::npos) zero = row;  // ┤ and the phase's 0
        if (RowOf(cells, row).find(U"-90") != std::u32string::npos) moved = row;
    }
    ASSERT_GE(zero, 0) << screen;
    EXPECT_EQ(moved, zero + 1) << screen;
}

// The texts carry code page 437, as the graphics font draws it: in cells
// each code is its character, not a stand-in, and in ASCII the plus-minus
// sign is "+-".
TEST_F(Picture, TextsShowTheirCodePage437Characters) {
    DrawPlot(graphics,
             "FILE: CAF\x90.CKT caf\x82 \xE6"
             "F \xF1\xF8");
    CellPicture cells;
    RenderCells(GraphicsPicture(graphics), 80, 25, CellCharacters::Unicode, cells);
    EXPECT_NE(RowOf(cells, 24).find(U"FILE: CAF\u00C9.CKT caf\u00E9 \u00B5F \u00B1\u00B0"), std::u32string::npos)
        << Screen(cells);
    RenderCells(GraphicsPicture(graphics), 80, 25, CellCharacters::Ascii, cells);
    EXPECT_NE(RowOf(cells, 24).find(U"\u00B5F +-\u00B0"), std::u32string::npos) << Screen(cells);

    // The measuring plot's small delta, "d" where the locale has no delta.
    GraphicsClose(graphics);
    SetUp();
    DrawPlot(graphics,
             "\xEB"
             "f 9.010kHz  \xEB"
             "dB -20.04");
    RenderCells(GraphicsPicture(graphics), 80, 25, CellCharacters::Unicode, cells);
    EXPECT_NE(RowOf(cells, 24).find(U"\u03B4f 9.010kHz  \u03B4dB -20.04"), std::u32string::npos) << Screen(cells);
    RenderCells(GraphicsPicture(graphics), 80, 25, CellCharacters::Ascii, cells);
    EXPECT_NE(RowOf(cells, 24).find(U"df 9.010kHz  ddB -20.04"), std::u32string::npos) << Screen(cells);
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

// Reduced to 0.65 (xterm's 80 x 25 of 6 x 13 pixels), the labels keep their
// 8 x 8 glyphs: left of the reduced frame stand exactly the dots of the
// three level labels, and the canvas is as wide as it may be.
TEST_F(Picture, ReductionKeepsTheLabelsAtTheirOwnSize) {
    DrawPlot(graphics);
    ScaledPicture scaled;
    ScalePictureKeepingLabels(GraphicsPicture(graphics), 480, 312, scaled);
    ASSERT_EQ(scaled.width, 480);
    ASSERT_EQ(scaled.height, 312);
    const int left = (480 - 416) / 2;
    const int frameLeft = left + 50 * 416 / 640;
    long dots = 0;
    for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < frameLeft; ++x) dots += At(scaled, x, y) == 14 ? 1 : 0;
    }
    long expected = 0;
    for (const char* label : {"0dB", "-50dB", "-100dB"}) {
        for (const char* c = label; *c != '\0'; ++c) {
            for (const uint8_t row : BitmapGlyphOf(static_cast<uint8_t>(*c))) expected += std::popcount(row);
        }
    }
    EXPECT_EQ(dots, expected);
    // The plain reduction shrinks them.
    ScalePicture(GraphicsPicture(graphics), 480, 312, scaled);
    EXPECT_EQ(scaled.width, 416);
}

// A picture stands in the middle of its area: the cell of its corner and
// the pixels into it.
TEST(CentrePicture, PutsThePictureInTheMiddleOfItsArea) {
    const struct {
        int width, height, areaWidth, areaHeight, cellWidth, cellHeight;
        PicturePlace place;
    } cases[] = {
        {640, 480, 1000, 760, 10, 20, {18, 7, 0, 0}},  // 180 and 140 pixels of margin
        {640, 480, 1200, 860, 9, 19, {31, 10, 1, 0}},  // 280 = 31 x 9 + 1, 190 = 10 x 19
        {640, 480, 720, 533, 6, 13, {6, 2, 4, 0}},     // xterm 120 x 42 of 6 x 13 above its last row
        {640, 480, 640, 480, 8, 16, {0, 0, 0, 0}},     // fills the area
        {1280, 960, 640, 480, 8, 16, {0, 0, 0, 0}},    // larger than the area: from its corner
    };
    for (const auto& c : cases) {
        const PicturePlace place =
            CentrePicture(c.width, c.height, c.areaWidth, c.areaHeight, c.cellWidth, c.cellHeight);
        EXPECT_EQ(place.column, c.place.column) << c.areaWidth;
        EXPECT_EQ(place.row, c.place.row) << c.areaWidth;
        EXPECT_EQ(place.offsetX, c.place.offsetX) << c.areaWidth;
        EXPECT_EQ(place.offsetY, c.place.offsetY) << c.areaWidth;
    }
    const std::string command = KittyShowImage({1, 2, 3}, 1, 4, 7);
    EXPECT_TRUE(command.starts_with("\x1b_Ga=T,f=100,i=1,q=2,C=1,X=4,Y=7,m=0;")) << command;
}

TEST(SixelBounds, NeverReachTheLastRow) {
    const struct {
        int rows, pixelWidth, pixelHeight, limitWidth, limitHeight;
        int maxWidth, maxHeight;
    } cases[] = {
        {42, 720, 546, 0, 0, 720, 528},            // xterm 120 x 42 of 6 x 13: 41 rows are 533 pixels, 88 bands
        {25, 640, 400, 0, 0, 640, 384},            // 24 rows of 16 pixels, exactly 64 bands
        {80, 2000, 1600, 0, 0, 1000, 996},         // untold: no more than xterm's default 1000 x 1000
        {80, 2000, 1600, 2000, 2000, 2000, 1578},  // told 2000 x 2000: 79 rows of 20 pixels, 263 bands
        {80, 2000, 1600, 1500, 1200, 1500, 1200},  // told less
        {1, 640, 16, 0, 0, 640, 0},                // no row above the last: nothing
        {0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int maxWidth = -1, maxHeight = -1;
        SixelBounds(c.rows, c.pixelWidth, c.pixelHeight, c.limitWidth, c.limitHeight, maxWidth, maxHeight);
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
