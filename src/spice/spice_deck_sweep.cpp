// The deck reader's control lines: the sweep of .ac (with the tolerance
// .options gives it), the output node of .print or .plot, the commands it
// passes over; and the sweep when the deck has no .ac line.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "params/analysis_parameters.h"
#include "spice/spice_deck_work.h"

namespace spice_deck_work {

namespace {
// .ac dec|oct|lin N F1 F2, or the ac command of a .control block, which is
// the sweep only when the deck has no .ac line.
void ReadAc(Reader& reader, const Scope& scope, int32_t line, bool control) {
    SpiceWork& work = reader.work;
    if (work.acToken >= 0 && work.acFromControl && !control) {
        work.acToken = -1;  // a .ac line comes first, wherever it stands
    } else if (work.acToken >= 0) {
        if (!control) FailAt(reader, LineToken(reader, line, 0), "a second .ac line");
        return;
    }
    work.acToken = LineToken(reader, line, 0);
    work.acFromControl = control;
    if (LineTokens(reader, line) != 5) {
        FailFieldCount(reader, line, 5, control ? "ac dec|oct|lin N F1 F2" : ".ac dec|oct|lin N F1 F2");
        return;
    }
    const std::string_view kindWord = LineWord(reader, line, 1);
    SpiceSweepKind kind = SpiceSweepKind::None;
    if (SameWord(kindWord, "dec")) kind = SpiceSweepKind::Decade;
    if (SameWord(kindWord, "oct")) kind = SpiceSweepKind::Octave;
    if (SameWord(kindWord, "lin")) kind = SpiceSweepKind::Linear;
    if (kind == SpiceSweepKind::None) {
        FailWith(reader, LineToken(reader, line, 1), "", ": the sweep is dec, oct or lin");
        return;
    }
    if (!TokenValue(reader, scope, LineToken(reader, line, 2), work.acPoints) ||
        !TokenValue(reader, scope, LineToken(reader, line, 3), work.acStart) ||
        !TokenValue(reader, scope, LineToken(reader, line, 4), work.acStop)) {
        return;
    }
    work.acKind = kind;
}

}  // namespace

// The sweep of the .ac line, once the whole deck is read: .options may
// follow it.
void SettleSweep(Reader& reader) {
    const SpiceWork& work = reader.work;
    const double n = work.acPoints;
    if (!(n >= 1 && n <= 1E6) || n != std::floor(n)) {
        FailWith(reader, work.acToken + 2, "", ": the number of points is a whole number");
        return;
    }
    SpiceSweep& sweep = reader.circuit.sweep;
    if (!SpiceSweepOf(work.acKind, static_cast<int32_t>(n), work.acStart, work.acStop, sweep, work.relativeTolerance)) {
        FailAt(reader, work.acToken + 3, "the sweep needs 0 < F1 <= F2");
        return;
    }
    if (sweep.pointCount < MIN_POINTS || sweep.pointCount > MAX_POINTS) {
        SpiceText text;
        std::array<char, 24> digits{};
        std::snprintf(digits.data(), digits.size(), "%d", sweep.pointCount);
        AssignText(text, "the sweep has ");
        AppendText(text, digits.data());
        AppendText(text, sweep.pointCount == 1 ? " point; qz sweeps 3 to 541" : " points; qz sweeps 3 to 541");
        FailAt(reader, work.acToken + 2, TextView(text));
        return;
    }
    if (sweep.startFrequency < MIN_FREQUENCY || sweep.stopFrequency > MAX_FREQUENCY) {
        FailAt(reader, work.acToken + 3, "the sweep must lie within 1mHz to 1THz");
    }
}

namespace {
// .options reltol=X: ngspice's tolerance, which its octave sweep uses.
void ReadOptions(Reader& reader, const Scope& scope, int32_t line) {
    for (int32_t k = 1; k + 2 < LineTokens(reader, line); ++k) {
        if (!SameWord(LineWord(reader, line, k), "reltol") || LineWord(reader, line, k + 1) != "=") continue;
        double value = 0;
        if (!TokenValue(reader, scope, LineToken(reader, line, k + 2), value)) return;
        if (!(value > 0 && value < 1)) {
            FailAt(reader, LineToken(reader, line, k + 2), "reltol must lie between 0 and 1");
            return;
        }
        reader.work.relativeTolerance = value;
    }
}

bool IsVoltageForm(std::string_view word) {
    for (const std::string_view form : {"v", "vm", "vdb", "vp", "vr", "vi"}) {
        if (SameWord(word, form)) return true;
    }
    return false;
}

// The first voltage of a print or plot names the output: v(a) or vm(a),
// vdb, vp, vr, vi, within db(...) or mag(...) too, and v(a,b) with a second
// node that is ground for the AC analysis (told once the sources have
// joined the nodes).  from is the token after the command's words.
void ReadPrintForms(Reader& reader, int32_t line, int32_t from, bool control) {
    SpiceWork& work = reader.work;
    if (work.printToken >= 0 && (!work.printFromControl || control)) return;
    for (int32_t k = from; k + 1 < LineTokens(reader, line); ++k) {
        if (!IsVoltageForm(LineWord(reader, line, k))) continue;
        // The parentheses are separators: v(a,b) is "v" "a" "b"; a comma
        // after the node tells a second node.
        const int32_t node = LineToken(reader, line, k + 1);
        const SpiceToken& name = work.tokens[static_cast<std::size_t>(node)];
        std::size_t after = name.offset + name.length;
        while (after < reader.deck.size() && (reader.deck[after] == ' ' || reader.deck[after] == '\t')) ++after;
        const bool second = after < reader.deck.size() && reader.deck[after] == ',' && k + 2 < LineTokens(reader, line);
        work.printToken = node;
        work.printForm = LineToken(reader, line, k);
        work.printSecond = second ? LineToken(reader, line, k + 2) : -1;
        work.printFromControl = control;
        return;
    }
}

bool IsIgnoredCommand(std::string_view word) {
    for (const std::string_view name :
         {".tran",  ".dc",      ".op",    ".noise",  ".tf",      ".sens",  ".pz",    ".disto", ".four",
          ".meas",  ".measure", ".save",  ".option", ".options", ".opt",   ".temp",  ".ic",    ".nodeset",
          ".width", ".model",   ".probe", ".print",  ".plot",    ".title", ".param", ".func"}) {
        if (SameWord(word, name)) return true;
    }
    return false;
}

}  // namespace

void ReadCommand(Reader& reader, const Scope& scope, int32_t line) {
    const std::string_view word = LineWord(reader, line, 0);
    if (SameWord(word, ".ac")) {
        if (scope.definition < 0) ReadAc(reader, scope, line, false);
    } else if (SameWord(word, ".print") || SameWord(word, ".plot")) {
        if (LineTokens(reader, line) >= 2 && SameWord(LineWord(reader, line, 1), "ac")) {
            ReadPrintForms(reader, line, 2, false);
        }
    } else if (SameWord(word, ".options") || SameWord(word, ".option") || SameWord(word, ".opt")) {
        ReadOptions(reader, scope, line);
    } else if (!IsIgnoredCommand(word)) {
        FailWith(reader, LineToken(reader, line, 0), "", " is not read (.include, .lib and the like)");
    }
}

// The ac, print and plot commands of a .control block.
void ReadControlLine(Reader& reader, const Scope& scope, int32_t line) {
    const std::string_view word = LineWord(reader, line, 0);
    if (SameWord(word, "ac")) {
        ReadAc(reader, scope, line, true);
    } else {
        ReadPrintForms(reader, line, 1, true);
    }
}

void DefaultSweep(SpiceSweep& sweep) {
    AnalysisParameters defaults;
    InitAnalysisParameters(defaults);
    sweep = SpiceSweep{};
    sweep.pointCount = defaults.pointCount;
    sweep.startFrequency = defaults.startFrequency;
    sweep.stopFrequency = defaults.stopFrequency;
    sweep.linearAxis = defaults.linearAxis;
}

}  // namespace spice_deck_work

