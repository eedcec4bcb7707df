// The terminal back end of the screen model, on ncurses.
//
// ncurses does the terminal's work: it knows each terminal's control and key
// sequences from terminfo, sends only what changed since the last refresh,
// and decodes the keys.  terminal_keys.cpp says which PC key each of its keys
// stands for, and cp437.cpp which glyph each cell shows.  The 80 x 25 screen
// stands at the top left of the terminal; a smaller terminal shows a request
// to enlarge it instead, until it is large enough again.
//
// The terminal is restored on every way out: TerminalClose, exit (through
// atexit), and every signal whose default action ends the process (the
// default action then follows, so the process still ends by that signal).
// Ctrl-Z restores it while stopped; it is entered again and redrawn on
// resume.  A signal handler may only use async-signal-safe calls, so the
// bytes that restore the terminal are worked out at open, and the handlers
// only write() them and tcsetattr() the modes the shell had.
//
// The terminal is read raw: Ctrl-C and Ctrl-\ are keys like any other control
// character, which the screens skip, so that nothing typed is lost to a
// stray key.  Only Ctrl-Z keeps its meaning; the program stops itself on it.
//
// There is one terminal per process and the signal handlers must reach it, so
// its state is this file's one record.
#include "platform/console/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/console/cp437.h"
#include "platform/console/picture.h"
#include "platform/console/terminal_keys.h"
#include "platform/console/terminal_probe.h"
#include "platform/graphics/graphics.h"

namespace {

// A lone Escape is told from the start of a key's sequence by the pause after
// it.  Terminals send a key's sequence in one write, so a short wait is
// enough, also over SSH, and Escape still answers at once.
constexpr int ESCAPE_DELAY_MS = 25;

constexpr const char* ENLARGE_REQUEST = "qz needs a terminal of at least 80 x 25; please enlarge the window";

// DECSCUSR: 2 is a steady block, 4 a steady underline, 0 the terminal's own.
// The steady shapes keep clear of cursor_normal, which switches blinking off.
constexpr int CURSOR_BLOCK = 2;
constexpr int CURSOR_UNDERLINE = 4;
constexpr const char CURSOR_SHAPE_RESET[] = "\x1b[0 q";
constexpr int CURSOR_SHAPE_UNKNOWN = -1;

constexpr std::size_t RESTORE_CAPACITY = 512;

// How long the terminal may take to answer the questions at start.  A
// terminal answers within milliseconds, even over a slow link; one that
// ignores every question costs this once.
constexpr int PROBE_TIMEOUT_MS = 1000;
// While a picture grows (the sweep draws it segment by segment) it is sent
// at most this often; before any wait for a key it is always sent whole.
constexpr long long PICTURE_INTERVAL_MS = 200;
// Cell size in pixels where the terminal tells none.
constexpr int DEFAULT_CELL_WIDTH = 8;
constexpr int DEFAULT_CELL_HEIGHT = 16;

// curses' colour numbers of the PC's colours 0 to 7; the PC counts blue as 1
// and red as 4, curses the other way round.
constexpr std::array<short, 8> CURSES_COLOURS = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class ColourMode : uint8_t { None, Eight, Sixteen };

// Every signal whose default action ends the process, SIGKILL aside, which
// cannot be caught; the real-time signals are added to these at open.
constexpr int TERMINATING_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr std::size_t HANDLED_SIGNAL_COUNT = NSIG;  // at most one handler per signal

struct SavedHandler {
    int signal = 0;
    struct sigaction action {};
};

struct TerminalState {
    bool open = false;
    bool atExitRegistered = false;
    SCREEN* screen = nullptr;
    termios shellModes{};
    std::array<char, RESTORE_CAPACITY> restoreBytes{};
    std::size_t restoreLength = 0;
    std::array<char, RESTORE_CAPACITY> enterScreenBytes{};
    std::size_t enterScreenLength = 0;
    std::array<SavedHandler, HANDLED_SIGNAL_COUNT> savedHandlers{};
    std::size_t savedHandlerCount = 0;
    bool canSuspend = false;  // SIGTSTP was not ignored at start

