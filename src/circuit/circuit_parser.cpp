// The circuit check.  Lines are read one after the other; each component is
// stamped as soon as its line (or line pair) has been read without fault,
// and the first fault stops the check with a message and the position just
// after the faulty field, where the editor will open.
#include "circuit/circuit_parser.h"

#include <optional>

#include "circuit/engineering_value.h"

namespace {

// What one field gave: its number, or the message of its fault and whether
// the conversion itself succeeded, which decides between "Invalid ..." and
// "... Out of Range".  No message: no fault.
struct FieldRead {
    double number = 0;
    std::string_view fault;
    bool converted = false;
    bool present = true;  // a tolerance: false when the line has none
};

// The field names of a node's messages.
struct NodeTexts {
    std::string_view missing;
    std::string_view invalid;
};
constexpr NodeTexts NODE1_TEXTS{"Missing Node1", "Invalid Node1"};
constexpr NodeTexts NODE2_TEXTS{"Missing Node2", "Invalid Node2"};

FieldRead ReadNode(std::string_view& rest, int16_t& position, const NodeTexts& texts) {
    const std::string_view field = NextField(rest, position);
    if (field.empty()) {
        return {0, texts.missing, false};
    }
    int32_t number = 0;
    if (!ConvertPlainInteger(field, number)) {
        return {0, texts.invalid, false};
    }
    if (number < 0 || number > MAX_NODES) {
        return {0, texts.invalid, true};
    }
    return {static_cast<double>(number), {}, true};
}

FieldRead ReadValue(std::string_view& rest, int16_t& position) {
    const std::string_view field = NextField(rest, position);
    if (field.empty()) {
        return {0, "Missing Value", false};
    }
    const EngineeringValue read = ReadEngineeringValue(field);
    if (read.code != ValueCode::Ok) {
        return {0, "Invalid Value", false};
    }
    if (!ValueInRange(read.value)) {
        return {0, "Invalid Value", true};
    }
    return {read.value, {}, true};
}

// An empty candidate, or one that begins with a parameter letter, is
// passed over together with the field after it, unchecked.
FieldRead ReadTolerance(std::string_view& rest, int16_t& position) {
    std::string_view candidate = NextField(rest, position);
    if (candidate.empty() || candidate.front() == 'R' || candidate.front() == 'L' || candidate.front() == 'C' ||
        candidate.front() == 'Q') {
        NextField(rest, position);
        candidate = NextField(rest, position);
    }
    if (candidate.empty()) {
        return {0, {}, true, false};
    }
    double number = 0;
    if (ConvertPlainNumber(candidate, number) != 0) {
        return {0, "Invalid Tolerance", false};
    }
    return {number, {}, true};
}

// "Invalid Node1" becomes "Node1 Out of Range": characters 9 to 13 of the
// text name the field.  Only a well-formed number that lies outside its
// range is out of range; a malformed field stays invalid.
MessageText FieldMessage(const FieldRead& read) {
    constexpr std::string_view INVALID = "Invalid";
    MessageText message;
    if (read.fault.starts_with(INVALID) && read.converted && read.fault.size() >= 13) {
        AssignText(message, read.fault.substr(8, 5));
        AppendText(message, " Out of Range");
    } else {
        AssignText(message, read.fault);
    }
    return message;
}

MessageText Message(std::string_view text) {
    MessageText message;
    AssignText(message, text);
    return message;
}

bool HasFault(const MessageText& fault) { return fault.length > 0; }

struct ComponentFields {
    int16_t node1 = 0;
    int16_t node2 = 0;
    PartValue value;  // its tolerance 0 when absent
};

// The fields of one line, or the message of its first fault.
struct LineFields {
    ComponentFields fields;
    MessageText fault;
};

// The fields after the type field of one line, in grammar order; stops at
// the first fault.  `rest` is the caller's copy; `position` advances over
// every field taken.
LineFields ReadComponentFields(std::string_view rest, int16_t& position) {
    LineFields line;
    FieldRead read = ReadNode(rest, position, NODE1_TEXTS);
    line.fields.node1 = static_cast<int16_t>(read.number);
    if (read.fault.empty()) {
        read = ReadNode(rest, position, NODE2_TEXTS);
        line.fields.node2 = static_cast<int16_t>(read.number);
    }
    if (read.fault.empty()) {
        read = ReadValue(rest, position);
        line.fields.value.value = read.number;
    }
    if (read.fault.empty()) {
        read = ReadTolerance(rest, position);
        line.fields.value.tolerance = read.number;
        line.fields.value.hasTolerance = read.present;
    }
    if (!read.fault.empty()) {
        line.fault = FieldMessage(read);
    }
    return line;
}

// Both lines of a two-line component, or the message of the first fault.
struct LinePairFields {
    ComponentFields first;
    ComponentFields second;
    MessageText fault;
};

// The fields of both lines of a two-line component, the second of which
// must follow at once and begin with `letter`.
LinePairFields ReadTwoLineFields(const CircuitText& text, TextPlace& place, char letter) {
    LinePairFields pair;
    const LineFields first = ReadComponentFields(place.rest, place.position);
    pair.first = first.fields;
    if (HasFault(first.fault)) {
        pair.fault = first.fault;
        return pair;
    }
    const std::optional<std::string_view> typeField = FetchNextLine(text, text.lineCount, place);
    if (!typeField || typeField->empty() || typeField->front() != letter) {
        pair.fault = Message("Wrong Component Type");
        return pair;
    }
    const LineFields second = ReadComponentFields(place.rest, place.position);
    pair.second = second.fields;
    pair.fault = second.fault;
    return pair;
}

// Where the check puts what it reads: the model it stamps, the table of
// the components, and the type field of the line being read.
struct ParseTarget {
    NetworkModel& model;
    PartTable& parts;
    std::string_view typeField;
};

// A component read without fault: its entry in the table, stamped from it.
void AddPart(Part& part, std::string_view typeField, NetworkModel& model, PartTable& parts) {
    AssignText(part.name, typeField);
    StampPart(part, NominalValues(part), model);
    parts.parts[static_cast<std::size_t>(parts.count)] = part;
    parts.count = static_cast<int16_t>(parts.count + 1);
}

// A two-line component (a source, a line or a stub) read from the line
// pair that begins at the current line and must go on with `letter`.
MessageText ParseTwoLinePart(Part& part, char letter, const CircuitText& text, TextPlace& place, ParseTarget& target) {
    part.line = place.lineIndex;
    const LinePairFields pair = ReadTwoLineFields(text, place, letter);
    if (HasFault(pair.fault)) {
        return pair.fault;
    }
    part.secondLine = place.lineIndex;
    part.nodes = {pair.first.node1, pair.first.node2, pair.second.node1, pair.second.node2};
    part.values = {pair.first.value, pair.second.value};
    part.valueCount = 2;
    AddPart(part, target.typeField, target.model, target.parts);
    return {};
}

MessageText ParseControlledSource(PartKind kind, const CircuitText& text, TextPlace& place, ParseTarget& target) {
    Part part;
    part.kind = kind;
    return ParseTwoLinePart(part, 'R', text, place, target);
}

MessageText ParseTwoTerminal(PartKind kind, TextPlace& place, ParseTarget& target) {
    const int16_t firstLine = place.lineIndex;
    const LineFields line = ReadComponentFields(place.rest, place.position);
    if (HasFault(line.fault)) {
        return line.fault;
    }
    Part part;
    part.kind = kind;
    part.line = firstLine;
    part.nodes = {line.fields.node1, line.fields.node2, 0, 0};
    part.values[0] = line.fields.value;
    AddPart(part, target.typeField, target.model, target.parts);
    return {};
}

// A 17th line or stub is refused before its fields are read.
MessageText ParseLineOrStub(const CircuitText& text, TextPlace& place, ParseTarget& target) {
    if (target.model.lineRecordCount >= MAX_LINE_RECORDS) {
        return Message("Too Many Lines or Stubs");
    }
    const char letter = target.typeField.front();
    Part part;
    part.kind = PartKind::Line;
    part.lineKind = letter == 'T' ? LineKind::Tline : letter == 'O' ? LineKind::OpenStub : LineKind::ShortedStub;
    return ParseTwoLinePart(part, letter, text, place, target);
}

// How the nodes are numbered: ground, the highest node, and the message of a
// gap in the numbering.
struct NodeNumbering {
    bool groundIsZero = false;
    int16_t highestNode = 0;
    MessageText fault;
};

// Ground is node 0 when a component uses it, the highest node otherwise;
// either way the nodes 1 to the highest must all be in use.  The highest
// node is 0 when no node from 1 up is used.
NodeNumbering CheckNodeNumbering(const NodeFlags& nodeUsed) {
    NodeNumbering numbering;
    numbering.groundIsZero = nodeUsed[0];
    for (int16_t node = MAX_NODES; node >= 1; --node) {
        if (nodeUsed[node]) {
            numbering.highestNode = node;
            break;
        }
    }
    int missing = 0;
    for (int16_t node = 1; node <= numbering.highestNode; ++node) {
        if (!nodeUsed[node]) {
            ++missing;
        }
    }
    if (missing == 0) {
        return numbering;
    }
    const char count[2] = {missing >= 10 ? static_cast<char>('0' + missing / 10) : ' ',
                           static_cast<char>('0' + missing % 10)};
    AssignText(numbering.fault, std::string_view(count, 2));
    AppendText(numbering.fault, missing == 1 ? " Node Missing" : " Nodes Missing");
    return numbering;
}

// The component of one line (or line pair) by its type field's first
// character (upper case only): a flat dispatcher.
MessageText ParseComponent(const CircuitText& text, TextPlace& place, ParseTarget& target) {
    switch (target.typeField.front()) {
        case 'R': return ParseTwoTerminal(PartKind::Resistor, place, target);
        case 'L': return ParseTwoTerminal(PartKind::Inductor, place, target);
        case 'C': return ParseTwoTerminal(PartKind::Capacitor, place, target);
        case 'V': return ParseControlledSource(PartKind::VoltageSource, text, place, target);
        case 'I': return ParseControlledSource(PartKind::CurrentSource, text, place, target);
        case 'T':
        case 'O':
        case 'S': return ParseLineOrStub(text, place, target);
        default: return Message("Unknown Component Type");
    }
}

bool IsComponentLetter(char letter) { return std::string_view("RLCVITOS").find(letter) != std::string_view::npos; }

}  // namespace

