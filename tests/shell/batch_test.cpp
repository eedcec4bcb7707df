// The batch commands, run in-process with standard output and standard error
// captured: the CSV of an RC low-pass against its closed form, the list
// format against the interactive list file, and every refusal of an option
// or a circuit with its exit code and an empty standard output (the
// circuit's files are batch_files_test.cpp's).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "shell/analysis_run.h"
#include "shell/batch.h"
#include "shell/run_batch.h"
#include "shell/run_fixtures.h"

namespace {

std::vector<std::string> SplitLines(const std::string& text, char end) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, end);) lines.push_back(line);
    return lines;
}

// A whole field as a double; fails the test on anything else.
double ReadField(const std::string& field) {
    double value = 0;
    const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    EXPECT_TRUE(error == std::errc() && stop == field.data() + field.size()) << "field '" << field << "'";
    return value;
}

struct CsvRow {
    double frequency, amplitude, level, phase;
    bool hasDelay;
    double delay;
};

std::vector<CsvRow> ReadCsvRows(const std::string& out) {
    std::vector<CsvRow> rows;
    const std::vector<std::string> lines = SplitLines(out, '\n');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = SplitLines(lines[i] + ",", ',');
        EXPECT_EQ(fields.size(), 5u) << lines[i];
        if (fields.size() != 5) continue;
        CsvRow row{ReadField(fields[0]), ReadField(fields[1]), ReadField(fields[2]),
                   ReadField(fields[3]), !fields[4].empty(),   0};
        if (row.hasDelay) row.delay = ReadField(fields[4]);
        rows.push_back(row);
    }
    return rows;
}

// H = 1 / (1 + j w R C).
double RcPhaseDegrees(double f) { return -std::atan(2 * std::numbers::pi * f * RC_R * RC_C) * 180 / std::numbers::pi; }
double RcAmplitude(double f) {
    const double x = 2 * std::numbers::pi * f * RC_R * RC_C;
    return 1 / std::sqrt(1 + x * x);
}

void ExpectNear(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, 1E-9 * std::fabs(expected) + 1E-12) << what;
}

TEST(BatchCsv, RcLowPassMatchesItsClosedForm) {
    ScratchDirectory scratch;
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const BatchResult result = RunBatch({"--csv", file, "--points", "31", "--start", "10", "--stop", "100k"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    ASSERT_TRUE(result.out.starts_with("frequency_hz,amplitude,level_db,phase_deg,group_delay_s\n")) << result.out;

    const std::vector<CsvRow> rows = ReadCsvRows(result.out);
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows.front().frequency, 10);
    ExpectNear(rows.back().frequency, 100E3, "last frequency");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        const std::string at = "point " + std::to_string(i + 1);
        ExpectNear(row.frequency, 10 * std::pow(10.0, 4.0 * static_cast<double>(i) / 30), at + " frequency");
        ExpectNear(row.amplitude, RcAmplitude(row.frequency), at + " amplitude");
        ExpectNear(row.level, 20 * std::log10(RcAmplitude(row.frequency)), at + " level");
        ExpectNear(row.phase, RcPhaseDegrees(row.frequency), at + " phase");
        const bool inner = i > 0 && i + 1 < rows.size();
        EXPECT_EQ(row.hasDelay, inner) << at << ": only inner points have a delay";
        if (!inner || !row.hasDelay) continue;
        // The delay is the central difference of the phase over the neighbours.
        const double f1 = rows[i - 1].frequency;
        const double f3 = rows[i + 1].frequency;
        const double expected = (RcPhaseDegrees(f1) - RcPhaseDegrees(f3)) / (360 * (f3 - f1));
        EXPECT_NEAR(row.delay, expected, 1E-9 * expected) << at << " delay";
    }
}

