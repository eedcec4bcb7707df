// The graphics library as the plot sees it: display drivers and a stroked
// font registered from the program image, adapter detection, the start and
// close of graphics mode, a result code of the last operation with a text
// for each code, and the drawing operations of the plot (viewport with
// clipping, colours, solid and dash-dot lines, rectangles, bitmap and
// stroked text with justification).
//
// Everything is drawn into a framebuffer of the adapter's size that holds
// one of the 16 EGA colours per pixel.  The library draws only; showing the
// framebuffer is the terminal back end's work (it reads the picture through
// GraphicsPicture below and notices changes by its generation), and
// GraphicsEncodePng encodes it as a PNG.
//
// The state of the display (result code, open or closed, current colour,
// viewport, the framebuffer...) is a Graphics record that its owner hands to
// every operation: the shell's for the interactive program, which the plot
// draws into and the terminal shows; the batch plot's own for a PNG.
//
// Coordinates are 16-bit pixels; x grows to the right and y downwards.  The
// drawing operations take coordinates relative to the current viewport's top
// left corner; GraphicsPixel and GraphicsPicture use screen coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Result codes.  0 is success; failures are negative.
constexpr int16_t GRAPHICS_OK = 0;
constexpr int16_t GRAPHICS_NOT_INITIALISED = -1;
constexpr int16_t GRAPHICS_NOT_DETECTED = -2;
constexpr int16_t GRAPHICS_INVALID_DRIVER = -4;
constexpr int16_t GRAPHICS_INVALID_MODE = -10;
constexpr int16_t GRAPHICS_ERROR = -11;  // a parameter out of range
constexpr int16_t GRAPHICS_IO_ERROR = -12;
constexpr int16_t GRAPHICS_INVALID_FONT = -13;
constexpr int16_t GRAPHICS_INVALID_FONT_NUMBER = -14;

// Driver codes as detection reports them.  A negative driver code means that
// nothing usable was found (or, after GraphicsInit, that the start failed).
constexpr int16_t DRIVER_DETECT = 0;
constexpr int16_t DRIVER_CGA = 1;
constexpr int16_t DRIVER_MCGA = 2;
constexpr int16_t DRIVER_EGA = 3;
constexpr int16_t DRIVER_EGA64 = 4;
constexpr int16_t DRIVER_EGA_MONO = 5;
constexpr int16_t DRIVER_IBM8514 = 6;
constexpr int16_t DRIVER_HERCULES_MONO = 7;
constexpr int16_t DRIVER_ATT400 = 8;
constexpr int16_t DRIVER_VGA = 9;
constexpr int16_t DRIVER_PC3270 = 10;

// Mode codes.
constexpr int16_t MODE_CGA_HIGH = 4;       // 640 x 200, two colours
constexpr int16_t MODE_EGA_LOW = 0;        // 640 x 200
constexpr int16_t MODE_EGA_HIGH = 1;       // 640 x 350
constexpr int16_t MODE_VGA_LOW = 0;        // 640 x 200
constexpr int16_t MODE_VGA_MED = 1;        // 640 x 350
constexpr int16_t MODE_VGA_HIGH = 2;       // 640 x 480
constexpr int16_t MODE_HERCULES_HIGH = 0;  // 720 x 348

// The largest screen any mode has; the framebuffer is this big.
constexpr int16_t GRAPHICS_MAX_WIDTH = 720;
constexpr int16_t GRAPHICS_MAX_HEIGHT = 480;

// The 16 colours, as 0xRRGGBB.
constexpr std::array<uint32_t, 16> GRAPHICS_PALETTE = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Solid, or the centre line: a long dash, a gap, a dot and a gap, repeated
// every 16 pixels along the line's longer axis from its first end.
enum class GraphicsLineStyle : uint8_t { Solid, Centre };
constexpr int16_t GRAPHICS_NORMAL_WIDTH = 1;

