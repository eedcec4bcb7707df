// The options of the sweep commands, each read whole as the command line
// gives it and checked against its limits.
#include "shell/batch_request.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "circuit/engineering_value.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"
#include "shell/program.h"

namespace {

// The depth of a band lies between these, in dB.
constexpr double MAX_BAND_DROP_DB = 200;

// The length of the plain number at the front of text: an optional sign,
// digits with an optional point, an optional exponent; 0 when there is none.
std::size_t NumberLength(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t mark = i;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) i = mark;  // no exponent after all: the E is left over
    }
    return i;
}

bool IsSuffixLetter(char c) { return std::string_view("fFpPnNuUmkKMgGtT").find(c) != std::string_view::npos; }

// "meg" in any case, as a SPICE deck writes mega.
bool StartsWithMeg(std::string_view text) {
    return text.size() >= 3 && (text[0] == 'm' || text[0] == 'M') && (text[1] == 'e' || text[1] == 'E') &&
           (text[2] == 'g' || text[2] == 'G');
}

}  // namespace

// The whole text must be a frequency: a number, at most one suffix letter
// or "meg" in any case (mega, as M is, and as a SPICE deck writes it), and
// "Hz" or "hz" if anything (10k, 10kHz, 2.5MHz, 125meg); the engineering
// reader of the circuit text would pass over what follows the suffix
// letter, which on a command line is a typing error, not a comment.
bool ReadFrequencyText(std::string_view text, double& value, std::string& why) {
    why.clear();
    std::string_view number = text;
    if (number.ends_with("Hz") || number.ends_with("hz")) number.remove_suffix(2);
    const std::size_t length = NumberLength(number);
    if (length == 0) return false;
    const std::string_view after = number.substr(length);
    const bool mega = StartsWithMeg(after);
    const std::size_t suffix = mega ? 3 : !after.empty() && IsSuffixLetter(after[0]) ? 1 : 0;
    const std::string_view taken = number.substr(0, length + suffix);
    const std::string_view rest = number.substr(taken.size());
    if (!rest.empty()) {
        why = " (\"" + std::string(rest) + "\" after \"" + std::string(taken) + "\" is not understood)";
        return false;
    }
    const std::string reading = mega ? std::string(number.substr(0, length)) + "M" : std::string(taken);
    const EngineeringValue read = ReadEngineeringValue(reading);
    if (read.code != ValueCode::Ok) return false;
    value = read.value;
    return true;
}

bool ReadBandDrop(std::string_view text, double& drop) {
    double value = 0;
    if (text.empty() || text.front() == ' ' || ConvertPlainNumber(text, value) != 0 || !(value > 0) ||
        value > MAX_BAND_DROP_DB) {
        return false;
    }
    drop = value;
    return true;
}

bool ReadReferenceImpedance(std::string_view text, double& z0) {
    const std::size_t length = NumberLength(text);
    if (length == 0) return false;
    const std::size_t suffix = length < text.size() && IsSuffixLetter(text[length]) ? 1 : 0;
    if (length + suffix != text.size()) return false;
    const EngineeringValue read = ReadEngineeringValue(text);
    if (read.code != ValueCode::Ok || !(read.value > 0) || !std::isfinite(read.value)) return false;
    z0 = read.value;
    return true;
}

namespace {

// "" when the option is fine, else why not.
std::string FrequencyFault(std::string_view option, std::string_view text, double& value) {
    std::string why;
    if (!ReadFrequencyText(text, value, why)) {
        return std::string(option) + ": not a frequency: " + std::string(text) + why;
    }
    if (value < MIN_FREQUENCY || value > MAX_FREQUENCY) return std::string(option) + " must be 1mHz to 1THz";
    return {};
}

// 0 when the option is fine, else the exit code after its message.
int ReadFrequencyOption(std::string_view option, std::string_view text, double& value) {
    const std::string fault = FrequencyFault(option, text, value);
    return fault.empty() ? EXIT_OK : RefuseOption(fault);
}

std::string NodeFault(std::string_view option, std::string_view text, int16_t& node) {
    int value = 0;
    if (!ReadWholeInteger(text, value) || value < 1 || value > MAX_NODES) {
        return std::string(option) + " must be a node number, 1 to " + std::to_string(MAX_NODES);
    }
    node = static_cast<int16_t>(value);
    return {};
}

int ReadNodeOption(std::string_view option, std::string_view text, int16_t& node) {
    const std::string fault = NodeFault(option, text, node);
    return fault.empty() ? EXIT_OK : RefuseOption(fault);
}

// --at: frequencies separated by commas, each read as --start reads its
// own.
int ReadFrequencyList(std::string_view text, std::vector<double>& frequencies) {
    frequencies.clear();
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        const std::string_view item =
            text.substr(from, comma == std::string_view::npos ? text.size() - from : comma - from);
        double value = 0;
        const int status = ReadFrequencyOption("--at", item, value);
        if (status != EXIT_OK) return status;
        frequencies.push_back(value);
        if (comma == std::string_view::npos) return EXIT_OK;
        from = comma + 1;
    }
}

