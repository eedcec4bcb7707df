// The 80 x 25 text screen model that every screen of qz writes into.
//
// The model keeps the semantics of the PC text console: cells holding a
// code page 437 character and a colour attribute, a cursor, a text window
// that confines writing, clearing and scrolling, and row insert/delete.
// Coordinates passed to the Console operations are relative to the current
// window and counted from 1, as on the PC console; the cells array and
// the cursor fields are absolute (row 1..25, column 1..80).
//
// A back end only presents the cells and delivers keys.  The in-memory back
// end takes scripted keys and lets tests read the cells back; a device back
// end shows the cells elsewhere and reads its keys through a ConsoleDevice,
// a table of operations given when it opens: the terminal's (terminal.h)
// drives a real terminal through ncurses, and while graphics mode is open it
// shows the graphics picture instead of the cells.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct Graphics;  // platform/graphics/graphics.h

constexpr int16_t SCREEN_COLUMNS = 80;
constexpr int16_t SCREEN_ROWS = 25;
constexpr int16_t MEMORY_KEY_CAPACITY = 4096;
// The longest text that one row holds without reaching its last column
// (writing there would scroll row 25): a message, a field, a typed name.
constexpr int16_t ROW_TEXT_CAPACITY = SCREEN_COLUMNS - 1;
// The record keeps this many of the latest messages and waits.
constexpr int16_t RECORDED_MESSAGE_CAPACITY = 32;
constexpr int16_t RECORDED_WAIT_CAPACITY = 16;

// Attribute byte layout of the PC: foreground in bits 0-3, background in 4-6.
struct ScreenCell {
    uint8_t ch = ' ';
    uint8_t attr = 0x0F;
};

// One key as the PC keyboard delivers it: a character (ch != 0), or an
// extended key, which arrives as a zero character followed by its scan code.
struct RawKey {
    uint8_t ch = 0;
    uint8_t scan = 0;
};

enum class ConsoleBackend : uint8_t { Memory, Device };

// The keys one input of a device can stand for: up to two (the second of
// Alt with a key that has no Alt code of its own).
constexpr int16_t MAX_KEYS_PER_INPUT = 2;
using PcKeys = std::array<RawKey, MAX_KEYS_PER_INPUT>;

using ScreenCells = std::array<std::array<ScreenCell, SCREEN_COLUMNS + 1>, SCREEN_ROWS + 1>;  // [row][column], from 1

// What the in-memory back end remembers of a run, so that a test can see
// what a screen showed while it waited, although this back end never
// blocks.  It keeps the latest entries in a ring; the counts go on.  The
// record is for tests: the program itself never reads it, and a Console on
// a device has none.
enum class MessageKind : uint8_t { Note, Error };

struct RecordedMessage {
    MessageKind kind = MessageKind::Note;
    uint8_t length = 0;
    std::array<char, ROW_TEXT_CAPACITY> text{};
};

// The screen as it stood when a screen asked for a key: before it had taken
// `keysTaken` keys of the script.  `scriptEmpty` tells that none was left,
// so that a real screen would have blocked here.
struct RecordedWait {
    ScreenCells cells{};
    int16_t cursorColumn = 1;  // absolute
    int16_t cursorRow = 1;
    int32_t keysTaken = 0;
    bool scriptEmpty = false;
};

struct ConsoleRecord {
    std::array<RecordedMessage, RECORDED_MESSAGE_CAPACITY> messages{};
    int32_t messageCount = 0;  // all shown, also those the ring no longer holds
    std::array<RecordedWait, RECORDED_WAIT_CAPACITY> waits{};
    int32_t waitCount = 0;
    int32_t keysTaken = 0;
};

struct Console;

// A device back end: its own record and its operations, each handed the
// record.  The screen model reaches the device only through this table, and
// the device sees the Console only to show it, so neither calls the other
// by name.
struct ConsoleDevice {
    void* record = nullptr;
    bool (*open)(void* record, const Console& console) = nullptr;  // shows the screen; false when it cannot be used
    void (*close)(void* record) = nullptr;                         // restores the device
    void (*present)(void* record, const Console& console) = nullptr;
    // Waits for a key, showing the screen meanwhile.
    RawKey (*readKey)(void* record, const Console& console) = nullptr;
    // Takes the keys of one input if one is there, without waiting: their
    // count, 0 when none is.
    int16_t (*takeKeys)(void* record, const Console& console, PcKeys& keys) = nullptr;
    // The columns a row of text on the graphics picture has as the device
    // shows it (ConsolePictureColumns).
    int16_t (*pictureColumns)(void* record, const Console& console) = nullptr;
};

struct Console {
    ScreenCells cells{};
    int16_t cursorColumn = 1;  // absolute
    int16_t cursorRow = 1;     // absolute
    int16_t windowLeft = 1;
    int16_t windowTop = 1;
    int16_t windowRight = SCREEN_COLUMNS;
    int16_t windowBottom = SCREEN_ROWS;
    uint8_t foreground = 15;
    uint8_t background = 0;
    bool cursorBig = false;
    ConsoleBackend backend = ConsoleBackend::Memory;
    ConsoleDevice device;  // the device back end's

