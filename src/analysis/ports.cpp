// The port quantities from the cofactors and the full determinant of the
// system.  Determinants are complex values with a binary exponent
// (determinant.h); their quotients are formed in extended precision, whose
// range holds any quotient of two of them, and only the results are
// rounded to doubles.
#include "analysis/ports.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "analysis/admittance.h"
#include "analysis/determinant.h"
#include "analysis/system.h"

namespace {

constexpr long double RADIANS_TO_DEGREES = 57.295779513082320876798L;

struct Extended {
    long double re = 0;
    long double im = 0;
};

Extended Plus(const Extended& a, const Extended& b) { return {a.re + b.re, a.im + b.im}; }
Extended Scaled(const Extended& a, long double k) { return {a.re * k, a.im * k}; }

// a / b, both held in extended precision.  Their parts are doubles or
// mantissas near 1, and their squares are far inside the extended range.
Extended Divided(const Extended& a, const Extended& b) {
    const long double size = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / size, (a.im * b.re - a.re * b.im) / size};
}

long double Magnitude(const Extended& a) { return std::hypot(a.re, a.im); }

// What a determinant came to, as the transfer tells its minors apart
// (response.cpp): a value, exactly 0 (a zero last pivot), a zero pivot
// before the last (0 too), or 0 or not finite only because a cell left the
// range of a double.
enum class DeterminantKind : uint8_t { Value, Zero, Singular, LostRange };

DeterminantKind KindOf(const ComplexValue& value) {
    if (!value.trouble && (value.re != 0 || value.im != 0)) return DeterminantKind::Value;
    if (value.lostRange) return DeterminantKind::LostRange;
    return value.trouble ? DeterminantKind::Singular : DeterminantKind::Zero;
}

bool IsZero(DeterminantKind kind) { return kind == DeterminantKind::Zero || kind == DeterminantKind::Singular; }

// a / b with their exponents: b must be a value.
Extended Quotient(const ComplexValue& a, const ComplexValue& b) {
    const Extended q = Divided({a.re, a.im}, {b.re, b.im});
    const int shift = a.exponent - b.exponent;
    return {std::scalbn(q.re, shift), std::scalbn(q.im, shift)};
}

PortComplex Rounded(const Extended& a) { return {static_cast<double>(a.re), static_cast<double>(a.im)}; }

int16_t SystemAt(const NetworkModel& model, double f, int16_t n, ResponseWork& work) {
    // The angular frequency as the transfer forms it, so that both see the
    // same system at the same frequency.
    const double omega = static_cast<double>(static_cast<long double>(TWO_PI) * f);
    const double inverseOmega = omega == 0 ? 1.0 : static_cast<double>(1.0L / omega);
    return FormSystem(model, n, omega, inverseOmega, work);
}

// The reflection (z - Z0) / (z + Z0) of z = cofactor / det, from whichever
// of z / Z0 and Z0 / z is at most 1, so that no quotient can overflow.
Extended ReflectionOf(const ComplexValue& cofactor, const ComplexValue& det, long double z0) {
    const Extended normalised = Scaled(Quotient(cofactor, det), 1.0L / z0);
    const Extended one{1.0L, 0.0L};
    if (Magnitude(normalised) <= 1) {
        return Divided(Plus(normalised, {-1.0L, 0.0L}), Plus(normalised, one));
    }
    const Extended inverse = Scaled(Quotient(det, cofactor), z0);
    return Divided(Plus(one, Scaled(inverse, -1.0L)), Plus(one, inverse));
}

}  // namespace

InputPort InputPortAt(const NetworkModel& model, double f, int16_t n, int16_t inputNode, double z0,
                      ResponseWork& work) {
    assert(n >= 2 && n <= MAX_NODES && z0 > 0);
    InputPort port;
    port.frequency = f;
    const int16_t order = SystemAt(model, f, n, work);
    const ComplexValue cofactor = SystemMinorValue(work, order, inputNode, inputNode);
    const ComplexValue det = SystemDeterminantValue(work, order);
    const DeterminantKind top = KindOf(cofactor);
    const DeterminantKind bottom = KindOf(det);
    if (bottom == DeterminantKind::Value && IsZero(top)) {
        // No voltage for any current: the input is shorted to ground.
        port.outcome = PortOutcome::Computed;
        port.reflection = {-1.0, 0.0};
        return port;
    }
    if (top == DeterminantKind::Value && IsZero(bottom)) {
        // No current for any voltage.
        port.outcome = PortOutcome::Open;
        port.reflection = {1.0, 0.0};
        return port;
    }
    if (top != DeterminantKind::Value || bottom != DeterminantKind::Value) return port;
    const Extended impedance = Quotient(cofactor, det);
    port.reflection = Rounded(ReflectionOf(cofactor, det, z0));
    constexpr long double LARGEST = std::numeric_limits<double>::max();
    if (!(std::fabs(impedance.re) <= LARGEST && std::fabs(impedance.im) <= LARGEST)) {
        // Beyond any double: an open input as far as anything can tell.
        port.outcome = PortOutcome::Open;
        return port;
    }
    port.outcome = PortOutcome::Computed;
    port.impedance = Rounded(impedance);
    return port;
}

