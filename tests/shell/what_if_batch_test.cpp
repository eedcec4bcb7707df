// "What if" in batch: --set against the same circuit edited by hand (the
// same bytes, every command), --step against separate runs with --set (the
// same rows, whatever the number of threads), the E series' values, the
// refusals, the settings comment a circuit file carries, and the family's
// picture with its legend.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/engineering_value.h"
#include "output/plot_legend.h"
#include "shell/png_picture.h"
#include "shell/run_batch.h"
#include "shell/run_fixtures.h"
#include "shell/value_options.h"

namespace {

using Lines = std::vector<std::string>;

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void WriteLines(const std::filesystem::path& file, const Lines& lines) {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
}

double Value(const std::string& text) {
    const EngineeringValue read = ReadEngineeringValue(text);
    EXPECT_EQ(read.code, ValueCode::Ok) << text;
    return read.value;
}

std::string Shortest(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The rows of a stepped output whose first columns are `prefix`, without it.
Lines RowsOf(const std::string& out, const std::string& prefix) {
    Lines rows;
    const Lines lines = SplitLines(out);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].starts_with(prefix)) rows.push_back(lines[i].substr(prefix.size()));
    }
    return rows;
}

// The lines after the header line of an output (a listing's has the time).
Lines Body(const std::string& out) {
    Lines lines = SplitLines(out);
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

class WhatIf : public testing::Test {
protected:
    ScratchDirectory scratch;

    // The command run in a directory of its own holding the circuit as
    // C.CKT, so that every name the output shows is the same.
    BatchResult RunIn(const std::string& directory, const Lines& circuit, std::vector<std::string> arguments) {
        const std::filesystem::path place = scratch.path / directory;
        std::filesystem::create_directories(place);
        WriteLines(place / "C.CKT", circuit);
        CurrentDirectory inside(place);
        return RunBatch(std::move(arguments));
    }
};

struct EditCase {
    std::string what;
    Lines circuit;
    std::vector<std::string> sets;
    Lines edited;
};

// --set gives the bytes of the circuit edited by hand: every command, every
// kind of value (a source's gain and its output resistance, a line's
// impedance, a stub's length).
TEST_F(WhatIf, SetGivesTheBytesOfTheCircuitEditedByHand) {
    const std::vector<EditCase> cases = {
        {"a resistor and a capacitor",
         {"' RC", "R1 1 2 1k", "C1 2 0 159n ' the capacitor"},
         {"R1=2.2k", "C1=68n"},
         {"' RC", "R1 1 2 2.2k", "C1 2 0 68n ' the capacitor"}},
        {"a source's gain and output resistance",
         {"R1 1 2 1k", "R2 2 0 1k", "V1 2 0 10", "Rout 3 0 50", "RL 3 0 1k"},
         {"V1=22", "V1.2=150"},
         {"R1 1 2 1k", "R2 2 0 1k", "V1 2 0 22", "Rout 3 0 150", "RL 3 0 1k"}},
        {"a line's impedance and a stub's length",
         {"R1 1 2 50", "T1 2 0 1.5", "T1 3 0 75", "S1 3 0 0.25", "S1 0 0 50", "RL 3 0 50"},
         {"T1.2=50", "S1=0.3", "S1=0.35"},
         {"R1 1 2 50", "T1 2 0 1.5", "T1 3 0 50", "S1 3 0 0.35", "S1 0 0 50", "RL 3 0 50"}},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"--csv", "C.CKT", "--points", "41", "--start", "1k", "--stop", "100M"},
        {"--band", "C.CKT", "--start", "1k", "--stop", "100M"},
        {"--csv", "C.CKT", "--at", "1k,10k,97.3M"},
        {"--to-spice", "C.CKT"},
        {"--list", "C.CKT", "--points", "7"},
        {"--plot", "C.CKT", "--png", "OUT.png"},
    };
    for (const EditCase& c : cases) {
        for (const std::vector<std::string>& command : commands) {
            std::vector<std::string> set = command;
            for (const std::string& value : c.sets) {
                set.push_back("--set");
                set.push_back(value);
            }
            const BatchResult changed = RunIn("set", c.circuit, set);
            const BatchResult edited = RunIn("edited", c.edited, command);
            ASSERT_EQ(changed.exitCode, 0) << c.what << ": " << changed.err;
            EXPECT_EQ(changed.err, edited.err) << c.what;
            if (command.front() == "--list") {
                EXPECT_EQ(Body(changed.out), Body(edited.out)) << c.what;
            } else {
                EXPECT_EQ(changed.out, edited.out) << c.what << " " << command.front();
            }
            if (command.front() == "--plot") {
                EXPECT_EQ(ReadBytes(scratch.path / "set" / "OUT.png"), ReadBytes(scratch.path / "edited" / "OUT.png"))
                    << c.what;
            }
        }
    }
}

