// The plot's key loop.  Each key that changes the picture changes only what
// it owns: the marks on the graphics overlay (the cursor, the mark, the
// band's edges), which leave the picture beneath as drawn, and the footer
// row.  The saved picture is the one on display without the marks and with
// the file line as a picture in a file has it, so it equals what qz --plot
// --png draws for the same sweep.
#include "shell/plot_measure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/picture_file.h"
#include "output/plot_cursor.h"
#include "output/plot_frame.h"
#include "output/plot_prompt.h"
#include "output/plot_readout.h"
#include "output/traces.h"
#include "shell/batch_request.h"
#include "shell/plot_chart.h"
#include "shell/plot_tolerance.h"
#include "shell/plot_tune.h"

namespace {

constexpr int16_t PAGE_POINTS = 10;
constexpr std::string_view FREQUENCY_PROMPT = "Go to frequency: ";
constexpr std::string_view DEPTH_PROMPT = "Band depth, dB below the peak: ";

// Where the cursor or the mark stands: a sweep point, or a frequency of its
// own (at) computed on the engine (G).  point is the sweep point the cursor
// keys go on from: the one it stands on, or the nearest.
struct PlotPlace {
    bool shown = false;
    bool exact = false;
    int16_t point = 0;
    double at = 0;
    MeasuredPoint measured;
    InputPort port;  // the input at its frequency, for the readout and the chart
    PlotLine line;
};

// What the footer reads out, so that it can read it anew when the curve
// beneath changes (a tuning step).
enum class FooterReads : uint8_t { Other, Cursor, Band };

struct PlotSession {
    Console& console;
    Graphics& graphics;
    const NetworkModel* model;  // the shown points', the tuner's while tuning
    const AnalysisParameters& parameters;
    const std::string& fileName;
    PlotMemory& memory;
    PlotArea area;
    TraceScales scales;
    PlotPlace cursor;
    PlotPlace mark;  // shown once Space set it
    PlotMarks marks;
    bool keptHere = false;
    std::string footer;                  // what the measuring keys had the footer show
    std::unique_ptr<ResponseWork> work;  // for the readouts, G, the band and the peak
    PlotTuning* tuning = nullptr;
    Tuner tuner;
    std::string footerBefore;  // the footer as tuning began
    FooterReads reads = FooterReads::Other;
    Band band;                // B's (or D's) on the curve shown
    bool bandShown = false;   // its edges are marked
    PlotTolerance tolerance;  // M's envelope
    PlotChart chart;          // S's
};

int16_t Count(const PlotSession& session) { return session.memory.shown.count; }

std::span<const ResponsePoint> Shown(const PlotSession& session) { return KeptPoints(session.memory.shown); }

Probe ProbeOf(const PlotSession& session) {
    return Probe{UsableNodeCount(session.model->highestNode, session.model->groundIsZero), session.parameters.inputNode,
                 session.parameters.outputNode};
}

// The footer's text, and what it reads out; while a value is tuned, a
// readout stands behind the tuning's note.
void ShowFooter(PlotSession& session, std::string text, FooterReads reads = FooterReads::Other) {
    session.reads = reads;
    if (session.tuner.active && reads != FooterReads::Other) {
        text = NotedReadout(TuningText(session.tuner), TuningTag(session.tuner), text,
                            static_cast<std::size_t>(ConsolePictureColumns(session.console)));
    }
    session.footer = std::move(text);
    DrawPlotFooter(session.graphics, session.footer);
}

// The response's marks, or on the chart the cursor's marker at its
// reflection alone.
void DrawMarks(PlotSession& session) {
    session.marks.cursor = session.cursor.shown ? session.cursor.line : PlotLine{};
    session.marks.mark = session.mark.shown ? session.mark.line : PlotLine{};
    PlotMarks onChart;
    if (session.cursor.shown) onChart.chart = ChartMarkerAt(session.area, session.cursor.port);
    DrawPlotMarks(session.graphics, session.chart.shown ? onChart : session.marks);
}

// The points drawn beneath the plot's own: the kept reference, or while
// tuning the curve from before it; null for none.
const SweepPoints* DrawnReference(const PlotSession& session) {
    if (session.tuner.active) return &PointsBeforeTuning(session.tuner);
    const PlotMemory& memory = session.memory;
    return memory.referenceDrawn && memory.hasReference && !session.keptHere ? &memory.reference : nullptr;
}

// The cursor's values with the level's difference to the reference drawn
// beneath (a transfer of exactly 0 on either side counts as -inf; the
// difference of two such is none).
std::string PointReadout(const PlotSession& session) {
    const ResponsePoint& point = session.cursor.measured.point;
    double referenceLevel = 0;
    const SweepPoints* reference = DrawnReference(session);
    const bool hasReference =
        reference != nullptr && !PointFailed(point) && KeptLevelAt(*reference, point.frequency, referenceLevel);
    const long double difference = static_cast<long double>(TrueLevel(point)) - referenceLevel;
    double spread = NO_SPREAD;
    if (!session.cursor.exact && !LevelSpreadAt(session.tolerance, session.cursor.point, spread)) spread = NO_SPREAD;
    return CursorReadout(point, session.cursor.measured.hasDelay, hasReference && !std::isnan(difference),
                         static_cast<double>(difference), session.cursor.exact, spread, &session.cursor.port,
                         ConsolePictureColumns(session.console));
}

// The cursor's point, or with a mark the difference from the mark to it.
std::string CursorFooter(const PlotSession& session) {
    if (!session.mark.shown) return PointReadout(session);
    const ResponsePoint& from = session.mark.measured.point;
    const ResponsePoint& to = session.cursor.measured.point;
    const double phaseChange = PhaseChange(Shown(session), from.frequency, from.phase, to.frequency, to.phase);
    return DifferenceReadout(ReadoutPoint{from, session.mark.exact}, ReadoutPoint{to, session.cursor.exact},
                             phaseChange);
}

void SetLine(const PlotSession& session, PlotPlace& place, int16_t x) {
    place.shown = true;
    place.line = PlotLineAt(session.area, session.scales, session.parameters.levelReference, x, place.measured.point,
                            place.measured.hasDelay);
}

// A place measured where it stands on the curve shown.  On a sweep point
// it reads out what --at gives at its frequency: the point's own values,
// and the delay from the engine at f (1 +- 1E-5) rather than the listing's
// difference over the neighbouring points.
void MeasurePlace(PlotSession& session, PlotPlace& place) {
    const ResponsePoint& shown = session.memory.shown.points[static_cast<std::size_t>(place.point)];
    const Probe probe = ProbeOf(session);
    place.port = InputPortAt(*session.model, place.exact ? place.at : shown.frequency, probe.usableNodes,
                             probe.inputNode, session.memory.referenceImpedance, *session.work);
    if (place.exact) {
        place.measured = MeasureAt(*session.model, *session.work, probe, place.at);
        SetLine(session, place, TraceFrequencyX(session.parameters, session.area.width, place.at));
        return;
    }
    place.measured = PointFailed(shown) ? MeasuredPoint{shown, false}
                                        : MeasureAt(*session.model, *session.work, probe, shown.frequency);
    SetLine(session, place, TraceX(session.scales, static_cast<int16_t>(place.point + 1)));
}

void PlaceCursor(PlotSession& session, int point) {
    const int last = Count(session) - 1;
    PlotPlace& cursor = session.cursor;
    cursor.point = static_cast<int16_t>(point < 0 ? 0 : point > last ? last : point);
    cursor.exact = false;
    MeasurePlace(session, cursor);
    DrawMarks(session);
}

// Left, Right, PgUp, PgDn, Home, End; false for any other key.  PgUp goes
// the way Right does, up in frequency on a rising axis.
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
    PlaceCursor(session, session.cursor.shown ? session.cursor.point + step : (Count(session) - 1) / 2);
    return true;
}