    ColourMode colourMode = ColourMode::None;
    std::array<std::array<short, 8>, 16> pairs{};  // [curses foreground][curses background]; 0 = none yet
    short nextPair = 1;
    std::array<wchar_t, 256> glyphs{};  // what each code shows as in this locale

    // What the terminal shows, so that a present touches only changed cells.
    std::array<std::array<ScreenCell, SCREEN_COLUMNS + 1>, SCREEN_ROWS + 1> shown{};
    bool shownValid = false;
    bool tooSmall = false;
    bool writeCursorShape = true;
    int cursorShape = CURSOR_SHAPE_UNKNOWN;

    // The graphics picture: how it is shown, and what was last sent.
    ConsoleDisplay wantedDisplay = ConsoleDisplay::Automatic;
    ConsoleDisplay display = ConsoleDisplay::Automatic;
    int16_t probedCellWidth = 0;
    int16_t probedCellHeight = 0;
    bool brailleShown = false;  // the locale can show braille cells
    bool pictureShown = false;
    uint32_t pictureGeneration = 0;
    int pictureColumns = 0;
    int pictureRows = 0;
    int picturePixelWidth = 0;
    int picturePixelHeight = 0;
    long long pictureSentMs = 0;
    int kittyImage = 1;  // alternates between 1 and 2, so a new picture replaces the old without a gap

    // The second of two keys one input stood for, until the next read.  It
    // cannot go into the console's queue at once: a wait puts the first key
    // there after the read returns, and the order would turn round.
    RawKey pendingKey{};
    bool hasPendingKey = false;
};

// The signal handlers restore the terminal from these, so they are globals.
TerminalState terminal;             // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
volatile sig_atomic_t resumed = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// ---------------------------------------------------------------------------
// Restoring from a signal handler: async-signal-safe calls only.

void WriteAll(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal is gone; nothing more to do
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void LeaveTerminalNow() {
    WriteAll(terminal.restoreBytes.data(), terminal.restoreLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.shellModes);
}

// Installed with SA_RESETHAND, so the default action is in place again and
// the raised signal ends the process the way it would have without us: the
// parent sees the signal, and a crash still leaves its core.  The signal is
// blocked while the handler runs, so the raise takes effect on its return
// (for a crash, when the faulting instruction runs again).
void OnTerminatingSignal(int signal) {
    LeaveTerminalNow();
    raise(signal);
}

void OnSuspendSignal(int) {
    const int savedErrno = errno;
    LeaveTerminalNow();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT
    sigaction(SIGTSTP, &ours, nullptr);
    resumed = 1;  // the next present enters the terminal again and redraws
    errno = savedErrno;
}

// A stop we did not see coming (SIGSTOP) leaves the terminal to the shell
// all the same, so a continue always redraws.
void OnContinueSignal(int) { resumed = 1; }

// ---------------------------------------------------------------------------
// Opening and closing.

// A signal that was ignored when the program started stays ignored: nohup
// and shells without job control rely on that.  A signal already handled
// (the same one listed twice) is left alone.
bool InstallHandler(int signal, void (*handler)(int), int flags) {
    for (std::size_t i = 0; i < terminal.savedHandlerCount; ++i) {
        if (terminal.savedHandlers[i].signal == signal) return true;
    }
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return false;
    if (terminal.savedHandlerCount >= terminal.savedHandlers.size()) return false;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    // While one terminating signal restores the terminal, another waits.
    sigemptyset(&action.sa_mask);
    if (handler == OnTerminatingSignal) {
        for (int other : TERMINATING_SIGNALS) sigaddset(&action.sa_mask, other);
    }
    SavedHandler& saved = terminal.savedHandlers[terminal.savedHandlerCount++];
    saved.signal = signal;
    sigaction(signal, &action, &saved.action);
    return true;
}

// Installed before newterm(), which then leaves these signals to us instead
// of setting up its own handlers.  SIGWINCH stays with ncurses, which turns
// it into KEY_RESIZE.  No SA_RESTART: a wait for a key returns on a signal,
// so a resume is redrawn at once.  SIGPIPE is among the terminating signals:
// one sent from outside ends the program like the others, while the
// printer's pipe blocks it around its writes and takes the one they raise.
void InstallSignalHandlers() {
    terminal.savedHandlerCount = 0;
    for (int signal : TERMINATING_SIGNALS) InstallHandler(signal, OnTerminatingSignal, SA_RESETHAND);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        InstallHandler(signal, OnTerminatingSignal, SA_RESETHAND);
    }
    terminal.canSuspend = InstallHandler(SIGTSTP, OnSuspendSignal, 0);
    InstallHandler(SIGCONT, OnContinueSignal, 0);
}

void RemoveSignalHandlers() {
    for (std::size_t i = 0; i < terminal.savedHandlerCount; ++i) {
        sigaction(terminal.savedHandlers[i].signal, &terminal.savedHandlers[i].action, nullptr);
    }
    terminal.savedHandlerCount = 0;
}

// tputs() hands its output to a function of one character; these collect it.
// tputs() takes no context argument, so the target must be global.
std::array<char, RESTORE_CAPACITY>* collectBytes =
    nullptr;                           // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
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
    collectBytes = &terminal.restoreBytes;
    collectLength = &terminal.restoreLength;
    terminal.restoreLength = 0;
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
// Enter arrives as CR and Ctrl-J as LF, two keys and not one.
void SetInputModes() {
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    typeahead(-1);
    set_escdelay(ESCAPE_DELAY_MS);
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR | IGNCR));
        modes.c_lflag &= static_cast<tcflag_t>(~(ISIG | IEXTEN));
        tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    }
    def_prog_mode();  // ncurses restores these modes whenever it enters the terminal again
}

