// The scratch of one transfer computation: the matrices in which ResponseAt
// forms a frequency's two minors and factors them.  The model stays as the
// circuit check left it, so any number of callers (the batch sweep's
// threads) may share one model, each with a workspace of its own.  A
// workspace holds nothing from one call to the next; it is a record of its
// own only because it is too large to be formed afresh on every call.
#pragma once

#include "circuit/network_model.h"

struct ResponseWork {
    NodeMatrix lineSusceptance{};  // lines and stubs at the current frequency, rows/columns from 0
    NodeMatrix susceptance{};      // imaginary part of the whole matrix, rows/columns 1..n
    NodeMatrix admittanceReal{};   // real part of a minor, rows/columns from 1, factored in place
    NodeMatrix admittanceImag{};   // imaginary part of the same minor
};
