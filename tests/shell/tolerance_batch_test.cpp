// --tolerance in batch: the CSV's columns and its nominal level the plain
// sweep's, the same bytes whatever the number of threads and other bytes
// for another seed, --band's rows and summary, the envelope in the PNG
// beneath the nominal traces, the runs left out, --step, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output/tolerance_envelope.h"
#include "shell/png_picture.h"
#include "shell/run_batch.h"
#include "shell/run_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

// A line end at the close of the text adds no empty line, so the row counts in the tests are the
// header plus the data rows.
Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The fields of a CSV row.
Lines Fields(const std::string& row) {
    // Empty fields are kept, so a missing delay does not shift its neighbours: "1,,2" gives "1",
    // "" and "2", and "1," gives "1" and "". A row with n commas has n + 1 fields.
    Lines fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = row.find(',', from);
        fields.push_back(row.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return fields;
        from = comma + 1;
    }
}

// A band-pass: a series resonance at 5 kHz, its parts at 5 %.
const Lines BAND_PASS = {"R1 1 2 50", "L1 2 3 10m 5", "C1 3 4 100n 5", "R2 4 0 50"};

class ToleranceBatch : public testing::Test {
protected:
    ScratchDirectory scratch;

    // A second circuit in the same test needs a name of its own, or it overwrites the first. The
    // stream closes on return, so the file is complete before a command reads it.
    std::string Circuit(const Lines& lines, const std::string& name = "C.CKT") {
        const std::filesystem::path file = scratch.path / name;
        std::ofstream out(file, std::ios::binary);
        for (const std::string& line : lines) out << line << "\r\n";
        return file.string();
    }
    // The command with QZ_THREADS set to threads (0: unset).
    static BatchResult RunWithThreads(const std::vector<std::string>& arguments, const char* threads) {
        // The command runs in this process, so the variable has to be set before the call and
        // removed after it, or the setting would reach later runs. A null pointer sets nothing.
        if (threads != nullptr) setenv("QZ_THREADS", threads, 1);
        BatchResult result = RunBatch(arguments);
        unsetenv("QZ_THREADS");
        return result;
    }
};

TEST_F(ToleranceBatch, CsvHasTheStatisticsColumnsAndTheNominalLevelOfThePlainSweep) {
    const std::string file = Circuit(BAND_PASS);
    const BatchResult plain = RunBatch({"--csv", file, "--points", "31", "--start", "1k", "--stop", "25k"});
    const BatchResult tolerant =
        RunBatch({"--csv", file, "--points", "31", "--start", "1k", "--stop", "25k", "--tolerance"});
    ASSERT_EQ(tolerant.exitCode, 0) << tolerant.err;
    EXPECT_EQ(tolerant.err, "");
    const Lines rows = SplitLines(tolerant.out);
    const Lines plainRows = SplitLines(plain.out);
    // 31 points and the header.
    ASSERT_EQ(rows.size(), 32U);
    EXPECT_EQ(rows[0],
              "frequency_hz,level_db,level_db_min,level_db_max,level_db_mean,level_db_sd,phase_deg_min,"
              "phase_deg_max,group_delay_s_min,group_delay_s_max");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Lines f = Fields(rows[i]);
        const Lines p = Fields(plainRows[i]);
        ASSERT_EQ(f.size(), 10U) << rows[i];
        EXPECT_EQ(f[0], p[0]);
        // The level is the second column here but the third of the plain sweep. The fields are
        // compared as text, so every printed digit has to agree.
        EXPECT_EQ(f[1], p[2]) << "the nominal level is the plain sweep's, bit for bit";
        // Columns 2, 3 and 4 are the minimum, maximum and mean, so the mean must lie between the
        // other two.
        EXPECT_LE(std::stod(f[2]), std::stod(f[4]));
        EXPECT_LE(std::stod(f[4]), std::stod(f[3]));
        // A deviation above 0 shows that the runs really drew different values; with the nominal
        // ones repeated it would be 0.
        EXPECT_GT(std::stod(f[5]), 0);
        EXPECT_LE(std::stod(f[6]), std::stod(f[7]));
        // The delay only where the plain sweep has one.
        EXPECT_EQ(f[8].empty(), p[4].empty()) << rows[i];
    }
}

TEST_F(ToleranceBatch, TheSameSeedGivesTheSameBytesOnAnyNumberOfThreads) {
    const std::string file = Circuit(BAND_PASS);
    for (const std::string command : {"--csv", "--band"}) {
        // With 300 runs there is work to share out, and the bytes must not depend on which thread
        // computes which run.
        const std::vector<std::string> arguments = {command, file, "--tolerance", "--runs", "300", "--dist", "normal"};
        const BatchResult one = RunWithThreads(arguments, "1");
        const BatchResult four = RunWithThreads(arguments, "4");
        // With the variable unset the program chooses the number of threads itself.
        const BatchResult own = RunWithThreads(arguments, nullptr);
        ASSERT_EQ(one.exitCode, 0) << one.err;
        EXPECT_EQ(one.out, four.out) << command;
        EXPECT_EQ(one.out, own.out) << command;
        // Standard error is compared too, since --band writes its summary of the spread there.
        EXPECT_EQ(one.err, four.err) << command;
        std::vector<std::string> reseeded = arguments;
        // A different seed must change the output, or the equal bytes above could come from draws
        // that ignore the seed altogether.
        reseeded.insert(reseeded.end(), {"--seed", "2"});
        EXPECT_NE(RunBatch(reseeded).out, one.out) << command;
    }
}

