// The graphics library: drawing into the framebuffer of a Graphics record
// (see graphics.h).
#include "platform/graphics/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/bitmap_font.h"
#include "platform/graphics/stroke_font.h"

namespace {

// The font and driver numbers below are only what the two register calls return; GraphicsInit does
// not look at them, since it goes by the driver and mode pairs in MODE_SIZES.
constexpr int16_t TRIPLEX_FONT_NUMBER = 1;
constexpr int16_t EGA_VGA_DRIVER_NUMBER = 0;
constexpr int16_t HERCULES_DRIVER_NUMBER = 1;
// Largest size GraphicsSetTextStyle accepts; the smallest is 1. A bitmap character is then 80
// pixels wide and high.
constexpr int16_t MAX_TEXT_SIZE = 10;

// Bit 15 is the first pixel of a line: a dash of nine, a gap of three, one
// dot and a gap of three.
constexpr uint16_t SOLID_PATTERN = 0xFFFF;
constexpr uint16_t CENTRE_PATTERN = 0xFF88;

// Triplex capitals are 21 font units tall; at size 2 they stand 15 pixels,
// clear of the plot area that begins 20 pixels below the top.
constexpr double STROKE_PIXELS_PER_UNIT_AND_SIZE = 15.0 / (2.0 * (STROKE_BASELINE - STROKE_CAP_TOP));

// One driver and mode pair with its picture size; GraphicsInit needs both numbers to match a row.
// The monochrome flag does not change what is stored in the framebuffer, only how
// GraphicsShownColour reports a colour.
struct ModeSize {
    int16_t driver;
    int16_t mode;
    int16_t width;
    int16_t height;
    bool monochrome;
};

// The modes this library can start.
constexpr ModeSize MODE_SIZES[] = {
    {DRIVER_CGA, 0, 320, 200, false},
    {DRIVER_CGA, 1, 320, 200, false},
    {DRIVER_CGA, 2, 320, 200, false},
    {DRIVER_CGA, 3, 320, 200, false},
    {DRIVER_CGA, MODE_CGA_HIGH, 640, 200, true},
    {DRIVER_EGA, MODE_EGA_LOW, 640, 200, false},
    {DRIVER_EGA, MODE_EGA_HIGH, 640, 350, false},
    {DRIVER_VGA, MODE_VGA_LOW, 640, 200, false},
    {DRIVER_VGA, MODE_VGA_MED, 640, 350, false},
    {DRIVER_VGA, MODE_VGA_HIGH, 640, 480, false},
    {DRIVER_HERCULES_MONO, MODE_HERCULES_HIGH, 720, 348, true},
};

// Ties a typed name to an adapter and to the driver and mode that detection then reports. The pair
// in a row must also stand in MODE_SIZES, or starting after detection ends in
// GRAPHICS_INVALID_MODE.
struct AdapterName {
    std::string_view name;
    GraphicsAdapter adapter;
    int16_t driver;
    int16_t mode;
};

constexpr AdapterName ADAPTERS[] = {
    {"vga", GraphicsAdapter::Vga, DRIVER_VGA, MODE_VGA_HIGH},
    {"vga350", GraphicsAdapter::Vga350, DRIVER_VGA, MODE_VGA_MED},
    {"ega", GraphicsAdapter::Ega, DRIVER_EGA, MODE_EGA_HIGH},
    {"hercules", GraphicsAdapter::Hercules, DRIVER_HERCULES_MONO, MODE_HERCULES_HIGH},
    {"cga", GraphicsAdapter::Cga, DRIVER_CGA, MODE_CGA_HIGH},
};

// Checks the range of driver numbers, not whether a mode exists for the driver. A number inside
// the range without a row in MODE_SIZES passes here and GraphicsInit refuses it afterwards as an
// invalid mode.
bool IsKnownDriver(int16_t driver) { return driver >= DRIVER_CGA && driver <= DRIVER_PC3270; }

// Marks the picture as changed. GraphicsPicture hands the counter out, so a reader can compare it
// with the number it saw last; a function that alters pixels, texts or the to-scale area must end
// up here or the change goes unnoticed.
void Touch(Graphics& graphics) { ++graphics.generation; }

// ---------------------------------------------------------------------------
// Pixels and lines, in screen coordinates.

struct ClipBox {
    // All four edges are inclusive, so a box with left equal to right is one column wide, and left
    // greater than right means an empty box.
    int32_t left, top, right, bottom;
};

// The screen bounds the box in either case; the viewport narrows it only while clipping is on. On
// a 640 pixel wide screen with a viewport from 100 to 199, x runs from 100 to 199 with clipping
// and from 0 to 639 without.
ClipBox CurrentClip(const Graphics& graphics) {
    ClipBox box{0, 0, graphics.width - 1, graphics.height - 1};
    if (graphics.clip) {
        box.left = std::max<int32_t>(box.left, graphics.viewLeft);
        box.top = std::max<int32_t>(box.top, graphics.viewTop);
        box.right = std::min<int32_t>(box.right, graphics.viewRight);
        box.bottom = std::min<int32_t>(box.bottom, graphics.viewBottom);
    }
    return box;
}

// Lines and text reach the framebuffer through this test, which keeps the two array indices in
// range. It relies on the box lying within the screen, as CurrentClip makes it.
void PutPixel(Graphics& graphics, const ClipBox& box, int32_t x, int32_t y, uint8_t colour) {
    if (x < box.left || x > box.right || y < box.top || y > box.bottom) return;
    graphics.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = colour;
}

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A line from (x1, y1) to (x2, y2), both ends included.  Step i along the
// longer axis puts one pixel, the other coordinate rounded from the exact
// line; the pattern bit of step i decides whether it is drawn, counted from
// the first end whatever the clipping cuts off.  Only the steps whose pixel
// can lie inside the clip box are visited, so a line thousands of pixels
// long costs no more than its visible part.
void DrawLine(Graphics& graphics, const ClipBox& box, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t pattern,
              uint8_t colour) {
    if (box.left > box.right || box.top > box.bottom) return;
    // A tie counts as x-major, so an exact diagonal steps along x. Because the major axis has the
    // larger distance, the minor coordinate moves by at most one pixel per step and the line has
    // no holes.
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // Work along a "major" axis u and a "minor" axis v.
    const int32_t u1 = xMajor ? x1 : y1, u2 = xMajor ? x2 : y2;
    const int32_t v1 = xMajor ? y1 : x1, v2 = xMajor ? y2 : x2;
    const int32_t uLow = xMajor ? box.left : box.top, uHigh = xMajor ? box.right : box.bottom;
    const int32_t vLow = xMajor ? box.top : box.left, vHigh = xMajor ? box.bottom : box.right;
    // A single point gives 0 steps, and the loop then visits just i = 0. The wider type leaves
    // room for the products of step and distance further down.
    const int64_t steps = std::abs(u2 - u1);
    const int32_t uStep = u2 >= u1 ? 1 : -1;
    const int64_t dv = v2 - v1;

    // Steps whose u is inside the box.
    int64_t first = 0, last = steps;
    // Solves u1 + i * uStep for the steps inside the box. Going up from u1 = -5 with the box
    // starting at 0, first becomes 5; going down from u1 = 700 with the box ending at 639, first
    // becomes 61. A line wholly outside leaves first greater than last, and the loop does not run.
    if (uStep > 0) {
        first = std::max<int64_t>(first, uLow - u1);
        last = std::min<int64_t>(last, uHigh - u1);
    } else {
        first = std::max<int64_t>(first, u1 - uHigh);
        last = std::min<int64_t>(last, u1 - uLow);
    }
    // Steps whose v can be inside the box, widened by one for rounding.
    if (steps > 0 && dv != 0) {
        // Turns the line's equation round to find the steps at which v meets the two box edges.
        // With v1 = 0, 1000 steps, dv = 500 and edges at 100 and 200, a is 200 and b is 400, so
        // steps 199 to 401 are visited. A falling v swaps a and b, hence the min and max below. A
        // dv of 0 would divide by zero and is left to the test in the loop.
        const double a = static_cast<double>(vLow - v1) * static_cast<double>(steps) / static_cast<double>(dv);
        const double b = static_cast<double>(vHigh - v1) * static_cast<double>(steps) / static_cast<double>(dv);
        first = std::max<int64_t>(first, static_cast<int64_t>(std::floor(std::min(a, b))) - 1);
        last = std::min<int64_t>(last, static_cast<int64_t>(std::ceil(std::max(a, b))) + 1);
    }
    for (int64_t i = first; i <= last; ++i) {
        // The pattern repeats every 16 steps. Since i is the step number from the line's first
        // end, not from the first visible pixel, the dashes stay in place when clipping cuts the
        // start off. In the centre pattern step 9 falls in a gap and step 12 is the dot.
        if ((pattern & (0x8000u >> (i & 15))) == 0) continue;
        const int32_t u = static_cast<int32_t>(u1 + i * uStep);
        // v1 + i * dv / steps, a half rounded up.
        const int32_t v = steps == 0 ? v1 : static_cast<int32_t>(v1 + FloorDiv(2 * i * dv + steps, 2 * steps));
        // The rounding needs a true floor when dv is negative: for dv = -3, 4 steps and i = 1 the
        // quotient is -2 / 8, which floors to -1, the nearest pixel to -0.75, where plain division
        // would give 0. The widened range can still produce a v just outside the box, and this
        // skips it.
        if (v < vLow || v > vHigh) continue;
        if (xMajor) {
            PutPixel(graphics, box, u, v, colour);
        } else {
            PutPixel(graphics, box, v, u, colour);
        }
    }
}

// Only the centre style has gaps; any other style value draws solid.
uint16_t CurrentPattern(const Graphics& graphics) {
    return graphics.lineStyle == GraphicsLineStyle::Centre ? CENTRE_PATTERN : SOLID_PATTERN;
}

// ---------------------------------------------------------------------------
// Text.

double StrokeScale(int16_t size) { return STROKE_PIXELS_PER_UNIT_AND_SIZE * size; }

// A code outside the table is shown as a question mark, which keeps the index in range. Measuring
// and drawing both look glyphs up here, so a replaced character takes the same width in each.
const StrokeGlyph* StrokeGlyphOf(uint8_t ch) {
    if (ch < STROKE_FIRST_CODE || ch >= STROKE_FIRST_CODE + STROKE_GLYPH_COUNT) ch = '?';
    return &TRIPLEX_GLYPHS[ch - STROKE_FIRST_CODE];
}

// Adds up the advance of each glyph in font units, the same right minus left by which
// DrawStrokeText moves its pen. The sum stays in whole units so that TextWidthIn rounds once, not
// once per letter.
int32_t StrokeUnits(std::string_view text) {
    int32_t units = 0;
    for (char c : text) {
        const StrokeGlyph* g = StrokeGlyphOf(static_cast<uint8_t>(c));
        units += g->right - g->left;
    }
    return units;
}

// Bitmap text is a plain product: five characters at size 2 are 5 * 8 * 2 = 80 pixels wide. Stroke
// text has letters of differing widths and must be summed glyph by glyph.
int16_t TextWidthIn(GraphicsFont font, int16_t size, std::string_view text) {
    if (font == GraphicsFont::Default) return static_cast<int16_t>(text.size() * BITMAP_GLYPH_SIZE * size);
    return static_cast<int16_t>(std::lround(StrokeUnits(text) * StrokeScale(size)));
}

// Stroke height is measured from the top of the capitals to the baseline, so a stroke that goes
// below the baseline lies outside the height reported. At size 2 the height is 15 pixels.
int16_t TextHeightIn(GraphicsFont font, int16_t size) {
    if (font == GraphicsFont::Default) return static_cast<int16_t>(BITMAP_GLYPH_SIZE * size);
    return static_cast<int16_t>(std::lround((STROKE_BASELINE - STROKE_CAP_TOP) * StrokeScale(size)));
}

// One pixel of a glyph, drawn size x size.
void PutBlock(Graphics& graphics, const ClipBox& box, int32_t left, int32_t top, int32_t size, uint8_t colour) {
    // Each pixel is clipped on its own, so a block that straddles the edge of the box is drawn in
    // part.
    for (int32_t dy = 0; dy < size; ++dy) {
        for (int32_t dx = 0; dx < size; ++dx) PutPixel(graphics, box, left + dx, top + dy, colour);
    }
}

// Paints only the set dots and leaves the rest of each cell as it was, so text drawn over a line
// does not blank it. At size 2 the fourth character (i = 3) begins 3 * 8 * 2 = 48 pixels right of
// the first.
void DrawBitmapText(Graphics& graphics, const ClipBox& box, int32_t left, int32_t top, std::string_view text) {
    const int32_t size = graphics.textSize;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const BitmapGlyph& glyph = BitmapGlyphOf(static_cast<uint8_t>(text[i]));
        const int32_t cellLeft = left + static_cast<int32_t>(i) * BITMAP_GLYPH_SIZE * size;
        for (int32_t r = 0; r < BITMAP_GLYPH_SIZE; ++r) {
            for (int32_t c = 0; c < BITMAP_GLYPH_SIZE; ++c) {
                if ((glyph[static_cast<std::size_t>(r)] & (0x80 >> c)) == 0) continue;
                PutBlock(graphics, box, cellLeft + c * size, top + r * size, size, graphics.colour);
            }
        }
    }
}

