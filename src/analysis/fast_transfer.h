// The transfer at one frequency by the quicker road that the tolerance
// runs take: the same system as ResponseAt's (FormSystem, lines near a
// whole number of half waves in their chain form included), with the input
// node held at 1 V: its row and column are left out and its column, moved
// to the right-hand side, drives the others, so that the output's voltage
// is the transfer C(input, output) / C(input, input) itself.  That system
// is factored once, in double, with row pivoting, in an order of the
// unknowns chosen once for the circuit so that its zeros stay zeros
// (minimum degree), and the solution is refined by one step whose
// residual is formed in extended precision.
//
// Its results agree with ResponseAt's within 1E-9 (relative, in the
// complex transfer) on the circuits the tests hold it to, but they are not
// its bits: the nominal analysis, and run 0 of a tolerance analysis, are
// always ResponseAt's.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/response.h"
#include "analysis/response_work.h"
#include "circuit/network_model.h"

// Where a model's system can hold anything, and the order in which the
// unknowns are eliminated, found from it.  It is the model's own (one
// stamped with other values may cancel a cell that this one holds, or hold
// one this one cancels).  The order is found again whenever the set of
// lines in their chain form changes along a sweep, since their unknowns
// and couplings then come or go.
struct FastPlan {
    int16_t usableNodes = 0;
    int16_t inputNode = 0;
    // By node 1..n, bit c - 1 for every node c whose cell in the node's
    // row may be other than 0.
    std::array<uint64_t, MAX_NODES + 1> couplings{};
    // The chained lines (bit k - 1 for record k) the order is for.
    bool ordered = false;
    uint32_t chainedLines = 0;
    // By unknown of the reduced system (the system's unknowns without the
    // input, closing up: 1..order - 1), its place in the elimination.
    std::array<int16_t, MAX_UNKNOWNS + 1> place{};
};

void PlanFastResponse(const NetworkModel& model, int16_t n, int16_t inputNode, FastPlan& plan);

// As ResponseAt: frequency, amplitude, level, phase and outcome at f, with
// the same sentinels for a point that has no transfer (a singular system,
// a transfer of exactly 0, one beyond the range of a double).  Which
// outcome a degenerate point names is the factorization's view, which
// need not be the cofactors'.  The plan must be the model's, for n and
// inputNode; it is ordered anew when the chained lines differ from its
// last point's.  Writes nothing but the workspace and the plan.
ResponsePoint FastResponseAt(const NetworkModel& model, FastPlan& plan, double f, int16_t outputNode,
                             ResponseWork& work);
