/*
 * Parses the texts of --set and --step and writes chosen values into a circuit text. Parsing and
 * applying are separate: ReadValueChoice and ReadValueStepping see only the option's text, while
 * ApplyValueChoices looks the names up in a circuit. Values stay strings throughout, so what the
 * user typed reaches the circuit unchanged; only values computed for a range or a series are
 * formatted here. The parsing helpers report by string, empty for success, and callers pass the
 * first fault on.
 */
#include "shell/value_options.h"

#include <cmath>

#include "circuit/component_values.h"
#include "circuit/engineering_value.h"
#include "circuit/value_series.h"

namespace {

constexpr std::string_view RANGE_MARK = "..";

// NAME=REST, both parts present.
std::string SplitChoice(std::string_view text, std::string_view option, std::string& name, std::string_view& rest) {
    // Splits at the first "=", and an empty name is refused. An empty rest, as in "R1=", passes
    // here; the callers deal with it when they read the value or list.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        return std::string(option) + " takes NAME=" + (option == "--set" ? "VALUE" : "LIST") + ", not " +
               std::string(text);
    }
    name = std::string(text.substr(0, equals));
    rest = text.substr(equals + 1);
    if (!IsSingleField(name)) return std::string(option) + " " + std::string(text) + ": no component has that name";
    return {};
}

// A field the circuit text can hold; what it means is the check's to say.
std::string ValueFieldFault(std::string_view option, std::string_view value) {
    if (IsSingleField(value)) return {};
    if (value.empty()) return std::string(option) + ": a value is missing";
    return std::string(option) + ": \"" + std::string(value) +
           "\" is not one value (a value has no blank, tab, comma or apostrophe)";
}

// An end of a range, a value above 0.
bool ReadRangeEnd(std::string_view text, double& value) {
    if (!IsSingleField(text)) return false;
    const EngineeringValue read = ReadEngineeringValue(text);
    value = read.value;
    // Zero and negative ends are refused because the spaced range divides by one end and raises
    // the ratio to a power; infinity would spoil the same sum.
    return read.code == ValueCode::Ok && value > 0 && std::isfinite(value);
}

std::string RangeEnds(std::string_view range, std::string_view option, double& from, double& to,
                      std::string_view& fromText, std::string_view& toText) {
    // The range must contain "..", which both callers make sure of. "1k..10k" has it at 2, giving
    // "1k" and, from 4 on, "10k". Both results are views into range.
    const std::size_t mark = range.find(RANGE_MARK);
    fromText = range.substr(0, mark);
    toText = range.substr(mark + RANGE_MARK.size());
    if (!ReadRangeEnd(fromText, from) || !ReadRangeEnd(toText, to)) {
        return std::string(option) + ": the ends of a range are values above 0, as 1k..10k";
    }
    return {};
}

std::string CountFault(std::string_view option, std::size_t count) {
    if (count <= static_cast<std::size_t>(MAX_STEPPED_RUNS)) return {};
    return std::string(option) + ": more than " + std::to_string(MAX_STEPPED_RUNS) + " values";
}

// E12:1k..10k.
std::string ReadSeriesRange(std::string_view option, ValueSeries series, std::string_view range,
                            std::vector<std::string>& values) {
    double from = 0, to = 0;
    std::string_view fromText, toText;
    if (range.find(RANGE_MARK) == std::string_view::npos) {
        return std::string(option) + ": a series takes a range, as E12:1k..10k";
    }
    std::string fault = RangeEnds(range, option, from, to, fromText, toText);
    if (!fault.empty()) return fault;
    std::vector<DecimalValue> found(static_cast<std::size_t>(MAX_STEPPED_RUNS));
    const int count = ListSeriesValues(series, from, to, found);
    if (count == 0) return std::string(option) + ": no value of the series lies in that range";
    // Has to stay ahead of the loop below: found has only MAX_STEPPED_RUNS slots, and a larger
    // count would index past them.
    fault = CountFault(option, static_cast<std::size_t>(count));
    if (!fault.empty()) return fault;
    for (int i = 0; i < count; ++i) values.emplace_back(TextView(FormatValueText(found[static_cast<std::size_t>(i)])));
    return {};
}

// 1k..10k/5: the ends as written, the values between them on a logarithmic
// scale.
std::string ReadSpacedRange(std::string_view option, std::string_view range, std::vector<std::string>& values) {
    const std::size_t slash = range.rfind('/');
    if (slash == std::string_view::npos) {
        return std::string(option) + ": a range takes the number of values (1k..10k/5) or a series (E12:1k..10k)";
    }
    int count = 0;
    const std::string countText(range.substr(slash + 1));
    char* end = nullptr;
    const long parsed = std::strtol(countText.c_str(), &end, 10);
    // strtol stops at the first character that isn't part of the number, so "5x" leaves end on the
    // x, and a number too big for long comes back as an extreme value that the limits refuse. At
    // least 2 keeps the divisor count - 1 above zero. Since a ".." after the slash fails here too,
    // the part before the slash is sure to hold the mark RangeEnds needs.
    if (countText.empty() || *end != '\0' || parsed < 2 || parsed > MAX_STEPPED_RUNS) {
        return std::string(option) + ": the number of values after \"/\" must be 2 to " +
               std::to_string(MAX_STEPPED_RUNS);
    }
    count = static_cast<int>(parsed);
    double from = 0, to = 0;
    std::string_view fromText, toText;
    const std::string fault = RangeEnds(range.substr(0, slash), option, from, to, fromText, toText);
    if (!fault.empty()) return fault;
    values.emplace_back(fromText);
    const long double ratio = static_cast<long double>(to) / from;
    // Fills in only the values between the ends, none for a count of 2. For 1k..10k/5 the ratio is
    // 10 and the exponents are 1/4, 2/4 and 3/4, giving 1778.28, 3162.28 and 5623.41 after
    // rounding to six digits. A range written from high to low has a ratio below 1 and runs
    // downwards.
    for (int i = 1; i + 1 < count; ++i) {
        const long double v = from * std::pow(ratio, static_cast<long double>(i) / (count - 1));
        const DecimalValue decimal = RoundedDecimal(DecimalOf(static_cast<double>(v)), RANGE_VALUE_DIGITS);
        values.emplace_back(TextView(FormatValueText(decimal)));
    }
    values.emplace_back(toText);
    return {};
}