// Draws each glyph as runs of joined points. The first point of a run only places the pen, and
// each later one draws a line from the point before it; a pen-up entry ends the run.
void DrawStrokeText(Graphics& graphics, const ClipBox& box, int32_t left, int32_t top, std::string_view text) {
    const double scale = StrokeScale(graphics.textSize);
    int32_t penUnits = 0;  // the left bearing of the current glyph, from the text's left edge
    for (char c : text) {
        const StrokeGlyph* g = StrokeGlyphOf(static_cast<uint8_t>(c));
        bool down = false;
        int32_t lastX = 0, lastY = 0;
        for (uint16_t p = 0; p < g->count; ++p) {
            const StrokePoint& point = TRIPLEX_POINTS[g->first + p];
            if (point.x == STROKE_PEN_UP) {
                down = false;
                continue;
            }
            // Position is scaled from the text's left edge, with the earlier advances still in
            // font units. Rounding each letter's start separately would let the error grow along
            // the text and drift from the measured width.
            const int32_t x = left + static_cast<int32_t>(std::lround((penUnits + point.x - g->left) * scale));
            const int32_t y = top + static_cast<int32_t>(std::lround((point.y - STROKE_CAP_TOP) * scale));
            // Letters use the solid pattern whatever line style is set; a centre line style would
            // otherwise break up their strokes.
            if (down) DrawLine(graphics, box, lastX, lastY, x, y, SOLID_PATTERN, graphics.colour);
            lastX = x;
            lastY = y;
            down = true;
        }
        penUnits += g->right - g->left;
    }
}

