// Text-screen semantics shared by every back end.  Everything here works on
// the Console record alone; a device back end, reached through the record's
// table of operations, only presents the cells and delivers keys.
#include "platform/console/screen.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console/keys.h"

namespace {

// A screen under test that keeps reading after its script ran out is looping;
// past this many reads the test is stopped loudly instead of hanging.
constexpr int32_t MAX_EXHAUSTED_READS = 10000;
// ConsoleReadKey gets this key once the script has run out, and ConsoleEscapeWaiting compares
// queued keys with it.
constexpr RawKey ESCAPE_KEY{KEY_ESCAPE, 0};

// Foreground goes in bits 0 to 3 and background in bits 4 to 6, so bit 7 stays clear: foreground
// 14 on background 1 gives 0x1E.
uint8_t CurrentAttr(const Console& console) {
    return static_cast<uint8_t>((console.foreground & 0x0F) | ((console.background & 0x07) << 4));
}

// Both columns are screen positions and inclusive. The blanks take the colours set now, not those
// the cells had.
void BlankCells(Console& console, int16_t row, int16_t fromColumn, int16_t toColumn) {
    for (int16_t c = fromColumn; c <= toColumn; ++c) {
        console.cells[row][c] = ScreenCell{' ', CurrentAttr(console)};
    }
}

// Copies only the window's columns, so a scroll leaves the cells to its left and right alone.
void CopyRow(Console& console, int16_t fromRow, int16_t toRow) {
    for (int16_t c = console.windowLeft; c <= console.windowRight; ++c) {
        console.cells[toRow][c] = console.cells[fromRow][c];
    }
}

// Rows from `top` to the window's bottom move up by one; the bottom is blanked.
void ScrollUpFrom(Console& console, int16_t top) {
    // Going downwards, each row is read before it is overwritten. With top at the window's bottom
    // nothing moves and the row is only blanked.
    for (int16_t r = top; r < console.windowBottom; ++r) CopyRow(console, static_cast<int16_t>(r + 1), r);
    BlankCells(console, console.windowBottom, console.windowLeft, console.windowRight);
}

bool Records(const Console& console) { return console.backend != ConsoleBackend::Device && console.record != nullptr; }

// Called as a screen asks for a key, before anything is taken.
void RecordWait(Console& console) {
    // The first wait on an empty script is still recorded, because ExhaustedKey raises its count
    // later. Waits after that, fed by made-up Escapes, would only push real ones out of the ring.
    if (!Records(console) || console.exhaustedReads > 0) return;
    ConsoleRecord& record = *console.record;
    // waitCount counts every recorded wait and is not capped; its remainder picks the slot, so a
    // full ring loses its oldest entry.
    RecordedWait& wait = record.waits[static_cast<std::size_t>(record.waitCount % RECORDED_WAIT_CAPACITY)];
    wait.cells = console.cells;
    wait.cursorColumn = console.cursorColumn;
    wait.cursorRow = console.cursorRow;
    wait.keysTaken = record.keysTaken;
    wait.scriptEmpty = console.keyCount == 0;
    ++record.waitCount;
}

// The ring's entries from the oldest: the index into the ring of the i-th.
int32_t RingIndex(int32_t count, int16_t capacity, int32_t i) {
    // With capacity 4 and count 6, the slots 0 and 1 have been written twice and the oldest entry
    // is in 6 % 4 = 2, so i = 0 to 3 gives 2, 3, 0, 1.
    const int32_t first = count > capacity ? count % capacity : 0;
    return (first + i) % capacity;
}

int32_t HeldWaits(const ConsoleRecord& record) {
    return record.waitCount < RECORDED_WAIT_CAPACITY ? record.waitCount : RECORDED_WAIT_CAPACITY;
}

// The keys of one input the device has, into the queue; whether there was one.
bool TakeDeviceKeys(Console& console) {
    PcKeys keys{};
    const int16_t count = console.device.takeKeys(console.device.record, console, keys);
    for (int16_t i = 0; i < count; ++i) ConsoleFeedKey(console, keys[static_cast<std::size_t>(i)]);
    // Tells whether the device gave keys, not whether the queue had room for them.
    return count > 0;
}

RawKey ExhaustedKey(Console& console) {
    // Reads and waits share this count. The first MAX_EXHAUSTED_READS of them get an Escape, which
    // lets a screen back out; the next one aborts.
    if (++console.exhaustedReads > MAX_EXHAUSTED_READS) {
        std::fprintf(stderr, "console: scripted keys exhausted and the screen keeps reading\n");
        std::abort();
    }
    return ESCAPE_KEY;
}

// Blank screen, white on black, no back end's record.
void InitScreen(Console& console) {
    // Replaces the whole record, queue, window and device table included, without calling a
    // device's close, so an open device has to be closed first.
    console = Console{};
    for (int16_t r = 1; r <= SCREEN_ROWS; ++r) BlankCells(console, r, 1, SCREEN_COLUMNS);
}

}  // namespace

