// The plot's key loop.  Each key that changes the picture changes only what
// it owns: the cursor's column, which it puts back as it was, and the footer
// row.  The saved picture is the one on display with the cursor taken away
// and the file line as a picture in a file has it, so it equals what
// qz --plot --png draws for the same sweep.
#include "shell/plot_measure.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "files/picture_file.h"
#include "output/plot_cursor.h"
#include "output/plot_frame.h"
#include "output/traces.h"

namespace {

constexpr int16_t PAGE_POINTS = 10;

struct PlotSession {
    Console& console;
    Graphics& graphics;
    const NetworkModel& model;
    const AnalysisParameters& parameters;
    const std::string& fileName;
    PlotMemory& memory;
    TraceScales scales;
    PlotCursor cursor;
    int16_t point = -1;  // the cursor's index into the shown points; -1 before the first cursor key
    bool keptHere = false;
    std::string footer;  // what the footer shows
};

int16_t Count(const PlotSession& session) { return session.memory.shown.count; }

void ShowFooter(PlotSession& session, std::string text) {
    session.footer = std::move(text);
    DrawPlotFooter(session.graphics, session.footer);
}

std::string Readout(const PlotSession& session) {
    const SweepPoints& shown = session.memory.shown;
    const auto i = static_cast<std::size_t>(session.point);
    const ResponsePoint& point = shown.points[i];
    double referenceLevel = 0;
    const bool hasDifference = session.memory.referenceDrawn && session.memory.hasReference && !session.keptHere &&
                               !PointFailed(point) &&
                               KeptLevelAt(session.memory.reference, point.frequency, referenceLevel);
    return CursorReadout(point, shown.hasDelay[i], hasDifference,
                         static_cast<double>(static_cast<long double>(point.level) - referenceLevel));
}

void PlaceCursor(PlotSession& session, int point) {
    const int last = Count(session) - 1;
    session.point = static_cast<int16_t>(point < 0 ? 0 : point > last ? last : point);
    ShowPlotCursor(session.graphics, session.cursor, TraceX(session.scales, static_cast<int16_t>(session.point + 1)));
}

// Left, Right, PgUp, PgDn, Home, End; false for any other key.
bool MoveCursor(PlotSession& session, KeyCode code) {
    int step = 0;
    switch (code) {
        case KEY_LEFT: step = -1; break;
        case KEY_RIGHT: step = 1; break;
        case KEY_PGDN: step = -PAGE_POINTS; break;
        case KEY_PGUP: step = PAGE_POINTS; break;
        case KEY_HOME: PlaceCursor(session, 0); return true;
        case KEY_END: PlaceCursor(session, Count(session) - 1); return true;
        default: return false;
    }
    PlaceCursor(session, session.point < 0 ? (Count(session) - 1) / 2 : session.point + step);
    return true;
}

void FindPlotBand(PlotSession& session) {
    const Probe probe{UsableNodeCount(session.model.highestNode, session.model.groundIsZero),
                      session.parameters.inputNode, session.parameters.outputNode};
    ResponseWork work;
    Band band;
    FindBand(session.model, work, probe, KeptPoints(session.memory.shown), DEFAULT_BAND_DROP_DB,
             session.parameters.linearAxis, band);
    if (band.lower.found) {
        PlaceCursor(session, band.lower.nearestPoint);
    } else if (band.upper.found) {
        PlaceCursor(session, band.upper.nearestPoint);
    }
    ShowFooter(session, BandReadout(band));
}

// The highest level, the first of equal ones, as the band takes it.
void ShowPeak(PlotSession& session) {
    const SweepPoints& shown = session.memory.shown;
    int peak = -1;
    for (int i = 0; i < shown.count; ++i) {
        const ResponsePoint& point = shown.points[static_cast<std::size_t>(i)];
        if (PointFailed(point)) continue;
        if (peak < 0 || point.level > shown.points[static_cast<std::size_t>(peak)].level) peak = i;
    }
    if (peak < 0) {
        ShowFooter(session, "No point was computed");
        return;
    }
    PlaceCursor(session, peak);
    ShowFooter(session, Readout(session));
}

void KeepReference(PlotSession& session) {
    PlotMemory& memory = session.memory;
    if (session.keptHere && memory.hasReference) {
        memory.hasReference = false;
        ShowFooter(session, std::string(REFERENCE_DROPPED));
        return;
    }
    const bool replacing = memory.hasReference;
    memory.reference = memory.shown;
    memory.hasReference = true;
    session.keptHere = true;
    ShowFooter(session, std::string(replacing ? REFERENCE_REPLACED : REFERENCE_KEPT));
}

// The picture as a file has it, written through the dialog on the text
// screen, which the terminal shows while the display is not handed to it.
void SavePicture(PlotSession& session) {
    Graphics& graphics = session.graphics;
    const bool cursorShown = session.cursor.shown;
    HidePlotCursor(graphics, session.cursor);
    DrawPlotFooter(graphics, PlotFileLine(session.fileName, PlotMedium::File));
    std::vector<uint8_t> png;
    std::string error;
    const bool encoded = GraphicsEncodePng(graphics, png, error);
    std::string result;
    if (encoded) {
        const Graphics* shown = session.console.graphics;
        session.console.graphics = nullptr;
        std::string name = ProposedPictureName(session.fileName);
        const DialogOutcome saved = SavePictureDialog(
            session.console, name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        session.console.graphics = shown;
        if (saved == DialogOutcome::Done) result = "Plot saved: " + name;
    } else {
        result = "Plot not saved: " + error;
    }
    if (cursorShown) PlaceCursor(session, session.point);
    // Given up: the footer shows again what it showed before.
    ShowFooter(session, result.empty() ? session.footer : result);
}

}  // namespace

void MeasurePlot(Console& console, Graphics& graphics, const NetworkModel& model, const AnalysisParameters& parameters,
                 const std::string& fileName, PlotMemory& memory, KeyCode& lastKey) {
    PlotSession session{console, graphics, model, parameters, fileName, memory, {}, {}, -1, false, {}};
    session.scales = ComputeTraceScales(GetPlotArea(graphics), parameters);
    session.footer = PlotFileLine(fileName, PlotMedium::Screen);
    while (true) {
        char ch = 0;
        KeyCode code = KEY_NONE;
        ReadKeyChar(console, ch, code);
        lastKey = code;
        if (code == KEY_ESCAPE) return;
        if (Count(session) == 0) continue;
        if (MoveCursor(session, code)) {
            ShowFooter(session, Readout(session));
            continue;
        }
        if (code != KEY_NONE) continue;
        switch (std::toupper(static_cast<unsigned char>(ch))) {
            case 'B': FindPlotBand(session); break;
            case 'P': ShowPeak(session); break;
            case 'K': KeepReference(session); break;
            case 'W': SavePicture(session); break;
            default: break;
        }
    }
}
