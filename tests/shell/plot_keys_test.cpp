// The plot's measuring keys beyond the cursor, on the in-memory console and
// framebuffer: the mark and the difference from it, G at a typed frequency,
// the band with its edges drawn, its centre and Q, D for another depth, and
// the picture of a circuit without a name.  The numbers are the batch
// commands' own: --at at the same frequencies, --band with the same depth.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shell/plot_measure_fixture.h"
#include "shell/run_batch.h"

namespace {

// R 1.2k into L 8.2m parallel C 33n: a band-pass about 9.7 kHz, Q 2.4.
const std::initializer_list<std::string_view> BAND_PASS = {"R1 1 2 1.2k", "L1 2 0 8.2m", "C1 2 0 33n"};
// Three RC sections: the phase runs on past -180 towards -270.
const std::initializer_list<std::string_view> RC_LADDER = {"R1 1 2 1k",   "C1 2 0 159n", "R2 2 3 1k",
                                                           "C2 3 0 159n", "R3 3 4 1k",   "C3 4 0 159n"};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line + ",");
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
}

double Number(const std::string& field) {
    double value = 0;
    const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    EXPECT_TRUE(error == std::errc() && stop == field.data() + field.size()) << "field '" << field << "'";
    return value;
}

// The row after the header of a batch command's CSV.
std::vector<std::string> FirstRow(const BatchResult& result) {
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::size_t end = result.out.find('\n');
    return Fields(result.out.substr(end + 1, result.out.find('\n', end + 1) - end - 1));
}

