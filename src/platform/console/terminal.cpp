// The terminal back end of the screen model, on ncurses: opening and
// closing the terminal.
//
// ncurses does the terminal's output: it knows each terminal's control
// sequences from terminfo and sends only what changed since the last
// refresh; cp437.cpp says which glyph each cell shows.  The keys the back
// end reads itself, and terminal_keys.cpp decodes them from a table of its
// own, whatever terminfo says of them.  The 80 x 25 screen
// stands at the top left of the terminal; a smaller terminal shows a request
// to enlarge it instead, until it is large enough again; keys typed
// meanwhile are held for the screen and come in order once it shows.  The back end's
// files share one record of the terminal (terminal_state.h): the signal
// handlers (terminal_signals.cpp) restore the terminal on every way out,
// terminal_present.cpp draws the text screen, terminal_picture.cpp the
// graphics picture, and terminal_input.cpp reads the keys.
//
// The terminal is read raw: Ctrl-C and Ctrl-\ are keys like any other control
// character, which the screens skip, so that nothing typed is lost to a
// stray key.  Only Ctrl-Z keeps its meaning; the program stops itself on it.
#include "platform/console/terminal.h"

#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/console/cp437.h"
#include "platform/console/picture.h"
#include "platform/console/terminal_probe.h"
#include "platform/console/terminal_state.h"
#include "platform/console/terminal_type.h"

namespace {

// How long the terminal may take to answer the questions at start.  A
// terminal answers within milliseconds, even over a slow link; one that
// ignores every question costs this once.
constexpr int PROBE_TIMEOUT_MS = 1000;

// tputs() hands its output to a function of one character; these collect it.
// tputs() takes no context argument, so the target must be global.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::array<char, RESTORE_CAPACITY>* collectBytes = nullptr;
std::size_t* collectLength = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

int CollectByte(int ch) {
    if (*collectLength < collectBytes->size()) (*collectBytes)[(*collectLength)++] = static_cast<char>(ch);
    return ch;
}

void CollectCapability(const char* name) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
    tputs(text, 1, CollectByte);
}

// What endwin() sends, worked out ahead for the signal handlers: normal
// attributes and colours, normal cursor, keypad off, the shell's screen back;
// and the start of the program's screen for a resume.
void BuildRestoreBytes() {
    collectBytes = &terminalSignals.restoreBytes;
    collectLength = &terminalSignals.restoreLength;
    terminalSignals.restoreLength = 0;
    if (terminal.display == ConsoleDisplay::Kitty) {
        for (const char* p = KITTY_DELETE_ALL; *p != '\0'; ++p) CollectByte(*p);
    }
    for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) CollectCapability(name);
    if (terminal.writeCursorShape) {
        for (const char* p = CURSOR_SHAPE_RESET; *p != '\0'; ++p) CollectByte(*p);
    }
    collectBytes = &terminal.enterScreenBytes;
    collectLength = &terminal.enterScreenLength;
    terminal.enterScreenLength = 0;
    CollectCapability("smcup");
}

// Raw: no signal keys, so Ctrl-C and Ctrl-\ arrive as the codes 3 and 28
// (Ctrl-Z is handled when read, see SuspendKey); no flow control, so that
// Ctrl-S and Ctrl-Q arrive as keys; no IEXTEN, whose Ctrl-V and Ctrl-O would
// take the next key or the output away; and no CR and LF translation, so that
// Enter arrives as CR and Ctrl-J as LF, two keys and not one.  The keypad
// mode puts the cursor keys and the keypad in their application modes, as
// always; ncurses itself is never asked for a key, so it decodes none.
void SetInputModes() {
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    typeahead(-1);
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR | IGNCR));
        modes.c_lflag &= static_cast<tcflag_t>(~(ISIG | IEXTEN));
        tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    }
    def_prog_mode();  // ncurses restores these modes whenever it enters the terminal again
}

// A glyph this locale cannot encode, or one that does not fill exactly one
// cell, shows as "?": in a locale that is not UTF-8 that is every glyph
// beyond ASCII.
void BuildGlyphs() {
    for (std::size_t code = 0; code < terminal.glyphs.size(); ++code) {
        const wchar_t glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(code)));
        char encoded[MB_LEN_MAX];
        std::mbstate_t state{};
        const bool shown = std::wcrtomb(encoded, glyph, &state) != static_cast<std::size_t>(-1) && wcwidth(glyph) == 1;
        terminal.glyphs[code] = shown ? glyph : L'?';
    }
    char encoded[MB_LEN_MAX];
    std::mbstate_t state{};
    const wchar_t braille = 0x28FF;
    terminal.brailleShown =
        std::wcrtomb(encoded, braille, &state) != static_cast<std::size_t>(-1) && wcwidth(braille) == 1;
}

bool CanPlaceCursor() {
    const char* text = tigetstr("cup");
    return text != nullptr && text != reinterpret_cast<char*>(-1);
}

