// The deck reader's parameters and functions.  The .param lines of the main
// circuit (those after .end too) make frame 0, in which the last definition
// of a name holds; each instance being expanded pushes a frame of its own
// with the .subckt line's defaults, the X line's values in their place, and
// the .param lines of the body.  A value is evaluated when first asked for,
// so a definition may name a parameter defined further on, as in ngspice;
// every parameter of a frame is evaluated when the frame is made, so that a
// fault in one that nothing uses is still told, as ngspice tells it.
// .func lines hold anywhere.
#include <cstdio>

#include "spice/spice_deck_work.h"

namespace spice_deck_work {

namespace {
constexpr int32_t MAX_EVALUATION_DEPTH = 128;  // as the expressions' (spice_deck_expression.cpp)

bool IsParamsWord(std::string_view word) { return SameWord(word, "params:"); }

// FNV-1a of the name in lower case.
uint32_t NameHash(std::string_view name) {
    uint32_t hash = 2166136261U;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(Lower(c))) * 16777619U;
    return hash;
}

// The parameter of that name in frame itself; -1 when none.
int32_t FindInFrame(const Reader& reader, int16_t frame, std::string_view name, uint32_t hash) {
    const SpiceFrame& f = reader.work.frames[static_cast<std::size_t>(frame)];
    for (int32_t k = f.first; k < f.first + f.count; ++k) {
        const SpiceParameter& parameter = reader.work.parameters[static_cast<std::size_t>(k)];
        if (parameter.nameHash == hash && SameWord(TokenText(reader, parameter.nameToken), name)) return k;
    }
    return -1;
}

int32_t FindInFrame(const Reader& reader, int16_t frame, std::string_view name) {
    return FindInFrame(reader, frame, name, NameHash(name));
}

// NAME=VALUE in frame, replacing one of that name.
bool AddParameter(Reader& reader, int16_t frame, int32_t nameToken, int32_t valueToken, int16_t evaluatedIn) {
    SpiceWork& work = reader.work;
    int32_t k = FindInFrame(reader, frame, TokenText(reader, nameToken));
    if (k < 0) {
        if (work.parameterCount >= SPICE_MAX_PARAMETERS) {
            FailAt(reader, nameToken, "more parameters than qz reads");
            return false;
        }
        k = work.parameterCount++;
        ++work.frames[static_cast<std::size_t>(frame)].count;
    }
    SpiceParameter& parameter = work.parameters[static_cast<std::size_t>(k)];
    parameter = SpiceParameter{};
    parameter.nameToken = nameToken;
    parameter.nameHash = NameHash(TokenText(reader, nameToken));
    parameter.valueToken = valueToken;
    parameter.frame = evaluatedIn;
    return true;
}

// The NAME=VALUE pairs of a line from token `from` on ("params:" passed
// over); false after a fault.  Each pair is handed to `take`.
template <typename Take>
bool ReadPairs(Reader& reader, int32_t line, int32_t from, Take take) {
    const int32_t count = LineTokens(reader, line);
    int32_t k = from;
    while (k < count) {
        if (IsParamsWord(LineWord(reader, line, k))) {
            ++k;
            continue;
        }
        const int32_t name = LineToken(reader, line, k);
        if (!IsIdentifier(TokenText(reader, name)) || k + 1 >= count || LineWord(reader, line, k + 1) != "=") {
            FailWith(reader, name, "", ": a parameter is NAME=VALUE");
            return false;
        }
        if (k + 2 >= count) {
            FailWith(reader, name, "", "= needs a value");
            return false;
        }
        if (!take(name, LineToken(reader, line, k + 2))) return false;
        k += 3;
    }
    return true;
}

bool IsParamLine(const Reader& reader, int32_t line) {
    return !reader.work.lines[static_cast<std::size_t>(line)].control && IsWord(reader, line, ".param");
}

// The .param lines of the body first..end-1 (nested definitions passed
// over) into frame.
bool CollectBodyParameters(Reader& reader, int16_t frame, int32_t first, int32_t end) {
    for (int32_t k = first; k < end && !reader.report.failed; ++k) {
        if (IsWord(reader, k, ".subckt")) {
            k = SkipDefinition(reader, k) - 1;
            continue;
        }
        if (!IsParamLine(reader, k)) continue;
        if (LineTokens(reader, k) < 2) {
            FailAt(reader, LineToken(reader, k, 0), ".param needs NAME=VALUE");
            return false;
        }
        if (!ReadPairs(reader, k, 1,
                       [&](int32_t name, int32_t value) { return AddParameter(reader, frame, name, value, frame); })) {
            return false;
        }
    }
    return !reader.report.failed;
}

// .func NAME(ARGUMENTS) BODY, or with "=" before the body.
bool AddFunction(Reader& reader, int32_t line) {
    SpiceWork& work = reader.work;
    int32_t count = LineTokens(reader, line);
    if (count < 3) {
        FailFieldCount(reader, line, 3, ".func NAME(ARGUMENTS) {EXPRESSION}");
        return false;
    }
    const int32_t nameToken = LineToken(reader, line, 1);
    if (!IsIdentifier(TokenText(reader, nameToken))) {
        FailWith(reader, nameToken, "", ": a function's name is a word");
        return false;
    }
    const int32_t body = LineToken(reader, line, count - 1);
    if (count >= 4 && LineWord(reader, line, count - 2) == "=") --count;
    if (count - 3 > SPICE_MAX_ARGUMENTS) {
        FailAt(reader, nameToken, "more arguments than qz reads");
        return false;
    }
    int32_t k = FindFunction(reader, TokenText(reader, nameToken));
    if (k < 0) {
        if (work.functionCount >= SPICE_MAX_FUNCTIONS) {
            FailAt(reader, nameToken, "more functions than qz reads");
            return false;
        }
        k = work.functionCount++;
    }
    SpiceFunction& function = work.functions[static_cast<std::size_t>(k)];
    function = SpiceFunction{};
    function.nameToken = nameToken;
    function.bodyToken = body;
    for (int32_t a = 2; a < count - 1; ++a) {
        const int32_t argument = LineToken(reader, line, a);
        if (!IsIdentifier(TokenText(reader, argument))) {
            FailWith(reader, argument, "", ": a function's argument is a word");
            return false;
        }
        function.argumentTokens[static_cast<std::size_t>(function.argumentCount++)] = argument;
    }
    return true;
}

// Every parameter of frame, so that each fault is told.
bool EvaluateFrame(Reader& reader, int16_t frame) {
    const SpiceFrame& f = reader.work.frames[static_cast<std::size_t>(frame)];
    for (int32_t k = f.first; k < f.first + f.count; ++k) {
        const SpiceToken& at =
            reader.work.tokens[static_cast<std::size_t>(reader.work.parameters[static_cast<std::size_t>(k)].nameToken)];
        double value = 0;
        if (!ValueOfParameter(reader, k, at.line, at.column, value)) return false;
    }
    return true;
}

int16_t NewFrame(Reader& reader, int16_t parent, int32_t token) {
    SpiceWork& work = reader.work;
    if (work.frameCount >= static_cast<int32_t>(work.frames.size())) {
        FailAt(reader, token, "subcircuits nested deeper than 16 (one that calls itself?)");
        return -1;
    }
    const auto frame = static_cast<int16_t>(work.frameCount++);
    SpiceFrame& f = work.frames[static_cast<std::size_t>(frame)];
    f.first = work.parameterCount;
    f.count = 0;
    f.parent = parent;
    return frame;
}

}  // namespace

