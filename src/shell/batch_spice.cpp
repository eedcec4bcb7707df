#include "shell/batch_spice.h"

#include <cstdio>
#include <memory>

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

void PrintMessage(const std::string& name, const SpiceMessage& message) {
    const std::string text(TextView(message.text));
    std::fprintf(stderr, "%s:%d:%d: %s\n", name.c_str(), message.line, message.column, text.c_str());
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
