// The terminal back end's colours: the PC's 16 colours on what the
// terminal has, in curses' colour pairs made as they are first needed.
#include "platform/console/terminal_state.h"

namespace {

// curses' colour numbers of the PC's colours 0 to 7; the PC counts blue as 1
// and red as 4, curses the other way round.
constexpr std::array<short, 8> CURSES_COLOURS = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short PairOf(Terminal& terminal, short foreground, short background) {
    short& pair = terminal.pairs[foreground][background];
    if (pair == 0 && terminal.nextPair < COLOR_PAIRS && init_pair(terminal.nextPair, foreground, background) == OK) {
        pair = terminal.nextPair++;
    }
    return pair;  // 0, the terminal's own colours, once the pairs run out
}

}  // namespace

void SetUpColours(Terminal& terminal) {
    terminal.colourMode = ColourMode::None;
    terminal.pairs = {};
    terminal.nextPair = 1;
    if (!has_colors() || start_color() != OK) return;
    terminal.colourMode = COLORS >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
}

// PC attribute: foreground in bits 0-3 (8 to 15 the bright colours),
// background in bits 4-6.  With 16 colours the bright ones are colours of
// their own; with 8 they are the dark ones in bold, as terminals have shown
// them since the VT100.
void SetCellLook(Terminal& terminal, uint8_t attr, attr_t& attrs, short& pair) {
    const int foreground = attr & 0x0F;
    const int background = (attr >> 4) & 0x07;
    const bool bright = foreground >= 8;
    attrs = A_NORMAL;
    pair = 0;
    switch (terminal.colourMode) {
        case ColourMode::Sixteen:
            pair = PairOf(terminal, static_cast<short>(CURSES_COLOURS[foreground & 7] + (bright ? 8 : 0)),
                          CURSES_COLOURS[background]);
            break;
        case ColourMode::Eight:
            pair = PairOf(terminal, CURSES_COLOURS[foreground & 7], CURSES_COLOURS[background]);
            if (bright) attrs |= A_BOLD;
            break;
        case ColourMode::None:
            if (bright) attrs |= A_BOLD;
            if (background != 0) attrs |= A_REVERSE;
            break;
    }
}