// A value that names nothing, or that the check refuses, fails with exit 1
// and the check's own message; a malformed option with exit 2.  Nothing is
// written to standard output.
TEST_F(WhatIf, RefusalsSayWhyAndWriteNothing) {
    const Lines circuit = {"R1 1 2 1k", "V1 2 0 10", "Rout 3 0 50", "R2 3 0 1k", "R2 3 0 2k"};
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"--set", "R9=1k"}, 1, "qz: C.CKT: --set R9=1k: the circuit has no component R9\n"},
        {{"--set", "R2=1k"}, 1, "qz: C.CKT: --set R2=1k: R2 names two components, lines 4 and 5\n"},
        {{"--set", "Rout=1k"},
         1,
         "qz: C.CKT: --set Rout=1k: Rout is the second line of V1 (line 2): its value is V1.2\n"},
        {{"--set", "R1.2=1k"}, 1, "qz: C.CKT: --set R1.2=1k: R1 has no second line\n"},
        {{"--set", "R1=0"}, 1, "C.CKT:1:9: Value Out of Range (--set R1=0)\n"},
        {{"--set", "V1.2=1x"}, 1, "C.CKT:3:12: Invalid Value (--set V1.2=1x)\n"},
        {{"--step", "R1=1k,2E19"}, 1, "C.CKT:1:12: Value Out of Range (--step R1=2E19)\n"},
        {{"--set", "R1"}, 2, "qz: --set takes NAME=VALUE, not R1\n"},
        {{"--set", "R1=1 k"},
         2,
         "qz: --set R1=1 k: \"1 k\" is not one value (a value has no blank, tab, comma or apostrophe)\n"},
        {{"--step", "R1=1k..10k"},
         2,
         "qz: --step R1=1k..10k: a range takes the number of values (1k..10k/5) or a series (E12:1k..10k)\n"},
        {{"--step", "R1=1k..10k/1"},
         2,
         "qz: --step R1=1k..10k/1: the number of values after \"/\" must be 2 to 1000\n"},
        {{"--step", "R1=0..10k/3"}, 2, "qz: --step R1=0..10k/3: the ends of a range are values above 0, as 1k..10k\n"},
        {{"--step", "R1=E12:1.1k..1.15k"},
         2,
         "qz: --step R1=E12:1.1k..1.15k: no value of the series lies in that range\n"},
        {{"--step", "R1=1k,,2k"}, 2, "qz: --step R1=1k,,2k: a value is missing\n"},
        {{"--step", "R1=1..1M/100", "--step", "R2=1..1M/11"}, 2, "qz: --step R2=1..1M/11: 1100 runs; at most 1000\n"},
        {{"--step", "R1=1,2", "--step", "R1=3,4"}, 2, "qz: --step R1=3,4: R1 is stepped twice\n"},
        {{"--step", "R1=1,2", "--step", "V1=3,4", "--step", "Rout=5"},
         2,
         "qz: at most 2 --step options, not also --step Rout=5\n"},
        {{"--set", "R1=1k", "--step", "R1=1,2"}, 2, "qz: --set R1=1k and --step R1=1,2 both give R1\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--csv", "C.CKT"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const BatchResult result = RunIn("refused", circuit, arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.err;
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "") << c.err;
    }
}

