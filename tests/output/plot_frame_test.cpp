// The plot's frame, grid and labels on the in-memory framebuffer: the plot
// area of each layout, the frame and its ten dash-dot lines, the vertical
// grid of logarithmic axes rising, falling and with equal ends (positions
// computed here from the frequencies themselves), and every label's text,
// place and colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/plot_fixture.h"
#include "output/plot_frame.h"

namespace {

constexpr uint8_t GREY = 7;

std::vector<int> Positions(const GridLines& lines) {
    return std::vector<int>(lines.x.begin(), lines.x.begin() + lines.count);
}

std::vector<int> GridPositions(bool linear, double start, double stop, int16_t width) {
    GridLines lines;
    VerticalGridLines(linear, start, stop, width, lines);
    return Positions(lines);
}

// Where the lines of a logarithmic axis belong: frequency f at
// width * log(f / start) / log(stop / start), for every f = k * 10^n
// between the ends, from the left edge on.
std::vector<int> ExpectedLogPositions(double start, double stop, int width) {
    const double low = std::min(start, stop), high = std::max(start, stop);
    std::vector<double> xs;
    for (int n = static_cast<int>(std::floor(std::log10(low))) - 1; n <= std::log10(high) + 1; ++n) {
        for (int k = 1; k <= 9; ++k) {
            const double f = k * std::pow(10.0, n);
            if (f < low * (1 - 1E-9) || f > high * (1 + 1E-9)) continue;
            xs.push_back(width * std::log(f / start) / std::log(stop / start));
        }
    }
    std::sort(xs.begin(), xs.end());
    std::vector<int> pixels;
    for (double x : xs) pixels.push_back(static_cast<int>(std::lround(x)));
    return pixels;
}

TEST(PlotArea, FollowsTheScreenSize) {
    const struct {
        int16_t maxX, maxY;
        int16_t width, height;
    } cases[] = {
        {639, 479, 540, 430},  // VGA 640 x 480
        {639, 349, 540, 300},  // EGA, VGA 640 x 350
        {719, 347, 620, 300},  // Hercules
    };
    for (const auto& c : cases) {
        const PlotArea area = PlotAreaForScreen(c.maxX, c.maxY);
        EXPECT_EQ(area.left, 50);
        EXPECT_EQ(area.top, 20);
        EXPECT_EQ(area.width, c.width) << c.maxX << " x " << c.maxY;
        EXPECT_EQ(area.height, c.height) << c.maxX << " x " << c.maxY;
    }
}

class PlotFrame : public PlotScreen {};

TEST_F(PlotFrame, FrameAndTenDashDotLinesInEveryLayout) {
    for (const PlotLayout& layout : PLOT_LAYOUTS) {
        OpenScreen(layout.adapter);
        const PlotArea area = GetPlotArea(graphics);
        ASSERT_EQ(area.width, layout.width) << layout.name;
        ASSERT_EQ(area.height, layout.height) << layout.name;
        DrawPlotFrame(graphics, true, 1E-3, 1E3);
        const int w = area.width, h = area.height;

        for (int x = 0; x <= w; ++x) {
            ASSERT_EQ(AreaPixel(graphics, area, x, 0), GREY) << layout.name << " top edge at " << x;
            ASSERT_EQ(AreaPixel(graphics, area, x, h), GREY) << layout.name << " bottom edge at " << x;
        }
        for (int y = 0; y <= h; ++y) {
            ASSERT_EQ(AreaPixel(graphics, area, 0, y), GREY) << layout.name << " left edge at " << y;
            ASSERT_EQ(AreaPixel(graphics, area, w, y), GREY) << layout.name << " right edge at " << y;
        }
        // Nothing outside the plot area: the grid line after the bottom edge
        // and the linear axis's line after the right edge are clipped.
        const int maxX = GraphicsMaxX(graphics), maxY = GraphicsMaxY(graphics);
        EXPECT_EQ(CountColour(graphics, GREY, 0, area.top + h + 1, maxX, maxY), 0) << layout.name;
        EXPECT_EQ(CountColour(graphics, GREY, area.left + w + 1, 0, maxX, maxY), 0) << layout.name;
        EXPECT_EQ(CountColour(graphics, GREY, 0, 0, maxX, area.top - 1), 0) << layout.name;

        // The horizontal lines: a dash of nine, three off, a dot, three off,
        // from x = 1; every h div 10 rows, nine inside and the tenth on the
        // bottom edge.  Column 5 lies in the first dash and on no vertical line.
        const int step = h / 10, vstep = w / 10;
        std::vector<int> dashedRows;
        for (int y = 1; y < h; ++y) {
            if (AreaPixel(graphics, area, 5, y) == GREY) dashedRows.push_back(y);
        }
        std::vector<int> expectedRows;
        for (int i = 1; i <= 9; ++i) expectedRows.push_back(i * step);
        EXPECT_EQ(dashedRows, expectedRows) << layout.name;
        for (int x = 1; x < w; ++x) {
            const int i = (x - 1) % 16;
            const bool dashed = i <= 8 || i == 12;
            const bool onVertical = x % vstep == 0;
            EXPECT_EQ(AreaPixel(graphics, area, x, step), dashed || onVertical ? GREY : 0)
                << layout.name << " grid row " << step << " at x " << x;
            // Between the grid rows only the vertical lines stand, at ten divisions.
            EXPECT_EQ(AreaPixel(graphics, area, x, step + step / 2), onVertical ? GREY : 0)
                << layout.name << " between the rows at x " << x;
        }
    }
}

TEST_F(PlotFrame, LogarithmicGridOfTheWorkedExamples) {
    const struct {
        const char* label;
        double start, stop;
        std::vector<int> first;
    } cases[] = {
        // Nine decades of 60 pixels: 1, 2, ... 10 Hz at 0, 18.1, 28.6, ... 60.
        {"1 Hz to 1 GHz", 1, 1E9, {0, 18, 29, 36, 42, 47, 51, 54, 57, 60, 78}},
        // The mantissa 2 is whole, so the first line (20 Hz) is at x = 0.
        {"20 Hz to 20 kHz", 20, 20E3, {0, 32, 54, 72, 86, 98, 108, 118, 126}},
        // Falling: 1 kHz, 900 Hz, 800 Hz ... from the left edge.
        {"1 kHz down to 1 Hz", 1E3, 1, {0, 8, 17, 28, 40, 54, 72, 94, 126, 180}},
        {"1.5 Hz to 7 MHz", 1.5, 7E6, {}},
        {"9 MHz down to 33 mHz", 9E6, 33E-3, {}},
    };
    for (const auto& c : cases) {
        for (const int16_t width : {int16_t{540}, int16_t{620}}) {
            const std::vector<int> positions = GridPositions(false, c.start, c.stop, width);
            EXPECT_EQ(positions, ExpectedLogPositions(c.start, c.stop, width)) << c.label << ", width " << width;
            if (width == 540 && !c.first.empty()) {
                ASSERT_GE(positions.size(), c.first.size()) << c.label;
                EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + c.first.size()), c.first) << c.label;
            }
        }
    }
    EXPECT_EQ(GridPositions(false, 1, 1E9, 540).back(), 540) << "1 GHz on the right edge";
}

