// The circuit text editor.  The screen is redrawn whole only on entry and
// when a page key moves the window; every other change rewrites the rows it
// concerns and shifts the rest by inserting or deleting screen rows, so that
// a burst of typed or pasted keys costs a row each, not a screen.
#include "editor/text_editor.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "editor/line_editor.h"
#include "ui/console_helpers.h"

// A circuit line is edited on one screen row.
static_assert(MAX_LINE_LENGTH == ROW_TEXT_CAPACITY);

namespace {

constexpr int16_t END_OF_LINE_COLUMN = MAX_LINE_LENGTH + 1;  // the line field editor brings it to length + 1

struct Window {
    int16_t rows = SCREEN_ROWS;
    int16_t half = SCREEN_ROWS / 2;
};

CircuitLine& Line(CircuitText& text, int16_t number) { return text.lines[static_cast<std::size_t>(number)]; }

int16_t LastLine(const CircuitText& text) { return std::max<int16_t>(text.lineCount, 1); }

// Shows text line `number` on screen row `row` (blank when beyond the text).
void ShowLine(Console& console, const CircuitText& text, int16_t number, int16_t row) {
    ConsoleGotoXY(console, 1, row);
    ConsoleClearEol(console);
    if (number >= 1 && number <= text.lineCount) {
        ConsoleWrite(console, TextView(text.lines[static_cast<std::size_t>(number)]));
    }
}

// lineCount up by one, lines from position on one place down, line position
// empty.  Only while lineCount is below 100.
void InsertTextLine(int16_t position, CircuitText& text) {
    if (text.lineCount >= MAX_LINES || position < 1 || position > MAX_LINES) return;
    for (int16_t i = text.lineCount; i >= position; --i) Line(text, static_cast<int16_t>(i + 1)) = Line(text, i);
    Line(text, position) = CircuitLine{};
    ++text.lineCount;
}

// If position <= lineCount: the lines after it one place up, the last line
// emptied, lineCount down by one.
void DeleteTextLine(int16_t position, CircuitText& text) {
    if (position < 1 || position > text.lineCount) return;
    for (int16_t i = position; i < text.lineCount; ++i) Line(text, i) = Line(text, static_cast<int16_t>(i + 1));
    Line(text, text.lineCount) = CircuitLine{};
    --text.lineCount;
}

// Clears the window and shows the lines from cursorLine - screenRow + 1 on
// as far as the window and the text reach.
void RedrawTextWindow(Console& console, const CircuitText& text, int16_t screenRow, int16_t rows) {
    ConsoleClearScreen(console);
    const int16_t first = static_cast<int16_t>(text.cursorLine - screenRow + 1);
    const int16_t last = std::min<int16_t>(static_cast<int16_t>(first + rows - 1), text.lineCount);
    for (int16_t number = std::max<int16_t>(first, 1); number <= last; ++number) {
        ConsoleGotoXY(console, 1, static_cast<int16_t>(number - first + 1));
        ConsoleWrite(console, TextView(text.lines[static_cast<std::size_t>(number)]));
    }
}

int16_t EntryRow(const CircuitText& text, const Window& window) {
    if (text.cursorLine <= window.rows) return text.cursorLine;
    const int16_t following = static_cast<int16_t>(text.lineCount - text.cursorLine);
    if (following < window.rows - window.half) {
        // The last line on the bottom row; a cursor beyond the text stays on it.
        return std::min<int16_t>(static_cast<int16_t>(window.rows - following), window.rows);
    }
    return window.half;
}

// After a row deletion the bottom row is blank; the line that belongs there
// is shown.
void FillBottomRow(Console& console, const CircuitText& text, int16_t screenRow, const Window& window) {
    const int16_t number = static_cast<int16_t>(text.cursorLine + window.rows - screenRow);
    if (number >= 1 && number <= text.lineCount) ShowLine(console, text, number, window.rows);
}

void DeleteScreenRow(Console& console, int16_t row) {
    ConsoleGotoXY(console, 1, row);
    ConsoleDeleteLine(console);
}

void InsertScreenRow(Console& console, int16_t row) {
    ConsoleGotoXY(console, 1, row);
    ConsoleInsertLine(console);
}

// Line `into` followed by line `from`, cut to 79 characters.
void JoinLines(CircuitText& text, int16_t into, int16_t from) {
    AppendText(Line(text, into), TextView(Line(text, from)));
}

void SplitLine(Console& console, CircuitText& text, int16_t& screenRow, const Window& window) {
    const std::string line(TextView(Line(text, text.cursorLine)));
    const auto at = std::min(static_cast<std::size_t>(text.cursorColumn - 1), line.size());
    InsertTextLine(static_cast<int16_t>(text.cursorLine + 1), text);
    AssignText(Line(text, text.cursorLine), std::string_view(line).substr(0, at));
    AssignText(Line(text, static_cast<int16_t>(text.cursorLine + 1)), std::string_view(line).substr(at));
    ConsoleGotoXY(console, text.cursorColumn, screenRow);
    ConsoleClearEol(console);
    const bool onBottomRow = screenRow == window.rows;
    ++text.cursorLine;
    text.cursorColumn = 1;
    if (onBottomRow) {
        DeleteScreenRow(console, 1);
    } else {
        ++screenRow;
        InsertScreenRow(console, screenRow);
    }
    ShowLine(console, text, text.cursorLine, screenRow);
}

void PressReturn(Console& console, CircuitText& text, int16_t& screenRow, bool insertMode, const Window& window) {
    if (text.lineCount == MAX_LINES || text.cursorLine == MAX_LINES) return;
    if (insertMode) {
        SplitLine(console, text, screenRow, window);
        return;
    }
    ++text.cursorLine;
    ++screenRow;
    text.cursorColumn = 1;
    if (text.cursorLine > text.lineCount) ++text.lineCount;
}

void JoinWithLineAbove(Console& console, CircuitText& text, int16_t& screenRow, const Window& window) {
    if (text.cursorLine <= 1) return;
    DeleteScreenRow(console, screenRow);
    const int16_t lower = text.cursorLine;
    --text.cursorLine;
    --screenRow;
    text.cursorColumn = static_cast<int16_t>(Line(text, text.cursorLine).length + 1);
    JoinLines(text, text.cursorLine, lower);
    if (screenRow >= 1) ShowLine(console, text, text.cursorLine, screenRow);
    DeleteTextLine(lower, text);
    FillBottomRow(console, text, screenRow, window);
}

void JoinWithLineBelow(Console& console, CircuitText& text, int16_t screenRow, const Window& window) {
    if (text.cursorLine >= text.lineCount) return;
    JoinLines(text, text.cursorLine, static_cast<int16_t>(text.cursorLine + 1));
    ShowLine(console, text, text.cursorLine, screenRow);
    if (screenRow < window.rows) DeleteScreenRow(console, static_cast<int16_t>(screenRow + 1));
    DeleteTextLine(static_cast<int16_t>(text.cursorLine + 1), text);
    FillBottomRow(console, text, screenRow, window);
}

void DeleteCursorLine(Console& console, CircuitText& text, int16_t screenRow, const Window& window) {
    DeleteScreenRow(console, screenRow);
    text.cursorColumn = 1;
    if (text.cursorLine <= text.lineCount) {
        DeleteTextLine(text.cursorLine, text);
        if (text.cursorLine > text.lineCount) ++text.lineCount;  // an empty line stays under the cursor
    }
    FillBottomRow(console, text, screenRow, window);
}

// Moves to the last line, with a redraw only when it lies below the screen.
void MoveToLastLine(CircuitText& text, int16_t& screenRow, bool& redraw, const Window& window) {
    const int16_t last = LastLine(text);
    if (screenRow + last - text.cursorLine > window.rows) {
        screenRow = window.rows;
        redraw = true;
    } else {
        screenRow = static_cast<int16_t>(screenRow + last - text.cursorLine);
    }
}

// The arrows and Ctrl-Home / Ctrl-End: moves within the window.
void MoveInWindow(CircuitText& text, KeyCode key, int16_t& screenRow, const Window& window) {
    const int16_t last = LastLine(text);
    switch (key) {
        case KEY_UP:
            if (text.cursorLine > 1) {
                --text.cursorLine;
                --screenRow;
            }
            break;
        case KEY_DOWN:
            if (text.cursorLine < text.lineCount) {
                ++text.cursorLine;
                ++screenRow;
            }
            break;
        case KEY_LEFT:
            if (text.cursorLine > 1) {
                --text.cursorLine;
                --screenRow;
                text.cursorColumn = END_OF_LINE_COLUMN;
            }
            break;
        case KEY_RIGHT:
            if (text.cursorLine < text.lineCount) {
                ++text.cursorLine;
                ++screenRow;
                text.cursorColumn = 1;
            }
            break;
        case KEY_CTRL_HOME:
            text.cursorLine = static_cast<int16_t>(text.cursorLine - (screenRow - 1));
            screenRow = 1;
            break;
        case KEY_CTRL_END:
            if (text.cursorLine + window.rows - screenRow <= text.lineCount) {
                text.cursorLine = static_cast<int16_t>(text.cursorLine + window.rows - screenRow);
                screenRow = window.rows;
            } else {
                screenRow = static_cast<int16_t>(screenRow + last - text.cursorLine);
                text.cursorLine = last;
            }
            break;
        default: break;
    }
}

// PgUp, PgDn and with Ctrl; true when the screen is to be redrawn.
bool MoveByPage(CircuitText& text, KeyCode key, int16_t& screenRow, const Window& window) {
    bool redraw = false;
    const int16_t last = LastLine(text);
    switch (key) {
        case KEY_PGUP:
            redraw = screenRow != text.cursorLine;
            text.cursorLine =
                text.cursorLine > window.rows ? static_cast<int16_t>(text.cursorLine - window.rows) : int16_t{1};
            screenRow = std::min(screenRow, text.cursorLine);
            break;
        case KEY_PGDN:
            MoveToLastLine(text, screenRow, redraw, window);
            text.cursorLine =
                last - text.cursorLine > window.rows ? static_cast<int16_t>(text.cursorLine + window.rows) : last;
            break;
        case KEY_CTRL_PGUP:
            redraw = screenRow != text.cursorLine;
            text.cursorLine = 1;
            screenRow = 1;
            text.cursorColumn = 1;
            break;
        case KEY_CTRL_PGDN:
            MoveToLastLine(text, screenRow, redraw, window);
            text.cursorLine = last;
            text.cursorColumn = static_cast<int16_t>(Line(text, last).length + 1);
            break;
        default: break;
    }
    return redraw;
}

// Returns true when the screen is to be redrawn.
bool ActOnKey(Console& console, CircuitText& text, KeyCode key, int16_t& screenRow, bool insertMode,
              const Window& window) {
    switch (key) {
        case KEY_ENTER: PressReturn(console, text, screenRow, insertMode, window); return false;
        case KEY_BACKSPACE: JoinWithLineAbove(console, text, screenRow, window); return false;
        case KEY_DEL:
        case KEY_CTRL_G: JoinWithLineBelow(console, text, screenRow, window); return false;
        case KEY_CTRL_Y: DeleteCursorLine(console, text, screenRow, window); return false;
        case KEY_PGUP:
        case KEY_PGDN:
        case KEY_CTRL_PGUP:
        case KEY_CTRL_PGDN: return MoveByPage(text, key, screenRow, window);
        default: MoveInWindow(text, key, screenRow, window); return false;
    }
}

// Keeps the cursor line on the screen.  A move of one row past an edge
// shifts the screen by a row; anything further (a cursor far beyond a short
// text) redraws it.
void ScrollToCursor(Console& console, CircuitText& text, int16_t& screenRow, bool& redraw, const Window& window) {
    if (screenRow < 0 || screenRow > window.rows + 1) {
        screenRow = std::clamp<int16_t>(screenRow, 1, window.rows);
        redraw = true;
    } else if (screenRow < 1) {
        InsertScreenRow(console, 1);
        screenRow = 1;
        ShowLine(console, text, text.cursorLine, screenRow);
    } else if (screenRow > window.rows) {
        DeleteScreenRow(console, 1);
        screenRow = window.rows;
        ShowLine(console, text, text.cursorLine, screenRow);
    }
}

// The line under the cursor as the field holds it, stored after every key
// rather than when the cursor leaves the line, so that a signal that ends
// the program finds in the text what the screen shows.  A line beyond the
// text is counted while it holds anything; `counted` is lineCount as it was
// when the cursor came to the line.
void StoreCursorLine(CircuitText& text, std::string_view line, int16_t counted) {
    AssignText(Line(text, text.cursorLine), line);
    text.lineCount = !line.empty() && text.cursorLine > counted ? text.cursorLine : counted;
}

}  // namespace

