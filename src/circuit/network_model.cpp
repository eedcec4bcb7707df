// The network model and its two stamp rules.  Every node is stamped alike,
// node 0 and whatever node turns out to be ground included; the ground row
// and column are only left out when the analysis forms a minor.
#include "circuit/network_model.h"

namespace {

void ClearMatrix(NodeMatrix& matrix) {
    for (auto& row : matrix) {
        row.fill(0.0);
    }
}

// Sums are formed in extended precision and stored as 64-bit reals.
void AddTo(double& element, long double v) { element = static_cast<double>(static_cast<long double>(element) + v); }

}  // namespace

void ClearNetworkModel(NetworkModel& model) {
    model.lineRecordCount = 0;
    model.highestNode = 0;
    model.groundIsZero = false;
    model.lineRecords.fill(LineRecord{});
    ClearMatrix(model.conductance);
    ClearMatrix(model.capacitance);
    ClearMatrix(model.inverseInductance);
    model.nodeUsed.fill(false);
}

// With i == j the four additions cancel, but the node still counts as used.
void StampTwoTerminal(int16_t i, int16_t j, NodeFlags& nodeUsed, double v, NodeMatrix& matrix) {
    AddTo(matrix[i][i], v);
    AddTo(matrix[j][j], v);
    AddTo(matrix[i][j], -static_cast<long double>(v));
    AddTo(matrix[j][i], -static_cast<long double>(v));
    nodeUsed[i] = true;
    nodeUsed[j] = true;
}

// The rows are the output nodes' current balances, the columns the control
// nodes' voltages: a current gm * (V(cp) - V(cm)) leaving the network into
// outputPlus appears as -gm in row op, column cp, and so on.
void StampControlledSource(int16_t controlPlus, int16_t controlMinus, int16_t outputPlus, int16_t outputMinus,
                           NodeFlags& nodeUsed, double gm, NodeMatrix& matrix) {
    AddTo(matrix[outputMinus][controlPlus], gm);
    AddTo(matrix[outputPlus][controlMinus], gm);
    AddTo(matrix[outputPlus][controlPlus], -static_cast<long double>(gm));
    AddTo(matrix[outputMinus][controlMinus], -static_cast<long double>(gm));
    nodeUsed[controlMinus] = true;
    nodeUsed[controlPlus] = true;
    nodeUsed[outputMinus] = true;
    nodeUsed[outputPlus] = true;
}
