// The terminal back end of the screen model: presents the Console's cells
// in a real terminal (ncurses) and delivers its keys as PC keys, a device
// for ConsoleOpenDevice.  While the Console's graphics display is open it
// shows the picture instead of the cells.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console/screen.h"

// How the terminal back end shows a graphics picture: chosen by asking the
// terminal when it opens (Automatic), or as the user chose (--display).
enum class ConsoleDisplay : uint8_t { Automatic, Kitty, Sixel, Text };

// Before the terminal opens: the display to use instead of asking.
void ConsoleChooseDisplay(ConsoleDisplay display);
// "kitty", "sixel" or "text"; false for any other name.
bool ConsoleDisplayFromName(std::string_view name, ConsoleDisplay& display);

// What the program does when a hang-up (SIGHUP, or a terminal that went
// away) or a request to end (SIGTERM) ends it, inside the signal handler:
// after the terminal is restored, before the signal takes its default
// action, so it may only make async-signal-safe calls.  nullptr: nothing.
using TerminalEndingHook = void (*)(int signal);
void TerminalOnEnding(TerminalEndingHook hook);

// A process group that every signal ending the program ends too (the
// printer's spooler, which runs in a group of its own, so that nothing it
// started is left behind under init); 0 for none.
void TerminalEndsWithProgram(int processGroup);

// The terminal's operations.  There is one terminal per process.
const ConsoleDevice& TerminalDevice();
