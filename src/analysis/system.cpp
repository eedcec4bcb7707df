// The system at one frequency: the nodal block, then the chained lines'
// border.  Every cell is formed in extended precision and rounded once,
// when it is stored; the nodal block's cells are exactly those of the nodal
// matrix alone.
#include "analysis/system.h"

#include <algorithm>
#include <cassert>

#include "analysis/admittance.h"

namespace {

// Rows and columns of the border start out empty, and so do the nodes'
// cells in the border's columns.
void ClearBorder(ResponseWork& work, int16_t n, int16_t order) {
    for (int16_t r = 1; r <= order; ++r) {
        const int16_t from = r <= n ? static_cast<int16_t>(n + 1) : int16_t{1};
        std::fill(work.systemReal[r].begin() + from, work.systemReal[r].begin() + order + 1, 0.0);
        std::fill(work.systemImag[r].begin() + from, work.systemImag[r].begin() + order + 1, 0.0);
    }
}

void AddTo(double& cell, long double v) { cell = static_cast<double>(cell + v); }

// The voltage of a port node enters an equation only when the node is not
// ground: the unknowns are the nodes 1..n.
void AddNodeTerm(SystemMatrix& matrix, int16_t row, int16_t node, int16_t n, long double v) {
    if (node >= 1 && node <= n) AddTo(matrix[row][node], v);
}

// The port current J / Z0 leaving a node into the line, in that node's
// current balance.
void AddPortCurrent(SystemMatrix& real, int16_t node, int16_t column, int16_t n, long double v) {
    if (node >= 1 && node <= n) AddTo(real[node][column], v);
}

// The chained line's two unknowns J1 = Z0 I1 (column first) and J2 = Z0 I2
// (column first + 1) and its two equations, divided by Z0:
//   row first:     (V1 - cos V2) / Z0 + j (sin / Z0) J2 = 0
//   row first + 1: J1 / Z0 - j (sin / Z0) V2 + (cos / Z0) J2 = 0
void StampChainedLine(ResponseWork& work, const LineRecord& record, const ChainedLine& line, int16_t n, int16_t first) {
    SystemMatrix& re = work.systemReal;
    SystemMatrix& im = work.systemImag;
    const long double y = 1.0L / record.impedance;
    const long double c = line.cosine * y;
    const long double s = line.sine * y;
    const auto second = static_cast<int16_t>(first + 1);

    AddPortCurrent(re, record.inCentre, first, n, y);
    AddPortCurrent(re, record.inShield, first, n, -y);
    AddPortCurrent(re, record.outCentre, second, n, y);
    AddPortCurrent(re, record.outShield, second, n, -y);

    AddNodeTerm(re, first, record.inCentre, n, y);
    AddNodeTerm(re, first, record.inShield, n, -y);
    AddNodeTerm(re, first, record.outCentre, n, -c);
    AddNodeTerm(re, first, record.outShield, n, c);
    AddTo(im[first][second], s);

    AddTo(re[second][first], y);
    AddNodeTerm(im, second, record.outCentre, n, -s);
    AddNodeTerm(im, second, record.outShield, n, s);
    AddTo(re[second][second], c);
}

// The whole system into the minor matrices, for its determinant.
void CopySystem(ResponseWork& work, int16_t order) {
    for (int16_t r = 1; r <= order; ++r) {
        std::copy(work.systemReal[r].begin() + 1, work.systemReal[r].begin() + order + 1,
                  work.admittanceReal[r].begin() + 1);
        std::copy(work.systemImag[r].begin() + 1, work.systemImag[r].begin() + order + 1,
                  work.admittanceImag[r].begin() + 1);
    }
}

}  // namespace

int16_t FormSystem(const NetworkModel& model, int16_t n, double omega, double inverseOmega, ResponseWork& work) {
    assert(n >= 1 && n <= MAX_NODES);
    const bool hasLines = model.lineRecordCount > 0;
    if (hasLines) {
        BuildLineSusceptance(model, omega, work);
    }
    FormNodalBlock(model, n, omega, inverseOmega, work);
    const int16_t chained = hasLines ? work.chainedLineCount : int16_t{0};
    const auto order = static_cast<int16_t>(n + 2 * chained);
    if (chained == 0) return order;
    ClearBorder(work, n, order);
    for (int16_t k = 0; k < chained; ++k) {
        const ChainedLine& line = work.chainedLines[static_cast<std::size_t>(k)];
        StampChainedLine(work, model.lineRecords[line.record], line, n, static_cast<int16_t>(n + 2 * k + 1));
    }
    return order;
}

// Row i of the minor is row r of the system with column removedColumn left
// out: the columns before it keep their places, the ones after it move one
// to the left.
void FormMinorOf(ResponseWork& work, int16_t order, int16_t removedRow, int16_t removedColumn) {
    assert(order >= 2 && order <= MAX_UNKNOWNS);
    const int kept = std::clamp(removedColumn - 1, 0, order - 1);  // columns 1..kept stay in place
    for (int16_t i = 1; i < order; ++i) {
        const int16_t r = i < removedRow ? i : static_cast<int16_t>(i + 1);
        const double* realRow = work.systemReal[r].data();
        const double* imagRow = work.systemImag[r].data();
        double* minorRealRow = work.admittanceReal[i].data();
        double* minorImagRow = work.admittanceImag[i].data();
        std::copy(realRow + 1, realRow + 1 + kept, minorRealRow + 1);
        std::copy(imagRow + 1, imagRow + 1 + kept, minorImagRow + 1);
        std::copy(realRow + kept + 2, realRow + order + 1, minorRealRow + kept + 1);
        std::copy(imagRow + kept + 2, imagRow + order + 1, minorImagRow + kept + 1);
    }
}

PolarValue SystemMinorPolar(ResponseWork& work, int16_t order, int16_t removedRow, int16_t removedColumn) {
    FormMinorOf(work, order, removedRow, removedColumn);
    return DeterminantPolar(work, static_cast<int16_t>(order - 1));
}

PolarValue SystemDeterminantPolar(ResponseWork& work, int16_t order) {
    CopySystem(work, order);
    return DeterminantPolar(work, order);
}

ComplexValue SystemMinorValue(ResponseWork& work, int16_t order, int16_t removedRow, int16_t removedColumn) {
    FormMinorOf(work, order, removedRow, removedColumn);
    return ComplexDeterminant(work, static_cast<int16_t>(order - 1));
}

ComplexValue SystemDeterminantValue(ResponseWork& work, int16_t order) {
    CopySystem(work, order);
    return ComplexDeterminant(work, order);
}

void AddSystemConductance(ResponseWork& work, int16_t node, long double conductance) {
    assert(node >= 1 && node <= MAX_UNKNOWNS);
    AddTo(work.systemReal[node][node], conductance);
}
