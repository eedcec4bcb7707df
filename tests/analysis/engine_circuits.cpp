/*
 * Turns one list of circuit parts into two independent descriptions and derives reference answers
 * for the engine's tests. The parts are stamped into a NetworkModel for the engine, and are also
 * summed in long double into a nodal admittance matrix at a single frequency. The reference
 * solvers strike out the reference node, drive one node with unit current and solve for the
 * voltages. They take the node range from the model, so BuildModel must first have run on the same
 * parts. The remaining helpers expand determinants, run sweeps to their end and compare response
 * points bit for bit.
 */
#include "analysis/engine_circuits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine_test {

namespace {

using Matrix = std::vector<std::vector<Complex>>;

// Each row and column touched still sums to zero. Node 0 is treated like any other node here; the
// reference node is struck out later, by the callers that solve.
void AddBetween(Matrix& y, int16_t a, int16_t b, Complex v) {
    y[a][a] += v;
    y[b][b] += v;
    y[a][b] -= v;
    y[b][a] -= v;
}

// Port 1 between a (+) and b, port 2 between c (+) and d; I1 = y11 V1 + y12 V2
// flows into a and out of b.
void AddTwoPort(Matrix& y, const Part& part, Complex y11, Complex y12) {
    // Entry 2 * port is the port's plus node and 2 * port + 1 its return, which fixes the signs
    // below. Cells are accumulated, so ports that share a node, such as a common shield, add up
    // correctly.
    const int16_t nodes[4] = {part.a, part.b, part.c, part.d};
    const Complex block[2][2] = {{y11, y12}, {y12, y11}};
    for (int port = 0; port < 2; ++port) {
        for (int other = 0; other < 2; ++other) {
            const Complex v = block[port][other];
            y[nodes[2 * port]][nodes[2 * other]] += v;
            y[nodes[2 * port]][nodes[2 * other + 1]] -= v;
            y[nodes[2 * port + 1]][nodes[2 * other]] -= v;
            y[nodes[2 * port + 1]][nodes[2 * other + 1]] += v;
        }
    }
}

// Gaussian elimination with row exchanges, then back substitution. Both arguments are copies
// because the work overwrites them. The matrix must be nonsingular, as no pivot is tested for
// zero.
std::vector<Complex> Solve(Matrix a, std::vector<Complex> b) {
    const size_t n = b.size();
    for (size_t col = 0; col < n; ++col) {
        size_t best = col;
        for (size_t row = col + 1; row < n; ++row) {
            if (std::abs(a[row][col]) > std::abs(a[best][col])) {
                best = row;
            }
        }
        std::swap(a[col], a[best]);
        std::swap(b[col], b[best]);
        for (size_t row = col + 1; row < n; ++row) {
            // Taken before the inner loop, whose first step changes a[row][col].
            const Complex factor = a[row][col] / a[col][col];
            for (size_t k = col; k < n; ++k) {
                a[row][k] -= factor * a[col][k];
            }
            b[row] -= factor * b[col];
        }
    }
    std::vector<Complex> x(n);
    // The test comes before the decrement, so the body sees n - 1 down to 0 and the unsigned index
    // never wraps inside it.
    for (size_t row = n; row-- > 0;) {
        Complex sum = b[row];
        for (size_t k = row + 1; k < n; ++k) {
            sum -= a[row][k] * x[k];
        }
        x[row] = sum / a[row][row];
    }
    return x;
}

}  // namespace

