// The terminal back end as the screen model reaches it: one table of its
// operations on its record, which the screen model holds while the terminal
// is open.
#include "platform/console/terminal.h"
#include "platform/console/terminal_state.h"

namespace {

Terminal& Of(void* record) { return *static_cast<Terminal*>(record); }

bool Open(void* record, const Console& console) { return TerminalOpen(Of(record), console); }
void Close(void* record) { TerminalClose(Of(record)); }
void Present(void* record, const Console& console) { TerminalPresent(Of(record), console); }
RawKey ReadKey(void* record, const Console& console) { return TerminalReadKey(Of(record), console); }
int16_t TakeKeys(void* record, const Console& console, PcKeys& keys) {
    return TerminalTakeKeys(Of(record), console, keys);
}
int16_t PictureColumns(void* record, const Console& console) { return TerminalPictureColumns(Of(record), console); }

}  // namespace

ConsoleDevice TerminalDevice(Terminal& terminal) {
    return ConsoleDevice{&terminal, Open, Close, Present, ReadKey, TakeKeys, PictureColumns};
}
