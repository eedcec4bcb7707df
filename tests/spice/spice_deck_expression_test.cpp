// The deck reader's parameters, expressions, sources, output forms and
// multipliers on their own.  The values stand for ngspice 39's reading of
// the same text (its numparam evaluated each, in an AC current into 1 ohm):
// ^ binds left to right and takes the magnitude of its base, log is the
// natural logarithm, "mil" in an expression is milli.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "spice/deck_reading.h"

namespace {

// Feeds small decks, built as strings, through Read and checks what lands in the Reading. An
// accepted deck is judged by its circuit lines, sweep, output node, comment lines and warnings, a
// refused one by the text of ErrorOf, which starts with line:column. Positions are part of the
// expected text, so moving a line or a space inside a deck changes the expectation as well. This
// tail supplies a divider from the node in, a sweep and an output, so that a test need only write
// the source, R1 and whatever it varies; its names R2 and R3 are therefore taken.
const std::string TAIL = "R2 in out 1k\nR3 out 0 1k\n.ac lin 3 1 2\n.print ac v(out)\n";

// The value of R1's circuit line when the deck gives it as text.
double ValueOf(const Reading& reading) {
    // R1 is the first element after V1, and the source itself becomes no circuit line, so R1 is
    // component 0. The value is the last field of that line, hence the search for the last space.
    const std::string line = Components(reading).at(0);
    return std::stod(line.substr(line.rfind(' ') + 1));
}

TEST(SpiceExpression, EvaluatesAsNgspiceDoes) {
    struct Case {
        const char* value;
        double expected;
    };
    // The values tell the possible readings apart. {2^3^2} is (2^3)^2 = 64, where binding to the
    // right would give 2^9 = 512. {-2^2} is -4 because the sign applies after the power. {(-2)^3}
    // is 8 since ^ drops the sign of its base, while pow(-2,3) and -2**3 give -8. The plain a
    // shows that a parameter's bare name is a value without braces, though 2*a is refused below.
    const Case cases[] = {
        {"{2**3}", 8},
        {"{2^3^2}", 64},
        {"{-2^2}", -4},
        {"{2**-1}", 0.5},
        {"{-2**3}", -8},
        {"{(-2)^3}", 8},
        {"{pow(-2,3)}", -8},
        {"{2*3^2}", 18},
        {"{-3^2*2}", -18},
        {"{3--2}", 5},
        {"{6/2/3}", 1},
        {"{2-3-4}", -5},
        {"{(1 + 2) * 3}", 9},
        {"'2 * 3 + 1'", 7},
        {"{log(100)}", 4.605170185988092},
        {"{ln(100)}", 4.605170185988092},
        {"{log10(100)}", 2},
        {"{exp(1)}", 2.718281828459045},
        {"{sqrt(16)}", 4},
        {"{abs(2-5)}", 3},
        {"{min(1,2) + max(3, 1)}", 4},
        {"{atan(1)}", 0.7853981633974483},
        {"{sin(1) + cos(1) + tan(1)}", 0.8414709848078965 + 0.5403023058681398 + 1.557407724654902},
        {"{1meg}", 1E6},
        {"{1mil}", 1E-3},
        {"{1e3k}", 1E6},
        {"{1kohm}", 1E3},
        {"{10uF}", 1E-5},
        {"{.5 + 5.}", 5.5},
        {"{1e}", 1},
        {"{a*2}", 6},
        {"{p(2)}", 6},
        {"a", 3},
        {"{pi}", std::numbers::pi},
    };
    for (const Case& c : cases) {
        Reading reading;
        // The .func body uses the global a besides its own argument: p(2) is 2*3 = 6.
        Read(reading, std::string("t\n.param a=3\n.func p(x) {x*a}\nV1 in 0 AC 1\nR1 in 0 ") + c.value + "\n" + TAIL);
        // A refused deck must stop here, because ValueOf goes on to take the first component line.
        ASSERT_FALSE(reading.report.failed) << c.value << ": " << ErrorOf(reading);
        // The tolerance is relative, so it would shrink to nothing for an expected value of 0; the
        // table has none.
        EXPECT_NEAR(ValueOf(reading), c.expected, std::abs(c.expected) * 1E-15) << c.value;
    }
}

TEST(SpiceExpression, RefusesAtTheColumn) {
    struct Case {
        std::string lines;  // before V1
        std::string value;  // R1's
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "{1/0}", "3:11: division by zero"},
        {"", "{log(0)}", "3:10: log(...) has no value here"},
        {"", "{sqrt(-1)}", "3:10: sqrt(...) has no value here"},
        {"", "{pow(-2, 0.5)}", "3:10: pow(...) has no value here"},
        {"", "{1e300 * 1e300}", "3:16: the expression has no finite value here"},
        {"", "{rr * 2}", "3:10: no parameter rr is defined"},
        {"", "{4k7}", "3:10: 4k7: a number in an expression ends with its suffix's letters"},
        {"", "{(1 + 2}", "3:10: a ( without its )"},
        {"", "{1 +}", "3:13: the expression ends where a value should follow"},
        {"", "{1 2}", "3:12: the expression cannot be read from here"},
        {"", "{foo(1)}", "3:10: no function foo (sqrt exp log log10 ln pow abs min max sin cos tan atan)"},
        {"", "{min(1)}", "3:10: min takes 2 arguments"},
        {"", "{1", "3:9: a { without its }"},
        {"", "'1", "3:9: a ' without its closing '"},
        {"", "1}", "3:10: a } without its {"},
        {"", "2*a", "3:9: 2*a: an expression needs braces around it, as {...}"},
        {"", "{" + std::string(300, '(') + "1" + std::string(300, ')') + "}",
         "3:266: the expression nests deeper "
         "than qz reads"},
        {".param a={b}\n.param b={2*a}\n", "{a}", "3:13: parameter a depends on itself"},
        {".param x=4k7\n", "{x}", "2:10: 4k7: a number in an expression ends with its suffix's letters"},
        {".param unused={1/0}\n", "1k", "2:17: division by zero"},
        {".func f(x) {f(x)+1}\n", "{f(1)}",
         "2:13: f: functions call each other deeper than 128 (one that calls itself?)"},
        {".func f(x) {x}\n", "{f(1, 2)}", "4:10: f takes 1 argument"},
        {".param\n", "1k", "2:1: .param needs NAME=VALUE"},
        {".param x\n", "1k", "2:8: x: a parameter is NAME=VALUE"},
        {".param 2x=1\n", "1k", "2:8: 2x: a parameter is NAME=VALUE"},
        {".param x=\n", "1k", "2:8: x= needs a value"},
        {"", "1.5e-9F", "3:9: 1.5e-9F: qz takes values of 1E-18 to 1E18 (either sign), not 0"},
    };
    for (const Case& c : cases) {
        Reading reading;
        Read(reading, "t\n" + c.lines + "V1 in 0 AC 1\nR1 in 0 " + c.value + "\n" + TAIL);
        // The message is compared whole, so the position and the wording both count.
        EXPECT_EQ(ErrorOf(reading), c.error) << c.lines << c.value;
    }
    // A chain of parameters deeper than qz follows.
    std::string chain = "t\n";
    // p0 needs p1, p1 needs p2 and so on to p200 = 1. No parameter depends on itself, so what
    // stops the reader is the depth limit of 128 and not the check for loops.
    for (int k = 0; k < 200; ++k) chain += ".param p" + std::to_string(k) + "={p" + std::to_string(k + 1) + "+1}\n";
    Reading deep;
    Read(deep, chain + ".param p200=1\nV1 in 0 AC 1\nR1 in 0 {p0}\n" + TAIL);
    // Only the wording is looked for, which leaves open at which link of the chain the reader
    // gives up.
    EXPECT_NE(ErrorOf(deep).find("parameters depend on each other deeper than 128"), std::string::npos)
        << ErrorOf(deep);
}

