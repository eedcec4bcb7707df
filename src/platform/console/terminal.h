// The terminal back end of the screen model: presents the Console's cells
// in a real terminal (ncurses) and delivers its keys as PC keys.  Only
// screen.cpp calls these; everything else goes through screen.h.
#pragma once

#include "platform/console/screen.h"

bool TerminalOpen(Console& console);
void TerminalClose();
void TerminalPresent(const Console& console);
RawKey TerminalReadKey(Console& console);   // blocks; redraws on resize and resume
bool TerminalKeyPressed(Console& console);  // never blocks