// Keeps the text beside its pixels, with its unclipped box in screen coordinates and inclusive
// edges. The corners are clamped because the offset plus the width can leave the 16-bit range. A
// text longer than GRAPHICS_TEXT_LENGTH is cut, but its box still spans the full width drawn.
void RememberText(Graphics& graphics, int32_t left, int32_t top, int16_t width, int16_t height, std::string_view text) {
    if (graphics.textCount >= GRAPHICS_TEXT_CAPACITY) return;  // a display of cells then shows the pixels only
    GraphicsTextItem& item = graphics.texts[static_cast<std::size_t>(graphics.textCount++)];
    item.left = static_cast<int16_t>(std::clamp<int32_t>(left, INT16_MIN, INT16_MAX));
    item.top = static_cast<int16_t>(std::clamp<int32_t>(top, INT16_MIN, INT16_MAX));
    item.right = static_cast<int16_t>(std::clamp<int32_t>(left + width - 1, INT16_MIN, INT16_MAX));
    item.bottom = static_cast<int16_t>(std::clamp<int32_t>(top + height - 1, INT16_MIN, INT16_MAX));
    item.colour = graphics.colour;
    item.font = graphics.font;
    item.horizontal = graphics.horizontal;
    item.text = std::string(text.substr(0, GRAPHICS_TEXT_LENGTH));
}

