// The deck reader in passes over fixed tables:
//
//   1. the text becomes tokens, grouped into logical lines (a "+" line
//      continues the one before it; comments and .control blocks are left
//      out; .end stops the reading);
//   2. the .subckt definitions are found;
//   3. the main circuit is expanded, instances flattened, into elements
//      whose nodes index a table of node names;
//   4. the V sources without AC join their nodes (union-find), the AC source
//      and the output node are settled;
//   5. the elements become circuit lines, the nodes numbered input first,
//      output last.
//
// Every fault stops at once with the deck position of the token at fault.
#include "spice/spice_deck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "params/analysis_parameters.h"

namespace {

constexpr double LIGHT_SPEED = 3E8;  // m/s: the circuit's lines take their length as delay x 3E8
constexpr double MIN_VALUE = 1E-18;  // what a circuit line's value may hold
constexpr double MAX_VALUE = 1E18;
constexpr double MIL = 25.4E-6;
constexpr double DEFAULT_NL = 0.25;  // a T's NL when only F is given

struct Reader {
    std::string_view deck;
    SpiceWork& work;
    SpiceCircuit& circuit;
    SpiceReport& report;
};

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
    SpiceReport& report = reader.report;
    if (report.warningCount >= SPICE_MAX_WARNINGS) {
        ++report.warningsLeftOut;
        return;
    }
    SpiceMessage& message = report.warnings[static_cast<std::size_t>(report.warningCount++)];
    const SpiceToken& t = reader.work.tokens[static_cast<std::size_t>(token)];
    message.line = t.line;
    message.column = t.column;
    AssignText(message.text, before);
    AppendText(message.text, TokenText(reader, token));
    AppendText(message.text, after);
}

// ---- Pass 1: tokens and logical lines ------------------------------------

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')' || c == '\r' || c == '\f'; }

struct LineScan {
    int32_t line = 0;
    bool inControl = false;
    bool ended = false;
    bool hasLogical = false;
};

bool AddToken(Reader& reader, uint32_t offset, uint32_t length, int32_t line, int32_t column) {
    SpiceWork& work = reader.work;
    if (work.tokenCount >= SPICE_MAX_TOKENS || length > 0xFFFF) {
        Fail(reader, line, column, "the deck has more fields than qz reads");
        return false;
    }
    SpiceToken& token = work.tokens[static_cast<std::size_t>(work.tokenCount++)];
    token.offset = offset;
    token.length = static_cast<uint16_t>(length);
    token.line = line;
    token.column = column;
    work.lines[static_cast<std::size_t>(work.lineCount - 1)].tokenCount++;
    return true;
}

// The fields of one physical line from `from` on (after a "+").
void TokenizeLine(Reader& reader, uint32_t start, uint32_t from, uint32_t end, int32_t line) {
    const std::string_view deck = reader.deck;
    uint32_t i = from;
    while (i < end && !reader.report.failed) {
        const char c = deck[i];
        if (IsSeparator(c)) {
            ++i;
            continue;
        }
        const auto column = static_cast<int32_t>(i - start + 1);
        if (c == ';' || (c == '$' && (i == from || IsSeparator(deck[i - 1])))) return;
        if (c == '{' || c == '}') {
            Fail(reader, line, column, "{expressions} are not read");
            return;
        }
        if (c == '\'' || c == '"') {
            Fail(reader, line, column, "quoted expressions are not read");
            return;
        }
        if (c == '=') {
            AddToken(reader, i, 1, line, column);
            ++i;
            continue;
        }
        uint32_t j = i;
        while (j < end && !IsSeparator(deck[j]) && deck[j] != '=' && deck[j] != ';' && deck[j] != '{' &&
               deck[j] != '}' && deck[j] != '\'' && deck[j] != '"') {
            ++j;
        }
        if (!AddToken(reader, i, j - i, line, column)) return;
        i = j;
    }
}

bool FirstWordIs(std::string_view text, std::string_view word) {
    std::size_t j = 0;
    while (j < text.size() && !IsSeparator(text[j])) ++j;
    return SameWord(text.substr(0, j), word);
}

// One physical line (without its line end), the first (the title) excepted.
void ScanLine(Reader& reader, LineScan& scan, uint32_t start, uint32_t end) {
    const std::string_view deck = reader.deck;
    uint32_t i = start;
    while (i < end && (deck[i] == ' ' || deck[i] == '\t' || deck[i] == '\r' || deck[i] == '\f')) ++i;
    if (i == end || deck[i] == '*') return;
    const std::string_view text = deck.substr(i, end - i);
    if (scan.inControl) {
        if (FirstWordIs(text, ".endc")) scan.inControl = false;
        return;
    }
    if (deck[i] == '+') {
        if (!scan.hasLogical) {
            Fail(reader, scan.line, static_cast<int32_t>(i - start + 1), "a continuation line with no line before it");
            return;
        }
        TokenizeLine(reader, start, i + 1, end, scan.line);
        return;
    }
    if (FirstWordIs(text, ".end")) {
        scan.ended = true;
        return;
    }
    if (FirstWordIs(text, ".control")) {
        scan.inControl = true;
        return;
    }
    SpiceWork& work = reader.work;
    if (work.lineCount >= SPICE_MAX_LOGICAL_LINES) {
        Fail(reader, scan.line, 1, "the deck has more lines than qz reads");
        return;
    }
    SpiceLogicalLine& logical = work.lines[static_cast<std::size_t>(work.lineCount++)];
    logical.firstToken = work.tokenCount;
    logical.tokenCount = 0;
    scan.hasLogical = true;
    TokenizeLine(reader, start, i, end, scan.line);
    if (!reader.report.failed && logical.tokenCount == 0) {
        --work.lineCount;  // a line of a comment only
        scan.hasLogical = work.lineCount > 0;
    }
}

