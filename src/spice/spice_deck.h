// Reading a SPICE deck into a circuit: the deck's text in, the circuit's
// lines, the sweep its .ac line asks for and the names of its nodes out.
//
// The reader understands the part of the SPICE netlist that describes a
// linear circuit of the kinds the engine has, and reads it the way ngspice
// 39 does: the first line is the title (a "+" line straight after it
// continues the title and is not read); "*" comment lines, ";" and "$"
// comments, "+" continuation lines; names and keywords in any case; the
// value suffixes f p n u m k meg g t mil with whatever letters follow them
// ignored; "0" and "gnd" are ground.  .param lines (global, in a .subckt
// body, and as defaults on a .subckt line that an X line overrides), .func
// lines and {expressions} or 'expressions' in values are evaluated as
// ngspice's numparam evaluates them.  R, L and C become R, L and C (m=
// copies in parallel); E becomes the voltage source V behind a small output
// resistance, G the current source I with a large one in parallel (a G's
// current flows from its + node through it to its - node, so that node is
// I's output +); T becomes T, or an open stub O when one end joins nothing
// else, or a shorted stub S when one end is shorted; a V source without AC
// (or with AC 0) joins its two nodes into one (an AC short), an I source
// without AC is left out (an AC open); .subckt definitions are flattened
// into their X instances, their inner nodes named as ngspice names them
// ("x1.mid").  The V or I source with a non-zero AC value drives the input
// (an AC current source is a common way to plot an impedance): the
// node it drives against ground becomes node 1 and the output node (the
// first node of .print ac or .plot ac, or of a print or plot in .control,
// or the one named by the caller) the highest node, so the analysis with
// its default nodes shows the deck's response; the source's magnitude,
// phase and direction are kept beside the circuit, for the caller to scale
// the transfer by.  A .end line is passed over and the lines after it are
// read, as ngspice 39 reads them.
//
// The reader is pure computation on fixed tables held in SpiceWork, which
// the caller owns (it is large).  It stops at the first fault with a message
// and the deck position of the field at fault (line 0 for a fault of the
// whole deck, such as a missing output); remarks that do not stop it (a
// value ngspice reads otherwise than it looks, a controlled source given an
// output resistance) are collected as warnings.  Columns count characters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "circuit/circuit_text.h"
#include "circuit/fixed_text.h"
#include "circuit/network_model.h"

// A deck larger than this is refused before it is read.
constexpr int32_t SPICE_MAX_DECK_BYTES = 1 << 20;

// The output resistance given to an E element (ohms).  Too large, and the
// load it meets moves the response (by a part in 1E9 for a load of 100 ohm);
// too small, and the engine's doubles lose the small admittances beside its
// conductance where the source's output is also its control (a follower):
// 1E-12 ohm moved such a circuit by 2E-5 against ngspice, 1E-9 ohm by 3E-9,
// 1E-7 ohm by 2E-11.
constexpr double SPICE_VCVS_RESISTANCE = 1E-7;
// The resistance put in parallel with a G element (ohms), the largest value
// a circuit line holds.
constexpr double SPICE_VCCS_RESISTANCE = 1E18;

// ngspice's relative tolerance (unless .options reltol= sets it), which
// decides whether an octave sweep takes a point just past its stop frequency.
constexpr double SPICE_RELATIVE_TOLERANCE = 1E-3;

constexpr int32_t SPICE_MAX_TOKENS = 16384;
constexpr int32_t SPICE_MAX_LOGICAL_LINES = 4096;
constexpr int32_t SPICE_MAX_SUBCIRCUITS = 64;
constexpr int32_t SPICE_MAX_NAMES = 256;  // node names, before the V sources join them
constexpr int32_t SPICE_MAX_ELEMENTS = 512;
constexpr int32_t SPICE_NAME_POOL = 32768;
constexpr int32_t SPICE_MAX_DEPTH = 16;  // subcircuits within subcircuits
constexpr int32_t SPICE_MAX_INSTANCES = 4096;
constexpr int32_t SPICE_MAX_WARNINGS = 16;
constexpr int32_t SPICE_MAX_PARAMETERS = 1024;  // the deck's and those of the instances being expanded
constexpr int32_t SPICE_MAX_FUNCTIONS = 64;
constexpr int32_t SPICE_MAX_ARGUMENTS = 8;  // of one .func

using SpiceText = FixedText<160>;
using SpiceName = FixedText<MAX_LINE_LENGTH>;

enum class SpiceSweepKind : uint8_t { None, Decade, Octave, Linear };

