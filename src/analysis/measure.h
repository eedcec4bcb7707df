// Measurements on the transfer beyond the points of a sweep: the response at
// any frequency with its group delay, and the band around the sweep's
// highest level with its edges found on the engine, not read off the
// straight line between two sweep points.
//
// Both evaluate ResponseAt wherever they need to, in the caller's
// workspace as a sweep does; they allocate nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "analysis/response.h"
#include "analysis/sweep.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"

// The transfer the engine is asked for: the usable node count (at least 2)
// and the two nodes, as a sweep holds them.
struct Probe {
    int16_t usableNodes = 0;
    int16_t inputNode = 0;
    int16_t outputNode = 0;
};

// The group delay at f is the central difference of the phase between
// f (1 - s) and f (1 + s): close enough that its error is far below a dense
// sweep's, far enough that the rounding of the phases does not show.
constexpr double DELAY_PROBE_SPACING = 1E-5;

struct MeasuredPoint {
    ResponsePoint point{};
    bool hasDelay = false;  // false when the point or a neighbour has no phase (failed, or a transfer of 0)
};

// The point at f (f > 0) with its group delay, formed by GroupDelay from the
// engine's phases at f (1 - s), f and f (1 + s).
MeasuredPoint MeasureAt(const NetworkModel& model, ResponseWork& work, const Probe& probe, double f);

// The default depth of the band: its edges lie this far below the peak.
constexpr double DEFAULT_BAND_DROP_DB = 3.0;

// The edges are refined until the two frequencies that straddle the level
// lie closer than this, relative to them.
constexpr double BAND_EDGE_TOLERANCE = 1E-10;

// One edge of the band: where the level has fallen to the peak's less the
// drop, between two points of the sweep.
struct BandEdge {
    bool found = false;
    double frequency = 0;      // refined on the engine
    int16_t nearestPoint = 0;  // index into the sweep's points of the nearer straddling point
};

struct Band {
    bool hasPeak = false;   // false when no point of the sweep has a level
    int16_t peakPoint = 0;  // index of the highest level; the first of equal ones
    double peakFrequency = 0;
    double peakLevel = 0;
    BandEdge lower;  // the edge at the lower frequency, whichever way the sweep runs
    BandEdge upper;
};

// The band of a sweep: points are its points 1..N in sweep order (index 0
// is point 1).  From the highest computed level the search walks outwards
// on each side to the first computed point whose level lies at or below the
// peak's less dropDb, and bisects between it and the computed point before
// it on the engine (on the logarithm of the frequency, the way the axis
// runs, unless linearAxis) until BAND_EDGE_TOLERANCE; a frequency the engine
// cannot compute counts as below.  Points that could not be computed are
// passed over.  nearestPoint is judged on the axis: by the logarithm of the
// frequency unless linearAxis.
void FindBand(const NetworkModel& model, ResponseWork& work, const Probe& probe, std::span<const ResponsePoint> points,
              double dropDb, bool linearAxis, Band& band);

// The points of a finished sweep, kept for measuring on them and for
// drawing them again as a reference beneath a later plot.  hasDelay as the
// CSV and the traces decide it: for points 2..N - 1 when neither the point
// nor a neighbour failed.
struct SweepPoints {
    std::array<ResponsePoint, MAX_POINTS> points{};
    std::array<bool, MAX_POINTS> hasDelay{};
    int16_t count = 0;
    // The sweep they came from.
    double startFrequency = 0;
    double stopFrequency = 0;
    int16_t pointCount = 0;
    bool linearAxis = false;
};

// Empties points and notes the sweep of parameters.
void BeginSweepPoints(SweepPoints& points, const AnalysisParameters& parameters);

// Keeps the point a step of that sweep finishes, if any.
void KeepSweepPoint(SweepPoints& points, const SweepStep& step);

// The kept points as a span, for FindBand.
std::span<const ResponsePoint> KeptPoints(const SweepPoints& points);

// The level of kept points at f, interpolated between the two neighbouring
// points that straddle it (on the logarithm of the frequency unless the
// sweep was linear); false when f lies outside the points or next to one
// that could not be computed.
bool KeptLevelAt(const SweepPoints& points, double f, double& level);

// The centre of a band with both edges, the geometric mean of their
// frequencies, and its Q, the centre over the width; false unless both edges
// were found.
bool BandCentre(const Band& band, double& centre, double& q);

// The index of the point nearest f on the axis (by the logarithm of the
// frequency unless linearAxis; the first of two as near); -1 for no points.
int16_t NearestPoint(std::span<const ResponsePoint> points, double f, bool linearAxis);

// The change of phase, in degrees, from fromPhase at fromFrequency to
// toPhase at toFrequency, unwrapped along the points of the sweep between
// the two frequencies: each step from one phase to the next is taken the
// shorter way round, so that a phase passing -180 goes on below it.  Points
// without a phase (failed, or a transfer of 0) are passed over.
double PhaseChange(std::span<const ResponsePoint> points, double fromFrequency, double fromPhase, double toFrequency,
                   double toPhase);
