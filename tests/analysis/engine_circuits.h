// Small circuits for the engine tests, described once as a parts list and
// turned two ways: into a NetworkModel through the circuit stamps, and into
// the full complex nodal admittance matrix by a reference formula that
// shares no code with the engine.  Solving that matrix directly gives node
// voltages to hold the cofactor route of ResponseAt against.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/sweep.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"

namespace engine_test {

using Complex = std::complex<long double>;

enum class PartKind { Resistor, Capacitor, Inductor, Transconductance, Line, OpenStub, ShortedStub };

// Two-terminal parts use a and b.  A transconductance drives
// value * (V(a) - V(b)) into node c and out of node d, with no output
// resistance of its own.  Lines use a, b as the input port (centre, shield)
// and c, d as the output port; value is the one-way delay in seconds and
// impedance the characteristic impedance.
struct Part {
    PartKind kind;
    int16_t a;
    int16_t b;
    int16_t c = 0;
    int16_t d = 0;
    double value = 0;
    double impedance = 0;
};

// Named circuits shared by the tests.  Values are deliberately not round.
// R from 1 to 2, C from 2 to ground: a first-order low-pass, corner
// 1 / (2 pi R C) = 2257.6 Hz.
inline const std::vector<Part> RC_LOWPASS_1K5_47N = {
    {PartKind::Resistor, 1, 2, 0, 0, 1.5E3},
    {PartKind::Capacitor, 2, 0, 0, 0, 47E-9},
};

// Two RC sections, so the phase runs on towards -180.
inline const std::vector<Part> RC_LADDER = {
    {PartKind::Resistor, 1, 2, 0, 0, 1.5E3},
    {PartKind::Capacitor, 2, 0, 0, 0, 47E-9},
    {PartKind::Resistor, 2, 3, 0, 0, 2.2E3},
    {PartKind::Capacitor, 3, 0, 0, 0, 10E-9},
};

// An LC low-pass between 50 ohm terminations; no node 0, so ground is node 4.
inline const std::vector<Part> LC_FILTER_GROUND_LAST = {
    {PartKind::Resistor, 1, 2, 0, 0, 50},     {PartKind::Capacitor, 2, 4, 0, 0, 220E-12},
    {PartKind::Inductor, 2, 3, 0, 0, 1.2E-6}, {PartKind::Capacitor, 3, 4, 0, 0, 470E-12},
    {PartKind::Resistor, 3, 4, 0, 0, 50},
};

// A transconductance stage: gm V(1) drawn out of the collector node 2 into
// ground, an RC coupling to node 3.
inline const std::vector<Part> INVERTING_STAGE = {
    {PartKind::Resistor, 1, 0, 0, 0, 1E5},   {PartKind::Transconductance, 1, 0, 0, 2, 0.0385},
    {PartKind::Resistor, 2, 0, 0, 0, 2.7E3}, {PartKind::Capacitor, 2, 3, 0, 0, 1E-9},
    {PartKind::Resistor, 3, 0, 0, 0, 10E3},  {PartKind::Capacitor, 2, 0, 0, 0, 15E-12},
};

// Lines and stubs, one line with both shields off ground.
inline const std::vector<Part> LINES_AND_STUBS = {
    {PartKind::Resistor, 1, 2, 0, 0, 47},
    {PartKind::Line, 2, 0, 3, 0, 3.3E-9, 75},
    {PartKind::ShortedStub, 2, 0, 7, 8, 0.7E-9, 100},
    {PartKind::OpenStub, 3, 0, 0, 0, 1.1E-9, 50},
    {PartKind::Line, 3, 0, 4, 5, 2.1E-9, 60},
    {PartKind::Resistor, 4, 5, 0, 0, 60},
    {PartKind::Resistor, 5, 0, 0, 0, 10},
    {PartKind::Capacitor, 4, 0, 0, 0, 2.2E-12},
};

// A 10 ns line into its own characteristic impedance: V(2) = V(1) e^(-j w T),
// amplitude 1 and a group delay of exactly 10 ns at every frequency.
constexpr double MATCHED_LINE_DELAY = 10E-9;
inline const std::vector<Part> MATCHED_LINE = {
    {PartKind::Resistor, 1, 0, 0, 0, 75},
    {PartKind::Line, 1, 0, 2, 0, MATCHED_LINE_DELAY, 75},
    {PartKind::Resistor, 2, 0, 0, 0, 75},
};

// Stamps the parts and settles highestNode and groundIsZero the way the
// circuit check does: ground is node 0 when node 0 is used, else the highest
// node.
void BuildModel(std::span<const Part> parts, NetworkModel& model);

// Usable node count of a built model.
int16_t UsableNodes(const NetworkModel& model);

// The full nodal admittance matrix over nodes 0..highestNode at omega
// (omega > 0), from closed forms of every part.
std::vector<std::vector<Complex>> ReferenceAdmittance(std::span<const Part> parts, const NetworkModel& model,
                                                      long double omega);

// V(output) / V(input) for a unit current into the input node, by direct
// solution of the nodal equations with ground struck out.
Complex ReferenceTransfer(std::span<const Part> parts, const NetworkModel& model, double f, int16_t inputNode,
                          int16_t outputNode);

// The node voltages 1..n (index 0 unused) for a unit current into the
// driven node, by direct solution of the nodal equations with ground struck
// out, each node of `shunts` given a conductance to ground besides (the
// terminations of a port).
struct Shunt {
    int16_t node = 0;
    long double conductance = 0;
};
std::vector<Complex> ReferenceVoltages(std::span<const Part> parts, const NetworkModel& model, double f,
                                       int16_t drivenNode, std::span<const Shunt> shunts = {});

// The determinant of a square complex matrix by cofactor expansion along the
// first row.
Complex ExpandDeterminant(const std::vector<std::vector<Complex>>& matrix);

// Phase of a complex number in degrees, -180..180.
long double PhaseDegrees(Complex z);

// Parameters of a sweep between two nodes, the rest at their start values.
AnalysisParameters SweepParameters(double start, double stop, int16_t count, bool linear, int16_t in, int16_t out);

// Every step of the sequential SweepNext loop.
std::vector<SweepStep> RunSweep(const NetworkModel& model, const AnalysisParameters& parameters, ResponseWork& work);

// Two points with the same bits in every field.
bool SamePoint(const ResponsePoint& a, const ResponsePoint& b);

}  // namespace engine_test
