// The deck reader's .subckt definitions: found in the second pass, then
// flattened into their X instances while the third pass expands the main
// circuit, line by line, into elements.
#include <algorithm>
#include <cstdio>

#include "spice/spice_deck_work.h"

// ---- Pass 2: subcircuit definitions ----------------------------------------

namespace spice_deck_work {

// The result is an index into the deck-wide token table, with k counted from 0 inside the logical
// line. Nothing here compares k with LineTokens, so a caller has to know that the token exists.
int32_t LineToken(const Reader& reader, int32_t line, int32_t k) {
    return reader.work.lines[static_cast<std::size_t>(line)].firstToken + k;
}
int32_t LineTokens(const Reader& reader, int32_t line) {
    return reader.work.lines[static_cast<std::size_t>(line)].tokenCount;
}
std::string_view LineWord(const Reader& reader, int32_t line, int32_t k) {
    return TokenText(reader, LineToken(reader, line, k));
}

bool IsWord(const Reader& reader, int32_t line, std::string_view word) {
    return SameWord(LineWord(reader, line, 0), word);
}

// The logical line after the .ends that closes the .subckt at `line`.
int32_t SkipDefinition(Reader& reader, int32_t line) {
    // Counting depth lets a definition hold others. With .subckt at 4 and 5 and .ends at 7 and 9,
    // depth runs 1, 2, 1, 0 and the result is 10.
    int32_t depth = 0;
    for (int32_t k = line; k < reader.work.lineCount; ++k) {
        if (IsWord(reader, k, ".subckt")) ++depth;
        if (IsWord(reader, k, ".ends") && --depth == 0) return k + 1;
    }
    FailAt(reader, LineToken(reader, line, 0), "a .subckt without its .ends");
    // After the fault the result still lies past the last line, so a caller that goes on from here
    // ends its loop rather than reading the same line again.
    return reader.work.lineCount;
}

namespace {
// The name is read back from token 1 of the definition's line. FindDefinitions records a line only
// when it has that token and its name is new, so the first match is the only one.
int32_t FindSubcircuit(const Reader& reader, std::string_view name) {
    for (int32_t k = 0; k < reader.work.subcircuitCount; ++k) {
        const int32_t line = reader.work.subcircuits[static_cast<std::size_t>(k)].definition;
        if (SameWord(LineWord(reader, line, 1), name)) return k;
    }
    return -1;
}

// The definition that holds a line, the innermost; -1 for the main circuit.
int32_t DefinitionOfLine(const Reader& reader, int32_t line) {
    int32_t found = -1;
    for (int32_t s = 0; s < reader.work.subcircuitCount; ++s) {
        const SpiceSubcircuit& sub = reader.work.subcircuits[static_cast<std::size_t>(s)];
        if (sub.definition < line && sub.end > line &&
            (found < 0 || sub.definition > reader.work.subcircuits[static_cast<std::size_t>(found)].definition)) {
            found = s;
        }
    }
    return found;
}

// The subcircuits ngspice 39 multiplies: those an X line with m= calls, and
// those an X line in a multiplied one calls (ngspice gives it an m=).
void MarkMultiplied(Reader& reader) {
    SpiceWork& work = reader.work;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32_t k = 0; k < work.lineCount; ++k) {
            if (work.lines[static_cast<std::size_t>(k)].control || Lower(LineWord(reader, k, 0)[0]) != 'x') continue;
            const int32_t parameters = FindParameterStart(reader, k, 1);
            // The subcircuit's name is the token just before the parameters; below 2 that would be
            // the X word itself. Such a line, or one that calls an unknown name, is passed over
            // here and told by ExpandInstance if it is expanded.
            if (parameters < 2) continue;
            const int32_t which = FindSubcircuit(reader, LineWord(reader, k, parameters - 1));
            if (which < 0 || work.subcircuits[static_cast<std::size_t>(which)].multiplied) continue;
            const int32_t around = DefinitionOfLine(reader, k);
            const bool inMultiplied = around >= 0 && work.subcircuits[static_cast<std::size_t>(around)].multiplied;
            if (inMultiplied || MultiplierToken(reader, k, parameters) >= 0) {
                work.subcircuits[static_cast<std::size_t>(which)].multiplied = true;
                changed = true;
            }
        }
    }
}

}  // namespace