// Each stepped run's rows are those of a separate run with --set, for any
// number of threads; two steppings nest, the second inside the first.
TEST_F(WhatIf, StepGivesTheRowsOfSeparateRunsWithSet) {
    const Lines ladder = {"RS 1 2 50",      "C1 2 0 1.967n", "L2 2 3 12.876u", "C3 3 0 6.3662n",
                          "L4 3 4 12.876u", "C5 4 0 1.967n", "RL 4 0 50"};
    const std::vector<std::vector<std::string>> commands = {
        {"--csv", "C.CKT", "--start", "10k", "--stop", "10M", "--points", "101"},
        {"--band", "C.CKT", "--start", "10k", "--stop", "10M"},
        {"--csv", "C.CKT", "--at", "500k,1M,2M"},
    };
    ValueStepping outer;
    ValueStepping inner;
    ASSERT_EQ(ReadValueStepping("C3=4.7n..10n/3", outer), "");
    ASSERT_EQ(ReadValueStepping("RL=E6:22..47", inner), "");
    ASSERT_EQ(inner.values, (std::vector<std::string>{"22", "33", "47"}));
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> stepped = command;
        stepped.insert(stepped.end(), {"--step", outer.option.substr(7), "--step", inner.option.substr(7)});
        setenv("QZ_THREADS", "1", 1);
        const BatchResult one = RunIn("stepped", ladder, stepped);
        setenv("QZ_THREADS", "4", 1);
        const BatchResult four = RunIn("stepped", ladder, stepped);
        unsetenv("QZ_THREADS");
        const BatchResult chosen = RunIn("stepped", ladder, stepped);
        ASSERT_EQ(one.exitCode, 0) << one.err;
        EXPECT_EQ(four.out, one.out);
        EXPECT_EQ(chosen.out, one.out);
        EXPECT_EQ(SplitLines(one.out).front().substr(0, 6), "C3,RL,") << command.front();
        std::size_t rows = 0;
        for (const std::string& c3 : outer.values) {
            for (const std::string& rl : inner.values) {
                std::vector<std::string> set = command;
                set.insert(set.end(), {"--set", "C3=" + c3, "--set", "RL=" + rl});
                const BatchResult separate = RunIn("separate", ladder, set);
                ASSERT_EQ(separate.exitCode, 0) << separate.err;
                const Lines expected = Body(separate.out);
                EXPECT_EQ(RowsOf(one.out, Shortest(Value(c3)) + "," + Shortest(Value(rl)) + ","), expected)
                    << command.front() << " C3=" << c3 << " RL=" << rl;
                rows += expected.size();
            }
        }
        EXPECT_EQ(SplitLines(one.out).size(), rows + 1);
    }
}

// A listing a run, each the listing of the run with --set, its header
// naming the values, the next header on a line of its own.
TEST_F(WhatIf, ListingsOfTheRunsFollowEachOther) {
    const Lines rc = {"R1 1 2 1k", "C1 2 0 159n"};
    const BatchResult stepped = RunIn("list", rc, {"--list", "C.CKT", "--points", "7", "--step", "R1=1k,2.2k"});
    ASSERT_EQ(stepped.exitCode, 0) << stepped.err;
    std::string expected;
    for (const char* value : {"1k", "2.2k"}) {
        const BatchResult alone =
            RunIn("list", rc, {"--list", "C.CKT", "--points", "7", "--set", std::string("R1=") + value});
        if (!expected.empty()) {
            while (expected.back() == ' ') expected.pop_back();
            expected += "\r\n";
        }
        expected += alone.out;
    }
    const auto withoutHeaders = [](const std::string& text) {
        Lines kept;
        for (const std::string& line : SplitLines(text)) {
            if (line.find("DATE:") == std::string::npos) kept.push_back(line);
        }
        return kept;
    };
    EXPECT_EQ(withoutHeaders(stepped.out), withoutHeaders(expected));
    EXPECT_NE(stepped.out.find("FILE: C.CKT  R1=2.2k\r\n"), std::string::npos) << stepped.out;
    EXPECT_NE(stepped.out.find("\r\n\r\n            DATE:"), std::string::npos) << stepped.out;
}

