// The framebuffer's drawing operations where they can go wrong: clipping at
// the viewport, the dash-dot pattern, text justification and the height of
// the stroked font, the screen sizes of the adapters, and the PNG.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

namespace {

// The start values lie beyond the opposite ends, so the first pixel found replaces all four
// through min and max. With no pixel found, right stays -1, which is what empty() tests. Both
// edges are inclusive, so a height is bottom - top + 1.
struct Box {
    int left = 32767, top = 32767, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Where anything of the colour (or, with -1, any colour but black) is drawn.
Box InkBox(const Graphics& graphics, int colour = -1) {
    Box box;
    // Scans the whole screen in screen coordinates, whatever viewport is set, so ink that leaked
    // past a clipping edge widens the box and is noticed.
    for (int16_t y = 0; y <= GraphicsMaxY(graphics); ++y) {
        for (int16_t x = 0; x <= GraphicsMaxX(graphics); ++x) {
            const uint8_t c = GraphicsPixel(graphics, x, y);
            // With a negative colour, black pixels are skipped; otherwise every pixel of another
            // colour is. Black itself can therefore be sought only by passing 0.
            if (colour < 0 ? c == 0 : c != colour) continue;
            box.left = std::min(box.left, int(x));
            box.right = std::max(box.right, int(x));
            box.top = std::min(box.top, int(y));
            box.bottom = std::max(box.bottom, int(y));
        }
    }
    return box;
}

// Begins each test with a VGA display of 640 x 480 already open. A test that wants another adapter
// calls Start again or closes the display and opens it itself.
class GraphicsLibrary : public testing::Test {
protected:
    Graphics graphics;  // each test its own display

