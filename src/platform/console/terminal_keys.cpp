#include "platform/console/terminal_keys.h"

#include "platform/console/cp437.h"
#include "platform/console/keys.h"

namespace {

constexpr uint8_t BACKSPACE_CHAR = KEY_BACKSPACE;
constexpr uint8_t ENTER_CHAR = KEY_ENTER;
constexpr uint8_t ESCAPE_CHAR = KEY_ESCAPE;
constexpr char32_t DELETE_CHAR = 127;
// Ctrl-@ (a NUL from the terminal) is an extended key on the PC.
constexpr uint8_t CTRL_AT_SCAN = KEY_CTRL_AT;

struct FunctionKeyEntry {
    std::string_view name;  // as ncurses' keyname() gives it
    RawKey key;
};

constexpr RawKey Extended(KeyCode scan) { return RawKey{0, static_cast<uint8_t>(scan)}; }

// Names of the terminfo extended capabilities are those of xterm's modified
// keys: the digit is the modifier, 5 for Ctrl.  KEY_A1 to KEY_C3 are the
// keypad's corners and centre, which some terminals report apart from the
// editing keys; KEY_FIND and KEY_SELECT are Home and End on VT220 keyboards.
constexpr std::array<FunctionKeyEntry, 46> FUNCTION_KEYS = {{
    {"KEY_UP", Extended(KEY_UP)},
    {"KEY_DOWN", Extended(KEY_DOWN)},
    {"KEY_LEFT", Extended(KEY_LEFT)},
    {"KEY_RIGHT", Extended(KEY_RIGHT)},
    {"KEY_HOME", Extended(KEY_HOME)},
    {"KEY_END", Extended(KEY_END)},
    {"KEY_PPAGE", Extended(KEY_PGUP)},
    {"KEY_NPAGE", Extended(KEY_PGDN)},
    {"KEY_IC", Extended(KEY_INS)},
    {"KEY_DC", Extended(KEY_DEL)},
    {"KEY_F(1)", Extended(KEY_F1)},
    {"KEY_F(2)", Extended(KEY_F2)},
    {"KEY_F(3)", Extended(KEY_F3)},
    {"KEY_F(4)", Extended(KEY_F4)},
    {"KEY_F(5)", Extended(KEY_F5)},
    {"KEY_F(6)", Extended(KEY_F6)},
    {"KEY_F(7)", Extended(KEY_F7)},
    {"KEY_F(8)", Extended(KEY_F8)},
    {"KEY_F(9)", Extended(KEY_F9)},
    {"KEY_F(10)", Extended(KEY_F10)},
    {"KEY_F(11)", Extended(KEY_F11)},
    {"KEY_F(12)", Extended(KEY_F12)},
    {"KEY_BTAB", Extended(KEY_SHIFT_TAB)},
    {"KEY_A1", Extended(KEY_HOME)},
    {"KEY_A3", Extended(KEY_PGUP)},
    {"KEY_B2", Extended(KEY_KEYPAD_CENTRE)},
    {"KEY_C1", Extended(KEY_END)},
    {"KEY_C3", Extended(KEY_PGDN)},
    {"KEY_FIND", Extended(KEY_HOME)},
    {"KEY_SELECT", Extended(KEY_END)},
    {"kHOM5", Extended(KEY_CTRL_HOME)},
    {"kEND5", Extended(KEY_CTRL_END)},
    {"kPRV5", Extended(KEY_CTRL_PGUP)},
    {"kNXT5", Extended(KEY_CTRL_PGDN)},
    {"kLFT5", Extended(KEY_CTRL_LEFT)},
    {"kRIT5", Extended(KEY_CTRL_RIGHT)},
    {"kUP5", Extended(KEY_CTRL_UP)},
    {"kDN5", Extended(KEY_CTRL_DOWN)},
    {"kIC5", Extended(KEY_CTRL_INS)},
    {"kDC5", Extended(KEY_CTRL_DEL)},
    {"KEY_SR", Extended(KEY_SHIFT_UP)},
    {"KEY_SF", Extended(KEY_SHIFT_DOWN)},
    {"kUP", Extended(KEY_SHIFT_UP)},
    {"kDN", Extended(KEY_SHIFT_DOWN)},
    {"KEY_BACKSPACE", RawKey{BACKSPACE_CHAR, 0}},
    {"KEY_ENTER", RawKey{ENTER_CHAR, 0}},
}};

// SS3 (ESC O) and a final character, as the VT100 defined them and every
// terminal since sends them.
constexpr RawKey Typed(int ch) { return RawKey{static_cast<uint8_t>(ch), 0}; }

}  // namespace

