// Everything the user chooses for an analysis besides the circuit: nodes,
// plot or list, scales, list destination, axis kind, sweep range and count,
// with their start values, limits and the node default rule.
#pragma once

#include <cstdint>

constexpr int16_t MIN_POINTS = 3;
constexpr int16_t MAX_POINTS = 541;

// Limits of entry.  The frequency limits lie just outside "1mHz to 1THz" so
// that 1 mHz and 1 THz themselves are always accepted.
constexpr double MIN_FREQUENCY = 0.00099999;
constexpr double MAX_FREQUENCY = 1.00001E12;
constexpr double MIN_DELAY_RANGE = 1E-12;
constexpr double MAX_DELAY_RANGE = 200;
constexpr int16_t MAX_LEVEL_MAGNITUDE = 200;

enum class ListDestination : uint8_t { Screen = 1, Printer = 2, File = 3 };

// The start values stand on the fields; InitAnalysisParameters restores them.
struct AnalysisParameters {
    int16_t inputNode = 0;  // 0: no choice made yet
    int16_t outputNode = 0;
    bool plotMode = true;
    int16_t levelRange = 100;    // dB, signed, never 0
    int16_t levelReference = 0;  // dB at the top edge of the level axis
    double delayRange = 1E-6;    // seconds, top of the delay axis
    ListDestination listDestination = ListDestination::Screen;
    bool linearAxis = false;
    double startFrequency = 1;   // Hz
    double stopFrequency = 1E9;  // Hz
    int16_t pointCount = 91;
};

void InitAnalysisParameters(AnalysisParameters& parameters);

// Non-ground nodes: highestNode, or highestNode - 1 when ground is the last node.
int16_t UsableNodeCount(int16_t highestNode, bool groundIsZero);

// After a successful check: input 1 and output n when no choice was made,
// otherwise either node is lowered to n when it exceeds n.
void ApplyNodeDefaults(AnalysisParameters& parameters, int16_t highestNode, bool groundIsZero);

void ForgetNodeChoice(AnalysisParameters& parameters);

// The maximum level of the axis, as the user sees and edits it.
int16_t MaxLevel(const AnalysisParameters& parameters);
// Stores the maximum level for the present level range (its inverse).
void SetMaxLevel(AnalysisParameters& parameters, int16_t maxLevel);