// Text.  Default is the 8 x 8 bitmap font (size n draws each dot n x n);
// Triplex the stroked font, whose capitals stand 15 pixels at size 2.  Text
// is written horizontally.
enum class GraphicsFont : uint8_t { Default, Triplex };
enum class GraphicsHorizontal : uint8_t { Left, Centre, Right };
enum class GraphicsVertical : uint8_t { Bottom, Centre, Top };

// A text written on the picture, kept so that a display made of character
// cells can show it as text at its place.  The box is in screen pixels.
constexpr int16_t GRAPHICS_TEXT_CAPACITY = 64;
// Longer than a row of the screen: a text that reaches beyond the picture
// on both sides (a readout for a terminal wider than 80 columns) is kept
// whole for a display of cells, which may have the room.
constexpr int16_t GRAPHICS_TEXT_LENGTH = 160;
struct GraphicsTextItem {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;   // included
    int16_t bottom = 0;  // included
    uint8_t colour = 0;
    GraphicsFont font = GraphicsFont::Default;
    GraphicsHorizontal horizontal = GraphicsHorizontal::Left;  // the justification it was written with
    std::string text;
};

// A part of the picture drawn to scale both ways (a chart of circles), in
// screen coordinates, corners included (GraphicsSetToScale below).
struct GraphicsToScale {
    bool shown = false;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};

// A pixel of an overlay (below): where it is, and the colour it covers,
// which may be an earlier overlay pixel's.
constexpr int16_t GRAPHICS_OVERLAY_CAPACITY = 4096;
struct GraphicsOverlayPixel {
    int16_t x = 0;
    int16_t y = 0;
    uint8_t beneath = 0;
};

// The display: the adapter detection reports, whether graphics mode is open,
// the framebuffer and what was drawn on it, and the drawing state.  Large
// (the framebuffer is 720 x 480), so its owner keeps it off the stack.
struct Graphics {
    int16_t result = GRAPHICS_OK;
    bool open = false;
    int16_t detectedDriver = DRIVER_VGA;
    int16_t detectedMode = MODE_VGA_HIGH;

    int16_t width = 0;
    int16_t height = 0;
    bool monochrome = false;
    std::array<std::array<uint8_t, GRAPHICS_MAX_WIDTH>, GRAPHICS_MAX_HEIGHT> pixels{};
    uint32_t generation = 0;  // changes whenever anything is drawn or graphics start

    int16_t viewLeft = 0;
    int16_t viewTop = 0;
    int16_t viewRight = 0;
    int16_t viewBottom = 0;
    bool clip = true;
    uint8_t colour = 15;
    uint8_t background = 0;
    GraphicsLineStyle lineStyle = GraphicsLineStyle::Solid;
    GraphicsFont font = GraphicsFont::Default;
    int16_t textSize = 1;
    GraphicsHorizontal horizontal = GraphicsHorizontal::Left;
    GraphicsVertical vertical = GraphicsVertical::Top;

    std::array<GraphicsTextItem, GRAPHICS_TEXT_CAPACITY> texts{};
    int16_t textCount = 0;

    std::array<GraphicsOverlayPixel, GRAPHICS_OVERLAY_CAPACITY> overlay{};
    int16_t overlayCount = 0;

    GraphicsToScale toScale;
};

// What can be registered from memory.
enum class GraphicsFontImage : uint8_t { Triplex };
enum class GraphicsDriverImage : uint8_t { EgaVga, Hercules };

// The adapters a user can make detection report (the --adapter option).
enum class GraphicsAdapter : uint8_t { Vga, Vga350, Ega, Hercules, Cga };

// ---------------------------------------------------------------------------
// Start-up.

// Registration: the font or driver number (0 or above), or a negative result
// code.  Registering the same image again is accepted.
int16_t GraphicsRegisterFont(Graphics& graphics, GraphicsFontImage font);
int16_t GraphicsRegisterDriver(Graphics& graphics, GraphicsDriverImage driver);