// Space: the mark where the cursor stands (on the middle point before any
// cursor key), or away when there is one.
void ToggleMark(PlotSession& session) {
    if (session.mark.shown) {
        session.mark.shown = false;
    } else {
        if (!session.cursor.shown) PlaceCursor(session, (Count(session) - 1) / 2);
        session.mark = session.cursor;
    }
    DrawMarks(session);
    ShowFooter(session, CursorFooter(session), FooterReads::Cursor);
}

// The frequency the axis runs over, either way round.
bool OnTheAxis(const PlotSession& session, double f) {
    const double start = session.parameters.startFrequency, stop = session.parameters.stopFrequency;
    return f >= std::min(start, stop) && f <= std::max(start, stop);
}

// The entry typed on the footer; on Escape the footer as it was, and false.
bool AskOnFooter(PlotSession& session, std::string_view prompt, std::string& typed) {
    if (ReadFooterEntry(session.console, session.graphics, prompt, typed)) return true;
    DrawPlotFooter(session.graphics, session.footer);
    return false;
}

// The cursor at a frequency of its own, computed there on the engine.
void PlaceCursorAt(PlotSession& session, double f) {
    PlotPlace& cursor = session.cursor;
    cursor.exact = true;
    cursor.at = f;
    cursor.point = NearestPoint(Shown(session), f, session.parameters.linearAxis);
    MeasurePlace(session, cursor);
    DrawMarks(session);
}

