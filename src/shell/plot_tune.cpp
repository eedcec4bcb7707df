// A tuning step is a run with a changed value as --set makes it: the value
// field replaced in a copy of the circuit text, the copy through the check,
// the sweep on the batch's threads, so that the picture is redrawn within a
// few tens of milliseconds on the largest circuit (bench/ measures it).
#include "shell/plot_tune.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "circuit/engineering_value.h"
#include "output/plot.h"
#include "output/plot_cursor.h"
#include "output/reference_traces.h"
#include "params/engineering_format.h"
#include "shell/analysis_run.h"
#include "shell/value_options.h"
#include "ui/console_helpers.h"

namespace {

constexpr std::size_t MAX_NAME_LENGTH = 24;
// Magnitudes from here on have no engineering text of 7 columns.
constexpr double ENGINEERING_LIMIT = 1E15;

bool IsNameCharacter(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c > ' ' && c < 127 && ch != ',' && ch != '\'';
}

// Tab: the next name after the one typed, or the first that begins with
// what is typed; Shift-Tab the same backwards.
std::string CycleName(const ComponentList& list, const std::string& typed, int direction) {
    const int count = list.count;
    if (count == 0) return typed;
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (list.entries[static_cast<std::size_t>(i)].name == typed) at = i;
    }
    if (at >= 0) return std::string(list.entries[static_cast<std::size_t>((at + direction + count) % count)].name);
    for (int k = 0; k < count; ++k) {
        const int i = direction > 0 ? k : count - 1 - k;
        const std::string_view name = list.entries[static_cast<std::size_t>(i)].name;
        if (name.starts_with(typed)) return std::string(name);
    }
    return std::string(list.entries[static_cast<std::size_t>(direction > 0 ? 0 : count - 1)].name);
}

std::string FieldText(const DecimalValue& value) { return std::string(TextView(FormatValueText(value))); }

// The value as the plot's numbers show it, "15.00n".
std::string ShownValue(const DecimalValue& value) {
    const EngineeringValue read = ReadEngineeringValue(FieldText(value));
    const double number = read.value;
    if (read.code != ValueCode::Ok || !(std::fabs(number) < ENGINEERING_LIMIT)) return FieldText(value);
    std::string text(TextView(FormatEngineering(number)));
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The plot of a sweep drawn anew from an empty screen, with a reference
// beneath when given.
void DrawPlot(Graphics& graphics, const AnalysisParameters& parameters, std::string_view fileName,
              const BatchSweepResult& result, const SweepPoints* reference) {
    // The whole screen, not only the plot area: the labels and the legend
    // are written again, and their texts must not pile up.
    GraphicsSetViewport(graphics, 0, 0, GraphicsMaxX(graphics), GraphicsMaxY(graphics), true);
    GraphicsSetBackground(graphics, 0);
    GraphicsClearViewport(graphics);
    Traces traces;
    BeginPlot(graphics, traces, parameters, fileName);
    if (reference != nullptr) {
        DrawReferenceTraces(graphics, traces, parameters, GetPlotArea(graphics).width, *reference);
    }
    for (int16_t i = 0; i < result.count; ++i) {
        DrawSweepStep(graphics, traces, result.steps[static_cast<std::size_t>(i)], parameters.pointCount);
    }
}

void KeepPoints(const BatchSweepResult& result, const AnalysisParameters& parameters, SweepPoints& points) {
    BeginSweepPoints(points, parameters);
    for (int16_t i = 0; i < result.count; ++i) KeepSweepPoint(points, result.steps[static_cast<std::size_t>(i)]);
}

}  // namespace

bool AskTuneName(Console& console, Graphics& graphics, const CircuitText& text, std::string& name) {
    ComponentList list;
    ListComponents(text, list);
    name.clear();
    while (true) {
        DrawPlotFooter(graphics, "Tune: " + name + "_");
        char ch = 0;
        KeyCode code = KEY_NONE;
        ReadKeyChar(console, ch, code);
        switch (code) {
            case KEY_ESCAPE: return false;
            case KEY_ENTER:
                if (!name.empty()) return true;
                break;
            case KEY_BACKSPACE:
                if (!name.empty()) name.pop_back();
                break;
            case KEY_TAB: name = CycleName(list, name, 1); break;
            case KEY_SHIFT_TAB: name = CycleName(list, name, -1); break;
            case KEY_NONE:
                if (IsNameCharacter(ch) && name.size() < MAX_NAME_LENGTH) name.push_back(ch);
                break;
            default: break;
        }
    }
}