void SetUpColours() {
    terminal.colourMode = ColourMode::None;
    terminal.pairs = {};
    terminal.nextPair = 1;
    if (!has_colors() || start_color() != OK) return;
    terminal.colourMode = COLORS >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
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
// Presenting.

short PairOf(short foreground, short background) {
    short& pair = terminal.pairs[foreground][background];
    if (pair == 0 && terminal.nextPair < COLOR_PAIRS && init_pair(terminal.nextPair, foreground, background) == OK) {
        pair = terminal.nextPair++;
    }
    return pair;  // 0, the terminal's own colours, once the pairs run out
}

// PC attribute: foreground in bits 0-3 (8 to 15 the bright colours),
// background in bits 4-6.  With 16 colours the bright ones are colours of
// their own; with 8 they are the dark ones in bold, as terminals have shown
// them since the VT100.
void SetCellLook(uint8_t attr, attr_t& attrs, short& pair) {
    const int foreground = attr & 0x0F;
    const int background = (attr >> 4) & 0x07;
    const bool bright = foreground >= 8;
    attrs = A_NORMAL;
    pair = 0;
    switch (terminal.colourMode) {
        case ColourMode::Sixteen:
            pair = PairOf(static_cast<short>(CURSES_COLOURS[foreground & 7] + (bright ? 8 : 0)),
                          CURSES_COLOURS[background]);
            break;
        case ColourMode::Eight:
            pair = PairOf(CURSES_COLOURS[foreground & 7], CURSES_COLOURS[background]);
            if (bright) attrs |= A_BOLD;
            break;
        case ColourMode::None:
            if (bright) attrs |= A_BOLD;
            if (background != 0) attrs |= A_REVERSE;
            break;
    }
}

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

// ---------------------------------------------------------------------------
// The graphics picture.  While graphics mode is open the terminal shows the
// picture instead of the text screen: as a kitty image, as a sixel image, or
// in character cells through ncurses.  The picture is sent when it changed,
// at a bounded rate while it is being drawn, and whole before every wait
// for a key; the window's size is looked up each time, so a resize shows it
// anew at the new size.

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct WindowSize {
    int columnCount = 0;
    int rowCount = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

WindowSize CurrentWindowSize() {
    WindowSize size{COLS, LINES, 0, 0};
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        size.columnCount = ws.ws_col;
        size.rowCount = ws.ws_row;
        size.pixelWidth = ws.ws_xpixel;
        size.pixelHeight = ws.ws_ypixel;
    }
    if (size.pixelWidth <= 0 || size.pixelHeight <= 0) {
        const int cellWidth = terminal.probedCellWidth > 0 ? terminal.probedCellWidth : DEFAULT_CELL_WIDTH;
        const int cellHeight = terminal.probedCellHeight > 0 ? terminal.probedCellHeight : DEFAULT_CELL_HEIGHT;
        size.pixelWidth = size.columnCount * cellWidth;
        size.pixelHeight = size.rowCount * cellHeight;
    }
    return size;
}

// Everything ncurses shows goes; the next refresh clears the terminal whole,
// which also wipes a sixel image off.
void ClearForPicture() {
    clearok(curscr, TRUE);
    werase(stdscr);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    terminal.shownValid = false;
}

void WriteText(const std::string& text) { WriteAll(text.data(), text.size()); }

constexpr const char CURSOR_HOME[] = "\x1b[H";

void SendKitty(const GraphicsPictureView& picture, const WindowSize& size) {
    ScaledPicture scaled;
    ScalePicture(picture, size.pixelWidth, size.pixelHeight, scaled);
    std::vector<uint8_t> png;
    if (!EncodePicturePng(scaled, png)) return;
    const int old = terminal.kittyImage;
    terminal.kittyImage = old == 1 ? 2 : 1;
    std::string commands = CURSOR_HOME;
    commands += KittyShowImage(png, terminal.kittyImage);
    commands += KittyDeleteImage(old);
    WriteText(commands);
}

void SendSixel(const GraphicsPictureView& picture, const WindowSize& size) {
    int maxWidth = 0, maxHeight = 0;
    SixelBounds(size.rowCount, size.pixelWidth, size.pixelHeight, maxWidth, maxHeight);
    ScaledPicture scaled;
    ScalePicture(picture, maxWidth, maxHeight, scaled);
    std::string sixel;
    if (!EncodeSixel(scaled, sixel)) return;
    WriteText(CURSOR_HOME + sixel);
}

void DrawPictureCells(const GraphicsPictureView& picture) {
    CellPicture cells;
    RenderCells(picture, COLS, LINES, cells);
    for (int row = 0; row < cells.rowCount; ++row) {
        for (int column = 0; column < cells.columnCount; ++column) {
            const PictureCell& cell = cells.cells[static_cast<std::size_t>(row * cells.columnCount + column)];
            wchar_t text[2] = {L' ', L'\0'};
            uint8_t attr = 0x07;
            if (cell.ch != 0) {
                const bool braille = cell.ch >= 0x2800 && cell.ch <= 0x28FF;
                text[0] = braille && !terminal.brailleShown ? L'*' : static_cast<wchar_t>(cell.ch);
                attr = cell.colour;
            }
            attr_t attrs = A_NORMAL;
            short pair = 0;
            SetCellLook(attr, attrs, pair);
            cchar_t shown{};
            setcchar(&shown, text, attrs, pair, nullptr);
            mvwadd_wch(stdscr, row, column, &shown);
        }
    }
    wnoutrefresh(stdscr);
    doupdate();
}

void PresentPicture(bool rateBound) {
    const GraphicsPictureView picture = GraphicsPicture();
    const WindowSize size = CurrentWindowSize();
    const bool resized = size.columnCount != terminal.pictureColumns || size.rowCount != terminal.pictureRows ||
                         size.pixelWidth != terminal.picturePixelWidth ||
                         size.pixelHeight != terminal.picturePixelHeight;
    const bool fresh = !terminal.pictureShown || resized;
    if (!fresh && picture.generation == terminal.pictureGeneration) return;
    const long long now = NowMs();
    if (rateBound && !fresh && now - terminal.pictureSentMs < PICTURE_INTERVAL_MS) return;
    if (fresh) ClearForPicture();
    if (size.columnCount >= 1 && size.rowCount >= 2) {
        switch (terminal.display) {
            case ConsoleDisplay::Kitty: SendKitty(picture, size); break;
            case ConsoleDisplay::Sixel: SendSixel(picture, size); break;
            case ConsoleDisplay::Automatic:
            case ConsoleDisplay::Text: DrawPictureCells(picture); break;
        }
    }
    terminal.pictureShown = true;
    terminal.pictureGeneration = picture.generation;
    terminal.pictureColumns = size.columnCount;
    terminal.pictureRows = size.rowCount;
    terminal.picturePixelWidth = size.pixelWidth;
    terminal.picturePixelHeight = size.pixelHeight;
    terminal.pictureSentMs = now;
}

// Graphics closed: the picture goes and the text screen comes back whole,
// with its cursor.
void RemovePicture() {
    if (terminal.display == ConsoleDisplay::Kitty) WriteAll(KITTY_DELETE_ALL, sizeof KITTY_DELETE_ALL - 1);
    terminal.pictureShown = false;
    clearok(curscr, TRUE);
    werase(stdscr);
    terminal.shownValid = false;
    terminal.tooSmall = false;
    terminal.cursorShape = CURSOR_SHAPE_UNKNOWN;
    curs_set(1);
}

void PresentScreen(const Console& console, bool rateBound);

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
        termios raw = terminal.shellModes;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
            AskTerminal(STDIN_FILENO, STDOUT_FILENO, PROBE_TIMEOUT_MS, replies);
            tcsetattr(STDIN_FILENO, TCSANOW, &terminal.shellModes);
        }
    }
    terminal.display = ChooseDisplay(terminal.wantedDisplay, insideTmux, replies);
    terminal.probedCellWidth = replies.cellWidth;
    terminal.probedCellHeight = replies.cellHeight;
    typed = replies.typed;
}