// --band-db: how far below the peak the edges lie, a plain number of dB.
int ReadBandDropOption(std::string_view text, double& drop) {
    if (!ReadBandDrop(text, drop)) {
        return RefuseOption("--band-db must be a number of dB above 0, at most 200, not " + std::string(text));
    }
    return EXIT_OK;
}

std::string PointsFault(std::string_view text, int16_t& points) {
    int value = 0;
    if (!ReadWholeInteger(text, value) || value < MIN_POINTS || value > MAX_POINTS) {
        return "--points must be " + std::to_string(MIN_POINTS) + " to " + std::to_string(MAX_POINTS);
    }
    points = static_cast<int16_t>(value);
    return {};
}

int ReadPointsOption(std::string_view text, int16_t& points) {
    const std::string fault = PointsFault(text, points);
    return fault.empty() ? EXIT_OK : RefuseOption(fault);
}

int ReadChoiceOption(std::string_view text, BatchOptions& options) {
    ValueChoice choice;
    const std::string fault = ReadValueChoice(text, choice);
    if (!fault.empty()) return RefuseOption(fault);
    options.choices.push_back(std::move(choice));
    return EXIT_OK;
}

int ReadSteppingOption(std::string_view text, BatchOptions& options) {
    ValueStepping stepping;
    const std::string fault = ReadValueStepping(text, stepping);
    if (!fault.empty()) return RefuseOption(fault);
    if (options.steppings.size() >= static_cast<std::size_t>(MAX_STEPPINGS)) {
        return RefuseOption("at most " + std::to_string(MAX_STEPPINGS) + " --step options, not also " +
                            stepping.option);
    }
    for (const ValueStepping& earlier : options.steppings) {
        if (earlier.name == stepping.name) {
            return RefuseOption(stepping.option + ": " + stepping.name + " is stepped twice");
        }
    }
    const std::size_t runs =
        stepping.values.size() * (options.steppings.empty() ? 1 : options.steppings.front().values.size());
    if (runs > static_cast<std::size_t>(MAX_STEPPED_RUNS)) {
        return RefuseOption(stepping.option + ": " + std::to_string(runs) + " runs; at most " +
                            std::to_string(MAX_STEPPED_RUNS));
    }
    options.steppings.push_back(std::move(stepping));
    return EXIT_OK;
}

// The options of the input's port.
bool IsPortOption(std::string_view option) {
    return option == "--zin" || option == "--smith" || option == "--z0" || option == "--return-loss" ||
           option == "--ports";
}

// One of them with its value (none for --zin and --smith).
int ReadPortOption(std::string_view option, std::string_view value, BatchOptions& options) {
    if (option == "--zin") {
        options.zin = true;
        return EXIT_OK;
    }
    if (option == "--smith") {
        options.smith = true;
        return EXIT_OK;
    }
    if (option == "--z0") {
        options.hasReferenceImpedance = true;
        if (ReadReferenceImpedance(value, options.referenceImpedance)) return EXIT_OK;
        return RefuseOption("--z0 must be a resistance above 0 ohm (50, 75, 1k), not " + std::string(value));
    }
    if (option == "--return-loss") {
        options.hasReturnLoss = true;
        if (ReadBandDrop(value, options.returnLoss)) return EXIT_OK;
        return RefuseOption("--return-loss must be a number of dB above 0, at most 200, not " + std::string(value));
    }
    int ports = 0;  // --ports
    if (!ReadWholeInteger(value, ports) || (ports != 1 && ports != 2)) {
        return RefuseOption("--ports must be 1 (the input alone) or 2, not " + std::string(value));
    }
    options.ports = static_cast<int16_t>(ports);
    return EXIT_OK;
}

