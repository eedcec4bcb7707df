// Seeded random circuits for the comparison with ngspice.
//
// Every circuit is connected: a spanning tree of resistors, inductors and
// capacitors joins all its non-ground nodes, one or more of them go to
// ground, and further components (more
// R, L and C, a controlled source of each kind in turn, lines and both stub
// kinds) are laid over it.  Values are drawn around a centre frequency f0 so
// that every element matters somewhere in the sweep: resistances and the
// reactances at f0 lie between 20 ohm and 5 kohm, line lengths between 0.2 and
// 3 radians at f0, and the sweep spans f0 by up to two decades each way.
// Ground is node 0 for even seeds and the highest node for odd ones.
//
// The sequence of circuits depends only on the seed: std::mt19937_64 is
// fully specified by the standard, and the generator maps its raw output to
// numbers itself instead of using the library's distributions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "spice/spice_netlist.h"

constexpr int GENERATED_MAX_NODES = 12;  // ground included

struct GeneratedCircuit {
    std::vector<std::string> lines;
    int inputNode = 1;  // circuit numbering, both in 1..usableNodes
    int outputNode = 2;
    int usableNodes = 0;
    bool groundIsZero = true;
    SpiceSweep sweep;
    double centreFrequency = 0;
    std::vector<std::array<int, 2>> links;  // node pairs joined by R, L, C, output resistances and stubs
};

void GenerateCircuit(uint64_t seed, GeneratedCircuit& circuit);

// True when the links join the nodes 1..usableNodes to each other without
// passing through ground, and at least one of them to ground.
bool CircuitIsConnected(const GeneratedCircuit& circuit);