// The capacitor's 1.5e-3F is 1.5e-3 times 1e-15, or 1.5e-18, just above the 1E-18 that qz accepts.
// That makes it a warning here, where 1.5e-9F in the test above is refused.
TEST(SpiceExpression, WarnsOfFemtoAndMilli) {
    Reading reading;
    Read(reading, "t\nV1 in 0 AC 1\nR1 in 0 {1M * 1k}\nC1 in 0 1.5e-3F\n" + TAIL);
    ASSERT_FALSE(reading.report.failed) << ErrorOf(reading);
    EXPECT_EQ(WarningsOf(reading),
              (std::vector<std::string>{"3:10: warning: 1M reads 0.001 as ngspice reads it (M is milli, Meg mega)",
                                        "4:9: warning: 1.5e-3F is 1.5e-18 farad: f means femto"}));
    // As a plain value 4k7 is accepted with a warning and reads 4000; inside braces the same text
    // is an error.
    Reading plain;
    Read(plain, "t\nV1 in 0 AC 1\nR1 in 0 4k7\nR4 in 0 1M\n" + TAIL);
    EXPECT_EQ(WarningsOf(plain),
              (std::vector<std::string>{"3:9: warning: 4k7 reads 4000 as ngspice reads it (a suffix ends the number)",
                                        "4:9: warning: 1M reads 0.001 as ngspice reads it (M is milli, Meg mega)"}));
}

