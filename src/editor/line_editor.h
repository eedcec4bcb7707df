// Edits one line of text in place on the screen, returning to the caller on
// every key that concerns more than the line (Return, Escape, vertical moves,
// page keys, line deletion) and on horizontal keys that would leave it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console/screen.h"
#include "ui/console_helpers.h"

constexpr int16_t FILE_NAME_FIELD_LENGTH = 30;

// The caller shows the text and puts the cursor on the character at
// `position` before the call.  The text (at most ROW_TEXT_CAPACITY characters, or as long
// as it came if longer) is copied back whatever the exit key, Escape
// included.
void EditField(Console& console, std::string& text, int16_t maxLength, int16_t& position, KeyCode& key,
               bool& insertMode);