    void SetUp() override { Start(DRIVER_VGA, MODE_VGA_HIGH); }
    // Takes driver and mode by value because GraphicsInit writes into them: a negative driver
    // afterwards means it failed. The ASSERT leaves only Start when it fails, so a test calling
    // this from its body carries on after the failure.
    void Start(int16_t driver, int16_t mode) {
        GraphicsClose(graphics);
        GraphicsInit(graphics, driver, mode, "");
        ASSERT_GE(driver, 0) << GraphicsErrorText(GraphicsResult(graphics));
    }
};

TEST_F(GraphicsLibrary, AdaptersGiveTheirScreenSizes) {
    const struct {
        const char* name;
        int16_t maxX, maxY;
        bool monochrome;
    } cases[] = {
        {"vga", 639, 479, false},     {"vga350", 639, 349, false}, {"ega", 639, 349, false},
        {"hercules", 719, 347, true}, {"cga", 639, 199, true},
    };
    for (const auto& c : cases) {
        GraphicsAdapter adapter{};
        ASSERT_TRUE(GraphicsAdapterFromName(c.name, adapter)) << c.name;
        // The choice is made while the display of SetUp, or of the round before, is still open. It
        // takes effect at the next GraphicsInit, which asks for DRIVER_DETECT and so gets the
        // adapter chosen here.
        GraphicsChooseAdapter(graphics, adapter);
        GraphicsClose(graphics);
        int16_t driver = DRIVER_DETECT, mode = 0;
        GraphicsInit(graphics, driver, mode, "");
        ASSERT_GE(driver, 0) << c.name;
        EXPECT_EQ(GraphicsMaxX(graphics), c.maxX) << c.name;
        EXPECT_EQ(GraphicsMaxY(graphics), c.maxY) << c.name;
        EXPECT_EQ(GraphicsPicture(graphics).monochrome, c.monochrome) << c.name;
        // A monochrome adapter shows colour 14 as 15, a colour adapter leaves it at 14, and black
        // stays 0 on both.
        EXPECT_EQ(GraphicsShownColour(graphics, 14), c.monochrome ? 15 : 14) << c.name;
        EXPECT_EQ(GraphicsShownColour(graphics, 0), 0) << c.name;
    }
    GraphicsAdapter adapter{};
    // This differs from the accepted "vga" both in its capitals and in its trailing space.
    EXPECT_FALSE(GraphicsAdapterFromName("VGA ", adapter));
    EXPECT_FALSE(GraphicsAdapterFromName("", adapter));

    // The loop has left an adapter chosen in the fixture's graphics, so the default needs an
    // object on which nothing was chosen.
    const auto fresh = std::make_unique<Graphics>();
    int16_t driver = 0, mode = 0;
    GraphicsDetect(*fresh, driver, mode);
    EXPECT_EQ(driver, DRIVER_VGA) << "VGA wherever nothing else was chosen";
    EXPECT_EQ(mode, MODE_VGA_HIGH);
}

TEST_F(GraphicsLibrary, StartingAModeThatDoesNotExistFails) {
    GraphicsClose(graphics);
    int16_t driver = DRIVER_EGA, mode = 7;
    GraphicsInit(graphics, driver, mode, "");
    EXPECT_LT(driver, 0);
    EXPECT_EQ(GraphicsResult(graphics), GRAPHICS_INVALID_MODE);
    EXPECT_EQ(GraphicsResult(graphics), GRAPHICS_INVALID_MODE) << "reading the result leaves it";
    EXPECT_FALSE(GraphicsIsOpen(graphics));
    GraphicsLine(graphics, 0, 0, 10, 10);  // nothing happens while closed
    EXPECT_EQ(GraphicsPixel(graphics, 5, 5), 0);
}

TEST_F(GraphicsLibrary, LinesAreClippedAtTheViewport) {
    // The plot area of the VGA layout, as the traces use it.
    GraphicsSetViewport(graphics, 50, 20, 590, 450, true);
    // Line coordinates count from the viewport's corner, pixels are read from the screen's: (270,
    // 215) here is (320, 235) there. The viewport includes both its edges, so it runs from 0 to
    // 540 across and 0 to 430 down.
    GraphicsSetColour(graphics, 14);
    GraphicsLine(graphics, 270, 215, 280, 4300);      // far below the bottom edge
    GraphicsLine(graphics, 300, 215, 310, -16383);    // far above the top edge
    GraphicsLine(graphics, -16383, 100, 16383, 100);  // across, both ends far outside
    GraphicsLine(graphics, 1, 440, 539, 440);         // wholly below: nothing
    // Each edge of the box comes from a clipped line: left and right from the one across, top from
    // the steep one upwards, bottom from the steep one downwards.
    const Box ink = InkBox(graphics, 14);
    EXPECT_EQ(ink.left, 50);
    EXPECT_EQ(ink.right, 590);
    EXPECT_EQ(ink.top, 20);
    EXPECT_EQ(ink.bottom, 450);
    // The steep lines reach the edges at the columns the exact line gives.
    EXPECT_EQ(GraphicsPixel(graphics, 50 + 270, 20 + 215), 14);
    EXPECT_EQ(GraphicsPixel(graphics, 50 + 270 + 1, 20 + 430), 14);  // 270 + 215 / 4085 * 10 rounds to 271
    // The upward line covers 10 columns in 16598 rows; the 215 rows to the top edge move it about
    // 0.13 of a column, so it is still in column 300.
    EXPECT_EQ(GraphicsPixel(graphics, 50 + 300, 20 + 0), 14);
    EXPECT_EQ(GraphicsPixel(graphics, 50 + 100, 20 + 100), 14);
    // Viewport row 440 is screen row 460, below the edge at 450 but still on the screen, so a line
    // that escaped clipping would show here.
    for (int16_t x = 0; x <= GraphicsMaxX(graphics); ++x) EXPECT_EQ(GraphicsPixel(graphics, x, 20 + 440), 0) << x;

    // Without clipping only the screen's edges cut.
    GraphicsSetViewport(graphics, 50, 20, 590, 450, false);
    GraphicsSetColour(graphics, 2);
    // Screen x runs from -50 to 750 once the viewport's 50 is added. Colour 2 keeps this line
    // apart from the earlier ones in colour 14, which are still drawn.
    GraphicsLine(graphics, -100, 0, 700, 0);
    const Box green = InkBox(graphics, 2);
    EXPECT_EQ(green.left, 0);
    EXPECT_EQ(green.right, 639);
}

TEST_F(GraphicsLibrary, CentreLineIsADashAndADotFromTheFirstEnd) {
    GraphicsSetLineStyle(graphics, GraphicsLineStyle::Centre, GRAPHICS_NORMAL_WIDTH);
    GraphicsSetColour(graphics, 7);
    GraphicsLine(graphics, 10, 10, 41, 10);  // rightwards
    GraphicsLine(graphics, 41, 20, 10, 20);  // leftwards: the pattern starts at x = 41
    GraphicsLine(graphics, 10, 30, 10, 61);  // downwards
    // The pattern repeats after 16 pixels: nine lit, three dark, one lit, three dark. The last
    // dark one is added below, and the 32 pixels of each line hold it exactly twice.
    const std::string period = "111111111000100";
    const std::string expected = period + "0" + period + "0";
    std::string right, left, down;
    const auto lit = [this](int x, int y) {
        return GraphicsPixel(graphics, static_cast<int16_t>(x), static_cast<int16_t>(y)) == 7;
    };
    for (int i = 0; i < 32; ++i) {
        right += lit(10 + i, 10) ? '1' : '0';
        // Read back from x = 41, the end the line was drawn from, so the same expected string fits
        // all three directions.
        left += lit(41 - i, 20) ? '1' : '0';
        down += lit(10, 30 + i) ? '1' : '0';
    }
    EXPECT_EQ(right, expected);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(down, expected);

    // A clipped start does not shift the pattern: what shows is the part of
    // the pattern that falls there.
    GraphicsSetViewport(graphics, 20, 40, 639, 479, true);
    GraphicsLine(graphics, -10, 0, 21, 0);  // screen x 10 to 41 on row 40
    std::string clipped;
    for (int i = 0; i < 32; ++i) clipped += lit(10 + i, 40) ? '1' : '0';
    // Columns 10 to 19 lie left of the viewport and stay dark. Column 20 is then at place 10 of
    // the pattern, in its gap, and the first lit pixel is column 22. A pattern restarted at the
    // edge would light column 20.
    EXPECT_EQ(clipped, std::string(10, '0') + expected.substr(10));

    GraphicsSetViewport(graphics, 0, 0, 639, 479, true);
    GraphicsSetLineStyle(graphics, GraphicsLineStyle::Solid, GRAPHICS_NORMAL_WIDTH);
    GraphicsLine(graphics, 10, 50, 41, 50);
    for (int16_t i = 0; i < 32; ++i) EXPECT_EQ(GraphicsPixel(graphics, 10 + i, 50), 7) << i;

    GraphicsSetLineStyle(graphics, GraphicsLineStyle::Centre, 3);
    EXPECT_EQ(GraphicsResult(graphics), GRAPHICS_ERROR) << "only the normal thickness exists";
}

TEST_F(GraphicsLibrary, RectangleAndClearViewport) {
    GraphicsSetViewport(graphics, 50, 20, 590, 450, true);
    GraphicsSetColour(graphics, 7);
    GraphicsRectangle(graphics, 0, 0, 540, 430);
    EXPECT_EQ(GraphicsPixel(graphics, 50, 20), 7);
    EXPECT_EQ(GraphicsPixel(graphics, 590, 450), 7);
    EXPECT_EQ(GraphicsPixel(graphics, 320, 450), 7);
    EXPECT_EQ(GraphicsPixel(graphics, 50, 300), 7);
    EXPECT_EQ(GraphicsPixel(graphics, 51, 21), 0);

    GraphicsSetViewport(graphics, 0, 0, 639, 479, true);
    GraphicsSetColour(graphics, 15);
    GraphicsText(graphics, 10, 10, "outside");
    GraphicsText(graphics, 100, 100, "inside");
    GraphicsSetViewport(graphics, 50, 20, 590, 450, true);
    GraphicsSetBackground(graphics, 1);
    GraphicsClearViewport(graphics);
    EXPECT_EQ(GraphicsPixel(graphics, 50, 20), 1);
    EXPECT_EQ(GraphicsPixel(graphics, 590, 450), 1);
    EXPECT_EQ(GraphicsPixel(graphics, 49, 20), 0);
    EXPECT_EQ(GraphicsPixel(graphics, 591, 450), 0);
    const GraphicsPictureView picture = GraphicsPicture(graphics);
    ASSERT_EQ(picture.textCount, 1) << "the cleared text is forgotten";
    EXPECT_EQ((*picture.texts)[0].text, "outside");

    // A text that runs past the screen's right edge (as the plot's delay
    // label does) stays with a clear that leaves a part of it, and goes with
    // a clear of the whole screen, which covers all of it that shows.
    GraphicsSetViewport(graphics, 0, 0, 639, 479, true);
    GraphicsText(graphics, 600, 30, "1.000u");
    GraphicsSetViewport(graphics, 0, 0, 620, 479, true);
    GraphicsClearViewport(graphics);
    EXPECT_EQ(GraphicsPicture(graphics).textCount, 1);
    GraphicsSetViewport(graphics, 0, 0, 639, 479, true);
    GraphicsClearViewport(graphics);
    EXPECT_EQ(GraphicsPicture(graphics).textCount, 0);
}

TEST_F(GraphicsLibrary, BitmapTextJustification) {
    GraphicsSetTextStyle(graphics, GraphicsFont::Default, 1);
    const struct {
        GraphicsHorizontal h;
        GraphicsVertical v;
        int left, top;  // of the text's box, for "AB" (16 x 8) at (100, 100)
    } cases[] = {
        {GraphicsHorizontal::Left, GraphicsVertical::Top, 100, 100},
        {GraphicsHorizontal::Centre, GraphicsVertical::Top, 92, 100},
        {GraphicsHorizontal::Right, GraphicsVertical::Top, 85, 100},
        {GraphicsHorizontal::Left, GraphicsVertical::Centre, 100, 96},
        {GraphicsHorizontal::Right, GraphicsVertical::Centre, 85, 96},
        {GraphicsHorizontal::Centre, GraphicsVertical::Bottom, 92, 93},
    };
    for (const auto& c : cases) {
        // Clearing also forgets the recorded text of the round before, so the count is 1 and item
        // 0 is the text just drawn.
        GraphicsClearViewport(graphics);
        GraphicsSetTextJustify(graphics, c.h, c.v);
        GraphicsText(graphics, 100, 100, "AB");
        const GraphicsPictureView picture = GraphicsPicture(graphics);
        ASSERT_EQ(picture.textCount, 1);
        const GraphicsTextItem& item = (*picture.texts)[0];
        EXPECT_EQ(item.left, c.left);
        EXPECT_EQ(item.top, c.top);
        // The box includes its last pixel, hence 15 and 7 for 16 x 8. Right justification puts
        // that last column on the anchor, 85 + 15 = 100, and bottom justification the last row, 93
        // + 7 = 100; centring goes back by half the size, to 92 and 96.
        EXPECT_EQ(item.right, c.left + 15);
        EXPECT_EQ(item.bottom, c.top + 7);
        // The ink stays inside the box, one column in from its left edge, and
        // the capitals fill its seven top rows.
        const Box ink = InkBox(graphics);
        EXPECT_EQ(ink.left, c.left + 1);
        EXPECT_LE(ink.right, c.left + 15);
        EXPECT_EQ(ink.top, c.top);
        EXPECT_EQ(ink.bottom, c.top + 6);
    }
}

TEST_F(GraphicsLibrary, BitmapTextIsClippedAndKeepsItsColour) {
    GraphicsSetViewport(graphics, 50, 20, 590, 450, true);
    GraphicsSetColour(graphics, 12);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Left, GraphicsVertical::Centre);
    // Viewport column 538 is screen column 588, so just three columns of the text, 588 to 590, fit
    // before the right edge.
    GraphicsText(graphics, 538, 10, "200.0 ");  // starts inside, runs past the right edge
    const Box ink = InkBox(graphics, 12);
    EXPECT_GE(ink.left, 50 + 538);
    EXPECT_EQ(ink.right, 590);
    EXPECT_EQ(InkBox(graphics).right, 590) << "nothing of another colour";
}

TEST_F(GraphicsLibrary, TriplexCapitalsAtSize2StandAbove20Pixels) {
    GraphicsSetTextStyle(graphics, GraphicsFont::Triplex, 2);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsSetColour(graphics, 15);
    GraphicsText(graphics, 320, 0, "NETWORK RESPONSE");
    // This refers into the recorded texts, so it must not be used after the GraphicsClearViewport
    // below, which forgets them.
    const GraphicsTextItem& box = (*GraphicsPicture(graphics).texts)[0];
    EXPECT_GE(box.bottom - box.top + 1, 14);
    EXPECT_LE(box.bottom - box.top + 1, 16);
    const Box ink = InkBox(graphics, 15);
    EXPECT_EQ(ink.top, 0);
    EXPECT_GE(ink.bottom, 13);
    EXPECT_LE(ink.bottom, 16);
    EXPECT_LT(ink.bottom, 20) << "clear of the plot area";
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 320, 4);
    EXPECT_GT(ink.right - ink.left, 150) << "a title, not a speck";
    EXPECT_LT(ink.right - ink.left, 400);

