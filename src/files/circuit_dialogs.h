// The menu's L and S commands: the file name dialogs that load a circuit
// file into the text and save the text to one.
#pragma once

#include <string>

#include "circuit/circuit_text.h"
#include "files/circuit_file.h"
#include "platform/console/keys.h"
#include "platform/console/screen.h"

// key 27: left without choosing a file, or the listing failed; nothing
// changed.  key 13: a file was found and read; a failed read leaves the
// text as it was and empties fileName.  What the load left out is told once.
void LoadCircuitDialog(Console& console, std::string& fileName, CircuitText& text, KeyCode& key);

// key 13 after a successful save, fileName then the name used; key 27 when
// nothing was saved (fileName unchanged).  The text is never changed.
void SaveCircuitDialog(Console& console, std::string& fileName, const CircuitText& text, KeyCode& key);

// "Warning: File has more than 100 Lines; Saving it will Drop the Rest" and
// "Warning: Lines longer than 79 Characters were Cut", each once, with
// ShowError: what a load left out (the dialog's and the command line's).
void ShowReadWarnings(Console& console, const CircuitReadReport& report);
