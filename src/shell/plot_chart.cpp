/*
 * Swaps a finished plot between its response and a Smith chart by copying the whole picture,
 * drawing over it and later restoring the copy. Showing the chart also fills the ports in the
 * sweep points, which the best-match search then reads.
 */
#include "shell/plot_chart.h"

#include <array>
#include <span>

#include "analysis/quantity.h"
#include "output/smith_chart.h"

void ShowPlotChart(PlotChart& chart, Graphics& graphics, const NetworkModel& model, ResponseWork& work,
                   const Probe& probe, double z0, const std::string& fileName, SweepPoints& shown,
                   const SweepPoints* reference) {
    KeepSweepPorts(shown, model, work, probe, z0);
    // Copied before the chart is drawn, or hiding would bring back the chart.
    chart.response = std::make_unique<Graphics>(graphics);
    DrawSmithPicture(graphics, fileName, shown, reference != nullptr && reference->hasPorts ? reference : nullptr);
    chart.shown = true;
}

void HidePlotChart(PlotChart& chart, Graphics& graphics) {
    // With no kept picture the display stays untouched, so a second call changes nothing.
    if (chart.response) GraphicsRestore(graphics, *chart.response);
    chart.response.reset();
    chart.shown = false;
}

ChartMarker ChartMarkerAt(const PlotArea& area, const InputPort& port) {
    if (port.outcome == PortOutcome::Failed) return {};
    const ChartPixel at = SmithChartPixel(SmithChartIn(area), port.reflection);
    return ChartMarker{true, at.x, at.y};
}

void FindPlotLowest(const PlotChart& chart, const NetworkModel& model, ResponseWork& work, const Probe& probe,
                    double z0, const SweepPoints& shown, bool linearAxis, Peak& best) {
    if (!chart.shown) {
        FindLowest(model, work, probe, KeptPoints(shown), linearAxis, best);
        return;
    }
    const auto points = std::make_unique<std::array<ResponsePoint, MAX_POINTS>>();
    for (int16_t i = 0; i < shown.count; ++i) {
        (*points)[static_cast<std::size_t>(i)] = ReturnLossPoint(shown.ports[static_cast<std::size_t>(i)]);
    }
    Probe returnLoss = probe;
    // The refinement must use the points' quantity and z0 for comparable levels. A reflection of
    // 0.1 gives 20 dB, 0.5 about 6 dB, so the peak is the best match.
    returnLoss.quantity = QuantityProbe{PointQuantity::ReturnLoss, z0};
    FindPeak(model, work, returnLoss,
             std::span<const ResponsePoint>(points->data(), static_cast<std::size_t>(shown.count)), linearAxis, best);
}
