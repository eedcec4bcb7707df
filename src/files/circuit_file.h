// Circuit files: plain text, one circuit line per text line, CR LF line ends.
// Reading takes at most 100 lines of 79 characters, expands tabs and ends at
// the first Ctrl-Z.  CR, LF and CR LF each end a line: files written on this
// system end their lines with LF alone, and reading those as one long line
// would lose all but its first 79 characters at the next save.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "circuit/circuit_text.h"
#include "platform/console/screen.h"

constexpr std::string_view CIRCUIT_EXTENSION = ".CKT";

// What reading left out, so that the user can be told before a save drops it
// for good.  The interactive load shows it with ShowReadWarnings; the batch
// commands print it their own way.
struct CircuitReadReport {
    bool moreThanMaxLines = false;              // lines after the 100th were not read
    int16_t cutLineCount = 0;                   // lines of which characters after the 79th were dropped
    int16_t firstCutLine = 0;                   // the first of them (0: none)
    std::array<bool, MAX_LINES + 1> lineCut{};  // by line number, from 1
};

// Tabs to blanks with stops every 8 columns; at most 79 characters.  `cut`
// tells whether characters were dropped to keep within 79.
CircuitLine ExpandTabs(std::string_view line);
CircuitLine ExpandTabs(std::string_view line, bool& cut);

// Reads an already named file into lines and lineCount; on failure shows
// "File Load Failed: " + the texts and sets failed, and the lines read up to
// the failure are left in `text`: a load reads into a scratch text (see
// LoadCircuitFile).  The large rest of an overlong line is passed over in
// blocks, so a huge file without line ends loads as fast as the disc reads it.
void ReadCircuitFile(Console& console, std::string_view name, CircuitText& text, bool& failed,
                     CircuitReadReport& report);
void ReadCircuitFile(Console& console, std::string_view name, CircuitText& text, bool& failed);

// The load itself: the file read whole replaces `text` (cursor at 1, 1).  A
// load that fails (the open, a read or the close) shows its message and
// leaves `text` exactly as it was, so that the circuit in memory is never
// lost to a file that cannot be read.
void LoadCircuitFile(Console& console, std::string_view name, CircuitText& text, bool& failed,
                     CircuitReadReport& report);

// "Warning: File has more than 100 Lines; Saving it will Drop the Rest" and
// "Warning: Lines longer than 79 Characters were Cut", each once, with
// ShowError.
void ShowReadWarnings(Console& console, const CircuitReadReport& report);

// Writes the lines, each with CR LF, as a new file that replaces the old one
// only when all of it is on the disc; on failure the old file is as it was,
// and "File Save Failed: " + the texts is shown and failed set.
void WriteCircuitFile(Console& console, std::string_view name, const CircuitText& text, bool& failed);

// Loads the named file without a dialog (the command line, the batch
// commands).  ".CKT" is appended to a name without "."; the name must name
// one file exactly (no pattern; case aside).  On failure the name is emptied
// and the text is left as it was.  It shows no warnings: that is the
// caller's choice.
void LoadNamedCircuit(Console& console, std::string& name, CircuitText& text, bool& failed, CircuitReadReport& report);
void LoadNamedCircuit(Console& console, std::string& name, CircuitText& text, bool& failed);
