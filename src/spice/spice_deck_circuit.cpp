// The deck reader's last passes: the elements become components and
// circuit lines, the nodes numbered input first, output last (the comment
// lines on top are spice_deck_header.cpp's).
#include <algorithm>
#include <cstdio>

#include "spice/spice_deck_work.h"

// ---- Pass 5: circuit lines ---------------------------------------------------

namespace spice_deck_work {

namespace {
// The terminals an element keeps on its nodes once it is a circuit line;
// a T's far end counts here too, which decides whether it is open.
int32_t TerminalCount(const SpiceElement& element) {
    switch (element.kind) {
        case 'r':
        case 'l':
        case 'c': return 2;
        case 'e':
        case 'g':
        case 't': return 4;
        default: return 0;
    }
}

}  // namespace

void CountUses(Reader& reader, Numbering& numbering) {
    SpiceWork& work = reader.work;
    for (int32_t e = 0; e < work.elementCount; ++e) {
        SpiceElement& element = work.elements[static_cast<std::size_t>(e)];
        for (int32_t k = 0; k < 4; ++k) {
            element.nodes[static_cast<std::size_t>(k)] = Root(work, element.nodes[static_cast<std::size_t>(k)]);
        }
        for (int32_t k = 0; k < TerminalCount(element); ++k) {
            ++numbering.uses[static_cast<std::size_t>(element.nodes[static_cast<std::size_t>(k)])];
        }
    }
}

enum class PortState : uint8_t { Joined, Open, Shorted };

namespace {
PortState StateOf(const Numbering& numbering, int16_t centre, int16_t shield) {
    if (centre == shield) return PortState::Shorted;
    const bool kept = centre == 0 || centre == numbering.input || centre == numbering.output;
    if (!kept && numbering.uses[static_cast<std::size_t>(centre)] == 1) return PortState::Open;
    return PortState::Joined;
}

// A line stays a line with both ends joined to the circuit; with one end
// open or shorted it is a stub at the other; with neither it does nothing.
bool LineComponent(const Numbering& numbering, const SpiceElement& element, Component& c) {
    const auto& n = element.nodes;
    const PortState near = StateOf(numbering, n[0], n[1]);
    const PortState far = StateOf(numbering, n[2], n[3]);
    c.twoLines = true;
    c.value = element.value * LIGHT_SPEED;
    c.second = element.second;
    const auto& t = element.nodeTokens;
    if (near == PortState::Joined && far == PortState::Joined) {
        c.letter = 'T';
        c.nodes = n;
        c.tokens = t;
    } else if (near == PortState::Joined || far == PortState::Joined) {
        const bool atNear = near == PortState::Joined;
        const PortState end = atNear ? far : near;
        c.letter = end == PortState::Open ? 'O' : 'S';
        const std::size_t centre = atNear ? 0 : 2;
        c.nodes = {n[centre], n[centre + 1], n[centre + 1], n[centre + 1]};
        c.tokens = {t[centre], t[centre + 1], t[centre + 1], t[centre + 1]};
    } else {
        return false;  // neither end joins the circuit: the line does nothing
    }
    c.secondLetter = c.letter;
    return true;
}

}  // namespace

bool ToComponent(const Reader& reader, const Numbering& numbering, int32_t e, Component& c) {
    const SpiceElement& element = reader.work.elements[static_cast<std::size_t>(e)];
    c = Component{};
    c.element = e;
    const auto& n = element.nodes;
    const auto& t = element.nodeTokens;
    switch (element.kind) {
        case 'r':
        case 'l':
        case 'c':
            c.letter = static_cast<char>(element.kind - 'a' + 'A');
            c.nodes = {n[0], n[1], 0, 0};
            c.tokens = {t[0], t[1], t[1], t[1]};
            c.value = element.value;
            return true;
        case 'e':
            if (element.value == 0) {  // a gain of 0 holds its output at 0 V: a short
                c.letter = 'R';
                c.nodes = {n[0], n[1], 0, 0};
                c.tokens = {t[0], t[1], t[1], t[1]};
                c.value = SPICE_VCVS_RESISTANCE;
                return true;
            }
            c.letter = 'V';
            c.twoLines = true;
            c.secondLetter = 'R';
            c.nodes = {n[2], n[3], n[0], n[1]};
            c.tokens = {t[2], t[3], t[0], t[1]};
            c.value = element.value;
            c.second = SPICE_VCVS_RESISTANCE;
            return true;
        case 'g':
            if (element.value == 0) return false;  // no current: an open
            // The current leaves N+ through the source into N-: N- is I's output +.
            c.letter = 'I';
            c.twoLines = true;
            c.secondLetter = 'R';
            c.nodes = {n[2], n[3], n[1], n[0]};
            c.tokens = {t[2], t[3], t[1], t[0]};
            c.value = element.value;
            c.second = SPICE_VCCS_RESISTANCE;
            return true;
        case 't': return LineComponent(numbering, element, c);
        default: return false;
    }
}

namespace {
// The subcircuit whose definition holds the token, the innermost of them.
int32_t SubcircuitOfToken(const Reader& reader, int32_t token) {
    const SpiceWork& work = reader.work;
    int32_t found = -1;
    for (int32_t s = 0; s < work.subcircuitCount; ++s) {
        const SpiceSubcircuit& sub = work.subcircuits[static_cast<std::size_t>(s)];
        const int32_t first = LineToken(reader, sub.definition, 0);
        const int32_t last = LineToken(reader, sub.end, LineTokens(reader, sub.end) - 1);
        const bool inside = token >= first && token <= last;
        if (inside && (found < 0 || sub.definition > work.subcircuits[static_cast<std::size_t>(found)].definition)) {
            found = s;
        }
    }
    return found;
}

// The 33rd node, told where it is first used: in the main circuit at its
// name, from a subcircuit at the X line that brought it, with the line of
// the subcircuit in the message.
void FailNodeCount(Reader& reader, const SpiceElement& element, int16_t node, int32_t token) {
    const SpiceWork& work = reader.work;
    SpiceText text;
    AssignText(text, "more than 32 nodes besides ground: ");
    AppendText(text, PoolText(work, work.nameOffset[static_cast<std::size_t>(node)],
                              work.nameLength[static_cast<std::size_t>(node)]));
    if (element.instanceToken < 0) {
        AppendText(text, " is the 33rd");
        FailAt(reader, token, TextView(text));
        return;
    }
    const SpiceToken& at = work.tokens[static_cast<std::size_t>(token)];
    const int32_t sub = SubcircuitOfToken(reader, token);
    std::array<char, 48> place{};
    std::snprintf(place.data(), place.size(), ", the 33rd, is named on line %d:%d", at.line, at.column);
    AppendText(text, place.data());
    if (sub >= 0) {
        AppendText(text, " of subcircuit ");
        AppendText(text, LineWord(reader, work.subcircuits[static_cast<std::size_t>(sub)].definition, 1));
    }
    FailAt(reader, element.instanceToken, TextView(text));
}

// The nodes a component's lines mark used (a stub's second line none).
int32_t MarkedNodeCount(const Component& c) {
    if (!c.twoLines) return 2;
    return (c.letter == 'O' || c.letter == 'S') ? 2 : 4;
}

}  // namespace

bool NumberNodes(Reader& reader, Numbering& numbering) {
    SpiceWork& work = reader.work;
    for (int16_t k = 0; k < work.nameCount; ++k) numbering.number[static_cast<std::size_t>(k)] = -1;
    numbering.number[0] = 0;
    numbering.number[static_cast<std::size_t>(numbering.input)] = 1;
    numbering.count = 1;
    const bool outputApart = numbering.output != numbering.input;
    bool inputUsed = false, outputUsed = false, groundUsed = false;
    for (int32_t e = 0; e < work.elementCount; ++e) {
        Component c;
        if (!ToComponent(reader, numbering, e, c)) continue;
        for (int32_t k = 0; k < MarkedNodeCount(c); ++k) {
            const int16_t node = c.nodes[static_cast<std::size_t>(k)];
            inputUsed = inputUsed || node == numbering.input;
            groundUsed = groundUsed || node == 0;
            outputUsed = outputUsed || node == numbering.output;
            if (numbering.number[static_cast<std::size_t>(node)] >= 0 || node == numbering.output) continue;
            if (numbering.count + (outputApart ? 1 : 0) >= MAX_NODES) {
                FailNodeCount(reader, work.elements[static_cast<std::size_t>(e)], node,
                              c.tokens[static_cast<std::size_t>(k)]);
                return false;
            }
            numbering.number[static_cast<std::size_t>(node)] = ++numbering.count;
        }
    }
    if (!inputUsed) {
        FailAt(reader, work.elements[static_cast<std::size_t>(work.acSource)].nameToken,
               "the input node joins nothing but the AC source");
        return false;
    }
    if (!groundUsed) {
        // Ground would then be the highest node of the circuit.
        Fail(reader, 0, 0, "no element joins ground (0) but the AC source");
        return false;
    }
    if (!outputUsed) {
        if (work.printToken >= 0) {
            FailAt(reader, work.printToken, "the output node joins nothing qz keeps");
        } else {
            Fail(reader, 0, 0, "the output node joins nothing qz keeps");
        }
        return false;
    }
    if (outputApart) numbering.number[static_cast<std::size_t>(numbering.output)] = ++numbering.count;
    return true;
}

// ---- Pass 6: the circuit text -------------------------------------------------

namespace {
bool AddCircuitLine(Reader& reader, const CircuitLine& line, int32_t deckLine, int32_t deckColumn) {
    CircuitText& text = reader.circuit.text;
    if (text.lineCount >= MAX_LINES) {
        Fail(reader, deckLine, deckColumn, "the circuit takes more than the 100 lines of a circuit file");
        return false;
    }
    ++text.lineCount;
    text.lines[static_cast<std::size_t>(text.lineCount)] = line;
    reader.circuit.deckLine[static_cast<std::size_t>(text.lineCount)] = deckLine;
    reader.circuit.deckColumn[static_cast<std::size_t>(text.lineCount)] = deckColumn;
    return true;
}

}  // namespace

bool TypeField(const Reader& reader, const Component& c, char letter, TypeFieldText& field) {
    const SpiceElement& element = reader.work.elements[static_cast<std::size_t>(c.element)];
    const std::string_view name = TokenText(reader, element.nameToken);
    FixedText<2 * MAX_LINE_LENGTH> whole;
    const char spiceLetter = static_cast<char>(Lower(name[0]) - 'a' + 'A');
    const char own[2] = {letter, spiceLetter};
    AppendText(whole, std::string_view(own, letter == spiceLetter ? 1 : 2));
    AppendText(whole, name.substr(1));
    if (element.pathLength > 0) {
        AppendText(whole, ".");
        AppendText(whole, PoolText(reader.work, element.pathOffset, element.pathLength));
    }
    field = TypeFieldText{};
    AppendWhole(field, TextView(whole));
    if (field.length == whole.length) return false;
    // Cut, never into a name's trailing dot: the next instance's name is gone too.
    while (field.length > 1 && field.chars[static_cast<std::size_t>(field.length - 1)] == '.') --field.length;
    return true;
}

bool WriteComponent(Reader& reader, const Numbering& numbering, const Component& c) {
    const SpiceElement& element = reader.work.elements[static_cast<std::size_t>(c.element)];
    const SpiceToken& at = reader.work.tokens[static_cast<std::size_t>(element.nameToken)];
    const auto number = [&](int16_t node) { return numbering.number[static_cast<std::size_t>(node)]; };
    for (int32_t part = 0; part < (c.twoLines ? 2 : 1); ++part) {
        CircuitLine line;
        TypeFieldText field;
        TypeField(reader, c, part == 0 ? c.letter : c.secondLetter, field);
        AppendText(line, TextView(field));
        AppendText(line, " ");
        AppendInteger(line, number(c.nodes[static_cast<std::size_t>(2 * part)]));
        AppendText(line, " ");
        AppendInteger(line, number(c.nodes[static_cast<std::size_t>(2 * part + 1)]));
        AppendText(line, " ");
        AppendNumber(line, part == 0 ? c.value : c.second);
        if (!AddCircuitLine(reader, line, at.line, at.column)) return false;
    }
    return true;
}

bool AddCommentLine(Reader& reader, const CircuitLine& line) { return AddCircuitLine(reader, line, 0, 0); }

void NameNodes(Reader& reader, const Numbering& numbering) {
    SpiceWork& work = reader.work;
    SpiceCircuit& circuit = reader.circuit;
    AssignText(circuit.nodeNames[0], "0");
    // The first name of each group, in the order of the table, names the node.
    for (auto k = static_cast<int16_t>(work.nameCount - 1); k >= 1; --k) {
        const int16_t number = numbering.number[static_cast<std::size_t>(Root(work, k))];
        if (number <= 0) continue;
        AssignText(
            circuit.nodeNames[static_cast<std::size_t>(number)],
            PoolText(work, work.nameOffset[static_cast<std::size_t>(k)], work.nameLength[static_cast<std::size_t>(k)]));
    }
    circuit.nodeCount = numbering.count;
    circuit.inputNode = 1;
    circuit.outputNode = numbering.number[static_cast<std::size_t>(numbering.output)];
}

}  // namespace spice_deck_work
