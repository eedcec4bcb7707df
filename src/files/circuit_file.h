// Circuit files: plain text, one circuit line per text line, CR LF line ends.
// Reading takes at most 100 lines of 79 characters, expands tabs and ends at
// the first Ctrl-Z.  CR, LF and CR LF each end a line: files written on this
// system end their lines with LF alone, and reading those as one long line
// would lose all but its first 79 characters at the next save.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/circuit_text.h"
#include "files/file_result.h"
#include "platform/host/host_files.h"

constexpr std::string_view CIRCUIT_EXTENSION = ".CKT";

// What reading left out, so that the user can be told before a save drops it
// for good.  The interactive loads show it with ShowReadWarnings
// (circuit_dialogs.h); the batch commands print it their own way.
struct CircuitReadReport {
    bool moreThanMaxLines = false;              // lines after the 100th were not read
    int16_t cutLineCount = 0;                   // lines of which characters after the 79th were dropped
    int16_t firstCutLine = 0;                   // the first of them (0: none)
    std::array<bool, MAX_LINES + 1> lineCut{};  // by line number, from 1
};

// Reads a file already named: the file read whole replaces `text` (cursor
// at 1, 1).  A load that fails (the open, a read or the close: "File Load
// Failed: " + the texts) leaves `text` exactly as it was, so that the circuit
// in memory is never lost to a file that cannot be read, and the report
// empty.  The large rest of an overlong line is passed over in blocks, so a
// huge file without line ends loads as fast as the disc reads it.
FileResult LoadCircuitFile(std::string_view name, CircuitText& text, CircuitReadReport& report);

// LoadCircuitFile in steps, so that a screen can look at its keys between
// them (the load dialog stops the read of a huge file on Escape):
// BeginCircuitRead opens the file (its failure as LoadCircuitFile's), each
// StepCircuitRead reads about a MiB more and says whether there is more to
// read, and EndCircuitRead closes the file and, when the whole load
// succeeded, replaces `text` and fills the report.  AbandonCircuitRead
// closes the file of a read given up on, which changed nothing.
struct CircuitRead {
    HostFile file{};
    std::vector<char> block;  // the file a block at a time: `at` to `end` is what is left of it
    std::size_t at = 0;
    std::size_t end = 0;
    bool atEnd = false;  // the file ended, or a read failed (ioCode)
    int16_t ioCode = IO_OK;
    std::size_t remaining = SIZE_MAX;  // bytes still to be read
    int blocksLeft = 0;                // blocks this step may still read
    CircuitText text;                  // the lines read so far, a text of their own
    CircuitReadReport report;
    std::string line;  // the line being read, which a step may leave unfinished
    bool lineCut = false;
    bool inLine = false;
    bool lineFeedDue = false;  // the last line ended in CR: an LF right after it belongs to it
    bool done = false;
};
FileResult BeginCircuitRead(CircuitRead& read, std::string_view name);
bool StepCircuitRead(CircuitRead& read);
FileResult EndCircuitRead(CircuitRead& read, CircuitText& text, CircuitReadReport& report);
void AbandonCircuitRead(CircuitRead& read);

// Writes the lines, each with CR LF, as a new file that replaces the old one
// only when all of it is on the disc; on failure the old file is as it was
// ("File Save Failed: " + the texts).
FileResult WriteCircuitFile(std::string_view name, const CircuitText& text);

// A file named on a command line and read as given (the batch commands):
// also a FIFO, a character device, or "-" standard input.  As
// LoadCircuitFile otherwise; a stream is read up to STREAM_READ_LIMIT bytes,
// so that an endless one (/dev/zero) ends too.
constexpr std::size_t STREAM_READ_LIMIT = 16 * 1024 * 1024;
FileResult LoadCircuitStream(std::string_view name, CircuitText& text, CircuitReadReport& report);

// Loads the named file without a dialog (the command line, the batch
// commands).  ".CKT" is appended to a name without "."; the name must name
// one file exactly (no pattern; case aside).  On failure the name is emptied
// and the text is left as it was.  What the read left out is in the report;
// telling it is the caller's choice.
FileResult LoadNamedCircuit(std::string& name, CircuitText& text, CircuitReadReport& report);
