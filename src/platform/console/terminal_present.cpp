// The terminal back end's presenting: the text screen, drawn cell by cell
// through ncurses, or the graphics picture while graphics mode is open.
#include <string>

#include "platform/console/terminal_state.h"
#include "platform/graphics/graphics.h"

namespace {

constexpr const char* ENLARGE_REQUEST = "qz needs a terminal of at least 80 x 25; please enlarge the window";

void DrawGlyph(Terminal& terminal, int16_t row, int16_t column, wchar_t glyph, uint8_t attr) {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    SetCellLook(terminal, attr, attrs, pair);
    const wchar_t text[2] = {glyph, L'\0'};
    cchar_t shown{};
    setcchar(&shown, text, attrs, pair, nullptr);
    // The bottom right cell of a terminal exactly 80 x 25 reports ERR because
    // the cursor cannot move past it; the cell is written all the same.
    mvwadd_wch(stdscr, row - 1, column - 1, &shown);
}

void DrawCell(Terminal& terminal, int16_t row, int16_t column, const ScreenCell& cell) {
    DrawGlyph(terminal, row, column, terminal.glyphs[cell.ch], cell.attr);
}

// The plus-minus sign of code page 437, which a locale without it shows as
// "+-" rather than "?".
constexpr uint8_t PLUS_MINUS = 0xF1;

bool IsBlank(const ScreenCell& cell) { return cell.ch == ' ' || cell.ch == 0; }

bool RowHasPlusMinus(const Terminal& terminal, const Console& console, int16_t row) {
    if (terminal.glyphs[PLUS_MINUS] != L'?') return false;
    for (int16_t column = 1; column <= SCREEN_COLUMNS; ++column) {
        if (console.cells[row][column].ch == PLUS_MINUS) return true;
    }
    return false;
}

// A row with a plus-minus sign shown as "+-": what follows the sign moves
// one cell right, up to the first two blanks in a row, the first of which
// makes the room; so words keep their spacing and a field after a prompt
// keeps its column.  Drawn whole, since one cell moves others; a cell that
// moves beyond column 80 shows where the terminal is wider.
void DrawRowWithPlusMinus(Terminal& terminal, const Console& console, int16_t row) {
    int16_t out = 1;
    int pending = 0;
    for (int16_t column = 1; column <= SCREEN_COLUMNS; ++column) {
        const ScreenCell& cell = console.cells[row][column];
        if (pending > 0 && IsBlank(cell) && column < SCREEN_COLUMNS && IsBlank(console.cells[row][column + 1])) {
            --pending;
            continue;
        }
        if (cell.ch == PLUS_MINUS) {
            DrawGlyph(terminal, row, out++, L'+', cell.attr);
            DrawGlyph(terminal, row, out++, L'-', cell.attr);
            ++pending;
        } else {
            DrawCell(terminal, row, out++, cell);
        }
    }
    for (; out <= COLS && out <= SCREEN_COLUMNS + 1; ++out) {
        DrawGlyph(terminal, row, out, L' ', console.cells[row][1].attr & 0x70);
    }
}

void DrawCells(Terminal& terminal, const Console& console) {
    for (int16_t row = 1; row <= SCREEN_ROWS; ++row) {
        const bool expanded = RowHasPlusMinus(terminal, console, row);
        bool changed = !terminal.shownValid || expanded != terminal.rowExpanded[row];
        for (int16_t column = 1; column <= SCREEN_COLUMNS && !changed; ++column) {
            const ScreenCell& cell = console.cells[row][column];
            const ScreenCell& shown = terminal.shown[row][column];
            changed = shown.ch != cell.ch || shown.attr != cell.attr;
        }
        if (!changed) continue;
        if (expanded || terminal.rowExpanded[row]) {
            // Drawn whole, and the cell beyond column 80 cleared or filled.
            if (expanded) {
                DrawRowWithPlusMinus(terminal, console, row);
            } else {
                for (int16_t column = 1; column <= SCREEN_COLUMNS; ++column) {
                    DrawCell(terminal, row, column, console.cells[row][column]);
                }
                if (COLS > SCREEN_COLUMNS) DrawGlyph(terminal, row, SCREEN_COLUMNS + 1, L' ', 0x07);
            }
        } else {
            for (int16_t column = 1; column <= SCREEN_COLUMNS; ++column) {
                const ScreenCell& cell = console.cells[row][column];
                const ScreenCell& shown = terminal.shown[row][column];
                if (terminal.shownValid && shown.ch == cell.ch && shown.attr == cell.attr) continue;
                DrawCell(terminal, row, column, cell);
            }
        }
        for (int16_t column = 1; column <= SCREEN_COLUMNS; ++column) {
            terminal.shown[row][column] = console.cells[row][column];
        }
        terminal.rowExpanded[row] = expanded;
    }
    terminal.shownValid = true;
}

void WriteCursorShape(Terminal& terminal, bool big) {
    const int shape = big ? CURSOR_BLOCK : CURSOR_UNDERLINE;
    if (!terminal.writeCursorShape || shape == terminal.cursorShape) return;
    const char sequence[] = {'\x1b', '[', static_cast<char>('0' + shape), ' ', 'q'};
    WriteAll(sequence, sizeof sequence);  // after doupdate(), which has flushed its own output
    terminal.cursorShape = shape;
}

void ShowEnlargeRequest(Terminal& terminal) {
    if (!terminal.tooSmall) {
        terminal.tooSmall = true;
        terminal.shownValid = false;
        curs_set(0);
    }
    werase(stdscr);
    mvwaddnstr(stdscr, 0, 0, ENLARGE_REQUEST, -1);  // wraps in a narrow terminal
    if (terminal.heldCount > 0) {
        // So that nobody types a paste again, or wonders where it went.
        const std::string kept = " (" + std::to_string(terminal.heldCount) +
                                 (terminal.heldCount == 1 ? " key" : " keys") + " typed meanwhile kept for it)";
        waddnstr(stdscr, kept.c_str(), -1);
    }
    wnoutrefresh(stdscr);
    doupdate();
}

// Back from Ctrl-Z (or any stop): the handler gave the terminal back to the shell behind
// ncurses' back.  endwin() brings ncurses' idea of the terminal in line with
// that, and the next refresh enters the terminal again and repaints it whole.
// endwin() leaves the program's screen, which is already gone; entering it
// first, here, keeps that from moving the shell's cursor to where it stood
// when the program first started.
void EnterAgainAfterResume(Terminal& terminal) {
    terminalSignals.resumed = 0;
    WriteAll(terminal.enterScreenBytes.data(), terminal.enterScreenLength);
    endwin();
    terminal.shownValid = false;
    terminal.cursorShape = CURSOR_SHAPE_UNKNOWN;
    // A picture shown is still shown, as far as closing graphics goes (it
    // must go, and the cursor come back); while graphics stay open it is
    // sent anew.
    terminal.pictureStale = true;
}

}  // namespace

