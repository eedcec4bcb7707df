// qz --csv --at, qz --band and --ref, run in-process: the rows at given
// frequencies against closed forms and a dense sweep, the band's edges
// against closed forms on rising and falling sweeps, the reference columns
// against the reference circuit's own CSV, and the refusals.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "shell/run_batch.h"
#include "shell/run_fixtures.h"

namespace {

// R 1.2k into L 8.2m parallel C 33n: 1 at resonance, |H|^2 = 1 / (1 + (R X)^2)
// beside it, X = w C - 1 / (w L).
const std::initializer_list<std::string_view> BAND_PASS = {"R1 1 2 1.2k", "L1 2 0 8.2m", "C1 2 0 33n"};
// The parts of BAND_PASS again in ohms, henries and farads, for the closed forms. The two must
// change together, or the tests compare one circuit with the formula of another. These values put
// the resonance, 1 / (2 pi sqrt(L C)), at about 9675 Hz.
constexpr long double BP_R = 1.2E3L, BP_L = 8.2E-3L, BP_C = 33E-9L;
constexpr long double PI = std::numbers::pi_v<long double>;

// Splits as std::getline does: an empty part between two separators is kept, but a separator at
// the very end adds no empty part after it. "a,,b" gives three parts, "a,b," gives two, and an
// empty text gives none.
std::vector<std::string> Split(const std::string& text, char end) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, end);) parts.push_back(part);
    return parts;
}

// The fields of each row after the header; an empty field stays empty.
std::vector<std::vector<std::string>> Rows(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = Split(out, '\n');
    // Starting at 1 skips the header, and an output that is empty or only a header gives no rows.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // The added comma closes the last field, which Split would otherwise drop when it is
        // empty. "1,-inf,,,,," has seven fields, the last five empty; without the extra comma only
        // six would come back.
        std::vector<std::string> fields = Split(lines[i] + ",", ',');
        rows.push_back(fields);
    }
    return rows;
}

// The field must be a number from its first character to its last, so a unit or a blank after it
// fails the test, and so does an empty field. The failure does not stop the caller: it goes on
// with the value read so far, or with 0 if there was none.
double Number(const std::string& field) {
    double value = 0;
    const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    EXPECT_TRUE(error == std::errc() && stop == field.data() + field.size()) << "field '" << field << "'";
    return value;
}

// Compares the ratio with 1, so one tolerance serves values of very different size, and negative
// ones such as a phase. The expected value must not be 0.
void ExpectRelative(double actual, long double expected, long double tolerance, const std::string& what) {
    EXPECT_NEAR(static_cast<long double>(actual) / expected, 1.0L, tolerance) << what << ": " << actual;
}

class MeasureBatch : public testing::Test {
protected:
    ScratchDirectory scratch;
};

// Each row is computed at its frequency: the closed form of the low-pass,
// its delay RC / (1 + (w RC)^2) included.
TEST_F(MeasureBatch, AtGivesRowsAtTheFrequencies) {
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    // The list is out of order on purpose of the comparison below: row i is held against entry i,
    // so rows sorted by frequency would fail. The entries also differ in spelling: a suffix alone,
    // a suffix with its unit, a capital M for 1E6, and a bare number.
    const BatchResult result = RunBatch({"--csv", file, "--at", "1k,10kHz,2.2M,1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    ASSERT_TRUE(result.out.starts_with("frequency_hz,amplitude,level_db,phase_deg,group_delay_s\n")) << result.out;
    const std::vector<std::vector<std::string>> rows = Rows(result.out);
    const std::vector<double> frequencies = {1E3, 1E4, 2.2E6, 1};
    ASSERT_EQ(rows.size(), frequencies.size()) << result.out;
    // The cast comes before the multiplication, so the product is formed in long double and not
    // rounded to a narrower type first.
    const long double rc = static_cast<long double>(RC_R) * RC_C;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 5u);
        const long double x = 2 * PI * frequencies[i] * rc;
        const std::string at = rows[i][0] + " Hz";
        // Exact equality: the printed frequency must read back as the very number asked for.
        EXPECT_EQ(Number(rows[i][0]), frequencies[i]);
        ExpectRelative(Number(rows[i][1]), 1 / std::sqrt(1 + x * x), 1E-9L, at + " amplitude");
        ExpectRelative(Number(rows[i][3]), -std::atan(x) * 180 / PI, 1E-9L, at + " phase");
        // The delay is minus the derivative of the phase -atan(w RC) with respect to w, which is
        // RC / (1 + (w RC)^2). Its tolerance is a thousand times wider than that of amplitude and
        // phase.
        ExpectRelative(Number(rows[i][4]), rc / (1 + x * x), 1E-6L, at + " delay");
    }
}