// Texts wholly inside a cleared box are gone from the picture.  What of a
// text runs past the screen's edge was never drawn, so only its part on the
// screen counts: a label that ends beyond the right edge goes with a clear
// of the whole screen.
void ForgetTextsInside(Graphics& graphics, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Packs the surviving items to the front in their old order. The write position never passes
    // the read position, so no item is overwritten before it has been looked at.
    int16_t kept = 0;
    for (int16_t i = 0; i < graphics.textCount; ++i) {
        const GraphicsTextItem& item = graphics.texts[static_cast<std::size_t>(i)];
        const int32_t shownLeft = std::max<int32_t>(item.left, 0);
        const int32_t shownTop = std::max<int32_t>(item.top, 0);
        const int32_t shownRight = std::min<int32_t>(item.right, graphics.width - 1);
        const int32_t shownBottom = std::min<int32_t>(item.bottom, graphics.height - 1);
        // On a 640 pixel wide screen a label from 600 to 700 counts as 600 to 639, so a clear of 0
        // to 639 removes it. A text that only partly overlaps the cleared box is kept whole.
        const bool inside = shownLeft >= left && shownRight <= right && shownTop >= top && shownBottom <= bottom;
        if (!inside) graphics.texts[static_cast<std::size_t>(kept++)] = item;
    }
    graphics.textCount = kept;
}

