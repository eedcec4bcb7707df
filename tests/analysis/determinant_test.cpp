#include "analysis/determinant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/engine_circuits.h"

namespace {

using engine_test::Complex;
using engine_test::ExpandDeterminant;
using Rows = std::vector<std::vector<Complex>>;

const Complex J(0, 1);

void LoadWork(ResponseWork& work, const Rows& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows.size(); ++c) {
            work.admittanceReal[r + 1][c + 1] = static_cast<double>(rows[r][c].real());
            work.admittanceImag[r + 1][c + 1] = static_cast<double>(rows[r][c].imag());
        }
    }
}

ComplexValue Determinant(const Rows& rows, ResponseWork& work) {
    work = ResponseWork{};
    LoadWork(work, rows);
    return ComplexDeterminant(work, static_cast<int16_t>(rows.size()));
}

Complex ValueOf(const ComplexValue& d) { return {d.re, d.im}; }

// A matrix whose first column is all zero: trouble at its first pivot.
const Rows ZERO_FIRST_COLUMN = {{0, 1, 2}, {0, 3, 4}, {0, 5, 7}};
const Rows WITHOUT_TROUBLE = {{1, 2}, {3, 4}};

struct DeterminantCase {
    std::string name;
    Rows rows;
    Complex expected;
    bool flagged;
};

// Determinants by hand, with their trouble.  The trouble is the
// determinant's own: one met by the determinant before does not carry over.
TEST(ComplexDeterminant, SmallMatricesAndTheirTrouble) {
    const std::vector<DeterminantCase> cases = {
        {"real 2x2 needing an exchange", {{1, 2}, {3, 4}}, -2, false},
        {"zero first column", ZERO_FIRST_COLUMN, 0, true},
        {"zero last pivot only", {{1, 2}, {2, 4}}, 0, false},
        {"complex 3x3", {{2.0L + J, 1, 0}, {1, 3.0L - 2.0L * J, J}, {0, -J, 1.0L + J}}, 6.0L + 5.0L * J, false},
        {"order 1, zero", {{0}}, 0, false},
        {"order 1, complex", {{-2.5L + 0.75L * J}}, -2.5L + 0.75L * J, false},
    };
    ResponseWork work;
    for (const DeterminantCase& row : cases) {
        for (bool troubleBefore : {false, true}) {
            const ComplexValue earlier = Determinant(troubleBefore ? ZERO_FIRST_COLUMN : WITHOUT_TROUBLE, work);
            ASSERT_EQ(earlier.trouble, troubleBefore);
            const ComplexValue value = Determinant(row.rows, work);
            const Complex d = ValueOf(value);
            EXPECT_NEAR(static_cast<double>(d.real()), static_cast<double>(row.expected.real()), 1E-14) << row.name;
            EXPECT_NEAR(static_cast<double>(d.imag()), static_cast<double>(row.expected.imag()), 1E-14) << row.name;
            EXPECT_EQ(value.trouble, row.flagged) << row.name << ", trouble before " << troubleBefore;
        }
    }
}

struct PivotCase {
    std::string name;
    Rows rows;
    Complex firstPivot;  // what ends up in row 1, column 1
};

// Size is |Re| + |Im|; only a strictly larger candidate displaces the row
// above it, and the row moved down is negated so the sign needs no fix.
TEST(ComplexDeterminant, PivotChoiceAndExchange) {
    const std::vector<PivotCase> cases = {
        {"larger row below wins", {{1, 2}, {3, 4}}, 3},
        {"tie keeps row 1", {{1.0L + J, 5}, {-2, 1}}, 1.0L + J},
        {"tie below keeps the earlier row", {{1, 2, 0}, {3, 1, 1}, {3.0L * J, 0, 1}}, 3},
        {"complex size beats larger real part", {{2.5L, 1, 0}, {-1.5L + 1.5L * J, 2, 1}, {1, 1, 1}}, -1.5L + 1.5L * J},
    };
    ResponseWork work;
    for (const PivotCase& row : cases) {
        const ComplexValue value = Determinant(row.rows, work);
        const Complex d = ValueOf(value);
        EXPECT_EQ(work.admittanceReal[1][1], static_cast<double>(row.firstPivot.real())) << row.name;
        EXPECT_EQ(work.admittanceImag[1][1], static_cast<double>(row.firstPivot.imag())) << row.name;
        const Complex expected = ExpandDeterminant(row.rows);
        EXPECT_LT(std::abs(d - expected), 1E-14L * std::abs(expected)) << row.name;
        EXPECT_FALSE(value.trouble) << row.name;
    }
}

