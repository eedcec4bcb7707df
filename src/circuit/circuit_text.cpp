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
void NextField(std::string_view& rest, std::string_view& field, int16_t& position) {
    SkipSeparators(rest, position);
    std::size_t i = 0;
    while (i < rest.size() && !EndsField(rest[i])) {
        ++i;
    }
    field = rest.substr(0, i);
    RemoveFront(rest, i, position);
}

// A leading field is taken for a line number by its first character alone,
// and only one such field is skipped.
void FetchNextLine(const CircuitText& text, int16_t count, int16_t& lineIndex, int16_t& position, bool& endOfText,
                   std::string_view& rest, std::string_view& typeField) {
    // The table holds MAX_LINES lines whatever count claims.
    if (lineIndex >= count || lineIndex >= MAX_LINES) {
        endOfText = true;
        return;
    }
    lineIndex = static_cast<int16_t>(lineIndex + 1);
    position = 1;
    rest = TextView(text.lines[lineIndex]);
    NextField(rest, typeField, position);
    if (!typeField.empty() && IsDigit(typeField.front())) {
        NextField(rest, typeField, position);
    }
}