std::string Shortest(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string Decimals(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

class PlotKeys : public PlotMeasure {
protected:
    // qz --csv --at f on the circuit, read back as a point.
    MeasuredPoint At(const std::string& file, double f) {
        const std::vector<std::string> row = FirstRow(RunBatch({"--csv", file, "--at", Shortest(f)}));
        MeasuredPoint measured;
        EXPECT_EQ(row.size(), 5u);
        if (row.size() != 5) return measured;
        measured.point =
            ResponsePoint{Number(row[0]), Number(row[1]), Number(row[2]), Number(row[3]), 0, PointOutcome::Computed};
        measured.hasDelay = !row[4].empty();
        if (measured.hasDelay) measured.point.groupDelay = Number(row[4]);
        return measured;
    }
    // qz --band on the circuit, read back as a band.
    Band BandOf(const std::string& file, const std::string& depth) {
        const std::vector<std::string> row = FirstRow(RunBatch({"--band", file, "--band-db", depth}));
        Band band;
        EXPECT_EQ(row.size(), 7u);
        if (row.size() != 7) return band;
        band.peak.found = true;
        band.peak.refined.frequency = Number(row[0]);
        band.peak.refined.level = Number(row[1]);
        band.lower = BandEdge{!row[2].empty(), row[2].empty() ? 0 : Number(row[2]), 0};
        band.upper = BandEdge{!row[3].empty(), row[3].empty() ? 0 : Number(row[3]), 0};
        return band;
    }
    int FrequencyColumn(double f) const { return CursorColumn(TraceFrequencyX(session->circuit.parameters, WIDTH, f)); }
};

// Space leaves the mark where the cursor stands; the cursor moves on and the
// footer reads the difference, as --at's rows at the two frequencies give
// it; Space again takes the mark away.
TEST_F(PlotKeys, MarkAndTheDifferenceFromIt) {
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    Plot(RC_LOWPASS);
    const Pixels drawn = Picture();
    Measure("{Home}{PgUp}{PgUp}{PgUp} {PgUp}");  // the mark on 1 kHz, the cursor on 10 kHz
    const ResponsePoint mark = At(file, Point(30).frequency).point;
    const ResponsePoint cursor = At(file, Point(40).frequency).point;
    const double levels = cursor.level - mark.level;
    EXPECT_EQ(Footer(),
              "1.000kHz>10.00kHz  \xEB"
              "f 9.000kHz  \xEB"
              "dB " +
                  Decimals(levels, 2) + "  \xEB" + "deg " + Decimals(cursor.phase - mark.phase, 1) + "  slope " +
                  Decimals(levels / std::log10(cursor.frequency / mark.frequency), 1) + "dB/dec");
    EXPECT_NEAR(levels, -17.0, 0.1) << "a first-order fall beyond its corner";
    const Pixels now = Picture();
    EXPECT_TRUE(LineAt(now, CursorColumn(STEP * 30), COLOUR_MARK));
    EXPECT_TRUE(CursorOnPoint(now, 40));

    Plot(RC_LOWPASS);
    Measure("{Home}{PgUp}{PgUp}{PgUp} {PgUp} ");
    EXPECT_EQ(Footer(), Readout(40));
    EXPECT_EQ(DifferBesideCursor(Picture(), drawn, 40), 0) << "the mark is gone";
}

// Across -180 the difference goes on below it: three RC sections from
// 100 Hz to 100 kHz turn the phase by about -250 degrees, which --at's
// phases (each within +-180) give only with a turn taken off.
TEST_F(PlotKeys, PhaseDifferenceIsUnwrappedAlongTheSweep) {
    const std::string file = scratch.WriteCircuit("LADDER.CKT", RC_LADDER);
    Plot(RC_LADDER);
    Measure("{Home}{PgUp}{PgUp} {PgUp}{PgUp}{PgUp}");
    const ResponsePoint mark = At(file, Point(20).frequency).point;
    const ResponsePoint cursor = At(file, Point(50).frequency).point;
    ASSERT_GT(cursor.phase, 0) << "past -180 the phase reads positive";
    const std::string footer = Footer();
    const std::string expected =
        "\xEB"
        "deg " +
        Decimals(cursor.phase - mark.phase - 360, 1) + "  ";
    EXPECT_NE(footer.find(expected), std::string::npos) << footer << " has no " << expected;
}

// G computes the point at the frequency typed, as --at does, and marks the
// readout; the cursor keys go on from the nearest sweep point.  A mark may
// stand at such a point too.
TEST_F(PlotKeys, GoToAFrequency) {
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    Plot(RC_LOWPASS);
    const Pixels drawn = Picture();
    Measure("g1.6\b5kHz\r");
    const MeasuredPoint at = At(file, 1.5E3);
    const InputPort port = PortAt(1.5E3);
    EXPECT_EQ(Footer(), CursorReadout(at.point, at.hasDelay, false, 0, true, NO_SPREAD, &port));
    EXPECT_TRUE(Footer().starts_with("@1.500kHz  ")) << Footer();
    const int x = FrequencyColumn(1.5E3);
    EXPECT_TRUE(LineAt(Picture(), x));
    EXPECT_EQ(DifferOutside(Picture(), drawn, x - 2, x + 3), 0);

    // 1.5 kHz lies nearest point 32 (1.585 kHz): Right goes on to point 33.
    Measure("G1.5k\r{Right}");
    EXPECT_EQ(Footer(), Readout(33));
    EXPECT_TRUE(CursorOnPoint(Picture(), 33));

    Measure("{Home} G10k\r");
    const ResponsePoint one = At(file, 1).point;
    const ResponsePoint ten = At(file, 1E4).point;
    EXPECT_TRUE(
        Footer().starts_with("1.000 Hz>@10.00kHz  \xEB"
                             "f 10.00kHz  \xEB"
                             "dB " +
                             Decimals(ten.level - one.level, 2) + "  "))
        << Footer();
}

// What G cannot take is said, and the cursor stays; Escape gives up and the
// footer says what it said.
TEST_F(PlotKeys, GoToRefusesWhatIsNoFrequencyOfThePlot) {
    Plot(RC_LOWPASS);
    const Pixels drawn = Picture();
    const struct {
        const char* keys;
        const char* footer;
    } cases[] = {
        {"Gabc\r", "Not a frequency: abc"},
        {"G1kx\r", "Not a frequency: 1kx"},
        {"G2T\r", "Not on the plot: 2T"},
        {"G0\r", "Not a frequency: 0"},
        {"G1k\x1b", "FILE: RCLOWP.CKT   Escape to End"},
        {"G{Left}{F1}\x1b", "FILE: RCLOWP.CKT   Escape to End"},
    };
    for (const auto& c : cases) {
        Measure(c.keys);
        EXPECT_EQ(Footer(), c.footer) << c.keys;
        EXPECT_EQ(DifferOutside(Picture(), drawn), 0) << c.keys;
    }
}

// B: the band-pass's edges as --band finds them, its centre and Q on the
// footer, each edge a dotted line with a tick on either edge of the frame.
TEST_F(PlotKeys, BandIsDrawnAndReadOut) {
    const std::string file = scratch.WriteCircuit("BP.CKT", BAND_PASS);
    Plot(BAND_PASS, "BP.CKT");
    Measure("B");
    const Band band = BandOf(file, "3");
    ASSERT_TRUE(band.lower.found && band.upper.found);
    EXPECT_EQ(Footer(), BandReadout(band, 3));
    EXPECT_TRUE(Footer().starts_with("-3dB: ")) << Footer();
    // 3 dB below the peak refined to the resonance, 0 dB: Q = 2.41, the
    // closed form's R sqrt(C / L) / sqrt(10^0.3 - 1).
    EXPECT_NE(Footer().find(", Q 2.41"), std::string::npos) << Footer();
    const Pixels now = Picture();
    for (const double f : {band.lower.frequency, band.upper.frequency}) {
        const int x = LEFT + TraceFrequencyX(session->circuit.parameters, WIDTH, f);
        for (int column = x - 1; column <= x + 1; ++column) {
            EXPECT_EQ(now[TOP][static_cast<std::size_t>(column)], COLOUR_CURSOR) << "the top tick at " << f;
            EXPECT_EQ(now[BOTTOM][static_cast<std::size_t>(column)], COLOUR_CURSOR) << "the bottom tick at " << f;
        }
    }
    const int upper = LEFT + TraceFrequencyX(session->circuit.parameters, WIDTH, band.upper.frequency);
    EXPECT_NEAR(InsideCount(now, upper, COLOUR_CURSOR), HEIGHT / 2, 20) << "dotted: half the pixels";
}

// D asks for the depth and finds the band again with it; a depth that is
// none is said and the band stays as it was; Escape gives up.
TEST_F(PlotKeys, DepthRedoesTheBand) {
    const std::string file = scratch.WriteCircuit("BP.CKT", BAND_PASS);
    Plot(BAND_PASS, "BP.CKT");
    Measure("D6\r");
    EXPECT_EQ(Footer(), BandReadout(BandOf(file, "6"), 6));
    EXPECT_TRUE(Footer().starts_with("-6dB: ")) << Footer();
    Measure("B");
    EXPECT_TRUE(Footer().starts_with("-6dB: ")) << "B keeps the depth: " << Footer();
    Measure("d0.5\r");
    EXPECT_EQ(Footer(), BandReadout(BandOf(file, "0.5"), 0.5));
    for (const char* keys : {"D0\r", "D300\r", "Dsix\r"}) {
        Measure(keys);
        EXPECT_EQ(Footer(), "Not a depth of 0 to 200dB: " + std::string(keys + 1, std::string_view(keys).size() - 2))
            << keys;
    }
    Measure("B");
    EXPECT_TRUE(Footer().starts_with("-0.5dB: ")) << Footer();
    Measure("BD12\x1b");
    EXPECT_TRUE(Footer().starts_with("-0.5dB: ")) << Footer();
}

// The picture of a circuit without a name is offered as QZ.PNG, not as the
// hidden file .PNG.
TEST_F(PlotKeys, PictureOfAnUnnamedCircuit) {
    scratch.Enter();
    Plot(RC_LOWPASS, "");
    Measure("W\r");
    EXPECT_EQ(Footer(), "Plot saved: QZ.PNG");
    EXPECT_TRUE(std::filesystem::exists(scratch.path / "QZ.PNG"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path / ".PNG"));
}

}  // namespace
