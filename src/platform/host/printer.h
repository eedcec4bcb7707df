// The printer: the listing is piped into the system's print spooler, the
// `lp` command found on PATH, started without a shell and with no user text
// on its command line; its own output goes to /dev/null, never to the
// screen.  The output stream (output_stream.h) writes to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console/screen.h"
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
};

// Starts the spooler in a process group of its own; false when none could
// start (none on PATH).
bool PrinterStart(Printer& printer);
bool PrinterIsOpen(const Printer& printer);

// False when the spooler is stuck or gone.  A write waits at most
// writeWaitMs for a spooler that takes nothing, and less when an Escape is
// typed meanwhile (the Escape stays waiting); the rest is then dropped, and
// the spooler is stuck: later writes fail at once.  SIGPIPE cannot end the
// program meanwhile.
bool PrinterWrite(Printer& printer, Console& console, std::string_view bytes);

// Closes the spooler's input and waits at most closeWaitMs for it to exit
// (not at all for a stuck one), and less when given the console and an
// Escape is typed meanwhile (that Escape and the keys before it are taken,
// so that the failure's message waits for a new one); then ends it and its
// process group.  The spooler is always reaped.  IO_OK when it exited with
// success, IO_DEVICE_WRITE_FAULT otherwise, IO_FILE_NOT_OPEN when it was not
// started.
int16_t PrinterStop(Printer& printer, Console* console);
