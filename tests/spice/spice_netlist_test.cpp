// The converter and the ngspice runner on their own, against closed forms:
// before ngspice can judge the engine, the decks must mean what the circuit
// text means.  Each row is a small circuit whose transfer V(out) / V(in) is
// known by hand, and covers one rule of the conversion (ground renaming, the
// direction of the controlled sources, line delay, open and shorted stubs,
// the DC fixes that a deck with lines needs).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "spice/ngspice_run.h"
#include "spice/spice_netlist.h"

namespace {

using Complex = std::complex<double>;

constexpr double TWO_PI = 6.283185307179586;
constexpr double LIGHT_SPEED = 3E8;
// ngspice solves in double precision; on these small, well-conditioned
// circuits its results agree with the closed forms far more closely.
constexpr double CLOSED_FORM_TOLERANCE = 1E-9;

Complex RcLowPass(double f, double r, double c) { return 1.0 / Complex(1.0, TWO_PI * f * r * c); }

// A source resistance rs into a node loaded by the admittance y.
Complex Divider(double rs, Complex y) {
    // Inverting first lets parallel loads be summed as admittances by the caller; y must not be
    // zero, which the 1/100 of the load resistor ensures in both stub rows.
    const Complex z = 1.0 / y;
    return z / (rs + z);
}

// R times C is 159.155 us, which puts the corner at 1 kHz, well inside the row's sweep.
Complex ExpectRcGroundZero(double f) { return RcLowPass(f, 1E3, 159.155E-9); }
Complex ExpectRcGroundLast(double f) { return RcLowPass(f, 2.2E3, 47E-9); }
// The output resistance of 50 and the load of 150 divide the gain: 10 * 0.75 = 7.5, with a
// positive sign. The unnamed frequency parameter is there only to fit the function pointer in
// ClosedFormCase.
Complex ExpectVoltageSource(double) { return 10.0 * (150.0 / (50.0 + 150.0)); }
// RO and RC lie in parallel, about 4296 ohms, so the gain is about -171.8. The minus sign is what
// catches a controlled source turned the wrong way round.
Complex ExpectTransistor(double) { return -40E-3 * (50E3 * 4.7E3 / (50E3 + 4.7E3)); }
// The 75 ohm load equals the line's impedance, so nothing is reflected and the magnitude stays 1.
// A length of 4.5 at LIGHT_SPEED delays by 15 ns, or -5.4 degrees at 1 MHz.
Complex ExpectMatchedLine(double f) { return std::exp(Complex(0, -TWO_PI * f * 4.5 / LIGHT_SPEED)); }
Complex ExpectOpenStub(double f) {
    // Electrical length of the stub in radians; a length of 0.6 is a quarter wave at 125 MHz,
    // where the tangent has its pole.
    const double theta = TWO_PI * f * 0.6 / LIGHT_SPEED;
    return Divider(50, Complex(1.0 / 100, std::tan(theta) / 60));
}
// Same divider as the open stub, but the stub's susceptance is -cot(theta) / 60, which has its
// poles where theta is a multiple of pi, first at 0 and 250 MHz.
Complex ExpectShortedStub(double f) {
    const double theta = TWO_PI * f * 0.6 / LIGHT_SPEED;
    return Divider(50, Complex(1.0 / 100, -1.0 / (std::tan(theta) * 60)));
}
// Two capacitors in series divide by the inverse of their sizes, independent of frequency: 2.2 /
// 9.0 = 0.2444. The inductor added to give node 3 its DC path must therefore leave this ratio
// within the tolerance, even at 1 Hz.
Complex ExpectCapacitiveDivider(double) { return 2.2E-9 / (2.2E-9 + 6.8E-9); }
// L1 and L2 in series give 2.2 / 3.2 = 0.6875 at any frequency. L3 lies across the input, so it
// closes the loop without entering the ratio.
Complex ExpectInductiveDivider(double) { return 2.2E-6 / (1E-6 + 2.2E-6); }

struct ClosedFormCase {
    const char* name;
    std::vector<std::string> lines;
    int inputNode;
    int outputNode;
    SpiceSweep sweep;
    // Called with the frequency ngspice reports for a point; returns V(output) / V(input), not a
    // voltage.
    Complex (*expected)(double f);
    int dcPaths;     // DC path inductors the deck must get
    int loopBreaks;  // inductors that must get a series resistance
};

// Leaves linear at false, so pointCount keeps its default and is ignored. The range should span
// whole decades, since ExpectedFrequency steps from start and never looks at stop.
SpiceSweep LogSweep(double start, double stop, int perDecade) {
    SpiceSweep sweep;
    sweep.start = start;
    sweep.stop = stop;
    sweep.pointsPerDecade = perDecade;
    return sweep;
}

// The count includes both ends and must be at least 2, because ExpectedFrequency divides by count
// - 1.
SpiceSweep LinearSweep(double start, double stop, int count) {
    SpiceSweep sweep;
    sweep.linear = true;
    sweep.start = start;
    sweep.stop = stop;
    sweep.pointCount = count;
    return sweep;
}

// The stub rows sweep from 7 to 407 MHz in 10 MHz steps, so they pass 125, 250 and 375 MHz without
// hitting them and the tangent and cotangent stay finite. In the last two rows the line T1 has no
// part in the expected ratio; it is there because the DC fixes apply to decks with lines.
std::vector<ClosedFormCase> ClosedFormCases() {
    return {
        {.name = "RC low-pass, ground node 0",
         .lines = {"R1 1 2 1k", "C1 2 0 159.155n"},
         .inputNode = 1,
         .outputNode = 2,
         .sweep = LogSweep(1, 1E9, 10),
         .expected = ExpectRcGroundZero,
         .dcPaths = 0,
         .loopBreaks = 0},
        {.name = "RC low-pass, ground the last node",
         .lines = {"' ground is node 3", "R1 1 2 2.2k", "C1,2,3,47n"},
         .inputNode = 1,
         .outputNode = 2,
         .sweep = LinearSweep(100, 20E3, 67),
         .expected = ExpectRcGroundLast,
         .dcPaths = 0,
         .loopBreaks = 0},
        {.name = "voltage source puts current into output +",
         .lines = {"R1 1 0 1k", "V1 1 0 10", "RO 2 0 50", "RL 2 0 150"},
         .inputNode = 1,
         .outputNode = 2,
         .sweep = LogSweep(10, 1E5, 5),
         .expected = ExpectVoltageSource,
         .dcPaths = 0,
         .loopBreaks = 0},
        {.name = "current source as a transistor: emitter output +, collector output -",
         .lines = {"R1 1 0 1k", "I1 1 0 40m", "RO 0 2 50k", "RC 2 0 4.7k"},
         .inputNode = 1,
         .outputNode = 2,
         .sweep = LogSweep(10, 1E5, 5),
         .expected = ExpectTransistor,
         .dcPaths = 0,
         .loopBreaks = 0},
        {.name = "matched line: pure delay",
         .lines = {"T1 1 0 4.5", "T1 2 0 75", "RL 2 0 75"},
         .inputNode = 1,
         .outputNode = 2,
         .sweep = LinearSweep(1E6, 301E6, 61),
         .expected = ExpectMatchedLine,
         .dcPaths = 0,
         .loopBreaks = 0},
        {.name = "open stub: +j tan(theta) / Z0",
         .lines = {"RS 1 2 50", "O1 2 0 0.6", "O1 7 0 60", "RL 2 0 100"},
         .inputNode = 1,
         .outputNode = 2,
         .sweep = LinearSweep(7E6, 407E6, 41),
         .expected = ExpectOpenStub,
         .dcPaths = 0,
         .loopBreaks = 0},
        {.name = "shorted stub: -j cot(theta) / Z0",
         .lines = {"RS 1 2 50", "S1 2 0 0.6", "S1 2 0 60", "RL 2 0 100"},
         .inputNode = 1,
         .outputNode = 2,
         .sweep = LinearSweep(7E6, 407E6, 41),
         .expected = ExpectShortedStub,
         .dcPaths = 0,
         .loopBreaks = 0},
        {.name = "node without DC path in a deck with a line",
         .lines = {"R1 1 0 1k", "C1 1 3 2.2n", "C2 3 0 6.8n", "T1 1 0 2", "T1 2 0 50", "RL 2 0 50"},
         .inputNode = 1,
         .outputNode = 3,
         .sweep = LogSweep(1, 1E9, 10),
         .expected = ExpectCapacitiveDivider,
         .dcPaths = 1,
         .loopBreaks = 0},
        {.name = "loop of inductors in a deck with a line",
         .lines = {"L1 1 2 1u", "L2 2 0 2.2u", "L3 1 0 4.7u", "T1 1 0 1", "T1 3 0 50", "RL 3 0 50"},
         .inputNode = 1,
         .outputNode = 2,
         .sweep = LogSweep(1E3, 1E9, 10),
         .expected = ExpectInductiveDivider,
         .dcPaths = 0,
         .loopBreaks = 1},
    };
}

// Computes the sweep grid independently of the deck. From 7 to 407 MHz with 41 points, index 1 is
// 17 MHz; from 1 Hz at 10 per decade, index 10 is 10 Hz.
double ExpectedFrequency(const SpiceSweep& sweep, int index) {
    if (sweep.linear) {
        return sweep.start + index * (sweep.stop - sweep.start) / (sweep.pointCount - 1);
    }
    return sweep.start * std::pow(10.0, static_cast<double>(index) / sweep.pointsPerDecade);
}

TEST(SpiceNetlist, NgspiceIsInstalled) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
}

