// The transfer H = V(output) / V(input) at one frequency, as the ratio of two
// cofactors of the nodal admittance matrix, and the group delay of a point
// from its neighbours in a sweep.
#pragma once

#include <cstdint>

#include "analysis/determinant.h"
#include "analysis/response_work.h"
#include "circuit/network_model.h"

// Sentinels for degenerate points.
constexpr double AMPLITUDE_INFINITE = 9.999E10;  // the input cofactor vanishes
constexpr double LEVEL_INFINITE = 999.99;
constexpr double LEVEL_ZERO = -999.99;  // the output cofactor vanishes, or the point failed

// How a point's values came about.  Only Computed and OutputZero are true
// values (a transfer of exactly 0 is one); the others carry the sentinels
// above and must not be shown as measured.
// The outcome names the true cause; the sentinels a point carries follow
// the plain rules of ResponseAt below, so a point of one outcome may carry
// either set (a shorted input met as a zero pivot shows amplitude 0).
enum class PointOutcome : uint8_t {
    Computed,
    OutputZero,  // the output cofactor is exactly 0 (the input's is not): amplitude 0, LEVEL_ZERO
    Singular,    // the network is singular, or both cofactors are exactly 0
    InputZero,   // the input cofactor is exactly 0: the input node is shorted to ground
    BelowRange,  // |H| below the smallest double
    AboveRange,  // |H| beyond the largest double
};

struct ResponsePoint {
    double frequency = 0;   // Hz
    double amplitude = 0;   // plain ratio
    double level = 0;       // dB
    double phase = 0;       // degrees, -180.005 < phase < 180.005
    double groupDelay = 0;  // seconds, never negative
    PointOutcome outcome = PointOutcome::Computed;
};

// True for the outcomes whose values are sentinels standing in for a result
// that could not be computed.
bool PointFailed(const ResponsePoint& point);

// frequency, amplitude, level, phase and outcome at f; n is the usable node
// count (at least 2), both nodes in 1..n.  Reads the model and writes
// nothing but the workspace.  Degenerate points: a failed determinant or a
// vanishing output cofactor gives amplitude 0, LEVEL_ZERO, phase 0 (also when
// both cofactors vanish); a vanishing input cofactor AMPLITUDE_INFINITE,
// LEVEL_INFINITE, phase 0.  A quotient of two non-zero magnitudes that
// underflows a double to 0 is reported like a vanishing output, one that
// overflows it like a vanishing input.  A cofactor that came out 0 only
// because its elimination left the range of a double counts as out of
// range, not as 0.
ResponsePoint ResponseAt(const NetworkModel& model, double f, int16_t n, int16_t inputNode, int16_t outputNode,
                         ResponseWork& work);

// The point of the ratio transfer / driving of two determinants of one
// system, by the rules ResponseAt states (driving plays the input
// cofactor's part); oddSign negates the ratio, the sign (-1)^(r + c) of a
// cofactor whose minor transfer is.
ResponsePoint RatioPoint(double f, const PolarValue& transfer, const PolarValue& driving, bool oddSign);

// Group delay of the middle one of three consecutive sweep points, from the
// outer frequencies and the three phases (degrees).
double GroupDelay(double f1, double phase1, double phase2, double f3, double phase3);
