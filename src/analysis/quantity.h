// What the points of a sweep, and the measurements beside it, stand for.
// The transfer is what the analysis has always shown; the others are read
// the same way (amplitude, level, phase, and the delay from the phases), so
// that the sweep, the peak and the band work on any of them.
#pragma once

#include <cstdint>

#include "analysis/ports.h"
#include "analysis/response.h"
#include "circuit/network_model.h"

enum class PointQuantity : uint8_t {
    // V(output) / V(input): the response of the circuit to a voltage at its
    // input (ResponseAt).
    Transfer,
    // V(output) / I(input) in ohms: the response to a current driven into
    // the input (a deck's AC current source).  Its level is in dB of 1 ohm;
    // with the output at the input it is the input impedance.
    Transimpedance,
    // The input's reflection against Z0: amplitude |r|, level the return
    // loss -20 log10 |r| dB (so that the best match is the highest level,
    // +inf for a perfect one), phase arg r.
    ReturnLoss,
};

// What is computed at a frequency: the quantity, the nodes, and Z0 for a
// return loss.
struct QuantityProbe {
    PointQuantity quantity = PointQuantity::Transfer;
    double referenceImpedance = DEFAULT_REFERENCE_IMPEDANCE;
};

// The point of the quantity at f; for the transfer exactly ResponseAt's.
ResponsePoint QuantityAt(const NetworkModel& model, double f, int16_t n, int16_t inputNode, int16_t outputNode,
                         const QuantityProbe& probe, ResponseWork& work);

// The return loss point of an input port (PointQuantity::ReturnLoss): a
// port that could not be computed is a point that could not be.
ResponsePoint ReturnLossPoint(const InputPort& port);