// At the frequencies of a dense sweep, the same level and phase, and the
// delay within 1E-4 of the sweep's central difference.
TEST_F(MeasureBatch, AtAgreesWithADenseSweep) {
    const std::string file = scratch.WriteCircuit("BP.CKT", BAND_PASS);
    // The sweep runs across the resonance. Its 540 steps divide a ratio of 6, so neighbours are
    // only about 0.33 % apart; the central difference needs such small steps to come within 1E-4
    // of the delay at the point itself.
    const BatchResult sweep = RunBatch({"--csv", file, "--start", "2k", "--stop", "12k", "--points", "541"});
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    const std::vector<std::vector<std::string>> swept = Rows(sweep.out);
    std::string list;
    std::vector<std::size_t> picked;
    // Picks the points 7, 60, 113 and so on up to 537, eleven in all. Neither end of the sweep is
    // among them, because a central difference needs a neighbour on both sides.
    for (std::size_t i = 7; i + 1 < swept.size(); i += 53) {
        // The frequency is passed on as the sweep printed it, so both runs can be compared as text
        // below.
        list += (list.empty() ? "" : ",") + swept[i][0];
        picked.push_back(i);
    }
    const BatchResult at = RunBatch({"--csv", file, "--at", list});
    ASSERT_EQ(at.exitCode, 0) << at.err;
    const std::vector<std::vector<std::string>> rows = Rows(at.out);
    ASSERT_EQ(rows.size(), picked.size());
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const std::vector<std::string>& expected = swept[picked[j]];
        EXPECT_EQ(rows[j][0], expected[0]);
        // Level and phase are compared as text, so both ways of asking must agree to the last
        // printed digit. The delay cannot be held to that, since the sweep takes it from
        // neighbouring points.
        EXPECT_EQ(rows[j][2], expected[2]) << "the level at " << expected[0];
        EXPECT_EQ(rows[j][3], expected[3]) << "the phase at " << expected[0];
        ExpectRelative(Number(rows[j][4]), Number(expected[4]), 1E-4L, "delay at " + expected[0]);
    }
}

