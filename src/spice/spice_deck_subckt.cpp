// The deck reader's .subckt definitions: found in the second pass, then
// flattened into their X instances while the third pass expands the main
// circuit, line by line, into elements.
#include <algorithm>
#include <cstdio>

#include "spice/spice_deck_work.h"

// ---- Pass 2: subcircuit definitions ----------------------------------------

namespace spice_deck_work {

int32_t LineToken(const Reader& reader, int32_t line, int32_t k) {
    return reader.work.lines[static_cast<std::size_t>(line)].firstToken + k;
}
int32_t LineTokens(const Reader& reader, int32_t line) {
    return reader.work.lines[static_cast<std::size_t>(line)].tokenCount;
}
std::string_view LineWord(const Reader& reader, int32_t line, int32_t k) {
    return TokenText(reader, LineToken(reader, line, k));
}

namespace {
bool IsWord(const Reader& reader, int32_t line, std::string_view word) {
    return SameWord(LineWord(reader, line, 0), word);
}

// The logical line after the .ends that closes the .subckt at `line`.
int32_t SkipDefinition(Reader& reader, int32_t line) {
    int32_t depth = 0;
    for (int32_t k = line; k < reader.work.lineCount; ++k) {
        if (IsWord(reader, k, ".subckt")) ++depth;
        if (IsWord(reader, k, ".ends") && --depth == 0) return k + 1;
    }
    FailAt(reader, LineToken(reader, line, 0), "a .subckt without its .ends");
    return reader.work.lineCount;
}

int32_t FindSubcircuit(const Reader& reader, std::string_view name) {
    for (int32_t k = 0; k < reader.work.subcircuitCount; ++k) {
        const int32_t line = reader.work.subcircuits[static_cast<std::size_t>(k)].definition;
        if (SameWord(LineWord(reader, line, 1), name)) return k;
    }
    return -1;
}

}  // namespace

void FindDefinitions(Reader& reader) {
    SpiceWork& work = reader.work;
    for (int32_t k = 0; k < work.lineCount && !reader.report.failed; ++k) {
        if (IsWord(reader, k, ".ends")) {
            bool open = false;
            for (int32_t s = 0; s < work.subcircuitCount; ++s) {
                const SpiceSubcircuit& sub = work.subcircuits[static_cast<std::size_t>(s)];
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
        for (int32_t t = 2; t < LineTokens(reader, k); ++t) {
            const std::string_view word = LineWord(reader, k, t);
            if (word == "=" || SameWord(word, "params:")) {
                FailAt(reader, LineToken(reader, k, t), "subcircuit parameters are not read");
                return;
            }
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
        sub.end = after - 1;
    }
}

namespace {
const char* ElementKindName(char kind) {
    switch (kind) {
        case 'd': return "diodes (D)";
        case 'q': return "bipolar transistors (Q)";
        case 'm': return "MOSFETs (M)";
        case 'j': return "JFETs (J)";
        case 'z': return "MESFETs (Z)";
        case 'k': return "coupled inductors (K)";
        case 'b': return "behavioural sources (B)";
        case 'w':
        case 's': return "switches (S, W)";
        case 'f':
        case 'h': return "current-controlled sources (F, H)";
        case 'o':
        case 'u':
        case 'y': return "lossy lines (O, U, Y)";
        default: return "elements of this kind";
    }
}
// Xname nodes... subcircuit: the subcircuit's body with its ports bound.
void ExpandInstance(Reader& reader, const Scope& scope, int32_t line) {
    SpiceWork& work = reader.work;
    const int32_t count = LineTokens(reader, line);
    if (count < 2) {
        FailFieldCount(reader, line, 2, "XNAME NODES... SUBCIRCUIT");
        return;
    }
    for (int32_t t = 1; t < count; ++t) {
        if (LineWord(reader, line, t) == "=" || SameWord(LineWord(reader, line, t), "params:")) {
            FailAt(reader, LineToken(reader, line, t), "subcircuit parameters are not read");
            return;
        }
    }
    const int32_t nameToken = LineToken(reader, line, count - 1);
    const int32_t which = FindSubcircuit(reader, TokenText(reader, nameToken));
    if (which < 0) {
        FailWith(reader, nameToken, "no subcircuit ", " is defined");
        return;
    }
    const SpiceSubcircuit& sub = work.subcircuits[static_cast<std::size_t>(which)];
    const int32_t ports = LineTokens(reader, sub.definition) - 2;
    if (ports != count - 2) {
        std::array<char, 80> text{};
        std::snprintf(text.data(), text.size(), "%d nodes for a subcircuit of %d", count - 2, ports);
        FailAt(reader, nameToken, text.data());
        return;
    }
    if (++work.instanceCount > SPICE_MAX_INSTANCES) {
        FailAt(reader, LineToken(reader, line, 0), "more subcircuit instances than qz reads");
        return;
    }
    if (scope.depth + 1 > SPICE_MAX_DEPTH) {
        FailAt(reader, LineToken(reader, line, 0), "subcircuits nested deeper than 16 (one that calls itself?)");
        return;
    }
    Scope inner;
    inner.definition = sub.definition;
    inner.portCount = ports;
    inner.depth = scope.depth + 1;
    if (ports > static_cast<int32_t>(inner.ports.size())) {
        FailAt(reader, nameToken, "more subcircuit nodes than qz reads");
        return;
    }
    for (int32_t p = 0; p < ports; ++p) {
        const int16_t node = NodeOf(reader, scope, LineToken(reader, line, p + 1));
        if (node < 0) return;
        inner.ports[static_cast<std::size_t>(p)] = node;
    }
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
    ExpandBody(reader, inner, sub.definition + 1, sub.end);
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
        case 'x': ExpandInstance(reader, scope, line); break;
        case '.': ReadCommand(reader, line); break;
        default: {
            SpiceText text;
            AssignText(text, ElementKindName(kind));
            AppendText(text, " are not read: qz's circuits are linear (R, L, C, E, G, T, V, I, X)");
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
            k = SkipDefinition(reader, k);
            continue;
        }
        if (!IsWord(reader, k, ".ends")) ReadElementLine(reader, scope, k);
        ++k;
    }
}

}  // namespace spice_deck_work
