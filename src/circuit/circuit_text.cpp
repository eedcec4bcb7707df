// The circuit text and its field tokenizer.  Every step removes characters
// from the front of a view of the line and adds their number to the
// position, so that after the steps of one line the position is the column
// of the first character not yet taken: the place the editor returns to when
// the check finds a fault.
#include "circuit/circuit_text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An apostrophe can never belong to a field: it starts a comment.
bool EndsField(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\''; }

std::size_t SkipBlanks(std::string_view rest, std::size_t i) {
    while (i < rest.size() && IsBlank(rest[i])) {
        ++i;
    }
    return i;
}

void RemoveFront(std::string_view& rest, std::size_t count, int16_t& position) {
    position = static_cast<int16_t>(position + static_cast<int16_t>(count));
    rest.remove_prefix(count);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks and tabs, at most one comma, blanks and tabs again.
void SkipSeparators(std::string_view& rest, int16_t& position) {
    std::size_t i = SkipBlanks(rest, 0);
    if (i < rest.size() && rest[i] == ',') {
        i = SkipBlanks(rest, i + 1);
    }
    RemoveFront(rest, i, position);
}

}  // namespace

void ClearCircuitText(CircuitText& text) {
    for (CircuitLine& line : text.lines) {
        line.length = 0;
    }
    text.lineCount = 0;
    text.cursorLine = 1;
    text.cursorColumn = 1;
}

// A second comma right after the separator, or an apostrophe, ends the field
// before it begins: the field is empty and the character stays in `rest`.
std::string_view NextField(std::string_view& rest, int16_t& position) {
    SkipSeparators(rest, position);
    std::size_t i = 0;
    while (i < rest.size() && !EndsField(rest[i])) {
        ++i;
    }
    const std::string_view field = rest.substr(0, i);
    RemoveFront(rest, i, position);
    return field;
}

// A leading field is taken for a line number by its first character alone,
// and only one such field is skipped.
std::optional<std::string_view> FetchNextLine(const CircuitText& text, int16_t count, TextPlace& place) {
    // The table holds MAX_LINES lines whatever count claims.
    if (place.lineIndex >= count || place.lineIndex >= MAX_LINES) {
        return std::nullopt;
    }
    place.lineIndex = static_cast<int16_t>(place.lineIndex + 1);
    place.position = 1;
    place.rest = TextView(text.lines[place.lineIndex]);
    std::string_view typeField = NextField(place.rest, place.position);
    if (!typeField.empty() && IsDigit(typeField.front())) {
        typeField = NextField(place.rest, place.position);
    }
    return typeField;
}
