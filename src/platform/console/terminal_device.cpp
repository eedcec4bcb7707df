// The terminal back end as the screen model reaches it: one table of its
// operations, which the screen model holds while the terminal is open.
#include "platform/console/terminal.h"
#include "platform/console/terminal_state.h"

namespace {

constexpr ConsoleDevice TERMINAL_DEVICE = {
    TerminalOpen, TerminalClose, TerminalPresent, TerminalReadKey, TerminalTakeKeys,
};

}  // namespace

const ConsoleDevice& TerminalDevice() { return TERMINAL_DEVICE; }
