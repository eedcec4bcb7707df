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
};

void LineFieldBegin(Console& console, LineField& field, std::string_view text, int16_t maxLength, int16_t& position);
bool LineFieldStep(Console& console, LineField& field, int16_t& position, KeyCode& key, bool& insertMode);