int32_t FindParameterStart(const Reader& reader, int32_t line, int32_t from) {
    const int32_t count = LineTokens(reader, line);
    for (int32_t k = from; k < count; ++k) {
        if (IsParamsWord(LineWord(reader, line, k))) return k;
        if (k + 1 < count && LineWord(reader, line, k + 1) == "=") return k;
    }
    return count;
}

void CollectDeckParameters(Reader& reader) {
    SpiceWork& work = reader.work;
    work.frameCount = 0;
    work.parameterCount = 0;
    work.functionCount = 0;
    const int16_t global = NewFrame(reader, -1, 0);
    for (int32_t k = 0; k < work.lineCount && !reader.report.failed; ++k) {
        if (!work.lines[static_cast<std::size_t>(k)].control && IsWord(reader, k, ".func")) AddFunction(reader, k);
    }
    if (reader.report.failed || !CollectBodyParameters(reader, global, 0, work.lineCount)) return;
    EvaluateFrame(reader, global);
}

// The frame of an instance: the .subckt line's defaults, the body's .param
// lines, and the X line's values (from token xStart on), evaluated in the
// caller's frame, in place of the defaults.  An m= of the X line is no
// parameter (see MultiplierToken).
bool PushInstanceFrame(Reader& reader, const Scope& caller, int32_t xLine, int32_t xStart, int32_t definition,
                       int16_t& frame) {
    frame = NewFrame(reader, caller.frame, LineToken(reader, xLine, 0));
    if (frame < 0) return false;
    const int16_t inner = frame;
    const int32_t defaults = FindParameterStart(reader, definition, 2);
    if (!ReadPairs(reader, definition, defaults,
                   [&](int32_t name, int32_t value) { return AddParameter(reader, inner, name, value, inner); })) {
        return false;
    }
    const int32_t end = SkipDefinition(reader, definition) - 1;
    if (!CollectBodyParameters(reader, inner, definition + 1, end)) return false;
    const bool given = ReadPairs(reader, xLine, xStart, [&](int32_t name, int32_t value) {
        if (SameWord(TokenText(reader, name), "m")) return true;
        const int32_t k = FindInFrame(reader, inner, TokenText(reader, name));
        if (k < 0) {
            SpiceText text;
            AssignText(text, ": subcircuit ");
            AppendText(text, LineWord(reader, definition, 1));
            AppendText(text, " has no such parameter");
            FailWith(reader, name, "", TextView(text));
            return false;
        }
        SpiceParameter& parameter = reader.work.parameters[static_cast<std::size_t>(k)];
        parameter.valueToken = value;
        parameter.frame = caller.frame;
        return true;
    });
    return given && EvaluateFrame(reader, inner);
}

