#include "spice/circuit_generator.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double LIGHT_SPEED = 3E8;
constexpr double MIN_IMPEDANCE = 20;  // ohms, at the centre frequency
constexpr double MAX_IMPEDANCE = 5000;
constexpr double MIN_ANGLE = 0.2;  // radians, line lengths at the centre frequency
constexpr double MAX_ANGLE = 3;

struct Generator {
    std::mt19937_64 random;
    GeneratedCircuit* circuit = nullptr;
    int nonGround = 0;     // nodes 1..nonGround, logical 0 is ground
    int groundNumber = 0;  // ground's number in the circuit text
    int elementCount = 0;
    std::array<int, GENERATED_MAX_NODES> inductorGroup{};  // by logical node: groups joined by inductors
};

// Joins the inductor groups of a and b; false when an inductor between them
// would close a loop of inductors.
bool JoinInductorGroups(Generator& g, int a, int b) {
    const int ga = g.inductorGroup[static_cast<std::size_t>(a)];
    const int gb = g.inductorGroup[static_cast<std::size_t>(b)];
    if (ga == gb) {
        return false;
    }
    for (int& group : g.inductorGroup) {
        if (group == gb) {
            group = ga;
        }
    }
    return true;
}

// Uniform in [0, 1), from the top 53 bits.
double Uniform(Generator& g) { return static_cast<double>(g.random() >> 11) * 0x1.0p-53; }

double UniformIn(Generator& g, double low, double high) { return low + (high - low) * Uniform(g); }

double LogUniform(Generator& g, double low, double high) { return low * std::pow(high / low, Uniform(g)); }

int Pick(Generator& g, int count) { return static_cast<int>(g.random() % static_cast<uint64_t>(count)); }

bool Chance(Generator& g, double probability) { return Uniform(g) < probability; }

// Logical node (0 ground) to its number in the circuit text.
int Number(const Generator& g, int logical) { return logical == 0 ? g.groundNumber : logical; }

// Two different logical nodes.
void PickPair(Generator& g, int& a, int& b) {
    a = Pick(g, g.nonGround + 1);
    do {
        b = Pick(g, g.nonGround + 1);
    } while (b == a);
}

// A value in one of the forms a user types: plain, with an exponent, or
// with an engineering suffix letter.
std::string FormatValue(Generator& g, double value) {
    struct Suffix {
        double multiplier;
        char letter;
    };
    static constexpr std::array<Suffix, 9> SUFFIXES = {{{1E-15, 'f'},
                                                        {1E-12, 'p'},
                                                        {1E-9, 'n'},
                                                        {1E-6, 'u'},
                                                        {1E-3, 'm'},
                                                        {1, ' '},
                                                        {1E3, 'k'},
                                                        {1E6, 'M'},
                                                        {1E9, 'G'}}};
    std::array<char, 40> buffer{};
    if (Chance(g, 0.25)) {
        std::snprintf(buffer.data(), buffer.size(), "%.6g", value);
        return buffer.data();
    }
    const Suffix* chosen = &SUFFIXES[0];
    for (const Suffix& suffix : SUFFIXES) {
        if (value >= suffix.multiplier) {
            chosen = &suffix;
        }
    }
    std::snprintf(buffer.data(), buffer.size(), "%.6g", value / chosen->multiplier);
    std::string text = buffer.data();
    if (chosen->letter != ' ') {
        text += chosen->letter;
    }
    return text;
}

// One text line: occasionally with a line number, commas or a comment, the
// way circuit files are written.
void AddLine(Generator& g, const std::string& type, int node1, int node2, const std::string& value) {
    std::string line;
    if (Chance(g, 0.1)) {
        line = std::to_string(10 * (static_cast<int>(g.circuit->lines.size()) + 1)) + " ";
    }
    const std::string separator = Chance(g, 0.15) ? "," : " ";
    line += type + separator + std::to_string(node1) + separator + std::to_string(node2) + separator + value;
    if (Chance(g, 0.1)) {
        line += "   ' generated";
    }
    g.circuit->lines.push_back(line);
}

