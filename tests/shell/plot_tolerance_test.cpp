// M on the finished plot: the envelope of the tolerance analysis beneath
// the traces, the readouts' spreads, and the picture as it was after a
// second M; a circuit without tolerances is told the format.
#include <gtest/gtest.h>

#include <string>

#include "output/tolerance_envelope.h"
#include "shell/plot_measure_fixture.h"
#include "shell/plot_tolerance.h"

namespace {

constexpr std::string_view PLUS_MINUS = "\xF1";

class PlotTolerance : public PlotMeasure {
protected:
    // The keys with the circuit's text at hand, as the menu gives it.
    void MeasureWithText(std::string_view keys) {
        MeasureSession& s = *session;
        FeedKeys(s.console, keys);
        PlotTuning tuning{&s.circuit.text, &s.circuit.model};
        MeasurePlot(s.console, s.graphics, s.circuit.model, s.circuit.parameters, fileName, s.memory, s.lastKey,
                    &tuning);
        EXPECT_EQ(s.lastKey, KEY_ESCAPE);
    }
    static int Count(const Pixels& pixels, uint8_t colour) {
        int count = 0;
        for (int row = TOP + 1; row < BOTTOM; ++row) {
            for (int column = LEFT + 1; column < LEFT + WIDTH; ++column) {
                count += pixels[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == colour;
            }
        }
        return count;
    }
};

TEST_F(PlotTolerance, MDrawsTheEnvelopeBeneathTheTraces) {
    Plot({"R1 1 2 1k", "C1 2 0 159n 10"});
    const Pixels drawn = Picture();
    MeasureWithText("m");
    const Pixels enveloped = Picture();
    EXPECT_EQ(Footer(), "Tolerances: 200 runs, uniform, seed 1");
    EXPECT_GT(Count(enveloped, COLOUR_ENVELOPE_LEVEL), Count(drawn, COLOUR_ENVELOPE_LEVEL) + 200);
    EXPECT_GT(Count(enveloped, COLOUR_ENVELOPE_PHASE), Count(drawn, COLOUR_ENVELOPE_PHASE) + 200);
    // The nominal traces lie on top, every pixel of them where it was.
    for (int row = TOP + 1; row < BOTTOM; ++row) {
        for (int column = LEFT + 1; column < LEFT + WIDTH; ++column) {
            const uint8_t was = drawn[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            if (was == 14 || was == 2 || was == 12) {
                ASSERT_EQ(enveloped[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], was)
                    << "at " << column << ", " << row;
            }
        }
    }
}

TEST_F(PlotTolerance, ASecondMLeavesThePictureAsItWasDrawn) {
    Plot({"R1 1 2 1k", "C1 2 0 159n 10"});
    const Pixels drawn = Picture();
    MeasureWithText("mM");
    EXPECT_EQ(Footer(), "Tolerances taken away");
    EXPECT_EQ(DifferOutside(Picture(), drawn), 0);
}

TEST_F(PlotTolerance, ACircuitWithoutTolerancesIsToldTheFormat) {
    Plot({"R1 1 2 1k", "C1 2 0 159n"});
    const Pixels drawn = Picture();
    MeasureWithText("m");
    EXPECT_EQ(Footer(), NO_TOLERANCES);
    EXPECT_EQ(DifferOutside(Picture(), drawn), 0);
    // --tolerance-all gives every value one.
    session->memory.toleranceSettings.hasToleranceAll = true;
    session->memory.toleranceSettings.toleranceAll = 5;
    MeasureWithText("m");
    EXPECT_EQ(Footer(), "Tolerances: 200 runs, uniform, seed 1");
}

TEST_F(PlotTolerance, ACircuitWithoutTolerancesIsToldSoWhateverTheFooterRead) {
    // The footer reading the cursor or the band reads it again after an M
    // that draws an envelope; one that draws none must still say why.
    for (const std::string_view keys : {"{Right}m", "bm", "{Right} {PgUp}m"}) {
        Plot({"R1 1 2 1k", "C1 2 0 159n"});
        MeasureWithText(keys);
        EXPECT_EQ(Footer(), NO_TOLERANCES) << keys;
    }
}

TEST_F(PlotTolerance, TheCursorReadsTheLevelsSpreadOverTheRuns) {
    Plot({"R1 1 2 1k", "C1 2 0 159n 10"});
    MeasureWithText("m{Right}");
    const std::string readout = Footer();
    EXPECT_NE(readout.find("dB " + std::string(PLUS_MINUS)), std::string::npos) << readout;
    Plot({"R1 1 2 1k", "C1 2 0 159n 10"});
    MeasureWithText("mM{Right}");
    EXPECT_EQ(Footer().find(PLUS_MINUS), std::string::npos) << Footer();
}

TEST_F(PlotTolerance, BReadsTheSpreadOfTheBandsEdges) {
    // A series resonance at 5 kHz with a Q of 3.2.
    Plot({"R1 1 2 50", "L1 2 3 10m 5", "C1 3 4 100n 5", "R2 4 0 50"});
    MeasureWithText("mb");
    const std::string band = Footer();
    EXPECT_EQ(band.find("-3dB: "), 0U) << band;
    EXPECT_NE(band.find(PLUS_MINUS), std::string::npos) << band;
    EXPECT_LE(band.size(), FOOTER_COLUMNS);
}

}  // namespace
