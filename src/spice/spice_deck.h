// Reading a SPICE deck into a circuit: the deck's text in, the circuit's
// lines, the sweep its .ac line asks for and the names of its nodes out.
//
// The reader understands the part of the SPICE netlist that describes a
// linear circuit of the kinds the engine has, and reads it the way ngspice
// does: the first line is the title; "*" comment lines, ";" and "$"
// comments, "+" continuation lines; names and keywords in any case; the
// value suffixes f p n u m k meg g t mil with whatever letters follow them
// ignored; "0" and "gnd" are ground.  R, L and C become R, L and C; E
// becomes the voltage source V behind a small output resistance, G the
// current source I with a large one in parallel (a G's current flows from
// its + node through it to its - node, so that node is I's output +); T
// becomes T, or an open stub O when one end joins nothing else, or a
// shorted stub S when one end is shorted; a V source without AC joins its
// two nodes into one (an AC short), an I source without AC is left out (an
// AC open); .subckt definitions are flattened into their X instances, their
// inner nodes named as ngspice names them ("x1.mid").  The V source with an
// AC value drives the input: its + node becomes node 1 and the output node
// (the first node of .print ac or .plot ac, or the one named by the caller)
// the highest node, so the analysis with its default nodes shows the deck's
// response.  Everything after .end is ignored.
//
// The reader is pure computation on fixed tables held in SpiceWork, which
// the caller owns (it is large).  It stops at the first fault with a message
// and the deck position of the field at fault; remarks that do not stop it
// (a value ngspice reads otherwise than it looks, a controlled source given
// an output resistance) are collected as warnings.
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
    int32_t line = 0;  // deck position, from 1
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
};

struct SpiceSubcircuit {
    int32_t definition = 0;  // logical line of its .subckt
    int32_t end = 0;         // logical line of its .ends
};

struct SpiceElement {
    char kind = 0;                   // r l c e g t v i, lower case
    std::array<int16_t, 4> nodes{};  // name indices; two-terminal: 0, 1
    double value = 0;                // R, L, C, gain; a line's delay
    double second = 0;               // a line's impedance
    bool ac = false;                 // a source with an AC value
    int32_t nameToken = 0;           // the element's name
    int32_t pathOffset = 0;          // the instance path in the name pool ("x1.x2"), for the circuit line
    int16_t pathLength = 0;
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
    int32_t acToken = -1;       // the .ac line's first token
    SpiceSweepKind acKind = SpiceSweepKind::None;
    double acPoints = 0;  // the .ac line's N, F1 and F2
    double acStart = 0;
    double acStop = 0;
    double relativeTolerance = SPICE_RELATIVE_TOLERANCE;  // .options reltol=
};

// Reads deck (its name only goes into the comment lines) into circuit.
// outputName, when not empty, names the output node in place of .print's.
// report.failed with report.error on the first fault; circuit is then not
// meaningful.
void ReadSpiceDeck(std::string_view deck, std::string_view deckName, std::string_view outputName, SpiceWork& work,
                   SpiceCircuit& circuit, SpiceReport& report);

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
