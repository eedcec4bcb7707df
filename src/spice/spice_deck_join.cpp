// The deck reader's fourth pass: the V sources without AC join their nodes
// (union-find), and the AC source and the output node are settled.
#include "spice/spice_deck_work.h"

// ---- Pass 4: V sources join nodes; input and output --------------------------

namespace spice_deck_work {

// Follows the group links until an entry names itself; that entry is the root standing for the
// whole group. Each step also shortens the path: with links 7→5→2→2, group[7] becomes 2 on the
// way, so the next lookup of 7 takes one step. A lookup therefore writes to work.group.
int16_t Root(SpiceWork& work, int16_t name) {
    while (work.group[static_cast<std::size_t>(name)] != name) {
        const int16_t parent = work.group[static_cast<std::size_t>(name)];
        work.group[static_cast<std::size_t>(name)] = work.group[static_cast<std::size_t>(parent)];
        name = parent;
    }
    return name;
}

void JoinSources(Reader& reader) {
    SpiceWork& work = reader.work;
    for (int16_t k = 0; k < work.nameCount; ++k) work.group[static_cast<std::size_t>(k)] = k;
    for (int32_t e = 0; e < work.elementCount && !reader.report.failed; ++e) {
        const SpiceElement& element = work.elements[static_cast<std::size_t>(e)];
        if ((element.kind == 'v' || element.kind == 'i') && element.ac) {
            if (work.acSource >= 0) {
                FailAt(reader, element.nameToken, "a second AC source: qz has one input");
                return;
            }
            work.acSource = e;
        } else if (element.kind == 'v') {
            const int16_t a = Root(work, element.nodes[0]);
            const int16_t b = Root(work, element.nodes[1]);
            if (a == b) {
                FailAt(reader, element.nameToken, "the source closes a loop of voltage sources");
                return;
            }
            // Ground stays the root of its group.
            work.group[static_cast<std::size_t>(a > b ? a : b)] = a > b ? b : a;
        }
    }
}

namespace {
// The name of the output as given, in lower case, and its name index.
int16_t OutputName(std::string_view given, const SpiceWork& work) {
    std::array<char, MAX_LINE_LENGTH + 1> lower{};
    if (given.size() > MAX_LINE_LENGTH) return -1;
    for (std::size_t i = 0; i < given.size(); ++i) lower[i] = Lower(given[i]);
    const std::string_view wanted(lower.data(), given.size());
    return IsGroundName(wanted) ? static_cast<int16_t>(0) : FindName(work, wanted);
}

// v(a,b): qz computes transfers to ground, so b must be ground for the AC
// analysis (ground itself, or joined to it by V sources).
bool CheckSecondNode(Reader& reader) {
    SpiceWork& work = reader.work;
    if (work.printSecond < 0) return true;
    const int16_t second = OutputName(TokenText(reader, work.printSecond), work);
    if (second < 0) {
        FailWith(reader, work.printSecond, "no node ", " in the circuit");
        return false;
    }
    if (Root(work, second) == 0) return true;
    FailAt(reader, work.printForm,
           "a differential output v(a,b): qz computes node-to-ground transfers (name one node with --out)");
    return false;
}

}  // namespace

bool SettleOutput(Reader& reader, std::string_view outputName, Numbering& numbering) {
    SpiceWork& work = reader.work;
    int16_t name = -1;
    if (!outputName.empty()) {
        name = OutputName(outputName, work);
        if (name < 0) {
            SpiceText text;
            AssignText(text, "--out ");
            AppendText(text, outputName);
            AppendText(text, ": the deck has no node of that name");
            Fail(reader, 0, 0, TextView(text));
            return false;
        }
    } else if (work.printToken >= 0) {
        name = OutputName(TokenText(reader, work.printToken), work);
        if (name < 0) {
            FailWith(reader, work.printToken, "no node ", " in the circuit");
            return false;
        }
        if (!CheckSecondNode(reader)) return false;
    } else {
        Fail(reader, 0, 0, "no output node: name one in .print ac or with --out");
        return false;
    }
    numbering.output = Root(work, name);
    if (numbering.output == 0) {
        if (work.printToken >= 0 && outputName.empty()) {
            FailAt(reader, work.printToken, "the output is ground");
        } else {
            Fail(reader, 0, 0, "the output is ground");
        }
        return false;
    }
    return true;
}

// The input is the node the AC source drives against ground.  A V source
// drives its + node, or its - node when its + node is ground (the deck's
// voltages are then the transfer times -1).  An I source's current flows
// from its + node through it into its - node, which it drives, as in
// "I1 0 n AC 1"; or, when its - node is ground, it draws the current out of
// its + node (times -1 again).
bool SettleInput(Reader& reader, Numbering& numbering) {
    SpiceWork& work = reader.work;
    if (work.acSource < 0) {
        Fail(reader, 0, 0, "no AC source: the input is a V or I source with an AC value other than 0");
        return false;
    }
    const SpiceElement& source = work.elements[static_cast<std::size_t>(work.acSource)];
    const int16_t plus = Root(work, source.nodes[0]);
    const int16_t minus = Root(work, source.nodes[1]);
    if (plus != 0 && minus != 0) {
        FailAt(reader, source.nameToken,
               "the AC source joins no ground: qz's input is a node driven against ground (0)");
        return false;
    }
    if (plus == minus) {
        FailAt(reader, source.nameToken, "both nodes of the AC source are ground");
        return false;
    }
    SpiceCircuit& circuit = reader.circuit;
    const bool current = source.kind == 'i';
    const int16_t driven = current ? minus : plus;
    circuit.sourceIsCurrent = current;
    circuit.sourceReversed = driven == 0;
    numbering.input = driven == 0 ? (current ? plus : minus) : driven;
    circuit.sourceMagnitude = source.acMagnitude;
    circuit.sourcePhase = source.acPhase;
    AssignText(circuit.sourceName, TokenText(reader, source.nameToken));
    return true;
}

}  // namespace spice_deck_work
