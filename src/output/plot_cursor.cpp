// The cursor keeps the column it covers, so moving it puts the picture back
// pixel for pixel whatever lay there (traces, reference, grid, labels).
#include "output/plot_cursor.h"

#include <cstdio>

#include "output/plot_frame.h"
#include "params/engineering_format.h"

namespace {

constexpr uint8_t COLOUR_FOOTER = 14;
// The file line's place below the plot area, and its height in the 8 x 8 font.
constexpr int16_t FOOTER_OFFSET = 18;
constexpr int16_t FOOTER_HEIGHT = 8;

void SetPlotViewport(Graphics& graphics, const PlotArea& area) {
    GraphicsSetViewport(graphics, area.left, area.top, static_cast<int16_t>(area.left + area.width),
                        static_cast<int16_t>(area.top + area.height), true);
}

// The engineering text without its sign position (and, for a plain number,
// without the blank where a suffix would stand when nothing follows).
std::string Engineering(double value, bool keepSuffixBlank) {
    std::string text(TextView(FormatEngineering(value)));
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    if (!keepSuffixBlank) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    return text;
}

std::string Fixed(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

std::string FrequencyText(double f) { return Engineering(f, true) + "Hz"; }

}  // namespace

void ShowPlotCursor(Graphics& graphics, PlotCursor& cursor, int16_t plotX) {
    HidePlotCursor(graphics, cursor);
    const PlotArea area = GetPlotArea(graphics);
    cursor.x = static_cast<int16_t>(area.left + plotX);
    cursor.top = area.top;
    cursor.bottom = static_cast<int16_t>(area.top + area.height);
    for (int16_t y = cursor.top; y <= cursor.bottom; ++y) {
        cursor.beneath[static_cast<std::size_t>(y)] = GraphicsPixel(graphics, cursor.x, y);
        GraphicsSetPixel(graphics, cursor.x, y, COLOUR_CURSOR);
    }
    cursor.shown = true;
}

void HidePlotCursor(Graphics& graphics, PlotCursor& cursor) {
    if (!cursor.shown) return;
    for (int16_t y = cursor.top; y <= cursor.bottom; ++y) {
        GraphicsSetPixel(graphics, cursor.x, y, cursor.beneath[static_cast<std::size_t>(y)]);
    }
    cursor.shown = false;
}

void DrawPlotFooter(Graphics& graphics, std::string_view text) {
    const PlotArea area = GetPlotArea(graphics);
    const auto y = static_cast<int16_t>(area.top + area.height + FOOTER_OFFSET);
    GraphicsSetViewport(graphics, 0, y, GraphicsMaxX(graphics), static_cast<int16_t>(y + FOOTER_HEIGHT - 1), true);
    GraphicsSetBackground(graphics, 0);
    GraphicsClearViewport(graphics);
    GraphicsSetViewport(graphics, 0, 0, GraphicsMaxX(graphics), GraphicsMaxY(graphics), true);
    GraphicsSetTextStyle(graphics, GraphicsFont::Default, 1);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsSetColour(graphics, COLOUR_FOOTER);
    GraphicsText(graphics, static_cast<int16_t>(area.left + area.width / 2), y, text);
    SetPlotViewport(graphics, area);
}

std::string CursorReadout(const ResponsePoint& point, bool hasDelay, bool hasDifference, double difference) {
    std::string text = FrequencyText(point.frequency);
    if (PointFailed(point)) return text + "  not computed";
    text += "  " + Engineering(point.amplitude, false);
    text += "  " + Fixed(point.level) + "dB";
    text += "  " + Fixed(point.phase);
    if (hasDelay) text += "  " + Engineering(point.groupDelay, true) + "S";
    if (hasDifference) text += "  d " + Fixed(difference) + "dB";
    return text;
}

std::string BandReadout(const Band& band) {
    const std::string prefix = "-3dB: ";
    if (!band.peak.found) return prefix + "no point was computed";
    if (band.lower.found && band.upper.found) {
        const double width = static_cast<double>(static_cast<long double>(band.upper.frequency) - band.lower.frequency);
        return prefix + FrequencyText(band.lower.frequency) + " to " + FrequencyText(band.upper.frequency) + ", BW " +
               FrequencyText(width);
    }
    if (band.lower.found) return prefix + FrequencyText(band.lower.frequency);
    if (band.upper.found) return prefix + FrequencyText(band.upper.frequency);
    return prefix + "the level never falls 3dB below its peak";
}
