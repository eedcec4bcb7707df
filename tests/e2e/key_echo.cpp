// A small program for the end-to-end tests: it opens the terminal console
// and shows every key it reads, so a test driving a real terminal can check
// what the screens would see.
//
// Row 1 holds a few code page 437 codes written as they are, control codes
// among them, to show that they appear as glyphs.  Row 3 shows the last key
// as "LAST <count> KEY <code>", with " CHAR <code> <glyph>" for a printable
// character.  Ins switches the cursor between underline and block.  "q" ends
// the program with exit code 0.  With a file name as its argument it also
// appends "READY" once the terminal is set up and then each report to that
// file as a line, for a terminal whose screen a test cannot read back.
#include <cstdio>
#include <string>

#include "platform/console/screen.h"
#include "platform/console/terminal.h"
#include "ui/console_helpers.h"

namespace {

// ☺, Escape, "[31m" (which a terminal would take for red), ⌂, ─ and é.
constexpr char GLYPH_SAMPLE[] = "GLYPHS \x01\x1b[31m\x7f\xc4\x82";

void ShowKey(Console& console, int count, KeyCode code, char ch, std::FILE* log) {
    std::string text = "LAST " + std::to_string(count) + " KEY " + std::to_string(code);
    if (code == KEY_NONE) {
        text += " CHAR " + std::to_string(static_cast<unsigned char>(ch)) + " ";
        text.push_back(ch);
    }
    ConsoleGotoXY(console, 1, 3);
    ConsoleClearEol(console);
    ConsoleWrite(console, text);
    if (log != nullptr) {
        std::fprintf(log, "%s\n", text.c_str());
        std::fflush(log);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::FILE* log = argc > 1 ? std::fopen(argv[1], "a") : nullptr;
    Console console;
    const TerminalRecord terminal = TerminalNew();
    if (!ConsoleOpenDevice(console, TerminalDevice(*terminal))) {
        std::fprintf(stderr, "key_echo: no terminal\n");
        return 1;
    }
    ConsoleSetForeground(console, COLOUR_YELLOW);
    ConsoleWrite(console, GLYPH_SAMPLE);
    ConsoleSetForeground(console, COLOUR_WHITE);
    ConsoleGotoXY(console, 1, 3);
    ConsoleWrite(console, "READY");
    ConsolePresent(console);
    if (log != nullptr) {
        std::fprintf(log, "READY\n");
        std::fflush(log);
    }
    bool big = false;
    for (int count = 1;; ++count) {
        char ch = 0;
        KeyCode code = KEY_NONE;
        ConsoleWaitKey(console);  // as a message does before the next screen reads the key
        ReadKeyChar(console, ch, code);
        if (code == KEY_NONE && ch == 'q') break;
        if (code == KEY_INS) {
            big = !big;
            SetCursorShape(console, big);
        }
        ShowKey(console, count, code, ch, log);
    }
    ConsoleClose(console);
    if (log != nullptr) std::fclose(log);
    return 0;
}