void EditCircuitText(Console& console, CircuitText& text, KeyCode& key, bool& insertMode) {
    Window window;
    window.rows = static_cast<int16_t>(console.windowBottom - console.windowTop + 1);
    window.half = static_cast<int16_t>(window.rows / 2);
    text.cursorLine = std::clamp<int16_t>(text.cursorLine, 1, MAX_LINES);
    text.cursorColumn = std::clamp<int16_t>(text.cursorColumn, 1, END_OF_LINE_COLUMN);
    int16_t screenRow = EntryRow(text, window);
    RedrawTextWindow(console, text, screenRow, window.rows);
    LineField field;
    do {
        ConsoleGotoXY(console, text.cursorColumn, screenRow);
        int16_t position = text.cursorColumn;
        LineFieldBegin(console, field, TextView(Line(text, text.cursorLine)), MAX_LINE_LENGTH, position);
        const int16_t counted = text.lineCount;
        bool editing = true;
        while (editing) {
            editing = LineFieldStep(console, field, position, key, insertMode);
            StoreCursorLine(text, field.text, counted);
        }
        text.cursorColumn = position;
        bool redraw = ActOnKey(console, text, key, screenRow, insertMode, window);
        ScrollToCursor(console, text, screenRow, redraw, window);
        if (redraw) RedrawTextWindow(console, text, screenRow, window.rows);
        if (text.lineCount >= 1 && text.cursorLine != text.lineCount && Line(text, text.lineCount).length == 0) {
            --text.lineCount;
        }
    } while (key != KEY_ESCAPE);
    SetCursorShape(console, false);
}
