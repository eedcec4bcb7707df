// The analysis run: the node check, the parameter screen, the output's
// preparation, the sweep with the keyboard polled once per point, and the
// output's end.  The sweep is the shared one (analysis/sweep.h), which
// already runs one point behind so that each point handed on carries its
// group delay.
#include "shell/analysis_run.h"

#include <string>

#include "analysis/sweep.h"
#include "circuit/node_connection.h"
#include "output/graphics_start.h"
#include "output/listing.h"
#include "output/plot.h"
#include "output/reference_traces.h"
#include "params_screen/parameter_screen.h"

namespace {

// A node the circuit does not have.  The check lowers both nodes to the
// last node of a circuit that shrank, and the parameter screen takes only
// nodes within it, so this guards a caller that went round them: analysing
// such a node would strike out a row the circuit does not have, so the run
// is refused and the user chooses again.
bool NodesInCircuit(Console& console, const AnalysisParameters& parameters, int16_t n) {
    const struct {
        const char* role;
        int16_t node;
    } nodes[] = {{"Input", parameters.inputNode}, {"Output", parameters.outputNode}};
    for (const auto& entry : nodes) {
        if (entry.node >= 1 && entry.node <= n) continue;
        ShowError(console, std::string(entry.role) + " Node " + std::to_string(entry.node) +
                               " is not in the Circuit (Nodes 1 to " + std::to_string(n) + "), try again!");
        return false;
    }
    return true;
}

// The parameter screen, then the checks of what it settled against the
// circuit; false, with lastKey 27, when the analysis goes no further.
bool SettleParameters(Console& console, const CircuitText& text, const NetworkModel& model,
                      AnalysisParameters& parameters, int16_t n, KeyCode& lastKey) {
    // Escape on the screen's top row abandons the analysis before any output.
    lastKey = EditAnalysisParameters(console, parameters, n);
    if (lastKey == KEY_ESCAPE) return false;

    // The checks of the chosen nodes against the circuit.
    if (!NodesInCircuit(console, parameters, n)) {
        lastKey = KEY_ESCAPE;
        return false;
    }

    // With the input node known: a part of the circuit that nothing joins to
    // ground or to the input would make both cofactors vanish.
    const UnconnectedNode island =
        FindUnconnectedNode(text, model.highestNode, model.groundIsZero, parameters.inputNode);
    if (island.node != 0) {
        ShowError(console, TextView(UnconnectedNodeMessage(island.node)));
        lastKey = KEY_ESCAPE;
        return false;
    }
    return true;
}

bool PrepareOutput(Console& console, OutputStream& stream, const AnalysisParameters& parameters,
                   const std::string& fileName, Listing& listing, Traces& traces, KeyCode& lastKey,
                   Graphics& graphics) {
    if (parameters.plotMode) {
        StartGraphics(console, graphics, lastKey);
        if (GraphicsIsOpen(graphics)) BeginPlot(graphics, traces, parameters, fileName);
        return GraphicsIsOpen(graphics);
    }
    return BeginListing(console, stream, listing, parameters.pointCount, lastKey);
}

void PollKeyboard(Console& console, KeyCode& lastKey) {
    if (ConsoleKeyPressed(console)) ReadKeyCode(console, lastKey);
}

}  // namespace

CheckResult CheckCircuit(CircuitText& text, NetworkModel& model, AnalysisParameters& parameters) {
    ClearNetworkModel(model);
    const CheckResult result = ParseCircuit(text, model);
    if (!CheckFailed(result)) ApplyNodeDefaults(parameters, model.highestNode, model.groundIsZero);
    return result;
}

void RunAnalysis(Console& console, OutputStream& stream, const std::string& fileName, const CircuitText& text,
                 const NetworkModel& model, AnalysisParameters& parameters, KeyCode& lastKey, Graphics& graphics,
                 PlotMemory* memory) {
    Listing listing;
    listing.name = fileName;
    // A result left over from earlier output must not be taken for the
    // listing's own.
    StreamClearIoResult(stream);

    const int16_t n = UsableNodeCount(model.highestNode, model.groundIsZero);
    if (n < 2) {
        ShowError(console, NO_CIRCUIT_MESSAGE);
        lastKey = KEY_ESCAPE;
        return;
    }

    if (!SettleParameters(console, text, model, parameters, n, lastKey)) return;

    listing.destination = parameters.listDestination;
    Traces traces;
    if (!PrepareOutput(console, stream, parameters, fileName, listing, traces, lastKey, graphics)) return;
    const bool keeping = parameters.plotMode && memory != nullptr;
    if (keeping) {
        BeginSweepPoints(memory->shown, parameters);
        memory->referenceDrawn = memory->hasReference;
        if (memory->hasReference) {
            DrawReferenceTraces(graphics, traces, parameters, GetPlotArea(graphics).width, memory->reference);
        }
    }

    Sweep sweep;
    SweepBegin(sweep, parameters, n);
    ResponseWork work;
    SweepStep step;
    do {
        if (!SweepNext(sweep, model, work, step)) break;
        if (!parameters.plotMode && step.hasFinished) {
            ListPoint(console, stream, listing, static_cast<int16_t>(step.k - 1), step.finished, step.finishedHasDelay,
                      lastKey);
        }
        // The plot grows while the sweep runs, one segment per curve a point.
        if (parameters.plotMode) DrawSweepStep(graphics, traces, step, parameters.pointCount);
        if (keeping) KeepSweepPoint(memory->shown, step);
        PollKeyboard(console, lastKey);
    } while (lastKey != KEY_ESCAPE && !listing.ioError);

    if (parameters.plotMode) return;
    const FileResult ended = EndListing(console, stream, listing, lastKey);
    if (FileFailed(ended)) ShowErrorUntilEscape(console, ended.text + ". Press ESCAPE", lastKey);
}
