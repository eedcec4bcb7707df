// The graphics picture made fit for a terminal: scaled to the window as an
// image (for the kitty and sixel protocols), or drawn in character cells,
// and the kitty and sixel encodings of a scaled picture.  Pure work on the
// picture; the terminal back end (terminal_picture.cpp) sends the results.
//
// Where several colours meet in a pixel or cell of a smaller picture, the
// one that shows is the highest ranked (ColourRank, picture_pixels.h): the
// traces over the labels' white, white over the grid's greys, black never.
// The level curve is drawn last and lies on top, so its yellow ranks
// highest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

// The picture in colour indexes (as shown: monochrome applied), row by row.
struct ScaledPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Scales the picture to fit maxWidth x maxHeight with its aspect kept: the
// largest whole enlargement that fits, so each pixel becomes a square block,
// or, where even the picture's own size does not fit, a reduction in which
// each pixel shows the highest-ranked colour of the pixels it covers, so a
// line one pixel wide never drops out.  Nothing fits in a space smaller than
// 1 x 1 pixel: the result is then empty.
void ScalePicture(const GraphicsPictureView& picture, int maxWidth, int maxHeight, ScaledPicture& scaled);

// As ScalePicture, but a reduction keeps the labels legible: the texts of
// the 8 x 8 font are left out of it and drawn again at their own size where
// their justification puts them in the reduced picture, which stands in the
// middle of a canvas as wide as maxWidth, so that they have room beside it.
void ScalePictureKeepingLabels(const GraphicsPictureView& picture, int maxWidth, int maxHeight, ScaledPicture& scaled);

// The picture in character cells, laid out for reading rather than scaled:
// while a viewport smaller than the screen is in force (the plot's frame),
// the texts above it get the top rows, those below it the bottom rows, one
// row for each distinct height, and the frame the rows between.  The frame
// and the grid lines found in it (straight lines of the grid's grey across
// at least half of it) are drawn as lines of characters, the grid dim
// (colour 8); a vertical grid line closer than two cells to another is left
// out, the lines of wider spacing (decades: the widest gap beside them is
// three times the other) first and then, one at a time, the one farthest
// from any kept line.  The curves (every other colour drawn in the frame)
// go over the grid: in Unicode each cell holds 2 x 4 dots of a braille
// character in the highest-ranked colour among its dots, and only that
// colour's dots are set; in ASCII each cell shows the curve of the
// highest-ranked colour with a character of its own.  The texts stand as
// text over everything, each code as its character in code page 437 (the
// character set of the texts and of the graphics font): a text beside the
// frame on the row of its own height within the frame, a text that would
// land on another on the nearest free row, below first.  A cell without
// anything has the character 0.
//
// The overlay (the plot's cursor, its mark, the edges of a band) is left out
// of all that: the grid, the curves and the texts are found in the picture
// beneath it, so that moving a mark changes no cell but those of its own
// columns.  A vertical line of the overlay inside the frame (a column of
// one overlay colour down most of the frame's inside, a dotted one down a
// third of it or more; a line two pixels wide is one) stands in the cell
// column of its first pixel, in its colour, on every row between the frame's
// top and bottom rows: solid "┃" ("|"), "╋" ("+") where a curve crosses
// it; dotted "┊" ("!").  Where its pixels reach the frame's top or bottom
// edge they mark it with "▼" ("v") or "▲" ("^").
enum class CellCharacters : uint8_t {
    Unicode,  // braille curves, box-drawing frame and grid
    Ascii,    // for a locale without UTF-8: ASCII only, "+-" for the plus-minus sign, "d" for the small delta
};
struct PictureCell {
    char32_t ch = 0;
    uint8_t colour = 0;
};
struct CellPicture {
    int columnCount = 0;
    int rowCount = 0;
    std::vector<PictureCell> cells;  // row by row
    // The rendering's work: which pixels of the picture a text covers, so
    // that the dots leave them out; while an overlay is shown, the picture
    // beneath it and each pixel's overlay colour (0: none).  Kept with the
    // cells so that a picture drawn again reuses them.
    std::vector<bool> textPixels;
    std::vector<std::array<std::array<uint8_t, GRAPHICS_MAX_WIDTH>, GRAPHICS_MAX_HEIGHT>> beneath;
    std::vector<uint8_t> overlaid;
};
//
// A part drawn to scale (GraphicsSetToScale) is laid out in cells of its
// own inside the frame, at one scale across and down for cells
// cellAspect times as high as they are wide, and drawn whole: every colour
// as dots, the grid's grey and the overlay's marks included ("." for the
// grey and "@" for the cursor in ASCII); the texts inside it stand where
// that scale puts them.
void RenderCells(const GraphicsPictureView& picture, int columnCount, int rowCount, CellCharacters characters,
                 CellPicture& cells, double cellAspect = 2.0);

// A PNG (indexed, in the 16 colours) of a scaled picture.
bool EncodePicturePng(const ScaledPicture& scaled, std::vector<uint8_t>& png);

// The kitty graphics commands that send a PNG as image `id` and place it at
// the cursor without moving the cursor, with the terminal's answers
// suppressed; and the command that deletes every image shown.
// The image's top left corner lies offsetX, offsetY pixels into the cell of
// the cursor.
std::string KittyShowImage(const std::vector<uint8_t>& png, int id, int offsetX = 0, int offsetY = 0);
std::string KittyDeleteImage(int id);
constexpr const char KITTY_DELETE_ALL[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

// The largest sixel image for a window of rowCount rows and pixelWidth x
// pixelHeight pixels: it stops short of the last row, since the terminal
// moves the cursor below a sixel image and on the last row that would
// scroll the screen; its height is whole bands of six pixel rows, as sixels
// are drawn; and it is no larger than the terminal draws: limitWidth x
// limitHeight as it told, or, where it told nothing, xterm's default
// (1000 x 1000).
void SixelBounds(int rowCount, int pixelWidth, int pixelHeight, int limitWidth, int limitHeight, int& maxWidth,
                 int& maxHeight);

// Where a picture of width x height pixels stands centred in an area of
// areaWidth x areaHeight pixels at the window's top left, in cells of
// cellWidth x cellHeight pixels: the cell (column and row, from 0) of its
// top left corner and how far into that cell it begins.
struct PicturePlace {
    int column = 0;
    int row = 0;
    int offsetX = 0;
    int offsetY = 0;
};
PicturePlace CentrePicture(int width, int height, int areaWidth, int areaHeight, int cellWidth, int cellHeight);

// A sixel image of a scaled picture (libsixel).
bool EncodeSixel(const ScaledPicture& scaled, std::string& sixel);
