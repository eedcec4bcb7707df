// The transfer from the input node to the output node at one frequency, and
// the group delay of a sweep point from its two neighbours.
//
// With a unit current into the input node, node k sits at C(input, k) / det,
// so H = V(output) / V(input) = C(input, output) / C(input, input): two
// cofactors of the system (system.h), and neither the source nor the full
// determinant is needed.
#include "analysis/response.h"

#include <cassert>
#include <cmath>

#include "analysis/admittance.h"
#include "analysis/determinant.h"
#include "analysis/system.h"

namespace {

// Phases are kept within half a hundredth of a degree of +-180 so that a
// value printed with two decimals never reads beyond the half turn.
constexpr long double PHASE_LIMIT = 180.005L;

// A phase step of more than a quarter turn between neighbouring points is
// taken as a jump across the +-180 boundary, not as a real change.
constexpr long double PHASE_JUMP = -90.0L;

// A fall of more than this across the two intervals cannot be told from a
// wrapped rise, so no delay is reported for it.
constexpr long double LARGEST_PHASE_FALL = 359.0L;

ResponsePoint PointWithoutOutput(double f, PointOutcome outcome) { return {f, 0.0, LEVEL_ZERO, 0.0, 0.0, outcome}; }

ResponsePoint PointWithoutInput(double f, PointOutcome outcome) {
    return {f, AMPLITUDE_INFINITE, LEVEL_INFINITE, 0.0, 0.0, outcome};
}

// What the determinant of one minor met.
enum class MinorOutcome : uint8_t {
    Value,      // a determinant other than 0
    Zero,       // exactly 0, from a zero last pivot
    Singular,   // a zero pivot before the last: a column with nothing left in it
    LostRange,  // 0 or not finite only because a cell left the range of a double
};

MinorOutcome OutcomeOf(const PolarValue& value) {
    if (!value.trouble && value.magnitude != 0) return MinorOutcome::Value;
    if (value.lostRange) return MinorOutcome::LostRange;
    return value.trouble ? MinorOutcome::Singular : MinorOutcome::Zero;
}

// Why a point whose minors did not both give a value has no transfer.  The
// values the point carries follow from the plain rules (a failed
// determinant or a vanishing output gives amplitude 0, a vanishing input
// the large sentinel); this only names the cause.  A minor that lost range
// stands for a determinant too small (or too large) for a double, not for
// 0: the transfer is then beyond the range of a double in the direction it
// points.  A transfer minor that is exactly 0 (by a zero pivot too) over
// an input minor with a value is a transfer of exactly 0; both exactly 0
// leave the transfer undefined (0 / 0).  An input minor with a zero column
// is a singular network, not a shorted input.
PointOutcome DegenerateOutcome(MinorOutcome output, MinorOutcome input) {
    if (input == MinorOutcome::LostRange) {
        return output == MinorOutcome::Zero || output == MinorOutcome::Singular ? PointOutcome::OutputZero
                                                                                : PointOutcome::AboveRange;
    }
    if (output == MinorOutcome::LostRange) {
        if (input == MinorOutcome::Value) return PointOutcome::BelowRange;
        return input == MinorOutcome::Zero ? PointOutcome::InputZero : PointOutcome::Singular;
    }
    if (input == MinorOutcome::Value) return PointOutcome::OutputZero;
    if (input == MinorOutcome::Singular || output != MinorOutcome::Value) return PointOutcome::Singular;
    return PointOutcome::InputZero;
}

}  // namespace

bool PointFailed(const ResponsePoint& point) {
    return point.outcome != PointOutcome::Computed && point.outcome != PointOutcome::OutputZero;
}

// Order of the special cases: a failed determinant counts as a vanishing
// output, and a vanishing output wins over a vanishing input, so a point
// where both cofactors are 0 shows amplitude 0.  A quotient that underflows
// to 0 while both magnitudes are non-zero is reported like a vanishing
// output; one that overflows the range of a double like a vanishing input.
// The magnitudes carry binary exponents (0 for every magnitude a double
// holds), so the quotient is formed from the mantissas and scaled by the
// difference of the exponents: the determinants themselves may lie far
// outside the range of a double while their ratio does not.
ResponsePoint RatioPoint(double f, const PolarValue& transfer, const PolarValue& driving, bool oddSign) {
    const MinorOutcome output = OutcomeOf(transfer);
    const MinorOutcome input = OutcomeOf(driving);
    if (transfer.trouble || driving.trouble) {
        return PointWithoutOutput(f, DegenerateOutcome(output, input));
    }
    const long double m1 = transfer.magnitude;
    const long double m2 = driving.magnitude;
    if (m1 == 0) {
        return PointWithoutOutput(f, DegenerateOutcome(output, input));
    }
    if (m2 == 0) {
        return PointWithoutInput(f, DegenerateOutcome(output, input));
    }
    const double amplitude = static_cast<double>(std::scalbn(m1 / m2, transfer.exponent - driving.exponent));
    if (amplitude == 0) {
        return PointWithoutOutput(f, PointOutcome::BelowRange);
    }
    if (std::isinf(amplitude)) {
        return PointWithoutInput(f, PointOutcome::AboveRange);
    }

    // The cofactor sign (-1)^(input + output).
    long double phase = static_cast<long double>(transfer.phase) - driving.phase;
    if (oddSign) {
        phase -= 180.0L;
    }
    if (phase >= PHASE_LIMIT) {
        phase -= 360.0L;
    }
    if (phase <= -PHASE_LIMIT) {
        phase += 360.0L;
    }
    const long double level = 20.0L * std::log(static_cast<long double>(amplitude)) / std::log(10.0L);
    return {f, amplitude, static_cast<double>(level), static_cast<double>(phase), 0.0, PointOutcome::Computed};
}

ResponsePoint ResponseAt(const NetworkModel& model, double f, int16_t n, int16_t inputNode, int16_t outputNode,
                         ResponseWork& work) {
    assert(n >= 2 && n <= MAX_NODES);
    const double omega = static_cast<double>(static_cast<long double>(TWO_PI) * f);
    const double inverseOmega = omega == 0 ? 1.0 : static_cast<double>(1.0L / omega);
    // Both minors are taken from the same system, which is therefore formed
    // once.
    const int16_t order = FormSystem(model, n, omega, inverseOmega, work);
    // Each minor brings its own trouble, so that the outcome can say which
    // of them failed; the values depend only on whether either did.
    const PolarValue transfer = SystemMinorPolar(work, order, inputNode, outputNode);
    const PolarValue driving = SystemMinorPolar(work, order, inputNode, inputNode);
    return RatioPoint(f, transfer, driving, (inputNode + outputNode) % 2 != 0);
}

// -d(phase)/d(omega) as a central difference over the two neighbours, with
// the phase in degrees: d / 360 / |f3 - f1|.
double GroupDelay(double f1, double phase1, double phase2, double f3, double phase3) {
    const long double p1 = phase1;
    const long double p2 = phase2;
    const long double p3 = phase3;
    long double d = 0;
    if (f3 > f1) {
        d = p1 - p3;
        if (p1 - p2 < PHASE_JUMP || p2 - p3 < PHASE_JUMP) {
            d += 360.0L;
        }
    } else {
        d = p3 - p1;
        if (p2 - p1 < PHASE_JUMP || p3 - p2 < PHASE_JUMP) {
            d += 360.0L;
        }
    }
    if (d > LARGEST_PHASE_FALL || d < 0 || f3 == f1) {
        return 0.0;
    }
    const long double span = std::fabs(static_cast<long double>(f3) - f1);
    return static_cast<double>(d / (360.0L * span));
}