// ---------------------------------------------------------------------------
// Keys.

enum class InputResult : uint8_t { None, Keys, Ignored };

TerminalInput InputOf(int status, wint_t value) {
    TerminalInput input;
    if (status == KEY_CODE_YES) {
        input.functionKey = true;
        const char* name = keyname(static_cast<int>(value));
        input.keyName = name != nullptr ? name : "";
    } else {
        input.character = static_cast<char32_t>(value);
    }
    return input;
}

// The shell's suspend key (Ctrl-Z) stops the program as the terminal would
// have, by sending SIGTSTP to the foreground process group; the handler
// gives the terminal back while stopped.  The signal is blocked while keys
// are read, so it takes effect at the next wait, or when the read returns.
bool SuspendKey(const TerminalInput& input) {
    if (!terminal.canSuspend || input.functionKey || input.alt) return false;
    const cc_t suspendChar = terminal.shellModes.c_cc[VSUSP];
    if ((terminal.shellModes.c_lflag & ISIG) == 0 || suspendChar == _POSIX_VDISABLE) return false;
    if (input.character != suspendChar) return false;
    kill(0, SIGTSTP);
    return true;
}

// Takes one input if one is there, without waiting for one.  An Escape with
// another input right behind it is Alt with that input: ncurses has already
// waited ESCAPE_DELAY_MS after the Escape and found no key's sequence.
InputResult ReadInputNow(const Console& console, PcKeys& keys, int16_t& count) {
    wtimeout(stdscr, 0);
    wint_t value = 0;
    const int status = wget_wch(stdscr, &value);
    if (status == ERR) return InputResult::None;
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
        RedrawAfterResize(console);
        return InputResult::Ignored;
    }
    TerminalInput input = InputOf(status, value);
    if (!input.functionKey && input.character == 27) {
        wint_t nextValue = 0;
        const int nextStatus = wget_wch(stdscr, &nextValue);
        if (nextStatus == KEY_CODE_YES && nextValue == KEY_RESIZE) {
            RedrawAfterResize(console);
        } else if (nextStatus != ERR) {
            input = InputOf(nextStatus, nextValue);
            input.alt = true;
        }
    }
    if (SuspendKey(input)) return InputResult::Ignored;
    if (terminal.tooSmall) return InputResult::Ignored;  // no key acts on a screen nobody can see
    count = PcKeysFromInput(input, keys);
    return count > 0 ? InputResult::Keys : InputResult::Ignored;
}

