// The terminal back end of the screen model: presents the Console's cells
// in a real terminal (ncurses) and delivers its keys as PC keys, a device
// for ConsoleOpenDevice.  While the Console's graphics display is open it
// shows the picture instead of the cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/console/screen.h"

// How the terminal back end shows a graphics picture: chosen by asking the
// terminal when it opens (Automatic), or as the user chose (--display).
enum class ConsoleDisplay : uint8_t { Automatic, Kitty, Sixel, Text };

// The terminal back end's record: the colours, the cells shown, the keys
// held and read, the picture (terminal_state.h).  There is one terminal per
// process; its owner makes the record for the run and hands it to
// TerminalDevice.
struct Terminal;
struct TerminalFree {
    void operator()(Terminal* terminal) const;
};
using TerminalRecord = std::unique_ptr<Terminal, TerminalFree>;
TerminalRecord TerminalNew();

// Before the terminal opens: the display to use instead of asking.
void ConsoleChooseDisplay(Terminal& terminal, ConsoleDisplay display);
// "kitty", "sixel" or "text"; false for any other name.
bool ConsoleDisplayFromName(std::string_view name, ConsoleDisplay& display);

// What the program does when something from outside ends it (a signal
// whose default action ends the process, or the terminal gone), inside a
// signal handler, so with async-signal-safe calls only.  The hook is called
// twice: with Save first of all, before the terminal is touched, to save
// what the user would lose (it answers whether that is safe now, or there
// was nothing to save); and with Tell once the terminal has been given back,
// to say where it went (TerminalTell).  Every other signal waits until the
// program has ended.  nullptr: nothing.
enum class TerminalEndingStep : uint8_t { Save, Tell };
using TerminalEndingHook = bool (*)(void* context, TerminalEndingStep step);
void TerminalOnEnding(TerminalEndingHook hook, void* context);

// Between the two, the program's ending waits: for a caller changing what
// the ending hook reads, so that it never reads half a change.
void TerminalHoldEnding();
void TerminalAllowEnding();

// A process group that every ending ends too (the printer's spooler, which
// runs in a group of its own, so that nothing it started is left behind
// under init); 0 for none.
void TerminalEndsWithProgram(int processGroup);

// A file that every ending removes once the hook has saved what it had to
// (the temporary file of a save in the making, which would otherwise be
// left behind); empty for none.
void TerminalEndingRemoves(std::string_view path);

// For the hook: the two texts and a line end on standard error, where that
// is a terminal or a regular file, never waiting for a terminal that does
// not read (what it does not take is dropped).  Async-signal-safe.
void TerminalTell(const char* first, const char* second);

// The terminal as a device of the screen model: its operations on its record.
ConsoleDevice TerminalDevice(Terminal& terminal);