    // Size 1 is half as tall; a descender hangs below the box.
    GraphicsClearViewport(graphics);
    GraphicsSetTextStyle(graphics, GraphicsFont::Triplex, 1);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Left, GraphicsVertical::Top);
    GraphicsText(graphics, 10, 10, "H");
    const Box small = InkBox(graphics);
    EXPECT_NEAR(small.bottom - small.top + 1, 8, 1);
    GraphicsClearViewport(graphics);
    GraphicsText(graphics, 10, 10, "Hp");
    EXPECT_GT(InkBox(graphics).bottom, small.bottom);
}

// Reads a PNG back: its size and the colour at a pixel.
struct PngImage {
    png_uint_32 width = 0, height = 0;
    std::vector<std::vector<uint8_t>> rgb;  // rows of r, g, b
};

// Decodes with libpng's simplified interface. The version must be set before the read begins, and
// the format between beginning and finishing, since PNG_IMAGE_SIZE computes the buffer from it.
// Returns false if either step fails.
bool ReadPng(const std::vector<uint8_t>& bytes, PngImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return false;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr)) return false;
    image.width = png.width;
    image.height = png.height;
    for (png_uint_32 y = 0; y < png.height; ++y) {
        // With a stride of 0 the rows are packed without gaps, so row y starts at byte y * width *
        // 3. Rows are appended, so the image passed in must be empty.
        image.rgb.emplace_back(buffer.begin() + y * png.width * 3, buffer.begin() + (y + 1) * png.width * 3);
    }
    return true;
}