bool CheckTextByte(Reader& reader, char c, int32_t line, int32_t column) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 && c != '\t' && c != '\r' && c != '\n' && c != '\f') {
        Fail(reader, line, column, "a control character: this is no SPICE deck");
        return false;
    }
    return true;
}

void SetTitle(Reader& reader, uint32_t end) {
    std::string_view title = reader.deck.substr(0, end);
    while (!title.empty() && (title.back() == '\r' || title.back() == ' ' || title.back() == '\t')) {
        title.remove_suffix(1);
    }
    AssignText(reader.circuit.title, title);
}

void Tokenize(Reader& reader) {
    const std::string_view deck = reader.deck;
    LineScan scan;
    uint32_t start = 0;
    const auto size = static_cast<uint32_t>(deck.size());
    while (start < size && !scan.ended && !reader.report.failed) {
        ++scan.line;
        uint32_t end = start;
        while (end < size && deck[end] != '\n') {
            if (!CheckTextByte(reader, deck[end], scan.line, static_cast<int32_t>(end - start + 1))) return;
            ++end;
        }
        if (scan.line == 1) {
            SetTitle(reader, end);
        } else {
            ScanLine(reader, scan, start, end);
        }
        start = end + 1;
    }
}

// ---- Values ----------------------------------------------------------------

std::size_t DigitRun(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i;
}

bool SuffixAt(std::string_view rest, double& multiplier, std::size_t& length) {
    length = 1;
    if (rest.size() >= 3 && SameWord(rest.substr(0, 3), "meg")) {
        multiplier = 1E6;
        length = 3;
        return true;
    }
    if (rest.size() >= 3 && SameWord(rest.substr(0, 3), "mil")) {
        multiplier = MIL;
        length = 3;
        return true;
    }
    if (rest.empty()) return false;
    switch (Lower(rest[0])) {
        case 'f': multiplier = 1E-15; return true;
        case 'p': multiplier = 1E-12; return true;
        case 'n': multiplier = 1E-9; return true;
        case 'u': multiplier = 1E-6; return true;
        case 'm': multiplier = 1E-3; return true;
        case 'k': multiplier = 1E3; return true;
        case 'g': multiplier = 1E9; return true;
        case 't': multiplier = 1E12; return true;
        default: return false;
    }
}

// The length of the number at the front: sign, digits, point, digits, and an
// exponent only when digits follow the E.
std::size_t NumberEnd(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t integerEnd = DigitRun(text, i);
    std::size_t digits = integerEnd - i;
    i = integerEnd;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionEnd = DigitRun(text, i + 1);
        digits += fractionEnd - i - 1;
        i = fractionEnd;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponentEnd = DigitRun(text, j);
        if (exponentEnd > j) i = exponentEnd;
    }
    return i;
}

}  // namespace

bool ReadSpiceValue(std::string_view text, double& value, bool& odd) {
    odd = false;
    const std::size_t end = NumberEnd(text);
    if (end == 0) return false;
    const std::string_view rest = text.substr(end);
    double multiplier = 1;
    std::size_t suffixLength = 0;
    if (SuffixAt(rest, multiplier, suffixLength)) {
        if (rest[0] == 'M' && suffixLength == 1) odd = true;
    } else {
        suffixLength = 0;
    }
    for (const char c : rest.substr(suffixLength)) {
        if ((c >= '0' && c <= '9') || c == '.') odd = true;
    }
    // A power-of-ten suffix joins the exponent, so that 10u reads exactly
    // as 10E-6 does; mil multiplies.
    std::string_view number = text.substr(0, end);
    if (number[0] == '+') number.remove_prefix(1);
    std::size_t mantissaEnd = number.find_first_of("eE");
    long exponent = 0;
    if (mantissaEnd != std::string_view::npos) {
        std::string_view digits = number.substr(mantissaEnd + 1);
        if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
        if (digits.size() > 6) digits = digits.substr(0, digits[0] == '-' ? 7 : 6);  // beyond any double either way
        std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    } else {
        mantissaEnd = number.size();
    }
    const bool powerOfTen = suffixLength > 0 && multiplier != MIL;
    if (powerOfTen) exponent += std::lround(std::log10(multiplier));
    std::array<char, 400> buffer{};
    if (mantissaEnd > buffer.size() - 16) return false;  // no deck writes so many digits
    const std::size_t mantissaLength = mantissaEnd;
    std::copy_n(number.data(), mantissaLength, buffer.data());
    const int written = std::snprintf(buffer.data() + mantissaLength, 16, "e%ld", exponent);
    const char* last = buffer.data() + mantissaLength + written;
    double parsed = 0;
    const auto [stop, error] = std::from_chars(buffer.data(), last, parsed);
    if (error == std::errc::result_out_of_range) {
        // Beyond a double either way: 0 or infinity, which the range checks refuse.
        parsed = exponent < 0 ? 0.0 : HUGE_VAL;
    } else if (error != std::errc() || stop != last) {
        return false;
    }
    value = (suffixLength > 0 && !powerOfTen) ? parsed * multiplier : parsed;
    return true;
}

