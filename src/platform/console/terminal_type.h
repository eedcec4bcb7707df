// Why the interactive program cannot open its screen, in words that say what
// to do about it: no terminal at all, or a TERM that names no terminal type
// the system knows, or one (dumb) that cannot place the cursor.
#pragma once

#include <string>

// The problem with the terminal type `term` (the value of TERM, nullptr
// when it is not set); empty when terminfo knows it and it can place the
// cursor.
std::string TerminalTypeProblem(const char* term);

// After the terminal failed to open: the reason, one line without "qz: ".
std::string ConsoleTerminalRefusal();
