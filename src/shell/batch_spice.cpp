#include "shell/batch_spice.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <algorithm>
#include <cctype>

#include "output/listing.h"
#include "platform/host/host_files.h"
#include "shell/program.h"

namespace {

constexpr std::size_t READ_BLOCK = 65536;

// The whole deck, but never more than one byte beyond what the reader takes:
// a larger file is refused by the reader without being read to its end.
// The deck is opened as a circuit file named on the command line is: "-"
// is standard input, and a FIFO or /dev/stdin is read as its writer writes.
bool ReadDeckText(const std::string& path, std::string& text, std::string& reason) {
    text.clear();
    HostFile file;
    if (HostOpenStream(file, path) != 0) {
        reason = HostStreamFailure(path);
        if (reason.empty()) reason = "cannot be opened";
        return false;
    }
    std::string block(READ_BLOCK, '\0');
    const std::size_t limit = static_cast<std::size_t>(SPICE_MAX_DECK_BYTES) + 1;
    std::size_t count = 0;
    int16_t code = 0;
    while (text.size() < limit && (code = HostRead(file, block.data(), block.size(), count)) == 0 && count > 0) {
        text.append(block.data(), count);
    }
    HostClose(file);
    if (code != 0) {
        reason = path == "-" ? "cannot read standard input" : "cannot be read";
        return false;
    }
    return true;
}

// DECK:LINE:COLUMN: text, or DECK: text for what belongs to no line.
void PrintMessage(const std::string& name, const SpiceMessage& message) {
    const std::string text(TextView(message.text));
    if (message.line == 0) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
    } else {
        std::fprintf(stderr, "%s:%d:%d: %s\n", name.c_str(), message.line, message.column, text.c_str());
    }
}

// The phase kept within the engine's bounds, as it keeps its own.
constexpr long double PHASE_LIMIT = 180.005L;

void ScalePoint(ResponsePoint& point, double magnitude, double phase) {
    if (point.outcome != PointOutcome::Computed) return;
    const double amplitude = point.amplitude * magnitude;
    if (amplitude == 0 || !std::isfinite(amplitude)) {
        // Beyond a double either way, as the engine reports its own.
        const bool above = amplitude != 0;
        point.outcome = above ? PointOutcome::AboveRange : PointOutcome::BelowRange;
        point.amplitude = above ? AMPLITUDE_INFINITE : 0.0;
        point.level = above ? LEVEL_INFINITE : LEVEL_ZERO;
        point.phase = 0;
        return;
    }
    point.amplitude = amplitude;
    point.level = static_cast<double>(20.0L * std::log(static_cast<long double>(amplitude)) / std::log(10.0L));
    long double shifted = static_cast<long double>(point.phase) + phase;
    if (shifted >= PHASE_LIMIT) shifted -= 360.0L;
    if (shifted <= -PHASE_LIMIT) shifted += 360.0L;
    point.phase = static_cast<double>(shifted);
}

bool Scaled(const SpiceCircuit& circuit, double& magnitude, double& phase) {
    SpiceSourceScale(circuit, magnitude, phase);
    return magnitude != 1 || phase != 0;
}

bool IsSpiceDotCard(std::string_view field) {
    for (const std::string_view card :
         {".ac",     ".end",   ".print",   ".plot",   ".tran",  ".op",      ".dc",   ".subckt",
          ".ends",   ".param", ".include", ".lib",    ".model", ".control", ".endc", ".options",
          ".option", ".title", ".func",    ".global", ".noise", ".meas"}) {
        if (field.size() == card.size() &&
            std::equal(field.begin(), field.end(), card.begin(), [](char a, char b) { return std::tolower(a) == b; })) {
            return true;
        }
    }
    return false;
}

