// The analysis parameters: start values, the usable node count and the rule
// that picks the input and output node for a freshly checked circuit.
#include "params/analysis_parameters.h"

void InitAnalysisParameters(AnalysisParameters& parameters) { parameters = AnalysisParameters{}; }

// A circuit that uses no node at all has no last node to serve as ground;
// it has no usable node either, so the count never goes below 0.
int16_t UsableNodeCount(int16_t highestNode, bool groundIsZero) {
    if (groundIsZero) {
        return highestNode;
    }
    return highestNode > 0 ? static_cast<int16_t>(highestNode - 1) : int16_t{0};
}

// A circuit without a usable node never reaches the parameter screen, so
// its check leaves the choice alone: storing node 0 as the output would
// otherwise survive into the next circuit, since 0 is never above n.
void ApplyNodeDefaults(AnalysisParameters& parameters, int16_t highestNode, bool groundIsZero) {
    const int16_t n = UsableNodeCount(highestNode, groundIsZero);
    if (n < 1) {
        return;
    }
    if (parameters.inputNode == 0) {
        parameters.inputNode = 1;
        parameters.outputNode = n;
        return;
    }
    // A circuit edited to fewer nodes: a node it no longer has is lowered to
    // its last node, the input node as well as the output node, so that the
    // parameter screen never offers a node outside 1 to n.
    if (parameters.inputNode > n) parameters.inputNode = n;
    if (parameters.outputNode > n) parameters.outputNode = n;
}

void ForgetNodeChoice(AnalysisParameters& parameters) {
    parameters.inputNode = 0;
    parameters.outputNode = 0;
}

// The reference is stored as the level at the top edge; with a negative
// range the axis runs upside down and its maximum is at the bottom edge.
int16_t MaxLevel(const AnalysisParameters& parameters) {
    if (parameters.levelRange > 0) {
        return parameters.levelReference;
    }
    return static_cast<int16_t>(parameters.levelReference - parameters.levelRange);
}

void SetMaxLevel(AnalysisParameters& parameters, int16_t maxLevel) {
    if (parameters.levelRange > 0) {
        parameters.levelReference = maxLevel;
        return;
    }
    parameters.levelReference = static_cast<int16_t>(maxLevel + parameters.levelRange);
}