// G: the cursor at a typed frequency, computed there on the engine.
void GoToFrequency(PlotSession& session) {
    std::string typed;
    if (!AskOnFooter(session, FREQUENCY_PROMPT, typed)) return;
    double f = 0;
    std::string why;
    if (!ReadFrequencyText(typed, f, why) || !(f > 0)) {
        ShowFooter(session, "Not a frequency: " + typed);
        return;
    }
    if (!OnTheAxis(session, f)) {
        ShowFooter(session, "Not on the plot: " + typed);
        return;
    }
    PlaceCursorAt(session, f);
    ShowFooter(session, CursorFooter(session), FooterReads::Cursor);
}

// The band on the curve shown, its edges marked with the next marks drawn.
void FindBandEdges(PlotSession& session) {
    Band& band = session.band;
    FindBand(*session.model, *session.work, ProbeOf(session), Shown(session), session.memory.bandDrop,
             session.parameters.linearAxis, band);
    const BandEdge* edges[] = {&band.lower, &band.upper};
    for (std::size_t i = 0; i < session.marks.edges.size(); ++i) {
        session.marks.edges[i] =
            PlotEdge{edges[i]->found, TraceFrequencyX(session.parameters, session.area.width, edges[i]->frequency)};
    }
    session.bandShown = true;
}

// The plot on display, for M.
ShownPlot PlotShown(const PlotSession& session) {
    return {*session.tuning->text, *session.model,       session.parameters,
            session.fileName,      session.memory.shown, DrawnReference(session)};
}

// The band's readout, with the runs' spread of its edges while M's
// envelope is shown.
std::string BandFooter(PlotSession& session) {
    const Band& band = session.band;
    if (!session.tolerance.shown) return BandReadout(band, session.memory.bandDrop);
    const BandSpread spread = BandSpreadOf(session.tolerance, PlotShown(session), session.memory.bandDrop);
    return BandSpreadReadout(band, session.memory.bandDrop, spread.lower ? spread.lowerDeviation : NO_SPREAD,
                             spread.upper ? spread.upperDeviation : NO_SPREAD,
                             spread.width ? spread.widthDeviation : NO_SPREAD);
}