TEST(BatchCsv, DefaultsLinearAxisAndThreadCountGiveTheExpectedSweep) {
    ScratchDirectory scratch;
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);

    // 1 Hz to 1 GHz, 91 points, logarithmic.
    const BatchResult defaults = RunBatch({"--csv", file});
    ASSERT_EQ(defaults.exitCode, 0) << defaults.err;
    const std::vector<CsvRow> logRows = ReadCsvRows(defaults.out);
    ASSERT_EQ(logRows.size(), 91u);
    EXPECT_EQ(logRows.front().frequency, 1);
    ExpectNear(logRows[10].frequency, 10, "point 11 of ten per decade");
    ExpectNear(logRows.back().frequency, 1E9, "last frequency");

    // Steps of 1 kHz add up exactly.
    const BatchResult linear =
        RunBatch({"--csv", file, "--linear", "--start", "1k", "--stop", "10k", "--points", "10"});
    ASSERT_EQ(linear.exitCode, 0) << linear.err;
    const std::vector<CsvRow> linearRows = ReadCsvRows(linear.out);
    ASSERT_EQ(linearRows.size(), 10u);
    for (std::size_t i = 0; i < linearRows.size(); ++i) {
        EXPECT_EQ(linearRows[i].frequency, 1E3 * static_cast<double>(i + 1)) << "point " << i + 1;
    }

    // One thread or many: the same bytes.
    const std::vector<std::string> wide = {"--csv", file, "--points", "541", "--start", "1m", "--stop", "1T"};
    setenv("QZ_THREADS", "1", 1);
    const BatchResult single = RunBatch(wide);
    unsetenv("QZ_THREADS");
    const BatchResult parallel = RunBatch(wide);
    ASSERT_EQ(single.exitCode, 0) << single.err;
    EXPECT_EQ(single.out, parallel.out);
    EXPECT_EQ(SplitLines(single.out, '\n').size(), 542u);
}

