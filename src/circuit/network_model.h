// The numeric form of a circuit: frequency-independent nodal matrices, the
// table of transmission lines and stubs and the node-use flags.  The
// analysis only reads it (its scratch is a workspace of its own).
//
// Matrices are indexed by node number 0..MAX_NODES for row (current balance
// of a node) and column (voltage of a node).  All nodes are stamped alike;
// ground's row and column are only left out when a minor is formed.
#pragma once

#include <array>
#include <cstdint>

constexpr int16_t MAX_NODES = 32;
constexpr int16_t MAX_LINE_RECORDS = 16;

using NodeMatrix = std::array<std::array<double, MAX_NODES + 1>, MAX_NODES + 1>;
using NodeFlags = std::array<bool, MAX_NODES + 1>;

enum class LineKind : int16_t { None = 0, Tline = 1, OpenStub = 2, ShortedStub = 3 };

struct LineRecord {
    double impedance = 0;  // ohms
    double delay = 0;      // one-way, seconds
    LineKind kind = LineKind::None;
    int16_t inCentre = 0;
    int16_t inShield = 0;
    int16_t outCentre = 0;  // meaningful for a line only
    int16_t outShield = 0;
};

struct NetworkModel {
    std::array<LineRecord, MAX_LINE_RECORDS + 1> lineRecords{};  // numbered from 1
    NodeMatrix conductance{};                                    // siemens, transconductances included
    NodeMatrix capacitance{};                                    // farads
    NodeMatrix inverseInductance{};                              // 1/henries
    NodeFlags nodeUsed{};
    int16_t highestNode = 0;
    int16_t lineRecordCount = 0;
    bool groundIsZero = false;
};

// Empties every table.  (The screen colours are the shell's business: the
// engine touches no screen.)
void ClearNetworkModel(NetworkModel& model);

// Adds v between nodes i and j of one matrix and marks both nodes used.
void StampTwoTerminal(int16_t i, int16_t j, NodeFlags& nodeUsed, double v, NodeMatrix& matrix);

// Adds a current gm * (V(controlPlus) - V(controlMinus)) flowing into
// outputPlus and out of outputMinus; marks the four nodes used.
void StampControlledSource(int16_t controlPlus, int16_t controlMinus, int16_t outputPlus, int16_t outputMinus,
                           NodeFlags& nodeUsed, double gm, NodeMatrix& matrix);
