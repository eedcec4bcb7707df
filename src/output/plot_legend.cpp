/*
 * Places and writes a column of coloured text rows to the right of the plot area. LegendRowY alone
 * decides where a row may stand; LegendRowCount probes it until it answers -1, and DrawPlotLegend
 * relies on both, so a change of spacing there carries through to counting and drawing. Drawing
 * switches to a viewport of the whole screen, because the rows lie outside the plot area, and puts
 * the caller's back at the end.
 */
#include "output/plot_legend.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr int16_t CHAR_WIDTH = 8;
constexpr int16_t ROW_PITCH = 10;
// The first row stands below the delay axis' unit label (top + 20, 8 high).
constexpr int16_t FIRST_ROW_OFFSET = 36;
// Rows keep this far from the phase axis' middle label, centred on the
// middle of the plot area, and from the labels of the bottom edge.
constexpr int16_t MIDDLE_CLEARANCE = 7;
constexpr int16_t BOTTOM_CLEARANCE = 24;
constexpr uint8_t COLOUR_LEGEND_MORE = 15;

}  // namespace

uint8_t FamilyColour(int run) { return FAMILY_COLOURS[static_cast<std::size_t>(run) % FAMILY_COLOURS.size()]; }

int16_t LegendRowY(const PlotArea& area, int16_t index) {
    const int middle = area.top + area.height / 2;
    const int last = area.top + area.height - BOTTOM_CLEARANCE;
    int row = 0;
    for (int y = area.top + FIRST_ROW_OFFSET; y <= last; y += ROW_PITCH) {
        // A y that is passed over uses up no index, so the rows are numbered without a hole. With
        // top 20 and height 400 the middle is 220: y 206 is row 15, 216 and 226 are skipped, and
        // 236 is row 16.
        if (y + CHAR_WIDTH > middle - MIDDLE_CLEARANCE + 1 && y < middle + MIDDLE_CLEARANCE) continue;
        if (row == index) return static_cast<int16_t>(y);
        ++row;
    }
    return -1;
}

int16_t LegendRowCount(const PlotArea& area) {
    int16_t count = 0;
    while (LegendRowY(area, count) >= 0) ++count;
    return count;
}

void DrawPlotLegend(Graphics& graphics, std::span<const LegendRow> rows, int16_t first) {
    const PlotArea area = GetPlotArea(graphics);
    const auto x = static_cast<int16_t>(area.left + area.width + 2);
    const auto room = static_cast<std::size_t>(std::max(0, (GraphicsMaxX(graphics) + 1 - x) / CHAR_WIDTH));
    const int16_t left = graphics.viewLeft, top = graphics.viewTop, right = graphics.viewRight,
                  bottom = graphics.viewBottom;
    const bool clip = graphics.clip;
    GraphicsSetViewport(graphics, 0, 0, GraphicsMaxX(graphics), GraphicsMaxY(graphics), true);
    GraphicsSetTextStyle(graphics, GraphicsFont::Default, 1);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Left, GraphicsVertical::Top);
    const auto fits = static_cast<std::size_t>(std::max(0, LegendRowCount(area) - first));
    const bool cut = rows.size() > fits;
    for (std::size_t i = 0; i < rows.size() && i < fits; ++i) {
        const auto y = LegendRowY(area, static_cast<int16_t>(first + static_cast<int16_t>(i)));
        LegendRow shown = rows[i];
        if (cut && i + 1 == fits) {
            // The count starts at the row the notice replaces, since that one is lost too, and
            // headings are not counted. With 5 runs and room for 3 rows, rows 2, 3 and 4 give
            // "+3".
            const auto leftOut = std::count_if(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.end(),
                                               [](const LegendRow& row) { return row.run; });
            shown = {"+" + std::to_string(leftOut), COLOUR_LEGEND_MORE, false};
        }
        GraphicsSetColour(graphics, shown.colour);
        GraphicsText(graphics, x, y, std::string_view(shown.text).substr(0, room));
    }
    GraphicsSetViewport(graphics, left, top, right, bottom, clip);
}
