// The deck writer: the circuit's components (read by
// spice_writer_elements.cpp) become a SPICE deck of ngspice's elements, with
// an inductor of DC path where a node would float and the sweep's .ac lines.
//
// Size of the DC path inductance: the circuits of the comparison tests keep every element's
// admittance above about 1E-12 S over their sweeps, and a DC path inductor of
// 1E24 H adds at most 1 / (2 pi * 1 Hz * 1E24 H) = 1.6E-25 S to a node.  In
// ngspice's modified nodal equations the inductor is a branch whose equation
// V = j omega L I is well scaled by pivoting, so its size costs no accuracy.
#include "spice/spice_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string_view>
#include <system_error>

#include "spice/spice_writer_work.h"

namespace {

using spice_writer_work::Element;
using spice_writer_work::ElementKind;
using spice_writer_work::MAX_NODE_NUMBER;
using spice_writer_work::ReadElements;

constexpr double LIGHT_SPEED = 3E8;  // m/s: a line's delay is its effective length / 3E8
constexpr double TWO_PI = 6.283185307179586;
constexpr double LOG_STOP_MARGIN = 1E-12;          // relative
constexpr double DC_PATH_INDUCTANCE = 1E24;        // henries
constexpr double LOOP_RESISTANCE_FRACTION = 1E-7;  // of the reactance at the lowest frequency

void MarkUsedNodes(const Element& element, std::array<bool, MAX_NODE_NUMBER + 1>& used) {
    const bool stub = element.kind == ElementKind::OpenStub || element.kind == ElementKind::ShortedStub;
    const bool twoTerminal = element.kind == ElementKind::Resistor || element.kind == ElementKind::Inductor ||
                             element.kind == ElementKind::Capacitor;
    const int count = (stub || twoTerminal) ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        used[static_cast<std::size_t>(element.nodes[static_cast<std::size_t>(i)])] = true;
    }
}

bool FindNodes(const std::vector<Element>& elements, SpiceCircuitNodes& nodes, std::string& message) {
    std::array<bool, MAX_NODE_NUMBER + 1> used{};
    for (const Element& element : elements) {
        MarkUsedNodes(element, used);
    }
    nodes = SpiceCircuitNodes{};
    nodes.groundIsZero = used[0];
    for (int k = 1; k <= MAX_NODE_NUMBER; ++k) {
        if (used[static_cast<std::size_t>(k)]) {
            nodes.highestNode = k;
        }
    }
    for (int k = 1; k <= nodes.highestNode; ++k) {
        if (!used[static_cast<std::size_t>(k)]) {
            message = "node " + std::to_string(k) + " is not used";
            return false;
        }
    }
    nodes.usableNodes = nodes.groundIsZero ? nodes.highestNode : nodes.highestNode - 1;
    return true;
}

// Union-find over SPICE node indices: 0 ground, 1..32 circuit nodes, then
// the far ends of open stubs.
struct NodeGroups {
    std::vector<int> parent;
};

int FindGroup(NodeGroups& groups, int node) {
    while (groups.parent[static_cast<std::size_t>(node)] != node) {
        node = groups.parent[static_cast<std::size_t>(node)];
    }
    return node;
}

// Joins the groups of a and b; false when they were one group already.
bool JoinGroups(NodeGroups& groups, int a, int b) {
    const int ga = FindGroup(groups, a);
    const int gb = FindGroup(groups, b);
    if (ga == gb) {
        return false;
    }
    groups.parent[static_cast<std::size_t>(std::max(ga, gb))] = std::min(ga, gb);
    return true;
}

// The fewest digits that read back as the same double (106.4, not
// 106.40000000000001).
std::string FormatNumber(double value) {
    std::array<char, 40> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

struct DeckWriter {
    std::string analysis = ".ac";  // the sweep's card: .ac, or .sp for the S-parameters
    int ground = 0;                // the circuit node that is SPICE's 0
    int nextFarEnd = 0;            // SPICE index of the next open stub's far end
    std::string text;
    std::vector<std::array<int, 2>> dcLinks;  // pairs of SPICE indices joined at DC
    std::vector<bool> touched;                // by SPICE index: some element uses the node
    std::vector<std::string> names;           // the element names given, in lower case as ngspice keeps them
};

// A name ngspice reads as one field: printable, without the characters
// that end a field or begin an expression or a comment.
bool IsSpiceName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return c > ' ' && c < 127 && std::string_view("(),;={}'\"$").find(c) == std::string_view::npos;
    });
}