TEST(ComplexDeterminant, AgreesWithCofactorExpansion) {
    std::mt19937 generator(20240611);
    std::uniform_real_distribution<double> part(-1.0, 1.0);
    ResponseWork work;
    for (size_t order = 2; order <= 7; ++order) {
        for (int sample = 0; sample < 5; ++sample) {
            Rows rows(order, std::vector<Complex>(order));
            for (auto& row : rows) {
                for (auto& cell : row) {
                    cell = Complex(part(generator), part(generator));
                }
            }
            const ComplexValue value = Determinant(rows, work);
            const Complex d = ValueOf(value);
            const Complex expected = ExpandDeterminant(rows);
            EXPECT_LT(std::abs(d - expected), 1E-13L * std::abs(expected))
                << "order " << order << ", sample " << sample;
            EXPECT_FALSE(value.trouble) << "order " << order << ", sample " << sample;
        }
    }
}

struct ProductCase {
    std::string name;
    std::vector<long double> diagonal;
    long double expected;
};

long double ValueOf(const ComplexValue& d, long double part) { return std::scalbn(part, d.exponent); }

// The diagonal is multiplied in pairs from both ends, into a mantissa and a
// binary exponent: a product beyond the range of a double is a value like any
// other, and only a value a double cannot hold carries an exponent.
TEST(ComplexDeterminant, DiagonalProductBeyondTheRangeOfADouble) {
    const std::vector<ProductCase> cases = {
        {"even order", {2, 3, 5, 7}, 210},
        {"1E200 met by 1E150", {1E75L, 1E75L, 1E200L}, 1E350L},
        {"1E100 met by 1E150", {1E75L, 1E75L, 1E100L}, 1E250L},
        {"large on the way, small at the end", {1E75L, 2, 3, 1E75L, 1E200L}, 6E350L},
        {"outer pairs meet first", {1E160L, 1E160L, 1E-160L, 1E-160L}, 1},
        {"31 pivots of 1E-11", std::vector<long double>(31, 1E-11L), 1E-341L},
        {"31 pivots of 1E10", std::vector<long double>(31, 1E10L), 1E310L},
        {"31 pivots of 1E300 and 1E-300", {1E300L, 1E300L, 1E300L, 1E-300L, 1E-300L, 1E-300L, 5}, 5},
    };
    ResponseWork work;
    for (const ProductCase& row : cases) {
        Rows rows(row.diagonal.size(), std::vector<Complex>(row.diagonal.size()));
        for (size_t k = 0; k < row.diagonal.size(); ++k) {
            rows[k][k] = static_cast<double>(row.diagonal[k]);
        }
        work = ResponseWork{};
        LoadWork(work, rows);
        const ComplexValue d = ComplexDeterminant(work, static_cast<int16_t>(rows.size()));
        EXPECT_NEAR(static_cast<double>(ValueOf(d, d.re) / row.expected), 1.0, 1E-14) << row.name;
        EXPECT_EQ(d.im, 0) << row.name;
        EXPECT_FALSE(d.trouble) << row.name;
        const bool holdable = std::fabs(row.expected) >= 1E-300L && std::fabs(row.expected) <= 1E300L;
        EXPECT_EQ(d.exponent == 0, holdable) << row.name << ": exponent " << d.exponent;
    }
}