CheckResult ParseCircuit(CircuitText& text, NetworkModel& model) {
    // The table is the check's means of stamping; this caller keeps none,
    // so it lives for this call only, on the stack (some 15 kB, well within
    // the batch threads' 256 kB), since the check allocates nothing.
    PartTable parts;
    return ParseCircuit(text, model, parts);
}

CheckResult ParseCircuit(CircuitText& text, NetworkModel& model, PartTable& parts) {
    CheckResult result;
    TextPlace place;
    MessageText fault;
    parts.count = 0;
    ParseTarget target{model, parts, {}};
    while (!HasFault(fault) && place.lineIndex < text.lineCount && place.lineIndex < MAX_LINES) {
        const std::optional<std::string_view> typeField = FetchNextLine(text, text.lineCount, place);
        if (!typeField || typeField->empty()) {
            continue;
        }
        target.typeField = *typeField;
        fault = ParseComponent(text, place, target);
    }
    if (!HasFault(fault)) {
        const NodeNumbering numbering = CheckNodeNumbering(model.nodeUsed);
        model.groundIsZero = numbering.groundIsZero;
        model.highestNode = numbering.highestNode;
        fault = numbering.fault;
    }
    if (!HasFault(fault)) {
        return result;
    }
    result.status = CheckStatus::Failed;
    result.message = fault;
    result.line = place.lineIndex;
    result.position = place.position;
    text.cursorLine = place.lineIndex;
    text.cursorColumn = place.position;
    return result;
}

// Every component line, the second line of a pair too, has its value in
// the third field after the type field.
CodedValue FindCodedValue(const CircuitText& text, int16_t fromLine) {
    TextPlace place;
    place.lineIndex = static_cast<int16_t>(fromLine - 1);
    while (const std::optional<std::string_view> typeField = FetchNextLine(text, text.lineCount, place)) {
        if (typeField->empty() || !IsComponentLetter(typeField->front())) {
            continue;
        }
        NextField(place.rest, place.position);
        NextField(place.rest, place.position);
        const std::string_view field = NextField(place.rest, place.position);
        if (ResistorCodeLength(field) > 0) {
            const auto column = static_cast<int16_t>(place.position - static_cast<int16_t>(field.size()));
            return {place.lineIndex, column, field};
        }
    }
    return {};
}
