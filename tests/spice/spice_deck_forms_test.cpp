// Decks as people write them, from textbooks and forums, end to end against
// ngspice 39 running the same decks: parameters and expressions (.param
// global and in subcircuits, .func, {...} and '...'), supply sources,
// reversed and scaled inputs, the output forms of .print and of a .control
// block, multipliers, the lines after .end and a "+" after the title.
//
// For each deck, qz --csv --spice DECK agrees with ngspice's vm and vp of
// the output node (what its wrdata writes) within 1E-9 of the voltage, as
// complex numbers, at ngspice's frequencies; and the round trip holds:
// qz --from-spice, then qz --csv of the circuit file with the options of
// its comment, gives the deck's CSV (times the source's factor where the
// source is not 1 at 0 degrees).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spice/deck_runs.h"
#include "spice/ngspice_run.h"

namespace {

// Runs tables of whole decks through qz and ngspice and reports where the two differ. Four
// functions hold the tables by subject, and four tests at the end pass one table each to
// CompareWithNgspice, which checks a deck's response first and its round trip second. A row gives
// a description, the deck and the name of the output node, which has to be the node that the
// deck's own print or plot line selects. The tables are static locals, built on first use and
// returned by reference.
const std::vector<DeckCase>& ParameterCases() {
    // In the first deck the later r0=1k holds, so c0 is 1n, q is 1, gain is 4 + 8 + 1 = 13 and the
    // sweep runs from 10 Hz to 1 MHz. Had r0 stayed 2k, R1 would be 4k instead of 2k. In the
    // third, X4 reaches inner with q=5 and k=3, which makes its resistor 1500.
    static const std::vector<DeckCase> cases = {
        {".param lines: a name defined further on, the last definition holding; {} and '' with every operator",
         "filter by parameters\n.param c0 = {r0 * 1n / 1k}\n.param r0=2k f0=1k\n.param r0 = 1k\n"
         ".param gain = {sqrt(16) + 2**3 - -1}\n.param q = '(2 + 3) * 2 / 10 ^ 1'\nV1 in 0 AC 1\n"
         "R1 in a {r0 * (1 + 1/q)}\nC1 a 0 {c0*2.2}\nE1 b 0 a 0 {gain/10}\nR2 b c {r0*10}\n"
         "C2 c 0 'c0 * (1 + log10(100)) * exp(0)'\nRl c 0 {max(r0, 1k) * ln(exp(2))}\n"
         ".ac dec 10 {f0/100} {f0*1k}\n.print ac vdb(c)\n",
         "c"},
        {"the functions of a small-signal deck, a .func of one line, a parameter's name as a value",
         ".func and functions\n.param rb=470 w='2*3.14159265358979*1e6'\n.func par(a, b) {a*b/(a+b)}\n"
         ".func twice(x) '2*x'\nV1 in 0 AC 1\nR1 in a {par(rb, 2*rb) + twice(5)}\n"
         "L1 a b {abs(-10u) * pow(2, 0.5) + min(1u, 2u)}\nC1 b 0 {1 / (w * w * 10u)}\n"
         "R2 b 0 {1k * (sin(0) + cos(0) + tan(0) + atan(0))}\nR3 b out rb\nC3 out 0 100p\n"
         ".ac lin 81 100k 2meg\n.print ac v(out)\n",
         "out"},
        {"subcircuit parameters: .subckt defaults with and without params:, the X line's values, a .param in "
         "the body, and what a nested instance sees",
         "subcircuit parameters\n.param k=1 rtop=1k\nV1 in 0 AC 1\nR0 in a 1k\nX1 a b stage\nX2 b c stage rs=2k\n"
         "X3 c d stage params: rs={rtop*5} cs=1n\nX4 d out outer q=5\n.subckt stage p q params: rs=1k cs=470p\n"
         ".param rl={rs*2}\nR1 p q {rs}\nC1 q 0 {cs}\nR2 q 0 {rl}\n.ends\n.subckt outer n1 n2 q=2\n.param k=3\n"
         "X5 n1 n2 inner\n.ends\n.subckt inner a b\nR1 a b {q*k*100}\nC1 b 0 {k*1n}\n.ends\n"
         ".ac dec 10 100 10meg\n.print ac vm(out)\n",
         "out"},
        {"expressions in the .ac line and in the source's AC value",
         "expressions everywhere\n.param points=12 fstart=10 amp=0.5 ph=-30\nV1 in 0 DC 0 AC {amp} {ph}\n"
         "R1 in out {1k}\nC1 out 0 {1u/2}\n.ac oct {points} {fstart} {fstart*1e4}\n.print ac vp(out)\n",
         "out"},
    };
    return cases;
}

const std::vector<DeckCase>& SourceCases() {
    // The supplies have to vanish from the AC circuit without taking the nodes they hold with
    // them: vcc and vee become ground, and x keeps only Rx. The last row combines both changes of
    // the source: 0.5 at -30 degrees driven backwards equals 0.5 at 150 degrees.
    static const std::vector<DeckCase> cases = {
        {"supplies: V with AC 0 and with AC 0 and a phase join their nodes, an I with AC 0 is left out",
         "amplifier with supplies\nVcc vcc 0 DC 12 AC 0\nVee 0 vee 5 ac 0 90\nIb vcc x DC 1m AC 0\n"
         "V1 in 0 AC 1\nR1 in a 1k\nC1 a vcc 10n\nR2 a out 2k\nR3 out vee 3k\nC3 out 0 1n\nRx x 0 1k\n"
         ".ac dec 10 100 1meg\n.print ac vm(out) vp(out)\n",
         "out"},
        {"a reversed source drives its - node: V1 0 in AC 1 gives -1",
         "reversed\nV1 0 in AC 1\nR1 in out 1k\nC1 out 0 1u\nR2 out 0 4k\n.ac dec 10 1 100k\n.print ac v(out)\n",
         "out"},
        {"a scaled source: AC 2 45 gives twice the transfer at 45 degrees",
         "scaled\nV1 in 0 AC 2 45\nR1 in out 1k\nL1 out 0 10m\nC1 out 0 100n\n.ac lin 40 1k 100k\n"
         ".print ac vm(out) vp(out)\n",
         "out"},
        {"a reversed and scaled source in a subcircuit's output stage, with E and G",
         "both\nVin 0 in AC 0.5 -30\nX1 in out buffer\nRl out 0 10k\n.subckt buffer a y\nRin a 0 1meg\n"
         "E1 m 0 a 0 -2\nR1 m y 100\nG1 0 y a 0 1m\n.ends\n.ac dec 5 10 10meg\n.print ac vdb(out)\n",
         "out"},
    };
    return cases;
}

const std::vector<DeckCase>& OutputCases() {
    // Where a .print line names several nodes, the first one is the output: vr(b) vi(b) v(c) gives
    // b. A node measured against a supply's rail counts as measured against ground.
    static const std::vector<DeckCase> cases = {
        {"vm(b,0) names b",
         "forms\nV1 in 0 AC 1\nR1 in b 1k\nC1 b 0 1u\nR2 b c 1k\nC2 c 0 1u\n.ac dec 10 1 10k\n"
         ".print ac vm(b,0) vp(b,0)\n",
         "b"},
        {"v(b, 0), vr and vi",
         "forms\nV1 in 0 AC 1\nR1 in b 1k\nC1 b 0 1u\nR2 b c 1k\nC2 c 0 1u\n.ac dec 10 1 10k\n"
         ".print ac vr(b) vi(b) v(c)\n",
         "b"},
        {"v(out,vcc) with vcc held by a supply: ground for the AC analysis",
         "against the rail\nVcc vcc 0 9\nV1 in 0 AC 1\nR1 in out 1k\nC1 out vcc 1u\nR2 out 0 2k\n"
         ".ac lin 50 10 10k\n.print ac vr(out,vcc) vi(out,vcc)\n",
         "out"},
        {"print and ac in .control: the sweep when the deck has no .ac line",
         "control only\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 100n\n.control\nac dec 10 1 1meg\nprint vm(out)\n.endc\n",
         "out"},
        {"plot in .control with an .ac line",
         "control plot\nV1 in 0 AC 1\nR1 in a 1k\nC1 a 0 100n\nR2 a out 1k\nC2 out 0 10n\n.ac dec 10 10 1meg\n"
         ".control\nrun\nplot vdb(out) vp(out)\n.endc\n",
         "out"},
    };
    return cases;
}

const std::vector<DeckCase>& OtherCases() {
    // Several rows would give a plainly different response if misread. The R9 of the title's
    // continuation would load the output with 1 ohm, and R3 after .end halves the lower resistance
    // and more, from 1k to 667 ohms. In the Sallen-Key deck r uses pi0 from a later line and comes
    // to 15.9k, with 14.1n for C1 and 7.07n for C2.
    static const std::vector<DeckCase> cases = {
        {"m= on R, L, C and G: copies in parallel",
         "multipliers\nV1 in 0 AC 1\nR1 in a 1k m=2\nL1 a b 10m m=4\nC1 b 0 1n m=3\nG1 0 out b 0 1m m=3\n"
         "Rl out 0 10k\nCl out 0 1n M={1+1}\n.ac dec 10 1k 10meg\n.print ac vm(out)\n",
         "out"},
        {"m= on X lines: ngspice 39 puts the instance's m in place of the elements' own, in every instance",
         "subcircuit copies\nV1 in 0 AC 1\nR1 in b 1k\nX1 b out cell m=2\nX2 out 0 cell\nX3 out 0 outer m=3\n"
         "Rl out 0 10k\n.subckt cell p q\nR1 p q 5k m=5\nC1 p q 100p\n.ends\n.subckt outer p q\nX9 p q cell m=7\n"
         "L1 p q 10m\n.ends\n.ac dec 10 1k 10meg\n.print ac vm(out)\n",
         "out"},
        {"lines after .end are read, as ngspice 39 reads them, and a .end inside a .subckt",
         "after the end\nV1 in 0 AC 1\nX1 in out sub\nR2 out 0 1k\n.subckt sub a b\nR1 a b 1k\n.end\nC1 b 0 1u\n"
         ".ends\n.ac dec 10 1 10k\n.end\nR3 out 0 2k\n.print ac vm(out)\n",
         "out"},
        {"a + line straight after the title continues the title",
         "title\n+ R9 out 0 1\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n.ac dec 10 1 10k\n.print ac vm(out)\n", "out"},
        {"a textbook Sallen-Key low pass: an op amp as E, parameters for the design",
         "Sallen-Key low pass, 1 kHz, Q = 0.707\n.param fc=1k q=0.7071 c=10n\n.param r={1/(2*pi0*fc*c)}\n"
         ".param pi0=3.141592653589793\n.param m={2*q}\nVin in 0 AC 1\nR1 in a {r}\nR2 a b {r}\nC1 a out {m*c}\n"
         "C2 b 0 {c/m}\nE1 out 0 b out 1e6\nRload out 0 10k\n.ac dec 20 10 100k\n.print ac vdb(out) vp(out)\n",
         "out"},
    };
    return cases;
}

// Checks only with EXPECT inside the loop, so one failing deck does not hide the results of those
// after it.
void CompareWithNgspice(const std::vector<DeckCase>& cases) {
    // A missing ngspice fails the test instead of skipping it. The ASSERT leaves this function
    // only, which is enough because the tests do nothing after the call.
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    // One scratch object serves all decks of the table.
    Scratch scratch;
    for (const DeckCase& c : cases) {
        // Puts the description and the full deck into the failure message, so that the deck can be
        // run by hand.
        SCOPED_TRACE(std::string(c.what) + "\n" + c.deck);
        // An empty string means agreement; otherwise the string says what differs.
        const std::string faults = DeckFault(scratch, c, Agreement::Close);
        EXPECT_TRUE(faults.empty()) << faults;
        // The round trip gets the deck with a closing .end, which the tables leave off.
        const std::string roundTrip = RoundTripFault(scratch, c.deck + ".end\n");
        EXPECT_TRUE(roundTrip.empty()) << roundTrip;
    }
}

TEST(SpiceDeckForms, ParametersAndExpressionsAgreeWithNgspice) { CompareWithNgspice(ParameterCases()); }

TEST(SpiceDeckForms, SuppliesAndScaledSourcesAgreeWithNgspice) { CompareWithNgspice(SourceCases()); }

TEST(SpiceDeckForms, OutputFormsAgreeWithNgspice) { CompareWithNgspice(OutputCases()); }

TEST(SpiceDeckForms, MultipliersAndDeckEndsAgreeWithNgspice) { CompareWithNgspice(OtherCases()); }

}  // namespace
