// Running qz's commands and ngspice on the same decks, for the tests of the
// deck reader and writer end to end: a scratch directory, qz with its
// arguments, the rows of a CSV, ngspice's voltage of a node, and the rules
// by which the two agree.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "spice/comparison.h"

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadWhole(const std::filesystem::path& path);

// A scratch directory of the test's own, removed at the end.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// qz with the arguments (a shell word list), run in directory.
CommandResult RunQz(const std::filesystem::path& directory, const std::string& arguments);

struct Row {
    double frequency = 0;
    double amplitude = 0;
    double phase = 0;  // degrees
};

// The rows of qz's CSV; false with a message when it is not one.
bool ParseCsv(const std::string& csv, std::vector<Row>& rows, std::string& message);

// The loose rule, point by point: the frequencies within frequencyTolerance
// (relative), the amplitude within 1E-6 (relative) and the phase within
// 1E-4 degrees, skipping points where ngspice's amplitude is below 1E-9 of
// the sweep's largest (transmission zeros, where both compute noise).  The
// faults as text, empty when they agree.
std::string CompareRows(const std::vector<Row>& ours, const std::vector<Row>& theirs,
                        double frequencyTolerance = 1E-12);

// The close rule: the complex voltages within `relative` of ngspice's
// (amplitude and phase at once), the frequencies within 1E-12, the same
// points skipped.
std::string CompareClosely(const std::vector<Row>& ours, const std::vector<Row>& theirs, double relative);

// A deck (without .end: the tests add a .control block to it) and the node
// whose voltage ngspice and qz give.
struct DeckCase {
    const char* what;
    std::string deck;
    std::string output;
};

// qz --csv --spice of the deck (with .end) against ngspice's voltage of its
// output, by the loose rule or within 1E-9 (CompareClosely); the faults as text.
enum class Agreement : unsigned char { Loose, Close };
std::string DeckFault(const Scratch& scratch, const DeckCase& c, Agreement agreement);

// ngspice's voltage of node output, as its vm and vp give it, for a deck
// without .end: a .control block with wrdata is added, which runs the
// deck's .ac first when it has one (a deck with an ac command of its own in
// .control has run it by then).
bool NgspiceVoltage(const std::string& deck, const std::string& output, std::vector<Row>& rows, std::string& message);

// The tables a .print ac vm(N) vp(N) printed: frequency, amplitude, phase.
std::vector<Row> PrintedRows(const std::string& printed);

// The batch options in the "' sweep:" comment lines of a circuit file.
std::string SweepOptions(const std::string& circuit);

// The factor of the "' source ..." comment line of a circuit file: the
// deck's voltages are the transfer times magnitude at phase degrees; 1 at 0
// without one.
void SourceFactor(const std::string& circuit, double& magnitude, double& phase);

// rows times that factor, as the deck's CSV gives them.
std::vector<Row> ScaledRows(const std::vector<Row>& rows, double magnitude, double phase);

// qz --from-spice DECK, then qz --csv of that circuit file with the options
// of its sweep comment, against qz --csv --spice DECK: byte for byte, or,
// when the deck's source is not 1 at 0 degrees, the rows of the circuit
// file times the factor its source comment gives, within 1E-13.  The deck
// is written to deck.cir in the scratch directory; the faults as text.
std::string RoundTripFault(const Scratch& scratch, const std::string& deck);