Scattering ScatteringAt(const NetworkModel& model, double f, int16_t n, int16_t inputNode, int16_t outputNode,
                        double z0, ResponseWork& work) {
    assert(n >= 2 && n <= MAX_NODES && z0 > 0 && inputNode != outputNode);
    Scattering s;
    s.frequency = f;
    const int16_t order = SystemAt(model, f, n, work);
    const long double termination = 1.0L / z0;
    AddSystemConductance(work, inputNode, termination);
    AddSystemConductance(work, outputNode, termination);
    const ComplexValue det = SystemDeterminantValue(work, order);
    if (KindOf(det) != DeterminantKind::Value) return s;

    // 2 V / Vs for a unit current into `from`, Vs = Z0, with V the voltage
    // of node `at`: 2 / Z0 * C(from, at) / det.  A minor that lost range
    // leaves its wave unknown; one that is 0 (or singular) a wave of 0.
    const long double sign = (inputNode + outputNode) % 2 != 0 ? -1.0L : 1.0L;
    struct Wave {
        Extended value;
        bool known = true;
    };
    const auto wave = [&](int16_t from, int16_t at) {
        const ComplexValue minor = SystemMinorValue(work, order, from, at);
        const DeterminantKind kind = KindOf(minor);
        if (kind != DeterminantKind::Value) return Wave{Extended{}, kind != DeterminantKind::LostRange};
        return Wave{Scaled(Quotient(minor, det), (from == at ? 2.0L : 2.0L * sign) / z0)};
    };
    const Extended minusOne{-1.0L, 0.0L};
    const Wave w11 = wave(inputNode, inputNode);
    const Wave w21 = wave(inputNode, outputNode);
    const Wave w12 = wave(outputNode, inputNode);
    const Wave w22 = wave(outputNode, outputNode);
    const Extended s11 = Plus(w11.value, minusOne);
    const Extended s22 = Plus(w22.value, minusOne);
    const auto finite = [](const Extended& a) { return std::isfinite(a.re) && std::isfinite(a.im); };
    const bool known = w11.known && w21.known && w12.known && w22.known;
    if (!known || !finite(s11) || !finite(w21.value) || !finite(w12.value) || !finite(s22)) return s;
    s.computed = true;
    s.s11 = Rounded(s11);
    s.s21 = Rounded(w21.value);
    s.s12 = Rounded(w12.value);
    s.s22 = Rounded(s22);
    return s;
}

ReflectionMeasures MeasureReflection(const PortComplex& reflection) {
    ReflectionMeasures measures;
    const long double re = reflection.re;
    const long double im = reflection.im;
    long double magnitude = std::hypot(re, im);
    if (std::fabs(magnitude - 1) <= UNIT_REFLECTION_TOLERANCE) magnitude = 1;
    measures.magnitude = static_cast<double>(magnitude);
    measures.hasAngle = magnitude != 0;
    measures.angle = measures.hasAngle ? static_cast<double>(std::atan2(im, re) * RADIANS_TO_DEGREES) : 0.0;
    if (magnitude == 0) {
        measures.returnLoss = std::numeric_limits<double>::infinity();
    } else if (magnitude != 1) {
        measures.returnLoss = static_cast<double>(-20.0L * std::log10(magnitude));
    }
    if (magnitude == 1) {
        measures.standingWave = StandingWave::Infinite;
    } else if (magnitude > 1) {
        measures.standingWave = StandingWave::None;
    } else {
        measures.ratio = static_cast<double>((1 + magnitude) / (1 - magnitude));
    }
    return measures;
}
