// The stamps of one component from its entry in the part table.  The check
// stamps through here too, so that the values alone decide the model.
#include "circuit/part_table.h"

namespace {

// Effective lengths are given in metres; signals travel at the speed of light.
constexpr long double SPEED_OF_LIGHT = 3E8L;

// R, L and C: 1 / value into the conductance or the reciprocal inductance,
// the value itself into the capacitance.
void StampTwoTerminalPart(const Part& part, double value, NetworkModel& model) {
    const double reciprocal = static_cast<double>(1.0L / value);
    const int16_t a = part.nodes[0];
    const int16_t b = part.nodes[1];
    switch (part.kind) {
        case PartKind::Resistor: StampTwoTerminal(a, b, model.nodeUsed, reciprocal, model.conductance); break;
        case PartKind::Capacitor: StampTwoTerminal(a, b, model.nodeUsed, value, model.capacitance); break;
        default: StampTwoTerminal(a, b, model.nodeUsed, reciprocal, model.inverseInductance); break;
    }
}

// The voltage source is stamped in its Norton form: a current (A / Ro) times
// the control voltage with Ro in parallel; the current source puts gm times
// the control voltage into the output with Ro in parallel.
void StampSourcePart(const Part& part, double gain, double outputResistance, NetworkModel& model) {
    const int16_t outputPlus = part.nodes[2];
    const int16_t outputMinus = part.nodes[3];
    const long double outputConductance = 1.0L / outputResistance;
    const long double transconductance =
        part.kind == PartKind::VoltageSource ? outputConductance * gain : static_cast<long double>(gain);
    StampTwoTerminal(outputPlus, outputMinus, model.nodeUsed, static_cast<double>(outputConductance),
                     model.conductance);
    StampControlledSource(part.nodes[0], part.nodes[1], outputPlus, outputMinus, model.nodeUsed,
                          static_cast<double>(transconductance), model.conductance);
}

// Lines and stubs are not stamped into a matrix: the analysis turns each
// record into susceptances at every frequency.  A stub's output nodes must
// be valid numbers but join nothing, so they are not marked used.
void StampLinePart(const Part& part, double length, double impedance, NetworkModel& model) {
    if (model.lineRecordCount >= MAX_LINE_RECORDS) return;
    LineRecord record;
    record.kind = part.lineKind;
    record.inCentre = part.nodes[0];
    record.inShield = part.nodes[1];
    record.outCentre = part.nodes[2];
    record.outShield = part.nodes[3];
    record.impedance = impedance;
    record.delay = static_cast<double>(length / SPEED_OF_LIGHT);
    model.lineRecordCount = static_cast<int16_t>(model.lineRecordCount + 1);
    model.lineRecords[model.lineRecordCount] = record;
    model.nodeUsed[record.inCentre] = true;
    model.nodeUsed[record.inShield] = true;
    if (record.kind == LineKind::Tline) {
        model.nodeUsed[record.outCentre] = true;
        model.nodeUsed[record.outShield] = true;
    }
}

}  // namespace

PartValues NominalValues(const Part& part) { return {part.values[0].value, part.values[1].value}; }

bool ValueInRange(double value) {
    const double magnitude = value < 0 ? -value : value;
    return magnitude >= MIN_VALUE_MAGNITUDE && magnitude <= MAX_VALUE_MAGNITUDE;
}

void StampPart(const Part& part, const PartValues& values, NetworkModel& model) {
    switch (part.kind) {
        case PartKind::Resistor:
        case PartKind::Capacitor:
        case PartKind::Inductor: StampTwoTerminalPart(part, values[0], model); break;
        case PartKind::VoltageSource:
        case PartKind::CurrentSource: StampSourcePart(part, values[0], values[1], model); break;
        case PartKind::Line: StampLinePart(part, values[0], values[1], model); break;
    }
}

std::string_view PartName(const Part& part) { return TextView(part.name); }
