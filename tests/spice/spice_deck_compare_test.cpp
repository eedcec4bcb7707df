// The bridge to SPICE end to end, against ngspice running the same decks:
//
//   - qz --csv --spice DECK against ngspice's AC analysis of DECK, for a
//     table of small decks with every element kind and sign, the comment,
//     continuation, suffix and case forms, subcircuits, DC sources, lines
//     and stubs, and each kind of .ac: the frequencies agree within 1E-12
//     (relative), the amplitude within 1E-6 (relative) and the phase within
//     1E-4 degrees, skipping points where ngspice's amplitude is below 1E-9
//     of the sweep's largest (transmission zeros, where both compute noise);
//   - the round trips: qz --from-spice then qz --csv with the options the
//     circuit file's comment gives equals qz --csv --spice, byte for byte
//     (or, for a source that is not 1 at 0 degrees, times the factor its
//     comment gives); qz --to-spice then ngspice's .print equals qz --csv,
//     on the examples and on generated circuits;
//   - the refusals of the command line: DECK:LINE:COLUMN: message on
//     standard error, exit status 1, nothing on standard output.
//
// ngspice's side is V(out) from a wrdata the test adds to each deck: what
// its vm and vp give, the transfer times the deck's AC source, as qz's CSV
// of a deck gives it.  The decks of textbooks and forums, with parameters,
// supplies and the other forms people write, are spice_deck_forms_test's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "spice/circuit_generator.h"
#include "spice/comparison.h"
#include "spice/deck_runs.h"
#include "spice/ngspice_run.h"

namespace {

// A deck of --to-spice may end its decade sweep 1E-12 above the stop
// frequency (see spice/spice_writer.h), and .print shows 13 digits.
constexpr double PRINTED_FREQUENCY_TOLERANCE = 2E-12;
constexpr int GENERATED_CIRCUIT_COUNT = 12;
constexpr uint64_t FIRST_SEED = 3001;

const std::vector<DeckCase>& DeckCases() {
    static const std::vector<DeckCase> cases = {
        {"comments, continuations, case and suffix forms; an octave sweep",
         "RC low pass\n* a comment line\nV1 IN 0 dc 0 ac 1\nr1 in OUT 1K ; a remark\nc1 out\n+ 0 1uF $ a remark\n"
         "Rleak OUT gnd 4k7\n.AC OCT 12 10 100K\n.print ac vdb(out)\n",
         "out"},
        {"an LC ladder in meg, m and n; a decade sweep fitted to its stop",
         "LC ladder\nVs src 0 AC 2 45\nRs src a 50\nL1 a b 10mH\nC1 b 0 4.7n\nL2 b c 10MH\nC2 c 0 4.7NF\n"
         "Rl c 0 0.05meg\n.ac dec 7 30 2.2meg\n.print ac v(c)\n",
         "c"},
        {"E: a non-inverting amplifier with a gain of 1E5 into 100 ohm, and a negative gain",
         "amplifier\nV1 in 0 AC 1\nE1 out 0 in n 100k\nR1 n 0 1k\nR2 out n 9k\nC1 out n 10p\nRl out 0 100\n"
         "E2 inv 0 out 0 -2\nRinv inv 0 10k\nCn inv 0 -1n\n.ac dec 10 10 10meg\n.print ac vm(inv) vp(inv)\n",
         "inv"},
        {"E: a follower, its output its own control (the hard case for the engine's precision)",
         "follower\nV1 in 0 AC 1\nC1 in o 2.179n\nR2 o a 2.016k\nR3 o out 4.968k\nR4 in c 4.547k\nC5 out d 4.074n\n"
         "C6 o e 5.7n\nRg e 0 1.428k\nE1 o 0 c o 1.98\nRe o 0 1k\nG1 c a o 0 -1.54m\nRx d in 2.078k\n"
         "T1 a 0 far 0 Z0=112 TD=2.6n\n.ac lin 60 1meg 90meg\n.print ac v(out)\n",
         "out"},
        {"G: its current from N+ through it to N-, both ways round, a negative resistance",
         "transconductance\nV1 in 0 AC 1\nRin in 0 1meg\nG1 out 0 in 0 2m\nRl out 0 5k\nCl out 0 1n\n"
         "G2 0 out2 out 0 1m\nR2 out2 0 1k\nR3 out2 0 -4k\nC2 out2 0 100p\n.ac lin 40 1k 2meg\n.print ac v(out2)\n",
         "out2"},
        {"subcircuits nested, with DC sources that join nodes and an I source left out",
         "sections\nV1 in 0 AC 1 DC 2\nVcc vcc 0 12\nIb vcc mid 1m\nX1 in mid rcsec\nX2 mid out rcsec\n"
         "Rl out vcc 100k\n.subckt rcsec a y\nR1 a m 1k\nC1 m 0 10n\nXr m yy half\nVsh y yy 0\nC2 yy 0 10n\n"
         ".subckt half p q\nR1 p q 500\n.ends half\n.ends rcsec\n.ac lin 50 100 100k\n.print ac v(out)\n",
         "out"},
        {"a transmission line, an open stub (F and NL) and a shorted stub",
         "lines\nV1 in 0 AC 1\nRs in a 50\nT1 a 0 b 0 Z0=50 TD=2.5n\nT2 b 0 c 0 z0=75 f=100meg nl=0.25\n"
         "T3 b 0 0 0 ZO = 60 TD = 1n\nRl b 0 100\n.ac lin 97 1meg 451meg\n.print ac v(b)\n",
         "b"},
        {"a line whose shields are not ground",
         "floating shields\nV1 in 0 AC 1\nRs in a 50\nRg s 0 10\nT1 a s b s Z0=50 TD=1n\nRl b s 50\n"
         ".ac dec 20 1meg 100meg\n.print ac v(b)\n",
         "b"},
        {"the output named by --out's test: an inner node of a subcircuit",
         "inner node\nV1 in 0 AC 1\nX1 in out div\nRl out 0 1k\n.subckt div a y\nR1 a m 1k\nC1 m 0 1u\nR2 m y 1k\n"
         ".ends\n.ac dec 5 1 10k\n.print ac v(x1.m)\n",
         "x1.m"},
    };
    return cases;
}

TEST(SpiceDeckCompare, CsvOfTheDeckAgreesWithNgspice) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    Scratch scratch;
    for (const DeckCase& c : DeckCases()) {
        SCOPED_TRACE(std::string(c.what) + "\n" + c.deck);
        const std::string faults = DeckFault(scratch, c, Agreement::Loose);
        EXPECT_TRUE(faults.empty()) << faults;
    }
}