void ConsoleInitMemory(Console& console) {
    InitScreen(console);
    console.backend = ConsoleBackend::Memory;
    console.record = std::make_unique<ConsoleRecord>();
}

bool ConsoleOpenDevice(Console& console, const ConsoleDevice& device) {
    InitScreen(console);
    // The backend and table are in place before open runs, since open is handed the console. If it
    // fails, the console becomes a memory one with a blank screen but no ConsoleRecord, so nothing
    // is recorded on it.
    console.backend = ConsoleBackend::Device;
    console.device = device;
    if (device.open(device.record, console)) return true;
    console.backend = ConsoleBackend::Memory;
    console.device = ConsoleDevice{};
    return false;
}

void ConsoleReportMessage(Console& console, MessageKind kind, std::string_view text) {
    const std::string_view cut = text.substr(0, ROW_TEXT_CAPACITY);
    if (!Records(console)) return;
    ConsoleRecord& record = *console.record;
    RecordedMessage& message =
        record.messages[static_cast<std::size_t>(record.messageCount % RECORDED_MESSAGE_CAPACITY)];
    message.kind = kind;
    // The text is stored without a terminator and a longer earlier message may leave its tail in
    // the slot, so the length must go with it.
    message.length = static_cast<uint8_t>(cut.size());
    cut.copy(message.text.data(), cut.size());
    ++record.messageCount;
}

int16_t ConsolePictureColumns(const Console& console) {
    // A device may leave this operation null; the console's own value then answers, as it does for
    // the memory backend.
    if (console.backend == ConsoleBackend::Device && console.device.pictureColumns != nullptr) {
        return console.device.pictureColumns(console.device.record, console);
    }
    return console.pictureColumns;
}

void ConsoleClose(Console& console) {
    // The device is closed while its table is still there. A second call finds the memory backend
    // and closes nothing; cells and any record stay readable.
    if (console.backend == ConsoleBackend::Device) console.device.close(console.device.record);
    console.backend = ConsoleBackend::Memory;
    console.device = ConsoleDevice{};
}

void ConsoleSetWindow(Console& console, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (left < 1 || top < 1 || right > SCREEN_COLUMNS || bottom > SCREEN_ROWS || left > right || top > bottom) {
        return;  // the PC ignored an impossible window, and so do we
    }
    console.windowLeft = left;
    console.windowTop = top;
    console.windowRight = right;
    console.windowBottom = bottom;
    // The cursor is kept as a screen position and must lie inside the window, which the writing
    // and scrolling code relies on, so a new window always moves it. The cells are not touched.
    console.cursorColumn = left;
    console.cursorRow = top;
}

void ConsoleGotoXY(Console& console, int16_t column, int16_t row) {
    // Window positions count from 1: with windowLeft 10, column 3 is screen column 12. A target
    // outside the window leaves the cursor where it was, rather than being clamped to the edge.
    const int16_t c = static_cast<int16_t>(console.windowLeft + column - 1);
    const int16_t r = static_cast<int16_t>(console.windowTop + row - 1);
    if (column < 1 || row < 1 || c > console.windowRight || r > console.windowBottom) return;
    console.cursorColumn = c;
    console.cursorRow = r;
}

int16_t ConsoleWhereX(const Console& console) {
    return static_cast<int16_t>(console.cursorColumn - console.windowLeft + 1);
}

int16_t ConsoleWhereY(const Console& console) {
    return static_cast<int16_t>(console.cursorRow - console.windowTop + 1);
}

void ConsoleSetForeground(Console& console, uint8_t colour) { console.foreground = colour & 0x0F; }
void ConsoleSetBackground(Console& console, uint8_t colour) { console.background = colour & 0x07; }
void ConsoleSetCursorShape(Console& console, bool big) { console.cursorBig = big; }