// One option of the sweep commands, or of the plot.
int ReadGivenOption(const GivenOption& given, BatchOptions& options) {
    const std::string_view option = given.name;
    const std::string_view value = given.value;
    if (option == "--linear") {
        options.linearAxis = true;
        return EXIT_OK;
    }
    if (option == "--in") return ReadNodeOption(option, value, options.inputNode);
    if (option == "--out") {
        // A number, or with --spice a node's name: known once all options are read.
        options.outputText = value;
        options.hasOutput = true;
        return EXIT_OK;
    }
    if (option == "--spice") {
        options.spice = std::string(value);
        options.hasSpice = true;
        return EXIT_OK;
    }
    if (option == "--start") {
        options.hasStart = true;
        return ReadFrequencyOption(option, value, options.startFrequency);
    }
    if (option == "--stop") {
        options.hasStop = true;
        return ReadFrequencyOption(option, value, options.stopFrequency);
    }
    if (option == "--points") {
        options.hasPoints = true;
        return ReadPointsOption(value, options.pointCount);
    }
    if (option == "--at") {
        options.hasAt = true;
        return ReadFrequencyList(value, options.at);
    }
    if (option == "--band-db") {
        options.hasBandDrop = true;
        return ReadBandDropOption(value, options.bandDrop);
    }
    if (IsToleranceOption(option)) return ReadToleranceOption(option, value, options.tolerance);
    if (IsPortOption(option)) return ReadPortOption(option, value, options);
    if (option == "--ref") {
        if (value.empty()) return RefuseOption("--ref needs the name of a circuit file");
        options.reference = std::string(value);
        options.hasReference = true;
        return EXIT_OK;
    }
    if (option == "--set") return ReadChoiceOption(value, options);
    if (option == "--step") return ReadSteppingOption(value, options);
    return ReadPlotOption(option, value, options.plot);
}

// The circuit file, or the deck of --from-spice, and what --out names.
int ReadFileOperand(const CommandLine& line, BatchOptions& options) {
    const std::string command(CommandName(line.command));
    if (options.hasSpice && !line.operands.empty()) {
        return RefuseOption("--spice names the circuit: no circuit file " + std::string(line.operands.front()) +
                            " too");
    }
    if (!options.hasSpice) {
        if (line.operands.empty()) {
            return RefuseOption(
                command + (options.format == BatchFormat::FromSpice ? " needs a SPICE deck" : " needs a circuit file"));
        }
        if (line.operands.size() > 1) {
            return RefuseOption("only one circuit file, not also " + std::string(line.operands[1]));
        }
        // Taken whole: a path is not a name typed into the 79-character field,
        // and a cut one would name some other file.
        options.file = std::string(line.operands.front());
        options.hasFile = true;
        if (options.format == BatchFormat::FromSpice) {
            options.spice = options.file;
            options.hasSpice = true;
        }
    }
    if (options.hasSpice) {
        // The deck's input is its AC source; its output a node by name.
        if (options.inputNode != 0) return RefuseOption("--in: a deck's input is the node its AC source drives");
        if (options.file.empty()) options.file = options.spice;
        return EXIT_OK;
    }
    if (options.hasOutput) return ReadNodeOption("--out", options.outputText, options.outputNode);
    return EXIT_OK;
}

// The tolerance analysis sweeps: it takes no --at; its CSV has columns of
// its own, so no --ref beside them; a deck's transfer is scaled by its
// source, which its statistics do not follow.  Its settings mean
// something only with it.
int CheckToleranceCombination(const BatchOptions& options) {
    const ToleranceOptions& tolerance = options.tolerance;
    if (!tolerance.enabled) {
        if (tolerance.firstSetting.empty()) return EXIT_OK;
        return RefuseOption(std::string(tolerance.firstSetting) +
                            " is a setting of the tolerance analysis: add --tolerance");
    }
    if (options.hasAt) return RefuseOption("--tolerance sweeps: it takes no --at");
    if (options.hasSpice) return RefuseOption("--tolerance takes a circuit file, not --spice");
    if (options.hasReference && options.format != BatchFormat::Plot) {
        return RefuseOption("--tolerance has columns of its own: --ref only with --plot");
    }
    if (!options.steppings.empty() && options.format == BatchFormat::Plot) {
        return RefuseOption("--tolerance with --step: --csv or --band (a plot holds one envelope)");
    }
    return EXIT_OK;
}

