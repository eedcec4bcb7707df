/*
 * Checks ComplexDeterminant and CofactorPolar against hand values, a cofactor expansion and
 * diagonal matrices whose pivots are known beforehand. The determinant cases start as zero-based
 * long double matrices, which the helpers copy into the one-based cells of a NetworkModel, where
 * the elimination then works in place. Trouble comes back through a bool reference, so a test sets
 * the flag before the call and reads it after. One model serves a whole test and is cleared for
 * each case; the pivot test also reads the cells the elimination leaves behind.
 */
#include "analysis/determinant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/engine/engine_circuits.h"

namespace {

using engine_test::Complex;
using engine_test::ExpandDeterminant;
using Rows = std::vector<std::vector<Complex>>;

const Complex J(0, 1);

// Expects a square matrix, since the row count also bounds the columns. Row 0 and column 0 of the
// model are not written.
void LoadWork(NetworkModel& model, const Rows& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows.size(); ++c) {
            model.admittanceReal[r + 1][c + 1] = static_cast<double>(rows[r][c].real());
            model.admittanceImag[r + 1][c + 1] = static_cast<double>(rows[r][c].imag());
        }
    }
}

// Clears the model first, so that factors left by the previous case cannot mix with the new cells.
// The flag is passed on without being reset, which lets a caller test both starting values.
Complex Determinant(const Rows& rows, bool& flag, NetworkModel& model) {
    ClearNetworkModel(model);
    LoadWork(model, rows);
    const ComplexValue d = ComplexDeterminant(model, static_cast<int16_t>(rows.size()), flag);
    return {d.re, d.im};
}

struct DeterminantCase {
    std::string name;
    Rows rows;
    Complex expected;
    bool flagged;
};

