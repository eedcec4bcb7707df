// One factorization a point.  The reduced system (the input's row and
// column left out) is copied into the workspace's minor matrices with its
// unknowns in the plan's order, eliminated by rows with partial pivoting in
// double, the right-hand side carried along, solved back, and refined once.
//
// A circuit's matrix is mostly zeros (a 32-node circuit with 16 lines holds
// some 150 cells of 1024), and the order of the plan keeps most of them
// zeros through the elimination.  Each row carries a mask of the columns in
// which it may hold anything; an update runs only over the pivot row's
// columns, and a row whose multiplier is 0 is not touched.  Skipping a term
// that is 0 changes no sum.  The file is compiled without fused
// multiply-adds, so the results do not depend on the processor.
#include "analysis/fast_transfer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

#include "analysis/admittance.h"
#include "analysis/system.h"

namespace {

constexpr long double PI = 3.141592653589793L;

// As ResponseAt keeps them.
constexpr long double PHASE_LIMIT = 180.005L;

// A mask has a bit for every place of the reduced system, 1..MAX_UNKNOWNS - 1.
using PlaceMask = uint64_t;
static_assert(MAX_UNKNOWNS <= 64, "a mask has a bit for every place");

constexpr PlaceMask Bit(int place) { return PlaceMask{1} << place; }

// The places after `place`.
constexpr PlaceMask After(int place) { return ~((Bit(place) << 1) - 1); }

using Column = std::array<double, MAX_UNKNOWNS + 1>;

constexpr double PIVOT_THRESHOLD = 0.1;

struct Elimination {
    SystemMatrix& re;
    SystemMatrix& im;
    Column rhsRe{};
    Column rhsIm{};
    std::array<PlaceMask, MAX_UNKNOWNS + 1> rowMask{};  // the columns a row may hold anything in
    std::array<int16_t, MAX_UNKNOWNS + 1> pivotRow{};   // the row exchanged with row i at step i
    int16_t order = 0;
};

// The reduced system's unknown of a full system's unknown, or 0 for the
// input.
int16_t ReducedIndex(int16_t unknown, int16_t input) {
    if (unknown == input) return 0;
    return unknown < input ? unknown : static_cast<int16_t>(unknown - 1);
}

int16_t PlaceOf(const FastPlan& plan, int16_t reduced) { return plan.place[static_cast<std::size_t>(reduced)]; }

// Which unknowns of the system are coupled, as masks by unknown (1..64),
// bit c - 1 for unknown c.
using UnknownMasks = std::array<PlaceMask, MAX_UNKNOWNS + 1>;
using NodeMasks = std::array<PlaceMask, MAX_NODES + 1>;

// Unknown a and unknown b, either of which may be a node that is no
// unknown (ground, or beyond `last`).
template <std::size_t SIZE>
void Couple(std::array<PlaceMask, SIZE>& masks, int16_t a, int16_t b, int16_t last) {
    if (a < 1 || a > last || b < 1 || b > last) return;
    masks[static_cast<std::size_t>(a)] |= Bit(b - 1);
    masks[static_cast<std::size_t>(b)] |= Bit(a - 1);
}

// Every cell a stamp may have touched, both ways round; a line couples its
// four nodes, a stub its two.  Whether a line is chained at some frequency
// does not matter here: its unknowns come last whatever the plan says.
NodeMasks CouplingsOf(const NetworkModel& model, int16_t n) {
    NodeMasks masks{};
    for (int16_t r = 1; r <= n; ++r) {
        for (int16_t c = 1; c <= n; ++c) {
            if (model.conductance[r][c] != 0 || model.capacitance[r][c] != 0 || model.inverseInductance[r][c] != 0) {
                Couple(masks, r, c, n);
            }
        }
    }
    for (int16_t k = 1; k <= model.lineRecordCount; ++k) {
        const LineRecord& line = model.lineRecords[k];
        const std::array<int16_t, 4> nodes = {line.inCentre, line.inShield, line.outCentre, line.outShield};
        const int16_t count = line.kind == LineKind::Tline ? 4 : 2;
        for (int16_t a = 0; a < count; ++a) {
            for (int16_t b = 0; b < count; ++b) {
                Couple(masks, nodes[static_cast<std::size_t>(a)], nodes[static_cast<std::size_t>(b)], n);
            }
        }
    }
    return masks;
}

// The columns of row r of the system that may hold anything, bit c - 1 for
// column c (the system has up to 64): a node's couplings, and every chained
// line's unknowns (whose columns only the line's own nodes hold); a line's
// row may hold any column.
PlaceMask SystemColumns(const FastPlan& plan, int16_t r, int16_t order) {
    const int16_t n = plan.usableNodes;
    const PlaceMask all = order >= 64 ? ~PlaceMask{0} : Bit(order) - 1;
    if (r > n) return all;
    return plan.couplings[static_cast<std::size_t>(r)] | (all & ~(Bit(n) - 1));
}

// The reduced system's copy, rows and columns in the plan's places, every
// cell of the rows written (the zeros of the fill to come too).
void CopyReducedSystem(const ResponseWork& work, int16_t order, const FastPlan& plan, Elimination& e) {
    const int16_t input = plan.inputNode;
    e.order = static_cast<int16_t>(order - 1);
    for (int16_t r = 1; r <= order; ++r) {
        const int16_t i = ReducedIndex(r, input);
        if (i == 0) continue;
        const int16_t row = PlaceOf(plan, i);
        std::fill(e.re[row].begin() + 1, e.re[row].begin() + e.order + 1, 0.0);
        std::fill(e.im[row].begin() + 1, e.im[row].begin() + e.order + 1, 0.0);
        PlaceMask mask = 0;
        for (PlaceMask rest = SystemColumns(plan, r, order) & ~Bit(input - 1); rest != 0; rest &= rest - 1) {
            const auto c = static_cast<int16_t>(std::countr_zero(rest) + 1);
            const double cellRe = work.systemReal[r][c];
            const double cellIm = work.systemImag[r][c];
            if (cellRe == 0 && cellIm == 0) continue;
            const int16_t column = PlaceOf(plan, ReducedIndex(c, input));
            e.re[row][column] = cellRe;
            e.im[row][column] = cellIm;
            mask |= Bit(column);
        }
        e.rowMask[static_cast<std::size_t>(row)] = mask;
        e.rhsRe[static_cast<std::size_t>(row)] = -work.systemReal[r][input];
        e.rhsIm[static_cast<std::size_t>(row)] = -work.systemImag[r][input];
    }
}

// The row of column i with the largest |re| + |im| from row i down (the
// first of equal ones); 0 when the column holds nothing there.
int16_t ChoosePivot(const Elimination& e, int16_t i) {
    int16_t chosen = 0;
    double largest = 0;
    for (int16_t k = i; k <= e.order; ++k) {
        const double size = std::fabs(e.re[k][i]) + std::fabs(e.im[k][i]);
        if (size > largest) {
            largest = size;
            chosen = k;
        }
    }
    const double own = std::fabs(e.re[i][i]) + std::fabs(e.im[i][i]);
    return own >= PIVOT_THRESHOLD * largest && own > 0 ? i : chosen;
}

// Whole rows, the multipliers left of column i with them.
void ExchangeRows(Elimination& e, int16_t i, int16_t p) {
    std::swap_ranges(e.re[i].begin() + 1, e.re[i].begin() + e.order + 1, e.re[p].begin() + 1);
    std::swap_ranges(e.im[i].begin() + 1, e.im[i].begin() + e.order + 1, e.im[p].begin() + 1);
    std::swap(e.rhsRe[static_cast<std::size_t>(i)], e.rhsRe[static_cast<std::size_t>(p)]);
    std::swap(e.rhsIm[static_cast<std::size_t>(i)], e.rhsIm[static_cast<std::size_t>(p)]);
    std::swap(e.rowMask[static_cast<std::size_t>(i)], e.rowMask[static_cast<std::size_t>(p)]);
}

// row k -= l * row i over the pivot row's columns after i, and its
// right-hand side; l is kept in the row's cell of column i.
void UpdateRow(Elimination& e, int16_t i, int16_t k, double lr, double li, PlaceMask columns) {
    double* rowRe = e.re[k].data();
    double* rowIm = e.im[k].data();
    const double* pivotRe = e.re[i].data();
    const double* pivotIm = e.im[i].data();
    rowRe[i] = lr;
    rowIm[i] = li;
    for (PlaceMask rest = columns; rest != 0; rest &= rest - 1) {
        const int j = std::countr_zero(rest);
        const double ur = pivotRe[j];
        const double ui = pivotIm[j];
        rowRe[j] -= lr * ur - li * ui;
        rowIm[j] -= lr * ui + li * ur;
    }
    e.rhsRe[k] -= lr * e.rhsRe[i] - li * e.rhsIm[i];
    e.rhsIm[k] -= lr * e.rhsIm[i] + li * e.rhsRe[i];
    e.rowMask[static_cast<std::size_t>(k)] |= columns;
}

// The forward elimination; false at a column with nothing left in it.
bool Eliminate(Elimination& e) {
    for (int16_t i = 1; i <= e.order; ++i) {
        const int16_t p = ChoosePivot(e, i);
        if (p == 0) return false;
        e.pivotRow[static_cast<std::size_t>(i)] = p;
        if (p != i) ExchangeRows(e, i, p);
        const double pr = e.re[i][i];
        const double pi = e.im[i][i];
        const double size = pr * pr + pi * pi;
        if (!(size > 0) || !std::isfinite(size)) return false;
        const double inverseRe = pr / size;
        const double inverseIm = -pi / size;
        const PlaceMask columns = e.rowMask[static_cast<std::size_t>(i)] & After(i);
        for (int16_t k = static_cast<int16_t>(i + 1); k <= e.order; ++k) {
            const double ar = e.re[k][i];
            const double ai = e.im[k][i];
            if (ar == 0 && ai == 0) continue;
            UpdateRow(e, i, k, ar * inverseRe - ai * inverseIm, ar * inverseIm + ai * inverseRe, columns);
        }
    }
    return true;
}

// U x = y, in place of y.
void SolveBack(const Elimination& e, Column& re, Column& im) {
    for (int16_t i = e.order; i >= 1; --i) {
        double sr = re[static_cast<std::size_t>(i)];
        double si = im[static_cast<std::size_t>(i)];
        for (PlaceMask rest = e.rowMask[static_cast<std::size_t>(i)] & After(i); rest != 0; rest &= rest - 1) {
            const auto j = static_cast<std::size_t>(std::countr_zero(rest));
            const double ur = e.re[i][j];
            const double ui = e.im[i][j];
            sr -= ur * re[j] - ui * im[j];
            si -= ur * im[j] + ui * re[j];
        }
        const double pr = e.re[i][i];
        const double pi = e.im[i][i];
        const double size = pr * pr + pi * pi;
        re[static_cast<std::size_t>(i)] = (sr * pr + si * pi) / size;
        im[static_cast<std::size_t>(i)] = (si * pr - sr * pi) / size;
    }
}

// The exchanges of the elimination, then L y = d, in place of d.  Every
// cell below the diagonal is a multiplier or 0.
void SolveForward(const Elimination& e, Column& re, Column& im) {
    for (int16_t i = 1; i <= e.order; ++i) {
        const auto p = static_cast<std::size_t>(e.pivotRow[static_cast<std::size_t>(i)]);
        std::swap(re[static_cast<std::size_t>(i)], re[p]);
        std::swap(im[static_cast<std::size_t>(i)], im[p]);
    }
    for (int16_t i = 1; i <= e.order; ++i) {
        const double yr = re[static_cast<std::size_t>(i)];
        const double yi = im[static_cast<std::size_t>(i)];
        if (yr == 0 && yi == 0) continue;
        for (int16_t k = static_cast<int16_t>(i + 1); k <= e.order; ++k) {
            const double lr = e.re[k][i];
            const double li = e.im[k][i];
            re[static_cast<std::size_t>(k)] -= lr * yr - li * yi;
            im[static_cast<std::size_t>(k)] -= lr * yi + li * yr;
        }
    }
}

// The residual of x (by place) against the reduced system as formed, each
// row's sum in extended precision; cells that are 0 are passed over.
void Residual(const ResponseWork& work, int16_t order, const FastPlan& plan, const Column& xRe, const Column& xIm,
              Column& re, Column& im) {
    const int16_t input = plan.inputNode;
    for (int16_t r = 1; r <= order; ++r) {
        const int16_t i = ReducedIndex(r, input);
        if (i == 0) continue;
        const auto& rowRe = work.systemReal[r];
        const auto& rowIm = work.systemImag[r];
        long double sr = -static_cast<long double>(rowRe[input]);
        long double si = -static_cast<long double>(rowIm[input]);
        for (PlaceMask rest = SystemColumns(plan, r, order) & ~Bit(input - 1); rest != 0; rest &= rest - 1) {
            const auto c = static_cast<std::size_t>(std::countr_zero(rest) + 1);
            const long double ar = rowRe[c];
            const long double ai = rowIm[c];
            if (ar == 0 && ai == 0) continue;
            const auto j = static_cast<std::size_t>(PlaceOf(plan, ReducedIndex(static_cast<int16_t>(c), input)));
            sr -= ar * xRe[j] - ai * xIm[j];
            si -= ar * xIm[j] + ai * xRe[j];
        }
        const auto row = static_cast<std::size_t>(PlaceOf(plan, i));
        re[row] = static_cast<double>(sr);
        im[row] = static_cast<double>(si);
    }
}

ResponsePoint WithoutOutput(double f, PointOutcome outcome) { return {f, 0.0, LEVEL_ZERO, 0.0, 0.0, outcome}; }

// The transfer, the output's voltage over the input's 1 V, in the form
// ResponseAt gives it.
ResponsePoint TransferPoint(double f, long double hr, long double hi) {
    if (!std::isfinite(hr) || !std::isfinite(hi)) return WithoutOutput(f, PointOutcome::Singular);
    if (hr == 0 && hi == 0) return WithoutOutput(f, PointOutcome::OutputZero);
    const auto amplitude = static_cast<double>(std::sqrt(hr * hr + hi * hi));
    if (amplitude == 0) return WithoutOutput(f, PointOutcome::BelowRange);
    if (std::isinf(amplitude)) return {f, AMPLITUDE_INFINITE, LEVEL_INFINITE, 0.0, 0.0, PointOutcome::AboveRange};
    long double phase = std::atan2(hi, hr) * 180.0L / PI;
    if (phase >= PHASE_LIMIT) phase -= 360.0L;
    if (phase <= -PHASE_LIMIT) phase += 360.0L;
    const long double level = 20.0L * std::log(static_cast<long double>(amplitude)) / std::log(10.0L);
    return {f, amplitude, static_cast<double>(level), static_cast<double>(phase), 0.0, PointOutcome::Computed};
}

// The chained lines of the system formed last, as a set of records.
uint32_t ChainedSet(const ResponseWork& work, int16_t chained) {
    uint32_t set = 0;
    for (int16_t k = 0; k < chained; ++k) {
        set |= uint32_t{1} << (work.chainedLines[static_cast<std::size_t>(k)].record - 1);
    }
    return set;
}

// Minimum degree on the couplings of the system's unknowns other than the
// input: the unknown with the fewest neighbours left (the lowest of equal
// ones) is eliminated next, and its neighbours become neighbours of each
// other, as the elimination fills them in.  A chained line's two unknowns
// are coupled to each other and to the line's four nodes.
void OrderUnknowns(const NetworkModel& model, const ResponseWork& work, int16_t order, FastPlan& plan) {
    const int16_t n = plan.usableNodes;
    const auto chained = static_cast<int16_t>((order - n) / 2);
    UnknownMasks masks{};
    std::copy(plan.couplings.begin(), plan.couplings.begin() + n + 1, masks.begin());
    for (int16_t k = 0; k < chained; ++k) {
        const LineRecord& line = model.lineRecords[work.chainedLines[static_cast<std::size_t>(k)].record];
        const auto first = static_cast<int16_t>(n + 2 * k + 1);
        const std::array<int16_t, 4> nodes = {line.inCentre, line.inShield, line.outCentre, line.outShield};
        for (const int16_t unknown : {first, static_cast<int16_t>(first + 1)}) {
            Couple(masks, unknown, first, order);
            Couple(masks, unknown, static_cast<int16_t>(first + 1), order);
            for (const int16_t node : nodes) Couple(masks, unknown, node, n);
        }
    }
    PlaceMask left = order >= 64 ? ~PlaceMask{0} : Bit(order) - 1;
    left &= ~Bit(plan.inputNode - 1);
    for (int16_t place = 1; left != 0; ++place) {
        int chosen = 0;
        int fewest = 65;
        for (PlaceMask rest = left; rest != 0; rest &= rest - 1) {
            const int bit = std::countr_zero(rest);
            const int degree = std::popcount(masks[static_cast<std::size_t>(bit + 1)] & left & ~Bit(bit));
            if (degree < fewest) {
                fewest = degree;
                chosen = bit;
            }
        }
        const PlaceMask neighbours = masks[static_cast<std::size_t>(chosen + 1)] & left & ~Bit(chosen);
        for (PlaceMask rest = neighbours; rest != 0; rest &= rest - 1) {
            masks[static_cast<std::size_t>(std::countr_zero(rest) + 1)] |= neighbours;
        }
        left &= ~Bit(chosen);
        const auto unknown = static_cast<int16_t>(chosen + 1);
        plan.place[static_cast<std::size_t>(ReducedIndex(unknown, plan.inputNode))] = place;
    }
    plan.ordered = true;
    plan.chainedLines = ChainedSet(work, chained);
}

}  // namespace