TEST(BatchList, RowsAreThoseOfTheInteractiveListFile) {
    ScratchDirectory scratch;
    CurrentDirectory inScratch(scratch.path);
    scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const BatchResult listed = RunBatch({"--list", "rc", "--points", "25", "--start", "100", "--stop", "20k"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;

    // The same sweep listed to a file by the interactive run.
    static Console console;
    ConsoleInitMemory(console);
    static OutputStream stream;
    StreamInit(stream);
    static CheckedCircuit circuit;
    CheckCircuit(circuit, RC_LOWPASS);
    circuit.parameters.plotMode = false;
    circuit.parameters.listDestination = ListDestination::File;
    circuit.parameters.pointCount = 25;
    circuit.parameters.startFrequency = 100;
    circuit.parameters.stopFrequency = 20E3;
    KeyCode lastKey = KEY_ENTER;
    static Graphics graphics;
    FeedParameterScreen(console, ListDestination::File);
    ConsoleFeedText(console, "\r");  // accept the offered RC.TXT
    RunAnalysis(console, stream, "RC.CKT", circuit.text, circuit.model, circuit.parameters, lastKey, graphics);
    const std::string filed = ReadBytes(scratch.path / "RC.TXT");

    const std::size_t listedDateEnd = listed.out.find("\r\n");
    const std::size_t filedDateEnd = filed.find("\r\n");
    ASSERT_NE(listedDateEnd, std::string::npos);
    ASSERT_NE(filedDateEnd, std::string::npos);
    // ".CKT" was appended to the name given.
    EXPECT_TRUE(listed.out.substr(0, listedDateEnd).ends_with("FILE: rc.CKT")) << listed.out;
    EXPECT_TRUE(filed.substr(0, filedDateEnd).ends_with("FILE: RC.TXT")) << filed;
    EXPECT_EQ(listed.out.substr(listedDateEnd), filed.substr(filedDateEnd));
    EXPECT_EQ(SplitLines(listed.out, '\n').size(), 5u + 25u) << "date, blank, heading, rule, 25 rows, indentation";
    EXPECT_TRUE(listed.out.ends_with("\r\n         "));
}

TEST(BatchRefusal, FaultyOrMissingCircuitExitsWith1) {
    ScratchDirectory scratch;
    const std::string faulty = scratch.WriteCircuit("FAULTY.CKT", {"R1 1 2 1k", "C1 2 0"});
    const std::string single = scratch.WriteCircuit("SINGLE.CKT", SINGLE_NODE);
    const std::string island = scratch.WriteCircuit("ISLAND.CKT", {"R1 1 2 1k", "R2 2 0 1k", "' apart:", "R3 3 4 1k"});
    // A path longer than the 79 characters of a typed name is still the file's.
    const std::string deepDirectory(90, 'd');
    std::filesystem::create_directories(scratch.path / deepDirectory);
    const std::string deep = scratch.WriteCircuit(deepDirectory + "/FAULTY.CKT", {"R1 1 2 1k", "C1 2 0"});
    const struct {
        const char* label;
        std::string file;
        std::string err;  // exact, or the beginning when startsWith
        bool startsWith;
    } cases[] = {
        {"missing value on line 2", faulty, faulty + ":2:7: Missing Value\n", false},
        {"missing value in a file with a long path", deep, deep + ":2:7: Missing Value\n", false},
        {"one node and ground", single,
         "qz: " + single + ": no circuit to analyse: it needs at least two nodes besides ground\n", false},
        {"a part not connected to ground", island, island + ":4:5: Node 3 Not Connected to Ground\n", false},
        {"no such file", (scratch.path / "NONE.CKT").string(),
         "qz: " + (scratch.path / "NONE.CKT").string() + ": No such file or directory\n", false},
    };
    for (const auto& c : cases) {
        for (const char* command : {"--csv", "--list"}) {
            const BatchResult result = RunBatch({command, c.file});
            EXPECT_EQ(result.exitCode, 1) << c.label << " " << command;
            EXPECT_EQ(result.out, "") << c.label << " " << command;
            if (c.startsWith) {
                EXPECT_TRUE(result.err.starts_with(c.err)) << c.label << ": " << result.err;
                EXPECT_EQ(SplitLines(result.err, '\n').size(), 1u) << c.label << ": one line";
            } else {
                EXPECT_EQ(result.err, c.err) << c.label << " " << command;
            }
        }
    }
    // Driven at a node of that part, the circuit is sound.
    const BatchResult driven = RunBatch({"--csv", island, "--in", "3", "--out", "4", "--points", "3"});
    EXPECT_EQ(driven.exitCode, 0) << driven.err;
    EXPECT_EQ(driven.err, "");
}

TEST(BatchRefusal, BadOptionsExitWith2) {
    ScratchDirectory scratch;
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {"too few points", {"--csv", file, "--points", "2"}, "qz: --points must be 3 to 541\n"},
        {"too many points", {"--csv", file, "--points", "542"}, "qz: --points must be 3 to 541\n"},
        {"points not a number", {"--csv", file, "--points", "9x"}, "qz: --points must be 3 to 541\n"},
        {"start below 1 mHz", {"--csv", file, "--start", "0.9m"}, "qz: --start must be 1mHz to 1THz\n"},
        {"stop above 1 THz", {"--csv", file, "--stop", "1.1T"}, "qz: --stop must be 1mHz to 1THz\n"},
        {"start not a value", {"--csv", file, "--start", "fast"}, "qz: --start: not a frequency: fast\n"},
        {"value missing", {"--csv", file, "--stop"}, "qz: --stop needs a value\n"},
        {"node 0", {"--csv", file, "--in", "0"}, "qz: --in must be a node number, 1 to 32\n"},
        {"output node beyond the circuit",
         {"--csv", file, "--out", "3"},
         "qz: --out must be 1 to 2, the nodes of this circuit\n"},
        {"input node beyond the circuit",
         {"--list", file, "--in", "7"},
         "qz: --in must be 1 to 2, the nodes of this circuit\n"},
        {"unknown option", {"--csv", file, "--log"}, "qz: unknown option --log\n"},
        {"no circuit file", {"--list", "--linear"}, "qz: --list needs a circuit file\n"},
        {"two circuit files", {"--csv", file, file}, "qz: only one circuit file, not also " + file + "\n"},
        {"a plot option",
         {"--list", file, "--max-level=-20"},
         "qz: --max-level is an option of the interactive program and --plot\n"},
        {"an option of the interactive program",
         {"--csv", file, "--display", "text"},
         "qz: --display is an option of the interactive program\n"},
        {"an adapter for a listing",
         {"--adapter", "ega", "--list", file},
         "qz: --adapter is an option of the interactive program and --plot\n"},
        {"two commands", {"--csv", file, "--list"}, "qz: --csv and --list are two commands; give one\n"},
        {"a value for a switch", {"--csv", file, "--linear=yes"}, "qz: --linear takes no value\n"},
        {"an empty value", {"--csv", file, "--points="}, "qz: --points must be 3 to 541\n"},
        {"a short option", {"--csv", file, "-p", "3"}, "qz: unknown option -p\n"},
        {"the file after the end of the options", {"--csv", "--"}, "qz: --csv needs a circuit file\n"},
    };
    for (const auto& c : cases) {
        const BatchResult result = RunBatch(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.label;
        EXPECT_EQ(result.out, "") << c.label;
        EXPECT_EQ(result.err, c.err) << c.label;
    }
}

// The command, its options and the file in any order, values after "=" or
// as the next word: the same sweep every time.
TEST(BatchOptions, OrderAndFormOfTheWordsDoNotMatter) {
    ScratchDirectory scratch;
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    // A file whose name looks like an option, given after "--".
    const std::string dashed = scratch.WriteCircuit("-RC.CKT", RC_LOWPASS);
    CurrentDirectory inScratch(scratch.path);
    const BatchResult expected = RunBatch({"--csv", file, "--points", "5", "--start", "10", "--stop", "1k"});
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    const std::vector<std::vector<std::string>> forms = {
        {"--points", "5", "--csv", file, "--start", "10", "--stop", "1k"},
        {file, "--stop=1k", "--points=5", "--start=10", "--csv"},
        {"--csv=" + file, "--points", "5", "--start=10", "--stop", "1k"},
        {"--start", "10", "--stop", "1k", "--points", "5", "--csv", "--", "-RC.CKT"},
        {"--csv", "--points", "4", "--points", "5", "--start", "10", "--stop", "1k", file},
    };
    for (const std::vector<std::string>& form : forms) {
        std::string label;
        for (const std::string& word : form) label += word + " ";
        const BatchResult result = RunBatch(form);
        EXPECT_EQ(result.exitCode, 0) << label << result.err;
        EXPECT_EQ(result.err, "") << label;
        EXPECT_EQ(result.out, expected.out) << label;
    }
    std::filesystem::remove(dashed);
}

TEST(BatchOptions, LimitsThemselvesAreAccepted) {
    ScratchDirectory scratch;
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const BatchResult result =
        RunBatch({"--csv", file, "--start", "1T", "--stop", "1m", "--points", "3", "--in", "2", "--out", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<CsvRow> rows = ReadCsvRows(result.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.front().frequency, 1E12);
    ExpectNear(rows.back().frequency, 1E-3, "a falling sweep ends at its stop");
    // Driving the capacitor's node and observing the source side: the
    // resistor carries no current, so the transfer is 1.
    for (const CsvRow& row : rows) ExpectNear(row.amplitude, 1, "amplitude from node 2 to node 1");
}

// A series resonance that shorts the input node to ground exactly at
// omega = 2 (f = 1/pi): 0.5 F to node 2, which has 0.5 F and 0.25 H to
// ground, so that the input cofactor 2 j (0.5 + 0.5) - 4 j / 2 is exactly 0.
const std::initializer_list<std::string_view> SHORTED_AT_ONE_OVER_PI = {"R1 1 0 1k", "C1 1 2 0.5", "C2 2 0 0.5",
                                                                        "L1 2 0 0.25"};
constexpr const char* ONE_OVER_PI = "0.3183098861837907";

// What cannot be computed must not look like a number: the CSV leaves the
// fields empty (and the delays that depend on the point), the listing keeps
// its own sentinels, and standard error says how many points failed and why.
TEST(BatchCsv, PointsThatCannotBeComputedAreNotNumbers) {
    ScratchDirectory scratch;
    const std::string file = scratch.WriteCircuit("SHORT.CKT", SHORTED_AT_ONE_OVER_PI);
    const std::string err = "qz: " + file +
                            ": 1 of 5 points could not be computed (1 with the input node shorted "
                            "to ground)\n";
    const std::vector<std::string> sweep = {file, "--linear", "--start", ONE_OVER_PI, "--stop", "1", "--points", "5"};

    std::vector<std::string> csv = {"--csv"};
    csv.insert(csv.end(), sweep.begin(), sweep.end());
    const BatchResult result = RunBatch(csv);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, err);
    const std::vector<std::string> rows = SplitLines(result.out, '\n');
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1], std::string(ONE_OVER_PI) + ",,,,") << "the point itself";
    const std::vector<std::string> second = SplitLines(rows[2] + ",", ',');
    ASSERT_EQ(second.size(), 5u) << rows[2];
    EXPECT_FALSE(second[1].empty()) << "its neighbour has values";
    EXPECT_TRUE(second[4].empty()) << "but no delay, which would use the failed point: " << rows[2];
    EXPECT_FALSE(SplitLines(rows[3] + ",", ',')[4].empty()) << "the next delay is whole: " << rows[3];

    std::vector<std::string> list = {"--list"};
    list.insert(list.end(), sweep.begin(), sweep.end());
    const BatchResult listed = RunBatch(list);
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.err, err);
    const std::vector<std::string> listRows = SplitLines(listed.out, '\n');
    ASSERT_GE(listRows.size(), 5u);
    // The listing's own sentinels for a vanishing input cofactor: 9.999E10
    // and 999.99 dB.
    EXPECT_NE(listRows[4].find("100.0G      999.99"), std::string::npos) << listRows[4];
}

