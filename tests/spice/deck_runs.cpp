/*
 * Runs qz and ngspice on the same decks and reports where their results differ. Output of either
 * program becomes a list of Row, and the comparisons return text, where an empty string means
 * agreement. DeckFault sets qz against ngspice, while RoundTripFault sets qz against itself: the
 * deck directly, and the circuit file converted from it. Both comparison rules share the walk over
 * the rows in ComparePoints and differ in how they judge a point.
 */
#include "spice/deck_runs.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "spice/comparison.h"
#include "spice/ngspice_run.h"

namespace {

constexpr double CLOSE_FREQUENCY_TOLERANCE = 1E-12;
constexpr double CLOSE_AGREEMENT = 1E-9;
constexpr double SCALED_AGREEMENT = 1E-13;  // a circuit file's CSV times the factor, against the deck's

std::complex<double> Phasor(const Row& row) { return std::polar(row.amplitude, row.phase / RADIANS_TO_DEGREES); }

double Largest(const std::vector<Row>& rows) {
    double largest = 0;
    for (const Row& row : rows) largest = std::max(largest, row.amplitude);
    return largest;
}

}  // namespace

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

Scratch::Scratch() {
    // mkdtemp replaces the six X in place, so it needs a writable buffer. When it fails path_
    // stays empty, and the destructor then removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "qz-deck-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

Scratch::~Scratch() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path Scratch::Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
    return path_ / name;
}

CommandResult RunQz(const std::filesystem::path& directory, const std::string& arguments) {
    CommandResult result;
    const std::filesystem::path out = directory / "qz.out", err = directory / "qz.err";
    // The paths stand in single quotes, so they may hold spaces but no single quote, while
    // arguments is left bare for the shell to split. Input from /dev/null gives qz an immediate
    // end of file.
    const std::string command = "cd '" + directory.string() + "' && '" + (BinaryDirectory() / "qz").string() + "' " +
                                arguments + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. -1 marks a shell that did not exit
    // normally, so it can't be mistaken for success.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadWhole(out);
    result.err = ReadWhole(err);
    return result;
}