// The values of a series are the standard's, within the range asked for,
// in its order.
TEST_F(WhatIf, SeriesValuesAreTheStandardTable) {
    const BatchResult up =
        RunIn("series", {"R1 1 2 1k", "C1 2 0 159n"}, {"--band", "C.CKT", "--step", "R1=E12:1k..10k"});
    ASSERT_EQ(up.exitCode, 0) << up.err;
    const std::vector<double> e12 = {1000, 1200, 1500, 1800, 2200, 2700, 3300, 3900, 4700, 5600, 6800, 8200, 10000};
    const Lines lines = Body(up.out);
    ASSERT_EQ(lines.size(), e12.size());
    for (std::size_t i = 0; i < e12.size(); ++i) EXPECT_TRUE(lines[i].starts_with(Shortest(e12[i]) + ",")) << lines[i];
    const BatchResult down =
        RunIn("series", {"R1 1 2 1k", "C1 2 0 159n"}, {"--band", "C.CKT", "--step", "R1=E24:2.2k..1.9k"});
    ASSERT_EQ(down.exitCode, 0) << down.err;
    EXPECT_EQ(RowsOf(down.out, "2200,").size(), 1u);
    EXPECT_TRUE(Body(down.out).back().starts_with("2000,")) << down.out;
}

// The settings comment sets the sweep and the nodes; the command line wins
// over it, a setting that cannot be taken is said once and left out, and
// --from-spice's comment gives the deck's own sweep back.
TEST_F(WhatIf, SettingsCommentSetsTheStartingValues) {
    const Lines commented = {"' a divider and a low-pass",
                             "' sweep: --start 10 --stop 100k --points 5",
                             "'        --linear --out 2",
                             "R1 1 2 1k",
                             "R2 2 3 1k",
                             "C1 3 0 159n"};
    const BatchResult fromFile = RunIn("comment", commented, {"--csv", "C.CKT"});
    const BatchResult given =
        RunIn("options", {"R1 1 2 1k", "R2 2 3 1k", "C1 3 0 159n"},
              {"--csv", "C.CKT", "--start", "10", "--stop", "100k", "--points", "5", "--linear", "--out", "2"});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.err, "");
    EXPECT_EQ(fromFile.out, given.out);
    const BatchResult wins = RunIn("comment", commented, {"--csv", "C.CKT", "--points", "3", "--out", "3"});
    const BatchResult plain =
        RunIn("options", {"R1 1 2 1k", "R2 2 3 1k", "C1 3 0 159n"},
              {"--csv", "C.CKT", "--start", "10", "--stop", "100k", "--points", "3", "--linear", "--out", "3"});
    EXPECT_EQ(wins.out, plain.out);
    const BatchResult faulty =
        RunIn("faulty", {"' sweep: --points 9999 --stop 1k --out 7 --colour red", "R1 1 2 1k", "C1 2 0 159n"},
              {"--csv", "C.CKT"});
    ASSERT_EQ(faulty.exitCode, 0) << faulty.err;
    EXPECT_EQ(faulty.err,
              "qz: C.CKT:1: warning: settings comment: --points 9999 is not taken: --points must be 3 to 541\n"
              "qz: C.CKT:1: warning: settings comment: --colour red is not taken: --colour is no setting of a circuit "
              "file\n"
              "qz: C.CKT:1: warning: settings comment: --out 7 is not taken: the circuit's nodes are 1 to 2\n");
    EXPECT_EQ(SplitLines(faulty.out).size(), 92u);
    // A remark that begins as settings do is no settings comment; a second
    // settings comment is said and not read.
    const BatchResult remark =
        RunIn("remark",
              {"' sweep: 1 Hz to 1 GHz", "R1 1 2 1k", "' sweep: --points 5", "' sweep: --points 7 11", "C1 2 0 159n"},
              {"--csv", "C.CKT"});
    EXPECT_EQ(remark.err, "qz: C.CKT:4: warning: settings comment: this second one is not read\n");
    EXPECT_EQ(SplitLines(remark.out).size(), 6u);
    const BatchResult word =
        RunIn("remark", {"' sweep: --points 5 points", "R1 1 2 1k", "C1 2 0 159n"}, {"--csv", "C.CKT"});
    EXPECT_EQ(word.err, "qz: C.CKT:1: warning: settings comment: points is not taken: no option\n");
    EXPECT_TRUE(SplitLines(faulty.out).back().starts_with("999.99999")) << faulty.out;

    // A deck's circuit file, written by --from-spice, sweeps as the deck does.
    scratch.Write("DECK.cir",
                  "deck\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 10n\nR2 out x 1k\nR3 x 0 1k\n.ac oct 7 30 300k\n"
                  ".print ac v(out)\n.end\n");
    const BatchResult file = RunBatch({"--from-spice", scratch.Path("DECK.cir").string()});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    scratch.Write("DECK.CKT", file.out);
    const BatchResult deck = RunBatch({"--csv", "--spice", scratch.Path("DECK.cir").string()});
    const BatchResult circuitFile = RunBatch({"--csv", scratch.Path("DECK.CKT").string()});
    EXPECT_EQ(circuitFile.out, deck.out);
    // A deck's names go without regard to case, as SPICE reads them; they
    // are those of its circuit lines.
    const BatchResult deckSet = RunBatch({"--csv", "--spice", scratch.Path("DECK.cir").string(), "--set", "r2=2.2k"});
    const BatchResult fileSet = RunBatch({"--csv", scratch.Path("DECK.CKT").string(), "--set", "R2=2.2k"});
    ASSERT_EQ(deckSet.exitCode, 0) << deckSet.err;
    EXPECT_EQ(deckSet.out, fileSet.out);
    EXPECT_NE(deckSet.out, deck.out);
    const BatchResult unknown = RunBatch({"--csv", "--spice", scratch.Path("DECK.cir").string(), "--set", "E1=2"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("--set E1=2: the circuit has no component E1 (a deck's names are those of the lines "
                               "--from-spice writes)"),
              std::string::npos)
        << unknown.err;
}

