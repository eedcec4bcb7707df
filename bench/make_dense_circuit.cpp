// Writes the circuits of the ngspice comparison (bench/compare_ngspice.sh)
// into a directory:
//
//   DENSE.CKT   a 32-node circuit of the engine benchmark's kind, cut to the
//               100 lines that a circuit file holds: 16 lines, 8 controlled
//               sources, inductors to ground and resistors and capacitors on
//               distinct node pairs drawn at random;
//   dense.cir   the ngspice deck of DENSE.CKT for the same sweep;
//   bench.cir   the ngspice deck of the engine benchmark's own circuit (every
//               node pair coupled by R and C, an inductor at every node, 16
//               sources, 16 lines: 1152 component lines, more than a circuit
//               file holds, so qz itself cannot load it).
//
// The decks come from the converter of the ngspice comparison test, so the
// benchmark times the same translation that the test checks.  On standard
// output the program prints the qz options of the sweep, which is 541 points
// from 1 kHz to 1 GHz on a logarithmic axis (90 points a decade for ngspice).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/spice/spice_netlist.h"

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
constexpr int POINTS_PER_DECADE = 90;  // 6 decades: 541 points
constexpr double LIGHT_SPEED = 3E8;    // a line's effective length is its delay times this

// The benchmark's values: each one its nominal value times a factor from
// 0.5 to 2, drawn from the benchmark's generator in the benchmark's order.
struct ValueSource {
    std::mt19937 generator{541};
    std::uniform_real_distribution<double> spread{0.5, 2.0};
};

double Spread(ValueSource& values) {
    return values.spread(values.generator);
}

std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string ComponentLine(const std::string& name, int node1, int node2, double value) {
    return name + " " + std::to_string(node1) + " " + std::to_string(node2) + " " + Number(value);
}

// Line l joins node l to node l + 16, both shields on ground.
void AddLines(ValueSource& values, std::vector<std::string>& lines) {
    for (int l = 1; l <= LINES; ++l) {
        const double delay = 1E-9 * Spread(values);
        const double impedance = 50 * Spread(values);
        lines.push_back(ComponentLine("T" + std::to_string(l), l, 0, delay * LIGHT_SPEED));
        lines.push_back(ComponentLine("T" + std::to_string(l), l + LINES, 0, impedance));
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
    AddLines(values, lines);
    return lines;
}

// Distinct node pairs (ground included) in random order.
std::vector<std::pair<int, int>> ShuffledPairs(ValueSource& values) {
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i <= NODES; ++i) {
        for (int j = i + 1; j <= NODES; ++j) {
            pairs.emplace_back(i, j);
        }
    }
    std::shuffle(pairs.begin(), pairs.end(), values.generator);
    return pairs;
}

// The benchmark's kind of circuit in 100 lines: a title, the 16 lines (32
// text lines), 8 sources (16), inductors to ground at every fourth node (8),
// and the rest resistors and capacitors in turn, each on a pair of its own
// so that the couplings spread over as much of the matrix as the lines allow.
std::vector<std::string> CutCircuit() {
    ValueSource values;
    std::vector<std::string> lines;
    lines.push_back("' 32 nodes, 16 lines: the engine benchmark's circuit cut to 100 lines");
    AddLines(values, lines);
    AddSources(values, DENSE_SOURCES, true, lines);
    for (int k = 1; k <= DENSE_INDUCTORS; ++k) {
        lines.push_back(ComponentLine("L" + std::to_string(k), 4 * k, 0, 1E-6 * Spread(values)));
    }
    const std::vector<std::pair<int, int>> pairs = ShuffledPairs(values);
    for (std::size_t p = 0; lines.size() < CIRCUIT_FILE_LINES; ++p) {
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

SpiceSweep ComparedSweep() {
    SpiceSweep sweep;
    sweep.start = START_FREQUENCY;
    sweep.stop = STOP_FREQUENCY;
    sweep.pointsPerDecade = POINTS_PER_DECADE;
    return sweep;
}

bool WriteDeck(const std::string& path, const std::vector<std::string>& lines, const std::string& dataFile) {
    const SpiceSweep sweep = ComparedSweep();
    SpiceDeck deck;
    std::string message;
    if (!ConvertCircuitToSpice(lines, INPUT_NODE, OUTPUT_NODE, sweep, dataFile, deck, message)) {
        std::fprintf(stderr, "make_dense_circuit: %s: %s\n", path.c_str(), message.c_str());
        return false;
    }
    return WriteFile(path, deck.text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dense_circuit DIRECTORY\n");
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/";
    const std::vector<std::string> cut = CutCircuit();
    const std::vector<std::string> whole = BenchmarkCircuit();
    const bool written = WriteCircuitFile(directory + "DENSE.CKT", cut) &&
                         WriteDeck(directory + "dense.cir", cut, "dense.data") &&
                         WriteDeck(directory + "bench.cir", whole, "bench.data");
    if (!written) {
        return 1;
    }
    std::printf("--in %d --out %d --start %.0f --stop %.0f --points %d\n", INPUT_NODE, OUTPUT_NODE, START_FREQUENCY,
                STOP_FREQUENCY, SweepPointCount(ComparedSweep()));
    return 0;
}
