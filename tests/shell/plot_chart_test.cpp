// The Smith chart and N on the finished plot, on the in-memory console and
// framebuffer: S shows the chart and S or Escape brings the response back
// pixel for pixel, the cursor keys go on along the trace and keep their
// point, N finds the notch on the response and the best match on the chart
// as the batch commands find them, K keeps the chart's ports for the next
// plot, whose chart draws them beneath, W saves what --plot --smith draws,
// and --z0 is the chart's and the readout's reference.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "output/graphics_start.h"
#include "output/smith_chart.h"
#include "shell/plot_measure_fixture.h"
#include "shell/run_batch.h"

namespace {

// 100 ohm matched to 50 ohm at 100 MHz by a shorted stub and a line.
const std::initializer_list<std::string_view> STUB_MATCH = {"S1 1 0 0.45612", "S1 0 0 50", "T1 1 0 0.45612",
                                                            "T1 2 0 50", "RL 2 0 100"};
// R into a series L C to ground through 2 ohm, the output (the last node)
// between them: a notch at 1 / (2 pi sqrt(L C)).
const std::initializer_list<std::string_view> NOTCH = {"R1 1 4 1k", "L1 4 2 10u", "C1 2 3 2.2n", "R2 3 0 2"};

double Number(const std::string& field) {
    double value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

// The frequency the footer's readout starts with, "@" or not.
double FooterFrequency(const std::string& footer) {
    const std::size_t start = footer[0] == '@' ? 1 : 0;
    std::string text = footer.substr(start, footer.find("Hz") - start);
    double scale = 1;
    const char suffix = text.back();
    if (suffix == 'k') scale = 1E3;
    if (suffix == 'M') scale = 1E6;
    if (suffix == 'G') scale = 1E9;
    if (suffix == 'k' || suffix == 'M' || suffix == 'G' || suffix == ' ') text.pop_back();
    return Number(text) * scale;
}

class PlotChart : public PlotMeasure {
protected:
    std::string Bytes(const std::string& name) const {
        std::ifstream in(scratch.path / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// S, then Escape: the response exactly as drawn; the cursor moved on the
// chart stands on the response where the keys left it.
TEST_F(PlotChart, ChartGivesTheResponseBackAsItWas) {
    Plot(RC_LOWPASS);
    const Pixels drawn = Picture();
    Measure("s");
    EXPECT_EQ(Picture(), drawn);
    EXPECT_EQ(Footer(), "FILE: RCLOWP.CKT   Escape to End");
    EXPECT_FALSE(GraphicsPicture(session->graphics).toScale.shown);

    Plot(RC_LOWPASS);
    Measure("{Right}s{Right}{Right}s");
    EXPECT_TRUE(CursorOnPoint(Picture(), 47));
    EXPECT_EQ(DifferBesideCursor(Picture(), drawn, 47), 0);
    EXPECT_EQ(Footer(), Readout(47));

    // Keys of the response alone do nothing on the chart.
    Plot(RC_LOWPASS);
    Measure("{Right}sbp s");
    EXPECT_TRUE(CursorOnPoint(Picture(), 45));
    EXPECT_EQ(Footer(), Readout(45));
}

// W on the chart saves the chart as --plot --smith draws it for the same
// sweep, without the cursor's marker.
TEST_F(PlotChart, SavedChartIsWhatPlotSmithDraws) {
    scratch.Enter();
    scratch.WriteCircuit("MATCH.CKT", STUB_MATCH);
    Plot(STUB_MATCH, "MATCH.CKT");
    Measure("s{Right}W\r");
    // Back on the response the footer reads the cursor again.
    EXPECT_EQ(Footer(), Readout(45));
    const BatchResult batch = RunBatch({"--plot", "MATCH.CKT", "--png", "batch.png", "--smith"});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    const std::string saved = Bytes("MATCH.PNG");
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(saved == Bytes("batch.png")) << "the PNGs differ";
}

// N on the response: the notch, refined between its sweep points; on the
// chart: the best match, where the return loss is highest.
TEST_F(PlotChart, LowestPointOnTheResponseAndOnTheChart) {
    Plot(NOTCH, "NOTCH.CKT");
    Measure("n");
    const double notch = 1 / (2 * 3.141592653589793 * std::sqrt(10E-6 * 2.2E-9));
    EXPECT_TRUE(Footer().starts_with("@")) << Footer();
    EXPECT_NEAR(FooterFrequency(Footer()) / notch, 1, 1E-3) << Footer();
    EXPECT_NE(Footer().find("-54.00dB"), std::string::npos) << Footer() << ": 20 log10(2 / 1002)";

    scratch.Enter();
    const std::string file = scratch.WriteCircuit("MATCH.CKT", STUB_MATCH);
    Plot(STUB_MATCH, "MATCH.CKT");
    Measure("sn");
    EXPECT_NEAR(FooterFrequency(Footer()) / 100E6, 1, 1E-3) << Footer();
    const std::size_t loss = Footer().find("RL ");
    ASSERT_NE(loss, std::string::npos) << Footer();
    EXPECT_GT(Number(Footer().substr(loss + 3)), 60) << Footer();
    // The batch's band finds the same best match.
    const BatchResult band = RunBatch({"--band", file, "--zin"});
    ASSERT_EQ(band.exitCode, 0) << band.err;
    const std::string row = band.out.substr(band.out.find('\n') + 1);
    EXPECT_NEAR(FooterFrequency(Footer()) / Number(row.substr(0, row.find(','))), 1, 1E-3);
}

// K on a chart keeps the plot with its ports; the next plot's chart draws
// it beneath in the reference's colour: the chart saved is the one drawn
// with the kept points beneath, which has the reference's brown.
TEST_F(PlotChart, KeptReferenceOnTheNextChart) {
    scratch.Enter();
    Plot(STUB_MATCH, "MATCH.CKT");
    Measure("sK");
    EXPECT_TRUE(session->memory.hasReference);
    EXPECT_TRUE(session->memory.reference.hasPorts);
    Plot({"R1 1 0 100", "R2 2 0 1k"}, "R100.CKT");
    Measure("sW\r");
    EXPECT_EQ(Footer(), "FILE: R100.CKT   Escape to End");
    const auto graphics = std::make_unique<Graphics>();
    std::string reason;
    ASSERT_TRUE(TryStartGraphics(*graphics, reason)) << reason;
    DrawSmithPicture(*graphics, "R100.CKT", session->memory.shown, &session->memory.reference, PlotMedium::File);
    int brown = 0;
    for (const auto& row : graphics->pixels) {
        for (const uint8_t pixel : row) brown += pixel == COLOUR_CHART_REFERENCE;
    }
    EXPECT_GT(brown, 200);
    std::vector<uint8_t> png;
    ASSERT_EQ(GraphicsEncodePng(*graphics, png), PngOutcome::Encoded);
    EXPECT_TRUE(Bytes("R100.PNG") == std::string(png.begin(), png.end())) << "the PNGs differ";
}

// --z0 75: the readout's return loss is against 75 ohm, and so is the
// chart's Z0.
TEST_F(PlotChart, ReferenceImpedanceOfTheProgram) {
    Plot({"R1 1 0 75", "R2 2 0 1k"}, "R75.CKT");
    session->memory.referenceImpedance = 75;
    Measure("{Right}");
    const std::size_t matched = Footer().find("Z 75.0+j0  RL ");
    ASSERT_NE(matched, std::string::npos) << Footer();
    EXPECT_GT(Number(Footer().substr(matched + 14)), 200) << Footer();
    session->memory.referenceImpedance = 50;
    Plot({"R1 1 0 75", "R2 2 0 1k"}, "R75.CKT");
    Measure("{Right}");
    EXPECT_NE(Footer().find("Z 75.0+j0  RL 14.0dB"), std::string::npos) << Footer();
}

}  // namespace