TEST_F(PlotFrame, LogarithmicGridWithEqualEnds) {
    // At most one line, at x = 0 when the start is a whole multiple of a
    // power of ten; no error, whatever the axis's zero length.
    EXPECT_EQ(GridPositions(false, 1E3, 1E3, 540), std::vector<int>{0});
    EXPECT_EQ(GridPositions(false, 20, 20, 540), std::vector<int>{0});
    EXPECT_EQ(GridPositions(false, 1.5E3, 1.5E3, 540), std::vector<int>{});
    EXPECT_EQ(GridPositions(false, 1E-3, 1E-3, 620), std::vector<int>{0});
}

TEST_F(PlotFrame, LinearGridHasTenDivisions) {
    EXPECT_EQ(GridPositions(true, 1E-3, 1E3, 540), (std::vector<int>{54, 108, 162, 216, 270, 324, 378, 432, 486, 540}));
    EXPECT_EQ(GridPositions(true, 5E3, 1E3, 620), (std::vector<int>{62, 124, 186, 248, 310, 372, 434, 496, 558, 620}));
}

TEST_F(PlotFrame, DrawnLogarithmicGridStandsAtItsPositions) {
    for (const PlotLayout& layout : PLOT_LAYOUTS) {
        OpenScreen(layout.adapter);
        const PlotArea area = GetPlotArea(graphics);
        DrawPlotFrame(graphics, false, 1E3, 1);
        // Column by column, in a row between two horizontal grid lines: the
        // frame's edges and the vertical lines, which are solid.
        const int row = area.height / 20;
        std::vector<int> drawn;
        for (int x = 0; x <= area.width; ++x) {
            if (AreaPixel(graphics, area, x, row) == GREY) drawn.push_back(x);
        }
        std::vector<int> expected = ExpectedLogPositions(1E3, 1, area.width);
        if (expected.back() != area.width) expected.push_back(area.width);
        EXPECT_EQ(drawn, expected) << layout.name;
        for (int y = 1; y < area.height; ++y) {
            ASSERT_EQ(AreaPixel(graphics, area, expected[1], y), GREY) << layout.name << " the 900 Hz line at y " << y;
        }
    }
}

