// The help screen: seven fixed pages, one full screen each, paged with PgUp
// and PgDn and left with Escape.
#pragma once

#include <cstdint>

#include "platform/console/screen.h"

constexpr int16_t HELP_PAGE_COUNT = 7;

// Runs the help screen from page 1 until Escape.  The caller redraws its own
// screen afterwards; the last page shown stays on the screen until then.
void ShowHelp(Console& console);

// Clears the screen and draws page `page` (1 to 7) without the footer: the
// title centred on row 1, the page's rows from column 1 in their colours.
// A page number outside 1 to 7 draws nothing.
void DrawHelpPage(Console& console, int16_t page);