// The band read out, the cursor on the sweep point nearest its lower edge.
void ShowBand(PlotSession& session) {
    const Band& band = session.band;
    if (band.lower.found) {
        PlaceCursor(session, band.lower.nearestPoint);
    } else if (band.upper.found) {
        PlaceCursor(session, band.upper.nearestPoint);
    } else {
        DrawMarks(session);
    }
    ShowFooter(session, BandFooter(session), FooterReads::Band);
}

// B (and D): the band, its edges marked on the frame.
void FindPlotBand(PlotSession& session) {
    FindBandEdges(session);
    ShowBand(session);
}

// D: another depth, then the band again.
void AskBandDepth(PlotSession& session) {
    std::string typed;
    if (!AskOnFooter(session, DEPTH_PROMPT, typed)) return;
    if (!ReadBandDrop(typed, session.memory.bandDrop)) {
        ShowFooter(session, "Not a depth of 0 to 200dB: " + typed);
        return;
    }
    FindPlotBand(session);
}

// The cursor at a peak found (P's or N's), as G's stands.
void ShowFound(PlotSession& session, const Peak& peak) {
    if (!peak.found) {
        ShowFooter(session, "No point was computed");
        return;
    }
    // A peak that the refinement left on its sweep point stays a point of
    // the sweep.
    const double f = peak.refined.frequency;
    if (f == session.memory.shown.points[static_cast<std::size_t>(peak.nearestPoint)].frequency) {
        PlaceCursor(session, peak.nearestPoint);
    } else {
        PlaceCursorAt(session, f);
    }
    ShowFooter(session, CursorFooter(session), FooterReads::Cursor);
}

// P: the peak the band takes, refined on the engine between the
// neighbours of the highest point; the cursor stands at it.
void ShowPeak(PlotSession& session) {
    Peak peak;
    FindPeak(*session.model, *session.work, ProbeOf(session), Shown(session), session.parameters.linearAxis, peak);
    ShowFound(session, peak);
}

// N: the lowest level of the response (a notch), or on the chart the
// lowest reflection (the best match), refined on the engine as P's peak
// is; the cursor stands there.
void ShowLowest(PlotSession& session) {
    Peak lowest;
    FindPlotLowest(session.chart, *session.model, *session.work, ProbeOf(session), session.memory.referenceImpedance,
                   session.memory.shown, session.parameters.linearAxis, lowest);
    ShowFound(session, lowest);
}

// S: the Smith chart of the plot's input in place of the response, with the
// reference the response was drawn with, and the cursor's marker; S again
// (or Escape) puts the response back as it was, the cursor where it stood.
void ToggleChart(PlotSession& session) {
    HidePlotMarks(session.graphics);
    if (session.chart.shown) {
        HidePlotChart(session.chart, session.graphics);
    } else {
        ShowPlotChart(session.chart, session.graphics, *session.model, *session.work, ProbeOf(session),
                      session.memory.referenceImpedance, session.fileName, session.memory.shown,
                      DrawnReference(session));
    }
    DrawMarks(session);
    DrawPlotFooter(session.graphics, session.footer);
}