// A resize may have rearranged or cleared what the terminal shows, so the
// next present repaints everything.
void RedrawAfterResize(Terminal& terminal, const Console& console) {
    clearok(curscr, TRUE);
    werase(stdscr);
    terminal.shownValid = false;
    // The present woken by the signal may have seen the new size before
    // ncurses took it on, and its picture is erased here: send it anew.
    terminal.pictureStale = true;
    TerminalPresent(terminal, console);
}

void PresentScreen(Terminal& terminal, const Console& console, bool rateBound) {
    if (!terminal.open) return;
    if (terminalSignals.resumed != 0) EnterAgainAfterResume(terminal);
    const bool tooSmall = LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS;
    const bool plotting = console.graphics != nullptr && GraphicsIsOpen(*console.graphics);
    if (plotting && !tooSmall) {
        // Back from the request: the picture is drawn anew whole.
        terminal.tooSmall = false;
        PresentPicture(terminal, *console.graphics, rateBound);
        return;
    }
    // A plot needs the screen's 80 x 25 too: smaller, its labels and the
    // footer's readout would not fit, and a sixel image would be cut.
    if (terminal.pictureShown) RemovePicture(terminal);
    if (tooSmall) {
        ShowEnlargeRequest(terminal);
        return;
    }
    if (terminal.tooSmall) {
        terminal.tooSmall = false;
        werase(stdscr);
        curs_set(1);
    }
    DrawCells(terminal, console);
    wmove(stdscr, console.cursorRow - 1, console.cursorColumn - 1);
    wnoutrefresh(stdscr);
    doupdate();
    WriteCursorShape(terminal, console.cursorBig);
}

void TerminalPresent(Terminal& terminal, const Console& console) { PresentScreen(terminal, console, true); }
