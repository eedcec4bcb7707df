// Each run gets its own directory from mkdtemp, so that the test cases can
// run in parallel; the directory is removed afterwards unless the run failed,
// in which case its path is part of the message for a look at the deck and
// the log.
#include "spice/ngspice_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* DECK_FILE = "circuit.cir";
constexpr const char* LOG_FILE = "ngspice.log";

bool MakeRunDirectory(std::filesystem::path& directory) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qz-spice-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    directory = pattern;
    return true;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// wrdata with wr_singlescale writes one row per frequency: the frequency,
// then real and imaginary part of each vector.
bool ReadDataRows(const std::filesystem::path& path, std::size_t vectors, std::vector<double>& frequencies,
                  std::vector<std::vector<std::complex<double>>>& rows) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    frequencies.clear();
    rows.clear();
    std::string row;
    while (std::getline(in, row)) {
        std::istringstream fields(row);
        double f = 0;
        if (!(fields >> f)) {
            continue;  // a blank line
        }
        std::vector<std::complex<double>> values;
        for (std::size_t k = 0; k < vectors; ++k) {
            double re = 0, im = 0;
            if (!(fields >> re >> im)) return false;
            values.emplace_back(re, im);
        }
        frequencies.push_back(f);
        rows.push_back(values);
    }
    return !rows.empty();
}

bool ReadDataFile(const std::filesystem::path& path, std::vector<SpicePoint>& points) {
    std::vector<double> frequencies;
    std::vector<std::vector<std::complex<double>>> rows;
    if (!ReadDataRows(path, 2, frequencies, rows)) return false;
    points.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) points.push_back({frequencies[i], rows[i][0], rows[i][1]});
    return true;
}

// Runs the deck in a fresh directory and hands the directory to `read`
// before it is removed; false with ngspice's log when either fails.
template <typename Read>
bool RunInDirectory(const std::string& deckText, Read readData, std::string& printed, std::string& message) {
    std::filesystem::path directory;
    if (!MakeRunDirectory(directory)) {
        message = "cannot make a temporary directory";
        return false;
    }
    {
        std::ofstream out(directory / DECK_FILE);
        out << deckText;
    }
    // ngspice does not finish some sweeps (a decade sweep of one point), so
    // a run has a deadline.
    const std::string command = "cd '" + directory.string() + "' && timeout 120 ngspice -b -o " + LOG_FILE + " " +
                                DECK_FILE + " >ngspice.out 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    const bool read = status == 0 && readData(directory);
    printed = ReadWholeFile(directory / LOG_FILE);
    if (!read) {
        message = "ngspice run in " + directory.string() + " failed (status " + std::to_string(status) + "); log:\n" +
                  printed;
        return false;
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return true;
}

}  // namespace

bool NgspiceAvailable() { return std::system("command -v ngspice >/dev/null 2>&1") == 0; }

bool RunNgspiceDeck(const std::string& deckText, std::vector<SpicePoint>& points, std::string& printed,
                    std::string& message) {
    points.clear();
    const bool wantsData = deckText.find(std::string("wrdata ") + NGSPICE_DATA_FILE) != std::string::npos;
    return RunInDirectory(
        deckText,
        [&](const std::filesystem::path& directory) {
            return !wantsData || ReadDataFile(directory / NGSPICE_DATA_FILE, points);
        },
        printed, message);
}

bool RunNgspice(const std::vector<std::string>& lines, int inputNode, int outputNode, const SpiceSweep& sweep,
                std::vector<SpicePoint>& points, std::string& message) {
    SpiceDeck deck;
    if (!ConvertCircuitToSpice(lines, inputNode, outputNode, sweep, NGSPICE_DATA_FILE, deck, message)) {
        message = "converter: " + message;
        return false;
    }
    std::string printed;
    if (!RunNgspiceDeck(deck.text, points, printed, message)) return false;
    if (static_cast<int>(points.size()) != SweepPointCount(sweep)) {
        message = "ngspice gave " + std::to_string(points.size()) + " points of " +
                  std::to_string(SweepPointCount(sweep)) + "; log:\n" + printed;
        return false;
    }
    return true;
}

bool RunNgspiceScattering(const std::vector<std::string>& lines, int inputNode, int outputNode, const SpiceSweep& sweep,
                          double z0, std::vector<SpiceScatteringPoint>& points, std::string& message) {
    SpiceDeck deck;
    if (!ConvertCircuitToScattering(lines, inputNode, outputNode, sweep, z0, NGSPICE_SCATTERING_FILE, deck, message)) {
        message = "converter: " + message;
        return false;
    }
    std::vector<double> frequencies;
    std::vector<std::vector<std::complex<double>>> rows;
    std::string printed;
    const bool ran = RunInDirectory(
        deck.text,
        [&](const std::filesystem::path& directory) {
            return ReadDataRows(directory / NGSPICE_SCATTERING_FILE, 4, frequencies, rows);
        },
        printed, message);
    if (!ran) return false;
    points.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        points.push_back({frequencies[i], rows[i][0], rows[i][1], rows[i][2], rows[i][3]});
    }
    if (static_cast<int>(points.size()) != SweepPointCount(sweep)) {
        message = "ngspice gave " + std::to_string(points.size()) + " points of " +
                  std::to_string(SweepPointCount(sweep)) + "; log:\n" + printed;
        return false;
    }
    return true;
}