// The edges of the band-pass where |H| has fallen by the drop from the
// sweep's highest level, whichever way the sweep runs.
TEST_F(MeasureBatch, BandOfABandPass) {
    const std::string file = scratch.WriteCircuit("BP.CKT", BAND_PASS);
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        // Must match the --band-db among the arguments, or be 3 where that option is left out.
        long double drop;
    } cases[] = {
        {"default sweep, 3 dB", {}, 3},
        {"falling sweep", {"--start", "1M", "--stop", "100", "--points", "61"}, 3},
        {"linear, 6 dB", {"--linear", "--start", "100", "--stop", "20k", "--band-db", "6"}, 6},
        {"half a dB", {"--band-db", "0.5", "--start", "1k", "--stop", "30k"}, 0.5},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--band", file};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const BatchResult result = RunBatch(arguments);
        ASSERT_EQ(result.exitCode, 0) << c.label << ": " << result.err;
        EXPECT_EQ(result.err, "") << c.label;
        ASSERT_TRUE(result.out.starts_with("peak_hz,peak_level_db,lower_hz,upper_hz,bandwidth_hz,centre_hz,q\n"))
            << result.out;
        const std::vector<std::vector<std::string>> rows = Rows(result.out);
        ASSERT_EQ(rows.size(), 1u) << result.out;
        ASSERT_EQ(rows[0].size(), 7u) << result.out;
        // The drop counts from the peak the sweep found, not from the 0 dB of the true resonance,
        // which may lie between two points. With the edge's level known, |H|^2 = 10^(level / 10)
        // gives R |X| = sqrt(10^(-level / 10) - 1), which is a. For a peak of 0 dB and a drop of 3
        // dB, a is about 0.9976.
        const long double level = static_cast<long double>(Number(rows[0][1])) - c.drop;
        const long double a = std::sqrt(std::pow(10.0L, -level / 10) - 1);
        // Setting X = w C - 1 / (w L) to -a / R and +a / R gives two quadratics in w, L C w^2 + b
        // w - 1 = 0 and L C w^2 - b w - 1 = 0, with b = a L / R. The positive root of each is an
        // edge. With a = 0.9976 they lie at about 7876 Hz and 11885 Hz, a width of about 4009 Hz
        // and a Q of about 2.41.
        const long double b = a * BP_L / BP_R;
        const long double root = std::sqrt(b * b + 4 * BP_L * BP_C);
        const long double lower = (root - b) / (2 * BP_L * BP_C) / (2 * PI);
        const long double upper = (root + b) / (2 * BP_L * BP_C) / (2 * PI);
        ExpectRelative(Number(rows[0][2]), lower, 1E-9L, std::string(c.label) + ", lower");
        ExpectRelative(Number(rows[0][3]), upper, 1E-9L, std::string(c.label) + ", upper");
        // The tolerance is wider than for the edges, because their errors count for more against
        // the smaller difference between them.
        ExpectRelative(Number(rows[0][4]), upper - lower, 1E-8L, std::string(c.label) + ", width");
        // The edges lie either side of the resonance by the same ratio, so
        // their geometric mean is it, whatever the depth.
        const long double resonance = 1 / (2 * PI * std::sqrt(BP_L * BP_C));
        ExpectRelative(Number(rows[0][5]), resonance, 1E-9L, std::string(c.label) + ", centre");
        ExpectRelative(Number(rows[0][6]), resonance / (upper - lower), 1E-8L, std::string(c.label) + ", Q");
    }
}