// The label whose reference point is (x, y), as the justification places
// the text's box.
const GraphicsTextItem* LabelAt(const std::vector<GraphicsTextItem>& texts, int x, int y, GraphicsHorizontal h,
                                GraphicsVertical v) {
    for (const GraphicsTextItem& item : texts) {
        const int width = item.right - item.left + 1, height = item.bottom - item.top + 1;
        const int left = h == GraphicsHorizontal::Left    ? x
                         : h == GraphicsHorizontal::Right ? x - (width - 1)
                                                          : x - width / 2;
        const int top = v == GraphicsVertical::Top ? y : y - height / 2;
        if (item.left == left && item.top == top) return &item;
    }
    return nullptr;
}

struct Label {
    int x, y;
    GraphicsHorizontal h;
    GraphicsVertical v;
    std::string text;
    uint8_t colour;
};

void ExpectLabels(const Graphics& graphics, const std::vector<Label>& labels, const std::string& context) {
    const std::vector<GraphicsTextItem> texts = PictureTexts(graphics);
    for (const Label& label : labels) {
        const GraphicsTextItem* item = LabelAt(texts, label.x, label.y, label.h, label.v);
        ASSERT_NE(item, nullptr) << context << ": no label at " << label.x << ", " << label.y << " for \"" << label.text
                                 << "\"";
        EXPECT_EQ(item->text, label.text) << context << " at " << label.x << ", " << label.y;
        EXPECT_EQ(item->colour, label.colour) << context << " \"" << label.text << "\"";
        EXPECT_EQ(item->font, GraphicsFont::Default) << context << " \"" << label.text << "\"";
        EXPECT_EQ(item->bottom - item->top + 1, 8) << context << " \"" << label.text << "\": size 1";
        // The text shows in its colour, wherever it is not a blank.
        if (label.text.find_first_not_of(' ') != std::string::npos) {
            EXPECT_GT(CountColour(graphics, label.colour, item->left, item->top, item->right, item->bottom), 0)
                << context << " \"" << label.text << "\"";
        }
    }
}

constexpr auto RIGHT = GraphicsHorizontal::Right;
constexpr auto LEFT = GraphicsHorizontal::Left;
constexpr auto CENTRE = GraphicsHorizontal::Centre;
constexpr auto MIDDLE = GraphicsVertical::Centre;
constexpr auto TOP = GraphicsVertical::Top;

