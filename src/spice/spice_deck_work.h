// What the passes of the deck reader share (an internal header of spice/,
// not for use outside it): the reader's state, the scope of a body being
// expanded, the node numbering and the components made of the elements, and
// the functions one pass's file offers the others.  The passes themselves
// are described in spice_deck.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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
struct Scope {
    int32_t definition = -1;  // logical line of the .subckt; -1 for the main circuit
    std::array<int16_t, SPICE_MAX_TOKENS / 64> ports{};
    int32_t portCount = 0;
    int32_t pathOffset = 0;
    int16_t pathLength = 0;
    int32_t depth = 0;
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
    char letter = 0;                 // R L C V I T O S
    std::array<int16_t, 4> nodes{};  // group roots: first line's two, second line's two
    double value = 0;
    double second = 0;
    bool twoLines = false;
    char secondLetter = 0;
    int32_t element = 0;
};

// The common helpers and the passes put together (spice_deck.cpp).
char Lower(char c);
bool SameWord(std::string_view a, std::string_view b);
void Fail(Reader& reader, int32_t line, int32_t column, std::string_view text);
std::string_view TokenText(const Reader& reader, int32_t token);
void FailAt(Reader& reader, int32_t token, std::string_view text);
void FailWith(Reader& reader, int32_t token, std::string_view before, std::string_view after);
void Warn(Reader& reader, int32_t token, std::string_view before, std::string_view after);

// Pass 1, tokens and logical lines (spice_deck_tokens.cpp).
void Tokenize(Reader& reader);

// Values (spice_deck_values.cpp).
bool TokenValue(Reader& reader, int32_t token, double& value);
bool CircuitValue(Reader& reader, int32_t token, double& value);

// Pass 2 and the instances of pass 3: subcircuit definitions, flattening (spice_deck_subckt.cpp).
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

// The control lines and the sweep (spice_deck_sweep.cpp).
void SettleSweep(Reader& reader);
void ReadCommand(Reader& reader, int32_t line);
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
bool WriteComponent(Reader& reader, const Numbering& numbering, const Component& c);
bool WriteHeader(Reader& reader, std::string_view deckName);
void NameNodes(Reader& reader, const Numbering& numbering);

}  // namespace spice_deck_work