// An E becomes a source behind 1E-7 ohm, whose 1E7 S shares each diagonal
// cell of its output nodes with the rest of the circuit there.  With N- on
// ground the rest is the load, and 1E-7 ohm against 100 ohm is a part in
// 1E9; with N- floating above ground on Z the circuit's answer lies in the
// small sum 1E7 S + 1 / Z, which a 64-bit real holds to about 1E-16 of
// 1E7 S: a relative error of about Z / 1E9 ohm, the bound the manual page
// states (2E-6 for 2 kohm).
TEST(SpiceDeckCompare, VoltageSourceFloatingAboveGroundKeepsItsStatedBound) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    Scratch scratch;
    const struct {
        const char* ground;  // the return of E1's output to ground
        double bound;
    } cases[] = {{"Ry y 0 1m", 1E-9}, {"Ry y 0 100", 1E-7}, {"Ry y 0 2k", 2E-6}, {"Ry y 0 100k", 1E-4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        const std::string deck = std::string("floating E\nV1 a 0 AC 1\nRa a 0 1k\nE1 x y 0 a 5\n") + c.ground +
                                 "\nRx x 0 100\nCx x 0 10p\n.ac dec 5 10 10meg\n.print ac v(x)\n";
        scratch.Write("deck.cir", deck + ".end\n");
        const CommandResult qz = RunQz(scratch.Path(), "--csv --spice deck.cir");
        ASSERT_EQ(qz.status, 0) << qz.err;
        std::vector<Row> ours, theirs;
        std::string message;
        ASSERT_TRUE(ParseCsv(qz.out, ours, message)) << message;
        ASSERT_TRUE(NgspiceVoltage(deck, "x", theirs, message)) << message;
        ASSERT_EQ(ours.size(), theirs.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_NEAR(ours[i].amplitude / theirs[i].amplitude, 1.0, c.bound) << ours[i].frequency << " Hz";
            EXPECT_NEAR(WrappedDifference(ours[i].phase, theirs[i].phase), 0.0, c.bound * RADIANS_TO_DEGREES)
                << ours[i].frequency << " Hz";
        }
    }
}