// The ASSERT checks end the whole test at the first row that fails them, while the EXPECT checks
// let the remaining points and rows run.
TEST(SpiceNetlist, DecksAgreeWithClosedForms) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    for (const ClosedFormCase& row : ClosedFormCases()) {
        SCOPED_TRACE(row.name);
        SpiceDeck deck;
        std::string message;
        // This deck serves the two counts below and the failure output; RunNgspice is given the
        // circuit lines, not this deck, so the file name here is arbitrary.
        ASSERT_TRUE(ConvertCircuitToSpice(row.lines, row.inputNode, row.outputNode, row.sweep, "x.txt", deck, message))
            << message;
        EXPECT_EQ(deck.dcPathCount, row.dcPaths) << deck.text;
        EXPECT_EQ(deck.loopBreakCount, row.loopBreaks) << deck.text;

        std::vector<SpicePoint> points;
        ASSERT_TRUE(RunNgspice(row.lines, row.inputNode, row.outputNode, row.sweep, points, message)) << message;
        // Checked before the loop so that a run that stopped early, or returned no points, cannot
        // pass by comparing fewer of them.
        ASSERT_EQ(static_cast<int>(points.size()), SweepPointCount(row.sweep));
        for (std::size_t i = 0; i < points.size(); ++i) {
            const SpicePoint& point = points[i];
            EXPECT_NEAR(point.frequency, ExpectedFrequency(row.sweep, static_cast<int>(i)), 1E-9 * point.frequency)
                << "point " << i;
            // The deck drives the input with a current, so V(input) varies with the circuit's
            // input impedance; only the ratio can be compared with the closed form.
            const Complex transfer = point.output / point.input;
            const Complex expected = row.expected(point.frequency);
            // The distance between the complex values is taken relative to the expected magnitude,
            // so a wrong phase fails as well as a wrong amplitude, and small transfers far above a
            // corner are held to the same precision.
            EXPECT_LE(std::abs(transfer - expected), CLOSED_FORM_TOLERANCE * std::abs(expected))
                << "at " << point.frequency << " Hz: ngspice " << transfer << ", closed form " << expected;
        }
    }
}

