// Switching the display to graphics for a plot, or telling the user why it
// cannot be done and waiting for Escape.
#pragma once

#include <string>

#include "platform/console/screen.h"
#include "platform/graphics/graphics.h"
#include "ui/console_helpers.h"

// Success: graphics mode open in `graphics`, key unchanged.  Failure: the
// graphics record as it was, key 27.
void StartGraphics(Console& console, Graphics& graphics, KeyCode& key);
// The same switch where no one is there to press a key (the batch plot):
// true on success, with graphics mode open; on failure, the record as it was
// and `reason` the message StartGraphics shows, without its ". Press ESCAPE".
bool TryStartGraphics(Graphics& graphics, std::string& reason);
void CloseGraphics(Graphics& graphics);
