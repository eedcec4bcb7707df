// The full-screen circuit text editor of the menu's E command: one text line
// per screen row, each line edited by the line field editor, with the moves
// between lines, paging, splitting and joining, and line deletion added.
// The cursor line and column stay in the CircuitText, so the next entry (or
// the circuit check, which puts them on a faulty field) decides where
// editing resumes.
#pragma once

#include "circuit/circuit_text.h"
#include "platform/console/keys.h"
#include "platform/console/screen.h"

// Runs until Escape; key is then 27.  insertMode is the program's, kept from
// one use of the editor to the next.
void EditCircuitText(Console& console, CircuitText& text, KeyCode& key, bool& insertMode);