void PlanFastResponse(const NetworkModel& model, int16_t n, int16_t inputNode, FastPlan& plan) {
    assert(n >= 2 && n <= MAX_NODES && inputNode >= 1 && inputNode <= n);
    plan = FastPlan{};
    plan.usableNodes = n;
    plan.inputNode = inputNode;
    const NodeMasks masks = CouplingsOf(model, n);
    std::copy(masks.begin(), masks.end(), plan.couplings.begin());
}

ResponsePoint FastResponseAt(const NetworkModel& model, FastPlan& plan, double f, int16_t outputNode,
                             ResponseWork& work) {
    const double omega = static_cast<double>(static_cast<long double>(TWO_PI) * f);
    const double inverseOmega = omega == 0 ? 1.0 : static_cast<double>(1.0L / omega);
    const int16_t order = FormSystem(model, plan.usableNodes, omega, inverseOmega, work);
    if (outputNode == plan.inputNode) return TransferPoint(f, 1, 0);
    if (!plan.ordered || plan.chainedLines != ChainedSet(work, static_cast<int16_t>((order - plan.usableNodes) / 2))) {
        OrderUnknowns(model, work, order, plan);
    }
    Elimination e{work.admittanceReal, work.admittanceImag};
    CopyReducedSystem(work, order, plan, e);
    if (!Eliminate(e)) return WithoutOutput(f, PointOutcome::Singular);
    Column xRe = e.rhsRe;
    Column xIm = e.rhsIm;
    SolveBack(e, xRe, xIm);
    // One step of refinement: the residual formed in extended precision and
    // solved with the same factors takes out what the factorization's
    // rounding left in, so that a stiff circuit (a large capacitor at a high
    // frequency beside a small conductance) keeps its digits.
    Column correctionRe{};
    Column correctionIm{};
    Residual(work, order, plan, xRe, xIm, correctionRe, correctionIm);
    SolveForward(e, correctionRe, correctionIm);
    SolveBack(e, correctionRe, correctionIm);
    const auto out = static_cast<std::size_t>(PlaceOf(plan, ReducedIndex(outputNode, plan.inputNode)));
    return TransferPoint(f, static_cast<long double>(xRe[out]) + correctionRe[out],
                         static_cast<long double>(xIm[out]) + correctionIm[out]);
}