// Replaces whatever the model held. Resistor and inductor values must not be zero, because their
// reciprocals are stamped.
void BuildModel(std::span<const Part> parts, NetworkModel& model) {
    ClearNetworkModel(model);
    for (const Part& part : parts) {
        switch (part.kind) {
            case PartKind::Resistor:
                StampTwoTerminal(part.a, part.b, model.nodeUsed, 1 / part.value, model.conductance);
                break;
            case PartKind::Capacitor:
                StampTwoTerminal(part.a, part.b, model.nodeUsed, part.value, model.capacitance);
                break;
            case PartKind::Inductor:
                StampTwoTerminal(part.a, part.b, model.nodeUsed, 1 / part.value, model.inverseInductance);
                break;
            case PartKind::Transconductance:
                StampControlledSource(part.a, part.b, part.c, part.d, model.nodeUsed, part.value, model.conductance);
                break;
            case PartKind::Line:
            case PartKind::OpenStub:
            case PartKind::ShortedStub: {
                // The count is raised before it is used as an index, so records start at 1.
                model.lineRecordCount = static_cast<int16_t>(model.lineRecordCount + 1);
                LineRecord& record = model.lineRecords[model.lineRecordCount];
                record.kind = part.kind == PartKind::Line       ? LineKind::Tline
                              : part.kind == PartKind::OpenStub ? LineKind::OpenStub
                                                                : LineKind::ShortedStub;
                record.inCentre = part.a;
                record.inShield = part.b;
                record.outCentre = part.c;
                record.outShield = part.d;
                record.delay = part.value;
                record.impedance = part.impedance;
                model.nodeUsed[part.a] = true;
                model.nodeUsed[part.b] = true;
                // A stub has only the nodes a and b. Marking c and d for it could raise the
                // highest node or set the ground flag wrongly.
                if (part.kind == PartKind::Line) {
                    model.nodeUsed[part.c] = true;
                    model.nodeUsed[part.d] = true;
                }
                break;
            }
        }
    }
    // Node 0 is left out of the scan and reported separately through groundIsZero. The scan
    // ascends, so the last used node found is the highest.
    model.highestNode = 0;
    for (int16_t node = 1; node <= MAX_NODES; ++node) {
        if (model.nodeUsed[node]) {
            model.highestNode = node;
        }
    }
    model.groundIsZero = model.nodeUsed[0];
}

// The reference is node 0 if some part uses it, otherwise the highest node. Nodes 0, 1, 2 give 2
// usable nodes; nodes 1, 2, 3 also give 2, with node 3 as the reference.
int16_t UsableNodes(const NetworkModel& model) {
    return model.groundIsZero ? model.highestNode : static_cast<int16_t>(model.highestNode - 1);
}

// Rows and columns are indexed by node number, including 0. Inductors need a nonzero omega, and
// lines and shorted stubs an angle whose sine or tangent is not zero.
Matrix ReferenceAdmittance(std::span<const Part> parts, const NetworkModel& model, long double omega) {
    const size_t size = static_cast<size_t>(model.highestNode) + 1;
    Matrix y(size, std::vector<Complex>(size));
    const Complex j(0, 1);
    for (const Part& part : parts) {
        const long double theta = omega * part.value;
        const long double z0 = part.impedance;
        switch (part.kind) {
            case PartKind::Resistor: AddBetween(y, part.a, part.b, 1.0L / part.value); break;
            case PartKind::Capacitor:
                AddBetween(y, part.a, part.b, j * omega * static_cast<long double>(part.value));
                break;
            case PartKind::Inductor:
                AddBetween(y, part.a, part.b, 1.0L / (j * omega * static_cast<long double>(part.value)));
                break;
            case PartKind::Transconductance:
                // Current gm (V(a) - V(b)) leaves the network at c, returns at d.
                y[part.c][part.a] -= part.value;
                y[part.c][part.b] += part.value;
                y[part.d][part.a] += part.value;
                y[part.d][part.b] -= part.value;
                break;
            // At a quarter wave, theta = pi/2, y11 is practically 0 and y12 is j / z0, or 0.02j
            // for 50 ohms. At theta = pi/4 the open stub gives j / z0 and the shorted stub -j /
            // z0.
            case PartKind::Line: AddTwoPort(y, part, -j / (z0 * std::tan(theta)), j / (z0 * std::sin(theta))); break;
            case PartKind::OpenStub: AddBetween(y, part.a, part.b, j * std::tan(theta) / z0); break;
            case PartKind::ShortedStub: AddBetween(y, part.a, part.b, -j / (z0 * std::tan(theta))); break;
        }
    }
    return y;
}