namespace {

bool TokenValue(Reader& reader, int32_t token, double& value) {
    bool odd = false;
    const std::string_view text = TokenText(reader, token);
    if (!ReadSpiceValue(text, value, odd)) {
        FailWith(reader, token, "not a value: ", "");
        return false;
    }
    if (odd) {
        SpiceText after;
        std::array<char, 32> digits{};
        std::snprintf(digits.data(), digits.size(), "%.6g", value);
        AssignText(after, " reads ");
        AppendText(after, digits.data());
        AppendText(after, " as ngspice reads it (a suffix ends the number; M is milli, Meg mega)");
        Warn(reader, token, "warning: ", TextView(after));
    }
    return true;
}

// A value a circuit line can hold: magnitude 1E-18 to 1E18.
bool CircuitValue(Reader& reader, int32_t token, double& value) {
    if (!TokenValue(reader, token, value)) return false;
    if (!(std::abs(value) >= MIN_VALUE && std::abs(value) <= MAX_VALUE)) {
        FailWith(reader, token, "", ": qz takes values of 1E-18 to 1E18 (either sign), not 0");
        return false;
    }
    return true;
}

// ---- Pass 2: subcircuit definitions ----------------------------------------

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

// ---- Pass 3: elements and node names -----------------------------------------

// Where the names of one body are looked up: an instance's ports stand for
// the caller's nodes, its other nodes are named path.name.
struct Scope {
    int32_t definition = -1;  // logical line of the .subckt; -1 for the main circuit
    std::array<int16_t, SPICE_MAX_TOKENS / 64> ports{};
    int32_t portCount = 0;
    int32_t pathOffset = 0;
    int16_t pathLength = 0;
    int32_t depth = 0;
};

bool IsGroundName(std::string_view name) { return name == "0" || SameWord(name, "gnd"); }

std::string_view PoolText(const SpiceWork& work, int32_t offset, int32_t length) {
    return std::string_view(work.pool.data() + offset, static_cast<std::size_t>(length));
}

// Appends a lower-case copy of text to the pool; false when it is full.
bool PoolAppend(SpiceWork& work, std::string_view text) {
    if (work.poolUsed + static_cast<int32_t>(text.size()) > SPICE_NAME_POOL) return false;
    for (const char c : text) work.pool[static_cast<std::size_t>(work.poolUsed++)] = Lower(c);
    return true;
}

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
    if (IsGroundName(text)) return 0;
    if (scope.definition >= 0) {
        for (int32_t p = 0; p < scope.portCount; ++p) {
            if (SameWord(LineWord(reader, scope.definition, p + 2), text)) {
                return scope.ports[static_cast<std::size_t>(p)];
            }
        }
    }
    const int32_t mark = work.poolUsed;
    bool room = true;
    if (scope.pathLength > 0) {
        room = PoolAppend(work, PoolText(work, scope.pathOffset, scope.pathLength)) && PoolAppend(work, ".");
    }
    room = room && PoolAppend(work, text);
    if (!room || work.poolUsed - mark > MAX_LINE_LENGTH) {
        work.poolUsed = mark;
        FailWith(reader, token, "node ", ": the names are longer than qz keeps");
        return -1;
    }
    const std::string_view name = PoolText(work, mark, work.poolUsed - mark);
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

SpiceElement* NewElement(Reader& reader, const Scope& scope, int32_t line, char kind) {
    SpiceWork& work = reader.work;
    if (work.elementCount >= SPICE_MAX_ELEMENTS) {
        FailAt(reader, LineToken(reader, line, 0), "more elements than qz reads");
        return nullptr;
    }
    SpiceElement& element = work.elements[static_cast<std::size_t>(work.elementCount++)];
    element = SpiceElement{};
    element.kind = kind;
    element.nameToken = LineToken(reader, line, 0);
    element.pathOffset = scope.pathOffset;
    element.pathLength = scope.pathLength;
    return &element;
}

bool ReadNodes(Reader& reader, const Scope& scope, int32_t line, int32_t count, SpiceElement& element) {
    for (int32_t k = 0; k < count; ++k) {
        const int16_t node = NodeOf(reader, scope, LineToken(reader, line, k + 1));
        if (node < 0) return false;
        element.nodes[static_cast<std::size_t>(k)] = node;
    }
    return true;
}

// The token after the last one read, or the line's last token for a
// missing field.
void FailFieldCount(Reader& reader, int32_t line, int32_t wanted, std::string_view form) {
    const int32_t count = LineTokens(reader, line);
    SpiceText text;
    AssignText(text, count < wanted ? "missing fields: " : "more fields than qz reads: ");
    AppendText(text, form);
    FailAt(reader, LineToken(reader, line, count < wanted ? count - 1 : wanted), TextView(text));
}

void ReadTwoTerminal(Reader& reader, const Scope& scope, int32_t line, char kind) {
    int32_t count = LineTokens(reader, line);
    // An initial condition matters to no AC analysis.
    if ((kind == 'l' || kind == 'c') && count == 7 && SameWord(LineWord(reader, line, 4), "ic") &&
        LineWord(reader, line, 5) == "=") {
        count = 4;
    }
    if (count != 4) {
        FailFieldCount(reader, line, 4, "NAME NODE NODE VALUE");
        return;
    }
    SpiceElement* element = NewElement(reader, scope, line, kind);
    if (element == nullptr || !ReadNodes(reader, scope, line, 2, *element)) return;
    CircuitValue(reader, LineToken(reader, line, 3), element->value);
}

void ReadControlledSource(Reader& reader, const Scope& scope, int32_t line, char kind) {
    const int32_t count = LineTokens(reader, line);
    if (count >= 4) {
        const std::string_view word = LineWord(reader, line, 3);
        for (const std::string_view form : {"poly", "value", "table", "laplace", "vol", "cur", "freq"}) {
            if (SameWord(word, form)) {
                FailWith(reader, LineToken(reader, line, 3), "", " sources are not read: only a gain");
                return;
            }
        }
    }
    if (count != 6) {
        FailFieldCount(reader, line, 6, "NAME N+ N- NC+ NC- GAIN");
        return;
    }
    SpiceElement* element = NewElement(reader, scope, line, kind);
    if (element == nullptr || !ReadNodes(reader, scope, line, 4, *element)) return;
    const int32_t gainToken = LineToken(reader, line, 5);
    if (!TokenValue(reader, gainToken, element->value)) return;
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

struct LineParameters {
    double z0 = 0, td = 0, f = 0, nl = DEFAULT_NL;
    bool hasZ0 = false, hasTd = false, hasF = false;
};

bool ReadLineParameter(Reader& reader, int32_t keyToken, int32_t valueToken, LineParameters& p) {
    const std::string_view key = TokenText(reader, keyToken);
    double value = 0;
    if (!TokenValue(reader, valueToken, value)) return false;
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

void ReadLine(Reader& reader, const Scope& scope, int32_t line) {
    const int32_t count = LineTokens(reader, line);
    if (count < 6) {
        FailFieldCount(reader, line, 6, "NAME N1 N2 N3 N4 Z0=Z TD=T");
        return;
    }
    SpiceElement* element = NewElement(reader, scope, line, 't');
    if (element == nullptr || !ReadNodes(reader, scope, line, 4, *element)) return;
    LineParameters p;
    int32_t k = 5;
    while (k < count) {
        const int32_t key = LineToken(reader, line, k);
        int32_t valueAt = k + 1;
        if (valueAt < count && LineWord(reader, line, valueAt) == "=") ++valueAt;
        if (valueAt >= count) {
            FailWith(reader, key, "", " needs a value");
            return;
        }
        if (!ReadLineParameter(reader, key, LineToken(reader, line, valueAt), p)) return;
        k = valueAt + 1;
    }
    if (!p.hasZ0 || (!p.hasTd && !p.hasF)) {
        FailAt(reader, element->nameToken, "a transmission line needs Z0= and TD= (or F= with NL=)");
        return;
    }
    const double delay = p.hasTd ? p.td : p.nl / p.f;
    const double length = delay * LIGHT_SPEED;
    if (!(delay > 0) || !(length >= MIN_VALUE && length <= MAX_VALUE) ||
        !(std::abs(p.z0) >= MIN_VALUE && std::abs(p.z0) <= MAX_VALUE)) {
        FailAt(reader, element->nameToken, "the line's delay or impedance is out of qz's range");
        return;
    }
    element->value = delay;
    element->second = p.z0;
}

bool IsTransientFunction(std::string_view word) {
    for (const std::string_view name : {"sin", "pulse", "exp", "pwl", "sffm", "am", "trnoise", "trrandom"}) {
        if (SameWord(word, name)) return true;
    }
    return false;
}

bool IsNumber(std::string_view word) {
    double value = 0;
    bool odd = false;
    return ReadSpiceValue(word, value, odd);
}

// Vname N+ N- [[DC] value] [AC [magnitude [phase]]] [a transient function].
void ReadSource(Reader& reader, const Scope& scope, int32_t line, char kind) {
    const int32_t count = LineTokens(reader, line);
    if (count < 3) {
        FailFieldCount(reader, line, 3, "NAME N+ N- [DC V] [AC M]");
        return;
    }
    SpiceElement* element = NewElement(reader, scope, line, kind);
    if (element == nullptr || !ReadNodes(reader, scope, line, 2, *element)) return;
    bool hasValue = false, transient = false;
    int32_t k = 3;
    while (k < count) {
        const int32_t token = LineToken(reader, line, k);
        const std::string_view word = TokenText(reader, token);
        double value = 0;
        if (SameWord(word, "dc") || (!hasValue && IsNumber(word))) {
            if (SameWord(word, "dc")) ++k;
            if (k >= count || !TokenValue(reader, LineToken(reader, line, k), value)) {
                if (!reader.report.failed) FailAt(reader, token, "DC needs a value");
                return;
            }
            hasValue = true;
            ++k;
        } else if (SameWord(word, "ac")) {
            element->ac = true;
            hasValue = true;
            ++k;
            for (int32_t n = 0; n < 2 && k < count && IsNumber(LineWord(reader, line, k)); ++n) ++k;
        } else if (IsTransientFunction(word)) {
            transient = true;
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

void ReadAc(Reader& reader, int32_t line) {
    SpiceWork& work = reader.work;
    if (work.acToken >= 0) {
        FailAt(reader, LineToken(reader, line, 0), "a second .ac line");
        return;
    }
    work.acToken = LineToken(reader, line, 0);
    if (LineTokens(reader, line) != 5) {
        FailFieldCount(reader, line, 5, ".ac dec|oct|lin N F1 F2");
        return;
    }
    const std::string_view kindWord = LineWord(reader, line, 1);
    SpiceSweepKind kind = SpiceSweepKind::None;
    if (SameWord(kindWord, "dec")) kind = SpiceSweepKind::Decade;
    if (SameWord(kindWord, "oct")) kind = SpiceSweepKind::Octave;
    if (SameWord(kindWord, "lin")) kind = SpiceSweepKind::Linear;
    if (kind == SpiceSweepKind::None) {
        FailWith(reader, LineToken(reader, line, 1), "", ": the sweep is dec, oct or lin");
        return;
    }
    if (!TokenValue(reader, LineToken(reader, line, 2), work.acPoints) ||
        !TokenValue(reader, LineToken(reader, line, 3), work.acStart) ||
        !TokenValue(reader, LineToken(reader, line, 4), work.acStop)) {
        return;
    }
    work.acKind = kind;
}

// The sweep of the .ac line, once the whole deck is read: .options may
// follow it.
void SettleSweep(Reader& reader) {
    const SpiceWork& work = reader.work;
    const double n = work.acPoints;
    if (!(n >= 1 && n <= 1E6) || n != std::floor(n)) {
        FailWith(reader, work.acToken + 2, "", ": the number of points is a whole number");
        return;
    }
    SpiceSweep& sweep = reader.circuit.sweep;
    if (!SpiceSweepOf(work.acKind, static_cast<int32_t>(n), work.acStart, work.acStop, sweep, work.relativeTolerance)) {
        FailAt(reader, work.acToken + 3, "the sweep needs 0 < F1 <= F2");
        return;
    }
    if (sweep.pointCount < MIN_POINTS || sweep.pointCount > MAX_POINTS) {
        SpiceText text;
        std::array<char, 24> digits{};
        std::snprintf(digits.data(), digits.size(), "%d", sweep.pointCount);
        AssignText(text, "the sweep has ");
        AppendText(text, digits.data());
        AppendText(text, " points; qz sweeps 3 to 541");
        FailAt(reader, work.acToken + 2, TextView(text));
        return;
    }
    if (sweep.startFrequency < MIN_FREQUENCY || sweep.stopFrequency > MAX_FREQUENCY) {
        FailAt(reader, work.acToken + 3, "the sweep must lie within 1mHz to 1THz");
    }
}

// .options reltol=X: ngspice's tolerance, which its octave sweep uses.
void ReadOptions(Reader& reader, int32_t line) {
    for (int32_t k = 1; k + 2 < LineTokens(reader, line); ++k) {
        if (!SameWord(LineWord(reader, line, k), "reltol") || LineWord(reader, line, k + 1) != "=") continue;
        double value = 0;
        if (!TokenValue(reader, LineToken(reader, line, k + 2), value)) return;
        if (!(value > 0 && value < 1)) {
            FailAt(reader, LineToken(reader, line, k + 2), "reltol must lie between 0 and 1");
            return;
        }
        reader.work.relativeTolerance = value;
    }
}

// .print ac / .plot ac: the first voltage of one node names the output.
void ReadPrint(Reader& reader, int32_t line) {
    SpiceWork& work = reader.work;
    if (LineTokens(reader, line) < 2 || !SameWord(LineWord(reader, line, 1), "ac") || work.printToken >= 0) return;
    for (int32_t k = 2; k + 1 < LineTokens(reader, line); ++k) {
        const std::string_view word = LineWord(reader, line, k);
        const bool voltage = SameWord(word, "v") || SameWord(word, "vm") || SameWord(word, "vdb") ||
                             SameWord(word, "vp") || SameWord(word, "vr") || SameWord(word, "vi");
        if (!voltage) continue;
        // The parentheses are separators: v(a,b) is "v" "a" "b"; a comma
        // after the node tells a second node.
        const int32_t node = LineToken(reader, line, k + 1);
        const SpiceToken& name = work.tokens[static_cast<std::size_t>(node)];
        std::size_t after = name.offset + name.length;
        while (after < reader.deck.size() && (reader.deck[after] == ' ' || reader.deck[after] == '\t')) ++after;
        if (after < reader.deck.size() && reader.deck[after] == ',') {
            FailAt(reader, node, "a voltage between two nodes: qz measures against ground (name one with --out)");
            return;
        }
        work.printToken = node;
        return;
    }
}

bool IsIgnoredCommand(std::string_view word) {
    for (const std::string_view name :
         {".tran", ".dc",      ".op",      ".noise", ".tf",     ".sens",    ".pz",   ".disto",
          ".four", ".meas",    ".measure", ".save",  ".option", ".options", ".opt",  ".temp",
          ".ic",   ".nodeset", ".width",   ".model", ".probe",  ".print",   ".plot", ".title"}) {
        if (SameWord(word, name)) return true;
    }
    return false;
}

void ReadCommand(Reader& reader, int32_t line) {
    const std::string_view word = LineWord(reader, line, 0);
    if (SameWord(word, ".ac")) {
        ReadAc(reader, line);
    } else if (SameWord(word, ".print") || SameWord(word, ".plot")) {
        ReadPrint(reader, line);
    } else if (SameWord(word, ".options") || SameWord(word, ".option") || SameWord(word, ".opt")) {
        ReadOptions(reader, line);
    } else if (!IsIgnoredCommand(word)) {
        FailWith(reader, LineToken(reader, line, 0), "", " is not read (.param, .include, .lib and the like)");
    }
}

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

void ExpandBody(Reader& reader, const Scope& scope, int32_t first, int32_t end);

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
        case 't': ReadLine(reader, scope, line); break;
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

// ---- Pass 4: V sources join nodes; input and output --------------------------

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
        if (element.kind == 'i' && element.ac) {
            FailAt(reader, element.nameToken, "an AC current source: qz's input is the AC voltage source");
        } else if (element.kind == 'v' && element.ac) {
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

struct Numbering {
    std::array<int16_t, SPICE_MAX_NAMES> number{};  // by group root; 0 ground, -1 not yet numbered
    std::array<int32_t, SPICE_MAX_NAMES> uses{};    // by group root: element terminals on it
    int16_t input = 0;                              // group roots
    int16_t output = 0;
    int16_t count = 0;
};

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

// ---- Pass 5: circuit lines ---------------------------------------------------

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

PortState StateOf(const Numbering& numbering, int16_t centre, int16_t shield) {
    if (centre == shield) return PortState::Shorted;
    const bool kept = centre == 0 || centre == numbering.input || centre == numbering.output;
    if (!kept && numbering.uses[static_cast<std::size_t>(centre)] == 1) return PortState::Open;
    return PortState::Joined;
}

// One component as its circuit lines will say it.
struct Component {
    char letter = 0;                 // R L C V I T O S
    std::array<int16_t, 4> nodes{};  // group roots: first line's two, second line's two
    double value = 0;
    double second = 0;
    bool twoLines = false;
    char secondLetter = 0;
    int32_t element = 0;
};

// A line stays a line with both ends joined to the circuit; with one end
// open or shorted it is a stub at the other; with neither it does nothing.
bool LineComponent(const Numbering& numbering, const SpiceElement& element, Component& c) {
    const auto& n = element.nodes;
    const PortState near = StateOf(numbering, n[0], n[1]);
    const PortState far = StateOf(numbering, n[2], n[3]);
    c.twoLines = true;
    c.value = element.value * LIGHT_SPEED;
    c.second = element.second;
    if (near == PortState::Joined && far == PortState::Joined) {
        c.letter = 'T';
        c.nodes = n;
    } else if (near == PortState::Joined || far == PortState::Joined) {
        const bool atNear = near == PortState::Joined;
        const PortState end = atNear ? far : near;
        c.letter = end == PortState::Open ? 'O' : 'S';
        const int16_t centre = atNear ? n[0] : n[2];
        const int16_t shield = atNear ? n[1] : n[3];
        c.nodes = {centre, shield, shield, shield};
    } else {
        return false;  // neither end joins the circuit: the line does nothing
    }
    c.secondLetter = c.letter;
    return true;
}

bool ToComponent(const Reader& reader, const Numbering& numbering, int32_t e, Component& c) {
    const SpiceElement& element = reader.work.elements[static_cast<std::size_t>(e)];
    c = Component{};
    c.element = e;
    const auto& n = element.nodes;
    switch (element.kind) {
        case 'r':
        case 'l':
        case 'c':
            c.letter = static_cast<char>(element.kind - 'a' + 'A');
            c.nodes = {n[0], n[1], 0, 0};
            c.value = element.value;
            return true;
        case 'e':
            if (element.value == 0) {  // a gain of 0 holds its output at 0 V: a short
                c.letter = 'R';
                c.nodes = {n[0], n[1], 0, 0};
                c.value = SPICE_VCVS_RESISTANCE;
                return true;
            }
            c.letter = 'V';
            c.twoLines = true;
            c.secondLetter = 'R';
            c.nodes = {n[2], n[3], n[0], n[1]};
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
            c.value = element.value;
            c.second = SPICE_VCCS_RESISTANCE;
            return true;
        case 't': return LineComponent(numbering, element, c);
        default: return false;
    }
}

// The nodes a component's lines mark used (a stub's second line none).
int32_t MarkedNodeCount(const Component& c) {
    if (!c.twoLines) return 2;
    return (c.letter == 'O' || c.letter == 'S') ? 2 : 4;
}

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
                FailAt(reader, work.elements[static_cast<std::size_t>(e)].nameToken,
                       "more than 32 nodes besides ground");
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
        Fail(reader, 1, 1, "no element joins ground (0) but the AC source");
        return false;
    }
    if (!outputUsed) {
        if (work.printToken >= 0) {
            FailAt(reader, work.printToken, "the output node joins nothing qz keeps");
        } else {
            Fail(reader, 1, 1, "the output node joins nothing qz keeps");
        }
        return false;
    }
    if (outputApart) numbering.number[static_cast<std::size_t>(numbering.output)] = ++numbering.count;
    return true;
}

// ---- Pass 6: the circuit text -------------------------------------------------

template <std::size_t CAPACITY>
void AppendNumber(FixedText<CAPACITY>& line, double value) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error == std::errc()) AppendText(line, std::string_view(buffer.data(), end));
}

template <std::size_t CAPACITY>
void AppendInteger(FixedText<CAPACITY>& line, int value) {
    std::array<char, 16> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error == std::errc()) AppendText(line, std::string_view(buffer.data(), end));
}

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

// The type field: the circuit's letter, the SPICE letter when it differs, the
// rest of the SPICE name, and the instance path; at most 40 characters.
void AppendTypeField(const Reader& reader, CircuitLine& line, const Component& c) {
    constexpr std::size_t MAX_TYPE_FIELD = 40;
    const SpiceElement& element = reader.work.elements[static_cast<std::size_t>(c.element)];
    const std::string_view name = TokenText(reader, element.nameToken);
    FixedText<MAX_TYPE_FIELD> field;
    const char letter = static_cast<char>(Lower(name[0]) - 'a' + 'A');
    const char own[2] = {c.letter, letter};
    AppendText(field, std::string_view(own, c.letter == letter ? 1 : 2));
    AppendText(field, name.substr(1));
    if (element.pathLength > 0) {
        AppendText(field, ".");
        AppendText(field, PoolText(reader.work, element.pathOffset, element.pathLength));
    }
    AppendText(line, TextView(field));
}

bool WriteComponent(Reader& reader, const Numbering& numbering, const Component& c) {
    const SpiceElement& element = reader.work.elements[static_cast<std::size_t>(c.element)];
    const SpiceToken& at = reader.work.tokens[static_cast<std::size_t>(element.nameToken)];
    const auto number = [&](int16_t node) { return numbering.number[static_cast<std::size_t>(node)]; };
    for (int32_t part = 0; part < (c.twoLines ? 2 : 1); ++part) {
        CircuitLine line;
        Component shown = c;
        shown.letter = part == 0 ? c.letter : c.secondLetter;
        AppendTypeField(reader, line, shown);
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

template <std::size_t CAPACITY>
void AppendSweepOptions(FixedText<CAPACITY>& line, const SpiceSweep& sweep) {
    AppendText(line, " --start ");
    AppendNumber(line, sweep.startFrequency);
    AppendText(line, " --stop ");
    AppendNumber(line, sweep.stopFrequency);
    AppendText(line, " --points ");
    AppendInteger(line, sweep.pointCount);
    if (sweep.linearAxis) AppendText(line, " --linear");
}

// "' DECK: title", the node names against their numbers, and the sweep.
bool WriteHeader(Reader& reader, std::string_view deckName) {
    SpiceCircuit& circuit = reader.circuit;
    CircuitLine line;
    AssignText(line, "' ");
    AppendText(line, deckName);
    AppendText(line, ": ");
    AppendText(line, TextView(circuit.title));
    if (!AddCircuitLine(reader, line, 0, 0)) return false;
    AssignText(line, "' nodes:");
    for (int16_t k = 1; k <= circuit.nodeCount; ++k) {
        CircuitLine entry;
        AssignText(entry, " ");
        AppendInteger(entry, k);
        AppendText(entry, "=");
        AppendText(entry, TextView(circuit.nodeNames[static_cast<std::size_t>(k)]));
        if (line.length + entry.length > MAX_LINE_LENGTH && line.length > 8) {
            if (!AddCircuitLine(reader, line, 0, 0)) return false;
            AssignText(line, "'       ");
        }
        AppendText(line, TextView(entry));
    }
    if (!AddCircuitLine(reader, line, 0, 0)) return false;
    // The sweep as batch options, wrapped before an option where a line is full.
    FixedText<2 * MAX_LINE_LENGTH> options;
    AppendSweepOptions(options, circuit.sweep);
    if (circuit.outputNode != circuit.nodeCount) {
        AppendText(options, " --out ");
        AppendInteger(options, circuit.outputNode);
    }
    std::string_view rest = TextView(options);
    AssignText(line, "' sweep:");
    while (!rest.empty()) {
        std::size_t next = rest.find(" --", 1);
        next = next == std::string_view::npos ? rest.size() : next;
        const std::string_view option = rest.substr(0, next);
        if (line.length + static_cast<int16_t>(option.size()) > MAX_LINE_LENGTH && line.length > 8) {
            if (!AddCircuitLine(reader, line, 0, 0)) return false;
            AssignText(line, "'       ");
        }
        AppendText(line, option);
        rest.remove_prefix(next);
    }
    if (!AddCircuitLine(reader, line, 0, 0)) return false;
    circuit.headerLines = circuit.text.lineCount;
    return true;
}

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

void DefaultSweep(SpiceSweep& sweep) {
    AnalysisParameters defaults;
    InitAnalysisParameters(defaults);
    sweep = SpiceSweep{};
    sweep.pointCount = defaults.pointCount;
    sweep.startFrequency = defaults.startFrequency;
    sweep.stopFrequency = defaults.stopFrequency;
    sweep.linearAxis = defaults.linearAxis;
}

void Build(Reader& reader, std::string_view deckName, std::string_view outputName) {
    SpiceWork& work = reader.work;
    Tokenize(reader);
    if (!reader.report.failed) FindDefinitions(reader);
    if (!reader.report.failed) ExpandBody(reader, Scope{}, 0, work.lineCount);
    if (reader.report.failed) return;
    if (work.acToken >= 0) {
        SettleSweep(reader);
        if (reader.report.failed) return;
    } else {
        DefaultSweep(reader.circuit.sweep);
        Fail(reader, 1, 1, "warning: no .ac line: qz's default sweep, 1 Hz to 1 GHz in 91 points");
        // Not a fault: the remark moves to the warnings.
        reader.report.failed = false;
        if (reader.report.warningCount < SPICE_MAX_WARNINGS) {
            reader.report.warnings[static_cast<std::size_t>(reader.report.warningCount++)] = reader.report.error;
        }
        reader.report.error = SpiceMessage{};
    }
    JoinSources(reader);
    if (reader.report.failed) return;
    // The names took part in the joins; a name's group is its root from now on.
    Numbering numbering;
    if (!SettleInput(reader, numbering) || !SettleOutput(reader, outputName, numbering)) return;
    CountUses(reader, numbering);
    if (!NumberNodes(reader, numbering)) return;
    NameNodes(reader, numbering);
    if (!WriteHeader(reader, deckName)) return;
    for (int32_t e = 0; e < work.elementCount; ++e) {
        Component c;
        if (ToComponent(reader, numbering, e, c) && !WriteComponent(reader, numbering, c)) return;
    }
}

}  // namespace

bool SpiceSweepOf(SpiceSweepKind kind, int32_t n, double f1, double f2, SpiceSweep& sweep, double relativeTolerance) {
    sweep = SpiceSweep{};
    sweep.kind = kind;
    sweep.perInterval = n;
    sweep.deckStart = f1;
    sweep.deckStop = f2;
    if (n < 1 || !(f1 > 0) || !(f2 >= f1) || !std::isfinite(f2)) return false;
    sweep.startFrequency = f1;
    sweep.stopFrequency = f2;
    switch (kind) {
        case SpiceSweepKind::Linear:
            sweep.linearAxis = true;
            sweep.pointCount = n;
            return true;
        case SpiceSweepKind::Decade: {
            // floor(decades x N) steps, the ratio fitted so that the last lands on f2.
            const double steps = std::floor(std::log10(f2 / f1) * n);
            sweep.pointCount = steps > 1E6 ? 1000001 : static_cast<int32_t>(steps) + 1;
            return true;
        }
        case SpiceSweepKind::Octave: {
            // Steps of 2^(1/N) while the frequency stays within the tolerance of f2.
            const double ratio = std::exp(std::log(2.0) / n);
            const double last = f2 + ratio * f2 * relativeTolerance;
            double f = f1;
            double previous = f1;
            int32_t count = 0;
            while (f <= last && count <= 1000000) {
                previous = f;
                ++count;
                f *= ratio;
            }
            sweep.pointCount = count;
            sweep.stopFrequency = previous;
            return true;
        }
        case SpiceSweepKind::None: return false;
    }
    return false;
}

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
    work.acToken = -1;
    work.acKind = SpiceSweepKind::None;
    work.relativeTolerance = SPICE_RELATIVE_TOLERANCE;
    Reader reader{deck, work, circuit, report};
    if (deck.size() > static_cast<std::size_t>(SPICE_MAX_DECK_BYTES)) {
        Fail(reader, 1, 1, "the deck is larger than the 1 MiB qz reads");
        return;
    }
    Build(reader, deckName, outputName);
}