// Determinants by hand; the flag must also survive a call that raises none.
TEST(ComplexDeterminant, SmallMatricesAndTheirFlags) {
    // The last pivot of {{1, 2}, {2, 4}} cancels exactly: after the exchange the lower row is (-1,
    // -2), and adding half of (2, 4) leaves 0. That gives a zero determinant without the flag,
    // unlike a column that offers no pivot at all.
    const std::vector<DeterminantCase> cases = {
        {"real 2x2 needing an exchange", {{1, 2}, {3, 4}}, -2, false},
        {"zero first column", {{0, 1, 2}, {0, 3, 4}, {0, 5, 7}}, 0, true},
        {"zero last pivot only", {{1, 2}, {2, 4}}, 0, false},
        {"complex 3x3", {{2.0L + J, 1, 0}, {1, 3.0L - 2.0L * J, J}, {0, -J, 1.0L + J}}, 6.0L + 5.0L * J, false},
        {"order 1, zero", {{0}}, 0, false},
        {"order 1, complex", {{-2.5L + 0.75L * J}}, -2.5L + 0.75L * J, false},
    };
    NetworkModel model;
    for (const DeterminantCase& row : cases) {
        for (bool before : {false, true}) {
            bool flag = before;
            const Complex d = Determinant(row.rows, flag, model);
            EXPECT_NEAR(static_cast<double>(d.real()), static_cast<double>(row.expected.real()), 1E-14) << row.name;
            EXPECT_NEAR(static_cast<double>(d.imag()), static_cast<double>(row.expected.imag()), 1E-14) << row.name;
            EXPECT_EQ(flag, before || row.flagged) << row.name << ", flag before " << before;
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
    // In the tie on row 1 both sizes are 2, from 1 + 1 and from |-2|. In the last case -1.5 + 1.5j
    // has size 3 and beats 2.5, although its modulus is only about 2.12, so choosing by modulus
    // would fail here.
    const std::vector<PivotCase> cases = {
        {"larger row below wins", {{1, 2}, {3, 4}}, 3},
        {"tie keeps row 1", {{1.0L + J, 5}, {-2, 1}}, 1.0L + J},
        {"tie below keeps the earlier row", {{1, 2, 0}, {3, 1, 1}, {3.0L * J, 0, 1}}, 3},
        {"complex size beats larger real part", {{2.5L, 1, 0}, {-1.5L + 1.5L * J, 2, 1}, {1, 1, 1}}, -1.5L + 1.5L * J},
    };
    NetworkModel model;
    for (const PivotCase& row : cases) {
        bool flag = false;
        const Complex d = Determinant(row.rows, flag, model);
        // Exact comparison works because the pivot is moved, not recomputed, and these values have
        // exact binary forms.
        EXPECT_EQ(model.admittanceReal[1][1], static_cast<double>(row.firstPivot.real())) << row.name;
        EXPECT_EQ(model.admittanceImag[1][1], static_cast<double>(row.firstPivot.imag())) << row.name;
        const Complex expected = ExpandDeterminant(row.rows);
        EXPECT_LT(std::abs(d - expected), 1E-14L * std::abs(expected)) << row.name;
        EXPECT_FALSE(flag) << row.name;
    }
}

TEST(ComplexDeterminant, AgreesWithCofactorExpansion) {
    std::mt19937 generator(20240611);
    std::uniform_real_distribution<double> part(-1.0, 1.0);
    NetworkModel model;
    // The expansion's work grows as the factorial of the order, with 5040 terms at order 7, which
    // keeps the range short.
    for (size_t order = 2; order <= 7; ++order) {
        for (int sample = 0; sample < 5; ++sample) {
            Rows rows(order, std::vector<Complex>(order));
            for (auto& row : rows) {
                for (auto& cell : row) {
                    // The parts are drawn as doubles, so loading them into the model rounds
                    // nothing and both methods see the same matrix.
                    cell = Complex(part(generator), part(generator));
                }
            }
            bool flag = false;
            const Complex d = Determinant(rows, flag, model);
            const Complex expected = ExpandDeterminant(rows);
            EXPECT_LT(std::abs(d - expected), 1E-13L * std::abs(expected))
                << "order " << order << ", sample " << sample;
            EXPECT_FALSE(flag) << "order " << order << ", sample " << sample;
        }
    }
}

struct ProductCase {
    std::string name;
    std::vector<long double> diagonal;
    long double expected;
    bool flagged;
};

// The diagonal is multiplied in pairs from both ends; a pair whose product
// with the running value would pass 1E300 in some part is skipped and flagged.
TEST(ComplexDeterminant, PairwiseDiagonalProduct) {
    // An odd order starts from its last element. In the fourth case 1E200 meets 1E75 * 1E75 =
    // 1E150 and skips it, then takes 2 * 3 and ends at 6E200. In the last case each outer pair
    // gives 1, whereas 1E160 * 1E160 would exceed a double.
    const std::vector<ProductCase> cases = {
        {"even order", {2, 3, 5, 7}, 210, false},
        {"1E200 met by 1E150 is skipped", {1E75L, 1E75L, 1E200L}, 1E200L, true},
        {"1E100 met by 1E150 is multiplied", {1E75L, 1E75L, 1E100L}, 1E250L, false},
        {"pairs after a skipped one still count", {1E75L, 2, 3, 1E75L, 1E200L}, 6E200L, true},
        {"outer pairs meet first", {1E160L, 1E160L, 1E-160L, 1E-160L}, 1, false},
    };
    NetworkModel model;
    for (const ProductCase& row : cases) {
        Rows rows(row.diagonal.size(), std::vector<Complex>(row.diagonal.size()));
        for (size_t k = 0; k < row.diagonal.size(); ++k) {
            rows[k][k] = static_cast<double>(row.diagonal[k]);
        }
        bool flag = false;
        const Complex d = Determinant(rows, flag, model);
        // A ratio is compared because the expected values reach 1E250, where an absolute tolerance
        // would mean nothing.
        EXPECT_NEAR(static_cast<double>(d.real() / row.expected), 1.0, 1E-14) << row.name;
        EXPECT_EQ(d.imag(), 0) << row.name;
        EXPECT_EQ(flag, row.flagged) << row.name;
    }
}

struct PolarCase {
    std::string name;
    double re;
    double im;
    double magnitude;
    double phase;
};

// A 1 x 1 minor (node 1 of two, row and column 2 struck out) carries the
// value to convert: G[1][1] + j C[1][1] at omega = 1.
TEST(CofactorPolar, PolarForm) {
    // Phases are in degrees with the sign of the imaginary part, so (-1, -2) gives -116.57 and not
    // 243.43. For the 1E308 case, squaring the parts directly in double would overflow although
    // the magnitude itself fits.
    const std::vector<PolarCase> cases = {
        {"positive imaginary", 0, 5, 5, 90},
        {"negative real", -3, 0, 3, 180},
        {"third quadrant", -1, -2, std::sqrt(5.0), -116.56505117707799},
        {"fourth quadrant", 1, -1, std::sqrt(2.0), -45},
        {"second quadrant, steep", -0.5, 4, std::sqrt(16.25), 97.125016348901795},
        {"zero", 0, 0, 0, 0},
        {"near the top of the range", 1E308, 1E308, 1.4142135623730951E308, 45},
    };
    NetworkModel model;
    for (const PolarCase& row : cases) {
        ClearNetworkModel(model);
        model.conductance[1][1] = row.re;
        model.capacitance[1][1] = row.im;
        bool flag = false;
        const PolarValue polar = CofactorPolar(model, 2, 2, 2, 1.0, 1.0, flag);
        // The tolerance scales with the magnitude, so the zero case must give exactly 0.
        EXPECT_NEAR(polar.magnitude, row.magnitude, 1E-15 * row.magnitude) << row.name;
        EXPECT_NEAR(polar.phase, row.phase, 1E-12) << row.name;
        EXPECT_FALSE(flag) << row.name;
    }
}

}  // namespace