void ConsoleWriteChar(Console& console, uint8_t ch) {
    // Every byte is stored as a cell, control codes too; none of them moves the cursor specially.
    console.cells[console.cursorRow][console.cursorColumn] = ScreenCell{ch, CurrentAttr(console)};
    if (console.cursorColumn < console.windowRight) {
        ++console.cursorColumn;
    } else {
        // In the window's bottom right corner this scrolls at once, so the character just written
        // ends up one row higher.
        ConsoleNewLine(console);  // the console wraps as soon as the last column is written
    }
}

void ConsoleWrite(Console& console, std::string_view text) {
    for (char ch : text) ConsoleWriteChar(console, static_cast<uint8_t>(ch));
}

void ConsoleBackspace(Console& console) {
    // Only moves the cursor: the cell keeps its character, and at the window's left edge it does
    // not go back to the row above.
    if (console.cursorColumn > console.windowLeft) --console.cursorColumn;
}

void ConsoleNewLine(Console& console) {
    console.cursorColumn = console.windowLeft;
    if (console.cursorRow < console.windowBottom) {
        ++console.cursorRow;
    } else {
        // On the bottom row the cursor stays and the text moves up instead, losing the window's
        // top row.
        ScrollUpFrom(console, console.windowTop);
    }
}

void ConsoleClearScreen(Console& console) {
    for (int16_t r = console.windowTop; r <= console.windowBottom; ++r) {
        BlankCells(console, r, console.windowLeft, console.windowRight);
    }
    console.cursorColumn = console.windowLeft;
    console.cursorRow = console.windowTop;
}

void ConsoleClearEol(Console& console) {
    BlankCells(console, console.cursorRow, console.cursorColumn, console.windowRight);
}

void ConsoleInsertLine(Console& console) {
    // Runs upwards from the bottom, so each row is copied down before it is overwritten; the
    // window's last row is lost.
    for (int16_t r = console.windowBottom; r > console.cursorRow; --r) CopyRow(console, static_cast<int16_t>(r - 1), r);
    BlankCells(console, console.cursorRow, console.windowLeft, console.windowRight);
}

void ConsoleDeleteLine(Console& console) { ScrollUpFrom(console, console.cursorRow); }

void ConsolePresent(Console& console) {
    if (console.backend == ConsoleBackend::Device) console.device.present(console.device.record, console);
}

// Keys already delivered but not yet taken wait in the console's queue, for
// both back ends: a terminal key that a wait only peeked at stays there.
RawKey ConsoleReadKey(Console& console) {
    // Must come before a key is taken, so that the wait holds the count of keys taken up to this
    // screen.
    RecordWait(console);
    if (console.keyCount == 0) {
        if (console.backend == ConsoleBackend::Device) {
            // The cells reach the device before the read, so the user sees the screen that is
            // asking.
            console.device.present(console.device.record, console);
            return console.device.readKey(console.device.record, console);
        }
        return ExhaustedKey(console);
    }
    const RawKey key = console.keys[console.keyHead];
    console.keyHead = static_cast<int16_t>((console.keyHead + 1) % MEMORY_KEY_CAPACITY);
    --console.keyCount;
    if (console.record != nullptr) ++console.record->keysTaken;
    return key;
}

bool ConsoleKeyPressed(Console& console) {
    // A queued key answers at once; otherwise the device's keys are moved into the queue, where
    // the next ConsoleReadKey finds them.
    if (console.keyCount > 0) return true;
    if (console.backend == ConsoleBackend::Device) {
        console.device.present(console.device.record, console);
        return TakeDeviceKeys(console);
    }
    return false;
}

bool ConsoleEscapeWaiting(Console& console) {
    if (console.backend == ConsoleBackend::Device) {
        console.device.present(console.device.record, console);
        // Room for the two keys one input can give.
        while (console.keyCount <= MEMORY_KEY_CAPACITY - MAX_KEYS_PER_INPUT && TakeDeviceKeys(console)) {}
    }
    // Looks through the whole queue and takes nothing, so an Escape behind other keys is found and
    // they all stay in order.
    for (int16_t i = 0; i < console.keyCount; ++i) {
        const RawKey& key = console.keys[(console.keyHead + i) % MEMORY_KEY_CAPACITY];
        if (key.ch == ESCAPE_KEY.ch && key.scan == 0) return true;
    }
    return false;
}

void ConsoleWaitKey(Console& console) {
    RecordWait(console);
    if (console.keyCount > 0) return;
    if (console.backend == ConsoleBackend::Device) {
        console.device.present(console.device.record, console);
        // The key goes into the queue for the next ConsoleReadKey to take. That call records a
        // wait too, with the same keysTaken.
        ConsoleFeedKey(console, console.device.readKey(console.device.record, console));
        return;
    }
    ConsoleFeedKey(console, ExhaustedKey(console));
}