// A deck driven by an AC current source, a common way to plot an
// impedance: its node is the input, and the CSV's amplitude and phase are
// ngspice's vm and vp there (the impedance times the source) or at another
// node (the transimpedance), within 1E-9, whichever way round the source
// stands; with --zin the input's columns hold the same impedance.
TEST(SpiceDeckCompare, CurrentDrivenDeckGivesTheImpedance) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    Scratch scratch;
    const std::vector<DeckCase> cases = {
        {"an RLC impedance",
         "impedance\nI1 0 n AC 1\nR1 n m 50\nC1 m 0 1n\nL1 n 0 1u\n.ac dec 10 1meg 1g\n"
         ".print ac vm(n) vp(n)\n",
         "n"},
        {"a line and a stub, a source of 2 at 30 degrees",
         "line\nI1 0 a AC 2 30\nT1 a 0 b 0 Z0=50 TD=2.5n\nRl b 0 100\nT2 a 0 0 0 Z0=75 TD=1n\n"
         ".ac lin 101 1meg 401meg\n.print ac v(a)\n",
         "a"},
        {"the source drawing its current out of the node, the output elsewhere",
         "transimpedance\nI1 n 0 AC 1\nR1 n m 1k\nR2 m 0 1k\nC2 m 0 10n\n.ac dec 10 100 1meg\n.print ac v(m)\n", "m"},
    };
    for (const DeckCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + "\n" + c.deck);
        const std::string faults = DeckFault(scratch, c, Agreement::Close);
        EXPECT_TRUE(faults.empty()) << faults;
    }
    scratch.Write("deck.cir", cases[0].deck + ".end\n");
    const CommandResult zin = RunQz(scratch.Path(), "--csv --spice deck.cir --zin");
    ASSERT_EQ(zin.status, 0) << zin.err;
    std::istringstream rows(zin.out);
    std::string row;
    std::getline(rows, row);
    int compared = 0;
    while (std::getline(rows, row)) {
        double f = 0, amplitude = 0, level = 0, phase = 0, re = 0, im = 0;
        char delay[32] = {};
        const char* text = row.c_str();
        ASSERT_EQ(std::sscanf(text, "%lf,%lf,%lf,%lf,", &f, &amplitude, &level, &phase), 4) << row;
        const std::size_t ports =
            row.find(',', row.find(',', row.find(',', row.find(',', row.find(',') + 1) + 1) + 1) + 1);
        ASSERT_EQ(std::sscanf(text + ports, ",%lf,%lf", &re, &im), 2) << row << delay;
        EXPECT_NEAR(std::hypot(re, im) / amplitude, 1, 1E-12) << row;
        EXPECT_NEAR(WrappedDifference(std::atan2(im, re) * RADIANS_TO_DEGREES, phase), 0, 1E-9) << row;
        ++compared;
    }
    EXPECT_EQ(compared, 31);
}

TEST(SpiceDeckCompare, FromSpiceThenCsvEqualsCsvOfTheDeck) {
    Scratch scratch;
    for (const DeckCase& c : DeckCases()) {
        SCOPED_TRACE(c.what);
        const std::string fault = RoundTripFault(scratch, c.deck + ".end\n");
        EXPECT_TRUE(fault.empty()) << fault;
    }
}

// A deck named as a FIFO is read as its writer writes it, as a circuit file
// is: a pipe of the shell (<(...)) is one.
TEST(SpiceDeckCompare, DeckFromAFifoIsReadAsItsWriterWrites) {
    Scratch scratch;
    const DeckCase& c = DeckCases().front();
    const std::string deck = c.deck + ".end\n";
    scratch.Write("deck.cir", deck);
    const CommandResult fromFile = RunQz(scratch.Path(), "--csv --spice deck.cir");
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    const std::string fifo = (scratch.Path() / "PIPE").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out << deck;
    });
    const CommandResult fromFifo = RunQz(scratch.Path(), "--csv --spice PIPE");
    writer.join();
    EXPECT_EQ(fromFifo.status, 0) << fromFifo.err;
    EXPECT_EQ(fromFifo.out, fromFile.out);
}

// qz --to-spice FILE OPTIONS, run in ngspice, against qz --csv FILE OPTIONS.
void CompareToSpice(const Scratch& scratch, const std::string& file, const std::string& options) {
    const CommandResult deck = RunQz(scratch.Path(), "--to-spice " + file + options);
    ASSERT_EQ(deck.status, 0) << deck.err;
    const CommandResult csv = RunQz(scratch.Path(), "--csv " + file + options);
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<Row> ours;
    std::string message;
    ASSERT_TRUE(ParseCsv(csv.out, ours, message)) << message;
    std::vector<SpicePoint> unused;
    std::string printed;
    ASSERT_TRUE(RunNgspiceDeck(deck.out, unused, printed, message)) << message << "\n" << deck.out;
    const std::string faults = CompareRows(ours, PrintedRows(printed), PRINTED_FREQUENCY_TOLERANCE);
    EXPECT_TRUE(faults.empty()) << faults << "\n" << deck.out;
}

