// The complex nodal admittance matrix at one angular frequency.  The three
// frequency-independent matrices of the model are combined with the lines'
// susceptance straight into the nodal block of the workspace's system, so
// nothing is allocated.
//
// Every value is formed in extended precision and rounded once, when it is
// stored into a matrix cell.
#include "analysis/admittance.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// A stub whose denominator Z0 sin(theta) (or Z0 cos(theta)) is this small
// or smaller is taken as this large a susceptance instead of being divided
// by: a stub at its resonance is a short circuit across its input, and
// 1E18 S is as short as any real circuit needs.  (A line never gets this
// close: it takes its chain form long before.)
constexpr long double SMALLEST_DENOMINATOR = 1E-18L;
constexpr long double LARGEST_SUSCEPTANCE = 1E18L;

long double GuardedReciprocal(long double s) {
    if (std::fabs(s) > SMALLEST_DENOMINATOR) {
        return 1.0L / s;
    }
    return SignOf(static_cast<double>(s)) * LARGEST_SUSCEPTANCE;
}

void AddTo(double& cell, long double v) { cell = static_cast<double>(cell + v); }

// The lines' part of a model without lines: zeros, still added like any
// other part, so that every cell keeps its bits (-0 + 0 is +0).  The
// workspace's own matrix may hold the lines of a model swept before.
constexpr NodeMatrix NO_LINE_SUSCEPTANCE{};

// A stub is a two-terminal susceptance between its input nodes, stamped the
// way StampTwoTerminal stamps, but without touching the node-use flags.
void StampStub(NodeMatrix& susceptance, const LineRecord& record, long double b) {
    const int16_t a = record.inCentre;
    const int16_t k = record.inShield;
    AddTo(susceptance[a][a], b);
    AddTo(susceptance[k][k], b);
    AddTo(susceptance[a][k], -b);
    AddTo(susceptance[k][a], -b);
}

// The admittance parameters of a lossless line, Y11 = Y22 = self and
// Y12 = Y21 = mutual, between the port (inCentre, inShield) and the port
// (outCentre, outShield).  Coinciding nodes simply accumulate.
void StampTline(NodeMatrix& b, const LineRecord& record, double self, double mutual) {
    const int16_t ci = record.inCentre;
    const int16_t si = record.inShield;
    const int16_t co = record.outCentre;
    const int16_t so = record.outShield;
    const long double s = self;
    const long double u = mutual;

    AddTo(b[ci][ci], s);
    AddTo(b[ci][si], -s);
    AddTo(b[ci][co], u);
    AddTo(b[ci][so], -u);

    AddTo(b[si][ci], -s);
    AddTo(b[si][si], s);
    AddTo(b[si][co], -u);
    AddTo(b[si][so], u);

    AddTo(b[co][ci], u);
    AddTo(b[co][si], -u);
    AddTo(b[co][co], s);
    AddTo(b[co][so], -s);

    AddTo(b[so][ci], -u);
    AddTo(b[so][si], u);
    AddTo(b[so][co], -s);
    AddTo(b[so][so], s);
}

}  // namespace

double SignOf(double x) { return x < 0 ? -1.0 : 1.0; }

void BuildLineSusceptance(const NetworkModel& model, double omega, ResponseWork& work) {
    NodeMatrix& susceptance = work.lineSusceptance;
    const int16_t last = model.highestNode;
    for (int16_t r = 0; r <= last; ++r) {
        for (int16_t c = 0; c <= last; ++c) {
            susceptance[r][c] = 0;
        }
    }
    work.chainedLineCount = 0;
    for (int16_t index = 1; index <= model.lineRecordCount; ++index) {
        const LineRecord& record = model.lineRecords[index];
        const long double theta = static_cast<long double>(omega) * record.delay;
        const long double z0 = record.impedance;
        const long double sine = std::sin(theta);
        const long double cosine = std::cos(theta);
        switch (record.kind) {
            case LineKind::Tline: {
                if (std::fabs(sine) < CHAIN_FORM_BELOW) {
                    work.chainedLines[static_cast<std::size_t>(work.chainedLineCount)] = {index, cosine, sine};
                    ++work.chainedLineCount;
                    break;
                }
                const long double q = GuardedReciprocal(z0 * sine);
                StampTline(susceptance, record, static_cast<double>(-cosine * q), static_cast<double>(q));
                break;
            }
            case LineKind::OpenStub: {
                const long double q = GuardedReciprocal(z0 * cosine);
                StampStub(susceptance, record, sine * q);  // tan(theta) / Z0
                break;
            }
            case LineKind::ShortedStub: {
                const long double q = GuardedReciprocal(z0 * sine);
                StampStub(susceptance, record, -cosine * q);  // -cot(theta) / Z0
                break;
            }
            default: break;
        }
    }
}

void FormNodalBlock(const NetworkModel& model, int16_t n, double omega, double inverseOmega, ResponseWork& work) {
    assert(n >= 1 && n <= MAX_NODES);
    const NodeMatrix& lines = model.lineRecordCount > 0 ? work.lineSusceptance : NO_LINE_SUSCEPTANCE;
    const long double w = omega;
    const long double inverseW = inverseOmega;
    for (int16_t r = 1; r <= n; ++r) {
        const auto& conductanceRow = model.conductance[r];
        const auto& capacitanceRow = model.capacitance[r];
        const auto& inverseInductanceRow = model.inverseInductance[r];
        const auto& susceptanceRow = lines[r];
        auto& realRow = work.systemReal[r];
        auto& imagRow = work.systemImag[r];
        std::copy(conductanceRow.begin() + 1, conductanceRow.begin() + n + 1, realRow.begin() + 1);
        for (int16_t c = 1; c <= n; ++c) {
            const long double cell = w * capacitanceRow[c] - inverseW * inverseInductanceRow[c] + susceptanceRow[c];
            imagRow[c] = static_cast<double>(cell);
        }
    }
}
