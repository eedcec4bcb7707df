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
    // Every name starts as its own root. Root would not end on links left unset, so this comes
    // before the first call to it here and in the later passes.
    for (int16_t k = 0; k < work.nameCount; ++k) work.group[static_cast<std::size_t>(k)] = k;
    for (int32_t e = 0; e < work.elementCount && !reader.report.failed; ++e) {
        const SpiceElement& element = work.elements[static_cast<std::size_t>(e)];
        if (element.kind == 'i' && element.ac) {
            FailAt(reader, element.nameToken, "an AC current source: qz's input is the AC voltage source");
        } else if (element.kind == 'v' && element.ac) {
            if (work.acSource >= 0) {
                FailAt(reader, element.nameToken, "a second AC source: qz has one input");
                return;
            }
            // The AC source is only remembered by its index, and its nodes are not joined. Joining
            // them would merge the input with ground, and SettleInput would then refuse it.
            work.acSource = e;
        } else if (element.kind == 'v') {
            const int16_t a = Root(work, element.nodes[0]);
            const int16_t b = Root(work, element.nodes[1]);
            // Equal roots mean that earlier sources already tie the two nodes together, as with
            // two V sources in parallel, or that both ends of this source are on one node.
            if (a == b) {
                FailAt(reader, element.nameToken, "the source closes a loop of voltage sources");
                return;
            }
            // Ground stays the root of its group.
            work.group[static_cast<std::size_t>(a > b ? a : b)] = a > b ? b : a;
        }
    }
}

// A name given by the caller goes before the node of .print. The result is the group's root, not
// the name itself, so a node behind a V source without AC gives the same output as the node it is
// joined to.
bool SettleOutput(Reader& reader, std::string_view outputName, Numbering& numbering) {
    SpiceWork& work = reader.work;
    int16_t name = -1;
    if (!outputName.empty()) {
        std::array<char, MAX_LINE_LENGTH + 1> lower{};
        if (outputName.size() > MAX_LINE_LENGTH) {
            Fail(reader, 1, 1, "--out names no node of the deck");
            return false;
        }
        for (std::size_t i = 0; i < outputName.size(); ++i) lower[i] = Lower(outputName[i]);
        const std::string_view wanted(lower.data(), outputName.size());
        // Ground is settled before the table is searched, since it may be written in more than one
        // way but always has index 0.
        name = IsGroundName(wanted) ? static_cast<int16_t>(0) : FindName(work, wanted);
        if (name < 0) {
            SpiceText text;
            AssignText(text, "--out ");
            AppendText(text, outputName);
            AppendText(text, ": the deck has no node of that name");
            Fail(reader, 1, 1, TextView(text));
            return false;
        }
    } else if (work.printToken >= 0) {
        std::array<char, MAX_LINE_LENGTH + 1> lower{};
        const std::string_view given = TokenText(reader, work.printToken);
        for (std::size_t i = 0; i < given.size() && i < MAX_LINE_LENGTH; ++i) lower[i] = Lower(given[i]);
        const std::string_view wanted(lower.data(), given.size() < MAX_LINE_LENGTH ? given.size() : MAX_LINE_LENGTH);
        name = IsGroundName(wanted) ? static_cast<int16_t>(0) : FindName(work, wanted);
        if (name < 0) {
            FailWith(reader, work.printToken, "no node ", " in the circuit");
            return false;
        }
    } else {
        Fail(reader, 1, 1, "no output node: name one in .print ac or with --out");
        return false;
    }
    numbering.output = Root(work, name);
    // JoinSources links the larger index to the smaller, so a group that holds ground has root 0.
    // A source from the output node to ground, for example, is caught here.
    if (numbering.output == 0) {
        if (work.printToken >= 0 && outputName.empty()) {
            FailAt(reader, work.printToken, "the output is ground");
        } else {
            Fail(reader, 1, 1, "the output is ground");
        }
        return false;
    }
    return true;
}

// Needs the groups of JoinSources. Both nodes are compared by root, so the source's - node may
// also reach ground through other V sources.
bool SettleInput(Reader& reader, Numbering& numbering) {
    SpiceWork& work = reader.work;
    if (work.acSource < 0) {
        Fail(reader, 1, 1, "no AC source: the input is the + node of a V source with an AC value");
        return false;
    }
    const SpiceElement& source = work.elements[static_cast<std::size_t>(work.acSource)];
    if (Root(work, source.nodes[1]) != 0) {
        FailAt(reader, source.nameToken, "the AC source's - node must be ground");
        return false;
    }
    numbering.input = Root(work, source.nodes[0]);
    if (numbering.input == 0) {
        FailAt(reader, source.nameToken, "the AC source's + node is ground");
        return false;
    }
    return true;
}

}  // namespace spice_deck_work