std::string ReadList(std::string_view option, std::string_view list, std::vector<std::string>& values) {
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = list.find(',', from);
        // A comma at the end leaves one more, empty item, and "1k,,2k" an empty one in the middle;
        // both go through ValueFieldFault like the others. Items before a faulty one are already
        // in values when the fault is returned.
        const std::string_view item = list.substr(from, comma == std::string_view::npos ? list.npos : comma - from);
        const std::string fault = ValueFieldFault(option, item);
        if (!fault.empty()) return fault;
        values.emplace_back(item);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return CountFault(option, values.size());
}

}  // namespace

std::string ComponentLookupFault(const ComponentMatch& match, std::string_view name) {
    const std::string component(match.componentName);
    switch (match.lookup) {
        case ComponentLookup::Found: return {};
        case ComponentLookup::NotFound: return "the circuit has no component " + std::string(name);
        case ComponentLookup::TwoComponents:
            return component + " names two components, lines " + std::to_string(match.line) + " and " +
                   std::to_string(match.otherLine);
        case ComponentLookup::NoSecondLine: return component + " has no second line";
        // Leaves the switch for the message below, which points the user to the owner's name with
        // .2, as V1.2.
        case ComponentLookup::SecondLine: break;
    }
    return std::string(name) + " is the second line of " + std::string(match.owner) + " (line " +
           std::to_string(match.otherLine) + "): its value is " + std::string(match.owner) + ".2";
}

std::string ReadValueChoice(std::string_view text, ValueChoice& choice) {
    std::string_view value;
    // Set before anything can fail, since the value's fault message starts with it and
    // ApplyValueChoices quotes it later. SplitChoice still gets the bare "--set", which it
    // compares to choose between VALUE and LIST in its message.
    choice.option = "--set " + std::string(text);
    const std::string fault = SplitChoice(text, "--set", choice.name, value);
    if (!fault.empty()) return fault;
    choice.value = std::string(value);
    return ValueFieldFault(choice.option, value);
}

std::string ReadValueStepping(std::string_view text, ValueStepping& stepping) {
    std::string_view list;
    stepping.option = "--step " + std::string(text);
    // A stepping used again would otherwise keep its old values, as the readers only append.
    stepping.values.clear();
    const std::string fault = SplitChoice(text, "--step", stepping.name, list);
    if (!fault.empty()) return fault;
    const std::size_t colon = list.find(':');
    ValueSeries series{};
    // The order of the tests decides the form: a known series name before a colon, then "..", then
    // a plain list. An unknown name before the colon is no fault here; "X:1k..10k" goes on as a
    // spaced range and is refused there for its missing "/".
    if (colon != std::string_view::npos && ValueSeriesFromName(list.substr(0, colon), series)) {
        return ReadSeriesRange(stepping.option, series, list.substr(colon + 1), stepping.values);
    }
    if (list.find(RANGE_MARK) != std::string_view::npos) return ReadSpacedRange(stepping.option, list, stepping.values);
    return ReadList(stepping.option, list, stepping.values);
}

bool ApplyValueChoices(CircuitText& text, std::span<const ValueChoice> choices, bool ignoreCase,
                       std::vector<ChangedLine>& changed, std::string& message) {
    for (const ValueChoice& choice : choices) {
        // Looked up anew for each choice, in the text as the choices before it left it, so no
        // field position found before an earlier replacement is used.
        const ComponentMatch match = FindComponentValue(text, choice.name, ignoreCase);
        const std::string fault = ComponentLookupFault(match, choice.name);
        if (!fault.empty()) {
            message = choice.option + ": " + fault;
            return false;
        }
        if (!ReplaceValueField(text, match.field, choice.value)) {
            message = choice.option + ": line " + std::to_string(match.field.line) + " would be longer than " +
                      std::to_string(MAX_LINE_LENGTH) + " characters";
            return false;
        }
        // Recorded only after the replacement worked. The list isn't cleared here, so entries add
        // to what the caller passed in, and one line may appear more than once.
        changed.push_back({match.field.line, choice.option});
    }
    return true;
}

std::string ChangedLineNote(std::span<const ChangedLine> changed, int16_t line) {
    std::string note;
    for (const ChangedLine& entry : changed) {
        // No break, so the last entry for the line wins, matching the value the text ends up with:
        // after --set R1=1k and --set R1=2k the note names R1=2k.
        if (entry.line == line) note = " (" + entry.option + ")";
    }
    return note;
}