void KeepReference(PlotSession& session) {
    PlotMemory& memory = session.memory;
    // The input at every point, for a kept reference's chart later on.
    KeepSweepPorts(memory.shown, *session.model, *session.work, ProbeOf(session), memory.referenceImpedance);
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
    HidePlotMarks(graphics);
    DrawPlotFooter(graphics, PlotFileLine(session.fileName, PlotMedium::File));
    std::vector<uint8_t> png;
    const PngOutcome encoded = GraphicsEncodePng(graphics, png);
    std::string result;
    if (encoded == PngOutcome::Encoded) {
        const Graphics* shown = session.console.graphics;
        session.console.graphics = nullptr;
        std::string name = ProposedPictureName(session.fileName);
        const DialogOutcome saved = SavePictureDialog(
            session.console, name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        session.console.graphics = shown;
        if (saved == DialogOutcome::Done) result = "Plot saved: " + name;
    } else {
        result = std::string("Plot not saved: ") + PngOutcomeText(encoded);
    }
    DrawMarks(session);
    // Given up: the footer shows again what the measuring keys had it show.
    // The save's own word is not kept for that, so that a later dialog given
    // up does not show a "Plot saved" that is no longer news.
    DrawPlotFooter(graphics, result.empty() ? session.footer : result);
}

// The curve beneath has changed (a tuning step, or its end): the cursor
// and the mark measure it where they stand, and the band's edges are found
// on it anew.
void MeasureTheNewCurve(PlotSession& session) {
    if (session.cursor.shown) MeasurePlace(session, session.cursor);
    if (session.mark.shown) MeasurePlace(session, session.mark);
    if (session.bandShown) FindBandEdges(session);
}

// The marks drawn, and the footer reading out again what it read: the
// band (the cursor following its edge, as B puts it) or the cursor; text
// when it read neither.
void ReadFooterAgain(PlotSession& session, std::string text) {
    switch (session.reads) {
        case FooterReads::Band: ShowBand(session); return;
        case FooterReads::Cursor:
            DrawMarks(session);
            ShowFooter(session, CursorFooter(session), FooterReads::Cursor);
            return;
        case FooterReads::Other: break;
    }
    DrawMarks(session);
    ShowFooter(session, std::move(text));
}

// M: the envelope of the tolerance analysis beneath the traces, or away
// again; the marks taken off the overlay while the picture is drawn anew,
// the footer reading out again what it read (with the spreads, or without).
void ToggleEnvelope(PlotSession& session) {
    if (session.tuning == nullptr || session.tuning->text == nullptr) return;
    HidePlotMarks(session.graphics);
    const bool wasShown = session.tolerance.shown;
    const std::string note =
        ToggleTolerances(session.tolerance, PlotShown(session), session.memory.toleranceSettings, session.graphics);
    // Nothing changed (no tolerances): that is said whatever the footer read.
    if (session.tolerance.shown == wasShown) session.reads = FooterReads::Other;
    ReadFooterAgain(session, note);
}

// T: the name on the footer, then the tuning of its value.  The marks are
// off the overlay while the picture is copied for Escape, which must find
// it as drawn.
void StartTuning(PlotSession& session) {
    if (session.tuning == nullptr || session.tuning->text == nullptr) return;
    std::string name;
    if (!AskTuneName(session.console, session.graphics, *session.tuning->text, name)) {
        DrawPlotFooter(session.graphics, session.footer);
        return;
    }
    std::string message;
    HidePlotMarks(session.graphics);
    // The envelope is the curve's from before the tuning: it goes.
    if (session.tolerance.shown) ToggleTolerances(session.tolerance, PlotShown(session), {}, session.graphics);
    const bool begun = BeginTuning(session.tuner, *session.tuning->text, *session.model, name, session.graphics,
                                   session.memory.shown, message);
    if (!begun) {
        DrawMarks(session);
        ShowFooter(session, message);
        return;
    }
    session.footerBefore = session.footer;
    ReadFooterAgain(session, TuningText(session.tuner));
}

// A step redraws the picture from an empty screen, the marks taken off the
// overlay before and measured on the new curve after.  A step the check
// refuses leaves the curve, and what the footer reads, as they were.
void StepTuned(PlotSession& session, int direction, bool decade) {
    std::string message;
    HidePlotMarks(session.graphics);
    if (!StepTuning(session.tuner, direction, decade, session.graphics, session.parameters, session.fileName,
                    session.memory, message)) {
        DrawMarks(session);
        const FooterReads reads = session.reads;
        ShowFooter(session, message);
        session.reads = reads;
        return;
    }
    session.model = &TunedModel(session.tuner);
    MeasureTheNewCurve(session);
    ReadFooterAgain(session, TuningText(session.tuner));
}

void EndTuning(PlotSession& session, bool keep) {
    const bool changed = keep && session.tuner.stepped;
    const std::string kept = KeptText(session.tuner);
    HidePlotMarks(session.graphics);
    if (keep) {
        KeepTuning(session.tuner, *session.tuning->text, *session.tuning->model, session.graphics, session.parameters,
                   session.fileName, session.memory);
    } else {
        RestoreTuning(session.tuner, session.graphics, session.memory);
    }
    session.model = session.tuning->model;
    // The kept reference is the plot from before the change now.
    if (changed) session.keptHere = false;
    MeasureTheNewCurve(session);
    if (changed) {
        DrawMarks(session);
        ShowFooter(session, kept);
    } else {
        ReadFooterAgain(session, session.footerBefore);
    }
}

// The keys that tune: Up and Down through E24, Shift-Up and Shift-Down or
// PgUp and PgDn by a decade, Enter to keep, Escape to restore; false for
// every other key, which measures as on any plot.
bool TuneKey(PlotSession& session, KeyCode code) {
    switch (code) {
        case KEY_UP: StepTuned(session, 1, false); return true;
        case KEY_DOWN: StepTuned(session, -1, false); return true;
        case KEY_SHIFT_UP:
        case KEY_PGUP: StepTuned(session, 1, true); return true;
        case KEY_SHIFT_DOWN:
        case KEY_PGDN: StepTuned(session, -1, true); return true;
        case KEY_ENTER: EndTuning(session, true); return true;
        case KEY_ESCAPE: EndTuning(session, false); return true;
        default: return false;
    }
}

void RunLetter(PlotSession& session, char letter) {
    const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // The chart's own keys; the others measure on the response alone.
    if (session.chart.shown && key != 'S' && key != 'N' && key != 'G' && key != 'K' && key != 'W') return;
    switch (key) {
        case 'S':
            if (session.chart.shown || !session.tuner.active) ToggleChart(session);
            break;
        case 'N': ShowLowest(session); break;
        case ' ': ToggleMark(session); break;
        case 'G': GoToFrequency(session); break;
        case 'B': FindPlotBand(session); break;
        case 'D': AskBandDepth(session); break;
        case 'P': ShowPeak(session); break;
        case 'K':
            if (!session.tuner.active) KeepReference(session);
            break;
        case 'W': SavePicture(session); break;
        case 'T':
            if (!session.tuner.active) StartTuning(session);
            break;
        case 'M':
            if (!session.tuner.active) ToggleEnvelope(session);
            break;
        default: break;
    }
}

}  // namespace