// The Linux console reads DECSCUSR differently and would misread it.
bool TerminalTakesCursorShape() {
    const char* name = std::getenv("TERM");
    return name == nullptr || std::strncmp(name, "linux", 5) != 0;
}

void CloseAtExit() { TerminalClose(); }

// ---------------------------------------------------------------------------
// Asking the terminal, before ncurses takes it over.

bool InsideTmux() {
    const char* tmux = std::getenv("TMUX");
    return tmux != nullptr && *tmux != '\0';
}

// The Linux console and a dumb terminal would show the questions as text.
bool TerminalMayBeAsked() {
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') return false;
    return std::strncmp(name, "linux", 5) != 0 && std::strcmp(name, "dumb") != 0;
}

// Chooses the display; keys typed while the terminal was asked come back in
// `typed`, for ncurses to deliver.
void ChooseDisplayNow(std::string& typed) {
    const bool insideTmux = InsideTmux();
    TerminalReplies replies;
    if (terminal.wantedDisplay == ConsoleDisplay::Automatic && !insideTmux && TerminalMayBeAsked()) {
        termios raw = terminalSignals.shellModes;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
            AskTerminal(STDIN_FILENO, STDOUT_FILENO, PROBE_TIMEOUT_MS, replies);
            tcsetattr(STDIN_FILENO, TCSANOW, &terminalSignals.shellModes);
        }
    }
    terminal.display = ChooseDisplay(terminal.wantedDisplay, insideTmux, replies);
    terminal.probedCellWidth = replies.cellWidth;
    terminal.probedCellHeight = replies.cellHeight;
    terminal.sixelMaxWidth = replies.sixelMaxWidth;
    terminal.sixelMaxHeight = replies.sixelMaxHeight;
    typed = replies.typed;
}

}  // namespace

bool TerminalOpen(const Console& console) {
    if (terminal.open) return true;
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
    // A type terminfo does not know (or no TERM at all) is refused before
    // anything is set up: newterm() would fail and keep what it took, and
    // the terminal would be asked questions it may show as text.
    if (!TerminalTypeProblem(std::getenv("TERM")).empty()) return false;
    std::setlocale(LC_ALL, "");
    if (tcgetattr(STDIN_FILENO, &terminalSignals.shellModes) != 0) return false;
    std::string typed;
    ChooseDisplayNow(typed);
    InstallSignalHandlers();
    terminal.screen = newterm(nullptr, stdout, stdin);
    if (terminal.screen == nullptr) {
        RemoveSignalHandlers();
        return false;
    }
    set_term(terminal.screen);
    if (!CanPlaceCursor()) {  // a "dumb" terminal cannot hold a screen
        endwin();
        delscreen(terminal.screen);
        terminal.screen = nullptr;
        RemoveSignalHandlers();
        return false;
    }
    terminal.writeCursorShape = TerminalTakesCursorShape();
    SetInputModes();
    SetUpColours();
    BuildRestoreBytes();
    BuildGlyphs();
    terminal.shownValid = false;
    terminal.tooSmall = false;
    terminal.cursorShape = CURSOR_SHAPE_UNKNOWN;
    terminal.hasPendingKey = false;
    terminal.heldFirst = 0;
    terminal.heldCount = 0;
    terminal.pictureShown = false;
    terminal.pictureStale = false;
    // Keys typed while the terminal was asked come first.
    terminal.inputLength = std::min(typed.size(), terminal.input.size());
    std::memcpy(terminal.input.data(), typed.data(), terminal.inputLength);
    terminalSignals.resumed = 0;
    terminalSignals.open = 1;
    terminal.open = true;
    if (!terminal.atExitRegistered) terminal.atExitRegistered = std::atexit(CloseAtExit) == 0;
    TerminalPresent(console);
    return true;
}

void TerminalClose() {
    if (!terminal.open) return;
    terminal.open = false;
    terminalSignals.open = 0;
    if (terminal.pictureShown && terminal.display == ConsoleDisplay::Kitty) {
        WriteAll(KITTY_DELETE_ALL, sizeof KITTY_DELETE_ALL - 1);
    }
    terminal.pictureShown = false;
    curs_set(1);
    endwin();
    if (terminal.writeCursorShape) WriteAll(CURSOR_SHAPE_RESET, sizeof CURSOR_SHAPE_RESET - 1);
    RemoveSignalHandlers();
    delscreen(terminal.screen);
    terminal.screen = nullptr;
}

void ConsoleChooseDisplay(ConsoleDisplay display) { terminal.wantedDisplay = display; }

bool ConsoleDisplayFromName(std::string_view name, ConsoleDisplay& display) {
    const struct {
        std::string_view name;
        ConsoleDisplay display;
    } names[] = {{"kitty", ConsoleDisplay::Kitty}, {"sixel", ConsoleDisplay::Sixel}, {"text", ConsoleDisplay::Text}};
    for (const auto& entry : names) {
        if (entry.name == name) {
            display = entry.display;
            return true;
        }
    }
    return false;
}
