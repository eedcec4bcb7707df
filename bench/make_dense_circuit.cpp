// Writes the circuits of the ngspice comparison (bench/compare_ngspice.sh)
// into a directory:
//
//   SMALL.CKT   an RLC low-pass of 3 nodes;
//   MEDIUM.CKT  12 nodes: 6 lines, 2 controlled sources, inductors to ground
//               and resistors and capacitors on node pairs drawn at random;
//   DENSE.CKT   a 32-node circuit of the engine benchmark's kind, cut to the
//               100 lines that a circuit file holds: 16 lines, 8 controlled
//               sources, inductors to ground and resistors and capacitors on
//               distinct node pairs drawn at random;
//   *-91.cir, *-541.cir   the ngspice decks of each circuit for the two
//               sweeps, 91 and 541 points from 1 kHz to 1 GHz on a
//               logarithmic axis (15 and 90 points a decade for ngspice);
//   bench.cir   the ngspice deck of the engine benchmark's own circuit (every
//               node pair coupled by R and C, an inductor at every node, 16
//               sources, 16 lines: 1152 component lines, more than a circuit
//               file holds, so qz itself cannot load it), 541 points.
//
// The decks come from the converter of the ngspice comparison test, so the
// benchmark times the same translation that the test checks.  On standard
// output the program prints one line per comparison case:
//
//   LABEL|CIRCUIT|DECK|DATA|QZ-OPTIONS
//
// DATA is the file the deck writes its rows to.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "spice/spice_netlist.h"

namespace {

constexpr int NODES = 32;
constexpr int LINES = 16;
constexpr int CIRCUIT_FILE_LINES = 100;
constexpr int DENSE_SOURCES = 8;
constexpr int DENSE_INDUCTORS = 8;
constexpr int INPUT_NODE = 1;
constexpr int OUTPUT_NODE = NODES;
constexpr double START_FREQUENCY = 1E3;
constexpr double STOP_FREQUENCY = 1E9;
constexpr int SWEEP_DENSITIES[] = {15, 90};  // points a decade; 6 decades: 91 and 541 points
constexpr int MEDIUM_NODES = 12;
constexpr int MEDIUM_LINES = 6;  // nodes 1..12
constexpr int MEDIUM_SOURCES = 2;
constexpr int MEDIUM_INDUCTORS = 3;
constexpr int MEDIUM_TEXT_LINES = 40;
constexpr double LIGHT_SPEED = 3E8;  // a line's effective length is its delay times this

// The benchmark's values: each one its nominal value times a factor from
// 0.5 to 2, drawn from the benchmark's generator in the benchmark's order.
struct ValueSource {
    std::mt19937 generator{541};
    std::uniform_real_distribution<double> spread{0.5, 2.0};
};

double Spread(ValueSource& values) { return values.spread(values.generator); }

std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string ComponentLine(const std::string& name, int node1, int node2, double value) {
    return name + " " + std::to_string(node1) + " " + std::to_string(node2) + " " + Number(value);
}

// Line l joins node l to node l + count, both shields on ground.
void AddLines(ValueSource& values, int count, std::vector<std::string>& lines) {
    for (int l = 1; l <= count; ++l) {
        const double delay = 1E-9 * Spread(values);
        const double impedance = 50 * Spread(values);
        lines.push_back(ComponentLine("T" + std::to_string(l), l, 0, delay * LIGHT_SPEED));
        lines.push_back(ComponentLine("T" + std::to_string(l), l + count, 0, impedance));
    }
}

// Source s senses node 2s - 1 and drives node 2s, both against ground, as
// the benchmark's do: a voltage gain of about 0.02 behind about 1 kOhm.  The
// benchmark stamps them all as V; the cut circuit alternates V and I with
// the same transconductance.
void AddSources(ValueSource& values, int count, bool alternate, std::vector<std::string>& lines) {
    for (int s = 1; s <= count; ++s) {
        const double ro = 1E3 * Spread(values);
        const double gain = 0.02 * Spread(values);
        const bool current = alternate && s % 2 == 0;
        const std::string name = (current ? "I" : "V") + std::to_string(s);
        lines.push_back(ComponentLine(name, 2 * s - 1, 0, current ? gain / ro : gain));
        lines.push_back(ComponentLine("RO" + std::to_string(s), 2 * s, 0, ro));
    }
}

// The benchmark's circuit in its own order of drawing values.
std::vector<std::string> BenchmarkCircuit() {
    ValueSource values;
    std::vector<std::string> lines;
    int count = 0;
    for (int i = 0; i <= NODES; ++i) {
        for (int j = i + 1; j <= NODES; ++j) {
            ++count;
            lines.push_back(ComponentLine("R" + std::to_string(count), i, j, 4.7E3 * Spread(values)));
            lines.push_back(ComponentLine("C" + std::to_string(count), i, j, 2.2E-12 * Spread(values)));
        }
        if (i > 0) {
            lines.push_back(ComponentLine("L" + std::to_string(i), i, 0, 1E-6 * Spread(values)));
        }
    }
    AddSources(values, LINES, false, lines);
    AddLines(values, LINES, lines);
    return lines;
}

// Distinct node pairs (ground included) in random order.
std::vector<std::pair<int, int>> ShuffledPairs(ValueSource& values, int nodes) {
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i <= nodes; ++i) {
        for (int j = i + 1; j <= nodes; ++j) {
            pairs.emplace_back(i, j);
        }
    }
    std::shuffle(pairs.begin(), pairs.end(), values.generator);
    return pairs;
}

