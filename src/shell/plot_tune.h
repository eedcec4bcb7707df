// Tuning a component's value on the finished plot (T): the value steps
// through the E24 series or by decades, and each step is the same check and
// sweep with that value in a copy of the circuit text, drawn at once over
// the curve from before the tuning, which stands beneath as the reference.
// Enter keeps the value: the circuit text's value field is rewritten in
// engineering form ("15n"), a change of the circuit as any edit is, and
// the plot becomes that of the changed circuit.  Escape puts back the value,
// the picture and the points as they were.
//
// The measuring keys (shell/plot_measure.h) read the tuner's model and the
// points it keeps, so every one of them works on the new curve; at each
// step they measure the cursor, the mark and the band's edges on it anew
// and read them out behind TuningText (TuningTag when both would not fit).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "analysis/measure.h"
#include "circuit/circuit_text.h"
#include "circuit/component_values.h"
#include "circuit/network_model.h"
#include "circuit/value_series.h"
#include "params/analysis_parameters.h"
#include "platform/console/screen.h"
#include "platform/graphics/graphics.h"
#include "platform/host/host_threads.h"
#include "shell/batch_sweep.h"
#include "shell/plot_measure.h"

// The records one tuning works in; together too large for the stack.
struct TuneWork {
    CircuitText base;    // the circuit text as tuning began
    CircuitText text;    // the same with the value tried
    NetworkModel trial;  // the check's of the value tried
    NetworkModel model;  // of the value the plot shows
    BatchSweepResult result;
    SweepPoints before;  // the plot's points before the tuning: the reference meanwhile
    Graphics picture;    // the picture before the tuning, for Escape
    HostThreadStacks stacks;
};

struct Tuner {
    bool active = false;
    std::string name;  // as typed: "C2", "V1.2"
    ValueField field;  // in the circuit text
    DecimalValue original;
    DecimalValue value;    // the value the plot shows
    bool stepped = false;  // a step was taken
    std::unique_ptr<TuneWork> work;
};

// The footer's prompt for the name, on the plot's file line: typed
// characters, Backspace, Tab and Shift-Tab through the circuit's names,
// Enter to take it, Escape to give up (false).
bool AskTuneName(Console& console, Graphics& graphics, const CircuitText& text, std::string& name);

// Begins tuning `name` of text: its value field and value, the picture and
// the points as they are now.  false with why in message when the name
// names no value.
bool BeginTuning(Tuner& tuner, const CircuitText& text, const NetworkModel& model, std::string_view name,
                 const Graphics& graphics, const SweepPoints& shown, std::string& message);

// One step up (direction +1) or down through E24, or by a decade; the copy
// with the new value is checked and swept, and the plot redrawn over the
// curve from before the tuning.  false, with the check's message and the
// value unchanged, when the check refuses the new value.
bool StepTuning(Tuner& tuner, int direction, bool decade, Graphics& graphics, const AnalysisParameters& parameters,
                std::string_view fileName, PlotMemory& memory, std::string& message);

// The model of the value the plot shows.
const NetworkModel& TunedModel(const Tuner& tuner);

// The points from before the tuning, drawn beneath meanwhile.
const SweepPoints& PointsBeforeTuning(const Tuner& tuner);

// "Tuning C2 = 15.00n", and its short form for a footer that reads out
// more beside it, "C2=15.00n"; "C2 = 15n kept in the circuit".
std::string TuningText(const Tuner& tuner);
std::string TuningTag(const Tuner& tuner);
std::string KeptText(const Tuner& tuner);

// Enter: the value into text's value field and the tuned model into model,
// the plot redrawn as the changed circuit's, with the kept reference
// beneath when there is one.  A value that did not change changes nothing,
// as Escape.  Ends the tuning.
void KeepTuning(Tuner& tuner, CircuitText& text, NetworkModel& model, Graphics& graphics,
                const AnalysisParameters& parameters, std::string_view fileName, PlotMemory& memory);

// Escape: the picture and the points as they were at the start.  Ends the
// tuning.
void RestoreTuning(Tuner& tuner, Graphics& graphics, PlotMemory& memory);