TEST_F(ToleranceBatch, BandHasARowARunAndTheSpreadOnStandardError) {
    const std::string file = Circuit(BAND_PASS);
    const BatchResult plain = RunBatch({"--band", file});
    const BatchResult tolerant = RunBatch({"--band", file, "--tolerance", "--runs", "50"});
    ASSERT_EQ(tolerant.exitCode, 0) << tolerant.err;
    const Lines rows = SplitLines(tolerant.out);
    // The header, run 0 and the 50 drawn runs. Run n therefore stands in rows[n + 1], and rows[50]
    // is run 49.
    ASSERT_EQ(rows.size(), 52U);
    EXPECT_EQ(rows[0], "run,peak_hz,peak_level_db,lower_hz,upper_hz,bandwidth_hz,centre_hz,q");
    // The plain command's row after its header, with the run number put before it, must match as
    // text.
    EXPECT_EQ(rows[1], "0," + SplitLines(plain.out)[1]) << "run 0 is the nominal band";
    EXPECT_EQ(rows[50].substr(0, 3), "49,");
    for (const char* quantity : {"peak_hz", "peak_level_db", "lower_hz", "upper_hz", "bandwidth_hz"}) {
        EXPECT_NE(tolerant.err.find(std::string(": ") + quantity + ": mean "), std::string::npos) << tolerant.err;
    }
    // The nominal run 0 is not counted among the runs.
    EXPECT_NE(tolerant.err.find("(50 runs)"), std::string::npos) << tolerant.err;
}

TEST_F(ToleranceBatch, ThePngHasTheEnvelopeBeneathTheNominalTraces) {
    const std::string file = Circuit(BAND_PASS);
    const std::string plainPng = (scratch.path / "plain.png").string();
    const std::string tolerantPng = (scratch.path / "tolerant.png").string();
    // Both pictures use the same sweep, so a frequency falls on the same column in each and they
    // can be compared pixel by pixel.
    ASSERT_EQ(RunBatch({"--plot", file, "--png", plainPng, "--start", "1k", "--stop", "25k"}).exitCode, 0);
    const BatchResult tolerant =
        RunBatch({"--plot", file, "--png", tolerantPng, "--start", "1k", "--stop", "25k", "--tolerance"});
    ASSERT_EQ(tolerant.exitCode, 0) << tolerant.err;
    Picture plain, enveloped;
    ASSERT_TRUE(ReadPng(plainPng, plain));
    ASSERT_TRUE(ReadPng(tolerantPng, enveloped));
    // The plain picture may hold some pixels of these colours already, so its count is taken off
    // and only what the envelope adds has to pass the margin.
    EXPECT_GT(enveloped.Count(COLOUR_ENVELOPE_LEVEL), plain.Count(COLOUR_ENVELOPE_LEVEL) + 500);
    EXPECT_GT(enveloped.Count(COLOUR_ENVELOPE_PHASE), plain.Count(COLOUR_ENVELOPE_PHASE) + 500);
    EXPECT_GT(enveloped.Count(COLOUR_ENVELOPE_DELAY), plain.Count(COLOUR_ENVELOPE_DELAY) + 100);
    // Inside the plot area every pixel of a nominal trace is where it was.
    for (int y = 21; y < 450; ++y) {
        for (int x = 51; x < 590; ++x) {
            const uint8_t was = plain.at(x, y);
            // The palette indices of the nominal traces. Where one of them stood in the plain
            // picture, the envelope must not have covered it.
            if (was == 14 || was == 2 || was == 12) {
                // The fatal form ends the test at the first covered pixel, where the other would
                // report each one.
                ASSERT_EQ(enveloped.at(x, y), was) << x << ", " << y;
            }
        }
    }
    // The band between a level's edges is hatched, not filled: the nominal
    // curve stays readable across it.
    int hatched = 0, filled = 0;
    for (int x = 51; x < 590; ++x) {
        // The loop stops a row short of the one above, because the check below also reads the
        // pixel at y + 1.
        for (int y = 21; y < 449; ++y) {
            if (enveloped.at(x, y) != COLOUR_ENVELOPE_LEVEL) continue;
            ++hatched;
            // A pixel counts as filled when its neighbours below and to the right have the colour
            // too. In a solid area nearly each pixel would count, in a thin hatch few do.
            filled +=
                enveloped.at(x, y + 1) == COLOUR_ENVELOPE_LEVEL && enveloped.at(x + 1, y) == COLOUR_ENVELOPE_LEVEL;
        }
    }
    // With 1000 envelope pixels at most 249 may be filled. With none at all the test fails as
    // well, since 0 is not less than 0.
    EXPECT_LT(filled, hatched / 4);
}

