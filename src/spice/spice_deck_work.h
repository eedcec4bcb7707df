// What the passes of the deck reader share (an internal header of spice/,
// not for use outside it): the reader's state, the scope of a body being
// expanded, the node numbering and the components made of the elements, and
// the functions one pass's file offers the others.  The passes themselves
// are described in spice_deck.cpp.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "spice/spice_deck.h"

namespace spice_deck_work {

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

// Where the names of one body are looked up: an instance's ports stand for
// the caller's nodes, its other nodes are named path.name.
// The parameters it sees are those of its frame.  In a subcircuit that
// some X line gives an m= (or that an X line inside such a subcircuit
// calls), ngspice 39 puts the instance's m in place of every element's own:
// multiplier is then the instance's m (its X line's, 1 when it gives none,
// the caller's when the caller is such an instance too).
struct Scope {
    int32_t definition = -1;  // logical line of the .subckt; -1 for the main circuit
    std::array<int16_t, SPICE_MAX_TOKENS / 64> ports{};
    int32_t portCount = 0;
    int32_t pathOffset = 0;
    int16_t pathLength = 0;
    int32_t depth = 0;
    int16_t frame = 0;
    bool multiplied = false;
    double multiplier = 1;
    int32_t instanceToken = -1;  // the name of the X line of the main circuit being expanded
};

struct Numbering {
    std::array<int16_t, SPICE_MAX_NAMES> number{};  // by group root; 0 ground, -1 not yet numbered
    std::array<int32_t, SPICE_MAX_NAMES> uses{};    // by group root: element terminals on it
    int16_t input = 0;                              // group roots
    int16_t output = 0;
    int16_t count = 0;
};

// One component as its circuit lines will say it.
struct Component {
    char letter = 0;                  // R L C V I T O S
    std::array<int16_t, 4> nodes{};   // group roots: first line's two, second line's two
    std::array<int32_t, 4> tokens{};  // where each was named
    double value = 0;
    double second = 0;
    bool twoLines = false;
    char secondLetter = 0;
    int32_t element = 0;
};

constexpr std::size_t MAX_TYPE_FIELD = 40;  // a circuit line's type field, of a deck's element
using TypeFieldText = FixedText<MAX_TYPE_FIELD>;

// Appends what fits of text, cut before a character of UTF-8, never within
// one (whose continuation bytes are three at the most: bytes that are no
// UTF-8 are cut where the room ends).
template <std::size_t CAPACITY>
void AppendWhole(FixedText<CAPACITY>& line, std::string_view text) {
    std::size_t room = CAPACITY - static_cast<std::size_t>(line.length);
    if (text.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && room - cut < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        const bool lead = (static_cast<unsigned char>(text[cut]) & 0xC0) == 0xC0;
        text = text.substr(0, lead ? cut : room);
    }
    AppendText(line, text);
}

// The shortest digits that read back as the same double.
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

// The common helpers and the passes put together (spice_deck.cpp).
char Lower(char c);
bool SameWord(std::string_view a, std::string_view b);
void Fail(Reader& reader, int32_t line, int32_t column, std::string_view text);
std::string_view TokenText(const Reader& reader, int32_t token);
void FailAt(Reader& reader, int32_t token, std::string_view text);
void FailWith(Reader& reader, int32_t token, std::string_view before, std::string_view after);
void Warn(Reader& reader, int32_t token, std::string_view before, std::string_view after);
void WarnAt(Reader& reader, int32_t line, int32_t column, std::string_view text);
bool IsExpressionToken(std::string_view text);  // {...} or '...'
// The column, in characters, of the byte at `offset` of a token's text.
int32_t ColumnInToken(const Reader& reader, int32_t token, std::size_t offset);

// Pass 1, tokens and logical lines (spice_deck_tokens.cpp).
void Tokenize(Reader& reader);

// Values (spice_deck_values.cpp): a number with its suffix, a parameter's
// name, or an expression in braces or quotes, in the scope's frame.
// ParameterValue also takes a bare expression (a .param line's).
// unit, when given, names what an f suffix makes femto in a warning.
bool TokenValue(Reader& reader, const Scope& scope, int32_t token, double& value, std::string_view unit = "");
bool CircuitValue(Reader& reader, const Scope& scope, int32_t token, double& value, std::string_view unit = "");
bool InCircuitRange(Reader& reader, int32_t token, double value);
bool LooksLikeValue(const Reader& reader, const Scope& scope, int32_t token);
bool IsIdentifier(std::string_view text);

// A number with its suffix as ngspice reads it: in a plain value whatever
// follows the suffix is ignored (4k7 reads 4k); in an expression only
// letters follow it, and "mil" is milli as numparam reads it.
struct NumberReading {
    double value = 0;
    std::size_t numberLength = 0;  // the digits, point and exponent
    std::size_t length = 0;        // with the suffix and the letters after it (an expression's)
    bool digitsAfterSuffix = false;
    bool upperM = false;     // 1M: milli
    bool femto = false;      // an f suffix
    bool operators = false;  // a plain value followed by * / ^ + - (: an expression without braces
};
bool ReadNumber(std::string_view text, bool inExpression, NumberReading& reading);
// The warnings of a number that reads otherwise than it looks, at line:column.
void WarnOddNumber(Reader& reader, int32_t line, int32_t column, std::string_view text, const NumberReading& reading,
                   std::string_view unit);

// Expressions (spice_deck_expression.cpp): the text of token, or its inner
// text when it is in braces or quotes, evaluated in frame.
bool EvaluateToken(Reader& reader, int16_t frame, int32_t token, double& value);

// Parameters and functions (spice_deck_parameters.cpp).  The token of
// "params:" or of the first NAME of NAME=VALUE pairs from token `from` of a
// line on, or the line's token count when there is none.
int32_t FindParameterStart(const Reader& reader, int32_t line, int32_t from);
void CollectDeckParameters(Reader& reader);
bool PushInstanceFrame(Reader& reader, const Scope& caller, int32_t xLine, int32_t xStart, int32_t definition,
                       int16_t& frame);
void PopFrame(Reader& reader, int16_t frame);
// The parameter named text (characters of the deck) seen from frame; -1 when none.
int32_t FindParameter(const Reader& reader, int16_t frame, std::string_view name);
bool ValueOfParameter(Reader& reader, int32_t parameter, int32_t line, int32_t column, double& value);
int32_t FindFunction(const Reader& reader, std::string_view name);

// Pass 2 and the instances of pass 3: subcircuit definitions, flattening (spice_deck_subckt.cpp).
bool IsWord(const Reader& reader, int32_t line, std::string_view word);
int32_t SkipDefinition(Reader& reader, int32_t line);
// The m= of a line's NAME=VALUE pairs from token `from` on: its value's token, or -1.
int32_t MultiplierToken(const Reader& reader, int32_t line, int32_t from);
int32_t LineToken(const Reader& reader, int32_t line, int32_t k);
int32_t LineTokens(const Reader& reader, int32_t line);
std::string_view LineWord(const Reader& reader, int32_t line, int32_t k);
void FindDefinitions(Reader& reader);
void ExpandBody(Reader& reader, const Scope& scope, int32_t first, int32_t end);

// Pass 3, elements and node names (spice_deck_elements.cpp).
bool IsGroundName(std::string_view name);
std::string_view PoolText(const SpiceWork& work, int32_t offset, int32_t length);
bool PoolAppend(SpiceWork& work, std::string_view text);
int16_t FindName(const SpiceWork& work, std::string_view name);
int16_t NodeOf(Reader& reader, const Scope& scope, int32_t token);
void FailFieldCount(Reader& reader, int32_t line, int32_t wanted, std::string_view form);
void ReadTwoTerminal(Reader& reader, const Scope& scope, int32_t line, char kind);
void ReadControlledSource(Reader& reader, const Scope& scope, int32_t line, char kind);
void ReadTline(Reader& reader, const Scope& scope, int32_t line);
void ReadSource(Reader& reader, const Scope& scope, int32_t line, char kind);
// Refuses two elements of one name in the body first..end-1 (nested definitions passed over).
bool CheckUniqueNames(Reader& reader, int32_t first, int32_t end);

// The control lines and the sweep (spice_deck_sweep.cpp).
void SettleSweep(Reader& reader);
void ReadCommand(Reader& reader, const Scope& scope, int32_t line);
void ReadControlLine(Reader& reader, const Scope& scope, int32_t line);
void DefaultSweep(SpiceSweep& sweep);

// Pass 4, V sources join nodes; input and output (spice_deck_join.cpp).
int16_t Root(SpiceWork& work, int16_t name);
void JoinSources(Reader& reader);
bool SettleOutput(Reader& reader, std::string_view outputName, Numbering& numbering);
bool SettleInput(Reader& reader, Numbering& numbering);

// Passes 5 and 6, the circuit lines (spice_deck_circuit.cpp).
void CountUses(Reader& reader, Numbering& numbering);
bool ToComponent(const Reader& reader, const Numbering& numbering, int32_t e, Component& c);
bool NumberNodes(Reader& reader, Numbering& numbering);
// The type field of one of c's lines (letter its own); true when it had to be cut.
bool TypeField(const Reader& reader, const Component& c, char letter, TypeFieldText& field);
bool WriteComponent(Reader& reader, const Numbering& numbering, const Component& c);
bool AddCommentLine(Reader& reader, const CircuitLine& line);
void NameNodes(Reader& reader, const Numbering& numbering);

// The circuit text: the comment lines on top that room is left for, then
// the components (spice_deck_header.cpp).
bool WriteCircuit(Reader& reader, const Numbering& numbering, std::string_view deckName);

}  // namespace spice_deck_work