    // Keys delivered but not yet taken: the scripted keys of the in-memory
    // back end, or device keys that a wait only peeked at.
    std::array<RawKey, MEMORY_KEY_CAPACITY> keys{};
    int16_t keyHead = 0;
    int16_t keyCount = 0;
    // Reads made after the script ran out; each is answered with Escape so
    // that a screen under test unwinds instead of hanging (see screen.cpp).
    int32_t exhaustedReads = 0;
    std::unique_ptr<ConsoleRecord> record;  // the in-memory back end's, for tests; none on a device
    // The graphics display the terminal back end shows instead of the cells
    // while its graphics mode is open: the shell's, which the plot draws in.
    const Graphics* graphics = nullptr;
    // The in-memory back end's answer to ConsolePictureColumns, for tests.
    int16_t pictureColumns = SCREEN_COLUMNS;
};

// Life cycle.
void ConsoleInitMemory(Console& console);  // blank screen, white on black, memory back end with its record
// Blank screen on the device; false, with the memory back end, when the
// device cannot be used.
bool ConsoleOpenDevice(Console& console, const ConsoleDevice& device);
void ConsoleClose(Console& console);  // restores the device; harmless for memory

// Window and cursor (window-relative coordinates, from 1).
void ConsoleSetWindow(Console& console, int16_t left, int16_t top, int16_t right, int16_t bottom);
void ConsoleGotoXY(Console& console, int16_t column, int16_t row);
int16_t ConsoleWhereX(const Console& console);
int16_t ConsoleWhereY(const Console& console);
void ConsoleSetForeground(Console& console, uint8_t colour);  // 0..15
void ConsoleSetBackground(Console& console, uint8_t colour);  // 0..7
void ConsoleSetCursorShape(Console& console, bool big);

// Writing.  ConsoleWrite stores every byte as its glyph, control codes
// included; only the two explicit operations below move the cursor the way
// a backspace or a line break does.  Writing past the window's right edge
// wraps, and a line break on the window's last row scrolls the window.
void ConsoleWrite(Console& console, std::string_view text);
void ConsoleWriteChar(Console& console, uint8_t ch);
void ConsoleBackspace(Console& console);  // one column left, never past the window's left edge
void ConsoleNewLine(Console& console);    // to the window's left edge on the next row

// Clearing and rows, all within the window and in the current colours.
void ConsoleClearScreen(Console& console);  // whole window; cursor to (1, 1)
void ConsoleClearEol(Console& console);     // cursor to window's right edge
void ConsoleInsertLine(Console& console);   // rows from the cursor's move down; last row lost
void ConsoleDeleteLine(Console& console);   // rows below the cursor's move up; blank last row

// A note or error that a screen shows on row 25, cut to ROW_TEXT_CAPACITY.
// The in-memory back end records it.  Drawing it is the screen's business.
void ConsoleReportMessage(Console& console, MessageKind kind, std::string_view text);

// How many columns of text a row of the graphics picture has where it is
// shown: a device that draws the picture in cells has its own width, one
// that shows it as an image the picture's columns of the 8 x 8 font; the
// in-memory back end answers console.pictureColumns.
int16_t ConsolePictureColumns(const Console& console);

// Keys.  ConsoleReadKey waits for and takes one key; ConsoleKeyPressed tells
// whether one is waiting without taking it; ConsoleWaitKey waits for one
// without taking it.  The screen is presented before any wait.
RawKey ConsoleReadKey(Console& console);
bool ConsoleKeyPressed(Console& console);
// Whether an Escape is among the keys waiting, after taking in, without
// waiting, all the terminal has; no key is taken.  For a device wait that
// Escape may cut short while the keys stay for the screen.
bool ConsoleEscapeWaiting(Console& console);
void ConsoleWaitKey(Console& console);
void ConsolePresent(Console& console);

// In-memory back end: scripting and reading back.
void ConsoleFeedKey(Console& console, RawKey key);
void ConsoleFeedText(Console& console, std::string_view text);  // one character key per byte
void ConsoleFeedExtended(Console& console, uint8_t scan);
std::string ConsoleRowText(const Console& console, int16_t row);                // 80 characters of an absolute row
ScreenCell ConsoleCellAt(const Console& console, int16_t column, int16_t row);  // absolute

// In-memory back end: the record.  Waits are recorded while the
// script lasts and once more when it has run out; the reads after that
// only unwind the screen and are not recorded.
void ConsoleClearRecord(Console& console);
// The i-th of the messages the ring still holds (0: the oldest), or none.
int16_t ConsoleRecordedMessageCount(const Console& console);
std::string_view ConsoleRecordedMessage(const Console& console, int16_t index, MessageKind* kind = nullptr);
// The first recorded wait before the screen took `keysTaken` keys, or nullptr.
const RecordedWait* ConsoleWaitBefore(const Console& console, int32_t keysTaken);
// The first recorded wait that found the script empty, or nullptr.
const RecordedWait* ConsoleWaitAfterScript(const Console& console);
std::string RecordedRowText(const RecordedWait& wait, int16_t row);  // 80 characters of an absolute row
