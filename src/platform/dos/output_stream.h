// The standard output text stream that a listing points at the console, a
// list file or the printer (the system's print spooler).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/screen.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/result_codes.h"

// A spooler that takes nothing for this long fails the write; one that has
// not exited this long after its input was closed fails the close.
constexpr int PRINTER_WRITE_WAIT_MS = 5000;
constexpr int PRINTER_CLOSE_WAIT_MS = 10000;

// LIST_FILE rather than FILE, which would shadow the C library's FILE.
enum class StreamTarget : uint8_t { Console, ListFile, Printer };

// Like a DOS text stream: an I/O result that stays set (and
// makes later writes do nothing) until StreamIoResult reads it.  Line ends
// are CR LF on a file or the printer and a line break on the console.
struct OutputStream {
    StreamTarget target = StreamTarget::Console;
    std::string assignedName;  // the file assigned, for StreamRewrite
    DosFile file{};
    int printerPid = -1;        // the spooler process while the printer is open
    int printerFd = -1;         // its standard input
    bool printerStuck = false;  // a write gave up on it; it is offered nothing more
    // How long a write waits for a spooler that takes nothing, and closing
    // for the spooler to exit; tests make them short.
    int printerWriteWaitMs = PRINTER_WRITE_WAIT_MS;
    int printerCloseWaitMs = PRINTER_CLOSE_WAIT_MS;
    int16_t ioResult = IO_OK;
};

void StreamInit(OutputStream& stream);         // on the console
int16_t StreamIoResult(OutputStream& stream);  // returns the pending code and clears it

// Both do nothing while a result is pending, as a DOS text stream did: an
// error during the header shows up when the first row reads the result.
void StreamWrite(OutputStream& stream, Console& console, std::string_view text);
void StreamWriteLineEnd(OutputStream& stream, Console& console);

// File: assign a name (no disc access yet), then create or truncate it.
void StreamAssignFile(OutputStream& stream, std::string_view name);
void StreamRewrite(OutputStream& stream);
void StreamRewriteNew(OutputStream& stream);  // as DosCreateNew: no existing name, no link

// Printer: the listing is piped into the system's print spooler, the `lp`
// command found on PATH, started without a shell and with no user text on
// its command line; its own output goes to /dev/null, never to the screen.
// A spooler that cannot start (none on PATH) gives IO_DRIVE_NOT_READY; one
// that stops reading, or that exits with failure, IO_DEVICE_WRITE_FAULT.
// A write waits at most printerWriteWaitMs for a spooler that takes nothing,
// and less when an Escape is typed meanwhile (the Escape stays waiting); the
// write then fails with IO_DEVICE_WRITE_FAULT, and so do all later ones.
// Closing waits at most printerCloseWaitMs for the spooler to exit (not at
// all for one a write gave up on), and less when given the console and an
// Escape is typed meanwhile (that Escape and the keys before it are taken,
// so that the failure's message waits for a new one), then ends it and its
// process group: IO_DEVICE_WRITE_FAULT.  The spooler is always reaped.
void StreamOpenPrinter(OutputStream& stream);

// Closes a file or the printer (waiting for the spooler); the result, if not
// 0 and no other result is pending, is left pending.  Closing the console
// does nothing.  A closed file or printer takes no more text: writes then
// give IO_FILE_NOT_OPEN until the stream is reassigned.
// StreamAssignConsole closes whatever is still open (ignoring the result of
// that) and leaves a pending result pending.
void StreamClose(OutputStream& stream);
void StreamClose(OutputStream& stream, Console& console);  // the printer's wait ends on Escape
void StreamAssignConsole(OutputStream& stream);