// Writes the framebuffer directly and takes no notice of the clip setting, so its own clamping to
// the screen is what keeps the indices in range. A box that is empty after clamping fills nothing.
void FillBox(Graphics& graphics, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t colour) {
    left = std::max<int32_t>(left, 0);
    top = std::max<int32_t>(top, 0);
    right = std::min<int32_t>(right, graphics.width - 1);
    bottom = std::min<int32_t>(bottom, graphics.height - 1);
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            graphics.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = colour;
        }
    }
}

int16_t TextWidth(const Graphics& graphics, std::string_view text) {
    return TextWidthIn(graphics.font, graphics.textSize, text);
}
int16_t TextHeight(const Graphics& graphics) { return TextHeightIn(graphics.font, graphics.textSize); }

// Only notes what detection will report. An open picture keeps its size until GraphicsInit runs
// again.
void DetectAdapter(Graphics& graphics, int16_t driver, int16_t mode) {
    graphics.detectedDriver = driver;
    graphics.detectedMode = mode;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up.

int16_t GraphicsRegisterFont(Graphics& graphics, GraphicsFontImage) {
    // The font is part of the program, so nothing is loaded and the call cannot fail; it does
    // replace an earlier error in the result with GRAPHICS_OK.
    graphics.result = GRAPHICS_OK;
    return TRIPLEX_FONT_NUMBER;
}

int16_t GraphicsRegisterDriver(Graphics& graphics, GraphicsDriverImage driver) {
    graphics.result = GRAPHICS_OK;
    return driver == GraphicsDriverImage::Hercules ? HERCULES_DRIVER_NUMBER : EGA_VGA_DRIVER_NUMBER;
}

// A negative stored driver means no adapter. Both output values are set in that case too, so the
// caller sees the negative number.
void GraphicsDetect(Graphics& graphics, int16_t& driver, int16_t& mode) {
    driver = graphics.detectedDriver;
    mode = graphics.detectedMode;
    graphics.result = driver < 0 ? GRAPHICS_NOT_DETECTED : GRAPHICS_OK;
}

// Must come before GraphicsInit to have an effect, and only counts when that is called with
// DRIVER_DETECT. An adapter without a row in the table leaves the earlier choice standing.
void GraphicsChooseAdapter(Graphics& graphics, GraphicsAdapter adapter) {
    for (const AdapterName& a : ADAPTERS) {
        if (a.adapter == adapter) DetectAdapter(graphics, a.driver, a.mode);
    }
}

// The match is exact, so "VGA" in capitals is not found. On failure the adapter is left as the
// caller had it.
bool GraphicsAdapterFromName(std::string_view name, GraphicsAdapter& adapter) {
    for (const AdapterName& a : ADAPTERS) {
        if (a.name == name) {
            adapter = a.adapter;
            return true;
        }
    }
    return false;
}

// The driver is both input and output: detection replaces it, and a refused driver or mode
// overwrites it with the error code. The refusals return before any picture state is touched, so a
// picture already open stays as it was. The last argument is ignored.
void GraphicsInit(Graphics& graphics, int16_t& driver, int16_t& mode, std::string_view) {
    if (driver == DRIVER_DETECT) GraphicsDetect(graphics, driver, mode);
    if (driver < 0) {
        graphics.result = GRAPHICS_NOT_DETECTED;
        return;
    }
    if (!IsKnownDriver(driver)) {
        graphics.result = GRAPHICS_INVALID_DRIVER;
        driver = GRAPHICS_INVALID_DRIVER;
        return;
    }
    const ModeSize* size = nullptr;
    for (const ModeSize& m : MODE_SIZES) {
        if (m.driver == driver && m.mode == mode) size = &m;
    }
    if (size == nullptr) {
        graphics.result = GRAPHICS_INVALID_MODE;
        driver = GRAPHICS_INVALID_MODE;
        return;
    }
    // From here on the start cannot fail. Drawing settings, texts, overlay and pixels go back to
    // their defaults, while the chosen adapter is kept and the generation counts on instead of
    // restarting, so a reader sees the new picture as a change.
    graphics.width = size->width;
    graphics.height = size->height;
    graphics.monochrome = size->monochrome;
    graphics.open = true;
    graphics.colour = 15;
    graphics.background = 0;
    graphics.lineStyle = GraphicsLineStyle::Solid;
    graphics.font = GraphicsFont::Default;
    graphics.textSize = 1;
    graphics.horizontal = GraphicsHorizontal::Left;
    graphics.vertical = GraphicsVertical::Top;
    graphics.viewLeft = 0;
    graphics.viewTop = 0;
    graphics.viewRight = static_cast<int16_t>(graphics.width - 1);
    graphics.viewBottom = static_cast<int16_t>(graphics.height - 1);
    graphics.clip = true;
    graphics.textCount = 0;
    graphics.overlayCount = 0;
    graphics.toScale = GraphicsToScale{};
    for (auto& row : graphics.pixels) row.fill(0);
    Touch(graphics);
    graphics.result = GRAPHICS_OK;
}

// Reading does not clear the result. Successful drawing and setting calls do not reset it either,
// so an error stays until a register call, detection or a new start writes the next result.
int16_t GraphicsResult(const Graphics& graphics) { return graphics.result; }

std::string GraphicsErrorText(int16_t code) {
    switch (code) {
        case GRAPHICS_OK: return "No error";
        case GRAPHICS_NOT_INITIALISED: return "Graphics not initialized";
        case GRAPHICS_NOT_DETECTED: return "Graphics hardware not detected";
        case GRAPHICS_INVALID_DRIVER: return "Invalid device driver file";
        case GRAPHICS_INVALID_MODE: return "Invalid graphics mode for selected driver";
        case GRAPHICS_ERROR: return "Graphics error";
        case GRAPHICS_IO_ERROR: return "Graphics I/O error";
        case GRAPHICS_INVALID_FONT: return "Invalid font file";
        case GRAPHICS_INVALID_FONT_NUMBER: return "Invalid font number";
        default: return "Graphics error (" + std::to_string(code) + ")";
    }
}

// A second close does nothing, not even advance the generation. The pixels stay in memory, but
// GraphicsPixel and GraphicsPicture stop showing them once the open flag is off.
void GraphicsClose(Graphics& graphics) {
    if (!graphics.open) return;
    graphics.open = false;
    graphics.textCount = 0;
    graphics.overlayCount = 0;
    graphics.toScale = GraphicsToScale{};
    Touch(graphics);
}

bool GraphicsIsOpen(const Graphics& graphics) { return graphics.open; }

// ---------------------------------------------------------------------------
// Drawing.

int16_t GraphicsMaxX(const Graphics& graphics) {
    return graphics.open ? static_cast<int16_t>(graphics.width - 1) : int16_t{0};
}
int16_t GraphicsMaxY(const Graphics& graphics) {
    return graphics.open ? static_cast<int16_t>(graphics.height - 1) : int16_t{0};
}

// Takes absolute screen coordinates, not ones relative to the current viewport. The edges are
// inclusive: at a width of 640, right may be 639 but not 640. A refused rectangle leaves the old
// viewport in force.
void GraphicsSetViewport(Graphics& graphics, int16_t left, int16_t top, int16_t right, int16_t bottom, bool clip) {
    if (!graphics.open) {
        graphics.result = GRAPHICS_NOT_INITIALISED;
        return;
    }
    if (left < 0 || top < 0 || right >= graphics.width || bottom >= graphics.height || left > right || top > bottom) {
        graphics.result = GRAPHICS_ERROR;
        return;
    }
    graphics.viewLeft = left;
    graphics.viewTop = top;
    graphics.viewRight = right;
    graphics.viewBottom = bottom;
    graphics.clip = clip;
}

// Clears the viewport's rectangle whether or not clipping is on, and drops the records of what
// vanished with it, so that a display working from the texts does not show them again.
void GraphicsClearViewport(Graphics& graphics) {
    if (!graphics.open) return;
    FillBox(graphics, graphics.viewLeft, graphics.viewTop, graphics.viewRight, graphics.viewBottom,
            graphics.background);
    ForgetTextsInside(graphics, graphics.viewLeft, graphics.viewTop, graphics.viewRight, graphics.viewBottom);
    const GraphicsToScale& scaled = graphics.toScale;
    // The to-scale area is dropped only when it lies wholly inside the viewport; one that is
    // cleared in part stays.
    if (scaled.left >= graphics.viewLeft && scaled.right <= graphics.viewRight && scaled.top >= graphics.viewTop &&
        scaled.bottom <= graphics.viewBottom) {
        graphics.toScale = GraphicsToScale{};
    }
    Touch(graphics);
}

// Keeps the low four bits, so 17 becomes 1.
void GraphicsSetColour(Graphics& graphics, uint8_t colour) { graphics.colour = colour & 0x0F; }
// Changes no pixel by itself; the value is used by the next GraphicsClearViewport.
void GraphicsSetBackground(Graphics& graphics, uint8_t colour) { graphics.background = colour & 0x0F; }

// Only the normal thickness can be drawn. Any other sets the error and leaves the old style in
// place.
void GraphicsSetLineStyle(Graphics& graphics, GraphicsLineStyle style, int16_t thickness) {
    if (thickness != GRAPHICS_NORMAL_WIDTH) {
        graphics.result = GRAPHICS_ERROR;
        return;
    }
    graphics.lineStyle = style;
}

// Coordinates are relative to the viewport's corner, even with clipping off. The sums are made in
// int, so a far-off end point does not wrap before it is clipped.
void GraphicsLine(Graphics& graphics, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!graphics.open) return;
    DrawLine(graphics, CurrentClip(graphics), graphics.viewLeft + x1, graphics.viewTop + y1, graphics.viewLeft + x2,
             graphics.viewTop + y2, CurrentPattern(graphics), graphics.colour);
    Touch(graphics);
}