// The deck's .ac line and the sweep that gives ngspice's frequencies: a
// logarithmic or linear sweep of pointCount points from startFrequency to
// stopFrequency.  ngspice fits a decade sweep to its stop frequency, steps an
// octave sweep by 2^(1/N) and stops at the last point within its tolerance of
// the stop frequency (so "oct 12 10 100k" ends at 97.42 kHz), and steps a
// linear sweep evenly.
struct SpiceSweep {
    SpiceSweepKind kind = SpiceSweepKind::None;  // None: the deck has no .ac line
    int32_t perInterval = 0;                     // the deck's N
    double deckStart = 0;                        // the deck's f1 and f2
    double deckStop = 0;
    int32_t pointCount = 0;
    double startFrequency = 0;
    double stopFrequency = 0;
    bool linearAxis = false;
};

struct SpiceMessage {
    int32_t line = 0;  // deck position, from 1; 0 for the deck as a whole
    int32_t column = 0;
    SpiceText text;
};

struct SpiceReport {
    bool failed = false;
    SpiceMessage error;
    std::array<SpiceMessage, SPICE_MAX_WARNINGS> warnings{};
    int16_t warningCount = 0;  // stored
    int32_t warningsLeftOut = 0;
};

// The circuit read from a deck.
struct SpiceCircuit {
    CircuitText text;                                  // the comment lines that describe the deck, then the components
    int16_t headerLines = 0;                           // the comment lines at the top
    SpiceName title;                                   // the deck's first line
    int16_t nodeCount = 0;                             // non-ground nodes, 1..nodeCount; ground is 0
    std::array<SpiceName, MAX_NODES + 1> nodeNames{};  // by node number; [0] is "0"
    int16_t inputNode = 1;
    int16_t outputNode = 0;
    SpiceSweep sweep;
    // The AC source that drives the input, as the deck gives it: the deck's
    // voltages are the circuit's transfer times sourceMagnitude at
    // sourcePhase degrees, and times -1 when sourceReversed (a V source's +
    // node is ground, so it drives the input with its - node; an I source's
    // - node is ground, so it draws its current out of the input).  With
    // sourceIsCurrent the source drives a current, and the transfer is the
    // transimpedance V(output) / I(input) in ohms: with the output at the
    // input, the input impedance.
    SpiceName sourceName;
    double sourceMagnitude = 1;
    double sourcePhase = 0;
    bool sourceReversed = false;
    bool sourceIsCurrent = false;
    // The deck position each circuit line came from (0 for the comments).
    std::array<int32_t, MAX_LINES + 1> deckLine{};
    std::array<int32_t, MAX_LINES + 1> deckColumn{};
};

// The reader's tables; one record serves any number of readings.
struct SpiceToken {
    uint32_t offset = 0;
    uint16_t length = 0;
    int32_t line = 0;
    int32_t column = 0;
};

struct SpiceLogicalLine {
    int32_t firstToken = 0;
    int32_t tokenCount = 0;
    bool control = false;  // an ac, print or plot command of a .control block
};

struct SpiceSubcircuit {
    int32_t definition = 0;   // logical line of its .subckt
    int32_t end = 0;          // logical line of its .ends
    bool multiplied = false;  // an instance's m stands for its elements' own (see Scope)
};

struct SpiceElement {
    char kind = 0;                        // r l c e g t v i, lower case
    std::array<int16_t, 4> nodes{};       // name indices; two-terminal: 0, 1
    std::array<int32_t, 4> nodeTokens{};  // where each node is named
    double value = 0;                     // R, L, C, gain; a line's delay
    double second = 0;                    // a line's impedance
    bool ac = false;                      // a source with an AC value other than 0
    double acMagnitude = 0;
    double acPhase = 0;          // degrees
    int32_t nameToken = 0;       // the element's name
    int32_t instanceToken = -1;  // the X line of the main circuit it came from, if any
    int32_t pathOffset = 0;      // the instance path in the name pool ("x1.x2"), for the circuit line
    int16_t pathLength = 0;
};

// A parameter of .param, of a .subckt line or of an X line: its value is
// its expression's, evaluated in its frame when first asked for.
enum class SpiceValueState : uint8_t { Unread, Reading, Read };

struct SpiceParameter {
    int32_t nameToken = 0;
    uint32_t nameHash = 0;   // of the name in lower case, to pass over the others quickly
    int32_t valueToken = 0;  // the expression
    int16_t frame = 0;       // the frame the expression is evaluated in
    SpiceValueState state = SpiceValueState::Unread;
    double value = 0;
};

