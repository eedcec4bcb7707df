#include "analysis/admittance.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/system.h"

namespace {

struct MinorCase {
    std::string name;
    int16_t removedRow;
    int16_t removedColumn;
    std::array<int16_t, 3> rows;     // source rows of minor rows 1..3
    std::array<int16_t, 3> columns;  // source columns of minor columns 1..3
};

double ConductanceAt(int r, int c) { return 10.0 * r + c + 0.5; }

std::vector<std::pair<MinorCase, bool>> CasesWithAndWithoutLines(const std::vector<MinorCase>& cases) {
    std::vector<std::pair<MinorCase, bool>> both;
    for (const MinorCase& row : cases) {
        both.emplace_back(row, true);
        both.emplace_back(row, false);
    }
    return both;
}

void FormMinor(const NetworkModel& model, int16_t n, int16_t removedRow, int16_t removedColumn, double omega,
               double inverseOmega, ResponseWork& work) {
    FormNodalBlock(model, n, omega, inverseOmega, work);
    FormMinorOf(work, n, removedRow, removedColumn);
}

// Four usable nodes give a 3 x 3 minor.  Every cell of the full matrix is
// distinct, so a wrong row or column shows; the minor matrices' row and
// column 4 must keep what they held.  The workspace's lines' part counts
// only for a model with lines: without them it is what an earlier model
// left there.
TEST(FormMinor, TakesTheRemainingRowsAndColumnsInOrder) {
    const std::vector<MinorCase> cases = {
        {"row 2, column 3", 2, 3, {1, 3, 4}, {1, 2, 4}},
        {"principal minor", 2, 2, {1, 3, 4}, {1, 3, 4}},
        {"first row, last column", 1, 4, {2, 3, 4}, {1, 2, 3}},
        {"removed row beyond the nodes", 5, 1, {1, 2, 3}, {2, 3, 4}},
    };
    constexpr double OMEGA = 3.0;
    constexpr double INVERSE_OMEGA = 0.25;
    constexpr double UNTOUCHED = -77.0;
    NetworkModel model;
    ResponseWork work;
    for (const auto& [row, hasLines] : CasesWithAndWithoutLines(cases)) {
        ClearNetworkModel(model);
        model.lineRecordCount = hasLines ? 1 : 0;
        const std::string name = row.name + (hasLines ? ", lines" : ", no lines");
        for (int r = 0; r <= 5; ++r) {
            for (int c = 0; c <= 5; ++c) {
                model.conductance[r][c] = ConductanceAt(r, c);
                model.capacitance[r][c] = r - 0.25 * c;
                model.inverseInductance[r][c] = r * c;
                work.lineSusceptance[r][c] = 0.125 * (r - c);
                work.admittanceReal[r][c] = UNTOUCHED;
                work.admittanceImag[r][c] = UNTOUCHED;
            }
        }
        FormMinor(model, 4, row.removedRow, row.removedColumn, OMEGA, INVERSE_OMEGA, work);
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) {
                const int r = row.rows[i - 1];
                const int c = row.columns[j - 1];
                const double lines = hasLines ? 0.125 * (r - c) : 0;
                const double imag = OMEGA * (r - 0.25 * c) - INVERSE_OMEGA * r * c + lines;
                EXPECT_EQ(work.admittanceReal[i][j], ConductanceAt(r, c)) << name << " at " << i << "," << j;
                EXPECT_DOUBLE_EQ(work.admittanceImag[i][j], imag) << name << " at " << i << "," << j;
            }
        }
        for (int k = 0; k <= 4; ++k) {
            EXPECT_EQ(work.admittanceReal[4][k], UNTOUCHED) << name;
            EXPECT_EQ(work.admittanceReal[k][4], UNTOUCHED) << name;
            EXPECT_EQ(work.admittanceImag[k][4], UNTOUCHED) << name;
            EXPECT_EQ(work.admittanceReal[0][k], UNTOUCHED) << name;
        }
    }
}

struct LineCase {
    std::string name;
    LineKind kind;
    double omega;
    double self;    // expected at [1][1], [2][2], [3][3], [4][4]; minus at [1][2] ...
    double mutual;  // expected at [1][3], [2][4]; minus at [1][4], [2][3]
    bool chained = false;
};