TEST(SpiceParameters, AreScopedAsNgspiceScopesThem) {
    struct Case {
        const char* what;
        std::string deck;
        std::vector<std::string> lines;
    };
    // The results are chosen so that a wrong scope shows. X3 passes r={g} = 5 and k=2, and the
    // body's rk makes 10 of them. In the nested case inner has no parameters of its own and finds
    // q=5 from the X line and k=3 from the body of outer: 15. The default q=2 would give 6 and the
    // global k=1 would give 5.
    const Case cases[] = {
        {"a name defined further on, and the last definition holds",
         "t\n.param a={b*2}\n.param b=1k\n.param b=2k\nV1 in 0 AC 1\nR1 in out {a}\nR2 out 0 1k\n.ac lin 3 1 2\n"
         ".print ac v(out)\n",
         {"R1 1 2 4000", "R2 2 0 1000"}},
        {".subckt defaults, the X line's values in their place (in the caller's frame) and the body's .param",
         "t\n.param g=5\nV1 in 0 AC 1\nX1 in a s\nX2 a b s r=2\nX3 b out s params: r={g} k=2\nR0 out 0 1\n"
         ".subckt s n1 n2 params: r=1 k=1\n.param rk={r*k}\nR1 n1 n2 {rk}\n.ends\n.ac lin 3 1 2\n.print ac v(out)\n",
         {"R1.x1 1 2 1", "R1.x2 2 3 2", "R1.x3 3 4 10", "R0 4 0 1"}},
        {"a nested instance sees the parameters of the instance that called it",
         "t\n.param k=1\nV1 in 0 AC 1\nX1 in out outer q=5\nR0 out 0 1\n.subckt outer a b q=2\n.param k=3\n"
         "X2 a b inner\n.ends\n.subckt inner a b\nR1 a b {q*k}\n.ends\n.ac lin 3 1 2\n.print ac v(out)\n",
         {"R1.x1.x2 1 2 15", "R0 2 0 1"}},
    };
    for (const Case& c : cases) {
        Reading reading;
        Read(reading, c.deck);
        ASSERT_FALSE(reading.report.failed) << c.what << ": " << ErrorOf(reading);
        EXPECT_EQ(Components(reading), c.lines) << c.what;
    }
    Reading unknown;
    Read(unknown,
         "t\nV1 in 0 AC 1\nX1 in out s q=5\nR0 out 0 1\n.subckt s a b r=1\nR1 a b {r}\n.ends\n"
         ".ac lin 3 1 2\n.print ac v(out)\n");
    // A name that the .subckt line does not declare is refused at the X line, at the column of the
    // name.
    EXPECT_EQ(ErrorOf(unknown), "3:13: q: subcircuit s has no such parameter");
}

