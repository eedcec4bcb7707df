// The scratch of one transfer computation: the system of equations at one
// frequency, and the matrices in which its minors are formed and factored.
// The model stays as the circuit check left it, so any number of callers
// (the batch sweep's threads) may share one model, each with a workspace of
// its own.  A workspace holds nothing from one call to the next; it is a
// record of its own only because it is too large to be formed afresh on
// every call.
//
// The system's unknowns are the voltages of the nodes 1..n and, for every
// line written in its chain form at this frequency (admittance.h says
// when), the currents at its two ports: at most 2 for each of the
// MAX_LINE_RECORDS lines.
#pragma once

#include <array>
#include <cstdint>

#include "circuit/network_model.h"

constexpr int16_t MAX_UNKNOWNS = MAX_NODES + 2 * MAX_LINE_RECORDS;

using SystemMatrix = std::array<std::array<double, MAX_UNKNOWNS + 1>, MAX_UNKNOWNS + 1>;

// A line written into the system in its chain form: its record and its
// cos(theta) and sin(theta) at the current frequency.
struct ChainedLine {
    int16_t record = 0;
    long double cosine = 0;
    long double sine = 0;
};

struct ResponseWork {
    NodeMatrix lineSusceptance{};  // the lines in admittance form and the stubs, rows/columns from 0
    std::array<ChainedLine, MAX_LINE_RECORDS> chainedLines{};
    int16_t chainedLineCount = 0;
    SystemMatrix systemReal{};      // the whole system, rows/columns 1..order
    SystemMatrix systemImag{};      // its imaginary part
    SystemMatrix admittanceReal{};  // real part of a minor, rows/columns from 1, factored in place
    SystemMatrix admittanceImag{};  // imaginary part of the same minor
};
