// The circuit's rescue when the program is ended from outside (its terminal
// closed, SIGHUP, or SIGTERM) while the text has changes since it was last
// loaded or saved: before the program ends, the text goes to a new file
// beside its own, NAME.CKT.save, or QZ.CKT.save for a circuit without a
// name, never over an existing file (NAME.CKT.save.1, .save.2 ... then), and
// standard error, where it is a terminal or a file, says where.  Nothing is
// written when nothing changed.
#pragma once

#include <array>
#include <cstddef>

#include "circuit/circuit_text.h"
#include "shell/main_menu.h"

// From now on a hang-up or SIGTERM rescues this state's circuit.
void RescueWatch(ShellState& state);
// After a command: the text as the file holds it (loaded or saved), and the
// name a rescue goes beside.
void RescueNoteFiled(ShellState& state);
void RescueNoteName(const ShellState& state);

// What the signal handler does, only async-signal-safe calls: writes `text`
// when it differs from `filed` to the first free rescue name of `name` (a
// NUL-terminated file name, empty for none) and says where on standard
// error.  The name written comes back in `written` (empty when nothing was
// written); false when a rescue was due and failed.
constexpr std::size_t RESCUE_NAME_CAPACITY = 512;
bool RescueCircuit(const CircuitText& text, const CircuitText& filed, const char* name,
                   std::array<char, RESCUE_NAME_CAPACITY>& written);
