// The terminal back end of the screen model, on ncurses: opening and
// closing the terminal.
//
// ncurses does the terminal's output: it knows each terminal's control
// sequences from terminfo and sends only what changed since the last
// refresh; cp437.cpp says which glyph each cell shows.  The keys the back
// end reads itself, and terminal_keys.cpp decodes them from a table of its
// own, whatever terminfo says of them.  The 80 x 25 screen stands at the
// top left of the terminal; a smaller terminal shows a request to enlarge
// it instead, until it is large enough again; keys typed meanwhile are held
// for the screen and come in order once it shows.  The back end's files
// share the terminal's record, which its owner hands to every operation,
// and the small global record of what the signal handlers reach
// (terminal_state.h): the handlers (terminal_signals.cpp) restore the
// terminal on every way out, terminal_present.cpp draws the text screen,
// terminal_picture.cpp the graphics picture, and terminal_input.cpp reads
// the keys.
//
// The terminal is read raw: Ctrl-C and Ctrl-\ are keys like any other control
// character, which the screens skip, so that nothing typed is lost to a
// stray key.  Only Ctrl-Z keeps its meaning; the program stops itself on it.
#include "platform/console/terminal.h"

#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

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

// Bytes gathered for a later write, as far as their room goes.
struct Collected {
    std::array<char, RESTORE_CAPACITY>& bytes;
    std::size_t& length;
};

void Collect(Collected& into, std::string_view text) {
    for (const char ch : text) {
        if (into.length < into.bytes.size()) into.bytes[into.length++] = ch;
    }
}

// A padding "$<5>", "$<2.5*/>": a delay a slow terminal once needed, not
// bytes to send (with the flow control of every terminal today, tputs()
// sends none either).
std::size_t PaddingLength(std::string_view text) {
    if (!text.starts_with("$<")) return 0;
    const std::size_t end = text.find('>');
    if (end == std::string_view::npos || end == 2) return 0;
    const std::string_view inside = text.substr(2, end - 2);
    return inside.find_first_not_of("0123456789.*/") == std::string_view::npos ? end + 1 : 0;
}

void CollectCapability(Collected& into, const char* name) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t padding = PaddingLength(rest);
        if (padding == 0) Collect(into, rest.substr(0, 1));
        rest.remove_prefix(padding == 0 ? 1 : padding);
    }
}

// What endwin() sends, worked out ahead for the signal handlers: normal
// attributes and colours, normal cursor, keypad off, the shell's screen back;
// and the start of the program's screen for a resume.
void BuildRestoreBytes(Terminal& terminal) {
    terminalSignals.restoreLength = 0;
    Collected restore{terminalSignals.restoreBytes, terminalSignals.restoreLength};
    if (terminal.display == ConsoleDisplay::Kitty) Collect(restore, KITTY_DELETE_ALL);
    for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) CollectCapability(restore, name);
    if (terminal.writeCursorShape) Collect(restore, CURSOR_SHAPE_RESET);
    terminal.enterScreenLength = 0;
    Collected enter{terminal.enterScreenBytes, terminal.enterScreenLength};
    CollectCapability(enter, "smcup");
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
void BuildGlyphs(Terminal& terminal) {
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

// An exit with the terminal still the program's gives it back as a signal
// would: the record to close it by is its owner's, not the exit's.
void LeaveAtExit() {
    if (terminalSignals.open == 0) return;
    WriteAll(terminalSignals.restoreBytes.data(), terminalSignals.restoreLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &terminalSignals.shellModes);
}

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
void ChooseDisplayNow(Terminal& terminal, std::string& typed) {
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

bool TerminalOpen(Terminal& terminal, const Console& console) {
    if (terminal.open) return true;
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
    // A type terminfo does not know (or no TERM at all) is refused before
    // anything is set up: newterm() would fail and keep what it took, and
    // the terminal would be asked questions it may show as text.
    if (!TerminalTypeProblem(std::getenv("TERM")).empty()) return false;
    std::setlocale(LC_ALL, "");
    if (tcgetattr(STDIN_FILENO, &terminalSignals.shellModes) != 0) return false;
    std::string typed;
    ChooseDisplayNow(terminal, typed);
    InstallSignalHandlers(terminal);
    terminal.screen = newterm(nullptr, stdout, stdin);
    if (terminal.screen == nullptr) {
        RemoveSignalHandlers(terminal);
        return false;
    }
    set_term(terminal.screen);
    if (!CanPlaceCursor()) {  // a "dumb" terminal cannot hold a screen
        endwin();
        delscreen(terminal.screen);
        terminal.screen = nullptr;
        RemoveSignalHandlers(terminal);
        return false;
    }
    terminal.writeCursorShape = TerminalTakesCursorShape();
    SetInputModes();
    SetUpColours(terminal);
    BuildRestoreBytes(terminal);
    BuildGlyphs(terminal);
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
    if (!terminalSignals.atExitRegistered) terminalSignals.atExitRegistered = std::atexit(LeaveAtExit) == 0;
    TerminalPresent(terminal, console);
    return true;
}

void TerminalClose(Terminal& terminal) {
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
    RemoveSignalHandlers(terminal);
    delscreen(terminal.screen);
    terminal.screen = nullptr;
}

void ConsoleChooseDisplay(Terminal& terminal, ConsoleDisplay display) { terminal.wantedDisplay = display; }

void TerminalFree::operator()(Terminal* terminal) const { delete terminal; }

TerminalRecord TerminalNew() { return TerminalRecord(new Terminal()); }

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