// A field a circuit file never has for a node: one with a letter in it.
bool IsNamedNode(std::string_view field) {
    return std::any_of(field.begin(), field.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

}  // namespace

int LoadSpiceDeck(const std::string& path, std::string_view outputName, SpiceCircuit& circuit, std::string& name) {
    name = path == "-" ? std::string("-") : PrintableName(path);
    std::string text;
    std::string reason;
    if (!ReadDeckText(path, text, reason)) {
        std::fprintf(stderr, "qz: %s: %s\n", name.c_str(), reason.c_str());
        return EXIT_FAILED;
    }
    const auto work = std::make_unique<SpiceWork>();
    SpiceReport report;
    // The comment lines name the deck by its file name, not its path.
    const std::size_t slash = name.find_last_of('/');
    const std::string shortName = slash == std::string::npos ? name : name.substr(slash + 1);
    ReadSpiceDeck(text, shortName, outputName, *work, circuit, report);
    for (int16_t k = 0; k < report.warningCount; ++k) PrintMessage(name, report.warnings[static_cast<std::size_t>(k)]);
    if (report.warningsLeftOut > 0) {
        std::fprintf(stderr, "%s: %d more warnings\n", name.c_str(), report.warningsLeftOut);
    }
    if (report.failed) {
        PrintMessage(name, report.error);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

void ScaleDeckResponse(const SpiceCircuit& circuit, BatchSweepResult& result) {
    double magnitude = 1, phase = 0;
    if (!Scaled(circuit, magnitude, phase)) return;
    for (int16_t i = 0; i < result.count; ++i) {
        SweepStep& step = result.steps[static_cast<std::size_t>(i)];
        ScalePoint(step.current, magnitude, phase);
        ScalePoint(step.finished, magnitude, phase);
    }
}

void ScaleDeckResponse(const SpiceCircuit& circuit, std::vector<MeasuredPoint>& points) {
    double magnitude = 1, phase = 0;
    if (!Scaled(circuit, magnitude, phase)) return;
    for (MeasuredPoint& point : points) ScalePoint(point.point, magnitude, phase);
}

void ScaleDeckBand(const SpiceCircuit& circuit, Band& band) {
    double magnitude = 1, phase = 0;
    if (!Scaled(circuit, magnitude, phase) || !band.peak.found) return;
    double& level = band.peak.refined.level;
    level =
        static_cast<double>(static_cast<long double>(level) + 20.0L * std::log10(static_cast<long double>(magnitude)));
}

// A deck's first line is its title; after it come dot cards and elements
// whose nodes have names.  Two such lines among the first twenty make a deck.
std::string_view SpiceDeckHint(const CircuitText& text) {
    constexpr int16_t LOOKED_AT = 20;
    int32_t deckLines = 0;
    for (int16_t k = 2; k <= text.lineCount && k <= LOOKED_AT; ++k) {
        std::string_view line = TextView(text.lines[static_cast<std::size_t>(k)]);
        std::array<std::string_view, 3> fields{};
        std::size_t count = 0;
        while (count < fields.size()) {
            const std::size_t start = line.find_first_not_of(" \t,");
            if (start == std::string_view::npos) break;
            line.remove_prefix(start);
            const std::size_t end = std::min(line.find_first_of(" \t,"), line.size());
            fields[count++] = line.substr(0, end);
            line.remove_prefix(end);
        }
        if (count == 0) continue;
        const bool element = count == 3 && std::isalpha(static_cast<unsigned char>(fields[0][0])) &&
                             (IsNamedNode(fields[1]) || IsNamedNode(fields[2]));
        if (IsSpiceDotCard(fields[0]) || element) ++deckLines;
    }
    return deckLines >= 2 ? " (a SPICE deck? use --spice)" : "";
}

void ReportDeckFault(const std::string& name, const SpiceCircuit& circuit, int16_t line, int16_t column,
                     std::string_view message) {
    const std::string text(message);
    const std::size_t k = line >= 1 && line <= MAX_LINES ? static_cast<std::size_t>(line) : 0;
    const std::string circuitLine(k != 0 ? TextView(circuit.text.lines[k]) : std::string_view());
    // The circuit line says which component of the deck it became, and its
    // column is the circuit line's.
    std::fprintf(stderr, "%s:%d:%d: %s (in the circuit line \"%s\", column %d)\n", name.c_str(),
                 k != 0 ? circuit.deckLine[k] : 1, k != 0 ? circuit.deckColumn[k] : 1, text.c_str(),
                 PrintableName(circuitLine).c_str(), column);
}
