// Placeholder until the ncurses back end lands: no terminal can be opened.
#include "platform/console/terminal.h"

bool TerminalOpen(Console&) { return false; }
void TerminalClose() {}
void TerminalPresent(const Console&) {}
RawKey TerminalReadKey(Console&) { return RawKey{27, 0}; }
bool TerminalKeyPressed(Console&) { return false; }