// One edge only: the low-pass peaks at its first point, and its corner is
// an upper edge without a width; a divider never falls at all.
TEST_F(MeasureBatch, BandWithOneEdgeOrNone) {
    const std::string rc = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const BatchResult result = RunBatch({"--band", rc});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::vector<std::string>> rows = Rows(result.out);
    ASSERT_EQ(rows.size(), 1u);
    // The default sweep starts at 1 Hz, and a low-pass is highest there. No point lies below the
    // peak, so there is no lower edge to report.
    EXPECT_EQ(rows[0][0], "1");
    ASSERT_EQ(rows[0].size(), 7u) << result.out;
    EXPECT_EQ(rows[0][2], "");
    // Joined together, the three fields are empty only if each of them is.
    EXPECT_EQ(rows[0][4] + rows[0][5] + rows[0][6], "") << "no width, centre or Q with one edge";
    // 1 + (w RC)^2 = 10^0.3 (1 + (w0 RC)^2), w0 at 1 Hz.
    const long double rcProduct = static_cast<long double>(RC_R) * RC_C;
    const long double w0 = 2 * PI * rcProduct;
    // The peak is the level at 1 Hz, slightly under 0 dB, so w0 has to enter the formula: without
    // it the drop would count from 0 Hz. The factor 10^0.3 is about 1.9953 and not 2, which puts
    // the corner a little below 1 / (2 pi RC).
    ExpectRelative(Number(rows[0][3]), std::sqrt(std::pow(10.0L, 0.3L) * (1 + w0 * w0) - 1) / (2 * PI * rcProduct),
                   1E-9L, "corner");

    const std::string divider = scratch.WriteCircuit("DIV.CKT", DIVIDER);
    const BatchResult flat = RunBatch({"--band", divider});
    ASSERT_EQ(flat.exitCode, 0) << flat.err;
    const std::vector<std::vector<std::string>> flatRows = Rows(flat.out);
    ASSERT_EQ(flatRows.size(), 1u);
    // With the same level all along the sweep, the first point is the one reported as the peak.
    EXPECT_EQ(flatRows[0][0], "1");
    // Two equal resistors halve the voltage, and 20 log10(0.5) is -6.0206 dB.
    EXPECT_NEAR(Number(flatRows[0][1]), -6.0206, 1E-4);
    EXPECT_EQ(flatRows[0][2] + flatRows[0][3] + flatRows[0][4] + flatRows[0][5] + flatRows[0][6], "") << flat.out;

    // A transfer of exactly 0 everywhere: its peak level is -inf, as the
    // CSV writes it, not the listing's -999.99.
    const std::string apart = scratch.WriteCircuit("APART.CKT", APART);
    const BatchResult none = RunBatch({"--band", apart});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    // The whole output is compared, so the row must keep its five empty fields, and a circuit that
    // passes nothing still counts as a success.
    EXPECT_EQ(none.out, "peak_hz,peak_level_db,lower_hz,upper_hz,bandwidth_hz,centre_hz,q\n1,-inf,,,,,\n");
}

// The reference columns hold the --ref circuit's own values at the same
// frequencies, byte for byte as its own CSV gives them.
TEST_F(MeasureBatch, ReferenceColumnsAreTheOtherCircuitsValues) {
    const std::string rc = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const std::string bp = scratch.WriteCircuit("BP.CKT", BAND_PASS);
    // Both ways of choosing frequencies, a sweep and a list, since the reference has to follow
    // either.
    const std::vector<std::vector<std::string>> forms = {
        {"--start", "10", "--stop", "100k", "--points", "31"},
        {"--at", "1k,5.5k,77k"},
    };
    for (const std::vector<std::string>& form : forms) {
        std::vector<std::string> both = {"--csv", rc, "--ref", bp};
        std::vector<std::string> own = {"--csv", rc};
        std::vector<std::string> other = {"--csv", bp};
        // The loop goes over pointers because the elements of an initializer list are const
        // copies; the form has to be appended to the three vectors themselves.
        for (auto* arguments : {&both, &own, &other}) arguments->insert(arguments->end(), form.begin(), form.end());
        const BatchResult compared = RunBatch(both);
        ASSERT_EQ(compared.exitCode, 0) << compared.err;
        EXPECT_TRUE(
            compared.out.starts_with("frequency_hz,amplitude,level_db,phase_deg,group_delay_s,ref_amplitude,"
                                     "ref_level_db,ref_phase_deg,ref_group_delay_s\n"))
            << compared.out;
        const std::vector<std::vector<std::string>> rows = Rows(compared.out);
        const std::vector<std::vector<std::string>> ownRows = Rows(RunBatch(own).out);
        const std::vector<std::vector<std::string>> otherRows = Rows(RunBatch(other).out);
        ASSERT_EQ(rows.size(), ownRows.size());
        ASSERT_EQ(rows.size(), otherRows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 9u);
            // The first five columns must be what the circuit gives alone, so adding --ref changes
            // nothing in them.
            EXPECT_EQ(std::vector<std::string>(rows[i].begin(), rows[i].begin() + 5), ownRows[i]);
            // The reference adds four columns, not five: its frequency is not repeated. That is
            // why its own CSV is compared from the second field on.
            EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 5, rows[i].end()),
                      std::vector<std::string>(otherRows[i].begin() + 1, otherRows[i].end()));
        }
    }
}