// Packs a pixel as 0xRRGGBB, for comparison with a literal: pixel 5 of a row is its bytes 15 to
// 17. The caller keeps x and y inside the image, as neither is checked.
uint32_t RgbAt(const PngImage& image, int x, int y) {
    const auto& row = image.rgb[static_cast<std::size_t>(y)];
    const std::size_t i = static_cast<std::size_t>(x) * 3;
    return (uint32_t(row[i]) << 16) | (uint32_t(row[i + 1]) << 8) | row[i + 2];
}

// The overlay shows over the picture and keeps what it covers: taken away,
// the picture is as drawn, pixels drawn over twice included; the picture's
// view lists its pixels; beyond its capacity nothing more is drawn.
TEST_F(GraphicsLibrary, OverlayPutsBackWhatItCovered) {
    GraphicsSetColour(graphics, 7);
    GraphicsLine(graphics, 0, 10, 639, 10);
    const auto drawn = graphics.pixels;
    const uint32_t generation = graphics.generation;
    for (int16_t x = 100; x < 110; ++x) GraphicsSetOverlayPixel(graphics, x, 10, 11);
    GraphicsSetOverlayPixel(graphics, 105, 10, 13);  // over the overlay itself
    GraphicsSetOverlayPixel(graphics, -1, 10, 13);   // off the screen: nothing
    GraphicsSetOverlayPixel(graphics, 640, 10, 13);
    EXPECT_NE(graphics.generation, generation);
    EXPECT_EQ(GraphicsPixel(graphics, 100, 10), 11);
    EXPECT_EQ(GraphicsPixel(graphics, 105, 10), 13);
    const GraphicsPictureView view = GraphicsPicture(graphics);
    ASSERT_EQ(view.overlayCount, 11);
    EXPECT_EQ((*view.overlay)[10].x, 105);
    EXPECT_EQ((*view.overlay)[10].beneath, 11) << "the earlier overlay pixel";
    EXPECT_EQ((*view.overlay)[5].beneath, 7);
    GraphicsClearOverlay(graphics);
    EXPECT_EQ(graphics.overlayCount, 0);
    EXPECT_TRUE(graphics.pixels == drawn);

    for (int i = 0; i < GRAPHICS_OVERLAY_CAPACITY + 10; ++i) {
        GraphicsSetOverlayPixel(graphics, static_cast<int16_t>(i % 640), static_cast<int16_t>(100 + i / 640), 11);
    }
    EXPECT_EQ(graphics.overlayCount, GRAPHICS_OVERLAY_CAPACITY);
    EXPECT_EQ(GraphicsPixel(graphics, static_cast<int16_t>((GRAPHICS_OVERLAY_CAPACITY + 5) % 640),
                            static_cast<int16_t>(100 + (GRAPHICS_OVERLAY_CAPACITY + 5) / 640)),
              0);
    GraphicsClearOverlay(graphics);
    EXPECT_TRUE(graphics.pixels == drawn);
}

