// Determinants of complex minors by a left-looking (Crout-style) LU
// factorisation with row pivoting, in place in a workspace's minor matrices:
// L with a unit diagonal below the diagonal, U on and above it.  The real
// and imaginary parts live in the two parallel tables admittanceReal and
// admittanceImag.
//
// Rounding: every cell is a 64-bit real and is rounded once per sub-step,
// when the sub-step stores it; the running sum of one cell over k and every
// other intermediate (pivot sizes, |pivot|^2, the diagonal product) is held
// in extended precision.  The order of the operations is fixed (pivot choice
// among equal candidates, which factors pair up in the product), because the
// results must not change by a bit from one build to the next.
#include "analysis/determinant.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cfenv>
#include <cmath>
#include <limits>
#include <utility>

#include "analysis/admittance.h"

namespace {

// A zero pivot is replaced by this divisor.  Every multiplier below a zero
// pivot is itself 0, so the quotients come out 0 and the elimination goes on;
// the zero pivot stays on the diagonal and makes the determinant 0.
constexpr long double ZERO_PIVOT_SUBSTITUTE = 1E300L;

constexpr long double PI = 3.141592653589793;

constexpr int STRIDE = MAX_UNKNOWNS + 1;  // from one row of a minor matrix to the next

// The inner product of the three elimination sub-steps, for one cell:
//   s := s - sum over k = 1..count of row[k] * column[k]
// with the terms taken in the order k = 1, 2, ..., both factors complex,
//   (p + jq)(u + jv) = (pu - qv) + j(pv + qu),
// the running sum held in extended precision and rounded once, into the
// cell.  row is a matrix row; column is read with a stride so that it may be
// a matrix column.
//
// Circuit matrices are mostly zeros, and a term whose row or column factor
// is 0 + j0 adds 0 to the sum, which leaves every non-zero sum exactly as it
// is (the factors are finite: partial pivoting keeps the multipliers near 1).
// So only the terms k whose factors are both non-zero are taken, in rising
// order; the sums keep their bits (at most the sign of a zero sum can
// differ, and no later step and no result depends on that sign: |pivot|^2,
// the pivot sizes and the polar form all treat -0 as 0).  Which factors are
// non-zero is kept as bit masks, bit k - 1 for term k: one per row for its
// multipliers left of the diagonal (L), one per column for its part of U
// above the diagonal.  A mask has a bit for each of the MAX_UNKNOWNS terms.
using TermMask = uint64_t;
static_assert(MAX_UNKNOWNS <= 64, "a term mask has a bit for every unknown");

// The bit of term k.
constexpr TermMask TermBit(int k) { return TermMask{1} << (k - 1); }

// The term a mask's lowest bit stands for.
int LowestTerm(TermMask mask) { return std::countr_zero(mask) + 1; }

// Terms 1..count all present.
constexpr TermMask AllTerms(int count) { return count >= 64 ? ~TermMask{0} : TermBit(count + 1) - 1; }

struct TermMasks {
    std::array<TermMask, MAX_UNKNOWNS + 1> row{};     // L: bit k - 1 when a[r][k] != 0, k < r
    std::array<TermMask, MAX_UNKNOWNS + 1> column{};  // U: bit k - 1 when a[k][c] != 0, k < c
};

// Rows (or columns) i + 1..m.
constexpr TermMask After(int i, int m) { return AllTerms(m) & ~AllTerms(i); }

// The bit of term k set when cell (r, c) is not 0: either part has a bit
// other than the sign set (a NaN counts as non-zero, as in a comparison
// with 0).  Formed without a branch, because whether a cell is 0 follows no
// pattern a processor could predict.
TermMask NonZeroBit(const SystemMatrix& re, const SystemMatrix& im, int16_t r, int16_t c, int k) {
    const uint64_t parts = std::bit_cast<uint64_t>(re[r][c]) | std::bit_cast<uint64_t>(im[r][c]);
    return static_cast<TermMask>((parts << 1) != 0) << (k - 1);
}

// The mask with the bits of terms a and b exchanged.
TermMask ExchangeBits(TermMask mask, int a, int b) {
    const TermMask differ = ((mask >> (a - 1)) ^ (mask >> (b - 1))) & 1;
    return mask ^ ((differ << (a - 1)) | (differ << (b - 1)));
}

[[gnu::always_inline]] inline void SubtractDotProduct(const double* rowRe, const double* rowIm, const double* columnRe,
                                                      const double* columnIm, int stride, int count, TermMask terms,
                                                      double& cellRe, double& cellIm) {
    if (terms == 0) {
        // Nothing to subtract: the cell would be widened and rounded back
        // to the very value it holds, so it is not touched at all.
        return;
    }
    long double re = cellRe;
    long double im = cellIm;
    const auto term = [&](int k) {
        const long double p = rowRe[k];
        const long double q = rowIm[k];
        const long double u = columnRe[k * stride];
        const long double v = columnIm[k * stride];
        re -= p * u - q * v;
        im -= p * v + q * u;
    };
    if (terms == AllTerms(count)) {
        for (int k = 1; k <= count; ++k) {
            term(k);
        }
    } else {
        for (; terms != 0; terms &= terms - 1) {
            term(LowestTerm(terms));
        }
    }
    cellRe = static_cast<double>(re);
    cellIm = static_cast<double>(im);
}

// Sub-step 2: the diagonal element of column i.
void EliminateDiagonal(SystemMatrix& re, SystemMatrix& im, int16_t i, const TermMasks& masks) {
    SubtractDotProduct(re[i].data(), im[i].data(), &re[0][i], &im[0][i], STRIDE, i - 1, masks.row[i] & masks.column[i],
                       re[i][i], im[i][i]);
}

long double PivotSize(const SystemMatrix& re, const SystemMatrix& im, int16_t row, int16_t column) {
    return std::fabs(static_cast<long double>(re[row][column])) + std::fabs(static_cast<long double>(im[row][column]));
}

// Sub-steps 1 and 3a's choice together: the lower part of column i, rows
// i + 1..m (when i > 1), each cell's size compared as soon as it is final,
// after the diagonal element (sub-step 2), which nothing here reads.  The
// earliest of equal candidates wins: a row replaces the candidate only when
// its element is strictly larger, so row i stays put on a tie.  Returns the
// row chosen as pivot row; nonZero gets a bit for every cell of the column,
// rows i..m, that is not 0.
int16_t EliminateColumnBelowAndChoosePivot(SystemMatrix& re, SystemMatrix& im, int16_t i, int16_t m,
                                           const TermMasks& masks, TermMask& nonZero) {
    int16_t chosen = i;
    long double largest = PivotSize(re, im, i, i);
    TermMask found = NonZeroBit(re, im, i, i, i);
    const TermMask columnTerms = masks.column[i];
    for (int16_t j = static_cast<int16_t>(i + 1); j <= m; ++j) {
        if (i > 1) {
            SubtractDotProduct(re[j].data(), im[j].data(), &re[0][i], &im[0][i], STRIDE, i - 1,
                               masks.row[j] & columnTerms, re[j][i], im[j][i]);
        }
        found |= NonZeroBit(re, im, j, i, j);
        // Selected rather than branched to: which row is larger follows no
        // pattern, and the comparison waits for the cell's long sum.
        const long double size = PivotSize(re, im, j, i);
        const bool larger = size > largest;
        chosen = larger ? j : chosen;
        largest = larger ? size : largest;
    }
    nonZero = found;
    return chosen;
}

// Exchanging two rows would change the determinant's sign; negating the row
// moved down changes it back, so the exchanges need no bookkeeping.
void ExchangeRows(SystemMatrix& re, SystemMatrix& im, int16_t i, int16_t p, int16_t m) {
    for (int16_t c = 1; c <= m; ++c) {
        const double upperRe = re[i][c];
        const double upperIm = im[i][c];
        re[i][c] = re[p][c];
        im[i][c] = im[p][c];
        re[p][c] = -upperRe;
        im[p][c] = -upperIm;
    }
}

// The pivot of column i, chosen and brought onto the diagonal, as the pivot
// itself and |pivot|^2 (the divisor of the multipliers); zero when the
// pivot was 0 and the divisor is the substitute.
struct Pivot {
    long double re = 0;
    long double im = 0;
    long double squaredSize = 0;
    bool zero = false;
};

// Sub-step 3a's exchange: row p becomes the pivot row.
Pivot TakePivot(SystemMatrix& re, SystemMatrix& im, int16_t i, int16_t p, int16_t m) {
    if (p != i) {
        ExchangeRows(re, im, i, p, m);
    }
    Pivot pivot;
    pivot.re = re[i][i];
    pivot.im = im[i][i];
    pivot.squaredSize = pivot.re * pivot.re + pivot.im * pivot.im;
    if (pivot.squaredSize == 0) {
        pivot.zero = true;
        pivot.squaredSize = ZERO_PIVOT_SUBSTITUTE;
    }
    return pivot;
}

// Sub-step 3b: the multiplier of row k in column i.
// a / pivot = a * conj(pivot) / |pivot|^2.  A zero numerator divided by the
// positive |pivot|^2 is that same zero, sign and all, so the division, the
// slowest operation here, is left out for it (most multipliers of a
// circuit's matrix are 0).
[[gnu::always_inline]] inline void ScaleMultiplier(SystemMatrix& re, SystemMatrix& im, int16_t i, int16_t k,
                                                   const Pivot& pivot) {
    const long double ar = re[k][i];
    const long double ai = im[k][i];
    const long double realPart = ar * pivot.re + ai * pivot.im;
    const long double imagPart = ai * pivot.re - ar * pivot.im;
    const long double s = pivot.squaredSize;
    re[k][i] = static_cast<double>(realPart == 0 ? realPart : realPart / s);
    im[k][i] = static_cast<double>(imagPart == 0 ? imagPart : imagPart / s);
}

// Sub-steps 3b and 4 together: the multipliers of column i below the
// diagonal, and row i of U right of it (columns i + 1..m).  Neither reads
// what the other writes (row i's dot products take its multipliers left of
// column i and the rows above it), so they are taken in turns, one
// multiplier and one cell of the row: the slow divisions of the multipliers
// then run while the row's multiply-adds keep the other units busy.  Every
// cell gets exactly the operations it got in separate passes.  A multiplier
// is formed only where the cell is not 0 (lower, rows i + 1..m): a zero
// stays a zero, and most of a circuit's cells are zeros.  lower has at most
// one row for each column of the row, so the loop takes every multiplier.
// The masks of the new multipliers and of the row's cells are set on the
// way.
void ScaleColumnAndEliminateRow(SystemMatrix& re, SystemMatrix& im, int16_t i, int16_t m, const Pivot& pivot,
                                TermMask lower, TermMasks& masks) {
    const TermMask rowTerms = masks.row[i];
    for (int16_t j = static_cast<int16_t>(i + 1); j <= m; ++j) {
        if (lower != 0) {
            const auto k = static_cast<int16_t>(LowestTerm(lower));
            lower &= lower - 1;
            ScaleMultiplier(re, im, i, k, pivot);
            masks.row[k] |= NonZeroBit(re, im, k, i, i);
        }
        if (i > 1) {
            SubtractDotProduct(re[i].data(), im[i].data(), &re[0][j], &im[0][j], STRIDE, i - 1,
                               rowTerms & masks.column[j], re[i][j], im[i][j]);
        }
        masks.column[j] |= NonZeroBit(re, im, i, j, i);
    }
}

struct ExtendedComplex {
    long double re = 0;
    long double im = 0;
};

ExtendedComplex Multiply(const ExtendedComplex& a, const ExtendedComplex& b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

ExtendedComplex DiagonalElement(const SystemMatrix& re, const SystemMatrix& im, int16_t k) {
    return {re[k][k], im[k][k]};
}

// (value.re + j value.im) * 2^exponent, the running product of the diagonal.
struct ScaledProduct {
    ExtendedComplex value{1.0L, 0.0L};
    int32_t exponent = 0;
};

// The running product is rescaled only once it has moved this far from 1:
// a pair of pivots is at most 2^2048 or at least 2^-2148, so the product
// stays well inside the range of an extended real (2^16384) until the next
// rescaling.
constexpr long double RESCALE_ABOVE = 0x1p4096L;
constexpr long double RESCALE_BELOW = 0x1p-4096L;

// Moves the binary exponent of the larger part into the separate exponent,
// so that the parts stay near 1 however many pivots are multiplied.  Scaling
// by a power of two is exact, and binary rounding does not depend on it, so
// every later product rounds exactly as the unscaled product would.
void Rescale(ScaledProduct& d) {
    const long double larger = std::max(std::fabs(d.value.re), std::fabs(d.value.im));
    if (larger == 0 || !std::isfinite(larger) || (larger <= RESCALE_ABOVE && larger >= RESCALE_BELOW)) {
        return;
    }
    const int shift = std::ilogb(larger);
    d.value.re = std::scalbn(d.value.re, -shift);
    d.value.im = std::scalbn(d.value.im, -shift);
    d.exponent += shift;
}

// The product of the diagonal, multiplied in pairs taken from both ends of
// the diagonal (the order fixes the rounding, so it is kept).
ScaledProduct DiagonalProduct(const SystemMatrix& re, const SystemMatrix& im, int16_t m) {
    ScaledProduct d;
    int16_t last = m;
    if (m % 2 != 0) {
        d.value = DiagonalElement(re, im, m);
        last = static_cast<int16_t>(m - 1);
    }
    for (int16_t k = 1, l = last; k < l; ++k, --l) {
        const ExtendedComplex p = Multiply(DiagonalElement(re, im, k), DiagonalElement(re, im, l));
        d.value = Multiply(d.value, p);
        Rescale(d);
    }
    return d;
}

// The smallest and largest magnitudes a double holds at full precision.
constexpr long double NORMAL_MIN = std::numeric_limits<double>::min();
constexpr long double NORMAL_MAX = std::numeric_limits<double>::max();

// True when x * 2^exponent is a normal double (after rounding to one).
bool IsNormalDouble(long double x, int32_t exponent) {
    const long double plain = std::scalbn(x, exponent);
    return plain >= NORMAL_MIN && plain <= NORMAL_MAX && static_cast<double>(plain) <= NORMAL_MAX;
}

// (re + j im) * 2^exponent in the form the interface promises: exponent 0
// and the parts rounded once whenever the larger part is a normal double (so
// that such a value has exactly the bits an unscaled computation gives it),
// otherwise the larger part brought into [1, 2) before rounding.
ComplexValue SettleComplex(long double re, long double im, int32_t exponent) {
    const long double larger = std::max(std::fabs(re), std::fabs(im));
    if (larger == 0 || !std::isfinite(larger)) {
        return {static_cast<double>(re), static_cast<double>(im), 0};
    }
    if (IsNormalDouble(larger, exponent)) {
        return {static_cast<double>(std::scalbn(re, exponent)), static_cast<double>(std::scalbn(im, exponent)), 0};
    }
    const int shift = std::ilogb(larger);
    return {static_cast<double>(std::scalbn(re, -shift)), static_cast<double>(std::scalbn(im, -shift)),
            exponent + shift};
}

}  // namespace

ComplexValue ComplexDeterminant(ResponseWork& work, int16_t m) {
    assert(m <= MAX_UNKNOWNS);
    SystemMatrix& re = work.admittanceReal;
    SystemMatrix& im = work.admittanceImag;
    if (m <= 1) {
        return {re[1][1], im[1][1], 0};
    }
    // Whether a cell left the range of a double is read off the processor's
    // floating-point status afterwards rather than tested cell by cell: the
    // elimination's loops stay as they are, and only a rounding that loses
    // range raises underflow or overflow (the extended intermediates reach
    // neither).
    std::feclearexcept(FE_UNDERFLOW | FE_OVERFLOW);
    TermMasks masks;
    bool zeroPivot = false;
    for (int16_t i = 1; i <= m; ++i) {
        if (i > 1) {
            EliminateDiagonal(re, im, i, masks);
        }
        if (i < m) {
            // The exchange moves the rows' multipliers, and with them their
            // masks.
            TermMask nonZero = 0;
            const int16_t p = EliminateColumnBelowAndChoosePivot(re, im, i, m, masks, nonZero);
            const Pivot pivot = TakePivot(re, im, i, p, m);
            zeroPivot = zeroPivot || pivot.zero;
            std::swap(masks.row[i], masks.row[p]);
            const TermMask lower = ExchangeBits(nonZero, i, p) & After(i, m);
            ScaleColumnAndEliminateRow(re, im, i, m, pivot, lower, masks);
        }
    }
    const bool lostRange = std::fetestexcept(FE_UNDERFLOW | FE_OVERFLOW) != 0;
    const ScaledProduct d = DiagonalProduct(re, im, m);
    // Not finite: a cell grew beyond the range of a double during the
    // elimination.
    const bool notFinite = !std::isfinite(d.value.re) || !std::isfinite(d.value.im);
    ComplexValue value = SettleComplex(d.value.re, d.value.im, d.exponent);
    value.trouble = zeroPivot || notFinite;
    value.lostRange = lostRange;
    return value;
}

// Polar form without squaring the parts, so that a determinant near the top
// of the range cannot overflow on its way to a magnitude: |x| / cos(arctan t)
// with |t| <= 1 is the hypotenuse.  The phase does not depend on the scale,
// and the magnitude carries the determinant's exponent.
PolarValue DeterminantPolar(ResponseWork& work, int16_t m) {
    const ComplexValue value = ComplexDeterminant(work, m);
    const long double x = value.re;
    const long double y = value.im;
    long double magnitude = 0;
    long double phase = 0;
    if (std::fabs(y) <= std::fabs(x)) {
        const long double t = x != 0 ? y / x : 0.0L;
        const long double angle = std::atan(t);
        magnitude = std::fabs(x) / std::cos(angle);
        phase = angle * 180.0L / PI;
    } else {
        const long double t = x / y;
        const long double angle = std::atan(t);
        magnitude = std::fabs(y) / std::cos(angle);
        phase = SignOf(value.re) * SignOf(value.im) * (90.0L - std::fabs(angle) * 180.0L / PI);
    }
    if (x < 0) {
        phase += SignOf(value.im) * 180.0L;
    }
    // A magnitude settles as a complex value without imaginary part.
    const ComplexValue settled = SettleComplex(magnitude, 0, value.exponent);
    return {settled.re, static_cast<double>(phase), settled.exponent, value.trouble, value.lostRange};
}
