// --set NAME=VALUE and --step NAME=LIST: a component's value for this run,
// or one run for each of a list of values, read from the command line and
// put into a copy of the circuit text, so that the changed circuit goes
// through the check as a circuit typed that way would.
//
// NAME is the component's name as its line writes it (R1, C12, V1 for a
// source's gain), NAME.2 the value on its second line (a source's output
// resistance, a line's impedance).  VALUE is a value field of the circuit
// text (2.2k, 15n).  LIST is 1k,2.2k,4.7k; or 1k..10k/5, five values from 1k
// to 10k spaced evenly on a logarithmic scale; or E12:1k..10k, the values of
// the E12 series from 1k to 10k (E6, E24, E48 and E96 too).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/circuit_text.h"
#include "circuit/component_values.h"

// At most this many --step options (the second nested in the first), and
// this many runs in all.
constexpr int MAX_STEPPINGS = 2;
constexpr int MAX_STEPPED_RUNS = 1000;

// The digits the values between the ends of a range are written with.
constexpr int16_t RANGE_VALUE_DIGITS = 6;

struct ValueChoice {
    std::string name;    // as written, ".2" for a second line
    std::string value;   // the text of the value field
    std::string option;  // as given, for messages: "--set R1=2.2k"
};

struct ValueStepping {
    std::string name;
    std::vector<std::string> values;  // the value fields' texts, in the order of the runs
    std::string option;               // "--step R1=1k..10k/5"
};

// "" when text (NAME=VALUE) is a choice, else why not.
std::string ReadValueChoice(std::string_view text, ValueChoice& choice);
// "" when text (NAME=LIST) is a stepping, else why not.
std::string ReadValueStepping(std::string_view text, ValueStepping& stepping);

// Why `name` names no value field ("the circuit has no component R9", "R2
// names two components, lines 4 and 5"), or "" when match found one.
std::string ComponentLookupFault(const ComponentMatch& match, std::string_view name);

// A line the choices changed, and the option that changed it.
struct ChangedLine {
    int16_t line = 0;
    std::string option;
};

// Puts every choice's value into text, in order; a later choice of the same
// value field wins.  false, with why in message ("--set R9=1k: the circuit
// has no component R9"), when a name names no value field or a line would
// grow too long; text may then hold the choices before it.  ignoreCase
// compares names without regard to case, as a SPICE deck's.
bool ApplyValueChoices(CircuitText& text, std::span<const ValueChoice> choices, bool ignoreCase,
                       std::vector<ChangedLine>& changed, std::string& message);

// " (--set R1=0)" when line is one a choice changed, else "": what a fault
// of the check on that line adds to its message.
std::string ChangedLineNote(std::span<const ChangedLine> changed, int16_t line);