std::string LowerCase(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool NameTaken(const DeckWriter& writer, std::string_view name) {
    return std::find(writer.names.begin(), writer.names.end(), LowerCase(name)) != writer.names.end();
}

// The circuit's own name where it is a SPICE name (wanted), else fallback,
// made unique by a suffix only where another element has it already.
std::string ClaimName(DeckWriter& writer, const std::string& wanted, const std::string& fallback) {
    const std::string base = IsSpiceName(wanted) ? wanted : fallback;
    std::string name = base;
    for (int k = 2; NameTaken(writer, name); ++k) name = base + "_" + std::to_string(k);
    writer.names.push_back(LowerCase(name));
    return name;
}

// The element's own name for a SPICE element of letter, which it begins
// with already (R, L, C) or is given in front (V and I become G).
std::string OwnName(char letter, const std::string& own) {
    return !own.empty() && std::toupper(static_cast<unsigned char>(own[0])) == letter ? own : letter + own;
}

std::string NodeName(const DeckWriter& writer, int node) {
    if (node == writer.ground) {
        return "0";
    }
    if (node > MAX_NODE_NUMBER) {
        return "far" + std::to_string(node - MAX_NODE_NUMBER);  // the open end of a stub
    }
    return std::to_string(node);
}

int SpiceIndex(const DeckWriter& writer, int node) { return node == writer.ground ? 0 : node; }

void Touch(DeckWriter& writer, std::initializer_list<int> nodes) {
    for (const int node : nodes) {
        const auto index = static_cast<std::size_t>(SpiceIndex(writer, node));
        if (writer.touched.size() <= index) {
            writer.touched.resize(index + 1);
        }
        writer.touched[index] = true;
    }
}

void WriteTwoTerminal(DeckWriter& writer, char letter, const Element& element, int number, double value) {
    const int a = element.nodes[0], b = element.nodes[1];
    Touch(writer, {a, b});
    const std::string name = ClaimName(writer, OwnName(letter, element.name), letter + std::to_string(number));
    writer.text += name + " " + NodeName(writer, a) + " " + NodeName(writer, b) + " " + FormatNumber(value) + "\n";
}

void WriteSource(DeckWriter& writer, const Element& element, int number) {
    const int cp = element.nodes[0], cm = element.nodes[1], op = element.nodes[2], om = element.nodes[3];
    const double ro = element.second;
    Touch(writer, {cp, cm, op, om});
    const double gm = element.kind == ElementKind::VoltageSource ? (1.0 / ro) * element.value : element.value;
    // G drives its current from n+ through itself to n-: n- is our output +.
    const std::string g = ClaimName(writer, OwnName('G', element.name), "G" + std::to_string(number));
    writer.text += g + " " + NodeName(writer, om) + " " + NodeName(writer, op) + " " + NodeName(writer, cp) + " " +
                   NodeName(writer, cm) + " " + FormatNumber(gm) + "\n";
    const std::string r = ClaimName(writer, OwnName('R', element.secondName), "RO" + std::to_string(number));
    writer.text += r + " " + NodeName(writer, op) + " " + NodeName(writer, om) + " " + FormatNumber(ro) + "\n";
    writer.dcLinks.push_back({SpiceIndex(writer, op), SpiceIndex(writer, om)});
}

void WriteLine(DeckWriter& writer, const Element& element, int number) {
    const int ci = element.nodes[0], si = element.nodes[1];
    int co = element.nodes[2], so = element.nodes[3];
    if (element.kind == ElementKind::OpenStub) {
        co = writer.nextFarEnd++;
        so = si;
    } else if (element.kind == ElementKind::ShortedStub) {
        co = si;
        so = si;
    }
    const double delay = element.value / LIGHT_SPEED;
    Touch(writer, {ci, si, co, so});
    const std::string name = ClaimName(writer, OwnName('T', element.name), "T" + std::to_string(number));
    writer.text += name + " " + NodeName(writer, ci) + " " + NodeName(writer, si) + " " + NodeName(writer, co) + " " +
                   NodeName(writer, so) + " Z0=" + FormatNumber(element.second) + " TD=" + FormatNumber(delay) + "\n";
    // At DC each port is Z0 in series with a source referred to its minus
    // node: it joins its own two nodes, not the other port's.
    writer.dcLinks.push_back({SpiceIndex(writer, ci), SpiceIndex(writer, si)});
    writer.dcLinks.push_back({co > MAX_NODE_NUMBER ? co : SpiceIndex(writer, co), SpiceIndex(writer, so)});
}

// An inductor that closes a loop of inductors: L a x, and R x b of 1E-7 of
// its reactance at the lowest frequency.
void WriteLoopBreak(DeckWriter& writer, const Element& element, int number, double lowestFrequency) {
    const int a = element.nodes[0], b = element.nodes[1];
    const std::string middle = "loop" + std::to_string(number);
    Touch(writer, {a, b});
    const std::string inductor = ClaimName(writer, OwnName('L', element.name), "L" + std::to_string(number));
    writer.text += inductor + " " + NodeName(writer, a) + " " + middle + " " + FormatNumber(element.value) + "\n";
    const double resistance = LOOP_RESISTANCE_FRACTION * TWO_PI * lowestFrequency * std::abs(element.value);
    const std::string resistor = ClaimName(writer, "R" + inductor, "RL" + std::to_string(number));
    writer.text += resistor + " " + middle + " " + NodeName(writer, b) + " " + FormatNumber(resistance) + "\n";
}

// drivenNode, when not 0, is held by a voltage source against ground, which
// at DC is a short like an inductor.
void WriteElements(DeckWriter& writer, const std::vector<Element>& elements, bool breakLoops, double lowestFrequency,
                   int drivenNode, int& loopBreaks) {
    NodeGroups inductorGroups;
    inductorGroups.parent.resize(MAX_NODE_NUMBER + 1);
    std::iota(inductorGroups.parent.begin(), inductorGroups.parent.end(), 0);
    if (drivenNode != 0) JoinGroups(inductorGroups, SpiceIndex(writer, drivenNode), 0);
    loopBreaks = 0;
    int number = 0;
    for (const Element& element : elements) {
        ++number;
        const int a = element.nodes[0], b = element.nodes[1];
        switch (element.kind) {
            case ElementKind::Resistor:
                WriteTwoTerminal(writer, 'R', element, number, element.value);
                writer.dcLinks.push_back({SpiceIndex(writer, a), SpiceIndex(writer, b)});
                break;
            case ElementKind::Capacitor: WriteTwoTerminal(writer, 'C', element, number, element.value); break;
            case ElementKind::Inductor:
                if (breakLoops && !JoinGroups(inductorGroups, SpiceIndex(writer, a), SpiceIndex(writer, b))) {
                    WriteLoopBreak(writer, element, number, lowestFrequency);
                    ++loopBreaks;
                } else {
                    WriteTwoTerminal(writer, 'L', element, number, element.value);
                }
                writer.dcLinks.push_back({SpiceIndex(writer, a), SpiceIndex(writer, b)});
                break;
            case ElementKind::VoltageSource:
            case ElementKind::CurrentSource: WriteSource(writer, element, number); break;
            case ElementKind::Line:
            case ElementKind::OpenStub:
            case ElementKind::ShortedStub: WriteLine(writer, element, number); break;
        }
    }
}

// One inductor from each group of nodes without a DC path to ground.
int WriteDcPaths(DeckWriter& writer) {
    NodeGroups groups;
    groups.parent.resize(static_cast<std::size_t>(writer.nextFarEnd));
    std::iota(groups.parent.begin(), groups.parent.end(), 0);
    for (const auto& link : writer.dcLinks) {
        JoinGroups(groups, link[0], link[1]);
    }
    int count = 0;
    for (int node = 1; node < writer.nextFarEnd; ++node) {
        if (node == writer.ground || FindGroup(groups, node) == 0) {
            continue;
        }
        const auto index = static_cast<std::size_t>(node);
        if (index >= writer.touched.size() || !writer.touched[index]) {
            continue;  // a node number the circuit does not use
        }
        ++count;
        const std::string name = ClaimName(writer, "LDC" + std::to_string(count), "LDC" + std::to_string(count));
        writer.text += name + " " + NodeName(writer, node) + " 0 " + FormatNumber(DC_PATH_INDUCTANCE) + "\n";
        JoinGroups(groups, node, 0);
    }
    return count;
}

// ngspice's decade sweep takes floor(log10(f2 / f1) * n) + 1 points and fits
// their ratio to end at f2, which is a stretch of the qz sweep when n makes
// the count come out right.  A stop LOG_STOP_MARGIN higher may be needed where
// rounding leaves the product a hair below a whole number; it moves the
// frequencies by less than that.
bool FindPointsPerDecade(double f1, double f2, int count, int& perDecade, double& stop) {
    const double decades = std::log10(f2 / f1);
    if (!(decades > 0) || count < 2) return false;
    const auto low = static_cast<long>(std::floor((count - 1) / decades)) - 1;
    const auto high = static_cast<long>(std::ceil(count / decades)) + 1;
    for (const double margin : {0.0, LOG_STOP_MARGIN}) {
        const double f2Given = f2 * (1 + margin);
        for (long n = std::max(1L, low); n <= high; ++n) {
            if (std::floor(std::log10(f2Given / f1) * static_cast<double>(n)) + 1 == count) {
                perDecade = static_cast<int>(n);
                stop = f2Given;
                return true;
            }
        }
    }
    return false;
}

void WriteDecadeLine(DeckWriter& writer, int perDecade, double start, double stop) {
    writer.text += writer.analysis + " dec " + std::to_string(perDecade) + " " + FormatNumber(start) + " " +
                   FormatNumber(stop) + "\n";
}

// A point count that no whole number per decade gives is swept in stretches
// of one .ac line each, each printed as a table of its own; a stretch of one
// point is a linear sweep of one (ngspice does not finish a decade sweep of
// one point).
bool WriteDecadeStretches(DeckWriter& writer, const SpiceDeckRequest& request) {
    const int count = request.pointCount;
    const long double f1 = request.startFrequency;
    const long double ratio = std::exp(std::log(request.stopFrequency / f1) / (count - 1));
    std::vector<double> f(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) f[static_cast<std::size_t>(j)] = static_cast<double>(f1 * std::pow(ratio, j));
    f[static_cast<std::size_t>(count - 1)] = request.stopFrequency;
    const auto fPoint = [&f](int j) { return f[static_cast<std::size_t>(j)]; };
    int first = 0;
    while (first < count) {
        const int remaining = count - first;
        bool found = false;
        for (int steps = remaining - 1; steps >= 1 && !found; --steps) {
            int perDecade = 0;
            double stop = 0;
            const double fa = f[static_cast<std::size_t>(first)], fb = f[static_cast<std::size_t>(first + steps)];
            if (!FindPointsPerDecade(fa, fb, steps + 1, perDecade, stop)) continue;
            WriteDecadeLine(writer, perDecade, fa, stop);
            first += steps + 1;
            found = true;
        }
        if (!found) {
            const std::string single = FormatNumber(fPoint(first));
            writer.text += writer.analysis + " lin 1 " + single + " " + single + "\n";
            ++first;
        }
    }
    return true;
}

bool WriteSweep(DeckWriter& writer, const SpiceDeckRequest& request, std::string& message) {
    if (request.linearAxis) {
        if (!(request.stopFrequency >= request.startFrequency)) {
            message = "ngspice sweeps upwards only: the stop frequency is below the start";
            return false;
        }
        writer.text += writer.analysis + " lin " + std::to_string(request.pointCount) + " " +
                       FormatNumber(request.startFrequency) + " " + FormatNumber(request.stopFrequency) + "\n";
        return true;
    }
    if (!(request.stopFrequency > request.startFrequency)) {
        message = "ngspice sweeps upwards only: the stop frequency is not above the start";
        return false;
    }
    int perDecade = 0;
    double stop = 0;
    if (FindPointsPerDecade(request.startFrequency, request.stopFrequency, request.pointCount, perDecade, stop)) {
        WriteDecadeLine(writer, perDecade, request.startFrequency, stop);
        return true;
    }
    if (!WriteDecadeStretches(writer, request)) {
        message = "ngspice's decade sweep cannot make these " + std::to_string(request.pointCount) + " points";
        return false;
    }
    return true;
}

void WriteEnd(DeckWriter& writer, const SpiceDeckRequest& request, const std::string& inputName,
              const std::string& outputName) {
    if (request.end == SpiceDeckEnd::Scattering) {
        writer.text +=
            ".control\n"
            "set numdgt=17\n"
            "set wr_singlescale\n"
            "run\n"
            "wrdata " +
            request.dataFileName +
            " S_1_1 S_2_1 S_1_2 S_2_2\n"
            "quit 0\n"
            ".endc\n"
            ".end\n";
        return;
    }
    if (request.end == SpiceDeckEnd::Data) {
        writer.text +=
            ".control\n"
            "set numdgt=17\n"
            "set wr_singlescale\n"
            "run\n"
            "wrdata " +
            request.dataFileName + " v(" + inputName + ") v(" + outputName +
            ")\n"
            "quit 0\n"
            ".endc\n"
            ".end\n";
        return;
    }
    // The print in 12 digits, the phase in degrees.
    writer.text += ".print ac vm(" + outputName + ") vp(" + outputName +
                   ")\n"
                   ".control\n"
                   "set numdgt=12\n"
                   "set units=degrees\n"
                   ".endc\n"
                   ".end\n";
}

}  // namespace

