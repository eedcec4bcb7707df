/*
 * Brings the command line's options and a loaded file's settings into the shell's state.
 * TakeStartOptions has to run first: it keeps the options in state.startOptions, which
 * TakeLoadedSettings uses to pass over settings already given. Sweep values go into the parameters
 * at once, while nodes are parked in waitingInput and waitingOutput until TakeWaitingNodes can
 * compare them with the model's node count.
 */
#include "shell/start_settings.h"

#include <memory>
#include <string>
#include <vector>

#include "shell/settings_comment.h"
#include "shell/value_options.h"
#include "ui/console_helpers.h"

namespace {

void ShowWarning(Console& console, const SettingsWarning& warning) {
    const std::string where = warning.line > 0 ? "Settings, line " + std::to_string(warning.line) + ": " : "";
    ShowError(console, where + warning.text);
}

// Only a node that is named overwrites the waiting one, so a file without --in or --out leaves the
// command line's nodes waiting.
void NodesToWait(ShellState& state, const BatchOptions& options, int16_t line) {
    if (options.inputNode != 0) state.waitingInput = {options.inputNode, line};
    if (options.outputNode != 0) state.waitingOutput = {options.outputNode, line};
}

// The --set values of the command line, into the text as a whole or not at
// all.
void TakeValueChoices(Console& console, ShellState& state) {
    if (state.startOptions.choices.empty()) return;
    // ApplyValueChoices may fail after some choices are already in its text, so it works on a copy
    // that replaces state.text only on success.
    const auto changed = std::make_unique<CircuitText>(state.text);
    std::vector<ChangedLine> lines;
    std::string message;
    if (!ApplyValueChoices(*changed, state.startOptions.choices, false, lines, message)) {
        ShowError(console, message);
        return;
    }
    state.text = *changed;
}

}  // namespace

void TakeStartOptions(ShellState& state, const BatchOptions& options) {
    state.startOptions = options;
    state.plot.toleranceSettings = options.tolerance.settings;
    state.plot.referenceImpedance = options.referenceImpedance;
    ApplySweepSettings(options, state.parameters);
    ApplyPlotOptions(options.plot, state.parameters);
    NodesToWait(state, options, 0);
}

void TakeLoadedSettings(Console& console, ShellState& state, bool atStart) {
    BatchOptions fromFile;
    std::vector<SettingsWarning> warnings;
    const int16_t line = ReadSettingsComment(state.text, state.startOptions, fromFile, warnings);
    ApplySweepSettings(fromFile, state.parameters);
    // Both nodes get the comment's first line, so a later warning cites that line even when --out
    // stood on a continuation line.
    NodesToWait(state, fromFile, line);
    for (const SettingsWarning& warning : warnings) ShowWarning(console, warning);
    if (atStart) TakeValueChoices(console, state);
}

// Has to come before TakeLoadedSettings for the new file, or the nodes just read from its comment
// would be lost.
void ForgetWaitingNodes(ShellState& state) {
    state.waitingInput = WaitingNode{};
    state.waitingOutput = WaitingNode{};
}

void TakeWaitingNodes(Console& console, ShellState& state) {
    const int16_t n = UsableNodeCount(state.model.highestNode, state.model.groundIsZero);
    const struct {
        const char* option;
        WaitingNode& waiting;
        int16_t& node;
    } nodes[] = {{"--in", state.waitingInput, state.parameters.inputNode},
                 {"--out", state.waitingOutput, state.parameters.outputNode}};
    for (const auto& entry : nodes) {
        if (entry.waiting.node == 0) continue;
        if (entry.waiting.node <= n) {
            entry.node = entry.waiting.node;
        } else {
            ShowWarning(console,
                        {entry.waiting.line, std::string(entry.option) + " " + std::to_string(entry.waiting.node) +
                                                 " is not taken: the circuit's nodes are 1 to " + std::to_string(n)});
        }
        // Cleared whether taken or refused: a refusal is shown once, and a later check can't put
        // the node back over a newer choice.
        entry.waiting = WaitingNode{};
    }
}
