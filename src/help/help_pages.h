// The help screen: eight fixed pages, one full screen each, paged with PgUp
// and PgDn and left with Escape.  The first seven are the circuit, editor,
// file and parameter guides; the eighth holds the keys of the plot.
#pragma once

#include <cstdint>

#include "platform/console/screen.h"

constexpr int16_t HELP_PAGE_COUNT = 8;

// Runs the help screen from page 1 until Escape.  The caller redraws its own
// screen afterwards; the last page shown stays on the screen until then.
void ShowHelp(Console& console);
