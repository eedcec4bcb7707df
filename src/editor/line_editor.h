// Edits one line of text in place on the screen, returning to the caller on
// every key that concerns more than the line (Return, Escape, vertical moves,
// page keys, line deletion) and on horizontal keys that would leave it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/screen.h"
#include "ui/console_helpers.h"

constexpr int16_t FILE_NAME_FIELD_LENGTH = 30;

// The caller shows the text and puts the cursor on the character at
// `position` before the call.  The text (at most ROW_TEXT_CAPACITY characters, or as long
// as it came if longer) is copied back whatever the exit key, Escape
// included.
void EditField(Console& console, std::string& text, int16_t maxLength, int16_t& position, KeyCode& key,
               bool& insertMode);

// Where a field that keeps to cells of its own stands (a file name field):
// the column of its first cell, its row, and how many cells it has.
struct FieldView {
    int16_t column = 1;
    int16_t row = 1;
    int16_t width = 0;  // 0: the field reaches to the row's end
};

// EditField a key at a time, for a caller whose own copy of the text is to
// follow the screen key by key (the circuit editor's, which a signal may
// have to save at any moment).  Begin with the cursor placed as for
// EditField; each step reads and carries out one key and is false on the
// key that ends the edit.  The text so far is in field.text.
struct LineField {
    std::string text;
    std::size_t capacity = ROW_TEXT_CAPACITY;
    int16_t origin = 0;  // the column of position 0
    int16_t row = 1;
    int16_t maxLength = ROW_TEXT_CAPACITY;  // the positions a character may be typed at
    FieldView view;
};

void LineFieldBegin(Console& console, LineField& field, std::string_view text, int16_t maxLength, int16_t& position);
bool LineFieldStep(Console& console, LineField& field, int16_t& position, KeyCode& key, bool& insertMode);

// A text longer than its view scrolls within it: the view shows the text
// from the first character that lets the cursor stand on the view's cells
// or the one just right of them, so a text that fits is shown whole from
// its start.  Draws the view's cells and leaves the cursor on its place.
void DrawFieldView(Console& console, std::string_view text, const FieldView& view, int16_t position);
// EditField in a view: the caller has drawn it (DrawFieldView).
void EditFieldInView(Console& console, std::string& text, const FieldView& view, int16_t maxLength, int16_t& position,
                     KeyCode& key, bool& insertMode);