// The parameters of the deck (frame 0) or of one instance being expanded;
// a name not found in a frame is looked up in its parent, the frame of the
// instance that called it, as ngspice looks it up.
struct SpiceFrame {
    int32_t first = 0;  // its parameters: first .. first + count - 1
    int32_t count = 0;
    int16_t parent = -1;
};

// .func NAME(ARGUMENTS) BODY
struct SpiceFunction {
    int32_t nameToken = 0;
    std::array<int32_t, SPICE_MAX_ARGUMENTS> argumentTokens{};
    int16_t argumentCount = 0;
    int32_t bodyToken = 0;
};

struct SpiceWork {
    std::array<SpiceToken, SPICE_MAX_TOKENS> tokens{};
    int32_t tokenCount = 0;
    std::array<SpiceLogicalLine, SPICE_MAX_LOGICAL_LINES> lines{};
    int32_t lineCount = 0;
    std::array<SpiceSubcircuit, SPICE_MAX_SUBCIRCUITS> subcircuits{};
    int32_t subcircuitCount = 0;
    std::array<char, SPICE_NAME_POOL> pool{};
    int32_t poolUsed = 0;
    std::array<int32_t, SPICE_MAX_NAMES> nameOffset{};  // node names in the pool, lower case
    std::array<int16_t, SPICE_MAX_NAMES> nameLength{};
    int16_t nameCount = 0;
    std::array<int16_t, SPICE_MAX_NAMES> group{};  // union-find of the names joined by V sources
    std::array<SpiceElement, SPICE_MAX_ELEMENTS> elements{};
    int32_t elementCount = 0;
    int32_t instanceCount = 0;  // X lines expanded
    int32_t acSource = -1;      // element index
    int32_t printToken = -1;    // the output node's token in .print / .plot
    int32_t printForm = -1;     // the v(...) of that node, and its second node if any
    int32_t printSecond = -1;
    bool printFromControl = false;
    int32_t acToken = -1;  // the .ac line's first token (or the control block's ac)
    bool acFromControl = false;
    SpiceSweepKind acKind = SpiceSweepKind::None;
    double acPoints = 0;  // the .ac line's N, F1 and F2
    double acStart = 0;
    double acStop = 0;
    double relativeTolerance = SPICE_RELATIVE_TOLERANCE;  // .options reltol=
    std::array<SpiceParameter, SPICE_MAX_PARAMETERS> parameters{};
    int32_t parameterCount = 0;
    std::array<SpiceFrame, SPICE_MAX_DEPTH + 1> frames{};
    int32_t frameCount = 0;
    std::array<SpiceFunction, SPICE_MAX_FUNCTIONS> functions{};
    int32_t functionCount = 0;
    int32_t evaluationDepth = 0;    // parameters and functions being evaluated within each other
    int32_t expressionNesting = 0;  // parentheses and signs within each other, over those
    bool notedPi = false;           // remarks made once
    bool notedMultiplier = false;
    bool notedEnd = false;
};

// Reads deck (its name only goes into the comment lines) into circuit.
// outputName, when not empty, names the output node in place of .print's.
// report.failed with report.error on the first fault; circuit is then not
// meaningful.
void ReadSpiceDeck(std::string_view deck, std::string_view deckName, std::string_view outputName, SpiceWork& work,
                   SpiceCircuit& circuit, SpiceReport& report);

// The factor the deck's voltages are the circuit's transfer times, by the
// AC source: a magnitude and a phase in degrees within (-180, 180].
void SpiceSourceScale(const SpiceCircuit& circuit, double& magnitude, double& phase);

// The frequencies ngspice computes for ".ac dec|oct|lin n f1 f2", as a sweep
// of pointCount points from startFrequency to stopFrequency; false when n,
// f1 or f2 make no sweep (n < 1, f1 <= 0, f2 < f1).
bool SpiceSweepOf(SpiceSweepKind kind, int32_t n, double f1, double f2, SpiceSweep& sweep,
                  double relativeTolerance = SPICE_RELATIVE_TOLERANCE);

// A SPICE value: a number, then optionally a suffix (f p n u m k meg g t mil,
// any case), then letters that are ignored.  False when the text does not
// begin with a number.  `odd` is set when ngspice's reading differs from the
// look: digits after the suffix (4k7 reads 4k) or an upper-case M alone
// (1M reads milli).
bool ReadSpiceValue(std::string_view text, double& value, bool& odd);