// Voltage ratio of output to input node, both from 1 to UsableNodes. The drive current cancels in
// the division, so 1 is as good as any other value.
Complex ReferenceTransfer(std::span<const Part> parts, const NetworkModel& model, double f, int16_t inputNode,
                          int16_t outputNode) {
    const long double omega = 2 * std::acos(-1.0L) * f;
    const Matrix full = ReferenceAdmittance(parts, model, omega);
    const int16_t n = UsableNodes(model);
    // The full matrix is singular, since its rows sum to zero. Keeping nodes 1 to n drops the
    // reference node, be it 0 or the highest.
    Matrix reduced(n, std::vector<Complex>(n));
    for (int16_t r = 1; r <= n; ++r) {
        for (int16_t c = 1; c <= n; ++c) {
            reduced[r - 1][c - 1] = full[r][c];
        }
    }
    std::vector<Complex> current(n);
    current[inputNode - 1] = 1;
    const std::vector<Complex> v = Solve(reduced, current);
    return v[outputNode - 1] / v[inputNode - 1];
}

std::vector<Complex> ReferenceVoltages(std::span<const Part> parts, const NetworkModel& model, double f,
                                       int16_t drivenNode, std::span<const Shunt> shunts) {
    const long double omega = 2 * std::acos(-1.0L) * f;
    const Matrix full = ReferenceAdmittance(parts, model, omega);
    const int16_t n = UsableNodes(model);
    Matrix reduced(n, std::vector<Complex>(n));
    for (int16_t r = 1; r <= n; ++r) {
        for (int16_t c = 1; c <= n; ++c) {
            reduced[r - 1][c - 1] = full[r][c];
        }
    }
    // Only the diagonal changes, because the other end of a shunt is the reference node, already
    // struck out.
    for (const Shunt& shunt : shunts) reduced[shunt.node - 1][shunt.node - 1] += shunt.conductance;
    std::vector<Complex> current(n);
    current[drivenNode - 1] = 1;
    std::vector<Complex> v = Solve(reduced, current);
    // A leading zero shifts the result so that v[node] is the voltage of that node.
    v.insert(v.begin(), Complex{});
    return v;
}

// Expands along the first row with alternating signs: {{1, 2}, {3, 4}} gives 1 * 4 - 2 * 3 = -2.
// It neither divides nor chooses pivots, so it shares no step with an elimination it is compared
// to.
Complex ExpandDeterminant(const Matrix& matrix) {
    const size_t n = matrix.size();
    if (n == 1) {
        return matrix[0][0];
    }
    Complex sum = 0;
    for (size_t col = 0; col < n; ++col) {
        Matrix minor;
        for (size_t row = 1; row < n; ++row) {
            std::vector<Complex> cells;
            for (size_t k = 0; k < n; ++k) {
                if (k != col) {
                    cells.push_back(matrix[row][k]);
                }
            }
            minor.push_back(cells);
        }
        const long double sign = col % 2 == 0 ? 1.0L : -1.0L;
        sum += sign * matrix[0][col] * ExpandDeterminant(minor);
    }
    return sum;
}

long double PhaseDegrees(Complex z) { return std::atan2(z.imag(), z.real()) * 180.0L / std::acos(-1.0L); }

AnalysisParameters SweepParameters(double start, double stop, int16_t count, bool linear, int16_t in, int16_t out) {
    AnalysisParameters parameters;
    // Must come before the assignments, or it could overwrite them.
    InitAnalysisParameters(parameters);
    parameters.startFrequency = start;
    parameters.stopFrequency = stop;
    parameters.pointCount = count;
    parameters.linearAxis = linear;
    parameters.inputNode = in;
    parameters.outputNode = out;
    return parameters;
}

std::vector<SweepStep> RunSweep(const NetworkModel& model, const AnalysisParameters& parameters, ResponseWork& work) {
    Sweep sweep;
    SweepBegin(sweep, parameters, UsableNodes(model));
    std::vector<SweepStep> steps;
    SweepStep step;
    while (SweepNext(sweep, model, work, step)) {
        steps.push_back(step);
    }
    // Asks once more after the end. A failure is recorded but does not stop the function, so the
    // steps collected are still returned.
    EXPECT_FALSE(SweepNext(sweep, model, work, step)) << "a finished sweep stays finished";
    return steps;
}

namespace {

// Stricter than ==, which calls 0.0 and -0.0 equal, yet it accepts two NaNs with the same bits.
bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

}  // namespace

bool SamePoint(const ResponsePoint& a, const ResponsePoint& b) {
    return SameBits(a.frequency, b.frequency) && SameBits(a.amplitude, b.amplitude) && SameBits(a.level, b.level) &&
           SameBits(a.phase, b.phase) && SameBits(a.groupDelay, b.groupDelay);
}

}  // namespace engine_test