// Copies in parallel divide R and L and multiply C and the gain of G: 1k with m=2 is 500, 10m with
// m=4 is 0.0025, 1n with M={1+2} is 3n. Rl has no m and keeps its 1000.
TEST(SpiceMultiplier, CopiesInParallelAsNgspiceCountsThem) {
    Reading reading;
    Read(reading,
         "t\nV1 in 0 AC 1\nR1 in a 1k m=2\nL1 a b 10m m=4\nC1 b 0 1n M={1+2}\nG1 0 out b 0 1m m=3\nRl out 0 1k\n"
         "X1 out 0 cell m=2\nX2 out 0 cell\n.subckt cell p q\nR1 p q 5k m=5\n.ends\n.ac lin 3 1 2\n.print ac v(out)\n");
    ASSERT_FALSE(reading.report.failed) << ErrorOf(reading);
    // X1's m stands for R1's own in every instance of cell, X2's (which has none) too: 1.
    EXPECT_EQ(Components(reading),
              (std::vector<std::string>{"R1 1 2 500", "L1 2 3 0.0025", "C1 3 0 3.0000000000000004e-09", "IG1 3 0 0.003",
                                        "RG1 4 0 1e+18", "Rl 4 0 1000", "R1.x1 4 0 2500", "R1.x2 4 0 5000"}));
    EXPECT_EQ(WarningsOf(reading).at(1),
              "11:13: note: the m of the subcircuit's X line, 2, stands for this m=5, as ngspice 39 reads it");
    const std::string head = "t\nV1 in 0 AC 1\n";
    struct Case {
        std::string lines;
        std::string error;
    };
    // A bad count is refused at the column of its value, while an m on a transmission line is
    // refused at the name, since T does not take that parameter at all.
    const Case cases[] = {
        {"R1 in 0 1k m=0\n", "3:14: m=0: the number of copies is above 0"},
        {"T1 in 0 b 0 Z0=50 TD=1n m=2\nR9 b 0 50\n", "3:25: transmission line parameter m is not read (Z0, TD, F, NL)"},
        {"X1 in 0 s m=-1\n.subckt s a b\nR1 a b 1k\n.ends\n", "3:13: m=-1: the number of copies is above 0"},
    };
    for (const Case& c : cases) {
        Reading refused;
        Read(refused, head + c.lines + TAIL);
        EXPECT_EQ(ErrorOf(refused), c.error) << c.lines;
    }
}

TEST(SpiceSource, SuppliesAreDcAndTheInputIsScaledAsTheSourceDrivesIt) {
    struct Case {
        std::string source;
        double magnitude, phase;  // of SpiceSourceScale
        std::string comment;      // the source's comment line, "" without one
        bool current = false;     // an AC current source drives the input
    };
    // Reversing the source turns the phase by 180 degrees, so 45 becomes -135. A negative
    // amplitude is kept as a positive magnitude at 180 degrees. AC without a number means 1 at 0
    // degrees, which for a voltage source needs no comment line.
    const Case cases[] = {
        {"V1 in 0 AC 1", 1, 0, ""},
        {"V1 in 0 DC 5 AC", 1, 0, ""},
        {"V1 0 in AC 1", 1, 180, "' source V1: the deck's voltages are the transfer times -1"},
        {"V1 in 0 AC 2 45", 2, 45, "' source V1: the deck's voltages are the transfer times 2 at 45 degrees"},
        {"V1 0 in AC 2 45", 2, -135, "' source V1: the deck's voltages are the transfer times 2 at -135 degrees"},
        {"V1 in 0 AC -0.5", 0.5, 180, "' source V1: the deck's voltages are the transfer times -0.5"},
        // A current drives the node its - node names; its voltages are no
        // transfer, so the comment is always there.
        {"I1 0 in AC 1", 1, 0, "' source I1, a current: the deck's voltages are V / I times 1", true},
        {"I1 in 0 AC 1", 1, 180, "' source I1, a current: the deck's voltages are V / I times -1", true},
        {"I1 0 in AC 2 45", 2, 45, "' source I1, a current: the deck's voltages are V / I times 2 at 45 degrees", true},
    };
    for (const Case& c : cases) {
        Reading reading;
        // Vcc with AC 0 joins its nodes as a DC source does; Ib with AC 0 is left out.
        Read(reading, "t\n" + c.source +
                          "\nVcc vcc 0 DC 5 AC 0\nIb vcc in AC 0\nR1 in out 1k\nR2 out vcc 1k\n"
                          ".ac lin 3 1 2\n.print ac v(out)\n");
        ASSERT_FALSE(reading.report.failed) << c.source << ": " << ErrorOf(reading);
        // The circuit is the same for every source in the table; amplitude, direction and kind
        // appear only in the scale, the flag and the comment. R2 ends on node 0 because Vcc ties
        // vcc to ground.
        EXPECT_EQ(Components(reading), (std::vector<std::string>{"R1 1 2 1000", "R2 2 0 1000"})) << c.source;
        double magnitude = 0, phase = 0;
        SpiceSourceScale(*reading.circuit, magnitude, phase);
        EXPECT_EQ(magnitude, c.magnitude) << c.source;
        EXPECT_EQ(phase, c.phase) << c.source;
        EXPECT_EQ(reading.circuit->sourceIsCurrent, c.current) << c.source;
        const std::vector<std::string> header = Header(reading);
        // The source's comment, where there is one, is the second header line. Without it another
        // comment stands there, which the test of the prefix turns into "".
        EXPECT_EQ(header.at(1).rfind("' source ", 0) == 0 ? header.at(1) : "", c.comment) << c.source;
    }
    Reading floating;
    // That b reaches ground through R3 is not enough to make a node driven against ground.
    Read(floating, "t\nV1 a b AC 1\nR1 a out 1k\nR2 out b 1k\nR3 b 0 1k\n.ac lin 3 1 2\n.print ac v(out)\n");
    EXPECT_EQ(ErrorOf(floating), "2:1: the AC source joins no ground: qz's input is a node driven against ground (0)");
}

