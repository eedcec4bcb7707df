// The circuit check.  Lines are read one after the other; each component is
// stamped as soon as its line (or line pair) has been read without fault,
// and the first fault stops the check with a message and the position just
// after the faulty field, where the editor will open.
#include "circuit/circuit_parser.h"

#include "circuit/engineering_value.h"

namespace {

constexpr double MIN_VALUE_MAGNITUDE = 1E-18;
constexpr double MAX_VALUE_MAGNITUDE = 1E18;
// Effective lengths are given in metres; signals travel at the speed of light.
constexpr long double SPEED_OF_LIGHT = 3E8L;

// Where one field's conversion leaves the check: the message of its fault
// (empty when none) and whether the conversion itself succeeded, which
// decides between "Invalid ..." and "... Out of Range".
struct FieldOutcome {
    std::string_view message;
    bool conversionSucceeded = false;
};

FieldOutcome ReadNode(std::string_view& rest, int16_t& position, std::string_view missing, std::string_view invalid,
                      int16_t& node) {
    std::string_view field;
    NextField(rest, field, position);
    if (field.empty()) {
        return {missing, false};
    }
    int32_t number = 0;
    if (!ConvertPlainInteger(field, number)) {
        return {invalid, false};
    }
    if (number < 0 || number > MAX_NODES) {
        return {invalid, true};
    }
    node = static_cast<int16_t>(number);
    return {{}, true};
}

FieldOutcome ReadValue(std::string_view& rest, int16_t& position, double& value) {
    std::string_view field;
    NextField(rest, field, position);
    if (field.empty()) {
        return {"Missing Value", false};
    }
    double number = 0;
    ValueCode code = ValueCode::Ok;
    ReadEngineeringValue(field, number, code);
    if (code != ValueCode::Ok) {
        return {"Invalid Value", false};
    }
    const double magnitude = number < 0 ? -number : number;
    if (!(magnitude >= MIN_VALUE_MAGNITUDE && magnitude <= MAX_VALUE_MAGNITUDE)) {
        return {"Invalid Value", true};
    }
    value = number;
    return {{}, true};
}

// An empty candidate, or one that begins with a parameter letter, is
// passed over together with the field after it, unchecked.
FieldOutcome ReadTolerance(std::string_view& rest, int16_t& position, double& tolerance) {
    std::string_view candidate;
    NextField(rest, candidate, position);
    if (candidate.empty() || candidate.front() == 'R' || candidate.front() == 'L' || candidate.front() == 'C' ||
        candidate.front() == 'Q') {
        NextField(rest, candidate, position);
        NextField(rest, candidate, position);
    }
    tolerance = 0;
    if (candidate.empty()) {
        return {{}, true};
    }
    double number = 0;
    if (ConvertPlainNumber(candidate, number) != 0) {
        return {"Invalid Tolerance", false};
    }
    tolerance = number;
    return {{}, true};
}

// "Invalid Node1" becomes "Node1 Out of Range": characters 9 to 13 of the
// text name the field.  Only a well-formed number that lies outside its
// range is out of range; a malformed field stays invalid.
void SetFieldMessage(const FieldOutcome& outcome, MessageText& errorMessage) {
    constexpr std::string_view INVALID = "Invalid";
    const std::string_view message = outcome.message;
    if (message.starts_with(INVALID) && outcome.conversionSucceeded && message.size() >= 13) {
        AssignText(errorMessage, message.substr(8, 5));
        AppendText(errorMessage, " Out of Range");
    } else {
        AssignText(errorMessage, message);
    }
}

void Fail(std::string_view message, bool& errorFlag, MessageText& errorMessage) {
    errorFlag = true;
    AssignText(errorMessage, message);
}

// The fields after the type field of one line, in grammar order; stops at
// the first error.  tolerance is 0 when absent.
void ReadComponentFields(std::string_view rest, int16_t& position, bool& errorFlag, MessageText& errorMessage,
                         int16_t& node1, int16_t& node2, double& value, double& tolerance) {
    tolerance = 0;
    FieldOutcome outcome = ReadNode(rest, position, "Missing Node1", "Invalid Node1", node1);
    if (outcome.message.empty()) {
        outcome = ReadNode(rest, position, "Missing Node2", "Invalid Node2", node2);
    }
    if (outcome.message.empty()) {
        outcome = ReadValue(rest, position, value);
    }
    if (outcome.message.empty()) {
        outcome = ReadTolerance(rest, position, tolerance);
    }
    if (!outcome.message.empty()) {
        errorFlag = true;
        SetFieldMessage(outcome, errorMessage);
    }
}

// Takes the second line of a two-line component; false when there is none
// or its type field does not begin with `letter`.
bool FetchSecondLine(const CircuitText& text, char letter, int16_t& lineIndex, int16_t& position,
                     std::string_view& rest) {
    bool endOfText = false;
    std::string_view typeField;
    FetchNextLine(text, text.lineCount, lineIndex, position, endOfText, rest, typeField);
    return !endOfText && !typeField.empty() && typeField.front() == letter;
}

struct ComponentFields {
    int16_t node1 = 0;
    int16_t node2 = 0;
    double value = 0;
    double tolerance = 0;
};

void ReadFields(std::string_view rest, int16_t& position, bool& errorFlag, MessageText& errorMessage,
                ComponentFields& fields) {
    ReadComponentFields(rest, position, errorFlag, errorMessage, fields.node1, fields.node2, fields.value,
                        fields.tolerance);
}

// The fields of both lines of a two-line component, the second of which
// must begin with `letter`; false (with the message) after a failure.
bool ReadTwoLineFields(const CircuitText& text, std::string_view rest, char letter, int16_t& lineIndex,
                       int16_t& position, ComponentFields& first, ComponentFields& second, bool& errorFlag,
                       MessageText& errorMessage) {
    ReadFields(rest, position, errorFlag, errorMessage, first);
    if (errorFlag) {
        return false;
    }
    std::string_view secondLine;
    if (!FetchSecondLine(text, letter, lineIndex, position, secondLine)) {
        Fail("Wrong Component Type", errorFlag, errorMessage);
        return false;
    }
    ReadFields(secondLine, position, errorFlag, errorMessage, second);
    return !errorFlag;
}

enum class SourceKind : uint8_t { Voltage, Current };

// The voltage source is stamped in its Norton form: a current (A / Ro) times
// the control voltage with Ro in parallel; the current source puts gm times
// the control voltage into the output with Ro in parallel.
void ParseControlledSource(SourceKind kind, const CircuitText& text, std::string_view rest, int16_t& lineIndex,
                           int16_t& position, NetworkModel& model, bool& errorFlag, MessageText& errorMessage) {
    ComponentFields control;
    ComponentFields output;
    if (!ReadTwoLineFields(text, rest, 'R', lineIndex, position, control, output, errorFlag, errorMessage)) {
        return;
    }
    const double gain = control.value;
    const double outputResistance = output.value;
    const int16_t outputPlus = output.node1;
    const int16_t outputMinus = output.node2;
    const long double outputConductance = 1.0L / outputResistance;
    const long double transconductance =
        kind == SourceKind::Voltage ? outputConductance * gain : static_cast<long double>(gain);
    StampTwoTerminal(outputPlus, outputMinus, model.nodeUsed, static_cast<double>(outputConductance),
                     model.conductance);
    StampControlledSource(control.node1, control.node2, outputPlus, outputMinus, model.nodeUsed,
                          static_cast<double>(transconductance), model.conductance);
}

enum class TwoTerminalKind : uint8_t { Resistor, Capacitor, Inductor };

void ParseTwoTerminal(TwoTerminalKind kind, std::string_view rest, int16_t& position, NetworkModel& model,
                      bool& errorFlag, MessageText& errorMessage) {
    int16_t node1 = 0;
    int16_t node2 = 0;
    double value = 0;
    double tolerance = 0;
    ReadComponentFields(rest, position, errorFlag, errorMessage, node1, node2, value, tolerance);
    if (errorFlag) {
        return;
    }
    const double reciprocal = static_cast<double>(1.0L / value);
    switch (kind) {
        case TwoTerminalKind::Resistor:
            StampTwoTerminal(node1, node2, model.nodeUsed, reciprocal, model.conductance);
            break;
        case TwoTerminalKind::Capacitor:
            StampTwoTerminal(node1, node2, model.nodeUsed, value, model.capacitance);
            break;
        case TwoTerminalKind::Inductor:
            StampTwoTerminal(node1, node2, model.nodeUsed, reciprocal, model.inverseInductance);
            break;
    }
}

// Lines and stubs are not stamped here: the analysis turns each record into
// susceptances at every frequency.  A stub's output nodes must be valid
// numbers but join nothing, so they are not marked used.
void ParseLineOrStub(const CircuitText& text, std::string_view typeField, std::string_view rest, int16_t& lineIndex,
                     int16_t& position, NetworkModel& model, bool& errorFlag, MessageText& errorMessage) {
    if (model.lineRecordCount >= MAX_LINE_RECORDS) {
        Fail("Too Many Lines or Stubs", errorFlag, errorMessage);
        return;
    }
    ComponentFields in;
    ComponentFields out;
    if (!ReadTwoLineFields(text, rest, typeField.front(), lineIndex, position, in, out, errorFlag, errorMessage)) {
        return;
    }
    LineRecord record;
    record.inCentre = in.node1;
    record.inShield = in.node2;
    const double length = in.value;
    record.outCentre = out.node1;
    record.outShield = out.node2;
    record.impedance = out.value;
    switch (typeField.front()) {
        case 'T': record.kind = LineKind::Tline; break;
        case 'O': record.kind = LineKind::OpenStub; break;
        default: record.kind = LineKind::ShortedStub; break;
    }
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

// Ground is node 0 when a component uses it, the highest node otherwise;
// either way the nodes 1 to the highest must all be in use.
void CheckNodeNumbering(const NodeFlags& nodeUsed, int16_t& highestNode, bool& groundIsZero, bool& errorFlag,
                        MessageText& errorMessage) {
    groundIsZero = nodeUsed[0];
    for (int16_t node = MAX_NODES; node >= 1; --node) {
        if (nodeUsed[node]) {
            highestNode = node;
            break;
        }
    }
    int missing = 0;
    for (int16_t node = 1; node <= highestNode; ++node) {
        if (!nodeUsed[node]) {
            ++missing;
        }
    }
    if (missing == 0) {
        return;
    }
    errorFlag = true;
    const char count[2] = {missing >= 10 ? static_cast<char>('0' + missing / 10) : ' ',
                           static_cast<char>('0' + missing % 10)};
    AssignText(errorMessage, std::string_view(count, 2));
    AppendText(errorMessage, missing == 1 ? " Node Missing" : " Nodes Missing");
}

}  // namespace

// A flat dispatcher over the component kind, by the type field's first
// character (upper case only).
void ParseCircuit(CircuitText& text, NetworkModel& model, bool& errorFlag, MessageText& errorMessage) {
    errorFlag = false;
    errorMessage.length = 0;
    int16_t lineIndex = 0;
    int16_t position = 1;
    while (lineIndex < text.lineCount && lineIndex < MAX_LINES && !errorFlag) {
        bool endOfText = false;
        std::string_view rest;
        std::string_view typeField;
        FetchNextLine(text, text.lineCount, lineIndex, position, endOfText, rest, typeField);
        if (typeField.empty()) {
            continue;
        }
        switch (typeField.front()) {
            case 'R':
                ParseTwoTerminal(TwoTerminalKind::Resistor, rest, position, model, errorFlag, errorMessage);
                break;
            case 'L':
                ParseTwoTerminal(TwoTerminalKind::Inductor, rest, position, model, errorFlag, errorMessage);
                break;
            case 'C':
                ParseTwoTerminal(TwoTerminalKind::Capacitor, rest, position, model, errorFlag, errorMessage);
                break;
            case 'V':
                ParseControlledSource(SourceKind::Voltage, text, rest, lineIndex, position, model, errorFlag,
                                      errorMessage);
                break;
            case 'I':
                ParseControlledSource(SourceKind::Current, text, rest, lineIndex, position, model, errorFlag,
                                      errorMessage);
                break;
            case 'T':
            case 'O':
            case 'S':
                ParseLineOrStub(text, typeField, rest, lineIndex, position, model, errorFlag, errorMessage);
                break;
            default: Fail("Unknown Component Type", errorFlag, errorMessage); break;
        }
    }
    if (!errorFlag) {
        CheckNodeNumbering(model.nodeUsed, model.highestNode, model.groundIsZero, errorFlag, errorMessage);
    }
    if (!errorFlag) {
        return;
    }
    text.cursorLine = lineIndex;
    text.cursorColumn = position;
}
