// The draws of a tolerance (Monte Carlo) analysis: each run's values of
// every component that has a tolerance, and the model of the circuit with
// those values.
//
// A value v with a tolerance of t percent is drawn as v (1 + t/100 u), u
// uniform in [-1, 1) (the default), or normal with t as three standard
// deviations, cut at +-t (u = z / 3, z a standard normal drawn again until
// |z| <= 3).  A value without a tolerance, or with 0, keeps its value;
// --tolerance-all gives every value whose line writes no tolerance that
// one instead (an explicit 0 stays exact).
//
// The numbers come from a generator of our own, so that the same seed
// gives the same runs on every machine, with every library and whatever
// thread computes a run: PCG32 (M. E. O'Neill's PCG-XSH-RR, a 64-bit
// linear congruential state with multiplier 6364136223846793005 and a
// 32-bit output permuted by a xorshift and a random rotation), seeded as
// its reference pcg32_srandom_r seeds it, with the seed as the initial
// state and the run number as the stream.  Every run thus has a stream of
// its own, and draws from it in a fixed order: the components in the order
// of the text, the value of the first line before that of the second, one
// draw for each value whose tolerance is not 0.  A uniform number takes 53
// bits of two outputs; a normal one is Marsaglia's polar method with a
// logarithm of our own (basic IEEE arithmetic only, no library function
// whose last bit may differ between versions).
//
// Run 0 is the nominal circuit, drawn from nothing.
#pragma once

#include <array>
#include <cstdint>

#include "circuit/network_model.h"
#include "circuit/part_table.h"

enum class ToleranceDistribution : uint8_t { Uniform, Normal };

constexpr int32_t DEFAULT_TOLERANCE_RUNS = 200;
constexpr int32_t MAX_TOLERANCE_RUNS = 100000;
constexpr uint64_t DEFAULT_TOLERANCE_SEED = 1;

struct ToleranceSettings {
    ToleranceDistribution distribution = ToleranceDistribution::Uniform;
    bool hasToleranceAll = false;  // --tolerance-all
    double toleranceAll = 0;       // percent, for the values whose lines write none
    int32_t runs = DEFAULT_TOLERANCE_RUNS;
    uint64_t seed = DEFAULT_TOLERANCE_SEED;
};

// The PCG32 generator.
struct RandomStream {
    uint64_t state = 0;
    uint64_t increment = 1;  // odd: the stream
};

void BeginRandomStream(RandomStream& stream, uint64_t seed, uint64_t sequence);
uint32_t NextRandom32(RandomStream& stream);

// Uniform in [-1, 1), a multiple of 2^-52.
double NextUniform(RandomStream& stream);

// A standard normal number cut at +-3, divided by 3: in [-1, 1] with a
// standard deviation of about 0.3289 (a third of the cut one's 0.9866).
double NextCutNormal(RandomStream& stream);

// The natural logarithm of a positive finite x, in basic arithmetic.
double PortableLog(double x);

// The tolerance a value is drawn with, in percent (its magnitude).
double EffectiveTolerance(const PartValue& value, const ToleranceSettings& settings);

// True when some value of the circuit is drawn with a tolerance other than 0.
bool HasTolerances(const PartTable& parts, const ToleranceSettings& settings);

// One run's values of every component, in the order of the table.
struct DrawnValues {
    std::array<PartValues, MAX_PARTS> values{};
    int16_t count = 0;
};

// Where a run's draw took a value out of the check's range (or to a value
// that is no number): the part and which of its values.  part -1: all in
// range.
struct DrawFault {
    int16_t part = -1;
    int16_t valueIndex = 0;
    double value = 0;
};

inline bool DrawFailed(const DrawFault& fault) { return fault.part >= 0; }

// The values of run `run` (0: the nominal values).  A value driven out of
// range is reported (the first of them); the draws go on, so the stream of
// the run is the same whatever its values.
DrawFault DrawRun(const PartTable& parts, const ToleranceSettings& settings, int32_t run, DrawnValues& drawn);

// The model of the circuit with the drawn values: the check's stamps in the
// check's order, and the nominal model's node numbering (the values change
// no node).  With the nominal values it is the nominal model bit for bit.
void StampDrawnModel(const PartTable& parts, const DrawnValues& drawn, const NetworkModel& nominal,
                     NetworkModel& model);