int32_t MultiplierToken(const Reader& reader, int32_t line, int32_t from) {
    const int32_t count = LineTokens(reader, line);
    for (int32_t k = from; k + 2 < count; ++k) {
        if (SameWord(LineWord(reader, line, k), "m") && LineWord(reader, line, k + 1) == "=") {
            return LineToken(reader, line, k + 2);
        }
    }
    return -1;
}

void PopFrame(Reader& reader, int16_t frame) {
    SpiceWork& work = reader.work;
    work.parameterCount = work.frames[static_cast<std::size_t>(frame)].first;
    work.frameCount = frame;
}

int32_t FindParameter(const Reader& reader, int16_t frame, std::string_view name) {
    const uint32_t hash = NameHash(name);
    for (int16_t f = frame; f >= 0; f = reader.work.frames[static_cast<std::size_t>(f)].parent) {
        const int32_t k = FindInFrame(reader, f, name, hash);
        if (k >= 0) return k;
    }
    return -1;
}

// The value of a parameter, named at line:column.
bool ValueOfParameter(Reader& reader, int32_t parameter, int32_t line, int32_t column, double& value) {
    SpiceWork& work = reader.work;
    SpiceParameter& p = work.parameters[static_cast<std::size_t>(parameter)];
    if (p.state == SpiceValueState::Read) {
        value = p.value;
        return true;
    }
    const std::string_view name = TokenText(reader, p.nameToken);
    SpiceText text;
    if (p.state == SpiceValueState::Reading) {
        AssignText(text, "parameter ");
        AppendText(text, name);
        AppendText(text, " depends on itself");
        Fail(reader, line, column, TextView(text));
        return false;
    }
    if (work.evaluationDepth >= MAX_EVALUATION_DEPTH) {
        AssignText(text, "parameters depend on each other deeper than 128, at ");
        AppendText(text, name);
        Fail(reader, line, column, TextView(text));
        return false;
    }
    p.state = SpiceValueState::Reading;
    ++work.evaluationDepth;
    const bool good = EvaluateToken(reader, p.frame, p.valueToken, value);
    --work.evaluationDepth;
    // p may not have moved: the table grows only while frames are made, not while values are read.
    p.state = good ? SpiceValueState::Read : SpiceValueState::Unread;
    p.value = value;
    return good;
}

int32_t FindFunction(const Reader& reader, std::string_view name) {
    for (int32_t k = 0; k < reader.work.functionCount; ++k) {
        if (SameWord(TokenText(reader, reader.work.functions[static_cast<std::size_t>(k)].nameToken), name)) return k;
    }
    return -1;
}

}  // namespace spice_deck_work