TEST(SpiceOutput, FormsOfPrintAndOfControlBlocks) {
    struct Case {
        const char* what;
        std::string lines;  // after the circuit
        int outputNode;     // the circuit's numbering: in 1, a 2, out 3
        int pointCount;
    };
    const std::string circuit = "t\nVcc vcc 0 9\nV1 in 0 AC 1\nR1 in a 1k\nR2 a out 1k\nR3 out vcc 1k\n";
    // Lines outside the .control block win whatever their order in the deck: the block with ac dec
    // 10 1 10 would give 11 points, yet .ac lin 4 1 2 gives 4.
    const Case cases[] = {
        {"vm(a,0)", ".ac lin 3 1 2\n.print ac vm(a,0) vp(a, 0)\n", 2, 3},
        {"vdb(a, vcc): vcc is ground for the AC analysis", ".ac lin 3 1 2\n.plot ac vdb(a, vcc)\n", 2, 3},
        {"print in .control, within db()", ".ac lin 3 1 2\n.control\nrun\nprint db(v(a))\n.endc\n", 2, 3},
        {".print ac comes before a print of .control",
         ".control\nprint vm(a)\n.endc\n.ac lin 3 1 2\n.print ac vr(out) vi(out)\n", 3, 3},
        {"ac in .control: the sweep when there is no .ac", ".control\nac dec 10 1 10\nplot vdb(a)\n.endc\n", 2, 11},
        {"an .ac line comes before the ac of .control",
         ".control\nac dec 10 1 10\n.endc\n.ac lin 4 1 2\n.print ac v(out)\n", 3, 4},
    };
    for (const Case& c : cases) {
        Reading reading;
        Read(reading, circuit + c.lines);
        ASSERT_FALSE(reading.report.failed) << c.what << ": " << ErrorOf(reading);
        // The output is checked by name through nodeNames, because the reader numbers a printed
        // node last; in the table 2 stands for a, and 3 for out.
        EXPECT_EQ(TextView(reading.circuit->nodeNames[static_cast<std::size_t>(reading.circuit->outputNode)]),
                  c.outputNode == 2 ? "a" : "out")
            << c.what;
        EXPECT_EQ(reading.circuit->sweep.pointCount, c.pointCount) << c.what;
    }
}

}  // namespace