// A transfer of exactly 0 is a value, not a failure: in the CSV its level is
// -inf and it has no phase, so neither its delay nor its neighbours' is
// formed; the listing keeps its own form, and standard error counts the
// points without a transfer.
TEST(BatchCsv, AnExactZeroTransferIsMinusInfinityWithoutPhase) {
    ScratchDirectory scratch;
    // The series L-C from node 2 to ground resonates at omega = 2 (f = 1/pi),
    // where 1 / (j 2 0.25) + j 2 1 cancels exactly and shorts node 2.
    const std::string notch = scratch.WriteCircuit("NOTCH.CKT", {"R1 1 0 1k", "R2 1 2 1k", "L1 2 3 0.25", "C1 3 0 1"});
    const std::vector<std::string> sweep = {notch,       "--out",  "2", "--linear", "--start",
                                            ONE_OVER_PI, "--stop", "1", "--points", "5"};
    std::vector<std::string> csv = {"--csv"};
    csv.insert(csv.end(), sweep.begin(), sweep.end());
    const BatchResult result = RunBatch(csv);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "qz: " + notch + ": 1 of 5 points have no transfer (amplitude 0, level -inf)\n");
    const std::vector<std::string> rows = SplitLines(result.out, '\n');
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1], std::string(ONE_OVER_PI) + ",0,-inf,,");
    EXPECT_TRUE(rows[2].ends_with(",")) << "no delay over the point without a phase: " << rows[2];
    EXPECT_FALSE(rows[3].ends_with(",")) << rows[3];

    std::vector<std::string> list = {"--list"};
    list.insert(list.end(), sweep.begin(), sweep.end());
    const BatchResult listed = RunBatch(list);
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.err, result.err);
    EXPECT_NE(SplitLines(listed.out, '\n')[4].find("0.000      -999.99        0.00"), std::string::npos) << listed.out;

    // No transfer at all is still an answer.
    const std::string apart = scratch.WriteCircuit("APART.CKT", APART);
    const BatchResult none = RunBatch({"--csv", apart, "--points", "3"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.err, "qz: " + apart + ": 3 of 3 points have no transfer (amplitude 0, level -inf)\n");
    EXPECT_EQ(none.out,
              "frequency_hz,amplitude,level_db,phase_deg,group_delay_s\n1,0,-inf,,\n"
              "31622.776601683792,0,-inf,,\n999999999.9999999,0,-inf,,\n");
}

