// The marks are drawn on the overlay, which keeps every pixel it covers, so
// moving one puts the picture back pixel for pixel whatever lay there
// (traces, reference, grid, labels).  They are drawn anew whole on every
// change: a few thousand pixels, and no mark ever uncovers another.
#include "output/plot_cursor.h"

#include <algorithm>

namespace {

constexpr uint8_t COLOUR_FOOTER = 14;
// The file line's place below the plot area, and its height in the 8 x 8 font.
constexpr int16_t FOOTER_OFFSET = 18;
constexpr int16_t FOOTER_HEIGHT = 8;

// A crossing's box reaches this far above and below the trace, and this far
// beside the line's two columns; the line itself stops inside it, so that
// the trace shows there in its own colour.
constexpr int16_t BOX_REACH = 3;
constexpr int16_t BOX_SIDE = 2;
// An edge's ticks: a triangle on each of the frame's horizontal edges,
// pointing into the plot, this wide either side of the line at the frame and
// one pixel narrower each row inwards, so that they show beside a cursor
// standing on the edge's line; the line two pixels on, two off.
constexpr int16_t TICK_REACH = 4;
constexpr int16_t DOT_LENGTH = 2;

// Right and bottom are inclusive, so the area covers width + 1 columns and height + 1 rows; the
// cursor's loops run to the bottom row for the same reason.
void SetPlotViewport(Graphics& graphics, const PlotArea& area) {
    GraphicsSetViewport(graphics, area.left, area.top, static_cast<int16_t>(area.left + area.width),
                        static_cast<int16_t>(area.top + area.height), true);
}

// A pixel at plot-area (x, y), kept within the box (0, 0) to (right, bottom).
struct Canvas {
    Graphics& graphics;
    PlotArea area;
    uint8_t colour;
    void Put(int x, int y, int left, int top, int right, int bottom) const {
        if (x < left || x > right || y < top || y > bottom) return;
        GraphicsSetOverlayPixel(graphics, static_cast<int16_t>(area.left + x), static_cast<int16_t>(area.top + y),
                                colour);
    }
    // Inside the frame: its edges stay as they are.
    void PutInside(int x, int y) const { Put(x, y, 1, 1, area.width - 1, area.height - 1); }
};

bool InsideBox(const PlotLine& line, int y) {
    for (int16_t i = 0; i < line.crossingCount; ++i) {
        const int crossing = line.crossings[static_cast<std::size_t>(i)];
        if (y > crossing - BOX_REACH && y < crossing + BOX_REACH) return true;
    }
    return false;
}

void DrawLine(const Canvas& canvas, const PlotLine& line) {
    if (!line.shown) return;
    const int first = std::clamp<int>(line.x, 1, std::max(1, canvas.area.width - 2));
    for (int y = 1; y < canvas.area.height; ++y) {
        if (InsideBox(line, y)) continue;
        canvas.PutInside(first, y);
        canvas.PutInside(first + 1, y);
    }
    for (int16_t i = 0; i < line.crossingCount; ++i) {
        const int y = line.crossings[static_cast<std::size_t>(i)];
        const int left = first - BOX_SIDE, right = first + 1 + BOX_SIDE;
        for (int x = left; x <= right; ++x) {
            canvas.PutInside(x, y - BOX_REACH);
            canvas.PutInside(x, y + BOX_REACH);
        }
        for (int dy = -BOX_REACH; dy <= BOX_REACH; ++dy) {
            canvas.PutInside(left, y + dy);
            canvas.PutInside(right, y + dy);
        }
    }
}

void DrawEdge(const Canvas& canvas, const PlotEdge& edge) {
    if (!edge.shown) return;
    const int width = canvas.area.width, height = canvas.area.height;
    const int x = std::clamp<int>(edge.x, 1, std::max(1, width - 1));
    for (int y = 1; y < height; ++y) {
        if ((y - 1) / DOT_LENGTH % 2 == 0) canvas.PutInside(x, y);
    }
    for (int dy = 0; dy <= TICK_REACH; ++dy) {
        for (int dx = dy - TICK_REACH; dx <= TICK_REACH - dy; ++dx) {
            canvas.Put(x + dx, dy, 0, 0, width, height);
            canvas.Put(x + dx, height - dy, 0, 0, width, height);
        }
    }
}

void DrawChartMarker(const Canvas& canvas, const ChartMarker& marker) {
    if (!marker.shown) return;
    const int reach = CHART_MARKER_REACH;
    for (int d = -reach; d <= reach; ++d) {
        for (int inset = 0; inset < 2; ++inset) {
            canvas.PutInside(marker.x + d, marker.y - reach + inset);
            canvas.PutInside(marker.x + d, marker.y + reach - inset);
            canvas.PutInside(marker.x - reach + inset, marker.y + d);
            canvas.PutInside(marker.x + reach - inset, marker.y + d);
        }
    }
}

}  // namespace

PlotLine PlotLineAt(const PlotArea& area, const TraceScales& scales, int16_t levelReference, int16_t x,
                    const ResponsePoint& point, bool hasDelay) {
    PlotLine line;
    line.shown = true;
    line.x = x;
    if (PointFailed(point)) return line;
    const auto add = [&](int16_t y) {
        if (y < 0 || y > area.height) return;  // off the plot: the trace is clipped there
        line.crossings[static_cast<std::size_t>(line.crossingCount++)] = y;
    };
    add(TraceLevelY(scales, levelReference, point.level));
    if (point.outcome != PointOutcome::OutputZero) add(TracePhaseY(scales, area.height, point.phase));
    if (hasDelay) add(TraceDelayY(scales, area.height, point.groupDelay));
    return line;
}

void DrawPlotMarks(Graphics& graphics, const PlotMarks& marks) {
    GraphicsClearOverlay(graphics);
    const PlotArea area = GetPlotArea(graphics);
    const Canvas cursor{graphics, area, COLOUR_CURSOR};
    for (const PlotEdge& edge : marks.edges) DrawEdge(cursor, edge);
    DrawLine(Canvas{graphics, area, COLOUR_MARK}, marks.mark);
    DrawLine(cursor, marks.cursor);
    DrawChartMarker(cursor, marks.chart);
}

void HidePlotMarks(Graphics& graphics) { GraphicsClearOverlay(graphics); }

void DrawPlotFooter(Graphics& graphics, std::string_view text) {
    const PlotArea area = GetPlotArea(graphics);
    const auto y = static_cast<int16_t>(area.top + area.height + FOOTER_OFFSET);
    // The viewport is narrowed to the text line so that clearing it spares the plot: with y = 400
    // it covers rows 400 to 407.
    GraphicsSetViewport(graphics, 0, y, GraphicsMaxX(graphics), static_cast<int16_t>(y + FOOTER_HEIGHT - 1), true);
    GraphicsSetBackground(graphics, 0);
    GraphicsClearViewport(graphics);
    // Back to the full screen, so that the text position below counts from the screen's corner.
    GraphicsSetViewport(graphics, 0, 0, GraphicsMaxX(graphics), GraphicsMaxY(graphics), true);
    GraphicsSetTextStyle(graphics, GraphicsFont::Default, 1);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsSetColour(graphics, COLOUR_FOOTER);
    GraphicsText(graphics, static_cast<int16_t>(area.left + area.width / 2), y, text);
    // Later drawing of traces relies on the plot viewport, so it is put back; the text style,
    // justification and colour stay as set here.
    SetPlotViewport(graphics, area);
}
