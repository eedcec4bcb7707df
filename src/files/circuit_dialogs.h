// The menu's L and S commands: the file name dialogs that load a circuit
// file into the text and save the text to one.
#pragma once

#include <string>

#include "circuit/circuit_text.h"
#include "files/circuit_file.h"
#include "files/name_field.h"
#include "platform/console/keys.h"
#include "platform/console/screen.h"

// GaveUp: left without choosing a file, or the listing failed; nothing
// changed.  Done: the file was read into the text, fileName is its name.
// ReadFailed: the file was found and could not be read; the text is as it
// was and fileName empty.  What the load left out is told once.
DialogOutcome LoadCircuitDialog(Console& console, std::string& fileName, CircuitText& text);

// Done after a successful save, fileName then the name used; GaveUp when
// nothing was saved (fileName unchanged).  The text is never changed.
DialogOutcome SaveCircuitDialog(Console& console, std::string& fileName, const CircuitText& text);

// "Warning: File has more than 100 Lines; Saving it will Drop the Rest" and
// "Warning: Lines longer than 79 Characters were Cut", each once, with
// ShowError: what a load left out (the dialog's and the command line's).
void ShowReadWarnings(Console& console, const CircuitReadReport& report);