// The benchmark's kind of circuit in textLines lines: a title, the lines (two
// text lines each), the sources (two each), inductors to ground at every
// fourth node, and the rest resistors and capacitors in turn, each on a pair
// of its own so that the couplings spread over as much of the matrix as the
// lines allow.  The lines join node l to node l + lineCount, so the nodes
// are 2 lineCount.
std::vector<std::string> CutCircuit(const std::string& title, int lineCount, int sources, int inductors,
                                    std::size_t textLines) {
    ValueSource values;
    std::vector<std::string> lines;
    lines.push_back(title);
    AddLines(values, lineCount, lines);
    AddSources(values, sources, true, lines);
    for (int k = 1; k <= inductors; ++k) {
        lines.push_back(ComponentLine("L" + std::to_string(k), 4 * k, 0, 1E-6 * Spread(values)));
    }
    const std::vector<std::pair<int, int>> pairs = ShuffledPairs(values, 2 * lineCount);
    for (std::size_t p = 0; lines.size() < textLines; ++p) {
        const bool resistor = p % 2 == 0;
        const std::string name = (resistor ? "R" : "C") + std::to_string(p + 1);
        const double value = resistor ? 4.7E3 * Spread(values) : 2.2E-12 * Spread(values);
        lines.push_back(ComponentLine(name, pairs[p].first, pairs[p].second, value));
    }
    return lines;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_dense_circuit: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Circuit files end their lines with CR LF.
bool WriteCircuitFile(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return WriteFile(path, text);
}

SpiceSweep ComparedSweep(int pointsPerDecade) {
    SpiceSweep sweep;
    sweep.start = START_FREQUENCY;
    sweep.stop = STOP_FREQUENCY;
    sweep.pointsPerDecade = pointsPerDecade;
    return sweep;
}

bool WriteDeck(const std::string& path, const std::vector<std::string>& lines, int outputNode, const SpiceSweep& sweep,
               const std::string& dataFile) {
    SpiceDeck deck;
    std::string message;
    if (!ConvertCircuitToSpice(lines, INPUT_NODE, outputNode, sweep, dataFile, deck, message)) {
        std::fprintf(stderr, "make_dense_circuit: %s: %s\n", path.c_str(), message.c_str());
        return false;
    }
    return WriteFile(path, deck.text);
}

struct ComparedCircuit {
    std::string label;
    std::string name;  // lower case: the decks' names
    std::vector<std::string> lines;
    int outputNode;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dense_circuit DIRECTORY\n");
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/";
    const std::vector<ComparedCircuit> circuits = {
        {"small", "small", {"' RLC low-pass, 3 nodes", "R1 1 2 50", "L1 2 3 1u", "C1 3 0 100p", "R2 3 0 50"}, 3},
        {"medium", "medium",
         CutCircuit("' 12 nodes, 6 lines", MEDIUM_LINES, MEDIUM_SOURCES, MEDIUM_INDUCTORS, MEDIUM_TEXT_LINES),
         MEDIUM_NODES},
        {"32 nodes, lines", "dense",
         CutCircuit("' 32 nodes, 16 lines: the engine benchmark's circuit cut to 100 lines", LINES, DENSE_SOURCES,
                    DENSE_INDUCTORS, CIRCUIT_FILE_LINES),
         OUTPUT_NODE},
    };
    std::string cases;
    for (const ComparedCircuit& circuit : circuits) {
        std::string file;
        for (const char c : circuit.name) file.push_back(static_cast<char>(c - 'a' + 'A'));
        file += ".CKT";
        if (!WriteCircuitFile(directory + file, circuit.lines)) return 1;
        for (const int density : SWEEP_DENSITIES) {
            const SpiceSweep sweep = ComparedSweep(density);
            const int points = SweepPointCount(sweep);
            const std::string stem = circuit.name + "-" + std::to_string(points);
            if (!WriteDeck(directory + stem + ".cir", circuit.lines, circuit.outputNode, sweep, stem + ".data")) {
                return 1;
            }
            char options[160];
            std::snprintf(options, sizeof options, "--in %d --out %d --start %.0f --stop %.0f --points %d", INPUT_NODE,
                          circuit.outputNode, START_FREQUENCY, STOP_FREQUENCY, points);
            cases += circuit.label + ", " + std::to_string(points) + " points|" + file + "|" + stem + ".cir|" + stem +
                     ".data|" + options + "\n";
        }
    }
    if (!WriteDeck(directory + "bench.cir", BenchmarkCircuit(), OUTPUT_NODE, ComparedSweep(SWEEP_DENSITIES[1]),
                   "bench.data")) {
        return 1;
    }
    std::fputs(cases.c_str(), stdout);
    return 0;
}