// One record with four distinct nodes (1, 2 in; 3, 4 out), so each cell
// holds a single entry: a line's Y11 = -cot(theta) / Z0 and
// Y12 = 1 / (Z0 sin(theta)); an open stub tan(theta) / Z0 and a shorted one
// -cot(theta) / Z0 between its input nodes alone.  At omega = 0 the guarded
// divisions give the stubs 1E18; a line with |sin(theta)| below
// CHAIN_FORM_BELOW stamps nothing here and is listed for its chain form,
// with its angle's cosine and sine.
TEST(BuildLineSusceptance, ClosedFormsOfLinesAndStubs) {
    constexpr double DELAY = 2.5E-9;
    constexpr double Z0 = 75;
    constexpr double OMEGA = 0.7 / DELAY;  // theta = 0.7 rad
    const double cot = 1 / std::tan(0.7);
    const std::vector<LineCase> cases = {
        {"line", LineKind::Tline, OMEGA, -cot / Z0, 1 / (Z0 * std::sin(0.7))},
        {"open stub", LineKind::OpenStub, OMEGA, std::tan(0.7) / Z0, 0},
        {"shorted stub", LineKind::ShortedStub, OMEGA, -cot / Z0, 0},
        {"line at 0 Hz", LineKind::Tline, 0, 0, 0, true},
        {"line a half wave long", LineKind::Tline, 3.141592653589793 / DELAY, 0, 0, true},
        {"line just short of the chain form", LineKind::Tline, 1.0002E-4 / DELAY,
         -std::cos(1.0002E-4) / (Z0 * std::sin(1.0002E-4)), 1 / (Z0 * std::sin(1.0002E-4))},
        {"open stub at 0 Hz", LineKind::OpenStub, 0, 0, 0},
        {"shorted stub at 0 Hz", LineKind::ShortedStub, 0, -1E18, 0},
        {"no kind", LineKind::None, OMEGA, 0, 0},
    };
    NetworkModel model;
    ResponseWork work;
    for (const LineCase& row : cases) {
        ClearNetworkModel(model);
        model.highestNode = 4;
        model.groundIsZero = true;
        model.lineRecordCount = 1;
        model.lineRecords[1] = LineRecord{Z0, DELAY, row.kind, 1, 2, 3, 4};
        BuildLineSusceptance(model, 1234.5 / DELAY, work);  // an earlier frequency must leave nothing behind
        BuildLineSusceptance(model, row.omega, work);
        const bool isLine = row.kind == LineKind::Tline;
        const double outSelf = isLine ? row.self : 0;
        const NodeMatrix& b = work.lineSusceptance;
        const double expected[5][5] = {
            {0, 0, 0, 0, 0},
            {0, row.self, -row.self, row.mutual, -row.mutual},
            {0, -row.self, row.self, -row.mutual, row.mutual},
            {0, row.mutual, -row.mutual, outSelf, -outSelf},
            {0, -row.mutual, row.mutual, -outSelf, outSelf},
        };
        for (int r = 0; r <= 4; ++r) {
            for (int c = 0; c <= 4; ++c) {
                EXPECT_NEAR(b[r][c], expected[r][c], 1E-15 * std::fabs(expected[r][c]))
                    << row.name << " at " << r << "," << c;
            }
        }
        ASSERT_EQ(work.chainedLineCount, row.chained ? 1 : 0) << row.name;
        if (row.chained) {
            const long double theta = static_cast<long double>(row.omega) * DELAY;
            EXPECT_EQ(work.chainedLines[0].record, 1) << row.name;
            EXPECT_EQ(work.chainedLines[0].cosine, std::cos(theta)) << row.name;
            EXPECT_EQ(work.chainedLines[0].sine, std::sin(theta)) << row.name;
        }
    }
}

// Entries of records that share nodes add up, both shields on ground
// included: the ground cell collects self + self + mutual + mutual.
TEST(BuildLineSusceptance, CoincidingNodesAccumulate) {
    constexpr double DELAY = 1.7E-9;
    constexpr double OMEGA = 0.45 / DELAY;
    NetworkModel model;
    ResponseWork work;
    ClearNetworkModel(model);
    model.highestNode = 2;
    model.groundIsZero = true;
    model.lineRecordCount = 2;
    model.lineRecords[1] = LineRecord{50, DELAY, LineKind::Tline, 1, 0, 2, 0};
    model.lineRecords[2] = LineRecord{93, DELAY, LineKind::OpenStub, 2, 0, 1, 0};
    BuildLineSusceptance(model, OMEGA, work);
    const double self = -1 / (50 * std::tan(0.45));
    const double mutual = 1 / (50 * std::sin(0.45));
    const double stub = std::tan(0.45) / 93;
    EXPECT_NEAR(work.lineSusceptance[1][1], self, 1E-15);
    EXPECT_NEAR(work.lineSusceptance[2][2], self + stub, 1E-15);
    EXPECT_NEAR(work.lineSusceptance[1][2], mutual, 1E-15);
    EXPECT_NEAR(work.lineSusceptance[0][0], 2 * self + 2 * mutual + stub, 1E-15);
    EXPECT_NEAR(work.lineSusceptance[0][2], -mutual - self - stub, 1E-15);
}

TEST(SignOf, ZeroCountsAsPositive) {
    EXPECT_EQ(SignOf(-2.5), -1);
    EXPECT_EQ(SignOf(-1E-300), -1);
    EXPECT_EQ(SignOf(0.0), 1);
    EXPECT_EQ(SignOf(-0.0), 1);
    EXPECT_EQ(SignOf(3E10), 1);
}

}  // namespace