// Scaling the running product by powers of two changes no rounding: a
// determinant a double holds has exactly the bits of the plain product of its
// pivots in extended precision, taken in the same pairs.
TEST(ComplexDeterminant, ValuesInRangeHaveThePlainProductsBits) {
    std::mt19937 generator(77);
    std::uniform_real_distribution<double> part(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-9, 9);
    ResponseWork work;
    for (int sample = 0; sample < 200; ++sample) {
        const int16_t m = static_cast<int16_t>(2 + sample % 30);
        work = ResponseWork{};
        for (int16_t k = 1; k <= m; ++k) {
            work.admittanceReal[k][k] = std::ldexp(part(generator), scale(generator));
            work.admittanceImag[k][k] = std::ldexp(part(generator), scale(generator));
        }
        // The plain product, paired as the determinant pairs it.
        using Extended = std::complex<long double>;
        const auto diagonal = [&](int16_t k) { return Extended(work.admittanceReal[k][k], work.admittanceImag[k][k]); };
        const auto times = [](Extended a, Extended b) {
            return Extended(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
        };
        Extended plain(1, 0);
        int16_t last = m;
        if (m % 2 != 0) {
            plain = diagonal(m);
            last = static_cast<int16_t>(m - 1);
        }
        for (int16_t k = 1, l = last; k < l; ++k, --l) {
            plain = times(plain, times(diagonal(k), diagonal(l)));
        }
        const ComplexValue d = ComplexDeterminant(work, m);
        ASSERT_EQ(d.exponent, 0) << "sample " << sample;
        EXPECT_EQ(d.re, static_cast<double>(plain.real())) << "sample " << sample;
        EXPECT_EQ(d.im, static_cast<double>(plain.imag())) << "sample " << sample;
    }
}

struct PolarCase {
    std::string name;
    double re;
    double im;
    double magnitude;
    double phase;
};

// A 1 x 1 determinant is the value to convert.
TEST(DeterminantPolar, PolarForm) {
    const std::vector<PolarCase> cases = {
        {"positive imaginary", 0, 5, 5, 90},
        {"negative real", -3, 0, 3, 180},
        {"third quadrant", -1, -2, std::sqrt(5.0), -116.56505117707799},
        {"fourth quadrant", 1, -1, std::sqrt(2.0), -45},
        {"second quadrant, steep", -0.5, 4, std::sqrt(16.25), 97.125016348901795},
        {"zero", 0, 0, 0, 0},
        {"near the top of the range", 1E308, 1E308, 1.4142135623730951E308, 45},
    };
    ResponseWork work;
    for (const PolarCase& row : cases) {
        work = ResponseWork{};
        work.admittanceReal[1][1] = row.re;
        work.admittanceImag[1][1] = row.im;
        const PolarValue polar = DeterminantPolar(work, 1);
        EXPECT_NEAR(polar.magnitude, row.magnitude, 1E-15 * row.magnitude) << row.name;
        EXPECT_NEAR(polar.phase, row.phase, 1E-12) << row.name;
        EXPECT_FALSE(polar.trouble) << row.name;
        EXPECT_EQ(polar.exponent, 0) << row.name;
    }
}

// A determinant of 1E400 (1 - j) (2 x 2: 1E200 on the diagonal, -1E200 j
// more in row 2) keeps its phase, and its magnitude carries the exponent.
TEST(DeterminantPolar, MagnitudeBeyondTheRangeOfADouble) {
    ResponseWork work;
    work = ResponseWork{};
    work.admittanceReal[1][1] = 1E200;
    work.admittanceReal[2][2] = 1E200;
    work.admittanceImag[2][2] = -1E200;
    const PolarValue polar = DeterminantPolar(work, 2);
    EXPECT_FALSE(polar.trouble);
    EXPECT_NE(polar.exponent, 0);
    const long double magnitude = std::scalbn(static_cast<long double>(polar.magnitude), polar.exponent);
    EXPECT_NEAR(static_cast<double>(magnitude / (std::sqrt(2.0L) * 1E400L)), 1.0, 1E-15);
    EXPECT_NEAR(polar.phase, -45, 1E-12);
}

// The polar form hands on the trouble of the determinant it converts, and
// keeps it apart from a plain zero: a zero first column is trouble, a zero
// last pivot is not.
TEST(DeterminantPolar, CarriesTheDeterminantsTrouble) {
    const std::vector<DeterminantCase> cases = {
        {"zero first column", ZERO_FIRST_COLUMN, 0, true},
        {"zero last pivot only", {{1, 2}, {2, 4}}, 0, false},
        {"real 2x2 needing an exchange", {{1, 2}, {3, 4}}, -2, false},
    };
    ResponseWork work;
    for (const DeterminantCase& row : cases) {
        work = ResponseWork{};
        LoadWork(work, row.rows);
        const PolarValue polar = DeterminantPolar(work, static_cast<int16_t>(row.rows.size()));
        EXPECT_EQ(polar.trouble, row.flagged) << row.name;
        EXPECT_FALSE(polar.lostRange) << row.name;
        EXPECT_NEAR(polar.magnitude, static_cast<double>(std::abs(row.expected)), 1E-14) << row.name;
    }
}

}  // namespace