void ConsoleFeedKey(Console& console, RawKey key) {
    // A full queue drops the new key and keeps the older ones.
    if (console.keyCount >= MEMORY_KEY_CAPACITY) return;
    // With capacity 8, head 6 and 3 keys queued, the next one goes to (6 + 3) % 8 = 1.
    const int16_t tail = static_cast<int16_t>((console.keyHead + console.keyCount) % MEMORY_KEY_CAPACITY);
    console.keys[tail] = key;
    ++console.keyCount;
}

void ConsoleFeedText(Console& console, std::string_view text) {
    for (char ch : text) ConsoleFeedKey(console, RawKey{static_cast<uint8_t>(ch), 0});
}

// A character of 0 marks an extended key, told apart by its scan code.
void ConsoleFeedExtended(Console& console, uint8_t scan) { ConsoleFeedKey(console, RawKey{0, scan}); }

std::string ConsoleRowText(const Console& console, int16_t row) {
    std::string text;
    // Reads the full screen width whatever the window is, trailing blanks included.
    for (int16_t c = 1; c <= SCREEN_COLUMNS; ++c) text.push_back(static_cast<char>(console.cells[row][c].ch));
    return text;
}

ScreenCell ConsoleCellAt(const Console& console, int16_t column, int16_t row) { return console.cells[row][column]; }

void ConsoleClearRecord(Console& console) {
    // keysTaken starts again from 0 as well, so later calls of ConsoleWaitBefore count from here.
    // The queue and the exhausted reads belong to the console and stay.
    if (console.record != nullptr) *console.record = ConsoleRecord{};
}

namespace {

// Lives as long as the program, so RecordOf can return a reference to it.
const ConsoleRecord NO_RECORD{};

// A Console on a device has no record, and reads as one that is empty.
const ConsoleRecord& RecordOf(const Console& console) {
    return console.record != nullptr ? *console.record : NO_RECORD;
}

}  // namespace

int16_t ConsoleRecordedMessageCount(const Console& console) {
    const int32_t count = RecordOf(console).messageCount;
    return static_cast<int16_t>(count < RECORDED_MESSAGE_CAPACITY ? count : RECORDED_MESSAGE_CAPACITY);
}

std::string_view ConsoleRecordedMessage(const Console& console, int16_t index, MessageKind* kind) {
    // Index 0 is the oldest message still held, not the first ever reported. Out of range gives an
    // empty view and leaves kind unset.
    if (index < 0 || index >= ConsoleRecordedMessageCount(console)) return {};
    const int32_t at = RingIndex(RecordOf(console).messageCount, RECORDED_MESSAGE_CAPACITY, index);
    const RecordedMessage& message = RecordOf(console).messages[static_cast<std::size_t>(at)];
    if (kind != nullptr) *kind = message.kind;
    // The view points into the ring, so it changes once its slot is reused or the record is
    // cleared.
    return {message.text.data(), message.length};
}

const RecordedWait* ConsoleWaitBefore(const Console& console, int32_t keysTaken) {
    const ConsoleRecord& record = RecordOf(console);
    for (int32_t i = 0; i < HeldWaits(record); ++i) {
        const RecordedWait& wait =
            record.waits[static_cast<std::size_t>(RingIndex(record.waitCount, RECORDED_WAIT_CAPACITY, i))];
        // Several waits can share a count, as when ConsoleWaitKey precedes a read; the oldest one
        // held is returned. A wait already overwritten is not found.
        if (wait.keysTaken == keysTaken) return &wait;
    }
    return nullptr;
}

const RecordedWait* ConsoleWaitAfterScript(const Console& console) {
    const ConsoleRecord& record = RecordOf(console);
    for (int32_t i = 0; i < HeldWaits(record); ++i) {
        const RecordedWait& wait =
            record.waits[static_cast<std::size_t>(RingIndex(record.waitCount, RECORDED_WAIT_CAPACITY, i))];
        // The oldest held wait that found the queue empty, which shows the screen as the script
        // left it.
        if (wait.scriptEmpty) return &wait;
    }
    return nullptr;
}

std::string RecordedRowText(const RecordedWait& wait, int16_t row) {
    std::string text;
    for (int16_t c = 1; c <= SCREEN_COLUMNS; ++c) text.push_back(static_cast<char>(wait.cells[row][c].ch));
    return text;
}