bool ParseCsv(const std::string& csv, std::vector<Row>& rows, std::string& message) {
    std::istringstream in(csv);
    std::string line;
    if (!std::getline(in, line) || line.rfind("frequency_hz,", 0) != 0) {
        message = "no CSV header in:\n" + csv.substr(0, 500);
        return false;
    }
    rows.clear();
    while (std::getline(in, line)) {
        Row row;
        double level = 0;
        // Amplitude is column two and phase column four. The third is read into level only to get
        // past it, and whatever follows the fourth is ignored.
        if (std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &row.frequency, &row.amplitude, &level, &row.phase) != 4) {
            message = "unreadable CSV row: " + line;
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

namespace {

// The rows side by side: the frequencies within frequencyTolerance, then
// each point ngspice does not find negligible judged by fault (empty when
// it agrees).
template <typename Judge>
std::string ComparePoints(const std::vector<Row>& ours, const std::vector<Row>& theirs, double frequencyTolerance,
                          Judge fault) {
    if (ours.size() != theirs.size()) {
        return "qz has " + std::to_string(ours.size()) + " rows, ngspice " + std::to_string(theirs.size());
    }
    const double largest = Largest(theirs);
    std::string faults;
    int compared = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const Row& a = ours[i];
        const Row& b = theirs[i];
        // Rows are paired by index, so one frequency out of step makes the rest of the pairing
        // meaningless: this returns at once and drops the faults gathered so far.
        if (std::abs(a.frequency - b.frequency) > frequencyTolerance * b.frequency) {
            return "row " + std::to_string(i + 1) + ": qz at " + Describe(a.frequency) + " Hz, ngspice at " +
                   Describe(b.frequency) + " Hz";
        }
        // The negated test also skips a NaN amplitude from ngspice, and every point when largest
        // is 0. With a largest of 2, points at 2E-9 or below are skipped, so the judges never
        // divide by zero.
        if (!(b.amplitude > NEGLIGIBLE_AMPLITUDE * largest)) continue;
        ++compared;
        const std::string why = fault(a, b);
        if (why.empty()) continue;
        faults += "\n  at " + Describe(a.frequency) + " Hz: qz " + Describe(a.amplitude) + " " + Describe(a.phase) +
                  " deg, ngspice " + Describe(b.amplitude) + " " + Describe(b.phase) + " deg" + why;
    }
    // Without this, a sweep whose points were all skipped, or two empty lists, would return the
    // empty string that means agreement.
    if (compared == 0) faults += "\n  no point compared";
    return faults;
}

}  // namespace

std::string CompareRows(const std::vector<Row>& ours, const std::vector<Row>& theirs, double frequencyTolerance) {
    return ComparePoints(ours, theirs, frequencyTolerance, [](const Row& a, const Row& b) {
        const double amplitudeError = std::abs(a.amplitude - b.amplitude) / b.amplitude;
        const double phaseError = std::abs(WrappedDifference(a.phase, b.phase));
        // ComparePoints takes any non-empty text as a fault, so a single space marks one without
        // adding a reason.
        return amplitudeError > AMPLITUDE_TOLERANCE || phaseError > PHASE_TOLERANCE ? std::string(" ") : std::string();
    });
}

std::string CompareClosely(const std::vector<Row>& ours, const std::vector<Row>& theirs, double relative) {
    return ComparePoints(ours, theirs, CLOSE_FREQUENCY_TOLERANCE, [relative](const Row& a, const Row& b) {
        // One distance covers amplitude and phase: 1 at 90 degrees against 1 at 0 gives about
        // 1.414. Phases a full turn apart give the same phasor, so no wrapping is needed.
        const double error = std::abs(Phasor(a) - Phasor(b)) / b.amplitude;
        return error <= relative ? std::string() : " (" + Describe(error) + ")";
    });
}

std::string DeckFault(const Scratch& scratch, const DeckCase& c, Agreement agreement) {
    scratch.Write("deck.cir", c.deck + ".end\n");
    const CommandResult qz = RunQz(scratch.Path(), "--csv --spice deck.cir");
    if (qz.status != 0) return "qz --csv --spice failed: " + qz.err;
    std::vector<Row> ours, theirs;
    std::string message;
    if (!ParseCsv(qz.out, ours, message) || !NgspiceVoltage(c.deck, c.output, theirs, message)) return message;
    return agreement == Agreement::Close ? CompareClosely(ours, theirs, CLOSE_AGREEMENT) : CompareRows(ours, theirs);
}

bool NgspiceVoltage(const std::string& deck, const std::string& output, std::vector<Row>& rows, std::string& message) {
    // Finds .ac in either case at the start of a line, after optional blanks. The blank required
    // behind it keeps a longer word such as .acct from matching.
    const bool hasAc = std::regex_search(deck, std::regex(R"((^|\n)[ \t]*\.[aA][cC][ \t])"));
    // wrdata writes the node twice: the runner reads a pair of vectors.
    const std::string run = deck +
                            ".control\n"
                            "set numdgt=17\n"
                            "set wr_singlescale\n" +
                            std::string(hasAc ? "run\n" : "") + "wrdata " + NGSPICE_DATA_FILE + " v(" + output +
                            ") v(" + output +
                            ")\n"
                            "quit 0\n"
                            ".endc\n"
                            ".end\n";
    std::vector<SpicePoint> points;
    std::string printed;
    if (!RunNgspiceDeck(run, points, printed, message)) return false;
    rows.clear();
    for (const SpicePoint& point : points) {
        rows.push_back({point.frequency, std::abs(point.output), std::arg(point.output) * RADIANS_TO_DEGREES});
    }
    return true;
}

std::vector<Row> PrintedRows(const std::string& printed) {
    std::vector<Row> rows;
    std::istringstream in(printed);
    std::string line;
    while (std::getline(in, line)) {
        Row row;
        int index = 0;
        // Lines that don't begin with an index and three numbers, such as headings, drop out here.
        if (std::sscanf(line.c_str(), "%d %lf %lf %lf", &index, &row.frequency, &row.amplitude, &row.phase) == 4) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::string SweepOptions(const std::string& circuit) {
    std::istringstream in(circuit);
    std::string line, options;
    bool inSweep = false;
    while (std::getline(in, line)) {
        // getline strips only the LF, so the CR of the circuit file's line ends would otherwise
        // get into the options.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("' sweep:", 0) == 0) {
            inSweep = true;
            // substr(8) starts just after the colon and keeps the blank there, and continuation
            // lines keep their last blank in the same way. The pieces stay apart, and
            // RoundTripFault can append the result directly to the file name.
            options += line.substr(8);
        } else if (inSweep && line.rfind("'       ", 0) == 0) {
            options += line.substr(7);
        } else {
            inSweep = false;
        }
    }
    return options;
}

void SourceFactor(const std::string& circuit, double& magnitude, double& phase) {
    // Set first, so that a file without the comment leaves the neutral factor, for which
    // RoundTripFault compares byte for byte.
    magnitude = 1;
    phase = 0;
    std::smatch match;
    const std::regex source(
        R"(\n' source [^\r\n]*: the deck's voltages are the transfer times (\S+)( at (\S+) degrees)?)");
    if (!std::regex_search(circuit, match, source)) return;
    magnitude = std::stod(match[1].str());
    phase = match[3].matched ? std::stod(match[3].str()) : 0;
    if (magnitude < 0) {
        magnitude = -magnitude;
        phase = 180;
    }
}

std::vector<Row> ScaledRows(const std::vector<Row>& rows, double magnitude, double phase) {
    std::vector<Row> scaled = rows;
    for (Row& row : scaled) {
        row.amplitude *= magnitude;
        // Takes off the nearest whole number of turns: 170 + 30 = 200 degrees is 0.56 turns, which
        // rounds to 1, and the phase becomes -160.
        row.phase = row.phase + phase - 360 * std::round((row.phase + phase) / 360);
    }
    return scaled;
}

namespace {

// The circuit file as a circuit file holds it: CR LF, at most 100 lines of 79.
std::string CircuitFileFault(const std::string& circuit) {
    std::istringstream lines(circuit);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        if (line.empty() || line.back() != '\r') return "a circuit file ends its lines with CR LF";
        // The CR still counts in size(), hence 80 for 79 characters.
        if (line.size() > 80) return "a line of more than 79 characters: " + line;
    }
    return count > 100 ? "more than 100 lines" : "";
}

}  // namespace

std::string RoundTripFault(const Scratch& scratch, const std::string& deck) {
    scratch.Write("deck.cir", deck);
    const CommandResult converted = RunQz(scratch.Path(), "--from-spice deck.cir");
    if (converted.status != 0) return "--from-spice: " + converted.err;
    const std::string fault = CircuitFileFault(converted.out);
    if (!fault.empty()) return fault + "\n" + converted.out;
    scratch.Write("DECK.CKT", converted.out);
    // The sweep reaches the circuit file only as a comment, so its options go on the command line
    // to make both runs cover the same frequencies.
    const std::string options = SweepOptions(converted.out);
    if (options.empty()) return "no sweep comment in\n" + converted.out;
    const CommandResult fromFile = RunQz(scratch.Path(), "--csv DECK.CKT" + options);
    const CommandResult fromDeck = RunQz(scratch.Path(), "--csv --spice deck.cir");
    if (fromFile.status != 0) return "--csv DECK.CKT" + options + ": " + fromFile.err;
    if (fromDeck.status != 0) return "--csv --spice: " + fromDeck.err;
    double magnitude = 1, phase = 0;
    SourceFactor(converted.out, magnitude, phase);
    // With the neutral factor both runs must print the same text. Any other factor is multiplied
    // in after the printed numbers are read back, which brings rounding, so the rows are then
    // compared as numbers.
    if (magnitude == 1 && phase == 0) {
        return fromFile.out == fromDeck.out ? "" : "the CSVs differ; options:" + options + "\n" + converted.out;
    }
    std::vector<Row> file, direct;
    std::string message;
    if (!ParseCsv(fromFile.out, file, message) || !ParseCsv(fromDeck.out, direct, message)) return message;
    const std::string faults = CompareClosely(ScaledRows(file, magnitude, phase), direct, SCALED_AGREEMENT);
    return faults.empty() ? "" : "scaled by the source comment:" + faults + "\n" + converted.out;
}