// The family: every run's level over one frame in its colour, no live
// trace, and the legend's rows right of the plot area: the name in white,
// then each value in its run's colour; what does not fit is counted.
TEST_F(WhatIf, FamilyPictureHasTheLevelsInTheirColoursAndALegend) {
    const Lines rc = {"R1 1 2 1k", "C1 2 0 159n"};
    const BatchResult result =
        RunIn("family", rc,
              {"--plot", "C.CKT", "--png", "F.png", "--start", "10", "--stop", "1M", "--step", "R1=1k,2.2k,4.7k"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Picture picture;
    ASSERT_TRUE(ReadPng((scratch.path / "family" / "F.png").string(), picture));
    const PlotArea area = PlotAreaForScreen(639, 479);
    std::set<int> inside;
    for (int y = area.top + 1; y < area.top + area.height; ++y) {
        for (int x = area.left + 1; x < area.left + area.width; ++x) inside.insert(picture.at(x, y));
    }
    EXPECT_EQ(inside, (std::set<int>{0, 7, FamilyColour(0), FamilyColour(1), FamilyColour(2)}));
    // Each row of the legend is drawn in one colour.
    const auto rowColours = [&area](const Picture& drawn, int16_t row) {
        std::set<int> colours;
        const int16_t y = LegendRowY(area, row);
        for (int dy = 0; dy < 8; ++dy) {
            for (int x = area.left + area.width + 2; x < 640; ++x) colours.insert(drawn.at(x, y + dy));
        }
        colours.erase(0);
        return colours;
    };
    EXPECT_EQ(rowColours(picture, 0), std::set<int>{15});
    for (int16_t run = 0; run < 3; ++run) {
        EXPECT_EQ(rowColours(picture, static_cast<int16_t>(run + 1)), std::set<int>{FamilyColour(run)});
    }
    EXPECT_TRUE(rowColours(picture, 4).empty());
    for (std::size_t i = 1; i < FAMILY_COLOURS.size(); ++i) EXPECT_NE(FAMILY_COLOURS[i], FAMILY_COLOURS[i - 1]);
    EXPECT_NE(FAMILY_COLOURS.front(), FAMILY_COLOURS.back());

    // More runs than rows: the last row counts those left out, in white.
    const BatchResult many = RunIn("family", rc, {"--plot", "C.CKT", "--png", "M.png", "--step", "R1=1k..10k/60"});
    ASSERT_EQ(many.exitCode, 0) << many.err;
    Picture crowded;
    ASSERT_TRUE(ReadPng((scratch.path / "family" / "M.png").string(), crowded));
    const int16_t rows = LegendRowCount(area);
    EXPECT_EQ(rowColours(crowded, static_cast<int16_t>(rows - 1)), std::set<int>{15});
    EXPECT_EQ(rowColours(crowded, static_cast<int16_t>(rows - 2)), std::set<int>{FamilyColour(rows - 3)});
}

}  // namespace
