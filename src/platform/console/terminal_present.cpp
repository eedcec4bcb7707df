// The terminal back end's presenting: the text screen, drawn cell by cell
// through ncurses, or the graphics picture while graphics mode is open.
#include "platform/console/terminal_state.h"
#include "platform/graphics/graphics.h"

namespace {

constexpr const char* ENLARGE_REQUEST = "qz needs a terminal of at least 80 x 25; please enlarge the window";

void DrawCell(int16_t row, int16_t column, const ScreenCell& cell) {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    SetCellLook(cell.attr, attrs, pair);
    const wchar_t text[2] = {terminal.glyphs[cell.ch], L'\0'};
    cchar_t shown{};
    setcchar(&shown, text, attrs, pair, nullptr);
    // The bottom right cell of a terminal exactly 80 x 25 reports ERR because
    // the cursor cannot move past it; the cell is written all the same.
    mvwadd_wch(stdscr, row - 1, column - 1, &shown);
}

void DrawCells(const Console& console) {
    for (int16_t row = 1; row <= SCREEN_ROWS; ++row) {
        for (int16_t column = 1; column <= SCREEN_COLUMNS; ++column) {
            const ScreenCell& cell = console.cells[row][column];
            ScreenCell& shown = terminal.shown[row][column];
            if (terminal.shownValid && shown.ch == cell.ch && shown.attr == cell.attr) continue;
            DrawCell(row, column, cell);
            shown = cell;
        }
    }
    terminal.shownValid = true;
}

void WriteCursorShape(bool big) {
    const int shape = big ? CURSOR_BLOCK : CURSOR_UNDERLINE;
    if (!terminal.writeCursorShape || shape == terminal.cursorShape) return;
    const char sequence[] = {'\x1b', '[', static_cast<char>('0' + shape), ' ', 'q'};
    WriteAll(sequence, sizeof sequence);  // after doupdate(), which has flushed its own output
    terminal.cursorShape = shape;
}

void ShowEnlargeRequest() {
    if (!terminal.tooSmall) {
        terminal.tooSmall = true;
        terminal.shownValid = false;
        curs_set(0);
    }
    werase(stdscr);
    mvwaddnstr(stdscr, 0, 0, ENLARGE_REQUEST, -1);  // wraps in a narrow terminal
    wnoutrefresh(stdscr);
    doupdate();
}

// Back from Ctrl-Z (or any stop): the handler gave the terminal back to the shell behind
// ncurses' back.  endwin() brings ncurses' idea of the terminal in line with
// that, and the next refresh enters the terminal again and repaints it whole.
// endwin() leaves the program's screen, which is already gone; entering it
// first, here, keeps that from moving the shell's cursor to where it stood
// when the program first started.
void EnterAgainAfterResume() {
    resumed = 0;
    WriteAll(terminal.enterScreenBytes.data(), terminal.enterScreenLength);
    endwin();
    terminal.shownValid = false;
    terminal.cursorShape = CURSOR_SHAPE_UNKNOWN;
    terminal.pictureShown = false;
}

}  // namespace

// A resize may have rearranged or cleared what the terminal shows, so the
// next present repaints everything.
void RedrawAfterResize(const Console& console) {
    clearok(curscr, TRUE);
    werase(stdscr);
    terminal.shownValid = false;
    // The present woken by the signal may have seen the new size before
    // ncurses took it on, and its picture is erased here: send it anew.
    terminal.pictureShown = false;
    TerminalPresent(console);
}

void PresentScreen(const Console& console, bool rateBound) {
    if (!terminal.open) return;
    if (resumed != 0) EnterAgainAfterResume();
    if (console.graphics != nullptr && GraphicsIsOpen(*console.graphics)) {
        PresentPicture(*console.graphics, rateBound);
        return;
    }
    if (terminal.pictureShown) RemovePicture();
    if (LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS) {
        ShowEnlargeRequest();
        return;
    }
    if (terminal.tooSmall) {
        terminal.tooSmall = false;
        werase(stdscr);
        curs_set(1);
    }
    DrawCells(console);
    wmove(stdscr, console.cursorRow - 1, console.cursorColumn - 1);
    wnoutrefresh(stdscr);
    doupdate();
    WriteCursorShape(console.cursorBig);
}

void TerminalPresent(const Console& console) { PresentScreen(console, true); }