TEST_F(ToleranceBatch, RunsDrivenOutOfRangeAreNamedAndLeftOut) {
    // Only R1 has a tolerance, so only R1 can be drawn out of range: 5 % about 1E18 reaches from
    // 0.95E18 to 1.05E18. The nominal value itself is accepted.
    const std::string file = Circuit({"R1 1 2 1E18 5", "R2 2 0 1E18", "C1 2 0 1p"});
    const BatchResult result = RunBatch({"--csv", file, "--tolerance", "--runs", "20", "--points", "5"});
    // Runs left out do not fail the command; they are reported on standard error and the rest
    // still give a result.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Only fragments are looked for, because the run numbers, the drawn values and the count left
    // out depend on the draws.
    EXPECT_NE(result.err.find(": run "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(": R1 (line 1) drawn to "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" of 20 runs left out\n"), std::string::npos) << result.err;
}

TEST_F(ToleranceBatch, EachSteppedValueHasAnAnalysisOfItsOwn) {
    const std::string file = Circuit(BAND_PASS);
    const BatchResult stepped =
        RunBatch({"--csv", file, "--tolerance", "--runs", "40", "--points", "7", "--step", "R1=50,100"});
    ASSERT_EQ(stepped.exitCode, 0) << stepped.err;
    const Lines rows = SplitLines(stepped.out);
    // The header and 7 points for each of the two values of R1.
    ASSERT_EQ(rows.size(), 15U);
    EXPECT_EQ(rows[0].substr(0, 16), "R1,frequency_hz,");
    // The same analysis with R1 set to 100 from the start, to compare with the second half of the
    // stepped output.
    const Lines alone =
        SplitLines(RunBatch({"--csv", file, "--tolerance", "--runs", "40", "--points", "7", "--set", "R1=100"}).out);
    // Rows 1 to 7 belong to R1=50, so point i of R1=100 is rows[7 + i], from rows[8] to rows[14].
    // Equal text means the second value starts from the same draws as a run of its own, not from
    // where the first value's draws ended.
    for (std::size_t i = 1; i < alone.size(); ++i) EXPECT_EQ(rows[7 + i], "100," + alone[i]);
}

// One command line that must be refused, with its exit code and the whole of standard error. In
// the table below, 2 goes with a mistake in the options and 1 with a circuit that does not suit
// them.
struct Refusal {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
};

TEST_F(ToleranceBatch, WhatCannotBeDoneIsRefused) {
    // The name keeps this circuit apart from the band-pass, which takes the default one. Its parts
    // have no tolerance.
    const std::string exact = Circuit({"R1 1 2 1k", "C1 2 0 1n"}, "EXACT.CKT");
    const std::string file = Circuit(BAND_PASS);
    const std::vector<Refusal> refusals = {
        {{"--csv", file, "--runs", "10"}, 2, "qz: --runs is a setting of the tolerance analysis: add --tolerance\n"},
        {{"--csv", file, "--tolerance", "--runs", "0"}, 2, "qz: --runs must be 1 to 100000\n"},
        {{"--csv", file, "--tolerance", "--runs", "100001"}, 2, "qz: --runs must be 1 to 100000\n"},
        {{"--csv", file, "--tolerance", "--seed", "-1"},
         2,
         "qz: --seed must be a whole number, 0 to 18446744073709551615\n"},
        {{"--csv", file, "--tolerance", "--dist", "gauss"}, 2, "qz: --dist must be uniform or normal, not gauss\n"},
        {{"--csv", file, "--tolerance", "--tolerance-all", "5%"},
         2,
         "qz: --tolerance-all must be a number of percent, 0 to 100, not 5%\n"},
        {{"--csv", file, "--tolerance", "--at", "1k"}, 2, "qz: --tolerance sweeps: it takes no --at\n"},
        {{"--list", file, "--tolerance"}, 2, "qz: --tolerance is an option of --csv, --plot and --band\n"},
        {{"--csv", exact, "--tolerance"},
         1,
         "qz: " + exact +
             ": no component has a tolerance: write one after its value (R1 1 2 1k 5 is 1 kohm +-5 %), or give "
             "--tolerance-all\n"},
    };
    for (const Refusal& refusal : refusals) {
        const BatchResult result = RunBatch(refusal.arguments);
        EXPECT_EQ(result.exitCode, refusal.exitCode) << refusal.message;
        EXPECT_EQ(result.err, refusal.message);
        // A refused command must leave standard output empty, so no header or part of a table
        // comes before the message.
        EXPECT_EQ(result.out, "");
    }
    // The circuit refused above is accepted once --tolerance-all gives its parts a tolerance. The
    // number stands without a percent sign; "5%" is among the refusals.
    EXPECT_EQ(RunBatch({"--csv", exact, "--tolerance", "--tolerance-all", "5"}).exitCode, 0);
}

}  // namespace