bool ReadSpiceCircuitNodes(const std::vector<std::string>& lines, SpiceCircuitNodes& nodes, std::string& message) {
    std::vector<Element> elements;
    return ReadElements(lines, elements, message) && FindNodes(elements, nodes, message);
}

bool WriteSpiceDeck(const std::vector<std::string>& lines, const SpiceDeckRequest& request, SpiceDeckText& deck,
                    std::string& message) {
    std::vector<Element> elements;
    SpiceCircuitNodes nodes;
    if (!ReadElements(lines, elements, message) || !FindNodes(elements, nodes, message)) {
        return false;
    }
    const int inputNode = request.inputNode, outputNode = request.outputNode;
    if (inputNode < 1 || inputNode > nodes.usableNodes || outputNode < 1 || outputNode > nodes.usableNodes) {
        message = "input or output node outside 1.." + std::to_string(nodes.usableNodes);
        return false;
    }
    deck = SpiceDeckText{};
    for (const Element& element : elements) {
        deck.hasLines = deck.hasLines || element.kind == ElementKind::Line || element.kind == ElementKind::OpenStub ||
                        element.kind == ElementKind::ShortedStub;
    }
    DeckWriter writer;
    writer.ground = nodes.groundIsZero ? 0 : nodes.highestNode;
    writer.nextFarEnd = MAX_NODE_NUMBER + 1;
    std::string title = request.title;
    std::replace(title.begin(), title.end(), '\n', ' ');
    writer.text = (title.empty() ? std::string("qz circuit") : title) + "\n";
    // A linear deck needs no operating point; a T element is not counted as
    // linear, so a deck with lines gets one.
    writer.text += ".option noopac\n";
    const bool voltageDrive = request.end == SpiceDeckEnd::Print;
    WriteElements(writer, elements, deck.hasLines, std::min(request.startFrequency, request.stopFrequency),
                  voltageDrive ? inputNode : 0, deck.loopBreakCount);
    const std::string inputName = NodeName(writer, inputNode);
    if (voltageDrive) {
        // The input held at 1 V: V(output) is the transfer itself.
        writer.text += ClaimName(writer, "VIN", "VIN") + " " + inputName + " 0 DC 0 AC 1\n";
        writer.dcLinks.push_back({SpiceIndex(writer, inputNode), 0});
    } else if (request.end == SpiceDeckEnd::Scattering) {
        // A port source is its z0 in series with the source, at DC too, so
        // it joins its node to ground through a resistance, not a short.
        const std::string z0 = FormatNumber(request.referenceImpedance);
        writer.text +=
            ClaimName(writer, "VPORT1", "VPORT1") + " " + inputName + " 0 DC 0 AC 1 portnum 1 z0 " + z0 + "\n";
        writer.text += ClaimName(writer, "VPORT2", "VPORT2") + " " + NodeName(writer, outputNode) +
                       " 0 DC 0 AC 0 portnum 2 z0 " + z0 + "\n";
        writer.dcLinks.push_back({SpiceIndex(writer, inputNode), 0});
        writer.dcLinks.push_back({SpiceIndex(writer, outputNode), 0});
        writer.analysis = ".sp";
    } else {
        writer.text += ClaimName(writer, "IIN", "IIN") + " 0 " + inputName + " DC 0 AC 1\n";
    }
    if (deck.hasLines) deck.dcPathCount = WriteDcPaths(writer);
    if (!WriteSweep(writer, request, message)) return false;
    WriteEnd(writer, request, inputName, NodeName(writer, outputNode));
    deck.text = writer.text;
    return true;
}