bool BeginTuning(Tuner& tuner, const CircuitText& text, const NetworkModel& model, std::string_view name,
                 const Graphics& graphics, const SweepPoints& shown, std::string& message) {
    const ComponentMatch match = FindComponentValue(text, name, false);
    message = ComponentLookupFault(match, name);
    if (!message.empty()) return false;
    const EngineeringValue read = ReadEngineeringValue(ValueFieldText(text, match.field));
    const double value = read.value;
    if (read.code != ValueCode::Ok || !std::isfinite(value) || value == 0) {
        message = std::string(name) + " has no value to tune";
        return false;
    }
    if (!tuner.work) tuner.work = std::make_unique<TuneWork>();
    TuneWork& work = *tuner.work;
    work.base = text;
    work.model = model;
    work.before = shown;
    work.picture = graphics;
    tuner.name = std::string(name);
    tuner.field = match.field;
    tuner.original = DecimalOf(value);
    tuner.value = tuner.original;
    tuner.stepped = false;
    tuner.active = true;
    return true;
}

bool StepTuning(Tuner& tuner, int direction, bool decade, Graphics& graphics, const AnalysisParameters& parameters,
                std::string_view fileName, PlotMemory& memory, std::string& message) {
    TuneWork& work = *tuner.work;
    const DecimalValue next =
        decade ? StepDecade(tuner.value, direction) : StepThroughSeries(tuner.value, ValueSeries::E24, direction);
    const std::string text = FieldText(next);
    message.clear();
    work.text = work.base;
    if (!ReplaceValueField(work.text, tuner.field, text)) {
        message = tuner.name + " = " + text + ": the line would be longer than " + std::to_string(MAX_LINE_LENGTH) +
                  " characters";
        return false;
    }
    // Checked into a model of its own, so that a value the check refuses
    // leaves the plot's model as it was.
    AnalysisParameters settled = parameters;
    const CheckResult checked = CheckCircuit(work.text, work.trial, settled);
    if (CheckFailed(checked)) {
        message = tuner.name + " = " + text + ": " + std::string(TextView(checked.message));
        return false;
    }
    const int16_t n = UsableNodeCount(work.trial.highestNode, work.trial.groundIsZero);
    RunBatchSweep(work.trial, parameters, n, BusySweepThreads(n, parameters.pointCount, UsableProcessors()),
                  work.stacks, work.result);
    work.model = work.trial;
    tuner.value = next;
    tuner.stepped = true;
    DrawPlot(graphics, parameters, fileName, work.result, &work.before);
    KeepPoints(work.result, parameters, memory.shown);
    return true;
}

const NetworkModel& TunedModel(const Tuner& tuner) { return tuner.work->model; }

const SweepPoints& PointsBeforeTuning(const Tuner& tuner) { return tuner.work->before; }

std::string TuningText(const Tuner& tuner) { return "Tuning " + tuner.name + " = " + ShownValue(tuner.value); }

std::string TuningTag(const Tuner& tuner) { return tuner.name + "=" + ShownValue(tuner.value); }

std::string KeptText(const Tuner& tuner) {
    return tuner.name + " = " + FieldText(tuner.value) + " kept in the circuit";
}

void KeepTuning(Tuner& tuner, CircuitText& text, NetworkModel& model, Graphics& graphics,
                const AnalysisParameters& parameters, std::string_view fileName, PlotMemory& memory) {
    if (!tuner.stepped || FieldText(tuner.value) == FieldText(tuner.original)) {
        RestoreTuning(tuner, graphics, memory);
        return;
    }
    TuneWork& work = *tuner.work;
    ReplaceValueField(text, tuner.field, FieldText(tuner.value));
    model = work.model;
    memory.referenceDrawn = memory.hasReference;
    DrawPlot(graphics, parameters, fileName, work.result, memory.hasReference ? &memory.reference : nullptr);
    tuner.active = false;
}

void RestoreTuning(Tuner& tuner, Graphics& graphics, PlotMemory& memory) {
    TuneWork& work = *tuner.work;
    // The picture as it was, shown anew: its generation moves on.
    const uint32_t generation = graphics.generation;
    graphics = work.picture;
    graphics.generation = generation + 1;
    memory.shown = work.before;
    tuner.value = tuner.original;
    tuner.active = false;
}
