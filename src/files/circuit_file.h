// Circuit files: plain text, one circuit line per text line, CR LF line ends.
// Reading takes at most 100 lines of 79 characters, expands tabs, ends at the
// first Ctrl-Z, and treats an LF without CR as an ordinary character.
#pragma once

#include <string>
#include <string_view>

#include "circuit/circuit_text.h"
#include "platform/console/screen.h"

// Tabs to blanks with stops every 8 columns; at most 79 characters.
CircuitLine ExpandTabs(std::string_view line);

// Reads an already named file into lines and lineCount; on failure shows
// "File Load Failed: " + the texts and sets failed.
void ReadCircuitFile(Console& console, std::string_view name, CircuitText& text, bool& failed);

// Creates or truncates the file and writes the lines; on failure shows
// "File Save Failed: " + the texts and sets failed.
void WriteCircuitFile(Console& console, std::string_view name, const CircuitText& text, bool& failed);

// Loads the named file without a dialog (the command line).  ".CKT" is
// appended to a name without "."; on failure the name is emptied and the
// text cleared.
void LoadNamedCircuit(Console& console, std::string& name, CircuitText& text, bool& failed);
