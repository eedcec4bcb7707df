// The port view in batch, run in-process: the --zin columns of --csv (after
// the existing ones, which keep every byte) against closed forms, an open
// input, --z0; the match band of --band --zin; the Touchstone file of
// --touchstone against the chain matrix of its circuit, read back by
// Debian's scikit-rf; and the refusals.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "shell/run_batch.h"
#include "shell/run_fixtures.h"

namespace {

using Complex = std::complex<long double>;
constexpr long double PI = std::numbers::pi_v<long double>;
constexpr std::string_view CSV_HEADER = "frequency_hz,amplitude,level_db,phase_deg,group_delay_s";
constexpr std::string_view PORT_HEADER = ",zin_real_ohm,zin_imag_ohm,return_loss_db,s11_deg,vswr";

// 100 ohm matched to 50 ohm at 100 MHz by a shorted stub and a line, both
// 0.45612 m: tan(beta d) = sqrt(2) and cot(beta l) = 1 / sqrt(2).
const std::initializer_list<std::string_view> STUB_MATCH = {"S1 1 0 0.45612", "S1 0 0 50", "T1 1 0 0.45612",
                                                            "T1 2 0 50", "RL 2 0 100"};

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
    for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back(Split(lines[i] + ",", ','));
    return rows;
}

long double Number(const std::string& field) {
    double value = 0;
    const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    EXPECT_TRUE(error == std::errc() && stop == field.data() + field.size()) << "field '" << field << "'";
    return value;
}

// The angular frequency the engine forms for f.
long double Omega(long double f) { return static_cast<double>(2 * PI * f); }

// R + 1 / (j w C) of the RC low-pass.
Complex RcImpedance(long double f) {
    return Complex(RC_R, 0) + 1.0L / (Complex(0, 1) * Omega(f) * static_cast<long double>(RC_C));
}

void ExpectNear(long double actual, long double expected, long double tolerance, const std::string& what) {
    EXPECT_NEAR(actual, expected, tolerance * std::max(std::fabs(expected), 1.0L)) << what;
}

class PortsBatch : public testing::Test {
protected:
    ScratchDirectory scratch;
};

// The CSV gains five columns, and the five it had keep every byte.
TEST_F(PortsBatch, ZinColumnsFollowTheExistingOnes) {
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const BatchResult plain = RunBatch({"--csv", file, "--points", "31", "--start", "10", "--stop", "100k"});
    const BatchResult zin = RunBatch({"--csv", file, "--points", "31", "--start", "10", "--stop", "100k", "--zin"});
    ASSERT_EQ(zin.exitCode, 0) << zin.err;
    EXPECT_EQ(zin.err, "");
    const std::vector<std::string> plainLines = Split(plain.out, '\n');
    const std::vector<std::string> zinLines = Split(zin.out, '\n');
    ASSERT_EQ(zinLines.size(), plainLines.size());
    EXPECT_EQ(zinLines[0], std::string(CSV_HEADER) + std::string(PORT_HEADER));
    for (std::size_t i = 1; i < zinLines.size(); ++i) {
        ASSERT_TRUE(zinLines[i].starts_with(plainLines[i] + ",")) << zinLines[i];
        const std::vector<std::string> fields = Split(zinLines[i] + ",", ',');
        ASSERT_EQ(fields.size(), 10U) << zinLines[i];
        const long double f = Number(fields[0]);
        const Complex z = RcImpedance(f);
        const Complex gamma = (z - 50.0L) / (z + 50.0L);
        const std::string at = fields[0] + " Hz";
        ExpectNear(Number(fields[5]), z.real(), 1E-13L, at + " real");
        ExpectNear(Number(fields[6]), z.imag(), 1E-13L, at + " imaginary");
        ExpectNear(Number(fields[7]), -20 * std::log10(std::abs(gamma)), 1E-12L, at + " return loss");
        ExpectNear(Number(fields[8]), std::arg(gamma) * 180 / PI, 1E-12L, at + " angle");
        ExpectNear(Number(fields[9]), (1 + std::abs(gamma)) / (1 - std::abs(gamma)), 1E-11L, at + " VSWR");
    }
}

