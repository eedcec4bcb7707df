// The tolerance runs' draws.  Every number here is formed from the
// generator's integers with basic IEEE double arithmetic, each operation
// rounded on its own (the build compiles this file without fused
// multiply-adds), so the draws are the same bits on every machine.
#include "analysis/tolerance.h"

#include <cmath>

namespace {

constexpr uint64_t PCG_MULTIPLIER = 6364136223846793005ULL;

// 2^-53 and 2^26: a uniform number is 27 bits of one output and 26 of the
// next.
constexpr double TWO_TO_MINUS_53 = 0x1p-53;
constexpr double TWO_TO_26 = 0x1p26;

// The cut of the normal distribution, in standard deviations: the tolerance
// is three of them.
constexpr double NORMAL_CUT = 3;

constexpr double LN_2 = 0.6931471805599453;
constexpr double SQRT_HALF = 0.7071067811865476;

// Terms of the series of atanh beyond this one lie below 2^-60 of the sum
// for the arguments PortableLog gives it (|s| <= 0.1716).
constexpr int LOG_SERIES_TERMS = 13;

}  // namespace

void BeginRandomStream(RandomStream& stream, uint64_t seed, uint64_t sequence) {
    stream.state = 0;
    stream.increment = (sequence << 1U) | 1U;
    NextRandom32(stream);
    stream.state += seed;
    NextRandom32(stream);
}

uint32_t NextRandom32(RandomStream& stream) {
    const uint64_t old = stream.state;
    stream.state = old * PCG_MULTIPLIER + stream.increment;
    const auto shifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rotation = static_cast<uint32_t>(old >> 59U);
    return (shifted >> rotation) | (shifted << ((32U - rotation) & 31U));
}

double NextUniform(RandomStream& stream) {
    const uint32_t high = NextRandom32(stream) >> 5U;  // 27 bits
    const uint32_t low = NextRandom32(stream) >> 6U;   // 26 bits
    const double unit = (static_cast<double>(high) * TWO_TO_26 + static_cast<double>(low)) * TWO_TO_MINUS_53;
    return 2 * unit - 1;
}

// Marsaglia's polar method: a point uniform in the unit disc gives a
// standard normal number x sqrt(-2 ln s / s), s its squared radius.  One
// number is taken from each accepted point, and one beyond the cut is drawn
// again, so the number of draws a run takes depends only on its stream.
double NextCutNormal(RandomStream& stream) {
    for (;;) {
        const double x = NextUniform(stream);
        const double y = NextUniform(stream);
        const double s = x * x + y * y;
        if (s >= 1 || s == 0) continue;
        const double z = x * std::sqrt(-2 * PortableLog(s) / s);
        if (z >= -NORMAL_CUT && z <= NORMAL_CUT) return z / NORMAL_CUT;
    }
}

// x = m 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(s) with
// s = (m - 1) / (m + 1), summed by Horner's rule from the last term.
double PortableLog(double x) {
    int exponent = 0;
    double m = std::frexp(x, &exponent);
    if (m < SQRT_HALF) {
        m *= 2;
        --exponent;
    }
    const double s = (m - 1) / (m + 1);
    const double s2 = s * s;
    double sum = 0;
    for (int k = LOG_SERIES_TERMS - 1; k >= 0; --k) {
        sum = sum * s2 + 1.0 / (2 * k + 1);
    }
    return static_cast<double>(exponent) * LN_2 + 2 * s * sum;
}

double EffectiveTolerance(const PartValue& value, const ToleranceSettings& settings) {
    const double own = value.hasTolerance ? value.tolerance : settings.hasToleranceAll ? settings.toleranceAll : 0;
    return std::fabs(own);
}

bool HasTolerances(const PartTable& parts, const ToleranceSettings& settings) {
    for (int16_t p = 0; p < parts.count; ++p) {
        const Part& part = parts.parts[static_cast<std::size_t>(p)];
        for (int16_t v = 0; v < part.valueCount; ++v) {
            if (EffectiveTolerance(part.values[static_cast<std::size_t>(v)], settings) != 0) return true;
        }
    }
    return false;
}

DrawFault DrawRun(const PartTable& parts, const ToleranceSettings& settings, int32_t run, DrawnValues& drawn) {
    DrawFault fault;
    RandomStream stream;
    BeginRandomStream(stream, settings.seed, static_cast<uint64_t>(run));
    drawn.count = parts.count;
    for (int16_t p = 0; p < parts.count; ++p) {
        const Part& part = parts.parts[static_cast<std::size_t>(p)];
        PartValues& values = drawn.values[static_cast<std::size_t>(p)];
        values = NominalValues(part);
        for (int16_t v = 0; v < part.valueCount; ++v) {
            const double tolerance = EffectiveTolerance(part.values[static_cast<std::size_t>(v)], settings);
            if (run == 0 || tolerance == 0) continue;
            const double u =
                settings.distribution == ToleranceDistribution::Normal ? NextCutNormal(stream) : NextUniform(stream);
            double& value = values[static_cast<std::size_t>(v)];
            value = value * (1 + tolerance / 100 * u);
            if (!ValueInRange(value) && !DrawFailed(fault)) fault = {p, v, value};
        }
    }
    return fault;
}

void StampDrawnModel(const PartTable& parts, const DrawnValues& drawn, const NetworkModel& nominal,
                     NetworkModel& model) {
    ClearNetworkModel(model);
    for (int16_t p = 0; p < parts.count && p < drawn.count; ++p) {
        StampPart(parts.parts[static_cast<std::size_t>(p)], drawn.values[static_cast<std::size_t>(p)], model);
    }
    model.highestNode = nominal.highestNode;
    model.groundIsZero = nominal.groundIsZero;
}
