// The deck reader's third pass, element by element: the R, L, C, E, G, T,
// V and I lines become elements whose nodes index a table of node names.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "spice/spice_deck_work.h"

// ---- Pass 3: elements and node names -----------------------------------------

namespace spice_deck_work {

// Ground is settled by name before any scope is looked at, so "0" or "gnd" inside a subcircuit is
// the same node as outside, even where a port has that name.
bool IsGroundName(std::string_view name) { return name == "0" || SameWord(name, "gnd"); }

// The view points into the pool itself, so it stays right only while those characters do: text
// above a mark that NodeOf rolls back to is overwritten by the next append.
std::string_view PoolText(const SpiceWork& work, int32_t offset, int32_t length) {
    return std::string_view(work.pool.data() + offset, static_cast<std::size_t>(length));
}

// Appends a lower-case copy of text to the pool; false when it is full.
bool PoolAppend(SpiceWork& work, std::string_view text) {
    // The room is checked for the whole text before the first character is written, so a refused
    // append leaves poolUsed as it was.
    if (work.poolUsed + static_cast<int32_t>(text.size()) > SPICE_NAME_POOL) return false;
    for (const char c : text) work.pool[static_cast<std::size_t>(work.poolUsed++)] = Lower(c);
    return true;
}

// A linear search with an exact comparison. Case has no say here because NodeOf hands in a name
// that PoolAppend has already lowered, as it does for the names it stores.
int16_t FindName(const SpiceWork& work, std::string_view name) {
    for (int16_t k = 0; k < work.nameCount; ++k) {
        if (PoolText(work, work.nameOffset[static_cast<std::size_t>(k)],
                     work.nameLength[static_cast<std::size_t>(k)]) == name) {
            return k;
        }
    }
    return -1;
}

// The name index of a node token in a scope; -1 after a failure.
int16_t NodeOf(Reader& reader, const Scope& scope, int32_t token) {
    SpiceWork& work = reader.work;
    const std::string_view text = TokenText(reader, token);
    // Index 0 stands for ground throughout, which is why a failure has to be -1 and callers test
    // for a negative index.
    if (IsGroundName(text)) return 0;
    // Inside a definition a port name is an alias for a node of the instance. Tokens 0 and 1 of
    // the definition's line are .subckt and its name, so port p is token p + 2 and its node is
    // scope.ports[p].
    if (scope.definition >= 0) {
        for (int32_t p = 0; p < scope.portCount; ++p) {
            if (SameWord(LineWord(reader, scope.definition, p + 2), text)) {
                return scope.ports[static_cast<std::size_t>(p)];
            }
        }
    }
    // The candidate name is built straight at the end of the pool, and the mark is where it
    // starts. If the name turns out to be known, or does not fit, poolUsed goes back to the mark;
    // if it is new, the text is already in its place.
    const int32_t mark = work.poolUsed;
    bool room = true;
    // A local node gets the path of its instance in front: with path x1, node Out becomes x1.out,
    // so two instances of one subcircuit keep their inner nodes apart. At the top level the path
    // is empty and the name stands alone.
    if (scope.pathLength > 0) {
        room = PoolAppend(work, PoolText(work, scope.pathOffset, scope.pathLength)) && PoolAppend(work, ".");
    }
    room = room && PoolAppend(work, text);
    // The limit covers path, dot and name together. It also guards the length that is narrowed to
    // int16_t when the name is stored.
    if (!room || work.poolUsed - mark > MAX_LINE_LENGTH) {
        work.poolUsed = mark;
        FailWith(reader, token, "node ", ": the names are longer than qz keeps");
        return -1;
    }
    const std::string_view name = PoolText(work, mark, work.poolUsed - mark);
    // The new text lies above the stored names and has no index yet, so the search cannot find the
    // candidate itself.
    const int16_t found = FindName(work, name);
    if (found >= 0) {
        work.poolUsed = mark;
        return found;
    }
    if (work.nameCount >= SPICE_MAX_NAMES) {
        FailWith(reader, token, "node ", ": more node names than qz reads");
        return -1;
    }
    const int16_t index = work.nameCount++;
    work.nameOffset[static_cast<std::size_t>(index)] = mark;
    work.nameLength[static_cast<std::size_t>(index)] = static_cast<int16_t>(work.poolUsed - mark);
    return index;
}

namespace {
// Takes the next slot of the fixed element table and returns a pointer into it, or nullptr with
// the fault reported when the table is full. The slot counts from here on, so a fault found later
// in the line leaves a partly filled element behind.
SpiceElement* NewElement(Reader& reader, const Scope& scope, int32_t line, char kind) {
    SpiceWork& work = reader.work;
    if (work.elementCount >= SPICE_MAX_ELEMENTS) {
        FailAt(reader, LineToken(reader, line, 0), "more elements than qz reads");
        return nullptr;
    }
    SpiceElement& element = work.elements[static_cast<std::size_t>(work.elementCount++)];
    // The slot is reset first, so fields the caller does not set hold their defaults and not what
    // the table held before.
    element = SpiceElement{};
    element.kind = kind;
    element.nameToken = LineToken(reader, line, 0);
    element.instanceToken = scope.instanceToken;
    // The path is kept as an offset and length into the name pool, the same pair NodeOf uses as
    // its prefix.
    element.pathOffset = scope.pathOffset;
    element.pathLength = scope.pathLength;
    return &element;
}

// Node k is token k + 1, after the element's name. The caller has checked that the line has that
// many tokens. The tokens are kept beside the indices so that a node can be traced to its place in
// the deck.
bool ReadNodes(Reader& reader, const Scope& scope, int32_t line, int32_t count, SpiceElement& element) {
    for (int32_t k = 0; k < count; ++k) {
        const int32_t token = LineToken(reader, line, k + 1);
        const int16_t node = NodeOf(reader, scope, token);
        if (node < 0) return false;
        element.nodes[static_cast<std::size_t>(k)] = node;
        element.nodeTokens[static_cast<std::size_t>(k)] = token;
    }
    return true;
}

// The copies in parallel an element stands for: its own m=, or in a
// multiplied subcircuit the instance's m in its place, as ngspice 39 puts
// it there (once noted where it replaces one given).
bool Multiplier(Reader& reader, const Scope& scope, int32_t token, double& m) {
    // A token of -1 means that no m= was given, and m stays 1 unless the instance sets it.
    m = 1;
    if (token >= 0) {
        if (!TokenValue(reader, scope, token, m)) return false;
        // Written as a negated test so that a value that is not a number is refused too.
        if (!(m > 0 && m <= MAX_VALUE)) {
            FailWith(reader, token, "m=", ": the number of copies is above 0");
            return false;
        }
    }
    if (!scope.multiplied) return true;
    // The two are not multiplied together: m=2 on an element in an instance with m=3 gives 3, not
    // 6. The flag in work limits the note to one for the whole deck, while the replacement below
    // is made for every such element.
    if (token >= 0 && m != scope.multiplier && !reader.work.notedMultiplier) {
        reader.work.notedMultiplier = true;
        std::array<char, 200> text{};
        std::snprintf(text.data(), text.size(),
                      "note: the m of the subcircuit's X line, %.6g, stands for this m=%.6g, as ngspice 39 reads it",
                      scope.multiplier, m);
        const SpiceToken& at = reader.work.tokens[static_cast<std::size_t>(token)];
        WarnAt(reader, at.line, at.column, text.data());
    }
    m = scope.multiplier;
    return true;
}

// The KEY=VALUE options after the fields of an element: m= where `copies`,
// ic= (an initial condition, which no AC analysis sees) where `initial`;
// false after a fault, with form the element's fields for the message.
bool ReadOptions(Reader& reader, int32_t line, int32_t from, bool copies, bool initial, std::string_view form,
                 int32_t& multiplierToken) {
    multiplierToken = -1;
    const int32_t count = LineTokens(reader, line);
    // An option is three tokens, the key, "=" and the value, hence the step of 3. With from = 4
    // and 7 tokens, the key is token 4 and the value token 6; with 6 tokens k + 2 reaches the
    // count and the line is refused.
    for (int32_t k = from; k < count; k += 3) {
        const std::string_view key = LineWord(reader, line, k);
        const bool known = (copies && SameWord(key, "m")) || (initial && SameWord(key, "ic"));
        if (!known || k + 2 >= count || LineWord(reader, line, k + 1) != "=") {
            SpiceText text;
            AssignText(text, "more fields than qz reads: ");
            AppendText(text, form);
            FailAt(reader, LineToken(reader, line, k), TextView(text));
            return false;
        }
        // The token is noted here and evaluated later by Multiplier; if m= is given twice the last
        // one counts. The value of an ic= is passed over without being evaluated.
        if (SameWord(key, "m")) multiplierToken = LineToken(reader, line, k + 2);
    }
    return true;
}

}  // namespace

// Compares the first words of the element lines from first up to, but not including, end, pair by
// pair. Lines inside a nested definition belong to another level and are stepped over in both
// loops, so an R1 in a subcircuit does not clash with an R1 beside it.
bool CheckUniqueNames(Reader& reader, int32_t first, int32_t end) {
    for (int32_t k = first; k < end; ++k) {
        if (IsWord(reader, k, ".subckt")) {
            // SkipDefinition gives the line to go on from; the 1 is taken off because the loop's
            // ++k adds it again.
            k = SkipDefinition(reader, k) - 1;
            continue;
        }
        const std::string_view name = LineWord(reader, k, 0);
        // Control lines and dot lines are not elements. The inner loop needs no test for the dot,
        // since the name it compares with does not begin with one.
        if (reader.work.lines[static_cast<std::size_t>(k)].control || name[0] == '.') continue;
        for (int32_t j = k + 1; j < end; ++j) {
            if (IsWord(reader, j, ".subckt")) {
                j = SkipDefinition(reader, j) - 1;
                continue;
            }
            if (reader.work.lines[static_cast<std::size_t>(j)].control || !IsWord(reader, j, name)) continue;
            const int32_t second = LineToken(reader, j, 0);
            std::array<char, 40> digits{};
            std::snprintf(digits.data(), digits.size(), " (the first is on line %d)",
                          reader.work.tokens[static_cast<std::size_t>(LineToken(reader, k, 0))].line);
            FailWith(reader, second, "a second element named ", digits.data());
            return false;
        }
    }
    return true;
}

// The token after the last one read, or the line's last token for a
// missing field.
void FailFieldCount(Reader& reader, int32_t line, int32_t wanted, std::string_view form) {
    // For a line of 3 tokens with 4 wanted, the message points at token 2, the last there is; for
    // 5 tokens with 3 wanted, at token 3, the first one too many. The count must differ from
    // wanted, as an equal count would point past the end of the line.
    const int32_t count = LineTokens(reader, line);
    SpiceText text;
    AssignText(text, count < wanted ? "missing fields: " : "more fields than qz reads: ");
    AppendText(text, form);
    FailAt(reader, LineToken(reader, line, count < wanted ? count - 1 : wanted), TextView(text));
}

// Reads an R, L or C line. Like the other readers here it returns nothing: a fault goes into the
// reader's report, and the function just stops.
void ReadTwoTerminal(Reader& reader, const Scope& scope, int32_t line, char kind) {
    if (LineTokens(reader, line) < 4) {
        FailFieldCount(reader, line, 4, "NAME NODE NODE VALUE");
        return;
    }
    int32_t multiplierToken = -1;
    // The options are checked before an element is taken from the table. An ic= is accepted on L
    // and C, not on R.
    if (!ReadOptions(reader, line, 4, true, kind != 'r', "NAME NODE NODE VALUE [M=N]", multiplierToken)) return;
    SpiceElement* element = NewElement(reader, scope, line, kind);
    if (element == nullptr || !ReadNodes(reader, scope, line, 2, *element)) return;
    const int32_t valueToken = LineToken(reader, line, 3);
    const std::string_view unit = kind == 'r' ? "ohm" : kind == 'l' ? "henry" : "farad";
    double m = 1;
    if (!TokenValue(reader, scope, valueToken, element->value, unit) ||
        !Multiplier(reader, scope, multiplierToken, m)) {
        return;
    }
    // m copies in parallel: R and L divided, C multiplied.
    element->value = kind == 'c' ? element->value * m : element->value / m;
    InCircuitRange(reader, valueToken, element->value);
}

// Reads an E or G line: two output nodes, two controlling nodes and a constant gain.
void ReadControlledSource(Reader& reader, const Scope& scope, int32_t line, char kind) {
    const int32_t count = LineTokens(reader, line);
    // The other forms of these sources carry a keyword right after the output nodes. It is looked
    // for before the fields are counted, so that a short line of such a form is refused for its
    // form and not for missing fields.
    if (count >= 4) {
        const std::string_view word = LineWord(reader, line, 3);
        for (const std::string_view form : {"poly", "value", "table", "laplace", "vol", "cur", "freq"}) {
            if (SameWord(word, form)) {
                FailWith(reader, LineToken(reader, line, 3), "", " sources are not read: only a gain");
                return;
            }
        }
    }
    // ngspice takes an m= on G, not on E.
    const std::string_view form = kind == 'g' ? "NAME N+ N- NC+ NC- GAIN [M=N]" : "NAME N+ N- NC+ NC- GAIN";
    int32_t multiplierToken = -1;
    if (count < 6) {
        FailFieldCount(reader, line, 6, form);
        return;
    }
    if (!ReadOptions(reader, line, 6, kind == 'g', false, form, multiplierToken)) return;
    SpiceElement* element = NewElement(reader, scope, line, kind);
    if (element == nullptr || !ReadNodes(reader, scope, line, 4, *element)) return;
    const int32_t gainToken = LineToken(reader, line, 5);
    double m = 1;
    if (!TokenValue(reader, scope, gainToken, element->value)) return;
    // On an E line m stays 1, so the product below leaves its gain alone.
    if (kind == 'g' && !Multiplier(reader, scope, multiplierToken, m)) return;
    element->value *= m;
    // A gain of exactly 0 is let through, although it lies below MIN_VALUE. The others are
    // compared by magnitude after m is applied, so the sign is free.
    if (element->value != 0 && !(std::abs(element->value) >= MIN_VALUE && std::abs(element->value) <= MAX_VALUE)) {
        FailWith(reader, gainToken, "", ": qz takes gains of 1E-18 to 1E18 (either sign)");
        return;
    }
    if (kind == 'e') {
        Warn(reader, element->nameToken,
             "note: ", " becomes qz's voltage source V behind an output resistance of 1E-7 ohm");
    } else {
        Warn(reader, element->nameToken, "note: ", " becomes qz's current source I with 1E18 ohm in parallel");
    }
}

// The flags tell a parameter that was given from one left at 0. NL needs none, because it has a
// default that serves when F comes without it.
struct TlineParameters {
    double z0 = 0, td = 0, f = 0, nl = DEFAULT_NL;
    bool hasZ0 = false, hasTd = false, hasF = false;
};

namespace {
bool ReadTlineParameter(Reader& reader, const Scope& scope, int32_t keyToken, int32_t valueToken, TlineParameters& p) {
    const std::string_view key = TokenText(reader, keyToken);
    double value = 0;
    // The value is evaluated before the key is recognised, so on a pair with both at fault the
    // value's fault is the one reported. A key given twice keeps its last value.
    if (!TokenValue(reader, scope, valueToken, value)) return false;
    if (SameWord(key, "z0") || SameWord(key, "zo")) {
        p.z0 = value;
        p.hasZ0 = true;
    } else if (SameWord(key, "td")) {
        p.td = value;
        p.hasTd = true;
    } else if (SameWord(key, "f")) {
        p.f = value;
        p.hasF = true;
    } else if (SameWord(key, "nl")) {
        p.nl = value;
    } else {
        FailWith(reader, keyToken, "transmission line parameter ", " is not read (Z0, TD, F, NL)");
        return false;
    }
    return true;
}

}  // namespace

void ReadTline(Reader& reader, const Scope& scope, int32_t line) {
    const int32_t count = LineTokens(reader, line);
    // Six tokens are the name, four nodes and at least the start of one parameter; which
    // parameters are required is checked after the loop.
    if (count < 6) {
        FailFieldCount(reader, line, 6, "NAME N1 N2 N3 N4 Z0=Z TD=T");
        return;
    }
    SpiceElement* element = NewElement(reader, scope, line, 't');
    if (element == nullptr || !ReadNodes(reader, scope, line, 4, *element)) return;
    TlineParameters p;
    int32_t k = 5;
    while (k < count) {
        const int32_t key = LineToken(reader, line, k);
        int32_t valueAt = k + 1;
        // The "=" is optional: the value is the token after it, or the token right after the key
        // where there is none. k then moves to the token after the value.
        if (valueAt < count && LineWord(reader, line, valueAt) == "=") ++valueAt;
        if (valueAt >= count) {
            FailWith(reader, key, "", " needs a value");
            return;
        }
        if (!ReadTlineParameter(reader, scope, key, LineToken(reader, line, valueAt), p)) return;
        k = valueAt + 1;
    }
    if (!p.hasZ0 || (!p.hasTd && !p.hasF)) {
        FailAt(reader, element->nameToken, "a transmission line needs Z0= and TD= (or F= with NL=)");
        return;
    }
    // TD wins where both TD and F are given. Otherwise the delay is NL wavelengths at F: F=1G with
    // NL=0.25 gives 0.25 / 1E9 = 2.5E-10 s.
    const double delay = p.hasTd ? p.td : p.nl / p.f;
    const double length = delay * LIGHT_SPEED;
    // The negated tests also catch F=0, where the division gives an infinity or no number at all.
    // The impedance is compared by magnitude, so its sign is not judged here.
    if (!(delay > 0) || !(length >= MIN_VALUE && length <= MAX_VALUE) ||
        !(std::abs(p.z0) >= MIN_VALUE && std::abs(p.z0) <= MAX_VALUE)) {
        FailAt(reader, element->nameToken, "the line's delay or impedance is out of qz's range");
        return;
    }
    // For a line, value holds the delay and second the impedance.
    element->value = delay;
    element->second = p.z0;
}

namespace {
bool IsTransientFunction(std::string_view word) {
    for (const std::string_view name : {"sin", "pulse", "exp", "pwl", "sffm", "am", "trnoise", "trrandom"}) {
        if (SameWord(word, name)) return true;
    }
    return false;
}

// Takes literal numbers, without a scope to look up parameters in. ReadSource uses it to step over
// the arguments of a transient function, whose values are not kept; the odd flag is dropped, so no
// warning comes from here.
bool IsNumber(std::string_view word) {
    double value = 0;
    bool odd = false;
    return ReadSpiceValue(word, value, odd);
}

// AC [MAGNITUDE [PHASE]] from token k on (the "AC" itself); k ends after it.
// AC alone is a magnitude of 1, as in ngspice.
bool ReadAcValue(Reader& reader, const Scope& scope, int32_t line, int32_t& k, SpiceElement& element) {
    const int32_t count = LineTokens(reader, line);
    ++k;
    element.acMagnitude = 1;
    element.acPhase = 0;
    // At most two values are taken: AC 2 45 sets the magnitude to 2 and the phase to 45. A third
    // is left to ReadSource, which refuses it because the source already has a value.
    for (int32_t n = 0; n < 2 && k < count && LooksLikeValue(reader, scope, LineToken(reader, line, k)); ++n) {
        if (!TokenValue(reader, scope, LineToken(reader, line, k), n == 0 ? element.acMagnitude : element.acPhase)) {
            return false;
        }
        ++k;
    }
    // AC 0 drives nothing: the source is a DC one, as a supply is.
    element.ac = element.acMagnitude != 0;
    return true;
}

}  // namespace

// Vname N+ N- [[DC] value] [AC [magnitude [phase]]] [a transient function].
void ReadSource(Reader& reader, const Scope& scope, int32_t line, char kind) {
    const int32_t count = LineTokens(reader, line);
    if (count < 3) {
        FailFieldCount(reader, line, 3, "NAME N+ N- [DC V] [AC M]");
        return;
    }
    SpiceElement* element = NewElement(reader, scope, line, kind);
    if (element == nullptr || !ReadNodes(reader, scope, line, 2, *element)) return;
    // hasValue is set by a DC value or by AC. Once it is set, a bare value is no longer taken as
    // DC, while the fields with a keyword may still follow in any order.
    bool hasValue = false, transient = false;
    int32_t k = 3;
    while (k < count) {
        const int32_t token = LineToken(reader, line, k);
        const std::string_view word = TokenText(reader, token);
        double value = 0;
        if (SameWord(word, "dc") || (!hasValue && LooksLikeValue(reader, scope, token))) {
            if (SameWord(word, "dc")) ++k;
            // The DC value is evaluated so that a fault in it is found, but it is not stored in
            // the element.
            if (k >= count || !TokenValue(reader, scope, LineToken(reader, line, k), value)) {
                // TokenValue has reported its own fault by now; this message is for the line that
                // ends after DC.
                if (!reader.report.failed) FailAt(reader, token, "DC needs a value");
                return;
            }
            hasValue = true;
            ++k;
        } else if (SameWord(word, "ac")) {
            hasValue = true;
            if (!ReadAcValue(reader, scope, line, k, *element)) return;
        } else if (IsTransientFunction(word)) {
            transient = true;
            // The function's numbers are skipped unread, up to the first token that is not a
            // literal number, where the outer loop goes on. An AC after SIN 0 1 1k is therefore
            // still found.
            ++k;
            while (k < count && IsNumber(LineWord(reader, line, k))) ++k;
        } else {
            FailWith(reader, token, "", " is not read in a source (DC, AC, SIN, PULSE ...)");
            return;
        }
    }
    if (transient && !hasValue) {
        FailAt(reader, element->nameToken, "a source with only a transient function is not read: give it DC or AC");
    }
}

}  // namespace spice_deck_work