// Needs no ngspice, as the conversion itself must return false.
TEST(SpiceNetlist, UnreadableLinesAreRefused) {
    struct BadCase {
        const char* name;
        std::vector<std::string> lines;
    };
    const std::vector<BadCase> cases = {
        {"unknown type", {"R1 1 2 1k", "X1 2 0 1k"}},
        {"source without its resistance line", {"R1 1 0 1k", "V1 1 0 10"}},
        {"line pair with a different second letter", {"R1 1 0 1k", "T1 1 0 3", "S1 2 0 50"}},
        {"node 2 unused", {"R1 1 0 1k", "R2 3 0 1k"}},
        {"bad value", {"R1 1 2 1x", "R2 2 0 1k"}},
    };
    for (const BadCase& row : cases) {
        SpiceDeck deck;
        std::string message;
        // Node 1 occurs in each row and serves as both input and output, so the refusal comes from
        // the lines and not from a missing port. The message must be filled too.
        EXPECT_FALSE(ConvertCircuitToSpice(row.lines, 1, 1, SpiceSweep{}, "x.txt", deck, message)) << row.name;
        EXPECT_FALSE(message.empty()) << row.name;
    }
}

// The deck of --to-spice keeps the circuit's names where SPICE takes them,
// suffixed only where two would be one name for ngspice (which does not
// mind case), and its values in the fewest digits that read back alike.
TEST(SpiceNetlist, DeckKeepsTheCircuitsNamesAndTheShortestDigits) {
    // RS and Rs differ only in case, so the second gets a suffix. C(1) becomes C3, which pushes
    // the circuit's own C3 to C3_2, and LDC1 does the same to the added inductor. Nodes 6 and 7
    // hang on capacitors but are joined by LDC1, so one DC path at node 6 serves both.
    const std::vector<std::string> lines = {
        "RS 1 2 106.4", "Rs 2 3 50", "C(1) 3 0 1n", "VAMP 3 0 100", "ROUT 4 0 0.1", "IG 3 0 1m",
        "R 4 0 1e18",   "T1 4 0 3",  "T1 5 0 50",   "O1 5 0 0.75",  "O1 0 0 75",    "L1 5 0 1u",
        "LDC1 6 7 1u",  "C2 7 0 1n", "C3 5 6 1n",   "10 RL 5 0 1k",
    };
    SpiceDeckRequest request;
    request.title = "names";
    // The input node and the deck's end keep their defaults, which is why the list below expects a
    // voltage source VIN at node 1 instead of the current drive of the comparison decks.
    request.outputNode = 5;
    SpiceDeckText deck;
    std::string message;
    ASSERT_TRUE(WriteSpiceDeck(lines, request, deck, message)) << message;
    // The newlines around each entry force a match of a complete line, whatever its position. VAMP
    // becomes a current source of 100 / 0.1 = 1000 S beside ROUT, its nodes written 0 4 so that
    // current flows into node 4. The delays are length over 3E8: 3 gives 1e-08 and 0.75 gives
    // 2.5e-09.
    for (const char* expected :
         {"\nRS 1 2 106.4\n", "\nRs_2 2 3 50\n", "\nC3 3 0 1e-09\n", "\nGVAMP 0 4 3 0 1000\n", "\nROUT 4 0 0.1\n",
          "\nGIG 0 4 3 0 0.001\n", "\nR 4 0 1e+18\n", "\nT1 4 0 5 0 Z0=50 TD=1e-08\n",
          "\nTO1 5 0 far1 0 Z0=75 TD=2.5e-09\n", "\nL1 5 0 1e-06\n", "\nLDC1 6 7 1e-06\n", "\nC3_2 5 6 1e-09\n",
          "\nRL 5 0 1000\n", "\nLDC1_2 6 0 1e+24\n", "\nVIN 1 0 DC 0 AC 1\n"}) {
        EXPECT_NE(deck.text.find(expected), std::string::npos) << expected << " in\n" << deck.text;
    }
}

}  // namespace