void AddTwoTerminal(Generator& g, char letter, int a, int b) {
    // A loop of inductors only is a short-circuit loop at DC, which makes the
    // operating point that ngspice computes for a deck with lines singular.
    if (letter == 'L' && !JoinInductorGroups(g, a, b)) {
        letter = 'C';
    }
    const double f0 = g.circuit->centreFrequency;
    const double impedance = LogUniform(g, MIN_IMPEDANCE, MAX_IMPEDANCE);
    double value = impedance;
    if (letter == 'L') {
        value = impedance / (TWO_PI * f0);
    } else if (letter == 'C') {
        value = 1.0 / (TWO_PI * f0 * impedance);
    }
    ++g.elementCount;
    AddLine(g, std::string(1, letter) + std::to_string(g.elementCount), Number(g, a), Number(g, b),
            FormatValue(g, value));
    g.circuit->links.push_back({Number(g, a), Number(g, b)});
}

void AddControlledSource(Generator& g, char letter) {
    int cp = 0, cm = 0, op = 0, om = 0;
    PickPair(g, cp, cm);
    PickPair(g, op, om);
    const double gain = letter == 'V' ? UniformIn(g, 0.2, 5) : LogUniform(g, 1E-3, 2E-2);
    const double outputResistance = LogUniform(g, MIN_IMPEDANCE, MAX_IMPEDANCE);
    ++g.elementCount;
    const std::string reference = std::to_string(g.elementCount);
    AddLine(g, std::string(1, letter) + reference, Number(g, cp), Number(g, cm), FormatValue(g, gain));
    AddLine(g, "RO" + reference, Number(g, op), Number(g, om), FormatValue(g, outputResistance));
    g.circuit->links.push_back({Number(g, op), Number(g, om)});
}

// A line (T) or stub (O, S); the shield is ground more often than not.
void AddLineOrStub(Generator& g, char letter) {
    const double f0 = g.circuit->centreFrequency;
    const double length = UniformIn(g, MIN_ANGLE, MAX_ANGLE) * LIGHT_SPEED / (TWO_PI * f0);
    const double impedance = UniformIn(g, 25, 150);
    int ci = 0, si = 0;
    PickPair(g, ci, si);
    if (Chance(g, 0.7) && ci != 0) {
        si = 0;
    }
    int co = 0, so = 0;
    std::string first, second;
    if (letter == 'T') {
        do {
            PickPair(g, co, so);
            if (Chance(g, 0.7) && co != 0) {
                so = 0;
            }
        } while (co == ci && so == si);
        co = Number(g, co);
        so = Number(g, so);
    } else {
        // A stub's far-end nodes are only range-checked: any number will do.
        co = Pick(g, 33);
        so = Pick(g, 33);
        g.circuit->links.push_back({Number(g, ci), Number(g, si)});
    }
    ++g.elementCount;
    const std::string type = std::string(1, letter) + std::to_string(g.elementCount);
    AddLine(g, type, Number(g, ci), Number(g, si), FormatValue(g, length));
    AddLine(g, type, co, so, FormatValue(g, impedance));
}

char RandomTwoTerminalLetter(Generator& g) {
    static constexpr std::array<char, 4> LETTERS = {'R', 'R', 'L', 'C'};
    return LETTERS[static_cast<std::size_t>(Pick(g, 4))];
}

// A tree over the non-ground nodes, so that a signal can pass between any
// two of them through passive elements (nodes joined only through ground
// would give a transfer of 0, since ground does not move), and node 1 and
// some others joined to ground.
void AddSpanningTree(Generator& g) {
    AddTwoTerminal(g, RandomTwoTerminalLetter(g), 1, 0);
    for (int k = 2; k <= g.nonGround; ++k) {
        AddTwoTerminal(g, RandomTwoTerminalLetter(g), k, 1 + Pick(g, k - 1));
        if (Chance(g, 0.3)) {
            AddTwoTerminal(g, RandomTwoTerminalLetter(g), k, 0);
        }
    }
}