// The fitted adapter and its best mode; driver negative when none is usable.
// Detection finds VGA in 640 x 480 unless an adapter was chosen below.
void GraphicsDetect(Graphics& graphics, int16_t& driver, int16_t& mode);

// Makes detection report this adapter from now on.
void GraphicsChooseAdapter(Graphics& graphics, GraphicsAdapter adapter);
// "vga", "vga350", "ega", "hercules" or "cga"; false for any other name.
bool GraphicsAdapterFromName(std::string_view name, GraphicsAdapter& adapter);

// Starts graphics mode: the screen black, the viewport the whole screen with
// clipping, colour 15, background 0, solid lines, the bitmap font at size 1
// justified left and top.  driver comes back negative on failure, and the
// result code says why.  searchPath is where driver files would be looked
// for; with every driver registered from memory it is empty.
void GraphicsInit(Graphics& graphics, int16_t& driver, int16_t& mode, std::string_view searchPath);

// The result of the last operation that gave one (every start-up operation
// does; a drawing operation only when it refuses).  Reading it changes
// nothing.
int16_t GraphicsResult(const Graphics& graphics);
std::string GraphicsErrorText(int16_t code);

void GraphicsClose(Graphics& graphics);  // harmless when graphics mode is not open
bool GraphicsIsOpen(const Graphics& graphics);

// ---------------------------------------------------------------------------
// Drawing.  Every operation below does nothing while graphics mode is closed.

int16_t GraphicsMaxX(const Graphics& graphics);  // largest x of the screen (639 on VGA), 0 when closed
int16_t GraphicsMaxY(const Graphics& graphics);

// The viewport in screen coordinates, corners included.  With clipping on,
// nothing is drawn outside it; with clipping off, only the screen's edges
// clip.  An impossible viewport is refused and the result code says so.
void GraphicsSetViewport(Graphics& graphics, int16_t left, int16_t top, int16_t right, int16_t bottom, bool clip);
void GraphicsClearViewport(Graphics& graphics);  // fills the viewport with the background colour

void GraphicsSetColour(Graphics& graphics, uint8_t colour);      // 0..15
void GraphicsSetBackground(Graphics& graphics, uint8_t colour);  // 0..15; used by the clearing operations

// Only the normal thickness exists; another one is refused.
void GraphicsSetLineStyle(Graphics& graphics, GraphicsLineStyle style, int16_t thickness);

