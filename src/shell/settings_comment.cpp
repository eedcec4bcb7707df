/*
 * Finds the settings comment in a circuit's text and copies option values into the analysis
 * parameters. ReadSettingsComment walks the lines; small recognisers decide what each line is and
 * hand back the part holding options, which ReadSettingsLine cuts into words and passes one by one
 * to ReadFileSetting. A setting that can't be taken adds a warning and reading goes on, so one bad
 * word doesn't cost the rest. The two Apply functions are separate steps because node numbers can
 * be judged only against the node count of a checked circuit.
 */
#include "shell/settings_comment.h"

#include <string_view>

namespace {

constexpr std::string_view SETTINGS_MARK = "sweep:";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

// The text after the apostrophe of a comment line, blanks passed over; false
// for a line that is no comment.
bool CommentText(std::string_view line, std::string_view& comment) {
    line = SkipBlanks(line);
    if (line.empty() || line.front() != '\'') return false;
    comment = SkipBlanks(line.substr(1));
    return true;
}

// "' sweep:" and options: a comment that goes on in words ("' sweep: 1 Hz
// to 1 GHz") is a remark, not settings.
bool IsSettingsLine(std::string_view line, std::string_view& options) {
    std::string_view comment;
    if (!CommentText(line, comment) || !comment.starts_with(SETTINGS_MARK)) return false;
    // Set before the last test, so options is meaningful only when the result is true. "' sweep:
    // --points 201" leaves " --points 201", the leading blank still there.
    options = comment.substr(SETTINGS_MARK.size());
    return SkipBlanks(options).starts_with("--");
}

// A line of options alone, which goes on with the comment before it.
bool IsContinuation(std::string_view line, std::string_view& options) {
    std::string_view comment;
    // A line must open with an option to go on, so a value can't be moved to the next line: "'
    // 201" ends the settings.
    if (!CommentText(line, comment) || !comment.starts_with("--")) return false;
    options = comment;
    return true;
}

// Any other name, even an unknown one, takes the word after it along, so that word isn't reported
// a second time as "no option".
bool TakesValue(std::string_view option) { return option != "--linear"; }

// Whether the command line gives the setting itself.
bool GivenOnCommandLine(const BatchOptions& given, std::string_view option) {
    if (option == "--start") return given.hasStart;
    if (option == "--stop") return given.hasStop;
    if (option == "--points") return given.hasPoints;
    if (option == "--linear") return given.linearAxis;
    if (option == "--in") return given.inputNode != 0;
    if (option == "--out") return given.hasOutput || given.outputNode != 0;
    // Other names count as not given and go on to ReadFileSetting, whose fault text becomes the
    // warning.
    return false;
}

// options is a view passed by value and eaten from the front. After the blanks are skipped each
// pass removes at least one character, so the loop ends.
void ReadSettingsLine(std::string_view options, int16_t line, const BatchOptions& given, BatchOptions& fromFile,
                      std::vector<SettingsWarning>& warnings) {
    while (true) {
        options = SkipBlanks(options);
        if (options.empty()) return;
        std::size_t end = 0;
        while (end < options.size() && !IsBlank(options[end])) ++end;
        const std::string_view word = options.substr(0, end);
        options.remove_prefix(end);
        if (!word.starts_with("--")) {
            warnings.push_back({line, std::string(word) + " is not taken: no option"});
            continue;
        }
        GivenOption setting{word, {}};
        const std::size_t equals = word.find('=');
        if (equals != std::string_view::npos) {
            setting = {word.substr(0, equals), word.substr(equals + 1)};
        } else if (TakesValue(word)) {
            // The next word is the value whatever it looks like: in "--start --stop 1e9" the value
            // of --start is "--stop", and 1e9 then gets the warning "no option". At the end of the
            // line the value is empty.
            options = SkipBlanks(options);
            std::size_t valueEnd = 0;
            while (valueEnd < options.size() && !IsBlank(options[valueEnd])) ++valueEnd;
            setting.value = options.substr(0, valueEnd);
            options.remove_prefix(valueEnd);
        }
        // Tested only after the value has been cut off; skipping earlier would leave the value
        // behind to be read as a word of its own.
        if (GivenOnCommandLine(given, setting.name)) continue;
        const std::string fault = ReadFileSetting(setting, fromFile);
        if (fault.empty()) continue;
        std::string shown(setting.name);
        if (!setting.value.empty()) shown += " " + std::string(setting.value);
        warnings.push_back({line, shown + " is not taken: " + fault});
    }
}

}  // namespace

int16_t ReadSettingsComment(const CircuitText& text, const BatchOptions& given, BatchOptions& fromFile,
                            std::vector<SettingsWarning>& warnings) {
    int16_t first = 0;
    for (int16_t k = 1; k <= text.lineCount && k <= MAX_LINES; ++k) {
        std::string_view options;
        if (!IsSettingsLine(TextView(text.lines[static_cast<std::size_t>(k)]), options)) continue;
        if (first != 0) {
            // Only the opening line of a second comment is reported; its continuation lines are no
            // settings lines and pass without a warning.
            warnings.push_back({k, "this second one is not read"});
            continue;
        }
        first = k;
        ReadSettingsLine(options, k, given, fromFile, warnings);
        // The line count is tested before line k + 1 is looked at. Moving k here makes the outer
        // loop resume after the block, and gives each continuation line's warnings their own line
        // number.
        while (k < text.lineCount && IsContinuation(TextView(text.lines[static_cast<std::size_t>(k + 1)]), options)) {
            ++k;
            ReadSettingsLine(options, k, given, fromFile, warnings);
        }
    }
    return first;
}

void ApplySweepSettings(const BatchOptions& options, AnalysisParameters& parameters) {
    if (options.hasStart) parameters.startFrequency = options.startFrequency;
    if (options.hasStop) parameters.stopFrequency = options.stopFrequency;
    if (options.hasPoints) parameters.pointCount = options.pointCount;
    // The option can only switch the linear axis on; without it the parameter keeps what it had.
    if (options.linearAxis) parameters.linearAxis = true;
}

void ApplyNodeSettings(const BatchOptions& options, int16_t n, int16_t line, AnalysisParameters& parameters,
                       std::vector<SettingsWarning>& warnings) {
    const struct {
        const char* option;
        int16_t node;
        // A reference, so that assigning to entry.into below writes straight into parameters
        // although entry itself is const.
        int16_t& into;
    } nodes[] = {{"--in", options.inputNode, parameters.inputNode},
                 {"--out", options.outputNode, parameters.outputNode}};
    for (const auto& entry : nodes) {
        if (entry.node == 0) continue;
        if (entry.node <= n) {
            entry.into = entry.node;
            continue;
        }
        warnings.push_back({line, std::string(entry.option) + " " + std::to_string(entry.node) +
                                      " is not taken: the circuit's nodes are 1 to " + std::to_string(n)});
    }
}