namespace {

// Every bit of the determinants of seeded random matrices of every order up
// to 31, as one fingerprint per kind of matrix: the elimination may be
// reorganised for speed, but not by one unit in the last place of any
// result.  The fingerprints are those of the plain one-cell-at-a-time
// elimination.  The factors left in the matrix are taken in too, except for
// the sign of a zero, which no result depends on.  Besides matrices with few
// zeros there are sparse ones, as a circuit's are, with a full diagonal, so
// that fill-in and skipped terms count.
struct FingerprintCase {
    const char* kind;
    uint64_t seed;
    int zerosInThirteen;  // share of the cells off the diagonal that are exactly 0, of either sign
    uint64_t expected;
};

uint64_t DeterminantFingerprint(const FingerprintCase& kind) {
    std::mt19937_64 generator(kind.seed);
    uint64_t hash = 14695981039346656037ULL;  // FNV-1a, 64 bits
    const auto mix = [&hash](double value) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xFF;
            hash *= 1099511628211ULL;
        }
    };
    ResponseWork work;
    for (int sample = 0; sample < 4; ++sample) {
        for (int16_t m = 1; m <= MAX_NODES - 1; ++m) {
            work = ResponseWork{};
            for (int16_t r = 1; r <= m; ++r) {
                for (int16_t c = 1; c <= m; ++c) {
                    // Mantissas of 53 random bits and exponents from 2^-20 to
                    // 2^20.
                    const uint64_t draw = generator();
                    const double mantissa = static_cast<double>(draw >> 11) / 9007199254740992.0 - 0.5;
                    const int exponent = static_cast<int>(draw % 41) - 20;
                    const bool zero =
                        static_cast<int>(draw % 13) < kind.zerosInThirteen && (r != c || kind.zerosInThirteen == 1);
                    const double signedZero = draw % 2 == 0 ? 0.0 : -0.0;
                    work.admittanceReal[r][c] = zero ? signedZero : std::ldexp(mantissa, exponent);
                    work.admittanceImag[r][c] =
                        zero || draw % 7 == 0 ? signedZero : std::ldexp(mantissa * 0.75, -exponent);
                }
            }
            const ComplexValue d = ComplexDeterminant(work, m);
            mix(d.re);
            mix(d.im);
            mix(static_cast<double>(d.exponent));
            mix(d.trouble ? 1.0 : 0.0);
            for (int16_t r = 1; r <= m; ++r) {
                for (int16_t c = 1; c <= m; ++c) {
                    mix(work.admittanceReal[r][c] == 0 ? 0.0 : work.admittanceReal[r][c]);
                    mix(work.admittanceImag[r][c] == 0 ? 0.0 : work.admittanceImag[r][c]);
                }
            }
        }
    }
    return hash;
}

}  // namespace

TEST(ComplexDeterminant, EveryBitOfEveryOrderIsKept) {
    const FingerprintCase cases[] = {
        {"few zeros", 31, 1, 2667819763128038599ULL},
        {"sparse", 32, 10, 11423744125131568491ULL},
        {"very sparse", 33, 12, 4525478237706989081ULL},
    };
    for (const FingerprintCase& kind : cases) {
        EXPECT_EQ(DeterminantFingerprint(kind), kind.expected) << kind.kind << ": the determinants changed";
    }
}