void AddExtras(Generator& g, uint64_t seed) {
    static constexpr std::array<char, 3> LINE_KINDS = {'T', 'O', 'S'};
    AddControlledSource(g, seed % 2 == 0 ? 'V' : 'I');
    AddLineOrStub(g, LINE_KINDS[seed % 3]);
    const int extras = 1 + Pick(g, g.nonGround + 2);
    for (int i = 0; i < extras; ++i) {
        const int choice = Pick(g, 10);
        if (choice < 5) {
            int a = 0, b = 0;
            PickPair(g, a, b);
            AddTwoTerminal(g, RandomTwoTerminalLetter(g), a, b);
        } else if (choice < 7) {
            AddControlledSource(g, choice == 5 ? 'V' : 'I');
        } else {
            AddLineOrStub(g, LINE_KINDS[static_cast<std::size_t>(choice - 7)]);
        }
    }
}

void ChooseSweep(Generator& g, GeneratedCircuit& circuit) {
    const double f0 = circuit.centreFrequency;
    SpiceSweep& sweep = circuit.sweep;
    sweep = SpiceSweep{};
    if (Chance(g, 0.5)) {
        static constexpr std::array<int, 3> PER_DECADE = {5, 10, 20};
        const int decades = 2 + Pick(g, 3);
        sweep.pointsPerDecade = PER_DECADE[static_cast<std::size_t>(Pick(g, 3))];
        sweep.start = f0 * std::pow(10.0, -0.5 * decades);
        sweep.stop = sweep.start * std::pow(10.0, decades);
    } else {
        sweep.linear = true;
        sweep.start = f0 * UniformIn(g, 0.05, 0.5);
        sweep.stop = f0 * UniformIn(g, 2, 6);
        sweep.pointCount = 10 + Pick(g, 141);
    }
}

}  // namespace

void GenerateCircuit(uint64_t seed, GeneratedCircuit& circuit) {
    circuit = GeneratedCircuit{};
    Generator g;
    g.random.seed(seed);
    std::iota(g.inductorGroup.begin(), g.inductorGroup.end(), 0);
    g.circuit = &circuit;
    g.nonGround = 2 + Pick(g, GENERATED_MAX_NODES - 2);
    circuit.groundIsZero = seed % 2 == 0;
    g.groundNumber = circuit.groundIsZero ? 0 : g.nonGround + 1;
    circuit.usableNodes = g.nonGround;
    circuit.centreFrequency = std::pow(10.0, UniformIn(g, 2, 8));

    AddSpanningTree(g);
    AddExtras(g, seed);
    ChooseSweep(g, circuit);
    circuit.inputNode = 1 + Pick(g, g.nonGround);
    circuit.outputNode = Chance(g, 0.1) ? circuit.inputNode : 1 + Pick(g, g.nonGround);
}

bool CircuitIsConnected(const GeneratedCircuit& circuit) {
    const int ground = circuit.groundIsZero ? 0 : circuit.usableNodes + 1;
    std::vector<int> parent(static_cast<std::size_t>(circuit.usableNodes + 2));
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&parent](int node) {
        while (parent[static_cast<std::size_t>(node)] != node) {
            node = parent[static_cast<std::size_t>(node)];
        }
        return node;
    };
    bool grounded = false;
    for (const auto& link : circuit.links) {
        if (link[0] == ground || link[1] == ground) {
            grounded = true;
        } else {
            parent[static_cast<std::size_t>(find(link[0]))] = find(link[1]);
        }
    }
    for (int node = 2; node <= circuit.usableNodes; ++node) {
        if (find(node) != find(1)) {
            return false;
        }
    }
    return grounded;
}