// With --ref the reference's columns keep their place, the input's follow;
// --at and --z0 give the same columns at their frequencies and reference.
TEST_F(PortsBatch, ZinWithReferenceAtAndZ0) {
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const std::string other = scratch.WriteCircuit("DIV.CKT", DIVIDER);
    const BatchResult compared = RunBatch({"--csv", file, "--ref", other, "--zin", "--points", "5"});
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    EXPECT_TRUE(compared.out.starts_with(std::string(CSV_HEADER) +
                                         ",ref_amplitude,ref_level_db,ref_phase_deg,ref_group_delay_s" +
                                         std::string(PORT_HEADER) + "\n"))
        << compared.out;
    for (const auto& row : Rows(compared.out)) {
        ASSERT_EQ(row.size(), 14U);
        ExpectNear(Number(row[9]), RcImpedance(Number(row[0])).real(), 1E-13L, row[0] + " Hz");
    }
    const BatchResult at = RunBatch({"--csv", file, "--at", "1k,1M", "--zin", "--z0", "75"});
    ASSERT_EQ(at.exitCode, 0) << at.err;
    const auto rows = Rows(at.out);
    ASSERT_EQ(rows.size(), 2U);
    for (const auto& row : rows) {
        const Complex z = RcImpedance(Number(row[0]));
        ExpectNear(Number(row[6]), z.imag(), 1E-13L, row[0] + " Hz");
        ExpectNear(Number(row[7]), -20 * std::log10(std::abs((z - 75.0L) / (z + 75.0L))), 1E-12L, row[0] + " Hz");
    }
}