// The options of the port view go together: Z0 is the reference of --zin,
// of the Smith chart and of the Touchstone file, and the match band's
// return loss is --band --zin's.
int CheckPortOptions(const BatchOptions& options) {
    const bool usesZ0 = options.zin || options.smith || options.format == BatchFormat::Touchstone;
    if (options.hasReferenceImpedance && !usesZ0) {
        return RefuseOption(options.format == BatchFormat::Plot ? "--z0 is the Smith chart's: give --smith too"
                                                                : "--z0 is the reference of --zin: give --zin too");
    }
    if (options.hasReturnLoss && !options.zin) {
        return RefuseOption("--return-loss is the match band's: give --zin too");
    }
    if ((options.zin || options.smith) && (!options.steppings.empty() || options.tolerance.enabled)) {
        return RefuseOption(std::string(options.zin ? "--zin" : "--smith") +
                            " shows one circuit's input: it takes no --step or --tolerance");
    }
    if (options.format == BatchFormat::Band && options.zin && options.hasBandDrop) {
        return RefuseOption("--band-db is the depth of the transfer's band; with --zin give --return-loss");
    }
    return EXIT_OK;
}

}  // namespace

int ReadOptions(const CommandLine& line, BatchOptions& options) {
    options.format = line.command == Command::LIST         ? BatchFormat::List
                     : line.command == Command::PLOT       ? BatchFormat::Plot
                     : line.command == Command::BAND       ? BatchFormat::Band
                     : line.command == Command::FROM_SPICE ? BatchFormat::FromSpice
                     : line.command == Command::TO_SPICE   ? BatchFormat::ToSpice
                     : line.command == Command::TOUCHSTONE ? BatchFormat::Touchstone
                                                           : BatchFormat::Csv;
    for (const GivenOption& given : line.options) {
        const int status = ReadGivenOption(given, options);
        if (status != EXIT_OK) return status;
    }
    const int fileStatus = ReadFileOperand(line, options);
    if (fileStatus != EXIT_OK) return fileStatus;
    // --at gives the frequencies itself.
    if (options.hasAt && (options.hasStart || options.hasStop || options.hasPoints || options.linearAxis)) {
        return RefuseOption("--at gives the frequencies: it takes no --start, --stop, --points or --linear");
    }
    for (const ValueStepping& stepping : options.steppings) {
        for (const ValueChoice& choice : options.choices) {
            if (choice.name == stepping.name) {
                return RefuseOption(choice.option + " and " + stepping.option + " both give " + choice.name);
            }
        }
    }
    const int toleranceStatus = CheckToleranceCombination(options);
    if (toleranceStatus != EXIT_OK) return toleranceStatus;
    const int portStatus = CheckPortOptions(options);
    if (portStatus != EXIT_OK) return portStatus;
    if (options.format == BatchFormat::Plot) return CheckPlotOptions(options.plot);
    return EXIT_OK;
}

int ReadStartOptions(const CommandLine& line, BatchOptions& options) {
    for (const GivenOption& given : line.options) {
        // The display's options are the program's own (main.cpp).
        if (given.name == "--adapter" || given.name == "--display") continue;
        const int status = given.name == "--out" ? ReadNodeOption(given.name, given.value, options.outputNode)
                                                 : ReadGivenOption(given, options);
        if (status != EXIT_OK) return status;
    }
    if (!options.choices.empty() && line.operands.empty()) {
        return RefuseOption(options.choices.front().option +
                            ": --set changes the circuit file named at start; name one");
    }
    return EXIT_OK;
}

std::string ReadFileSetting(const GivenOption& given, BatchOptions& options) {
    const std::string_view option = given.name;
    const std::string_view value = given.value;
    if (option == "--linear") {
        options.linearAxis = true;
        return {};
    }
    if (option == "--start" || option == "--stop") {
        const bool start = option == "--start";
        double frequency = 0;
        std::string fault = FrequencyFault(option, value, frequency);
        if (!fault.empty()) return fault;
        (start ? options.hasStart : options.hasStop) = true;
        (start ? options.startFrequency : options.stopFrequency) = frequency;
        return {};
    }
    if (option == "--points") {
        const std::string fault = PointsFault(value, options.pointCount);
        options.hasPoints = fault.empty();
        return fault;
    }
    if (option == "--in") return NodeFault(option, value, options.inputNode);
    if (option == "--out") return NodeFault(option, value, options.outputNode);
    return std::string(option) + " is no setting of a circuit file";
}
