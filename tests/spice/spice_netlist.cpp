/*
 * Fills a SpiceDeckRequest from a test's nodes and sweep and leaves the deck text itself to
 * WriteSpiceDeck. Both converters take the point count from SweepPointCount, so a test that checks
 * the number of results against the same function agrees with the deck. They differ in the end
 * they request, and the scattering deck also carries a reference impedance.
 */
#include "spice/spice_netlist.h"

#include <cmath>

int SweepPointCount(const SpiceSweep& sweep) {
    if (sweep.linear) {
        return sweep.pointCount;
    }
    // The product is rounded, not truncated, because log10 may land just below a whole number: 1
    // Hz to 1 GHz at 10 per decade gives 90 steps, plus 1 for the start point, so 91.
    const double decades = std::log10(sweep.stop / sweep.start);
    return static_cast<int>(std::lround(decades * sweep.pointsPerDecade)) + 1;
}

bool ConvertCircuitToSpice(const std::vector<std::string>& lines, int inputNode, int outputNode,
                           const SpiceSweep& sweep, const std::string& dataFileName, SpiceDeck& deck,
                           std::string& message) {
    SpiceDeckRequest request;
    request.title = "qz circuit";
    request.inputNode = inputNode;
    request.outputNode = outputNode;
    request.startFrequency = sweep.start;
    request.stopFrequency = sweep.stop;
    request.pointCount = SweepPointCount(sweep);
    request.linearAxis = sweep.linear;
    request.end = SpiceDeckEnd::Data;
    request.dataFileName = dataFileName;
    return WriteSpiceDeck(lines, request, deck, message);
}

bool ConvertCircuitToScattering(const std::vector<std::string>& lines, int inputNode, int outputNode,
                                const SpiceSweep& sweep, double z0, const std::string& dataFileName, SpiceDeck& deck,
                                std::string& message) {
    SpiceDeckRequest request;
    request.title = "qz circuit";
    request.inputNode = inputNode;
    request.outputNode = outputNode;
    request.startFrequency = sweep.start;
    request.stopFrequency = sweep.stop;
    request.pointCount = SweepPointCount(sweep);
    request.linearAxis = sweep.linear;
    request.end = SpiceDeckEnd::Scattering;
    request.dataFileName = dataFileName;
    request.referenceImpedance = z0;
    return WriteSpiceDeck(lines, request, deck, message);
}

bool ReadCircuitNodes(const std::vector<std::string>& lines, CircuitNodes& nodes, std::string& message) {
    return ReadSpiceCircuitNodes(lines, nodes, message);
}