TEST(SpiceDeckCompare, ToSpiceThenNgspiceAgreesWithCsvOnTheExamples) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    Scratch scratch;
    struct Example {
        const char* file;
        const char* options;
    };
    // The default sweep, a point count that takes several .ac lines, and a
    // linear one.
    const Example examples[] = {
        {"RCLOWP.CKT", ""},
        {"RCLOWP.CKT", " --start 10 --stop 1M --points 7"},
        {"LCLADDER.CKT", " --start 10k --stop 100M --points 97"},
        {"AMPSTAGE.CKT", ""},
        {"QWSTUB.CKT", " --linear --start 1M --stop 333M --points 200"},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(std::string(example.file) + example.options);
        std::filesystem::copy_file(SourceDirectory() / "examples" / example.file, scratch.Path() / example.file,
                                   std::filesystem::copy_options::overwrite_existing);
        CompareToSpice(scratch, example.file, example.options);
    }
}

TEST(SpiceDeckCompare, ToSpiceThenNgspiceAgreesWithCsvOnGeneratedCircuits) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    Scratch scratch;
    for (int i = 0; i < GENERATED_CIRCUIT_COUNT; ++i) {
        GeneratedCircuit circuit;
        GenerateCircuit(FIRST_SEED + static_cast<uint64_t>(i), circuit);
        std::string text;
        for (const std::string& line : circuit.lines) text += line + "\r\n";
        SCOPED_TRACE("seed " + std::to_string(FIRST_SEED + static_cast<uint64_t>(i)) + ":\n" + text);
        scratch.Write("GEN.CKT", text);
        const SpiceSweep& sweep = circuit.sweep;
        std::string options = " --in " + std::to_string(circuit.inputNode) + " --out " +
                              std::to_string(circuit.outputNode) + " --start " + Describe(sweep.start) + " --stop " +
                              Describe(sweep.stop) + " --points " + std::to_string(SweepPointCount(sweep));
        if (sweep.linear) options += " --linear";
        CompareToSpice(scratch, "GEN.CKT", options);
    }
}

TEST(SpiceDeckCompare, CommandsRefuseWithTheDeckPlace) {
    Scratch scratch;
    const std::string good = "t\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n.ac dec 10 1 1k\n.print ac v(out)\n";
    std::string lines = "t\nV1 a0 0 AC 1\n";
    for (int k = 0; k < 17; ++k) {
        lines +=
            "T" + std::to_string(k) + " a" + std::to_string(k) + " 0 a" + std::to_string(k + 1) + " 0 Z0=50 TD=1n\n";
    }
    lines += "R1 a17 0 50\n.ac lin 3 1 2\n.print ac v(a17)\n";
    struct Case {
        std::string deck;
        std::string arguments;
        std::string error;  // the first line of standard error; a warning leaves the status 0
    };
    const Case cases[] = {
        {"t\nV1 in 0 AC 1\nD1 in 0 dmod\n", "--csv --spice deck.cir",
         "deck.cir:3:1: diodes (D) are not read: qz's circuits are linear (R, L, C, E, G, T, V, I, X)"},
        {good, "--csv --spice deck.cir --out nowhere", "deck.cir: --out nowhere: the deck has no node of that name"},
        {good, "--from-spice deck.cir --out nowhere", "deck.cir: --out nowhere: the deck has no node of that name"},
        {"t\nV1 in 0 AC 1\nR1 in out 1k\nC1 out x 1u\nC2 x 0 1u\n.print ac v(out)\n.ac dec 10 1 1k\n",
         "--list --spice deck.cir --out X", ""},
        {lines, "--csv --spice deck.cir",
         "deck.cir:19:1: Too Many Lines or Stubs (in the circuit line \"T16 17 0 0.30000000000000004\", column 4)"},
        {"t\nV1 in 0 AC 1\nR1 in out 1k\nR2 out 0 1k\nC1 x y 1n\nR3 y 0 1k\n.print ac v(out)\n",
         "--csv --spice deck.cir", "deck.cir: warning: no .ac line: qz's default sweep, 1 Hz to 1 GHz in 91 points"},
        {good, "--csv --spice deck.cir --in 1", "qz: --in: a deck's input is the node its AC source drives"},
        {"R1 1 2 1k\r\nC1 2 0 1u\r\n", "--to-spice deck.cir --start 1M --stop 1k",
         "qz: deck.cir: ngspice sweeps upwards only: the stop frequency is not above the start"},
        {good, "--csv --spice deck.cir other.ckt", "qz: --spice names the circuit: no circuit file other.ckt too"},
        {std::string(1 << 20, 'x') + "\n", "--csv --spice deck.cir",
         "deck.cir: the deck is larger than the 1 MiB qz reads"},
        // An empty deck gets one message, of the deck as a whole.
        {"", "--csv --spice deck.cir", "deck.cir: the deck is empty"},
        {"title only\n* and a comment\n", "--from-spice deck.cir",
         "deck.cir: the deck has nothing after its title line"},
        // A deck read as a circuit file fails on its title, and says what it looks like.
        {"RC low pass\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n.ac dec 10 1 1k\n.print ac v(out)\n.end\n",
         "--csv deck.cir", "deck.cir:1:7: Invalid Node1 (a SPICE deck? use --spice)"},
        {"R1 1 2 1k\r\nC1 2 x 1u\r\n", "--csv deck.cir", "deck.cir:2:7: Invalid Node2"},
        {"t\nV1 in 0 AC 1\nR1 in out 1k\nR1 out 0 1k\n.ac dec 10 1 1k\n.print ac v(out)\n", "--csv --spice deck.cir",
         "deck.cir:4:1: a second element named R1 (the first is on line 3)"},
        {"t\nV1 in 0 AC 1\nR1 in out 1k\nR2 out 0 1k\n.ac dec 10 1 1k\n.print ac vdb(out,in)\n",
         "--csv --spice deck.cir",
         "deck.cir:6:11: a differential output v(a,b): qz computes node-to-ground transfers (name one node with "
         "--out)"},
        {"\x7f"
         "ELF\x02\x01\x01\x00\x00",
         "--csv --spice deck.cir", "deck.cir:1:5: a control character: this is no SPICE deck"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments + "\n" + c.deck.substr(0, 300));
        scratch.Write("deck.cir", c.deck);
        const CommandResult result = RunQz(scratch.Path(), c.arguments);
        const bool warning = c.error.empty() || c.error.find(": warning: ") != std::string::npos;
        const bool badOption = c.error.rfind("qz: --", 0) == 0;
        EXPECT_EQ(result.status, warning ? 0 : badOption ? 2 : 1) << result.err;
        if (c.error.empty()) continue;
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.error) << result.err;
        if (!warning) {
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, c.error + "\n") << "a refusal says one thing";
        }
    }
}