const std::array<KeypadSequence, KEYPAD_SEQUENCE_COUNT> KEYPAD_SEQUENCES = {{
    {"\x1bOM", Typed(ENTER_CHAR)},
    {"\x1bOj", Typed('*')},
    {"\x1bOk", Typed('+')},
    {"\x1bOl", Typed(',')},
    {"\x1bOm", Typed('-')},
    {"\x1bOn", Typed('.')},
    {"\x1bOo", Typed('/')},
    {"\x1bOp", Typed('0')},
    {"\x1bOq", Typed('1')},
    {"\x1bOr", Typed('2')},
    {"\x1bOs", Typed('3')},
    {"\x1bOt", Typed('4')},
    {"\x1bOu", Typed('5')},
    {"\x1bOv", Typed('6')},
    {"\x1bOw", Typed('7')},
    {"\x1bOx", Typed('8')},
    {"\x1bOy", Typed('9')},
    {"\x1bOX", Typed('=')},
    // Shift with Up and Down as xterm sends them, which tmux passes on and
    // tmux's description does not name.
    {"\x1b[1;2A", Extended(KEY_SHIFT_UP)},
    {"\x1b[1;2B", Extended(KEY_SHIFT_DOWN)},
}};

namespace {

// PC scan codes of Alt with a letter, "A" to "Z", and with a digit, "0" to "9".
constexpr std::array<uint8_t, 26> ALT_LETTER_SCANS = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::array<uint8_t, 10> ALT_DIGIT_SCANS = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

bool FunctionKey(std::string_view name, RawKey& key) {
    for (const FunctionKeyEntry& entry : FUNCTION_KEYS) {
        if (entry.name == name) {
            key = entry.key;
            return true;
        }
    }
    return false;
}

bool AltKey(char32_t ch, RawKey& key) {
    if (ch >= U'a' && ch <= U'z') ch = ch - U'a' + U'A';
    if (ch >= U'A' && ch <= U'Z') {
        key = Extended(ALT_LETTER_SCANS[ch - U'A']);
        return true;
    }
    if (ch >= U'0' && ch <= U'9') {
        key = Extended(ALT_DIGIT_SCANS[ch - U'0']);
        return true;
    }
    return false;
}

// A terminal sends Backspace as DEL (127) or BS and Enter as CR; the PC's
// keys were 8 and 13.  The terminal is read without CR and LF translation,
// so LF is Ctrl-J, the control code 10, which the screens skip.  A typed character beyond ASCII
// counts in its code page 437 code, unless that is a control code: a typed
// ← must not act as Escape.
bool CharacterKey(char32_t ch, RawKey& key) {
    if (ch == 0) {
        key = Extended(CTRL_AT_SCAN);
    } else if (ch == DELETE_CHAR || ch == BACKSPACE_CHAR) {
        key = RawKey{BACKSPACE_CHAR, 0};
    } else if (ch < 0x80) {
        key = RawKey{static_cast<uint8_t>(ch), 0};
    } else {
        uint8_t code = 0;
        if (!UnicodeToCp437(ch, code) || code < 0x20) return false;
        key = RawKey{code, 0};
    }
    return true;
}

int16_t SingleKey(const TerminalInput& input, RawKey& key) {
    if (input.keypadKey >= 0 && input.keypadKey < KEYPAD_SEQUENCE_COUNT) {
        key = KEYPAD_SEQUENCES[static_cast<std::size_t>(input.keypadKey)].key;
        return 1;
    }
    const bool known = input.functionKey ? FunctionKey(input.keyName, key) : CharacterKey(input.character, key);
    return known ? 1 : 0;
}

}  // namespace

int16_t PcKeysFromInput(const TerminalInput& input, PcKeys& keys) {
    if (input.alt && !input.functionKey && input.keypadKey < 0 && AltKey(input.character, keys[0])) return 1;
    if (!input.alt) return SingleKey(input, keys[0]);
    keys[0] = RawKey{ESCAPE_CHAR, 0};
    return static_cast<int16_t>(1 + SingleKey(input, keys[1]));
}

RawKey EscapeKey() { return RawKey{ESCAPE_CHAR, 0}; }
