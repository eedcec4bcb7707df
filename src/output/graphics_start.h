// Switching the display to graphics for a plot, or telling the user why it
// cannot be done and waiting for Escape.
#pragma once

#include "platform/console/screen.h"
#include "ui/console_helpers.h"

// Success: graphicsOpen true, key unchanged.  Failure: graphicsOpen unchanged,
// key 27.
void StartGraphics(Console& console, bool& graphicsOpen, KeyCode& key);
void CloseGraphics(bool& graphicsOpen);
