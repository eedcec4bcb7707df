// A short entry typed on the plot's footer row (a frequency to go to, the
// depth of a band), so that the picture stays on display while it is typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console/screen.h"
#include "platform/graphics/graphics.h"

constexpr std::size_t FOOTER_ENTRY_LENGTH = 24;

// The footer shows the prompt, what is typed and "_" where the next
// character goes.  Printable ASCII characters are added up to
// FOOTER_ENTRY_LENGTH, Backspace takes the last one back, every other key is
// passed over.  Return gives true with text as typed (it starts empty),
// Escape false.  The footer is left showing the entry; the caller says what
// came of it.
bool ReadFooterEntry(Console& console, Graphics& graphics, std::string_view prompt, std::string& text);
