// The part of a picture drawn to scale (GraphicsSetToScale: a chart of
// circles) in character cells: laid out at one scale across and down, so
// that with the cells' own aspect taken into account its circles stay
// circles, and drawn whole, every colour as braille dots (or ASCII
// characters), the grid's grey and the overlay's marks included.  For the
// cell rendering (picture_cells.cpp) only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/picture.h"
#include "platform/graphics/graphics.h"

struct ToScaleLayout {
    bool shown = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // the part in pixels, edges included
    int firstColumn = 0, firstRow = 0;             // its cells
    int columns = 0, rows = 0;
};

// The cells that the part takes within the columns and rows it may use (the
// frame's inside), centred where its middle falls (centreColumn,
// centreRow); cellAspect is a cell's height over its width.
ToScaleLayout LayOutToScale(const GraphicsPictureView& picture, int firstColumn, int lastColumn, int firstRow,
                            int lastRow, int centreColumn, int centreRow, double cellAspect);

bool InToScale(const ToScaleLayout& layout, int x, int y);
int ColumnInToScale(const ToScaleLayout& layout, int x);
int RowInToScale(const ToScaleLayout& layout, int y);

// Draws every pixel of the part as shown (the overlay's with it), but for
// the texts' (textPixels), into its cells, and marks them in curveCells.
void DrawToScale(const GraphicsPictureView& shown, const ToScaleLayout& layout, const std::vector<bool>& textPixels,
                 CellCharacters characters, CellPicture& cells, std::vector<bool>& curveCells);

// Where a text inside the part stands, by its justification: the first
// column of `length` cells and the row of its middle.
void PlaceInToScale(const ToScaleLayout& layout, const GraphicsTextItem& item, int length, int& column, int& row);
