// Determinants of the complex minors held in the model's work matrices, by a
// left-looking LU elimination with row pivoting, in place.  Trouble (a zero
// pivot, a product that would leave the range of a double) sets a flag that
// only the caller clears.
#pragma once

#include <cstdint>

#include "circuit/network_model.h"

struct ComplexValue {
    double re = 0;
    double im = 0;
};

// Determinant of rows/columns 1..m of the work matrices, which are left
// overwritten with the factors.  m >= 1.
ComplexValue ComplexDeterminant(NetworkModel& model, int16_t m, bool& flag);

struct PolarValue {
    double magnitude = 0;  // >= 0
    double phase = 0;      // degrees, -180..180
};

// Forms the minor (n, removedRow, removedColumn) and returns its determinant
// in polar form.  The cofactor sign is the caller's business.
PolarValue CofactorPolar(NetworkModel& model, int16_t n, int16_t removedRow, int16_t removedColumn, double omega,
                         double inverseOmega, bool& flag);