// Each .subckt is recorded with its whole range when it is met, and k then moves on by one line
// only, so nested definitions get entries of their own. All names share one table, whatever their
// nesting.
void FindDefinitions(Reader& reader) {
    SpiceWork& work = reader.work;
    for (int32_t k = 0; k < work.lineCount && !reader.report.failed; ++k) {
        if (IsWord(reader, k, ".ends")) {
            bool open = false;
            for (int32_t s = 0; s < work.subcircuitCount; ++s) {
                const SpiceSubcircuit& sub = work.subcircuits[static_cast<std::size_t>(s)];
                // The range was recorded at the .subckt, before its .ends is reached, so a
                // rightful .ends lies in one already. The end counts as inside: for a definition
                // at 3..8, the .ends at 8 passes and another at 9 is a fault.
                open = open || (sub.definition < k && sub.end >= k);
            }
            if (!open) FailAt(reader, LineToken(reader, k, 0), ".ends without a .subckt");
            continue;
        }
        if (!IsWord(reader, k, ".subckt")) continue;
        if (LineTokens(reader, k) < 2) {
            FailAt(reader, LineToken(reader, k, 0), ".subckt needs a name");
            return;
        }
        if (FindSubcircuit(reader, LineWord(reader, k, 1)) >= 0) {
            FailWith(reader, LineToken(reader, k, 1), "subcircuit ", " is defined twice");
            return;
        }
        if (work.subcircuitCount >= SPICE_MAX_SUBCIRCUITS) {
            FailAt(reader, LineToken(reader, k, 0), "more subcircuits than qz reads");
            return;
        }
        const int32_t after = SkipDefinition(reader, k);
        SpiceSubcircuit& sub = work.subcircuits[static_cast<std::size_t>(work.subcircuitCount++)];
        sub.definition = k;
        // end is the index of the .ends line itself, so the body is definition + 1 to end - 1, and
        // end serves as the exclusive bound in ExpandBody.
        sub.end = after - 1;
        sub.multiplied = false;
        if (!reader.report.failed) CheckUniqueNames(reader, k + 1, after - 1);
    }
    // Marking waits until the table is complete, since an X line may call a subcircuit defined
    // further down.
    if (!reader.report.failed) MarkMultiplied(reader);
}

namespace {
// What a letter the reader does not take stands for, and why it does not
// take it: the nonlinear ones are outside a small-signal circuit, the
// linear ones are no component of the engine.
const char* ElementKindName(char kind, bool& linear) {
    // The flag tells ReadElementLine which of its two wordings fits. It holds for the first switch
    // and is cleared before the second; kind must already be in lower case.
    linear = true;
    switch (kind) {
        case 'k': return "coupled inductors (K)";
        case 'f':
        case 'h': return "current-controlled sources (F, H)";
        case 'o':
        case 'u':
        case 'y': return "lossy lines (O, U, Y)";
        default: break;
    }
    linear = false;
    switch (kind) {
        case 'd': return "diodes (D)";
        case 'q': return "bipolar transistors (Q)";
        case 'm': return "MOSFETs (M)";
        case 'j': return "JFETs (J)";
        case 'z': return "MESFETs (Z)";
        case 'b': return "behavioural sources (B)";
        case 'w':
        case 's': return "switches (S, W)";
        default: return "elements of this kind";
    }
}

int32_t PortCount(const Reader& reader, const SpiceSubcircuit& sub) {
    // Tokens 0 and 1 are .subckt and the name. In ".subckt amp in out gain=2" the parameters start
    // at token 4, which leaves 2 ports.
    return FindParameterStart(reader, sub.definition, 2) - 2;
}

// The instance's m in a multiplied subcircuit: the caller's when the
// caller is one too (ngspice has put it on this X line), else this X
// line's, else 1.
bool SetMultiplier(Reader& reader, const Scope& caller, int32_t line, int32_t from, const SpiceSubcircuit& sub,
                   Scope& inner) {
    inner.multiplied = sub.multiplied;
    inner.multiplier = 1;
    if (!sub.multiplied) return true;
    // The caller's value wins, and an m= on this line is then not evaluated.
    if (caller.multiplied) {
        inner.multiplier = caller.multiplier;
        return true;
    }
    const int32_t token = MultiplierToken(reader, line, from);
    if (token < 0) return true;
    if (!TokenValue(reader, caller, token, inner.multiplier)) return false;
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(inner.multiplier > 0 && inner.multiplier <= MAX_VALUE)) {
        FailWith(reader, token, "m=", ": the number of copies is above 0");
        return false;
    }
    return true;
}

