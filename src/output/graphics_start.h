// Switching the display to graphics for a plot, or telling the user why it
// cannot be done and waiting for Escape.
#pragma once

#include <string>

#include "platform/console/screen.h"
#include "ui/console_helpers.h"

// Success: graphicsOpen true, key unchanged.  Failure: graphicsOpen unchanged,
// key 27.
void StartGraphics(Console& console, bool& graphicsOpen, KeyCode& key);
// The same switch where no one is there to press a key (the batch plot):
// true on success, with graphicsOpen set; on failure, graphicsOpen unchanged
// and `reason` the message StartGraphics shows, without its ". Press ESCAPE".
bool TryStartGraphics(bool& graphicsOpen, std::string& reason);
void CloseGraphics(bool& graphicsOpen);