// A circuit no point of which can be computed fails: exit 1, nothing on
// standard output.
TEST(BatchCsv, NoPointComputedIsAFailure) {
    ScratchDirectory scratch;
    const std::string file = scratch.WriteCircuit("ZERO.CKT", {"R1 1 0 1k", "C1 1 2 1n", "C2 2 0 -1n"});
    const BatchResult result = RunBatch({"--csv", file, "--points", "11"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "qz: " + file +
                              ": 11 of 11 points could not be computed (11 with the input node shorted "
                              "to ground)\n");
}

// --start and --stop take a frequency whole: a number, at most one suffix
// letter or "meg" in any case (mega, as a deck writes it), "Hz" or "hz" if
// anything.
TEST(BatchOptions, FrequenciesAreReadWhole) {
    ScratchDirectory scratch;
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const struct {
        const char* text;
        double value;
    } accepted[] = {
        {"10k", 10E3},     {"10kHz", 10E3},   {"2.5MHz", 2.5E6},   {"100hz", 100}, {"1E3", 1E3},
        {"1.5e3k", 1.5E6}, {".5", 0.5},       {"+20", 20},         {"1m", 1E-3},   {"1THz", 1E12},
        {"1meg", 1E6},     {"2.2MEG", 2.2E6}, {"125megHz", 125E6}, {"3Meg", 3E6},
    };
    for (const auto& c : accepted) {
        const BatchResult result = RunBatch({"--csv", file, "--start", c.text, "--stop", c.text, "--points", "3"});
        EXPECT_EQ(result.exitCode, 0) << c.text << ": " << result.err;
        const std::vector<std::string> rows = SplitLines(result.out, '\n');
        ASSERT_EQ(rows.size(), 4u) << c.text;
        EXPECT_EQ(ReadField(SplitLines(rows[1], ',')[0]), c.value) << c.text;
    }
    const struct {
        const char* text;
        const char* err;
    } refused[] = {
        {"1kjunk", "qz: --start: not a frequency: 1kjunk (\"junk\" after \"1k\" is not understood)\n"},
        {"1megx", "qz: --start: not a frequency: 1megx (\"x\" after \"1meg\" is not understood)\n"},
        {"2.2MEGA", "qz: --start: not a frequency: 2.2MEGA (\"A\" after \"2.2MEG\" is not understood)\n"},
        {"1me", "qz: --start: not a frequency: 1me (\"e\" after \"1m\" is not understood)\n"},
        {"10 kHz", "qz: --start: not a frequency: 10 kHz (\" k\" after \"10\" is not understood)\n"},
        {"1HZ", "qz: --start: not a frequency: 1HZ (\"HZ\" after \"1\" is not understood)\n"},
        {"1x", "qz: --start: not a frequency: 1x (\"x\" after \"1\" is not understood)\n"},
        {"kHz", "qz: --start: not a frequency: kHz\n"},
        {"", "qz: --start: not a frequency: \n"},
        {"1E", "qz: --start: not a frequency: 1E (\"E\" after \"1\" is not understood)\n"},
    };
    for (const auto& c : refused) {
        const BatchResult result = RunBatch({"--csv", file, "--start", c.text});
        EXPECT_EQ(result.exitCode, 2) << c.text;
        EXPECT_EQ(result.out, "") << c.text;
        EXPECT_EQ(result.err, c.err) << c.text;
    }
}

}  // namespace