// The deck's own values are recorded before they are checked, so they are in sweep even when the
// result is false. What n means depends on the kind: all the points of a linear sweep, but the
// points per decade or octave otherwise.
bool SpiceSweepOf(SpiceSweepKind kind, int32_t n, double f1, double f2, SpiceSweep& sweep, double relativeTolerance) {
    sweep = SpiceSweep{};
    sweep.kind = kind;
    sweep.perInterval = n;
    sweep.deckStart = f1;
    sweep.deckStop = f2;
    // The negated comparisons refuse NaN too. A finite f2 that is not below f1 also means that f1
    // is finite.
    if (n < 1 || !(f1 > 0) || !(f2 >= f1) || !std::isfinite(f2)) return false;
    sweep.startFrequency = f1;
    sweep.stopFrequency = f2;
    switch (kind) {
        case SpiceSweepKind::Linear:
            sweep.linearAxis = true;
            sweep.pointCount = n;
            return true;
        case SpiceSweepKind::Decade: {
            // floor(decades x N) steps, the ratio fitted so that the last lands on f2.
            const double steps = std::floor(std::log10(f2 / f1) * n);
            // From 1 to 1000 with N = 10 there are 30 steps and 31 points. From 1 to 50, 16.98 is
            // cut to 16 steps and 17 points, and the stop stays at 50. The cap keeps the cast in
            // range when f2 / f1 or N is huge.
            sweep.pointCount = steps > 1E6 ? 1000001 : static_cast<int32_t>(steps) + 1;
            return true;
        }
        case SpiceSweepKind::Octave: {
            // Steps of 2^(1/N) while the frequency stays within the tolerance of f2.
            const double ratio = std::exp(std::log(2.0) / n);
            // The margin lets a last point count that rounding has put just above f2. With N = 1,
            // f2 = 8 and a tolerance of 0.001, the ratio is 2 and the limit 8.016, so a sweep from
            // 1 takes 1, 2, 4 and 8.
            const double last = f2 + ratio * f2 * relativeTolerance;
            double f = f1;
            double previous = f1;
            int32_t count = 0;
            // The count is bounded because a large N brings the ratio so near to 1 that the loop
            // would run very long.
            while (f <= last && count <= 1000000) {
                previous = f;
                ++count;
                f *= ratio;
            }
            sweep.pointCount = count;
            // The sweep ends on the last point taken, which need not be f2: from 1 to 10 with N =
            // 1 it stops at 8, since 16 lies beyond the limit.
            sweep.stopFrequency = previous;
            return true;
        }
        case SpiceSweepKind::None: return false;
    }
    return false;
}