void GraphicsLine(Graphics& graphics, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GraphicsRectangle(Graphics& graphics, int16_t left, int16_t top, int16_t right, int16_t bottom);

void GraphicsSetTextStyle(Graphics& graphics, GraphicsFont font, int16_t size);  // size 1..10
// The reference point (x, y) given to GraphicsText is, horizontally, the
// box's first column (Left), the column width / 2 into it (Centre) or its
// last column (Right); vertically its first row (Top), the row height / 2
// into it (Centre) or its last row (Bottom).  The box of a text is
// as wide as the text is in the current style and its capitals' height
// tall; a stroked font's descenders hang below it.
void GraphicsSetTextJustify(Graphics& graphics, GraphicsHorizontal horizontal, GraphicsVertical vertical);
void GraphicsText(Graphics& graphics, int16_t x, int16_t y, std::string_view text);

// ---------------------------------------------------------------------------
// Marks a part of the picture (screen coordinates, corners included) as
// drawn to scale both ways: a display that cannot show the pixels as they
// are (one of character cells) shows that part at one scale across and
// down, so that its circles stay circles, and shows all of it, grey lines
// too, rather than looking for a grid in it.  The mark goes with
// GraphicsInit, GraphicsClose and a clearing of a viewport that holds it.
void GraphicsSetToScale(Graphics& graphics, int16_t left, int16_t top, int16_t right, int16_t bottom);

// Puts back a picture taken before (a copy of the record): its pixels, its
// texts, its overlay, its viewport and its drawing state, as a new
// generation, so that a display shows it again.  Both must be open at the
// same size.
void GraphicsRestore(Graphics& graphics, const Graphics& saved);

// ---------------------------------------------------------------------------
// Reading the picture back: for tests, the terminal back end and the PNG.

// The colour drawn at a screen pixel; 0 outside the screen or when closed.
uint8_t GraphicsPixel(const Graphics& graphics, int16_t x, int16_t y);

// The overlay: marks shown over the picture for a while (the plot's cursor,
// its mark, the edges of a band).  Each pixel keeps the colour it covers, so
// that taking the overlay away puts the picture back exactly as drawn, and a
// display of cells can read the picture beneath it and show the marks its
// own way.  Screen coordinates, clipped to the screen only; a pixel beyond
// GRAPHICS_OVERLAY_CAPACITY is not drawn.  The overlay's owner takes it away
// before anything is drawn beneath it.
void GraphicsSetOverlayPixel(Graphics& graphics, int16_t x, int16_t y, uint8_t colour);
void GraphicsClearOverlay(Graphics& graphics);

struct GraphicsPictureView {
    int16_t width = 0;
    int16_t height = 0;
    bool monochrome = false;  // Hercules: every colour but 0 shows as one foreground
    uint32_t generation = 0;  // changes whenever anything is drawn or graphics start
    const std::array<std::array<uint8_t, GRAPHICS_MAX_WIDTH>, GRAPHICS_MAX_HEIGHT>* pixels = nullptr;
    const std::array<GraphicsTextItem, GRAPHICS_TEXT_CAPACITY>* texts = nullptr;
    int16_t textCount = 0;
    // The overlay's pixels, in the order drawn: pixels holds them as shown.
    const std::array<GraphicsOverlayPixel, GRAPHICS_OVERLAY_CAPACITY>* overlay = nullptr;
    int16_t overlayCount = 0;
    // The viewport in force, in screen coordinates, corners included: a
    // display of cells lays out the lines drawn in it apart from the texts
    // around it.
    int16_t viewLeft = 0;
    int16_t viewTop = 0;
    int16_t viewRight = 0;
    int16_t viewBottom = 0;
    GraphicsToScale toScale;  // the part drawn to scale, if any
};
GraphicsPictureView GraphicsPicture(const Graphics& graphics);

// The colour a pixel of colour c shows in: c itself, or on a monochrome
// adapter 15 for every colour but 0.
uint8_t GraphicsShownColour(const Graphics& graphics, uint8_t colour);

// What encoding a picture as PNG came to.
enum class PngOutcome : uint8_t {
    Encoded,        // the bytes hold the file
    NothingDrawn,   // graphics are closed: there is no picture
    CouldNotStart,  // the encoder could not even begin (or the image is empty)
    EncoderFailed,  // the encoder began and failed
};

// The words a message gives a failed outcome ("nothing is drawn", ...); ""
// for Encoded.
const char* PngOutcomeText(PngOutcome outcome);

// The picture as PNG, in the 16 colours as shown, into the caller's `png`.
PngOutcome GraphicsEncodePng(const Graphics& graphics, std::vector<uint8_t>& png);

// Any width x height image of colour indexes 0..15 (rows `stride` bytes
// apart) as a PNG of 4 bits a pixel with the 16 colours as its palette, each
// index first mapped through `shown`.  compressionLevel 0..9, or -1 for
// zlib's default.  bytes holds the file when the outcome is Encoded, which
// is never NothingDrawn here.  Shared by the PNG file and the terminal's
// kitty pictures.
PngOutcome GraphicsEncodeIndexedPng(const uint8_t* pixels, int width, int height, std::size_t stride,
                                    const std::array<uint8_t, 16>& shown, int compressionLevel,
                                    std::vector<uint8_t>& bytes);
