// The circuit as plain text, and the tokenizer that takes a line apart into
// fields while counting the character position, so that an error can put
// the editor's cursor on the faulty field.
//
// A field is a run of characters without blank, tab, comma or apostrophe.
// Between fields stand any blanks and tabs, at most one comma, and again any
// blanks and tabs.  An apostrophe starts a comment that runs to the line end.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "circuit/fixed_text.h"

constexpr int16_t MAX_LINES = 100;
constexpr int16_t MAX_LINE_LENGTH = 79;

using CircuitLine = FixedText<MAX_LINE_LENGTH>;

struct CircuitText {
    std::array<CircuitLine, MAX_LINES + 1> lines{};  // numbered 1..MAX_LINES; [0] unused
    int16_t lineCount = 0;
    int16_t cursorLine = 1;  // the editor's remembered cursor
    int16_t cursorColumn = 1;
};

void ClearCircuitText(CircuitText& text);

// `rest` is a view into the caller's line; each step removes characters from
// its front and adds their number to `position` (a column, from 1).
void NextField(std::string_view& rest, std::string_view& field, int16_t& position);

// Advances lineIndex to the next line of text (count is the line count),
// restarts position at 1 and takes the line's type field, skipping one
// leading field whose first character is a digit (a line number).  At the end
// of the text only endOfText is set.
void FetchNextLine(const CircuitText& text, int16_t count, int16_t& lineIndex, int16_t& position, bool& endOfText,
                   std::string_view& rest, std::string_view& typeField);