void GraphicsRectangle(Graphics& graphics, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!graphics.open) return;
    const ClipBox box = CurrentClip(graphics);
    const uint16_t pattern = CurrentPattern(graphics);
    const int32_t l = graphics.viewLeft + left, t = graphics.viewTop + top, r = graphics.viewLeft + right,
                  b = graphics.viewTop + bottom;
    // Goes round the corners in order, each side starting where the last one ended. The pattern
    // starts afresh on each side, and as both patterns begin with a drawn pixel, no corner falls
    // into a gap.
    DrawLine(graphics, box, l, t, r, t, pattern, graphics.colour);
    DrawLine(graphics, box, r, t, r, b, pattern, graphics.colour);
    DrawLine(graphics, box, r, b, l, b, pattern, graphics.colour);
    DrawLine(graphics, box, l, b, l, t, pattern, graphics.colour);
    Touch(graphics);
}

// Font and size are set together or not at all: a size outside the range leaves both unchanged.
void GraphicsSetTextStyle(Graphics& graphics, GraphicsFont font, int16_t size) {
    if (size < 1 || size > MAX_TEXT_SIZE) {
        graphics.result = GRAPHICS_ERROR;
        return;
    }
    graphics.font = font;
    graphics.textSize = size;
}

void GraphicsSetTextJustify(Graphics& graphics, GraphicsHorizontal horizontal, GraphicsVertical vertical) {
    graphics.horizontal = horizontal;
    graphics.vertical = vertical;
}