TEST(SpiceDeckCompare, PlotBandRefAndAtTakeADeck) {
    Scratch scratch;
    scratch.Write("deck.cir", DeckCases().front().deck + ".end\n");
    const CommandResult result = RunQz(scratch.Path(), "--plot --spice deck.cir --png plot.png");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadWhole(scratch.Path() / "plot.png").substr(1, 3), "PNG");
    const CommandResult band = RunQz(scratch.Path(), "--band --spice deck.cir");
    ASSERT_EQ(band.status, 0) << band.err;
    EXPECT_EQ(band.out.substr(0, 8), "peak_hz,");
    // --ref sweeps the other circuit at the deck's frequencies: here the deck's own circuit file.
    const CommandResult converted = RunQz(scratch.Path(), "--from-spice deck.cir");
    ASSERT_EQ(converted.status, 0) << converted.err;
    scratch.Write("SAME.CKT", converted.out);
    const CommandResult compared = RunQz(scratch.Path(), "--csv --spice deck.cir --ref SAME.CKT");
    ASSERT_EQ(compared.status, 0) << compared.err;
    std::istringstream lines(compared.out);
    std::string line;
    std::getline(lines, line);
    int compareRows = 0;
    while (std::getline(lines, line)) {
        ++compareRows;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
        while (fields.size() < 9) fields.emplace_back();  // an empty last delay
        EXPECT_EQ(std::vector<std::string>(fields.begin() + 1, fields.begin() + 5),
                  std::vector<std::string>(fields.begin() + 5, fields.begin() + 9))
            << line;
    }
    EXPECT_EQ(compareRows, 160);
    const CommandResult at = RunQz(scratch.Path(), "--csv --spice deck.cir --at 159.15494309189535");
    ASSERT_EQ(at.status, 0) << at.err;
    std::vector<Row> rows;
    std::string message;
    ASSERT_TRUE(ParseCsv(at.out, rows, message)) << message;
    ASSERT_EQ(rows.size(), 1U);
    // 1k and 1u with 4k7 (4 kohm) across the capacitor: |H| = 0.8 / sqrt(1 + (0.8)^2) at 1 / (2 pi RC).
    EXPECT_NEAR(rows[0].amplitude, 0.8 / std::sqrt(1 + 0.64), 1E-12);
}

}  // namespace
