/*
 * Finds where a named component's value stands in the circuit text and overwrites it there. A
 * lookup lists the components afresh with the check's own tokenizer, picks the entry that bears
 * the name, then takes that line apart again to get column and length. Reading and replacing work
 * from that position alone, so a position found before an edit to the same line may no longer fit
 * after it. Nothing is kept between calls, and the names handed back are views into the text or
 * into the caller's name.
 */
#include "circuit/component_values.h"

#include <algorithm>
#include <optional>

namespace {

// Must name the same letters the check reads as line pairs; with one left out, the second line of
// its pairs would be listed as a component of its own.
bool IsTwoLineKind(char kind) { return kind == 'V' || kind == 'I' || kind == 'T' || kind == 'O' || kind == 'S'; }

// The same four characters at which the tokenizer stops, so a value that passes here is read back
// as one whole field.
bool EndsField(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\''; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b, bool ignoreCase) {
    if (!ignoreCase) return a == b;
    // The sizes are compared first because std::equal takes its length from a alone and would run
    // past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

constexpr std::string_view SECOND_LINE_SUFFIX = ".2";

struct Lookup {
    int16_t first = -1;   // index into the list of the first component of the name
    int16_t second = -1;  // of a second one
};

// Goes on past the first hit, since a second one makes the name ambiguous; a third or later one
// changes nothing.
Lookup LookUp(const ComponentList& list, std::string_view name, bool ignoreCase) {
    Lookup found;
    for (int16_t i = 0; i < list.count; ++i) {
        if (!SameName(list.entries[static_cast<std::size_t>(i)].name, name, ignoreCase)) continue;
        if (found.first < 0) {
            found.first = i;
        } else if (found.second < 0) {
            found.second = i;
        }
    }
    return found;
}

// The name of a second line, which names no component: its owner.
ComponentMatch SecondLineOwner(const CircuitText& text, const ComponentList& list, std::string_view name,
                               bool ignoreCase) {
    ComponentMatch match;
    match.componentName = name;
    for (int16_t i = 0; i < list.count; ++i) {
        const ComponentEntry& entry = list.entries[static_cast<std::size_t>(i)];
        if (entry.secondLine == 0) continue;
        TextPlace place;
        // FetchNextLine steps forward before it reads, so the place starts one line early.
        place.lineIndex = static_cast<int16_t>(entry.secondLine - 1);
        const std::optional<std::string_view> typeField = FetchNextLine(text, text.lineCount, place);
        if (!typeField || !SameName(*typeField, name, ignoreCase)) continue;
        match.lookup = ComponentLookup::SecondLine;
        match.owner = entry.name;
        match.otherLine = entry.line;
        return match;
    }
    return match;
}

// Needs found.first to be a valid index; the callers test it.
ComponentMatch MatchOf(const CircuitText& text, const ComponentList& list, const Lookup& found, std::string_view name,
                       bool second) {
    ComponentMatch match;
    match.componentName = name;
    match.secondLine = second;
    const ComponentEntry& entry = list.entries[static_cast<std::size_t>(found.first)];
    match.line = entry.line;
    // Comes before the choice of line, so V1.2 with two components V1 is reported as ambiguous,
    // whether or not they have second lines.
    if (found.second >= 0) {
        match.lookup = ComponentLookup::TwoComponents;
        match.otherLine = list.entries[static_cast<std::size_t>(found.second)].line;
        return match;
    }
    const int16_t line = second ? entry.secondLine : entry.line;
    if (line == 0) {
        match.lookup = ComponentLookup::NoSecondLine;
        return match;
    }
    match.lookup = ComponentLookup::Found;
    match.field = ValueFieldOf(text, line);
    return match;
}

}  // namespace

void ListComponents(const CircuitText& text, ComponentList& list) {
    list.count = 0;
    TextPlace place;
    // Each entry uses up at least one line, so the bound cannot cut a text short.
    while (list.count < MAX_COMPONENTS) {
        const std::optional<std::string_view> typeField = FetchNextLine(text, text.lineCount, place);
        if (!typeField) return;
        if (typeField->empty()) continue;
        ComponentEntry& entry = list.entries[static_cast<std::size_t>(list.count++)];
        entry = ComponentEntry{*typeField, place.lineIndex, 0};
        if (!IsTwoLineKind(typeField->front())) continue;
        // The check takes the next line as the second one whatever it holds,
        // and refuses the pair when it is no line of the kind.
        const std::optional<std::string_view> secondType = FetchNextLine(text, text.lineCount, place);
        if (!secondType) return;
        // A blank or comment line is still used up as the second line, but secondLine stays 0 and
        // the pair counts as cut short.
        if (!secondType->empty()) entry.secondLine = place.lineIndex;
    }
}

ComponentMatch FindComponentValue(const CircuitText& text, std::string_view name, bool ignoreCase) {
    ComponentList list;
    ListComponents(text, list);
    const Lookup whole = LookUp(list, name, ignoreCase);
    if (whole.first >= 0) return MatchOf(text, list, whole, name, false);
    // The name must be longer than the suffix, so ".2" alone never leaves an empty stem to look
    // up.
    if (name.size() > SECOND_LINE_SUFFIX.size() && name.ends_with(SECOND_LINE_SUFFIX)) {
        const std::string_view stem = name.substr(0, name.size() - SECOND_LINE_SUFFIX.size());
        const Lookup owner = LookUp(list, stem, ignoreCase);
        if (owner.first >= 0) return MatchOf(text, list, owner, stem, true);
    }
    return SecondLineOwner(text, list, name, ignoreCase);
}

ValueField ValueFieldOf(const CircuitText& text, int16_t line) {
    ValueField field;
    field.line = line;
    TextPlace place;
    place.lineIndex = static_cast<int16_t>(line - 1);
    FetchNextLine(text, text.lineCount, place);
    NextField(place.rest, place.position);  // node 1
    NextField(place.rest, place.position);  // node 2
    const std::string_view taken = NextField(place.rest, place.position);
    // The position is just after the field, so its length is taken off: in "R1 1 2 4k7" it is 11,
    // and 11 - 3 gives column 8. In "R1 1 2" nothing is taken and the column is 7, one past the
    // end.
    field.column = static_cast<int16_t>(place.position - static_cast<int16_t>(taken.size()));
    field.length = static_cast<int16_t>(taken.size());
    return field;
}

std::string_view ValueFieldText(const CircuitText& text, const ValueField& field) {
    const std::string_view line = TextView(text.lines[static_cast<std::size_t>(field.line)]);
    // Clamped because substr throws when it starts beyond the end; a column past the line then
    // gives empty text.
    const auto from = std::min(line.size(), static_cast<std::size_t>(field.column - 1));
    return line.substr(from, static_cast<std::size_t>(field.length));
}

bool IsSingleField(std::string_view value) {
    // none_of holds for an empty range, hence the separate test for an empty value.
    return !value.empty() && std::none_of(value.begin(), value.end(), EndsField);
}

bool ReplaceValueField(CircuitText& text, const ValueField& field, std::string_view value) {
    if (!IsSingleField(value) || field.line < 1 || field.line > MAX_LINES) return false;
    CircuitLine& line = text.lines[static_cast<std::size_t>(field.line)];
    const std::string_view old = TextView(line);
    const auto from = std::min(old.size(), static_cast<std::size_t>(field.column - 1));
    const std::string_view before = old.substr(0, from);
    const std::string_view after = old.substr(std::min(old.size(), from + static_cast<std::size_t>(field.length)));
    // A missing value is put between the node field and what follows it
    // (a comment, say), apart from both.
    const bool blankBefore = !before.empty() && !EndsField(before.back());
    const bool blankAfter = !after.empty() && !EndsField(after.front());
    // The two flags count as 0 or 1: 10k put into "R1 1 2" makes 6 + 1 + 3 + 0 + 0 = 10.
    const std::size_t length = before.size() + blankBefore + value.size() + blankAfter + after.size();
    if (length > static_cast<std::size_t>(MAX_LINE_LENGTH)) return false;
    // Built apart from the line because before and after are views into it, and writing in place
    // would overwrite what is still to be copied.
    CircuitLine changed;
    AssignText(changed, before);
    if (blankBefore) AppendText(changed, " ");
    AppendText(changed, value);
    if (blankAfter) AppendText(changed, " ");
    AppendText(changed, after);
    line = changed;
    return true;
}
