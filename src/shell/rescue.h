// The circuit's rescue when the program is ended from outside (its terminal
// closed, SIGHUP, SIGTERM, or any other signal that ends it) while the text
// has a change since it was last loaded or saved: before anything else, the
// text goes to a new file beside its own, NAME.CKT.save, or QZ.CKT.save for
// a circuit without a name, never over an existing file (NAME.CKT.save.1,
// .save.2 ... then).  Where that cannot be written (a directory the user
// may not write), it goes to $HOME/QZ.CKT.save, and failing that to
// QZ.CKT.save in $TMPDIR or /tmp, readable by its owner only.  Standard
// error, where it is a terminal or a file, then says where.  Nothing is
// written when nothing changed.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "circuit/circuit_text.h"

struct ShellState;  // shell/main_menu.h

constexpr std::size_t RESCUE_NAME_CAPACITY = 4096;
// The whole text as the file holds it: every line and its CR LF.
constexpr std::size_t RESCUE_TEXT_CAPACITY = MAX_LINES * (MAX_LINE_LENGTH + 2);

// Where a rescue may go, in order; each a NUL-terminated file name, empty
// where there is no such place.
struct RescuePlaces {
    std::array<char, RESCUE_NAME_CAPACITY> beside{};
    std::array<char, RESCUE_NAME_CAPACITY> home{};
    std::array<char, RESCUE_NAME_CAPACITY> temporary{};
};

// What the ending reads, set up at quiet moments, and the room it works in:
// the shell owns it (ShellState::rescue), and only the ending's hook is
// handed its address.
struct RescueRecord {
    const CircuitText* text = nullptr;
    const CircuitText* filed = nullptr;  // the text as last loaded or saved
    RescuePlaces places;
    std::array<char, RESCUE_NAME_CAPACITY> written{};  // the file a rescue wrote, or empty
    bool failed = false;                               // a rescue was due and could not be written
    std::array<char, RESCUE_TEXT_CAPACITY> bytes{};
};

// From now on an ending rescues this state's circuit.
void RescueWatch(ShellState& state);
// After a command: the text as the file holds it (loaded or saved), and the
// name a rescue goes beside.
void RescueNoteFiled(ShellState& state);
void RescueNoteName(ShellState& state);

// The places of a rescue for a circuit of this name (empty for none), with
// the home and temporary directories given (nullptr or empty: none; a
// temporary directory that is not absolute is /tmp).
void RescueSetPlaces(RescuePlaces& places, std::string_view fileName, const char* home, const char* temporary);

// Whether the text holds a change from the filed one: other lines, not
// only empty lines at the end more or fewer (the editor drops those).
bool RescueDue(const CircuitText& text, const CircuitText& filed);

// What the ending does, only async-signal-safe calls: writes the text, when
// a rescue is due, to the first place that takes it, its name in `written`.
// False when one was due and none took it.
bool RescueCircuit(RescueRecord& record);
