// What the files of the terminal back end share: the terminal's record,
// which its owner makes (TerminalNew) and every operation is handed; the
// one small global record of what the signal handlers must reach (the bytes
// and modes that restore the terminal, the ending's hook and the record it
// works on, the printer spooler's group, a save's temporary file, and the
// flags they set); and the steps one file takes for another.  Only the
// terminal back end's own files include this.
#pragma once

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/console/screen.h"
#include "platform/console/terminal.h"
#include "platform/graphics/graphics.h"

// DECSCUSR: 2 is a steady block, 4 a steady underline, 0 the terminal's own.
// The steady shapes keep clear of cursor_normal, which switches blinking off.
constexpr int CURSOR_BLOCK = 2;
constexpr int CURSOR_UNDERLINE = 4;
constexpr const char CURSOR_SHAPE_RESET[] = "\x1b[0 q";
constexpr int CURSOR_SHAPE_UNKNOWN = -1;

constexpr std::size_t RESTORE_CAPACITY = 512;

constexpr int16_t HELD_KEY_CAPACITY = 4096;
constexpr std::size_t INPUT_CAPACITY = 4096;

enum class ColourMode : uint8_t { None, Eight, Sixteen };

constexpr std::size_t HANDLED_SIGNAL_COUNT = NSIG;  // at most one handler per signal

struct SavedHandler {
    int signal = 0;
    struct sigaction action {};
};

struct Terminal {
    bool open = false;
    SCREEN* screen = nullptr;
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
    std::array<bool, SCREEN_ROWS + 1> rowExpanded{};  // the row shows a plus-minus sign as "+-"
    bool tooSmall = false;
    // Keys typed while the terminal was too small to show the screen, in
    // order, until it is large enough again; a ring as large as the screen
    // model's queue.
    std::array<RawKey, HELD_KEY_CAPACITY> heldKeys{};
    int16_t heldFirst = 0;
    int16_t heldCount = 0;
    bool writeCursorShape = true;
    int cursorShape = CURSOR_SHAPE_UNKNOWN;

    // The graphics picture: how it is shown, and what was last sent.
    ConsoleDisplay wantedDisplay = ConsoleDisplay::Automatic;
    ConsoleDisplay display = ConsoleDisplay::Automatic;
    int16_t probedCellWidth = 0;
    int16_t probedCellHeight = 0;
    int16_t sixelMaxWidth = 0;  // as the terminal told; 0: not told
    int16_t sixelMaxHeight = 0;
    bool brailleShown = false;  // the locale can show braille cells
    bool pictureShown = false;
    bool pictureStale = false;  // shown, but maybe no longer on the terminal (a resume, a resize)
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

    // Bytes read from the terminal and not yet decoded into keys.
    std::array<char, INPUT_CAPACITY> input{};
    std::size_t inputLength = 0;
};

// What the signal handlers reach, and only that: the one global record.
constexpr std::size_t TEMPORARY_PATH_CAPACITY = 4096;
struct TerminalSignals {
    volatile sig_atomic_t open = 0;  // the terminal is the program's: the bytes and modes below hold
    bool atExitRegistered = false;
    termios shellModes{};
    std::array<char, RESTORE_CAPACITY> restoreBytes{};
    std::size_t restoreLength = 0;
    TerminalEndingHook endingHook = nullptr;  // the rescue, and the record it works on
    void* endingContext = nullptr;
    volatile sig_atomic_t endingGroup = 0;                      // the printer's spooler's process group, or 0
    std::array<char, TEMPORARY_PATH_CAPACITY> temporaryFile{};  // a save's file in the making, or empty
    volatile sig_atomic_t ending = 0;
    volatile sig_atomic_t resumed = 0;  // continued after a stop: the next present enters the terminal again
    volatile sig_atomic_t resized = 0;  // the terminal's size changed: the next read takes it on
};

extern TerminalSignals terminalSignals;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// The device's operations (terminal_device.cpp holds their table).
// terminal.cpp: opening and closing.
bool TerminalOpen(Terminal& terminal, const Console& console);
void TerminalClose(Terminal& terminal);
// terminal_present.cpp.
void TerminalPresent(Terminal& terminal, const Console& console);
// terminal_input.cpp: the keys.  A read on a closed terminal answers Escape.
RawKey TerminalReadKey(Terminal& terminal, const Console& console);  // blocks; redraws on resize and resume
int16_t TerminalTakeKeys(Terminal& terminal, const Console& console, PcKeys& keys);  // never blocks

// terminal_signals.cpp: the handlers, and the write they restore with.
void WriteAll(const char* bytes, std::size_t length);
// All `length` bytes to the descriptor unless it would have to wait for
// them (a terminal that does not read): the rest is then dropped.
void WriteWithoutWaiting(int fd, const char* bytes, std::size_t length);
// The terminal went away: the program ends as a hang-up ends it.
[[noreturn]] void EndAsHungUp();
void InstallSignalHandlers(Terminal& terminal);
void RemoveSignalHandlers(Terminal& terminal);

// terminal_colours.cpp: the PC's colours in curses' colour pairs.
void SetUpColours(Terminal& terminal);
void SetCellLook(Terminal& terminal, uint8_t attr, attr_t& attrs, short& pair);

// terminal_present.cpp: the text screen, and which of it or the picture shows.
void PresentScreen(Terminal& terminal, const Console& console, bool rateBound);
void RedrawAfterResize(Terminal& terminal, const Console& console);

// terminal_picture.cpp: the graphics picture.
void PresentPicture(Terminal& terminal, const Graphics& graphics, bool rateBound);
int16_t TerminalPictureColumns(Terminal& terminal, const Console& console);
void RemovePicture(Terminal& terminal);
