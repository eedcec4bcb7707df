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

#include "analysis/ports.h"
#include "analysis/quantity.h"
#include "analysis/response.h"
#include "analysis/sweep.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"

// What the engine is asked for: the usable node count (at least 2) and the
// two nodes, as a sweep holds them, and the quantity (quantity.h).
struct Probe {
    int16_t usableNodes = 0;
    int16_t inputNode = 0;
    int16_t outputNode = 0;
    QuantityProbe quantity{};  // the transfer unless the caller says otherwise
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

// The peak is refined until the frequencies that bracket it lie closer
// than this, relative to them.
constexpr double PEAK_TOLERANCE = 1E-9;

// The highest level of a sweep, refined on the engine between the
// neighbours of the highest point.
struct Peak {
    bool found = false;        // false when no point of the sweep has a level
    int16_t point = 0;         // index of the highest computed level, the first of equal ones
    int16_t nearestPoint = 0;  // index of the point nearest the refined peak, judged on the axis
    ResponsePoint refined{};   // the engine at the refined peak: the highest level it found
};

// The peak of a sweep (points as FindBand takes them): from the highest
// computed point, the level is maximised on the engine between its two
// neighbours (or the one it has: a peak at the end of the sweep stays
// within it) by golden-section search on the axis (the logarithm of the
// frequency unless linearAxis), down to PEAK_TOLERANCE.  A frequency the
// engine cannot compute counts as lower than any level; only a level
// strictly above the highest point's moves the peak, so a flat transfer
// keeps the first of its points.
void FindPeak(const NetworkModel& model, ResponseWork& work, const Probe& probe, std::span<const ResponsePoint> points,
              bool linearAxis, Peak& peak);

// The lowest level of a sweep (a notch), refined on the engine between the
// neighbours of the lowest point as FindPeak refines the highest: points
// that could not be computed are passed over, and a transfer of exactly 0
// is the lowest there is (it is not refined).
void FindLowest(const NetworkModel& model, ResponseWork& work, const Probe& probe,
                std::span<const ResponsePoint> points, bool linearAxis, Peak& lowest);

// The default depth of the band: its edges lie this far below the peak.
constexpr double DEFAULT_BAND_DROP_DB = 3.0;

// The edges are refined until the two frequencies that straddle the level
// lie closer than this, relative to them.
constexpr double BAND_EDGE_TOLERANCE = 1E-10;

// Between two sweep points the level is looked at on the engine as densely
// as a sweep of MAX_POINTS points over the same range would, and at least
// this many times, and where it dips on that grid its lowest point is
// sought, so that a fall below the threshold between two points above it is
// found (unless it lies in a dip too narrow to lower the grid's levels).
constexpr int16_t MIN_EDGE_SEARCH_STEPS = 4;

// One edge of the band: where the level has first fallen to the peak's less
// the drop, going outwards from the peak.
struct BandEdge {
    bool found = false;
    double frequency = 0;      // refined on the engine
    int16_t nearestPoint = 0;  // index into the sweep's points of the nearer straddling point
};

struct Band {
    Peak peak;       // refined: the threshold is its level less the drop
    BandEdge lower;  // the edge at the lower frequency, whichever way the sweep runs
    BandEdge upper;
};

// The band of a sweep: points are its points 1..N in sweep order (index 0
// is point 1).  The peak is FindPeak's.  From it the search walks outwards
// on each side, looking at the level on the engine between every two
// points (MIN_EDGE_SEARCH_STEPS, dips included), to the first frequency
// whose level lies at or below the peak's less dropDb, and bisects between
// it and the last frequency above on the engine (on the logarithm of the
// frequency, the way the axis runs, unless linearAxis) until
// BAND_EDGE_TOLERANCE; a frequency the engine cannot compute is passed over
// in the walk and counts as below in the bisection.  Points that could not
// be computed are passed over.  nearestPoint is the computed point nearest
// the edge on the axis: by the logarithm of the frequency unless
// linearAxis.
void FindBand(const NetworkModel& model, ResponseWork& work, const Probe& probe, std::span<const ResponsePoint> points,
              double dropDb, bool linearAxis, Band& band);

// The band of a sweep where the level lies above a level of its own rather
// than one below the peak (a return loss of at least so many dB): FindBand's
// search with that threshold.  The peak is found as there; when it lies at
// or below the threshold there is no band, and neither edge is found.
void FindBandAbove(const NetworkModel& model, ResponseWork& work, const Probe& probe,
                   std::span<const ResponsePoint> points, double threshold, bool linearAxis, Band& band);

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
    // The input port at each point, against referenceImpedance, once
    // KeepSweepPorts has computed them (for the Smith chart).
    std::array<InputPort, MAX_POINTS> ports{};
    bool hasPorts = false;
    double referenceImpedance = DEFAULT_REFERENCE_IMPEDANCE;
};

// Empties points and notes the sweep of parameters.
void BeginSweepPoints(SweepPoints& points, const AnalysisParameters& parameters);

// Keeps the point a step of that sweep finishes, if any.
void KeepSweepPoint(SweepPoints& points, const SweepStep& step);

// Computes the input port at every kept point (the probe's nodes, against
// z0), unless they are there already for that z0.
void KeepSweepPorts(SweepPoints& points, const NetworkModel& model, ResponseWork& work, const Probe& probe, double z0);

// The kept points as a span, for FindBand.
std::span<const ResponsePoint> KeptPoints(const SweepPoints& points);

// The level of a computed point as a number to compare and subtract: -inf
// for a transfer of exactly 0, whose level is LEVEL_ZERO only as a
// sentinel.
double TrueLevel(const ResponsePoint& point);

// The level of kept points at f (TrueLevel), interpolated between the two
// neighbouring points that straddle it (on the logarithm of the frequency
// unless the sweep was linear), -inf next to a transfer of exactly 0; false
// when f lies outside the points or next to one that could not be
// computed.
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
