// The standard output text stream that a listing points at the console, a
// list file or the printer (printer.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/screen.h"
#include "platform/host/host_files.h"
#include "platform/host/printer.h"
#include "platform/host/result_codes.h"

// LIST_FILE rather than FILE, which would shadow the C library's FILE.
enum class StreamTarget : uint8_t { Console, ListFile, Printer };

// Like a DOS text stream: an I/O result that stays set (and makes later
// writes do nothing) until it is cleared.  Line ends are CR LF on a file or
// the printer and a line break on the console.
struct OutputStream {
    StreamTarget target = StreamTarget::Console;
    std::string assignedName;  // the file assigned, for StreamRewrite
    HostFile file{};
    Printer printer{};
    int16_t ioResult = IO_OK;
};

void StreamInit(OutputStream& stream);               // on the console
int16_t StreamIoResult(const OutputStream& stream);  // the pending code; reading it changes nothing
void StreamClearIoResult(OutputStream& stream);

// Both do nothing while a result is pending, as a DOS text stream did: an
// error during the header shows up when the first row reads the result.
// What the printer does not take at once waits (below).
void StreamWrite(OutputStream& stream, Console& console, std::string_view text);
void StreamWriteLineEnd(OutputStream& stream, Console& console);

// File: assign a name (no disc access yet), then create or truncate it.
void StreamAssignFile(OutputStream& stream, std::string_view name);
void StreamRewrite(OutputStream& stream);
void StreamRewriteNew(OutputStream& stream);  // as HostCreateNew: no existing name, no link

// Printer (printer.h): a spooler that cannot start (none on PATH) gives
// IO_DRIVE_NOT_READY; one that stops reading, that does not exit in time,
// or that exits with failure, IO_DEVICE_WRITE_FAULT, and a write that gave
// up makes all later ones fail so too.
void StreamOpenPrinter(OutputStream& stream);

// The printer's waits for a slow spooler, driven by the caller so that it
// can look at the keyboard between the steps: while StreamWaiting, each
// StreamWaitStep waits a few milliseconds; StreamGiveUpWaiting ends the
// wait early.  A write given up on, by its time or by the caller, leaves
// IO_DEVICE_WRITE_FAULT pending.  Nothing waits on the other targets.
bool StreamWaiting(const OutputStream& stream);
void StreamWaitStep(OutputStream& stream);
void StreamGiveUpWaiting(OutputStream& stream);

// Begins to close the printer: its input is closed (what was written and
// not yet taken is waited out first, without end but the spooler's time),
// and its exit is then what StreamWaiting waits for.  Nothing on the other
// targets.
void StreamBeginClose(OutputStream& stream);

// Closes a file or the printer (waiting out what is left of the spooler's
// wait); the result, if not 0 and no other result is pending, is left
// pending.  Closing the console does nothing.  A closed file or printer
// takes no more text: writes then give IO_FILE_NOT_OPEN until the stream is
// reassigned.  StreamAssignConsole closes whatever is still open (ignoring
// the result of that) and leaves a pending result pending.
void StreamClose(OutputStream& stream);
void StreamAssignConsole(OutputStream& stream);
