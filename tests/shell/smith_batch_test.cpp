// qz --plot FILE --png OUT.png --smith, run in-process, the picture read
// back from the PNG: the unit circle's centre and radius, the point of a
// known impedance, the trace of a line through its half waves a circle about
// the centre, Z0 of --z0, and the reference of --ref.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "output/plot_frame.h"
#include "output/smith_chart.h"
#include "shell/png_picture.h"
#include "shell/run_batch.h"
#include "shell/run_fixtures.h"

namespace {

// VGA: the plot area at (50, 20), 540 x 430; the chart's centre in screen
// pixels and its radius.
constexpr int CENTRE_X = 50 + 270, CENTRE_Y = 20 + 215, RADIUS = 201;

class SmithBatch : public testing::Test {
protected:
    ScratchDirectory scratch;
    Picture Draw(const std::vector<std::string>& arguments) {
        std::vector<std::string> line = {"--plot"};
        line.insert(line.end(), arguments.begin(), arguments.end());
        line.insert(line.end(), {"--png", (scratch.path / "chart.png").string(), "--smith"});
        const BatchResult result = RunBatch(line);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        Picture picture;
        EXPECT_TRUE(ReadPng((scratch.path / "chart.png").string(), picture));
        return picture;
    }
};

// The grey of the unit circle on the axis through the centre, at the
// radius on every side and nowhere between the circle and the frame; 100
// ohm (a divider of two 50 ohm) against 50, a reflection of 1/3 at every
// frequency: the trace and its end marks a third of the radius right of the
// centre.
TEST_F(SmithBatch, UnitCircleAndAKnownImpedance) {
    const std::string file = scratch.WriteCircuit("R100.CKT", {"R1 1 2 50", "R2 2 0 50"});
    const Picture picture = Draw({file});
    ASSERT_EQ(picture.width, 640);
    ASSERT_TRUE(picture.egaPalette);
    for (const auto& [x, y] : {std::pair{CENTRE_X - RADIUS, CENTRE_Y}, std::pair{CENTRE_X + RADIUS, CENTRE_Y},
                               std::pair{CENTRE_X, CENTRE_Y - RADIUS}, std::pair{CENTRE_X, CENTRE_Y + RADIUS}}) {
        EXPECT_EQ(picture.at(x, y), COLOUR_CHART_GRID) << x << "," << y;
    }
    // Left of the circle on its axis: black to the frame, but for the label
    // room; the circle's leftmost grey is at the radius.
    int leftmost = CENTRE_X;
    for (int x = CENTRE_X; x > 51; --x) {
        if (picture.at(x, CENTRE_Y) == COLOUR_CHART_GRID) leftmost = x;
    }
    EXPECT_EQ(leftmost, CENTRE_X - RADIUS);
    const int third = CENTRE_X + static_cast<int>(std::lround(RADIUS / 3.0));
    EXPECT_EQ(picture.at(third, CENTRE_Y), COLOUR_CHART_TRACE);
    EXPECT_EQ(picture.at(third + 3, CENTRE_Y), COLOUR_CHART_TRACE) << "the first point's ring";
    EXPECT_EQ(picture.at(third + 3, CENTRE_Y + 3), COLOUR_CHART_TRACE) << "the last point's cross";
    int yellow = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const bool near = std::abs(x - third) <= 4 && std::abs(y - CENTRE_Y) <= 4;
            if (picture.at(x, y) == COLOUR_CHART_TRACE && !near && y < 20 + 430) ++yellow;
        }
    }
    EXPECT_EQ(yellow, 0) << "the trace is that one point";
}

// A 50 ohm line of 4 ns into 150 ohm: |r| = 1/2 at every frequency, its
// angle turning twice round over 1 to 250 MHz: the trace is the circle of
// half the radius about the centre.  75 ohm with --z0 75 is matched: the
// trace stays at the centre.
TEST_F(SmithBatch, LineIntoAMismatchTracesACircle) {
    const std::string file = scratch.WriteCircuit("LINE.CKT", {"T1 1 0 1.2", "T1 2 0 50", "RL 2 0 150"});
    const std::vector<std::string> sweep = {"--start", "1M", "--stop", "250M", "--points", "541", "--linear"};
    std::vector<std::string> arguments = {file};
    arguments.insert(arguments.end(), sweep.begin(), sweep.end());
    const Picture picture = Draw(arguments);
    int top = picture.height, bottom = -1, left = picture.width, right = -1;
    for (int y = 21; y < 20 + 430; ++y) {
        for (int x = 51; x < 50 + 540; ++x) {
            if (picture.at(x, y) != COLOUR_CHART_TRACE) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // Half the radius about the centre, the end marks reaching 3 beyond.
    EXPECT_NEAR(right - left, RADIUS, 8);
    EXPECT_NEAR(bottom - top, RADIUS, 8);
    EXPECT_NEAR((left + right) / 2.0, CENTRE_X, 4);
    EXPECT_NEAR((top + bottom) / 2.0, CENTRE_Y, 4);

    const std::string matchedFile = scratch.WriteCircuit("R75.CKT", {"R1 1 2 25", "R2 2 0 50"});
    const Picture matched = Draw({matchedFile, "--z0", "75"});
    for (int y = 21; y < 20 + 430; ++y) {
        for (int x = 51; x < 50 + 540; ++x) {
            if (matched.at(x, y) != COLOUR_CHART_TRACE) continue;
            EXPECT_LE(std::abs(x - CENTRE_X) + std::abs(y - CENTRE_Y), 8) << x << "," << y;
        }
    }
}

// --ref draws the other circuit's trace beneath in the reference's colour.
TEST_F(SmithBatch, ReferenceIsDrawnBeneath) {
    const std::string file = scratch.WriteCircuit("R100.CKT", {"R1 1 2 50", "R2 2 0 50"});
    const std::string other = scratch.WriteCircuit("R25.CKT", {"R1 1 2 12.5", "R2 2 0 12.5"});
    const Picture picture = Draw({file, "--ref", other});
    // 25 ohm: a reflection of -1/3.
    const int third = CENTRE_X - static_cast<int>(std::lround(RADIUS / 3.0));
    EXPECT_EQ(picture.at(third, CENTRE_Y), COLOUR_CHART_REFERENCE);
    EXPECT_EQ(picture.Count(COLOUR_CHART_REFERENCE), 1) << "one point, beneath nothing else";
}

}  // namespace
