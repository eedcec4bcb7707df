// The footer's texts: a point, the difference from the mark, the band, in
// the engineering form of the labels and the listing's decimals.
#include "output/plot_readout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ResponsePoint At(double f, double level, double phase, PointOutcome outcome = PointOutcome::Computed) {
    return ResponsePoint{f, 1, level, phase, 0, outcome};
}

TEST(PlotReadout, PointMarksAFrequencyOfItsOwn) {
    const ResponsePoint point{1E6, 0.3333, -9.54, -123.45, 711.4E-9, PointOutcome::Computed};
    EXPECT_EQ(CursorReadout(point, true, false, 0), "1.000MHz  333.3m  -9.54dB  -123.45  711.4nS");
    EXPECT_EQ(CursorReadout(point, false, true, -3.52, true), "@1.000MHz  333.3m  -9.54dB  -123.45  d -3.52dB");
}

// Cursor less mark, the mark's frequency first; the slope over the decades
// between them.
TEST(PlotReadout, DifferenceFromTheMark) {
    const ReadoutPoint mark{At(1E3, -3.01, -45.0), false};
    const ReadoutPoint cursor{At(10.01E3, -23.05, -84.3), true};
    EXPECT_EQ(DifferenceReadout(mark, cursor, -39.3),
              "1.000kHz>@10.01kHz  \xEB"
              "f 9.010kHz  \xEB"
              "dB -20.04  \xEB"
              "deg -39.3  slope -20.0dB/dec");
    // The other way round, and on the same frequency: no slope.
    EXPECT_EQ(DifferenceReadout(cursor, mark, 39.3),
              "@10.01kHz>1.000kHz  \xEB"
              "f -9.010kHz  \xEB"
              "dB 20.04  \xEB"
              "deg 39.3  slope -20.0dB/dec");
    EXPECT_EQ(DifferenceReadout(mark, mark, 0),
              "1.000kHz>1.000kHz  \xEB"
              "f 0.000 Hz  \xEB"
              "dB 0.00  \xEB"
              "deg 0.0");
    // A steep slope loses its decimals rather than the footer's room.
    EXPECT_NE(DifferenceReadout(mark, ReadoutPoint{At(1.001E3, -30, -50), false}, -5).find("slope -62178dB/dec"),
              std::string::npos);
    const ReadoutPoint failed{At(2E3, LEVEL_ZERO, 0, PointOutcome::Singular), false};
    EXPECT_EQ(DifferenceReadout(mark, failed, 0), "1.000kHz>2.000kHz  not computed");
    const ReadoutPoint zero{At(2E3, LEVEL_ZERO, 0, PointOutcome::OutputZero), false};
    EXPECT_EQ(DifferenceReadout(zero, mark, 0), "2.000kHz>1.000kHz  no transfer");
}

TEST(PlotReadout, BandWithCentreAndQ) {
    Band band;
    band.peak.found = true;
    band.lower = BandEdge{true, 9.987E3, 0};
    band.upper = BandEdge{true, 1.001E6, 0};
    EXPECT_EQ(BandReadout(band, 3), "-3dB: 9.987kHz to 1.001MHz, BW 991.0kHz, fc 100.0kHz, Q 0.101");
    band.lower = BandEdge{true, 7.836E3, 0};
    band.upper = BandEdge{true, 11.95E3, 0};
    EXPECT_EQ(BandReadout(band, 6), "-6dB: 7.836kHz to 11.95kHz, BW 4.114kHz, fc 9.677kHz, Q 2.35");
    band.lower = BandEdge{true, 999.9E3, 0};
    band.upper = BandEdge{true, 1.0001E6, 0};
    EXPECT_NE(BandReadout(band, 0.5).find(", Q 5000"), std::string::npos) << BandReadout(band, 0.5);

    // One edge says which it is; none, why.
    band.lower.found = false;
    band.upper = BandEdge{true, 1.002E3, 0};
    EXPECT_EQ(BandReadout(band, 3), "upper -3dB: 1.002kHz");
    band.lower = BandEdge{true, 1.002E3, 0};
    band.upper.found = false;
    EXPECT_EQ(BandReadout(band, 0.5), "lower -0.5dB: 1.002kHz");
    band.lower.found = false;
    EXPECT_EQ(BandReadout(band, 6), "-6dB: the level never falls 6dB below its peak");
    band.peak.found = false;
    EXPECT_EQ(BandReadout(band, 3), "-3dB: no point was computed");
}

// A readout behind the note of a tuning: whole when both fit the 80
// columns, behind the short note when only that fits, and with its last
// parts left off when even that does not.
TEST(PlotReadout, NotedReadoutFitsTheFooterRow) {
    const std::string note = "Tuning C2 = 15.00n", shortNote = "C2=15.00n";
    const std::string point = "31.62kHz  31.44m  -30.05dB  -88.20  158.2nS  d -0.05dB";
    const std::string band = "-3dB: 9.987kHz to 1.001MHz, BW 991.0kHz, fc 100.0kHz, Q 0.101";
    const std::string difference =
        "1.000kHz>@10.01kHz  \xEB"
        "f 9.010kHz  \xEB"
        "dB -20.04  \xEB"
        "deg -39.3  slope -20.0dB/dec";
    const struct {
        std::string readout;
        std::string shown;
    } cases[] = {
        {"", note},
        {point, note + "  " + point},
        {band, shortNote + "  " + band},
        {difference, shortNote + "  " + difference.substr(0, difference.rfind("  slope"))},
        {std::string(100, 'x'), (shortNote + "  " + std::string(100, 'x')).substr(0, FOOTER_COLUMNS)},
    };
    for (const auto& c : cases) {
        const std::string shown = NotedReadout(note, shortNote, c.readout);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), FOOTER_COLUMNS) << shown;
    }
}

// The input's impedance and return loss are the readout's last parts: on
// 80 columns behind a tuning's note they go first, the difference kept; on
// 100 columns the whole readout fits behind the whole note.
TEST(PlotReadout, NotedReadoutLeavesThePortOffFirst) {
    const std::string note = "Tuning C1 = 160.0n", shortNote = "C1=160.0n";
    const std::string point = "31.62kHz  31.44m  -30.05dB  -88.20  d -0.05dB  Z 1.000k-j31.5  RL 0.9dB";
    EXPECT_EQ(NotedReadout(note, shortNote, point),
              shortNote + "  31.62kHz  31.44m  -30.05dB  -88.20  d -0.05dB  Z 1.000k-j31.5");
    const std::string wide = "31.62kHz  31.44m  -30.05dB  -88.20  158.2nS  d -0.05dB  Z 1.000k-j31.5  RL 0.9dB";
    EXPECT_EQ(NotedReadout(note, shortNote, wide, 100), note + "  " + wide);
}

}  // namespace