TEST_F(PlotFrame, LevelLabelsOfTheLevelCases) {
    const struct {
        int16_t reference, range;
        const char *top, *middle, *bottom;
    } cases[] = {
        {0, 100, "  0dB", "-50dB", "-100dB"},      {10, 5, " 10dB", "  7.5", "  5dB"},
        {2, 5, "  2dB", "-0.5", " -3dB"},          {3, 5, "  3dB", "  0.5", " -2dB"},
        {-50, -50, "-50dB", "-25dB", "  0dB"},     {-10, 5, "-10dB", "-12.5", "-15dB"},
        {-200, 200, "-200dB", "-300dB", "-400dB"},
    };
    for (const auto& c : cases) {
        AnalysisParameters parameters;
        parameters.levelReference = c.reference;
        parameters.levelRange = c.range;
        DrawPlotLabels(graphics, parameters, "DIVIDER.CKT");
        const std::string context = "reference " + std::to_string(c.reference) + ", range " + std::to_string(c.range);
        ExpectLabels(graphics,
                     {{48, 20, RIGHT, MIDDLE, c.top, 14},
                      {48, 235, RIGHT, MIDDLE, c.middle, 14},
                      {48, 450, RIGHT, MIDDLE, c.bottom, 14}},
                     context);
    }
}

TEST_F(PlotFrame, EveryLabelInEveryLayout) {
    for (const PlotLayout& layout : PLOT_LAYOUTS) {
        OpenScreen(layout.adapter);
        AnalysisParameters parameters;  // 0 dB, 100 dB, 1 us, 1 Hz to 1 GHz logarithmic
        DrawPlotLabels(graphics, parameters, "AMPSTAGE.CKT");
        DrawPlotFrame(graphics, parameters.linearAxis, parameters.startFrequency, parameters.stopFrequency);
        const int r = 50 + layout.width, b = 20 + layout.height, middle = 20 + layout.height / 2;
        const int centre = 50 + layout.width / 2;
        ExpectLabels(graphics,
                     {{48, 20, RIGHT, MIDDLE, "  0dB", 14},
                      {48, middle, RIGHT, MIDDLE, "-50dB", 14},
                      {48, b, RIGHT, MIDDLE, "-100dB", 14},
                      {r + 5, 20, LEFT, MIDDLE, "+180", 2},
                      {r + 5, middle, LEFT, MIDDLE, " 0  ", 2},
                      {r + 5, b, LEFT, MIDDLE, "-180", 2},
                      {r - 2, 30, LEFT, MIDDLE, " 1.000u", 12},
                      {r + 5, 40, LEFT, MIDDLE, "  uS", 12},
                      {r - 2, b - 10, LEFT, MIDDLE, "  0", 12},
                      {50, b + 8, CENTRE, TOP, " 1.000 Hz", 15},
                      {centre, b + 8, CENTRE, TOP, " 31.62kHz", 15},
                      {r, b + 8, CENTRE, TOP, " 1.000GHz", 15},
                      {centre, b + 18, CENTRE, TOP, "FILE: AMPSTAGE.CKT   Escape to End", 14}},
                     layout.name);

        // The title in the stroked font, size 2, centred at the top and
        // clear of the plot area, which begins at y = 20.
        const std::vector<GraphicsTextItem> texts = PictureTexts(graphics);
        const GraphicsTextItem* title = FindText(texts, "NETWORK RESPONSE");
        ASSERT_NE(title, nullptr) << layout.name;
        EXPECT_EQ(title->font, GraphicsFont::Triplex) << layout.name;
        EXPECT_EQ(title->colour, 15) << layout.name;
        EXPECT_EQ(title->top, 0) << layout.name;
        EXPECT_EQ(title->left, (GraphicsMaxX(graphics) + 1) / 2 - (title->right - title->left + 1) / 2) << layout.name;
        EXPECT_GE(title->bottom - title->top + 1, 14) << layout.name;
        EXPECT_LE(title->bottom - title->top + 1, 16) << layout.name;
        EXPECT_GT(CountColour(graphics, 15, 0, 0, GraphicsMaxX(graphics), 19), 200) << layout.name;
        EXPECT_EQ(CountColour(graphics, 15, 0, 20, GraphicsMaxX(graphics), b), 0)
            << layout.name << ": the title reaches the plot area";
    }
}

