// The circuit seen from its ports: the impedance the generator sees at the
// input node, its reflection against a reference impedance Z0, and the
// scattering parameters of the two-port between the input node and the
// output node (each against ground) with both ports terminated in Z0.
//
// All of them come from the system of equations that gives the transfer
// (system.h), formed once for the frequency.  A unit current into node i
// gives it the voltage C(i, i) / det, so the input impedance is the ratio of
// a cofactor and the full determinant; the reflection is formed from that
// ratio and Z0 without an impedance ever being divided out, so an open or a
// shorted input gives +1 or -1 rather than an overflow.  For the
// scattering parameters the system is amended by the terminations, a
// conductance 1 / Z0 from each port node to ground: a source Vs behind Z0 is
// a current Vs / Z0 into the node, so with a unit current Vs = Z0 and
//
//   S11 = 2 V(in) / Vs - 1,   S21 = 2 V(out) / Vs,
//
// and S12, S22 the same from a unit current into the output node.  Both
// drives are computed, so a circuit with controlled sources gets its own
// S12 rather than a copy of S21.
#pragma once

#include <cstdint>

#include "analysis/response_work.h"
#include "circuit/network_model.h"

// The reference impedance when none is given, ohms.
constexpr double DEFAULT_REFERENCE_IMPEDANCE = 50;

struct PortComplex {
    double re = 0;
    double im = 0;
};

enum class PortOutcome : uint8_t {
    Computed,  // the impedance is a value (0, a shorted input, included)
    Open,      // the circuit draws no current at the input: the impedance is infinite, the reflection +1
    Failed,    // a singular network, or a determinant beyond the range of a double
};

// The input of the circuit as written, at one frequency.
struct InputPort {
    double frequency = 0;
    PortOutcome outcome = PortOutcome::Failed;
    PortComplex impedance;   // ohms; Computed only
    PortComplex reflection;  // against Z0; Computed and Open
};

// n is the usable node count (at least 2), inputNode in 1..n, z0 > 0.
// Reads the model and writes nothing but the workspace.
InputPort InputPortAt(const NetworkModel& model, double f, int16_t n, int16_t inputNode, double z0, ResponseWork& work);

// The two-port input node / output node, both terminated in z0.
struct Scattering {
    double frequency = 0;
    bool computed = false;  // false: the terminated network is singular, or out of range
    PortComplex s11;
    PortComplex s21;
    PortComplex s12;
    PortComplex s22;
};

// inputNode and outputNode in 1..n and different.
Scattering ScatteringAt(const NetworkModel& model, double f, int16_t n, int16_t inputNode, int16_t outputNode,
                        double z0, ResponseWork& work);

// A reflection whose magnitude lies this close to 1 is taken as 1: a
// lossless input reflects all that reaches it, and what its rounding leaves
// of the difference (parts in 1E-16 to 1E-13 of the impedance) would read as
// a standing-wave ratio of 1E13 or more, a number no circuit has.  The
// engine's results are promised to 1E-9, and a ratio beyond 2E9 says no
// more than "infinite".
constexpr double UNIT_REFLECTION_TOLERANCE = 1E-9;

enum class StandingWave : uint8_t {
    Finite,    // ratio holds it
    Infinite,  // |reflection| is 1 (within the tolerance)
    None,      // |reflection| above 1: an input that gives back more than reaches it has no ratio
};

// What a reflection reads as.
struct ReflectionMeasures {
    double magnitude = 0;   // |reflection|, exactly 1 within UNIT_REFLECTION_TOLERANCE of it
    double returnLoss = 0;  // -20 log10 |reflection| dB: 0 where it counts as 1, +inf for a perfect match
    bool hasAngle = false;  // false for a reflection of exactly 0
    double angle = 0;       // degrees, -180 to 180
    StandingWave standingWave = StandingWave::Finite;
    double ratio = 1;  // the standing-wave ratio (1 + |r|) / (1 - |r|), when Finite
};

ReflectionMeasures MeasureReflection(const PortComplex& reflection);
