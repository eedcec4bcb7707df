// What a sweep command (--csv, --list, --plot, --band, --touchstone,
// --from-spice, --to-spice) is asked for: its options and its circuit file, read from the
// command line and checked against their limits before any file is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/measure.h"
#include "shell/batch_options.h"
#include "shell/batch_plot.h"
#include "shell/tolerance_options.h"
#include "shell/value_options.h"

enum class BatchFormat : uint8_t { Csv, List, Plot, Band, FromSpice, ToSpice, Touchstone };

// The return loss a match band has at least when --return-loss does not say.
constexpr double DEFAULT_MATCH_RETURN_LOSS_DB = 10;

struct BatchOptions {
    BatchFormat format = BatchFormat::Csv;
    std::string file;
    bool hasFile = false;
    int16_t inputNode = 0;  // 0: the circuit's default
    int16_t outputNode = 0;
    std::string_view outputText;  // --out as given: a node number, or a node's name in a deck
    bool hasOutput = false;
    std::string spice;  // --spice, or the deck of --from-spice: the circuit is this deck's
    bool hasSpice = false;
    bool hasStart = false;
    double startFrequency = 0;
    bool hasStop = false;
    double stopFrequency = 0;
    bool hasPoints = false;
    int16_t pointCount = 0;
    bool linearAxis = false;
    std::vector<double> at;  // --at: the frequencies to compute instead of a sweep
    bool hasAt = false;
    double bandDrop = DEFAULT_BAND_DROP_DB;  // --band-db
    bool hasBandDrop = false;
    std::string reference;  // --ref: the circuit file to compare with
    bool hasReference = false;
    bool zin = false;                                         // --zin: the input's columns, or the match band
    double referenceImpedance = DEFAULT_REFERENCE_IMPEDANCE;  // --z0
    bool hasReferenceImpedance = false;
    double returnLoss = DEFAULT_MATCH_RETURN_LOSS_DB;  // --return-loss
    bool hasReturnLoss = false;
    int16_t ports = 2;                     // --ports: the Touchstone file's
    bool smith = false;                    // --smith: the plot is the Smith chart
    PlotOptions plot;                      // --plot's own (batch_plot.h)
    std::vector<ValueChoice> choices;      // --set, in the order given
    std::vector<ValueStepping> steppings;  // --step: the first the outer, the second the inner
    ToleranceOptions tolerance;            // --tolerance and its settings (shell/tolerance_options.h)
};

// Reads the options and the circuit file of a sweep command; 0, or the exit
// code after the message on standard error.
int ReadOptions(const CommandLine& line, BatchOptions& options);

// A frequency and a band's depth as the options read them, for the plot's
// keys to read them the same way.  The whole text a frequency (a number, at
// most one suffix letter or "meg" in any case, "Hz" if anything: 10k,
// 10kHz, 2.5MHz, 125meg), its range the caller's; false when it is none,
// `why` then saying what was not understood or empty when the text does
// not begin with a number.  A depth is a plain number of dB above 0 and at
// most 200.
bool ReadFrequencyText(std::string_view text, double& value, std::string& why);
bool ReadBandDrop(std::string_view text, double& drop);

// The options the interactive program takes as its starting values: the
// sweep's and the plot's, and --set for the circuit file it loads at start.
// 0, or EXIT_BAD_OPTION after the message on standard error.
int ReadStartOptions(const CommandLine& line, BatchOptions& options);

// One setting of a circuit file's settings comment (--start, --stop,
// --points, --linear, --in, --out), checked as the command line's options
// are: "" when taken, else why not.
std::string ReadFileSetting(const GivenOption& given, BatchOptions& options);

// A reference impedance as --z0 takes it: a resistance in ohms above 0, at
// most the largest value a circuit line holds, with at most one suffix
// letter (50, 75, 1k); false for anything else.
bool ReadReferenceImpedance(std::string_view text, double& z0);