// A node that only controls a source draws no current: its impedance is
// infinite, it reflects all at 0 degrees, its standing-wave ratio is
// infinite, and the transfer is still there.
TEST_F(PortsBatch, OpenInputReadsInfinite) {
    const std::string file = scratch.WriteCircuit("OPEN.CKT", {"I1 1 0 10m", "RO 2 0 1k"});
    const BatchResult result = RunBatch({"--csv", file, "--zin", "--at", "1k"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, std::string(CSV_HEADER) + std::string(PORT_HEADER) + "\n1000,10,20,0,0,inf,,0,0,inf\n");
}

// The single-stub match: its band of at least 10 dB of return loss lies
// about its design frequency, its edges where the return loss is 10 dB as
// the --zin columns read it there; a return loss it never reaches is said.
TEST_F(PortsBatch, MatchBandOfTheStub) {
    const std::string file = scratch.WriteCircuit("MATCH.CKT", STUB_MATCH);
    const BatchResult band =
        RunBatch({"--band", file, "--zin", "--return-loss", "10", "--start", "50M", "--stop", "150M", "--linear"});
    ASSERT_EQ(band.exitCode, 0) << band.err;
    EXPECT_EQ(band.err, "");
    ASSERT_TRUE(band.out.starts_with("best_hz,best_return_loss_db,lower_hz,upper_hz,bandwidth_hz,centre_hz,q\n"))
        << band.out;
    const auto rows = Rows(band.out);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_NEAR(Number(rows[0][0]) / 100E6, 1, 1E-4) << band.out;
    EXPECT_GT(Number(rows[0][1]), 60) << band.out;
    const std::string lower = rows[0][2], upper = rows[0][3];
    ASSERT_FALSE(lower.empty());
    ASSERT_FALSE(upper.empty());
    EXPECT_LT(Number(lower), 100E6);
    EXPECT_GT(Number(upper), 100E6);
    const BatchResult edges = RunBatch({"--csv", file, "--zin", "--at", lower + "," + upper});
    for (const auto& row : Rows(edges.out)) EXPECT_NEAR(Number(row[7]), 10, 1E-6) << row[0];

    const BatchResult never =
        RunBatch({"--band", file, "--zin", "--return-loss", "200", "--start", "1M", "--stop", "10M"});
    ASSERT_EQ(never.exitCode, 0) << never.err;
    EXPECT_EQ(never.err, "qz: " + file + ": the return loss never reaches 200 dB\n");
    EXPECT_TRUE(Rows(never.out)[0][2].empty());
    EXPECT_TRUE(Rows(never.out)[0][3].empty());
}

// The numbers of a Touchstone row, the frequency first.
std::vector<long double> TouchstoneRow(const std::string& line) {
    std::vector<long double> values;
    std::istringstream in(line);
    for (std::string field; in >> field;) {
        // Twelve significant digits at most.
        std::string digits;
        for (const char c : field.substr(0, field.find_first_of("eE"))) {
            if (c >= '0' && c <= '9') digits.push_back(c);
        }
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        EXPECT_LE(digits.size(), 12U) << field;
        values.push_back(Number(field));
    }
    return values;
}

// The RC's S-parameters from its chain matrix: A = 1 + j w R C, B = R,
// C = j w C, D = 1.
struct ExpectedS {
    Complex s11, s21, s12, s22;
};
ExpectedS RcScattering(long double f, long double z0) {
    const Complex j(0, 1);
    const Complex a = 1.0L + j * Omega(f) * static_cast<long double>(RC_R) * static_cast<long double>(RC_C);
    const Complex b = RC_R, c = j * Omega(f) * static_cast<long double>(RC_C), d = 1;
    const Complex sum = a + b / z0 + c * z0 + d;
    return {(a + b / z0 - c * z0 - d) / sum, 2.0L / sum, 2.0L * (a * d - b * c) / sum,
            (-a + b / z0 - c * z0 + d) / sum};
}

TEST_F(PortsBatch, TouchstoneOfTheTwoPort) {
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    // A falling sweep is written rising, as Touchstone wants it.
    const BatchResult result = RunBatch({"--touchstone", file, "--start", "1M", "--stop", "10", "--points", "11"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = Split(result.out, '\n');
    ASSERT_EQ(lines.size(), 13U) << result.out;
    EXPECT_EQ(lines[0], "# HZ S RI R 50");
    EXPECT_EQ(lines[1], "! qz circuit " + file);
    long double previous = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<long double> row = TouchstoneRow(lines[i]);
        ASSERT_EQ(row.size(), 9U) << lines[i];
        EXPECT_GT(row[0], previous);
        previous = row[0];
        const ExpectedS s = RcScattering(row[0], 50);
        const std::string at = lines[i];
        const Complex values[] = {s.s11, s.s21, s.s12, s.s22};
        for (std::size_t k = 0; k < 4; ++k) {
            ExpectNear(row[1 + 2 * k], values[k].real(), 1E-11L, at);
            ExpectNear(row[2 + 2 * k], values[k].imag(), 1E-11L, at);
        }
    }
}

// --ports 1: the circuit as written, S11 the reflection of its input
// impedance against --z0.
TEST_F(PortsBatch, TouchstoneOfTheOnePort) {
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const BatchResult result = RunBatch({"--touchstone", file, "--ports", "1", "--z0", "75", "--points", "7"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = Split(result.out, '\n');
    ASSERT_EQ(lines.size(), 9U) << result.out;
    EXPECT_EQ(lines[0], "# HZ S RI R 75");
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<long double> row = TouchstoneRow(lines[i]);
        ASSERT_EQ(row.size(), 3U) << lines[i];
        const Complex z = RcImpedance(row[0]);
        const Complex gamma = (z - 75.0L) / (z + 75.0L);
        ExpectNear(row[1], gamma.real(), 1E-11L, lines[i]);
        ExpectNear(row[2], gamma.imag(), 1E-11L, lines[i]);
    }
}

// What /usr/bin/python3 prints of the file: scikit-rf's network of it, its
// frequencies and S-parameters in 17 digits, one number a line, after a
// line "values" (scikit-rf may say first that it plots nothing).
std::string ReadWithScikitRf(const std::string& path) {
    const std::string script =
        "import skrf\n"
        "n = skrf.Network('" +
        path +
        "')\n"
        "print('values')\n"
        "print(n.z0[0][0].real)\n"
        "for k in range(len(n.f)):\n"
        "    print(repr(float(n.f[k])))\n"
        "    for v in n.s[k].flatten():\n"
        "        print(repr(float(v.real)))\n"
        "        print(repr(float(v.imag)))\n";
    const std::string command = "/usr/bin/python3 -c \"$(cat <<'EOF'\n" + script + "EOF\n)\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    for (std::size_t got = 0; pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    if (pipe != nullptr) pclose(pipe);
    const std::size_t values = output.find("values\n");
    return values == std::string::npos ? output : output.substr(values + 7);
}

// scikit-rf loads both files and gives back the numbers they hold, S21 and
// S12 in Touchstone's order: its matrix of row 2, column 1 is S21, which
// the stage of the two-port, whose S12 is far from its S21, tells apart.
TEST_F(PortsBatch, ScikitRfReadsBothFilesBack) {
    const std::string match = scratch.WriteCircuit("MATCH.CKT", STUB_MATCH);
    const std::string stage =
        scratch.WriteCircuit("STAGE.CKT", {"R1 1 0 100", "I1 1 0 20m", "RO 2 0 1k", "RF 1 2 5k", "CF 1 2 2p"});
    const struct {
        const char* ports;
        std::string file;
    } cases[] = {{"1", match}, {"2", stage}};
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string("--ports ") + row.ports);
        const BatchResult result = RunBatch(
            {"--touchstone", row.file, "--ports", row.ports, "--start", "50M", "--stop", "150M", "--points", "11"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string name = std::string("circuit.s") + row.ports + "p";
        scratch.Write(name, result.out);
        const std::string read = ReadWithScikitRf(scratch.Path(name).string());
        const std::vector<std::string> numbers = Split(read, '\n');
        const std::vector<std::string> lines = Split(result.out, '\n');
        const std::size_t perRow = std::string(row.ports) == "1" ? 3 : 9;
        ASSERT_EQ(numbers.size(), 1 + (lines.size() - 2) * perRow) << read;
        EXPECT_EQ(Number(numbers[0]), 50);
        for (std::size_t i = 2; i < lines.size(); ++i) {
            const std::vector<long double> written = TouchstoneRow(lines[i]);
            std::vector<long double> back;
            for (std::size_t k = 0; k < perRow; ++k) back.push_back(Number(numbers[1 + (i - 2) * perRow + k]));
            if (perRow == 9) {
                // scikit-rf's matrix row by row: S11, S12, S21, S22.
                EXPECT_GT(std::fabs(written[3] - written[5]), 0.1L) << "S21 and S12 of the stage differ";
                std::swap(back[3], back[5]);
                std::swap(back[4], back[6]);
            }
            for (std::size_t k = 0; k < perRow; ++k) {
                EXPECT_NEAR(back[k], written[k], 1E-15L * std::max(std::fabs(written[k]), 1.0L)) << lines[i];
            }
        }
    }
}

TEST_F(PortsBatch, Refusals) {
    const std::string file = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const std::string one = scratch.WriteCircuit("ONE.CKT", {"R1 1 2 1k", "R2 2 0 1k"});
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
    } cases[] = {
        {"--z0 without --zin",
         {"--csv", file, "--z0", "75"},
         2,
         "qz: --z0 is the reference of --zin: give --zin too\n"},
        {"--z0 of a plot without the chart",
         {"--plot", file, "--png", "x.png", "--z0", "75"},
         2,
         "qz: --z0 is the Smith chart's: give --smith too\n"},
        {"--z0 of no resistance",
         {"--csv", file, "--zin", "--z0", "0"},
         2,
         "qz: --z0 must be a resistance above 0 ohm (50, 75, 1k), not 0\n"},
        {"--z0 with a unit",
         {"--csv", file, "--zin", "--z0", "50ohm"},
         2,
         "qz: --z0 must be a resistance above 0 ohm (50, 75, 1k), not 50ohm\n"},
        {"--return-loss without --zin",
         {"--band", file, "--return-loss", "10"},
         2,
         "qz: --return-loss is the match band's: give --zin too\n"},
        {"--band-db with --zin",
         {"--band", file, "--zin", "--band-db", "6"},
         2,
         "qz: --band-db is the depth of the transfer's band; with --zin give --return-loss\n"},
        {"--zin of the listing", {"--list", file, "--zin"}, 2, "qz: --zin is an option of --csv and --band\n"},
        {"--ports of the CSV", {"--csv", file, "--ports", "1"}, 2, "qz: --ports is an option of --touchstone\n"},
        {"three ports",
         {"--touchstone", file, "--ports", "3"},
         2,
         "qz: --ports must be 1 (the input alone) or 2, not 3\n"},
        {"--smith of the CSV", {"--csv", file, "--smith"}, 2, "qz: --smith is an option of --plot\n"},
        {"two ports on one node",
         {"--touchstone", one, "--out", "1"},
         2,
         "qz: --touchstone: the input and the output are node 1; two ports need two nodes (--ports 1 gives the "
         "input alone)\n"},
        {"a sweep of one frequency",
         {"--touchstone", file, "--start", "1k", "--stop", "1k"},
         2,
         "qz: --touchstone needs a sweep that spans frequencies: --start and --stop are equal\n"},
        {"--touchstone without a file", {"--touchstone"}, 2, "qz: --touchstone needs a circuit file\n"},
    };
    for (const auto& row : cases) {
        const BatchResult result = RunBatch(row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << row.label;
        EXPECT_EQ(result.err, row.err) << row.label;
        EXPECT_EQ(result.out, "") << row.label;
    }
}

}  // namespace