// Waits until the terminal has input or a signal arrived.  The signals that
// need a redraw are blocked outside this wait, so none can slip in between
// the last look at the input and the start of the wait.
void WaitForInput(const sigset_t& waitMask) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ppoll(&input, 1, nullptr, &waitMask);
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // Hung up without SIGHUP (it may be ignored): nobody is left to type
        // a key, and the wait would return at once for ever.
        TerminalClose();
        std::exit(128 + SIGHUP);
    }
}

sigset_t RedrawSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGWINCH);
    sigaddset(&signals, SIGTSTP);
    sigaddset(&signals, SIGCONT);
    return signals;
}

}  // namespace

bool TerminalOpen(Console& console) {
    if (terminal.open) return true;
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
    std::setlocale(LC_ALL, "");
    if (tcgetattr(STDIN_FILENO, &terminal.shellModes) != 0) return false;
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
    terminal.pictureShown = false;
    // ncurses hands back the last key pushed first.
    for (auto it = typed.rbegin(); it != typed.rend(); ++it) ungetch(static_cast<unsigned char>(*it));
    resumed = 0;
    terminal.open = true;
    if (!terminal.atExitRegistered) terminal.atExitRegistered = std::atexit(CloseAtExit) == 0;
    TerminalPresent(console);
    return true;
}

