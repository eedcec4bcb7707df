// The deck reader in passes over fixed tables:
//
//   1. the text becomes tokens, grouped into logical lines (a "+" line
//      continues the one before it; comments are left out, and of a
//      .control block all but its ac, print and plot commands);
//   2. the .subckt definitions are found, and the deck's .param and .func
//      lines;
//   3. the main circuit is expanded, instances flattened (each with a frame
//      of its parameters), into elements whose nodes index a table of node
//      names;
//   4. the V sources without AC join their nodes (union-find), the AC source
//      and the output node are settled;
//   5. the elements become circuit lines, the nodes numbered input first,
//      output last.
//
// Each pass has a file of its own (spice_deck_tokens.cpp, spice_deck_subckt.cpp,
// spice_deck_parameters.cpp, spice_deck_elements.cpp, spice_deck_sweep.cpp,
// spice_deck_join.cpp, spice_deck_circuit.cpp, spice_deck_header.cpp;
// values in spice_deck_values.cpp, expressions in
// spice_deck_expression.cpp), sharing the
// reader's state through spice_deck_work.h.  Here are the helpers every pass
// uses to read tokens and report faults, and the passes put together.
//
// Every fault stops at once with the deck position of the token at fault.
#include "spice/spice_deck.h"

#include <algorithm>
#include <cstdio>

#include "spice/spice_deck_work.h"

namespace spice_deck_work {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

void Fail(Reader& reader, int32_t line, int32_t column, std::string_view text) {
    if (reader.report.failed) return;
    reader.report.failed = true;
    reader.report.error.line = line;
    reader.report.error.column = column;
    AssignText(reader.report.error.text, text);
}

std::string_view TokenText(const Reader& reader, int32_t token) {
    const SpiceToken& t = reader.work.tokens[static_cast<std::size_t>(token)];
    return reader.deck.substr(t.offset, t.length);
}

void FailAt(Reader& reader, int32_t token, std::string_view text) {
    const SpiceToken& t = reader.work.tokens[static_cast<std::size_t>(token)];
    Fail(reader, t.line, t.column, text);
}

// "TEXT" + quoted token + "TEXT2", cut to the message's capacity.
void FailWith(Reader& reader, int32_t token, std::string_view before, std::string_view after) {
    SpiceText text;
    AssignText(text, before);
    AppendText(text, TokenText(reader, token));
    AppendText(text, after);
    FailAt(reader, token, TextView(text));
}

void Warn(Reader& reader, int32_t token, std::string_view before, std::string_view after) {
    SpiceText text;
    AssignText(text, before);
    AppendText(text, TokenText(reader, token));
    AppendText(text, after);
    const SpiceToken& t = reader.work.tokens[static_cast<std::size_t>(token)];
    WarnAt(reader, t.line, t.column, TextView(text));
}

void WarnAt(Reader& reader, int32_t line, int32_t column, std::string_view text) {
    SpiceReport& report = reader.report;
    if (report.warningCount >= SPICE_MAX_WARNINGS) {
        ++report.warningsLeftOut;
        return;
    }
    SpiceMessage& message = report.warnings[static_cast<std::size_t>(report.warningCount++)];
    message.line = line;
    message.column = column;
    AssignText(message.text, text);
}

namespace {
bool OnlyBlanks(std::string_view deck) {
    return std::all_of(deck.begin(), deck.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; });
}

// The passes up to the elements; false after a fault.
bool ReadElements(Reader& reader) {
    SpiceWork& work = reader.work;
    Tokenize(reader);
    if (reader.report.failed) return false;
    if (work.lineCount == 0) {
        Fail(reader, 0, 0, OnlyBlanks(reader.deck) ? "the deck is empty" : "the deck has nothing after its title line");
        return false;
    }
    FindDefinitions(reader);
    if (!reader.report.failed) CollectDeckParameters(reader);
    if (!reader.report.failed) CheckUniqueNames(reader, 0, work.lineCount);
    if (!reader.report.failed) ExpandBody(reader, Scope{}, 0, work.lineCount);
    return !reader.report.failed;
}

void Build(Reader& reader, std::string_view deckName, std::string_view outputName) {
    SpiceWork& work = reader.work;
    if (!ReadElements(reader)) return;
    if (work.acToken >= 0) {
        SettleSweep(reader);
        if (reader.report.failed) return;
    } else {
        DefaultSweep(reader.circuit.sweep);
        WarnAt(reader, 0, 0, "warning: no .ac line: qz's default sweep, 1 Hz to 1 GHz in 91 points");
    }
    JoinSources(reader);
    if (reader.report.failed) return;
    // The names took part in the joins; a name's group is its root from now on.
    Numbering numbering;
    if (!SettleInput(reader, numbering) || !SettleOutput(reader, outputName, numbering)) return;
    CountUses(reader, numbering);
    if (!NumberNodes(reader, numbering)) return;
    NameNodes(reader, numbering);
    WriteCircuit(reader, numbering, deckName);
}

}  // namespace

}  // namespace spice_deck_work

void ReadSpiceDeck(std::string_view deck, std::string_view deckName, std::string_view outputName, SpiceWork& work,
                   SpiceCircuit& circuit, SpiceReport& report) {
    report = SpiceReport{};
    ClearCircuitText(circuit.text);
    circuit.headerLines = 0;
    circuit.title = SpiceName{};
    circuit.nodeCount = 0;
    circuit.nodeNames = {};
    circuit.inputNode = 1;
    circuit.outputNode = 0;
    circuit.sweep = SpiceSweep{};
    circuit.sourceName = SpiceName{};
    circuit.sourceMagnitude = 1;
    circuit.sourcePhase = 0;
    circuit.sourceReversed = false;
    circuit.sourceIsCurrent = false;
    circuit.deckLine = {};
    circuit.deckColumn = {};
    work.tokenCount = 0;
    work.lineCount = 0;
    work.subcircuitCount = 0;
    work.poolUsed = 0;
    work.nameCount = 1;  // name 0 is ground
    work.nameOffset[0] = 0;
    work.nameLength[0] = 0;
    work.elementCount = 0;
    work.instanceCount = 0;
    work.acSource = -1;
    work.printToken = -1;
    work.printForm = -1;
    work.printSecond = -1;
    work.printFromControl = false;
    work.acToken = -1;
    work.acFromControl = false;
    work.acKind = SpiceSweepKind::None;
    work.relativeTolerance = SPICE_RELATIVE_TOLERANCE;
    work.parameterCount = 0;
    work.frameCount = 0;
    work.functionCount = 0;
    work.evaluationDepth = 0;
    work.expressionNesting = 0;
    work.notedPi = false;
    work.notedMultiplier = false;
    work.notedEnd = false;
    spice_deck_work::Reader reader{deck, work, circuit, report};
    if (deck.size() > static_cast<std::size_t>(SPICE_MAX_DECK_BYTES)) {
        spice_deck_work::Fail(reader, 0, 0, "the deck is larger than the 1 MiB qz reads");
        return;
    }
    spice_deck_work::Build(reader, deckName, outputName);
}