void GraphicsText(Graphics& graphics, int16_t x, int16_t y, std::string_view text) {
    if (!graphics.open || text.empty()) return;
    const int16_t width = TextWidth(graphics, text);
    const int16_t height = TextHeight(graphics);
    int32_t left = graphics.viewLeft + x;
    int32_t top = graphics.viewTop + y;
    // Moves the start so that x is the middle or the last column of the text. For a width of 80
    // and x = 100, centring starts at 60, and right justification starts at 21, which puts the
    // last column, 21 + 79, on 100.
    if (graphics.horizontal == GraphicsHorizontal::Centre) left -= width / 2;
    if (graphics.horizontal == GraphicsHorizontal::Right) left -= width - 1;
    if (graphics.vertical == GraphicsVertical::Centre) top -= height / 2;
    if (graphics.vertical == GraphicsVertical::Bottom) top -= height - 1;
    const ClipBox box = CurrentClip(graphics);
    if (graphics.font == GraphicsFont::Default) {
        DrawBitmapText(graphics, box, left, top, text);
    } else {
        DrawStrokeText(graphics, box, left, top, text);
    }
    RememberText(graphics, left, top, width, height, text);
    Touch(graphics);
}

// ---------------------------------------------------------------------------
// Reading back.

uint8_t GraphicsPixel(const Graphics& graphics, int16_t x, int16_t y) {
    // Uses absolute screen coordinates, unlike the drawing calls. Outside the picture or with none
    // open the answer is 0, which cannot be told from a pixel of colour 0.
    if (!graphics.open || x < 0 || y < 0 || x >= graphics.width || y >= graphics.height) return 0;
    return graphics.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

// Saves the pixel it covers so that GraphicsClearOverlay can put it back. Once the list is full,
// further pixels are not drawn at all, because they could not be undone. Viewport and clipping
// play no part.
void GraphicsSetOverlayPixel(Graphics& graphics, int16_t x, int16_t y, uint8_t colour) {
    if (!graphics.open || x < 0 || y < 0 || x >= graphics.width || y >= graphics.height) return;
    if (graphics.overlayCount >= GRAPHICS_OVERLAY_CAPACITY) return;
    uint8_t& pixel = graphics.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    graphics.overlay[static_cast<std::size_t>(graphics.overlayCount++)] = GraphicsOverlayPixel{x, y, pixel};
    pixel = static_cast<uint8_t>(colour & 15);
    Touch(graphics);
}

// Last drawn first, so a pixel drawn over twice gets its first cover back.
void GraphicsClearOverlay(Graphics& graphics) {
    if (graphics.overlayCount == 0) return;
    // If a pixel of colour 3 is covered with 15 and then 7, the list holds 3 and 15; going
    // backwards restores 15 and then 3. Going forwards would leave 15 behind.
    for (int16_t i = graphics.overlayCount; i-- > 0;) {
        const GraphicsOverlayPixel& pixel = graphics.overlay[static_cast<std::size_t>(i)];
        graphics.pixels[static_cast<std::size_t>(pixel.y)][static_cast<std::size_t>(pixel.x)] = pixel.beneath;
    }
    graphics.overlayCount = 0;
    Touch(graphics);
}

// Records an area in absolute coordinates, cut to the screen, without drawing anything: on a 640
// pixel wide screen a right edge of 700 becomes 639.
void GraphicsSetToScale(Graphics& graphics, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!graphics.open) return;
    graphics.toScale = GraphicsToScale{true, std::max<int16_t>(left, 0), std::max<int16_t>(top, 0),
                                       std::min<int16_t>(right, static_cast<int16_t>(graphics.width - 1)),
                                       std::min<int16_t>(bottom, static_cast<int16_t>(graphics.height - 1))};
    Touch(graphics);
}