// A deck's sweep is the reference's too: its columns are its own CSV at the
// deck's frequencies.
TEST_F(MeasureBatch, ReferenceTakesTheSweepOfADeck) {
    const std::string rc = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const std::string deck = (scratch.path / "BP.CIR").string();
    {
        // The inner block closes the stream, so the deck is completely on disc before RunBatch
        // reads it.
        std::ofstream out(deck);
        out << "band-pass\nV1 1 0 AC 1\nR1 1 2 1.2k\nL1 2 0 8.2m\nC1 2 0 33n\n.ac dec 20 10 100k\n.end\n";
    }
    const BatchResult compared = RunBatch({"--csv", "--spice", deck, "--out", "2", "--ref", rc});
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    // The same frequencies as the deck's .ac line: 20 points a decade over the four decades from
    // 10 Hz to 100 kHz, and one more for the end, make 81.
    const BatchResult own = RunBatch({"--csv", rc, "--start", "10", "--stop", "100k", "--points", "81"});
    ASSERT_EQ(own.exitCode, 0) << own.err;
    const std::vector<std::vector<std::string>> rows = Rows(compared.out);
    const std::vector<std::vector<std::string>> ownRows = Rows(own.out);
    ASSERT_EQ(rows.size(), 81u);
    ASSERT_EQ(ownRows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 9u);
        // The frequencies must agree as text first; otherwise the columns below would be compared
        // at different points.
        EXPECT_EQ(rows[i][0], ownRows[i][0]);
        EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 5, rows[i].end()),
                  std::vector<std::string>(ownRows[i].begin() + 1, ownRows[i].end()))
            << "row " << i + 1;
    }
}

// Mistakes in the options end with exit code 2, a reference file that cannot be opened with 1. The
// messages are compared whole, down to the line end, so rewording one in the program means
// changing it here too.
TEST_F(MeasureBatch, Refusals) {
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
    } cases[] = {
        {"a frequency that is none", {"--csv", file, "--at", "1k,,2k"}, 2, "qz: --at: not a frequency: \n"},
        {"below 1 mHz", {"--csv", file, "--at", "1k,0.1m"}, 2, "qz: --at must be 1mHz to 1THz\n"},
        {"mega as SPICE writes it, with more after it",
         {"--csv", file, "--at", "1k,1MEGx"},
         2,
         "qz: --at: not a frequency: 1MEGx (\"x\" after \"1MEG\" is not understood)\n"},
        {"--at with a sweep",
         {"--csv", file, "--at", "1k", "--points", "5"},
         2,
         "qz: --at gives the frequencies: it takes no --start, --stop, --points or --linear\n"},
        {"--at with the listing", {"--list", file, "--at", "1k"}, 2, "qz: --at is an option of --csv\n"},
        {"--band-db of the CSV", {"--csv", file, "--band-db", "3"}, 2, "qz: --band-db is an option of --band\n"},
        {"a drop of 0",
         {"--band", file, "--band-db", "0"},
         2,
         "qz: --band-db must be a number of dB above 0, at most 200, not 0\n"},
        {"a drop with a unit",
         {"--band", file, "--band-db", "3dB"},
         2,
         "qz: --band-db must be a number of dB above 0, at most 200, not 3dB\n"},
        {"--ref with the listing", {"--list", file, "--ref", file}, 2, "qz: --ref is an option of --csv and --plot\n"},
        {"--band without a file", {"--band"}, 2, "qz: --band needs a circuit file\n"},
        {"a reference that is not there",
         {"--csv", file, "--ref", (scratch.path / "NONE.CKT").string()},
         1,
         "qz: " + (scratch.path / "NONE.CKT").string() + ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const BatchResult result = RunBatch(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.label;
        // Nothing may reach standard output, even where a valid 1k stands before the bad entry:
        // the list is checked to its end before a row is written.
        EXPECT_EQ(result.out, "") << c.label;
        EXPECT_EQ(result.err, c.err) << c.label;
    }
}

}  // namespace
