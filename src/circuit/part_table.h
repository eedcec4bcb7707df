// The components of a checked circuit as the check read them: each one's
// kind, nodes, values and the tolerance written after each value, in the
// order of the text.  The check stamps every component from its entry here
// (StampPart), so a model stamped again from the table with the same values
// is the check's own model bit for bit, and one stamped with other values
// (a tolerance run's) is the circuit as if those values had been typed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "circuit/circuit_text.h"
#include "circuit/fixed_text.h"
#include "circuit/network_model.h"

// Every component takes at least one line.
constexpr int16_t MAX_PARTS = MAX_LINES;

// The limits a value must keep to pass the check: 1E-18 <= |value| <= 1E18.
constexpr double MIN_VALUE_MAGNITUDE = 1E-18;
constexpr double MAX_VALUE_MAGNITUDE = 1E18;

enum class PartKind : uint8_t { Resistor, Capacitor, Inductor, VoltageSource, CurrentSource, Line };

// One value of a component and what its line says of its tolerance: the
// number written there (percent), and whether one was written at all (an
// explicit 0 is a tolerance of its own: the value is exact).
struct PartValue {
    double value = 0;
    double tolerance = 0;
    bool hasTolerance = false;
};

// The values a component has: R, L, C one; a controlled source its gain and
// its output resistance; a line or stub its effective length (metres) and
// its impedance.  Nodes: R, L, C the two of its line; a source control +,
// control -, output +, output -; a line or stub its input centre and
// shield, then its output centre and shield.
constexpr int16_t MAX_PART_VALUES = 2;

struct Part {
    PartKind kind = PartKind::Resistor;
    LineKind lineKind = LineKind::None;  // a line's or stub's
    FixedText<MAX_LINE_LENGTH> name{};   // the type field of its first line
    int16_t line = 0;                    // its first line
    int16_t secondLine = 0;              // its second line; 0 for R, L, C
    std::array<int16_t, 4> nodes{};
    std::array<PartValue, MAX_PART_VALUES> values{};
    int16_t valueCount = 1;
};

struct PartTable {
    std::array<Part, MAX_PARTS> parts{};
    int16_t count = 0;
};

using PartValues = std::array<double, MAX_PART_VALUES>;

// The values as the part's lines give them.
PartValues NominalValues(const Part& part);

// True when a value lies within the check's limits.
bool ValueInRange(double value);

// Stamps one component with the given values into the model: the check's
// own stamps (Norton form of a voltage source, a line's record with its
// delay from the length).  A line or stub beyond MAX_LINE_RECORDS is not
// stamped (the check refuses it before).
void StampPart(const Part& part, const PartValues& values, NetworkModel& model);

// The part's name as the messages give it.
std::string_view PartName(const Part& part);