void GraphicsRestore(Graphics& graphics, const Graphics& saved) {
    if (!graphics.open || !saved.open || graphics.width != saved.width || graphics.height != saved.height) return;
    // The copy brings the saved generation with it, which may be a number a reader has already
    // seen. Keeping the live one and counting on avoids that: with 50 live and 42 saved, the
    // restored picture gets 51.
    const uint32_t generation = graphics.generation;
    graphics = saved;
    graphics.generation = generation;
    Touch(graphics);
}

// The view points into the Graphics record and copies neither pixels nor texts, so it must not
// outlive the record, and later drawing shows through it while its counts stay as they were. With
// no picture open only the generation is filled in.
GraphicsPictureView GraphicsPicture(const Graphics& graphics) {
    GraphicsPictureView view;
    view.generation = graphics.generation;
    if (!graphics.open) return view;
    view.width = graphics.width;
    view.height = graphics.height;
    view.monochrome = graphics.monochrome;
    view.pixels = &graphics.pixels;
    view.texts = &graphics.texts;
    view.textCount = graphics.textCount;
    view.overlay = &graphics.overlay;
    view.overlayCount = graphics.overlayCount;
    view.viewLeft = graphics.viewLeft;
    view.viewTop = graphics.viewTop;
    view.viewRight = graphics.viewRight;
    view.viewBottom = graphics.viewBottom;
    view.toScale = graphics.toScale;
    return view;
}

// Turns a stored colour into the one to display. In a monochrome mode each colour but 0 shows as
// 15, while the framebuffer keeps the original number.
uint8_t GraphicsShownColour(const Graphics& graphics, uint8_t colour) {
    if (graphics.monochrome) return colour == 0 ? 0 : 15;
    return colour & 0x0F;
}