// Xname nodes... subcircuit [params:] [name=value...]: the subcircuit's
// body with its ports bound and its parameters in a frame of its own.
void ExpandInstance(Reader& reader, const Scope& scope, int32_t line) {
    SpiceWork& work = reader.work;
    // For "X1 a b amp gain=2" this is 4: the name is token 3, and the nodes are tokens 1 and 2,
    // that is parameters - 2 of them.
    const int32_t parameters = FindParameterStart(reader, line, 1);
    if (parameters < 2) {
        FailFieldCount(reader, line, 2, "XNAME NODES... SUBCIRCUIT");
        return;
    }
    const int32_t nameToken = LineToken(reader, line, parameters - 1);
    const int32_t which = FindSubcircuit(reader, TokenText(reader, nameToken));
    if (which < 0) {
        FailWith(reader, nameToken, "no subcircuit ", " is defined");
        return;
    }
    const SpiceSubcircuit& sub = work.subcircuits[static_cast<std::size_t>(which)];
    const int32_t ports = PortCount(reader, sub);
    if (ports != parameters - 2) {
        std::array<char, 80> text{};
        std::snprintf(text.data(), text.size(), "%d nodes for a subcircuit of %d", parameters - 2, ports);
        FailAt(reader, nameToken, text.data());
        return;
    }
    // The count is not lowered when an instance is done, so it bounds the total number of
    // expansions, where the depth below bounds only the nesting.
    if (++work.instanceCount > SPICE_MAX_INSTANCES) {
        FailAt(reader, LineToken(reader, line, 0), "more subcircuit instances than qz reads");
        return;
    }
    // Without this limit a subcircuit that calls itself would recurse through ExpandBody until the
    // instance count ran out.
    if (scope.depth + 1 > SPICE_MAX_DEPTH) {
        FailAt(reader, LineToken(reader, line, 0), "subcircuits nested deeper than 16 (one that calls itself?)");
        return;
    }
    Scope inner;
    inner.definition = sub.definition;
    inner.portCount = ports;
    inner.depth = scope.depth + 1;
    // Nested instances inherit the token of the outermost X line; only an instance called from a
    // scope without one starts with its own.
    inner.instanceToken = scope.instanceToken >= 0 ? scope.instanceToken : LineToken(reader, line, 0);
    if (ports > static_cast<int32_t>(inner.ports.size())) {
        FailAt(reader, nameToken, "more subcircuit nodes than qz reads");
        return;
    }
    for (int32_t p = 0; p < ports; ++p) {
        // The X line's nodes are looked up in the caller's scope, since its words mean nothing
        // inside the body. No frame has been pushed yet, so the returns up to here have none to
        // pop.
        const int16_t node = NodeOf(reader, scope, LineToken(reader, line, p + 1));
        if (node < 0) return;
        inner.ports[static_cast<std::size_t>(p)] = node;
    }
    // The offset is taken before appending, so the path is what the pool gains from here: the
    // caller's path, a dot and this line's name, such as "X1.X2".
    inner.pathOffset = work.poolUsed;
    bool room = true;
    if (scope.pathLength > 0) {
        room = PoolAppend(work, PoolText(work, scope.pathOffset, scope.pathLength)) && PoolAppend(work, ".");
    }
    room = room && PoolAppend(work, LineWord(reader, line, 0));
    if (!room || work.poolUsed - inner.pathOffset > MAX_LINE_LENGTH) {
        FailAt(reader, LineToken(reader, line, 0), "the instance names are longer than qz keeps");
        return;
    }
    inner.pathLength = static_cast<int16_t>(work.poolUsed - inner.pathOffset);
    // The frame has to exist before the body is read, because the body's values are looked up in
    // it. The multiplier is evaluated in the caller's scope instead.
    if (PushInstanceFrame(reader, scope, line, parameters, sub.definition, inner.frame) &&
        SetMultiplier(reader, scope, line, parameters, sub, inner)) {
        ExpandBody(reader, inner, sub.definition + 1, sub.end);
    }
    // This runs after a fault too. Frame 0 is the main circuit's and must stay, and -1 means that
    // none was made. PopFrame cuts the tables back to this frame's start, so frames must go in the
    // reverse order of their making, which the recursion ensures.
    if (inner.frame > 0) PopFrame(reader, inner.frame);
}

void ReadElementLine(Reader& reader, const Scope& scope, int32_t line) {
    const std::string_view name = LineWord(reader, line, 0);
    const char kind = Lower(name[0]);
    switch (kind) {
        case 'r':
        case 'l':
        case 'c': ReadTwoTerminal(reader, scope, line, kind); break;
        case 'e':
        case 'g': ReadControlledSource(reader, scope, line, kind); break;
        case 't': ReadTline(reader, scope, line); break;
        case 'v':
        case 'i': ReadSource(reader, scope, line, kind); break;
        // The recursion closes here: ExpandInstance calls ExpandBody, which hands each line of the
        // body back to this method with the inner scope.
        case 'x': ExpandInstance(reader, scope, line); break;
        case '.': ReadCommand(reader, scope, line); break;
        default: {
            bool linear = false;
            SpiceText text;
            AssignText(text, ElementKindName(kind, linear));
            AppendText(text, linear ? " are not a component qz can model (R, L, C, E, G, T, V, I, X)"
                                    : " are not read: qz's circuits are linear (R, L, C, E, G, T, V, I, X)");
            FailAt(reader, LineToken(reader, line, 0), TextView(text));
        }
    }
}

}  // namespace

// The logical lines first..end-1 of one body; nested definitions are passed over.
void ExpandBody(Reader& reader, const Scope& scope, int32_t first, int32_t end) {
    int32_t k = first;
    while (k < end && !reader.report.failed) {
        if (IsWord(reader, k, ".subckt")) {
            // The result is already the line after the .ends, so k is not stepped again. A nested
            // body yields elements only through an X line that calls it.
            k = SkipDefinition(reader, k);
            continue;
        }
        if (reader.work.lines[static_cast<std::size_t>(k)].control) {
            // A .control block belongs to the main circuit.
            if (scope.definition < 0) ReadControlLine(reader, scope, k);
        } else if (!IsWord(reader, k, ".ends")) {
            ReadElementLine(reader, scope, k);
        }
        ++k;
    }
}

}  // namespace spice_deck_work