void TerminalClose() {
    if (!terminal.open) return;
    terminal.open = false;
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

void TerminalPresent(const Console& console) { PresentScreen(console, true); }

namespace {

void PresentScreen(const Console& console, bool rateBound) {
    if (!terminal.open) return;
    if (resumed != 0) EnterAgainAfterResume();
    if (GraphicsIsOpen()) {
        PresentPicture(rateBound);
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

}  // namespace

RawKey TerminalReadKey(Console& console) {
    if (!terminal.open) return EscapeKey();
    if (terminal.hasPendingKey) {
        terminal.hasPendingKey = false;
        return terminal.pendingKey;
    }
    const sigset_t redrawSignals = RedrawSignals();
    sigset_t waitMask;
    sigprocmask(SIG_BLOCK, &redrawSignals, &waitMask);
    PcKeys keys{};
    int16_t count = 0;
    for (;;) {
        PresentScreen(console, false);  // whatever the wait, the screen shows everything drawn
        const InputResult result = ReadInputNow(console, keys, count);
        if (result == InputResult::Keys) break;
        if (result == InputResult::None) WaitForInput(waitMask);
    }
    sigprocmask(SIG_SETMASK, &waitMask, nullptr);
    terminal.hasPendingKey = count > 1;
    terminal.pendingKey = keys[1];
    return keys[0];
}

bool TerminalKeyPressed(Console& console) {
    if (!terminal.open) return false;
    if (terminal.hasPendingKey) {
        terminal.hasPendingKey = false;
        ConsoleFeedKey(console, terminal.pendingKey);
        return true;
    }
    const sigset_t redrawSignals = RedrawSignals();
    sigset_t previousMask;
    sigprocmask(SIG_BLOCK, &redrawSignals, &previousMask);
    PcKeys keys{};
    int16_t count = 0;
    InputResult result = InputResult::Ignored;
    while (result == InputResult::Ignored) result = ReadInputNow(console, keys, count);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    if (result != InputResult::Keys) return false;
    for (int16_t i = 0; i < count; ++i) ConsoleFeedKey(console, keys[i]);
    return true;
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

ConsoleDisplay ConsoleDisplayInUse() { return terminal.open ? terminal.display : ConsoleDisplay::Automatic; }
