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
#include <optional>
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

// Where reading has got to in the text: the line being read (from 1; 0
// before the first), what is left of it (a view into the text's line), and
// position, the column of the first character not yet taken.
struct TextPlace {
    int16_t lineIndex = 0;
    int16_t position = 1;
    std::string_view rest;
};

// Removes the separators and the next field from the front of `rest`,
// adding the number of characters removed to `position`, and returns the
// field (empty when there is none).
std::string_view NextField(std::string_view& rest, int16_t& position);

// Advances `place` to the next line of text (count is the line count): the
// position restarts at 1, and the line's type field is taken, skipping one
// leading field whose first character is a digit (a line number).  Returns
// the type field; at the end of the text nothing, and `place` is unchanged.
std::optional<std::string_view> FetchNextLine(const CircuitText& text, int16_t count, TextPlace& place);
