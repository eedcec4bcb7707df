/*
 * Builds the text screens' messages and key handling from the console's primitive calls. Notes and
 * errors are recorded, written on row 25, and the cursor is put back where the caller had it, so
 * they can appear in the middle of an input. An error leaves the key that ended its wait in the
 * queue, and the caller or the Escape loop has to read it. Both key readers fold a raw key's
 * character and scan code into one KeyCode.
 */
#include "ui/console_helpers.h"

#include <string>

namespace {

// Right-aligned in a field of (length div 2) + 40 that begins at column 1, so
// the text is centred on column 40/41 and never reaches column 80.
void WriteCentred(Console& console, std::string_view text) {
    const std::string_view cut = text.substr(0, static_cast<std::size_t>(ROW_TEXT_CAPACITY));
    // Ten characters give a width of 45: 35 blanks, then the text in columns 36 to 45. The
    // subtraction below is unsigned and would wrap for a cut longer than 80.
    const std::size_t width = cut.size() / 2 + 40;
    ConsoleWrite(console, std::string(width - cut.size(), ' '));
    ConsoleWrite(console, cut);
}

// Leaves the cursor on row 25 and the colour white, whatever it was before, so callers save and
// restore the position themselves.
void WriteMessageRow(Console& console, std::string_view text, uint8_t colour) {
    ConsoleGotoXY(console, 1, 25);
    ConsoleClearEol(console);
    ConsoleSetForeground(console, colour);
    WriteCentred(console, text);
    ConsoleSetForeground(console, COLOUR_WHITE);
}

bool IsSelfCode(uint8_t ch) { return ch == 13 || ch == 25 || ch == 8 || ch == 7 || ch == 9 || ch == 27; }

}  // namespace

void ShowTitle(Console& console, std::string_view text) {
    ConsoleClearScreen(console);
    ConsoleGotoXY(console, 1, 1);
    ConsoleClearEol(console);
    ConsoleSetForeground(console, COLOUR_YELLOW);
    WriteCentred(console, text);
    ConsoleSetForeground(console, COLOUR_WHITE);
    ConsoleGotoXY(console, 1, 2);
}

void ShowNote(Console& console, std::string_view text) {
    const int16_t column = ConsoleWhereX(console);
    const int16_t row = ConsoleWhereY(console);
    ConsoleReportMessage(console, MessageKind::Note, text);
    WriteMessageRow(console, text, COLOUR_YELLOW);
    ConsoleGotoXY(console, column, row);
}

void ShowError(Console& console, std::string_view text) {
    const int16_t column = ConsoleWhereX(console);
    const int16_t row = ConsoleWhereY(console);
    ConsoleReportMessage(console, MessageKind::Error, text);
    WriteMessageRow(console, text, COLOUR_LIGHT_RED);
    // The cursor goes back before the wait, so it stands at the caller's place while the error
    // shows, and again after the row is cleared.
    ConsoleGotoXY(console, column, row);
    ConsoleWaitKey(console);
    ConsoleGotoXY(console, 1, 25);
    ConsoleClearEol(console);
    ConsoleGotoXY(console, column, row);
}

void ShowErrorUntilEscape(Console& console, std::string_view text, KeyCode& key) {
    ShowErrorUntilEscape(console, text, text, key);
}

void ShowErrorUntilEscape(Console& console, std::string_view first, std::string_view later, KeyCode& key) {
    ShowError(console, first);
    // Takes the key that ShowError left unread; otherwise the next ShowError would find it still
    // waiting and return at once.
    ReadKeyCode(console, key);
    while (key != KEY_ESCAPE) {
        ShowError(console, later);
        ReadKeyCode(console, key);
    }
}

void CursorBack(Console& console, int16_t n) {
    for (int16_t i = 0; i < n; ++i) ConsoleBackspace(console);
}

void BlankAhead(Console& console, int16_t n) {
    // A negative n would become a huge length in the cast below.
    if (n <= 0) return;
    ConsoleWrite(console, std::string(static_cast<std::size_t>(n), ' '));
    CursorBack(console, n);
}

// The cursor ends back columns left of where it began, since BlankAhead returns over its own
// blanks.
void EraseBack(Console& console, int16_t back, int16_t blank) {
    CursorBack(console, back);
    BlankAhead(console, blank);
}

void ReadKeyCode(Console& console, KeyCode& code) {
    const RawKey key = ConsoleReadKey(console);
    if (key.ch == 0) {
        code = key.scan;
    } else if (IsSelfCode(key.ch)) {
        code = key.ch;
    } else {
        // Printable characters and the remaining control characters both end here, so the caller
        // cannot tell them apart.
        code = KEY_NONE;
    }
}

// ch is written only for a printable character and keeps its old value when a code is returned.
void ReadKeyChar(Console& console, char& ch, KeyCode& code) {
    do {
        const RawKey key = ConsoleReadKey(console);
        if (key.ch == 0) {
            code = key.scan;
        } else if (IsSelfCode(key.ch)) {
            code = key.ch;
        } else if (key.ch >= 32) {
            code = KEY_NONE;
            ch = static_cast<char>(key.ch);
        } else {
            code = KEY_SKIPPED;
        }
    } while (code >= KEY_SKIPPED);
}

// Without an Escape among them, all waiting keys are dropped; with none waiting it returns at
// once.
void TakeKeysThroughEscape(Console& console) {
    while (console.keyCount > 0) {
        const RawKey key = ConsoleReadKey(console);
        if (key.ch == KEY_ESCAPE && key.scan == 0) return;
    }
}

void SetCursorShape(Console& console, bool big) { ConsoleSetCursorShape(console, big); }