TEST_F(PlotFrame, DelayAndFrequencyLabels) {
    AnalysisParameters parameters;
    parameters.delayRange = 200;
    parameters.linearAxis = true;
    parameters.startFrequency = 1E-3;
    parameters.stopFrequency = 1E3;
    DrawPlotLabels(graphics, parameters, "");
    // 200 s: a value with a blank either side, and no suffix for the unit.
    ExpectLabels(graphics,
                 {{588, 30, LEFT, MIDDLE, " 200.0 ", 12},
                  {595, 40, LEFT, MIDDLE, "   S", 12},
                  {50, 458, CENTRE, TOP, " 1.000mHz", 15},
                  {320, 458, CENTRE, TOP, " 500.0 Hz", 15},
                  {590, 458, CENTRE, TOP, " 1.000kHz", 15},
                  {320, 468, CENTRE, TOP, "FILE:    Escape to End", 14}},
                 "200 s, linear 1 mHz to 1 kHz");
}

// The file line is drawn in the screen's characters (code page 437), one
// per character of the name: raw UTF-8 would draw two or three for an
// accented letter, and a control byte must not reach a terminal.
TEST_F(PlotFrame, FileLineShowsTheNameInScreenCharacters) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"caf\xC3\xA9.CKT", "FILE: caf\x82.CKT   Escape to End"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.CKT", "FILE: ??.CKT   Escape to End"},
        {"a\x1b[2J.CKT", "FILE: a?[2J.CKT   Escape to End"},
    };
    for (const auto& c : cases) {
        DrawPlotLabels(graphics, AnalysisParameters{}, c.name);
        ExpectLabels(graphics, {{320, 468, CENTRE, TOP, c.shown, 14}}, c.shown);
    }
}

// A picture for a file has nothing to escape: the note is blanks of its
// width, so the name stays where the screen shows it.
TEST_F(PlotFrame, FileLineOfAPictureInAFileHasNoEscapeNote) {
    EXPECT_EQ(PlotFileLine("RC.CKT", PlotMedium::Screen), "FILE: RC.CKT   Escape to End");
    EXPECT_EQ(PlotFileLine("RC.CKT", PlotMedium::File), "FILE: RC.CKT                ");
    DrawPlotLabels(graphics, AnalysisParameters{}, "RC.CKT", PlotMedium::File);
    ExpectLabels(graphics, {{320, 468, CENTRE, TOP, "FILE: RC.CKT                ", 14}}, "file");
}

TEST_F(PlotFrame, LabelsClearTheScreenAndFrameLeavesThePlotViewport) {
    GraphicsSetColour(graphics, 9);
    GraphicsLine(graphics, 0, 0, GraphicsMaxX(graphics), GraphicsMaxY(graphics));  // something of an earlier picture
    AnalysisParameters parameters;
    DrawPlotLabels(graphics, parameters, "X.CKT");
    EXPECT_EQ(CountColour(graphics, 9, 0, 0, GraphicsMaxX(graphics), GraphicsMaxY(graphics)), 0);
    DrawPlotFrame(graphics, false, 1, 1E9);
    // The traces draw in plot-area coordinates, clipped to the area.
    GraphicsSetColour(graphics, 14);
    GraphicsLine(graphics, -100, 100, 1000, 100);
    EXPECT_EQ(GraphicsPixel(graphics, 50, 120), 14);
    EXPECT_EQ(GraphicsPixel(graphics, 590, 120), 14);
    EXPECT_EQ(GraphicsPixel(graphics, 49, 120), 0);
    EXPECT_EQ(GraphicsPixel(graphics, 591, 120), 0);
}

}  // namespace