TEST_F(GraphicsLibrary, PngHoldsThePictureInItsColours) {
    GraphicsSetColour(graphics, 14);
    GraphicsLine(graphics, 0, 0, 639, 0);
    GraphicsSetColour(graphics, 2);
    GraphicsLine(graphics, 0, 479, 639, 479);
    std::vector<uint8_t> png;
    ASSERT_EQ(GraphicsEncodePng(graphics, png), PngOutcome::Encoded);
    PngImage image;
    ASSERT_TRUE(ReadPng(png, image));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_EQ(RgbAt(image, 5, 0), 0xFFFF55u);
    EXPECT_EQ(RgbAt(image, 638, 479), 0x00AA00u);
    EXPECT_EQ(RgbAt(image, 5, 5), 0x000000u);

    // Hercules: one foreground colour.
    Start(DRIVER_HERCULES_MONO, MODE_HERCULES_HIGH);
    GraphicsSetColour(graphics, 2);
    GraphicsLine(graphics, 0, 0, 719, 0);
    ASSERT_EQ(GraphicsEncodePng(graphics, png), PngOutcome::Encoded);
    PngImage mono;
    ASSERT_TRUE(ReadPng(png, mono));
    EXPECT_EQ(mono.width, 720u);
    EXPECT_EQ(mono.height, 348u);
    EXPECT_EQ(RgbAt(mono, 700, 0), 0xFFFFFFu);

    GraphicsClose(graphics);
    const PngOutcome closed = GraphicsEncodePng(graphics, png);
    EXPECT_EQ(closed, PngOutcome::NothingDrawn) << "nothing drawn while closed";
    EXPECT_STREQ(PngOutcomeText(closed), "nothing is drawn");
}

// An image without pixels gives the encoder nothing to begin with; each
// failure has the words its message shows.
TEST(GraphicsPng, FailuresAreOutcomesWithTheirWords) {
    std::array<uint8_t, 16> shown{};
    std::vector<uint8_t> bytes{1, 2, 3};
    const uint8_t pixel = 0;
    EXPECT_EQ(GraphicsEncodeIndexedPng(&pixel, 0, 1, 1, shown, -1, bytes), PngOutcome::CouldNotStart);
    EXPECT_TRUE(bytes.empty()) << "no bytes of an earlier picture are left";
    EXPECT_EQ(GraphicsEncodeIndexedPng(&pixel, 1, 1, 1, shown, -1, bytes), PngOutcome::Encoded);
    EXPECT_FALSE(bytes.empty());
    EXPECT_STREQ(PngOutcomeText(PngOutcome::Encoded), "");
    EXPECT_STREQ(PngOutcomeText(PngOutcome::CouldNotStart), "the PNG encoder could not start");
    EXPECT_STREQ(PngOutcomeText(PngOutcome::EncoderFailed), "the PNG encoder failed");
}

}  // namespace
