// The circuit text of a deck: the comment lines on top, which name the deck
// and its title, the source's scale, the nodes against their numbers, the
// names that were cut, and the sweep as batch options; then the components.
//
// The components have the 100 lines of a circuit file to themselves; the
// comment lines take the room they leave, the sweep's first (it is what the
// circuit file needs to give the deck's response), and what finds no room
// is left out and said so.
#include <cmath>
#include <cstdio>

#include "spice/spice_deck_work.h"

namespace spice_deck_work {

namespace {
// In the order of the lines; the order of keeping them is KEEP_ORDER's.
enum class HeaderKind : uint8_t { Title, Source, Nodes, Names, Sweep };
constexpr std::array<HeaderKind, 5> KEEP_ORDER = {HeaderKind::Sweep, HeaderKind::Source, HeaderKind::Title,
                                                  HeaderKind::Names, HeaderKind::Nodes};
constexpr int32_t MAX_HEADER_LINES = 48;
constexpr int16_t CONTINUATION_LENGTH = 8;  // "'       "

struct Header {
    std::array<CircuitLine, MAX_HEADER_LINES> lines{};
    std::array<HeaderKind, MAX_HEADER_LINES> kinds{};
    int32_t count = 0;
};

void AddLine(Header& header, HeaderKind kind, const CircuitLine& line) {
    if (header.count >= MAX_HEADER_LINES) return;
    header.lines[static_cast<std::size_t>(header.count)] = line;
    header.kinds[static_cast<std::size_t>(header.count++)] = kind;
}

// Entries after a heading, wrapped before an entry where a line is full.
struct Wrapped {
    Header& header;
    HeaderKind kind;
    CircuitLine line;
};

void AddEntry(Wrapped& w, std::string_view entry) {
    if (w.line.length + static_cast<int16_t>(entry.size()) > MAX_LINE_LENGTH && w.line.length > CONTINUATION_LENGTH) {
        AddLine(w.header, w.kind, w.line);
        AssignText(w.line, "'       ");
    }
    AppendWhole(w.line, entry);
}

void NodesLines(const SpiceCircuit& circuit, Header& header) {
    Wrapped w{header, HeaderKind::Nodes, {}};
    AssignText(w.line, "' nodes:");
    for (int16_t k = 1; k <= circuit.nodeCount; ++k) {
        FixedText<2 * MAX_LINE_LENGTH> entry;
        AssignText(entry, " ");
        AppendInteger(entry, k);
        AppendText(entry, "=");
        AppendText(entry, TextView(circuit.nodeNames[static_cast<std::size_t>(k)]));
        AddEntry(w, TextView(entry));
    }
    AddLine(header, HeaderKind::Nodes, w.line);
}

// The sweep as batch options, wrapped before an option.
void SweepLines(const SpiceCircuit& circuit, Header& header) {
    const SpiceSweep& sweep = circuit.sweep;
    FixedText<2 * MAX_LINE_LENGTH> options;
    AppendText(options, " --start ");
    AppendNumber(options, sweep.startFrequency);
    AppendText(options, " --stop ");
    AppendNumber(options, sweep.stopFrequency);
    AppendText(options, " --points ");
    AppendInteger(options, sweep.pointCount);
    if (sweep.linearAxis) AppendText(options, " --linear");
    if (circuit.outputNode != circuit.nodeCount) {
        AppendText(options, " --out ");
        AppendInteger(options, circuit.outputNode);
    }
    Wrapped w{header, HeaderKind::Sweep, {}};
    AssignText(w.line, "' sweep:");
    std::string_view rest = TextView(options);
    while (!rest.empty()) {
        std::size_t next = rest.find(" --", 1);
        next = next == std::string_view::npos ? rest.size() : next;
        AddEntry(w, rest.substr(0, next));
        rest.remove_prefix(next);
    }
    AddLine(header, HeaderKind::Sweep, w.line);
}

// "' source V1: the deck's voltages are the transfer times -1", when the
// source is not 1 at 0 degrees; for a current source always, since its
// voltages are no transfer: "' source I1, a current: the deck's voltages
// are Zin times 1" (the input impedance, as --zin gives it), or "... are
// V / I times 1" (the transimpedance to another output).
void SourceLine(const SpiceCircuit& circuit, Header& header) {
    double magnitude = 1, phase = 0;
    SpiceSourceScale(circuit, magnitude, phase);
    if (magnitude == 1 && phase == 0 && !circuit.sourceIsCurrent) return;
    CircuitLine line;
    AssignText(line, "' source ");
    AppendWhole(line, TextView(circuit.sourceName));
    const bool impedance = circuit.outputNode == circuit.inputNode;
    AppendWhole(line, !circuit.sourceIsCurrent ? ": the deck's voltages are the transfer times "
                      : impedance              ? ", a current: the deck's voltages are Zin times "
                                               : ", a current: the deck's voltages are V / I times ");
    FixedText<MAX_LINE_LENGTH> factor;
    AppendNumber(factor, phase == 180 ? -magnitude : magnitude);
    if (phase != 0 && phase != 180) {
        AppendText(factor, " at ");
        AppendNumber(factor, phase);
        AppendText(factor, " degrees");
    }
    AppendWhole(line, TextView(factor));
    AddLine(header, HeaderKind::Source, line);
}

// The components' lines, and the names of the first of them that were cut
// into the names lines; false after a fault (more than 100 lines).
bool CountComponentLines(Reader& reader, const Numbering& numbering, Header& header, int32_t& lines) {
    lines = 0;
    Wrapped w{header, HeaderKind::Names, {}};
    AssignText(w.line, "' names cut to 40 characters:");
    bool cut = false;
    for (int32_t e = 0; e < reader.work.elementCount; ++e) {
        Component c;
        if (!ToComponent(reader, numbering, e, c)) continue;
        lines += c.twoLines ? 2 : 1;
        if (lines > MAX_LINES) {
            FailAt(reader, reader.work.elements[static_cast<std::size_t>(e)].nameToken,
                   "the circuit takes more than the 100 lines of a circuit file");
            return false;
        }
        TypeFieldText field;
        if (!TypeField(reader, c, c.letter, field)) continue;
        cut = true;
        CircuitLine entry;
        AssignText(entry, " ");
        AppendText(entry, TextView(field));
        AddEntry(w, TextView(entry));
    }
    if (cut) AddLine(header, HeaderKind::Names, w.line);
    return true;
}

int32_t LinesOfKind(const Header& header, HeaderKind kind) {
    int32_t n = 0;
    for (int32_t k = 0; k < header.count; ++k) n += header.kinds[static_cast<std::size_t>(k)] == kind ? 1 : 0;
    return n;
}

const char* KindName(HeaderKind kind) {
    switch (kind) {
        case HeaderKind::Title: return "the title";
        case HeaderKind::Source: return "the source's scale";
        case HeaderKind::Nodes: return "the node names";
        case HeaderKind::Names: return "the cut names";
        case HeaderKind::Sweep: return "the sweep";
    }
    return "";
}

// The kinds that find room, in KEEP_ORDER; what does not is said once.
void ChooseKept(Reader& reader, const Header& header, int32_t componentLines, std::array<bool, 5>& kept) {
    int32_t room = MAX_LINES - componentLines;
    SpiceText leftOut;
    for (const HeaderKind kind : KEEP_ORDER) {
        const int32_t n = LinesOfKind(header, kind);
        kept[static_cast<std::size_t>(kind)] = n <= room;
        if (n <= room) {
            room -= n;
        } else {
            AppendText(leftOut, leftOut.length > 0 ? ", " : "");
            AppendText(leftOut, KindName(kind));
        }
    }
    if (leftOut.length == 0) return;
    SpiceText text;
    std::array<char, 80> counts{};
    std::snprintf(counts.data(), counts.size(), "warning: the circuit's %d lines leave no room for ",
                  static_cast<int>(componentLines));
    AssignText(text, counts.data());
    AppendText(text, TextView(leftOut));
    AppendText(text, " in the comment lines on top");
    WarnAt(reader, 0, 0, TextView(text));
}

}  // namespace

bool WriteCircuit(Reader& reader, const Numbering& numbering, std::string_view deckName) {
    SpiceCircuit& circuit = reader.circuit;
    Header header;
    CircuitLine line;
    AssignText(line, "' ");
    AppendWhole(line, deckName);
    AppendWhole(line, ": ");
    AppendWhole(line, TextView(circuit.title));
    AddLine(header, HeaderKind::Title, line);
    SourceLine(circuit, header);
    NodesLines(circuit, header);
    int32_t componentLines = 0;
    if (!CountComponentLines(reader, numbering, header, componentLines)) return false;
    SweepLines(circuit, header);
    std::array<bool, 5> kept{};
    ChooseKept(reader, header, componentLines, kept);
    for (int32_t k = 0; k < header.count; ++k) {
        if (!kept[static_cast<std::size_t>(header.kinds[static_cast<std::size_t>(k)])]) continue;
        if (!AddCommentLine(reader, header.lines[static_cast<std::size_t>(k)])) return false;
    }
    circuit.headerLines = circuit.text.lineCount;
    for (int32_t e = 0; e < reader.work.elementCount; ++e) {
        Component c;
        if (ToComponent(reader, numbering, e, c) && !WriteComponent(reader, numbering, c)) return false;
    }
    return true;
}

}  // namespace spice_deck_work

void SpiceSourceScale(const SpiceCircuit& circuit, double& magnitude, double& phase) {
    magnitude = std::abs(circuit.sourceMagnitude);
    const bool negative = (circuit.sourceMagnitude < 0) != circuit.sourceReversed;
    // Within (-180, 180], as ngspice's vp gives it.
    phase = std::fmod(circuit.sourcePhase + (negative ? 180.0 : 0.0), 360.0);
    if (phase > 180) phase -= 360;
    if (phase <= -180) phase += 360;
}