void MeasurePlot(Console& console, Graphics& graphics, const NetworkModel& model, const AnalysisParameters& parameters,
                 const std::string& fileName, PlotMemory& memory, KeyCode& lastKey, PlotTuning* tuning) {
    const PlotArea area = GetPlotArea(graphics);
    PlotSession session{console,
                        graphics,
                        &model,
                        parameters,
                        fileName,
                        memory,
                        area,
                        ComputeTraceScales(area, parameters),
                        {},
                        {},
                        {},
                        false,
                        PlotFileLine(fileName, PlotMedium::Screen),
                        std::make_unique<ResponseWork>(),
                        tuning,
                        {},
                        {},
                        FooterReads::Other,
                        {},
                        false,
                        {},
                        {}};
    while (true) {
        char ch = 0;
        KeyCode code = KEY_NONE;
        ReadKeyChar(console, ch, code);
        lastKey = code;
        if (session.tuner.active && TuneKey(session, code)) continue;
        if (code == KEY_ESCAPE && session.chart.shown) {
            ToggleChart(session);
            continue;
        }
        if (code == KEY_ESCAPE) return;
        if (Count(session) == 0) continue;
        if (MoveCursor(session, code)) {
            ShowFooter(session, CursorFooter(session), FooterReads::Cursor);
        } else if (code == KEY_NONE) {
            RunLetter(session, ch);
        }
    }
}
