// Determinants of the complex minors held in a workspace's minor matrices, by a
// left-looking LU elimination with row pivoting, in place.  Numerical trouble
// (a zero pivot, a pivot that is not finite) does not stop the elimination;
// it is part of the value handed back, and a caller that wants one verdict
// over several determinants combines theirs.
//
// A determinant of order 31 easily lies beyond the range of a double (31
// pivots of 1E-11 siemens give 1E-341), although the ratio of two of them is
// an ordinary number; a system with lines in chain form has up to
// MAX_UNKNOWNS rows.  Determinants are therefore handed back as a mantissa
// and a binary exponent, value = mantissa * 2^exponent.  Whenever the value
// itself is a normal double, the exponent is 0 and the mantissa is the value,
// rounded exactly as a plain product would be; only values a double cannot
// hold carry an exponent.
#pragma once

#include <cstdint>

#include "analysis/response_work.h"

// (re + j im) * 2^exponent.
// trouble: a zero pivot before the last (the determinant is then 0), or a
// pivot that is not finite (the value is then not to be used).
// lostRange: a cell of the elimination left the range of a double (it
// underflowed or overflowed on being rounded), so a determinant that came
// out 0, or trouble with a pivot that was not finite, says nothing about the
// true determinant; a value that is neither keeps its bits.
struct ComplexValue {
    double re = 0;
    double im = 0;
    int32_t exponent = 0;
    bool trouble = false;
    bool lostRange = false;
};

// Determinant of rows/columns 1..m of work.admittanceReal/admittanceImag,
// which are left overwritten with the factors.  1 <= m <= MAX_UNKNOWNS.  An
// order of 1 is the single cell and never has trouble, even when it is 0.
ComplexValue ComplexDeterminant(ResponseWork& work, int16_t m);

// magnitude * 2^exponent at phase degrees.
struct PolarValue {
    double magnitude = 0;  // >= 0
    double phase = 0;      // degrees, -180..180
    int32_t exponent = 0;
    bool trouble = false;    // as in ComplexValue
    bool lostRange = false;  // as in ComplexValue
};

// The determinant of rows/columns 1..m of the minor matrices (a minor formed
// there by the caller) in polar form; they are left overwritten.
PolarValue DeterminantPolar(ResponseWork& work, int16_t m);
