// The printer: the listing is piped into the system's print spooler, the
// `lp` command found on PATH, started without a shell and with no user text
// on its command line; its own output goes to /dev/null, never to the
// screen.  The output stream (output_stream.h) writes to it.  Nothing here
// reads the keyboard: the waits for a slow spooler are the caller's to drive.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/result_codes.h"

// A spooler that takes nothing for this long fails the write; one that has
// not exited this long after its input was closed fails the close.
constexpr int PRINTER_WRITE_WAIT_MS = 5000;
constexpr int PRINTER_CLOSE_WAIT_MS = 10000;

struct Printer {
    int pid = -1;        // the spooler process while the printer is open
    int inputFd = -1;    // its standard input, which does not block
    bool stuck = false;  // a write gave up on it; it is offered nothing more
    // How long a write waits for a spooler that takes nothing, and closing
    // for the spooler to exit; tests make them short.
    int writeWaitMs = PRINTER_WRITE_WAIT_MS;
    int closeWaitMs = PRINTER_CLOSE_WAIT_MS;
    // The wait in progress: bytes offered that the pipe has not taken yet,
    // or, once its input is closed, the spooler's exit; and when it ends.
    std::string unsent;
    bool awaitingExit = false;
    bool exited = false;  // the spooler was seen to exit after its input was closed
    std::chrono::steady_clock::time_point deadline{};
};

// Starts the spooler in a process group of its own; false when none could
// start (none on PATH).
bool PrinterStart(Printer& printer);
bool PrinterIsOpen(const Printer& printer);

// The printer waits in steps its caller drives, so that the caller can look
// at the keyboard between them and give up: PrinterWrite or
// PrinterCloseInput begins a wait, PrinterWaitStep waits one short slice
// of it while PrinterWaiting, and PrinterGiveUp ends it early.
enum class PrinterProgress : uint8_t { Done, Waiting, Failed };

// Offers the bytes, behind any still unsent: what the pipe takes at once
// goes, the rest waits for PrinterWaitStep.  Failed when the spooler is
// stuck or gone.  SIGPIPE cannot end the program meanwhile.
PrinterProgress PrinterWrite(Printer& printer, std::string_view bytes);

// Whether bytes wait for the pipe or the spooler's exit is awaited.
bool PrinterWaiting(const Printer& printer);

// Waits at most one slice (a few milliseconds) for the pipe to take more
// or the spooler to exit.  A write whose spooler takes nothing for
// writeWaitMs gives up: the rest is dropped and the spooler is stuck, so
// that later writes fail at once; Failed then.  An exit that does not come
// within closeWaitMs ends the wait, and PrinterStop ends the spooler.
PrinterProgress PrinterWaitStep(Printer& printer);

// The user's Escape: the wait ends as if its time were up.
void PrinterGiveUp(Printer& printer);

// Closes the spooler's input, after what was offered has been waited out
// (stepped by the caller before, or here without end but writeWaitMs); the
// spooler's exit is then awaited for closeWaitMs (not at all for a stuck
// one).
void PrinterCloseInput(Printer& printer);

// Closes its input if that is not done, waits out what is left of the wait
// for its exit, then ends the spooler and its process group.  The spooler
// is always reaped.  IO_OK when it exited with success,
// IO_DEVICE_WRITE_FAULT otherwise, IO_FILE_NOT_OPEN when it was not started.
int16_t PrinterStop(Printer& printer);
