// The deck reader on its own: values, the sweep's frequencies, the circuit
// lines a deck becomes, and every refusal with its position.  The numbers
// that stand for ngspice's reading (suffixes, point counts, the last
// frequency of an octave sweep) were read off ngspice-39 running the same
// lines; spice_compare_test, spice_deck_compare_test and
// spice_deck_forms_test compare whole responses with ngspice, and
// spice_deck_expression_test holds the parameters and expressions.
#include "spice/spice_deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "spice/deck_reading.h"

namespace {

// Checks the deck reader from its smallest parts upward: ReadSpiceValue and SpiceSweepOf are
// called directly, then whole decks go through Read into a fresh Reading. After Read either
// report.failed is set and ErrorOf gives the refusal, or the circuit is filled in and Components,
// Header and WarningsOf show its parts. Refusals and warnings start with line:column, where 0:0
// stands for the deck as a whole. Lines of the circuit's text are counted from 1, comment lines
// first, then the components. The later tests cover the limits on nodes, lines, name lengths and
// deck size.
TEST(SpiceValue, ReadsAsNgspiceReads) {
    struct Case {
        const char* text;
        double value;
        // True where the text can easily be taken for another value than the one read.
        bool odd;
    };
    // Reading stops at the suffix, so 4k7 is 4000 and 2mil5 is two mils, and both are odd because
    // digits follow. M is milli in either case, but only the capital is odd. Letters that form no
    // suffix are dropped as a unit: 1a is 1. Here mil is 25.4E-6, unlike in an expression.
    const Case cases[] = {
        {"1k", 1E3, false},       {"1K", 1E3, false},       {"4k7", 4E3, true},     {"1k5", 1E3, true},
        {"1M", 1E-3, true},       {"1m", 1E-3, false},      {"1MOhm", 1E-3, true},  {"1Meg", 1E6, false},
        {"1MEG", 1E6, false},     {"10MEGohm", 1E7, false}, {"1mega", 1E6, false},  {"1mil", 25.4E-6, false},
        {"1Mil", 25.4E-6, false}, {"2mil5", 50.8E-6, true}, {"10uF", 1E-5, false},  {"1kOhm", 1E3, false},
        {"1e3k", 1E6, false},     {"1e-3meg", 1E3, false},  {".5k", 500, false},    {"5.", 5, false},
        {"+5", 5, false},         {"-5", -5, false},        {"1.5e", 1.5, false},   {"1F", 1E-15, false},
        {"3mA", 3E-3, false},     {"1a", 1, false},         {"10Ohm", 10, false},   {"2.2.2", 2.2, true},
        {"1g", 1E9, false},       {"1T", 1E12, false},      {"100p", 1E-10, false}, {"4.7n", 4.7E-9, false},
    };
    for (const Case& c : cases) {
        double value = 0;
        bool odd = false;
        ASSERT_TRUE(ReadSpiceValue(c.text, value, odd)) << c.text;
        EXPECT_NEAR(value, c.value, std::abs(c.value) * 1E-15) << c.text;
        EXPECT_EQ(odd, c.odd) << c.text;
    }
    // A value needs a digit before any suffix or exponent, so a lone sign, point or letter is
    // refused.
    for (const char* text : {"", "k", "abc", ".", "-", "e5", "+k"}) {
        double value = 0;
        bool odd = false;
        EXPECT_FALSE(ReadSpiceValue(text, value, odd)) << text;
    }
    double value = 0;
    bool odd = false;
    ASSERT_TRUE(ReadSpiceValue("10u", value, odd));
    // Compared exactly, not within a tolerance: multiplying 10 by 1E-6 after the conversion would
    // round a second time and could miss 1E-5 by the last bit.
    EXPECT_EQ(value, 1E-5) << "a power-of-ten suffix joins the exponent";
    // Overflow and underflow are no failure at this level; they come back as infinity and 0. A
    // deck's element values are held to 1E-18 to 1E18 later.
    ASSERT_TRUE(ReadSpiceValue("1e400", value, odd));
    EXPECT_TRUE(std::isinf(value));
    ASSERT_TRUE(ReadSpiceValue("1e-400", value, odd));
    EXPECT_EQ(value, 0);
}

TEST(SpiceSweep, PointsAsNgspiceCountsThem) {
    struct Case {
        SpiceSweepKind kind;
        int n;
        double f1, f2;
        int points;
        double stop;  // ngspice's last frequency
    };
    // An octave sweep keeps its ratio and may end off F2: 10 to 100E3 is 13.29 octaves, 12 points
    // in each make 159 whole steps, so 160 points, the last at 10 * 2^13.25 = 97419.8. A sixth
    // point at 3.1748 is taken when F2 is 3.171 but not when it is 3.1705. A decade sweep counts
    // whole steps too, then stretches its ratio to end on F2: five steps fit below 46.42 but only
    // four below 46.41, because 10^(5/3) is 46.416. For a linear sweep n is the total.
    const Case cases[] = {
        {SpiceSweepKind::Octave, 12, 10, 100E3, 160, 97419.8468610235286},
        {SpiceSweepKind::Octave, 3, 1, 3.171, 6, 3.174802103936399},    // within the tolerance of F2
        {SpiceSweepKind::Octave, 3, 1, 3.1705, 5, 2.5198420997897464},  // beyond it
        {SpiceSweepKind::Octave, 1, 1, 15, 4, 8},
        {SpiceSweepKind::Decade, 10, 1, 1E3, 31, 1E3},
        {SpiceSweepKind::Decade, 3, 1, 99, 6, 99},  // the ratio fitted to F2
        {SpiceSweepKind::Decade, 3, 1, 46.41, 5, 46.41},
        {SpiceSweepKind::Decade, 3, 1, 46.42, 6, 46.42},
        {SpiceSweepKind::Decade, 1, 1.1, 1100, 4, 1100},
        {SpiceSweepKind::Decade, 12, 10, 100E3, 49, 100E3},
        {SpiceSweepKind::Linear, 7, 1, 2, 7, 2},
        {SpiceSweepKind::Linear, 1000, 1, 1E6, 1000, 1E6},
    };
    for (const Case& c : cases) {
        SpiceSweep sweep;
        ASSERT_TRUE(SpiceSweepOf(c.kind, c.n, c.f1, c.f2, sweep));
        EXPECT_EQ(sweep.pointCount, c.points) << c.n << " " << c.f1 << " " << c.f2;
        EXPECT_NEAR(sweep.stopFrequency, c.stop, c.stop * 1E-15) << c.n << " " << c.f1 << " " << c.f2;
        EXPECT_EQ(sweep.startFrequency, c.f1);
        EXPECT_EQ(sweep.linearAxis, c.kind == SpiceSweepKind::Linear);
    }
    SpiceSweep sweep;
    // The three refusals are a start of 0, which no ratio can leave, a start above the stop, and
    // no points.
    EXPECT_FALSE(SpiceSweepOf(SpiceSweepKind::Decade, 10, 0, 1E3, sweep));
    EXPECT_FALSE(SpiceSweepOf(SpiceSweepKind::Decade, 10, 1E3, 1, sweep));
    EXPECT_FALSE(SpiceSweepOf(SpiceSweepKind::Linear, 0, 1, 2, sweep));
}

TEST(SpiceDeck, BecomesCircuitLines) {
    struct Case {
        const char* what;
        std::string deck;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"R, L, C; input first, output last; case, comments and continuation",
         "title\n* comment\nv1 IN 0 ac 1\nR1 in Mid 1K ; remark\nl1 mid OUT 1m $ remark\n+ \nC1 out\n+ 0 1n\n"
         ".AC DEC 10 1 1meg\n.print ac vdb(OUT)\n",
         {"R1 1 2 1000", "L1 2 3 0.001", "C1 3 0 1e-09"}},
        {"the output named by .print comes last",
         "t\nV1 a 0 AC 1\nR1 a b 1k\nR2 b c 1k\nR3 c 0 1k\n.ac lin 10 1 10\n.print ac v(b)\n",
         {"R1 1 3 1000", "R2 3 2 1000", "R3 2 0 1000"}},
        {"E is V behind a small output resistance; G is I, its output + its N-",
         "t\nV1 in 0 AC 1\nR1 in 0 1k\nE1 out 0 in 0 10\nG2 0 x in 0 1m\nR2 x 0 1k\nR3 out x 1k\n.ac lin 5 1 2\n"
         ".print ac v(out)\n",
         {"R1 1 0 1000", "VE1 1 0 10", "RE1 3 0 1e-07", "IG2 1 0 0.001", "RG2 2 0 1e+18", "R2 2 0 1000",
          "R3 3 2 1000"}},
        {"a V without AC joins its nodes; an I without AC is left out",
         "t\nV1 in 0 AC 1\nR1 in a 1k\nVs a b DC 5\nR2 b 0 1k\nIb a 0 1m\nR3 b out 1k\nR4 out 0 1k\n"
         ".ac lin 5 1 2\n.print ac v(out)\n",
         {"R1 1 2 1000", "R2 2 0 1000", "R3 2 3 1000", "R4 3 0 1000"}},
        {"T stays T; an open far end makes O, a shorted one S",
         "t\nV1 in 0 AC 1\nR1 in a 50\nT1 a 0 b 0 Z0=50 TD=1n\nT2 b 0 open 0 z0 = 75 f=100meg\n"
         "T3 b 0 c c ZO=60 TD=2n NL=0.5\nR2 b 0 50\n.ac lin 5 1meg 2meg\n.print ac v(b)\n",
         {"R1 1 2 50", "T1 2 0 0.30000000000000004", "T1 3 0 50", "OT2 3 0 0.75", "OT2 0 0 75",
          "ST3 3 0 0.6000000000000001", "ST3 0 0 60", "R2 3 0 50"}},
        {"subcircuits are flattened; inner nodes are named after the instance",
         "t\nV1 in 0 AC 1\nX1 in mid half\nX2 mid out half\nRl out 0 1k\n.subckt half a y\nR1 a m 1k\nR2 m y 1k\n"
         ".ends half\n.ac lin 5 1 2\n.print ac v(out)\n",
         {"R1.x1 1 2 1000", "R2.x1 2 3 1000", "R1.x2 3 4 1000", "R2.x2 4 5 1000", "Rl 5 0 1000"}},
        {"gnd is ground, as in ngspice; the lines after .end are read, as ngspice 39 reads them",
         "t\nV1 in GND AC 1\nR1 in out 1k\nR2 out gnd 1k\n.ac lin 5 1 2\n.print ac v(out)\n.end\nR3 out 0 2k\n",
         {"R1 1 2 1000", "R2 2 0 1000", "R3 2 0 2000"}},
        {"a gain of 0: E shorts its output, G drops out",
         "t\nV1 in 0 AC 1\nR1 in out 1k\nE1 out 0 in 0 0\nG1 out 0 in 0 0\n.ac lin 5 1 2\n.print ac v(out)\n",
         {"R1 1 2 1000", "RE1 2 0 1e-07"}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure below, including the ones that print only lines.
        SCOPED_TRACE(c.what);
        Reading reading;
        Read(reading, c.deck);
        ASSERT_FALSE(reading.report.failed) << ErrorOf(reading);
        EXPECT_EQ(Components(reading), c.lines);
        EXPECT_EQ(reading.circuit->inputNode, 1);
        // This holds for the decks of this table, whose outputs differ from their inputs; an
        // output on the input node is node 1, as a later test shows.
        EXPECT_EQ(reading.circuit->outputNode, reading.circuit->nodeCount);
    }
}

TEST(SpiceDeck, OptionsReltolDecidesTheOctaveSweepsLastPoint) {
    // ngspice-39: 6 points with its tolerance of 1E-3, 5 with 1E-6, whether
    // .options stands before or after .ac.
    const std::string deck = "t\nV1 in 0 AC 1\nR1 in out 1k\nR2 out 0 1k\n.print ac v(out)\n";
    struct Case {
        std::string lines;
        int points;
    };
    // The sixth point would lie at 3.1748, about 0.1 percent above F2. That passes with the
    // default tolerance and fails with 1E-6, here also written as 1u. The second row sets the
    // option after .ac, so the points cannot be counted before the whole deck has been read.
    const Case cases[] = {
        {".ac oct 3 1 3.171\n", 6},
        {".ac oct 3 1 3.171\n.options reltol=1e-6\n", 5},
        {".OPTION RELTOL = 1u\n.ac oct 3 1 3.171\n", 5},
    };
    for (const Case& c : cases) {
        Reading reading;
        Read(reading, deck + c.lines);
        ASSERT_FALSE(reading.report.failed) << ErrorOf(reading);
        EXPECT_EQ(reading.circuit->sweep.pointCount, c.points) << c.lines;
    }
    Reading bad;
    Read(bad, deck + ".ac oct 3 1 3.171\n.options reltol=2\n");
    // The position is that of the value, not of the name reltol.
    EXPECT_EQ(ErrorOf(bad), "7:17: reltol must lie between 0 and 1");
}

// The comment lines have to let a reader run the circuit file like the deck: which node is which
// number, and the options for the sweep. The stop is ngspice's last frequency, 97419.8, and not
// the 100k of the .ac line.
TEST(SpiceDeck, CommentLinesNameTheDeckTheNodesAndTheSweep) {
    Reading reading;
    Read(reading, "RC low pass\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n.ac oct 12 10 100k\n.print ac v(out)\n");
    ASSERT_FALSE(reading.report.failed) << ErrorOf(reading);
    const SpiceCircuit& circuit = *reading.circuit;
    ASSERT_EQ(circuit.headerLines, 3);
    EXPECT_EQ(TextView(circuit.text.lines[1]), "' DECK.cir: RC low pass");
    EXPECT_EQ(TextView(circuit.text.lines[2]), "' nodes: 1=in 2=out");
    EXPECT_EQ(TextView(circuit.text.lines[3]), "' sweep: --start 10 --stop 97419.84686102353 --points 160");
    EXPECT_EQ(circuit.sweep.pointCount, 160);
    EXPECT_EQ(circuit.deckLine[4], 3);
    EXPECT_EQ(circuit.deckColumn[4], 1);
    EXPECT_EQ(TextView(circuit.nodeNames[2]), "out");
}

TEST(SpiceDeck, ManyNodesWrapTheirCommentAndTheOutputOptionComesAlong) {
    // node_0 to node_31, names long enough to take three comment lines.
    std::string deck = "ladder\nV1 node_0 0 AC 1\n";
    for (int k = 0; k < 31; ++k) {
        const std::string here = "node_" + std::to_string(k), next = "node_" + std::to_string(k + 1);
        deck +=
            "R" + std::to_string(k) + " " + here + " " + next + " 1k\nC" + std::to_string(k) + " " + next + " 0 1n\n";
    }
    Reading reading;
    // The deck has no .print line, so the output comes from the third argument alone, and NODE_0
    // finds node_0 in spite of its case.
    Read(reading, deck + ".ac lin 3 1 2\n", "NODE_0");
    ASSERT_FALSE(reading.report.failed) << ErrorOf(reading);
    EXPECT_EQ(reading.circuit->nodeCount, 32);
    // The output is also the input and keeps number 1. It is then not the last node, so the
    // options in the comment have to name it.
    EXPECT_EQ(reading.circuit->outputNode, 1);
    // The node names are too long for one comment line; this makes sure that wrapping leaves no
    // line above the limit.
    for (int16_t k = 1; k <= reading.circuit->text.lineCount; ++k) {
        EXPECT_LE(reading.circuit->text.lines[static_cast<std::size_t>(k)].length, MAX_LINE_LENGTH);
    }
    const std::string last(
        TextView(reading.circuit->text.lines[static_cast<std::size_t>(reading.circuit->headerLines)]));
    // The options stand in the last header line, after the node names.
    EXPECT_NE(last.find("--out 1"), std::string::npos) << last;
}

TEST(SpiceDeck, WarnsWhereNgspiceReadsOtherwiseThanItLooks) {
    Reading reading;
    Read(reading, "t\nV1 in 0 AC 1\nR1 in out 4k7\nR2 out 0 1M\nR3 out 0 1Meg\n.ac lin 3 1 2\n.print ac v(out)\n");
    ASSERT_FALSE(reading.report.failed) << ErrorOf(reading);
    const std::vector<std::string> warnings = WarningsOf(reading);
    // R3's 1Meg must give no warning, which is why the count is checked before the two texts.
    ASSERT_EQ(warnings.size(), 2U);
    EXPECT_EQ(warnings[0].substr(0, 24), "3:11: warning: 4k7 reads");
    // Only the start is compared, as far as the value the warning is about.
    EXPECT_EQ(warnings[1].substr(0, 22), "4:10: warning: 1M read");
    Reading noAc;
    Read(noAc, "t\nV1 in 0 AC 1\nR1 in out 1k\nR2 out 0 1k\n.print ac v(out)\n");
    ASSERT_FALSE(noAc.report.failed) << ErrorOf(noAc);
    // There is no line to point at, so the position is 0:0. The default has 10 points in each of
    // nine decades and one more, 91.
    EXPECT_EQ(WarningsOf(noAc).at(0), "0:0: warning: no .ac line: qz's default sweep, 1 Hz to 1 GHz in 91 points");
    EXPECT_EQ(noAc.circuit->sweep.pointCount, 91);
}

TEST(SpiceDeck, RefusesWithPosition) {
    const std::string head = "t\nV1 in 0 AC 1\nR1 in out 1k\n";
    const std::string tail = ".ac lin 5 1 2\n.print ac v(out)\n";
    struct Case {
        std::string deck;
        std::string error;
        // The node name given as --out; empty when the deck's .print line is to decide. A given
        // name comes before .print, so nowhere is refused although the deck prints v(out).
        std::string output = "";
    };
    const std::vector<Case> cases = {
        {head + "D1 out 0 dmod\n" + tail,
         "4:1: diodes (D) are not read: qz's circuits are linear (R, L, C, E, G, T, V, I, X)"},
        {head + "Q1 out b 0 npn\n" + tail,
         "4:1: bipolar transistors (Q) are not read: qz's circuits are linear (R, L, C, E, G, T, V, I, X)"},
        {head + "M1 out g 0 0 nmos\n" + tail,
         "4:1: MOSFETs (M) are not read: qz's circuits are linear (R, L, C, E, G, T, V, I, X)"},
        {head + "K1 L1 L2 0.9\n" + tail,
         "4:1: coupled inductors (K) are not a component qz can model (R, L, C, E, G, T, V, I, X)"},
        {head + "B1 out 0 v=1\n" + tail,
         "4:1: behavioural sources (B) are not read: qz's circuits are linear (R, L, C, E, G, T, V, I, X)"},
        {head + "S1 out 0 a 0 sw\n" + tail,
         "4:1: switches (S, W) are not read: qz's circuits are linear (R, L, C, E, G, T, V, I, X)"},
        {head + "F1 out 0 V1 2\n" + tail,
         "4:1: current-controlled sources (F, H) are not a component qz can model (R, L, C, E, G, T, V, I, X)"},
        {head + "H1 out 0 V1 2\n" + tail,
         "4:1: current-controlled sources (F, H) are not a component qz can model (R, L, C, E, G, T, V, I, X)"},
        {head + "O1 out 0 0 0 lossy\n" + tail,
         "4:1: lossy lines (O, U, Y) are not a component qz can model (R, L, C, E, G, T, V, I, X)"},
        {head + "J1 out g 0 jm\n" + tail,
         "4:1: JFETs (J) are not read: qz's circuits are linear (R, L, C, E, G, T, V, I, X)"},
        {head + "W1 out 0 V1 sw\n" + tail,
         "4:1: switches (S, W) are not read: qz's circuits are linear (R, L, C, E, G, T, V, I, X)"},
        {head + "Vs out 0 SIN(0 1 1k)\n" + tail,
         "4:1: a source with only a transient function is not read: give it DC or AC"},
        {head + "Vp out 0 PULSE 0 1 0 1n\n" + tail,
         "4:1: a source with only a transient function is not read: give it DC or AC"},
        {head + ".include models.lib\n" + tail, "4:1: .include is not read (.include, .lib and the like)"},
        {head + ".lib models.lib tt\n" + tail, "4:1: .lib is not read (.include, .lib and the like)"},
        // A global node is one node in every instance: read as an inner node it would be many.
        {head + ".global vdd\n" + tail, "4:1: .global is not read (.include, .lib and the like)"},
        {"t\nR1 in out 1k\nR2 out 0 1k\n" + tail,
         "0:0: no AC source: the input is a V or I source with an AC value other than 0"},
        {"t\nV1 in 0 DC 1 AC 0\nI1 in 0 AC 0\nR1 in out 1k\nR2 out 0 1k\n" + tail,
         "0:0: no AC source: the input is a V or I source with an AC value other than 0"},
        {head + "V2 out 0 AC 1\n" + tail, "4:1: a second AC source: qz has one input"},
        {head + "I2 out 0 AC 1\n" + tail, "4:1: a second AC source: qz has one input"},
        {head + "R2 out 0 1k\n.ac lin 5 1 2\n", "0:0: no output node: name one in .print ac or with --out"},
        {head + "R2 out 0 1k\n" + tail, "0:0: --out nowhere: the deck has no node of that name", "nowhere"},
        {head + "R2 out 0 1k\n.ac lin 5 1 2\n.print ac v(elsewhere)\n", "6:13: no node elsewhere in the circuit"},
        {head + "R2 out 0 1k\n.ac lin 5 1 2\n.print ac v(out,in)\n",
         "6:11: a differential output v(a,b): qz computes node-to-ground transfers (name one node with --out)"},
        {head + "R2 out 0 1k\n.ac lin 5 1 2\n.print ac v(out,nowhere)\n", "6:17: no node nowhere in the circuit"},
        {head + "X1 out 0 amp\n.subckt amp a b c\nR1 a b 1k\nR2 b c 1k\n.ends\n" + tail,
         "4:10: 2 nodes for a subcircuit of 3"},
        {head + "X1 out 0 amp\n.subckt amp a b\nR1 a b 1k\n.ends\n.subckt AMP a b\nR1 a b 1k\n.ends\n" + tail,
         "8:9: subcircuit AMP is defined twice"},
        {head + "X1 out 0 nothing\n" + tail, "4:10: no subcircuit nothing is defined"},
        {head + "X1 out 0 loop\n.subckt loop a b\nX1 a b loop\n.ends\n" + tail,
         "6:1: subcircuits nested deeper than 16 (one that calls itself?)"},
        {head + ".subckt open a b\nR1 a b 1k\n" + tail, "4:1: a .subckt without its .ends"},
        {head + ".ends\n" + tail, "4:1: .ends without a .subckt"},
        {head + "R2 out 0 abc\n" + tail, "4:10: not a value: abc"},
        {head + "R2 out 0 0\n" + tail, "4:10: 0: qz takes values of 1E-18 to 1E18 (either sign), not 0"},
        {head + "R2 out 0 1e19\n" + tail, "4:10: 1e19: qz takes values of 1E-18 to 1E18 (either sign), not 0"},
        {head + "R2 out 0 1k tc1=0.01\n" + tail, "4:13: more fields than qz reads: NAME NODE NODE VALUE [M=N]"},
        {head + "R2 out 0 1k 2k\n" + tail, "4:13: more fields than qz reads: NAME NODE NODE VALUE [M=N]"},
        {head + "E1 out 0 in 0 2 m=2\n" + tail, "4:17: more fields than qz reads: NAME N+ N- NC+ NC- GAIN"},
        {head + "R2 out 0\n" + tail, "4:8: missing fields: NAME NODE NODE VALUE"},
        {head + "E1 out 0 poly(1) in 0 0 1\n" + tail, "4:10: poly sources are not read: only a gain"},
        {head + "T1 out 0 b 0 Z0=50\nR2 b 0 50\n" + tail,
         "4:1: a transmission line needs Z0= and TD= (or F= with NL=)"},
        {head + "T1 out 0 b 0 Z0=50 TD=1n LEN=1\nR2 b 0 50\n" + tail,
         "4:26: transmission line parameter LEN is not read (Z0, TD, F, NL)"},
        {head + "R2 out 0 1k\n.ac dec 10 1 1.1\n.print ac v(out)\n", "5:9: the sweep has 1 point; qz sweeps 3 to 541"},
        {head + "R2 out 0 1k\n.ac lin 2 1 2\n.print ac v(out)\n", "5:9: the sweep has 2 points; qz sweeps 3 to 541"},
        {head + "R2 out 0 1k\n.ac lin 542 1 2\n.print ac v(out)\n",
         "5:9: the sweep has 542 points; qz sweeps 3 to 541"},
        {head + "R2 out 0 1k\n.ac dec 10 0.1m 1\n.print ac v(out)\n", "5:12: the sweep must lie within 1mHz to 1THz"},
        {head + "R2 out 0 1k\n.ac dec 10 1k 10\n.print ac v(out)\n", "5:12: the sweep needs 0 < F1 <= F2"},
        {head + "R2 out 0 1k\n.ac log 10 1 10\n.print ac v(out)\n", "5:5: log: the sweep is dec, oct or lin"},
        {head + "R2 out 0 1k\n.ac lin 5 1 2\n.ac lin 5 1 2\n.print ac v(out)\n", "6:1: a second .ac line"},
        {"t\nV1 in 1 AC 1\nR1 in out 1k\nR2 out 0 1k\n" + tail,
         "2:1: the AC source joins no ground: qz's input is a node driven against ground (0)"},
        {head + "V2 in 0 DC 1\n" + tail, "2:1: both nodes of the AC source are ground"},
        {head + "R2 out 0 1k\nV2 out x 0\nV3 x out 1\n" + tail, "6:1: the source closes a loop of voltage sources"},
        {head + "R2 out 0 1k\nV3 out 0 0\n" + tail, "0:0: the output is ground", "out"},
        {"t\nV1 in 0 AC 1\nR1 a b 1k\nR2 b 0 1k\n.ac lin 5 1 2\n.print ac v(b)\n",
         "2:1: the input node joins nothing but the AC source"},
        {"t\n+ R1 a b 1k\n", "0:0: the deck has nothing after its title line"},
        {"", "0:0: the deck is empty"},
        {"t\nV1 in 0 AC 1\nR1 in out 1k\nC1 out x 1n\n" + tail, "0:0: no element joins ground (0) but the AC source"},
        {head + "R2 out 0 1k\x01\n" + tail, "4:12: a control character: this is no SPICE deck"},
        {std::string("t\0\n", 3) + tail, "1:2: a control character: this is no SPICE deck"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        // A new Reading for each deck, so no report or circuit carries over from the case before.
        Reading reading;
        Read(reading, c.deck, c.output);
        EXPECT_EQ(ErrorOf(reading), c.error);
    }
}

TEST(SpiceDeck, RefusesWhatDoesNotFitACircuit) {
    // 33 nodes besides ground.
    std::string deck = "t\nV1 n0 0 AC 1\n";
    for (int k = 0; k < 33; ++k) {
        deck += "R" + std::to_string(k) + " n" + std::to_string(k) + " n" + std::to_string(k + 1) + " 1k\n";
    }
    Reading reading;
    Read(reading, deck + ".ac lin 3 1 2\n.print ac v(n33)\n");
    EXPECT_EQ(ErrorOf(reading), "33:9: more than 32 nodes besides ground: n31 is the 33rd");
    // 17 lines.
    std::string lines = "t\nV1 a0 0 AC 1\n";
    for (int k = 0; k < 17; ++k) {
        lines +=
            "T" + std::to_string(k) + " a" + std::to_string(k) + " 0 a" + std::to_string(k + 1) + " 0 Z0=50 TD=1n\n";
    }
    Reading tooMany;
    Read(tooMany, lines + "R1 a17 0 50\n.ac lin 3 1 2\n.print ac v(a17)\n");
    // Seventeen lines need only 18 nodes, so no limit of the reader itself is passed here.
    EXPECT_FALSE(tooMany.report.failed) << "the check refuses a 17th line; the reader leaves that to it";
    // A deck too large to read.
    Reading huge;
    // One byte more than the limit, and all of it one line, so the size has to be refused before
    // the content is looked at.
    Read(huge, std::string(static_cast<std::size_t>(SPICE_MAX_DECK_BYTES) + 1, 'x'));
    EXPECT_EQ(ErrorOf(huge), "0:0: the deck is larger than the 1 MiB qz reads");
}

TEST(SpiceDeck, ComponentsHaveTheHundredLinesOfACircuitFileToThemselves) {
    // All resistors lie between the same two nodes, so the number of lines can grow without
    // meeting the limit on nodes. The circuit has one component more than the argument, because of
    // Rl.
    const auto deckOf = [](int resistors) {
        std::string deck = "t\nV1 a 0 AC 1\n";
        for (int k = 0; k < resistors; ++k) deck += "R" + std::to_string(k) + " a out 1k\n";
        return deck + "Rl out 0 1k\n.ac lin 3 1 2\n.print ac v(out)\n";
    };
    Reading fits;
    Read(fits, deckOf(96));  // 97 components and the title, node and sweep comments
    // 97 components and 3 comments make exactly 100 lines, the largest circuit that keeps all its
    // comments.
    ASSERT_FALSE(fits.report.failed) << ErrorOf(fits);
    EXPECT_EQ(fits.circuit->text.lineCount, 100);
    EXPECT_EQ(fits.circuit->headerLines, 3);
    EXPECT_TRUE(WarningsOf(fits).empty());
    Reading crowded;
    Read(crowded, deckOf(98));  // 99 components: the sweep's comment stays, the others go
    ASSERT_FALSE(crowded.report.failed) << ErrorOf(crowded);
    EXPECT_EQ(crowded.circuit->text.lineCount, 100);
    // With 99 components one line is free, and the sweep gets it because the options cannot be
    // told from the circuit lines. The title and the node names are given up with a warning.
    EXPECT_EQ(Header(crowded), std::vector<std::string>{"' sweep: --start 1 --stop 2 --points 3 --linear"});
    EXPECT_EQ(WarningsOf(crowded),
              std::vector<std::string>{"0:0: warning: the circuit's 99 lines leave no room for the title, the node "
                                       "names in the comment lines on top"});
    Reading full;
    // 100 components take every line, so even the sweep's comment goes, and the deck is still
    // accepted.
    Read(full, deckOf(99));
    ASSERT_FALSE(full.report.failed) << ErrorOf(full);
    EXPECT_EQ(full.circuit->headerLines, 0);
    EXPECT_EQ(full.circuit->text.lineCount, 100);
    Reading tooLong;
    Read(tooLong, deckOf(100));
    EXPECT_EQ(ErrorOf(tooLong), "103:1: the circuit takes more than the 100 lines of a circuit file");
}

TEST(SpiceDeck, The33rdNodeIsToldWhereItIsFirstUsed) {
    // A ladder of 30 nodes besides the input and the output: one more is the 33rd.
    std::string deck = "t\nV1 n0 0 AC 1\n";
    for (int k = 0; k < 30; ++k) {
        deck += "R" + std::to_string(k) + " n" + std::to_string(k) + " n" + std::to_string(k + 1) + " 1k\n";
    }
    const std::string tail = "Rl n30 out 1k\nR0l out 0 1k\n.ac lin 3 1 2\n.print ac v(out)\n";
    Reading fits;
    Read(fits, deck + tail);
    ASSERT_FALSE(fits.report.failed) << ErrorOf(fits);
    EXPECT_EQ(fits.circuit->nodeCount, 32);
    Reading inMain;
    Read(inMain, deck + "Rx n30 extra 1k\n" + tail);
    // The node extra comes before out in the deck, yet it is the one refused: the output's place
    // is counted first, so the message names a node that can be removed.
    EXPECT_EQ(ErrorOf(inMain), "33:8: more than 32 nodes besides ground: extra is the 33rd");
    // From a subcircuit: at the X line that brought it, with the subcircuit's line.
    Reading inSubcircuit;
    // The two spaces before mid put it at column 7, so the test sees that the column is taken from
    // the text and not worked out from the fields.
    Read(inSubcircuit, deck + "X1 n30 0 pad\n" + tail + ".subckt pad a b\nR1 a  mid 1k\nR2 mid b 1k\n.ends\n");
    EXPECT_EQ(ErrorOf(inSubcircuit),
              "33:1: more than 32 nodes besides ground: x1.mid, the 33rd, is named on line 39:7 of subcircuit pad");
}

TEST(SpiceDeck, LinesAroundTheTitleAndEndAreReadAsNgspiceReadsThem) {
    Reading reading;
    // The first .end stands inside the subcircuit and must not close it: C1 after it still belongs
    // to sub and comes out as C1.x1. R9 is part of the title and appears nowhere.
    Read(reading,
         "t\n+ R9 out 0 1\nV1 in 0 AC 1\nX1 in out sub\n.subckt sub a b\nR1 a b 1k\n.end\nC1 b 0 1u\n.ends\n"
         ".ac lin 3 1 2\n.end\nR2 out 0 1k\n.print ac v(out)\n");
    ASSERT_FALSE(reading.report.failed) << ErrorOf(reading);
    EXPECT_EQ(Components(reading), (std::vector<std::string>{"R1.x1 1 2 1000", "C1.x1 2 0 1e-06", "R2 2 0 1000"}));
    EXPECT_EQ(WarningsOf(reading),
              (std::vector<std::string>{"2:1: warning: a + line before the first element continues the title, as "
                                        "ngspice reads it: its fields are not read",
                                        "8:1: note: the lines after .end are read, as ngspice 39 reads them"}));
}

TEST(SpiceDeck, ColumnsCountCharacters) {
    // "Ω" and "µ" are two bytes each.
    Reading reading;
    // The µ counts as one column, so abc starts at column 10; counted in bytes it would be 11.
    Read(reading, "t\nV1 in 0 AC 1\nRΩ in out 1k\nCµ out 0 abc\n.ac lin 3 1 2\n.print ac v(out)\n");
    EXPECT_EQ(ErrorOf(reading), "4:10: not a value: abc");
    Reading control;
    // The control character is found at 14 by the same count, and the µµµ of the comment line
    // before it has no influence.
    Read(control, "t\nV1 in 0 AC 1\n* µµµ\nRµ in out 1k \x01\n");
    EXPECT_EQ(ErrorOf(control), "4:14: a control character: this is no SPICE deck");
}

TEST(SpiceDeck, RefusesTwoElementsOfOneName) {
    const std::string tail = ".ac lin 3 1 2\n.print ac v(out)\n";
    struct Case {
        std::string deck;
        std::string error;
    };
    // Names are compared without regard to case, so r1 repeats R1. Sources count as well, although
    // they become no circuit line of their own. A repeat inside a subcircuit is told once, at the
    // line of its definition, although X1 and X2 both use it.
    const Case cases[] = {
        {"t\nV1 in 0 AC 1\nR1 in out 1k\nr1 out 0 1k\n" + tail,
         "4:1: a second element named r1 (the first is on line 3)"},
        {"t\nV1 in 0 AC 1\nV1 out 0 DC 1\nR1 in out 1k\n" + tail,
         "3:1: a second element named V1 (the first is on line 2)"},
        {"t\nV1 in 0 AC 1\nX1 in out s\nX2 out 0 s\n.subckt s a b\nR1 a b 1k\nR1 a b 1k\n.ends\n" + tail,
         "7:1: a second element named R1 (the first is on line 6)"},
    };
    for (const Case& c : cases) {
        Reading reading;
        Read(reading, c.deck);
        EXPECT_EQ(ErrorOf(reading), c.error) << c.deck;
    }
    // One name in the main circuit and in a subcircuit is two elements, as in ngspice.
    Reading apart;
    // The instance's element becomes R1.x1, so the two names stay apart in the circuit file.
    Read(apart, "t\nV1 in 0 AC 1\nR1 in out 1k\nX1 out 0 s\n.subckt s a b\nR1 a b 1k\n.ends\n" + tail);
    EXPECT_FALSE(apart.report.failed) << ErrorOf(apart);
}

TEST(SpiceDeck, CutNamesAreSaidAndNeverEndInADot) {
    // R1.x1, with an instance name that takes R1's type field just past a dot at 40 characters.
    const std::string outer = "X" + std::string(35, 'a');
    Reading reading;
    Read(reading, "t\nV1 in 0 AC 1\n" + outer + " in out s1\nRl out 0 1k\n.subckt s1 a b\nXb a b s2\n.ends\n" +
                      ".subckt s2 a b\nR1 a b 1k\n.ends\n.ac lin 3 1 2\n.print ac v(out)\n");
    ASSERT_FALSE(reading.report.failed) << ErrorOf(reading);
    const std::vector<std::string> lines = Components(reading);
    ASSERT_EQ(lines.size(), 2U);
    const std::string cut = "R1.x" + std::string(35, 'a');
    EXPECT_EQ(lines[0], cut + " 1 2 1000") << "cut before the dot of the next instance's name";
    const std::vector<std::string> header = Header(reading);
    // A comment tells of the cut, since the short name no longer shows the inner instance xb. It
    // is searched for because its place among the header lines is not what is tested.
    EXPECT_NE(std::find(header.begin(), header.end(), "' names cut to 40 characters: " + cut), header.end());
    // A name of two-byte characters is cut before a character.
    Reading wide;
    // R and twenty x take 21 bytes and ten µ take 20, which is 41. A cut at 40 bytes would split
    // the last µ, so the whole character goes and nine remain.
    Read(wide, "t\nV1 in 0 AC 1\nR" + std::string(20, 'x') +
                   "µµµµµµµµµµ in out 1k\nRl out 0 1k\n.ac lin 3 1 2\n"
                   ".print ac v(out)\n");
    ASSERT_FALSE(wide.report.failed) << ErrorOf(wide);
    EXPECT_EQ(Components(wide).at(0), "R" + std::string(20, 'x') + "µµµµµµµµµ 1 2 1000");
}

}  // namespace
