#include "platform/console/terminal_keys.h"

#include "platform/console/cp437.h"

namespace {

constexpr uint8_t BACKSPACE_CHAR = 8;
constexpr uint8_t ENTER_CHAR = 13;
constexpr uint8_t ESCAPE_CHAR = 27;
constexpr char32_t LINE_FEED = 10;
constexpr char32_t DELETE_CHAR = 127;
// Ctrl-@ (a NUL from the terminal) is an extended key on the PC.
constexpr uint8_t CTRL_AT_SCAN = 3;

struct FunctionKeyEntry {
    std::string_view name;  // as ncurses' keyname() gives it
    RawKey key;
};

constexpr RawKey Extended(uint8_t scan) { return RawKey{0, scan}; }

// Names of the terminfo extended capabilities are those of xterm's modified
// keys: the digit is the modifier, 5 for Ctrl.  KEY_A1 to KEY_C3 are the
// keypad's corners and centre, which some terminals report apart from the
// editing keys; KEY_FIND and KEY_SELECT are Home and End on VT220 keyboards.
constexpr std::array<FunctionKeyEntry, 42> FUNCTION_KEYS = {{
    {"KEY_UP", Extended(72)},      {"KEY_DOWN", Extended(80)},   {"KEY_LEFT", Extended(75)},
    {"KEY_RIGHT", Extended(77)},   {"KEY_HOME", Extended(71)},   {"KEY_END", Extended(79)},
    {"KEY_PPAGE", Extended(73)},   {"KEY_NPAGE", Extended(81)},  {"KEY_IC", Extended(82)},
    {"KEY_DC", Extended(83)},      {"KEY_F(1)", Extended(59)},   {"KEY_F(2)", Extended(60)},
    {"KEY_F(3)", Extended(61)},    {"KEY_F(4)", Extended(62)},   {"KEY_F(5)", Extended(63)},
    {"KEY_F(6)", Extended(64)},    {"KEY_F(7)", Extended(65)},   {"KEY_F(8)", Extended(66)},
    {"KEY_F(9)", Extended(67)},    {"KEY_F(10)", Extended(68)},  {"KEY_F(11)", Extended(133)},
    {"KEY_F(12)", Extended(134)},  {"KEY_BTAB", Extended(15)},   {"KEY_A1", Extended(71)},
    {"KEY_A3", Extended(73)},      {"KEY_B2", Extended(76)},     {"KEY_C1", Extended(79)},
    {"KEY_C3", Extended(81)},      {"KEY_FIND", Extended(71)},   {"KEY_SELECT", Extended(79)},
    {"kHOM5", Extended(119)},      {"kEND5", Extended(117)},     {"kPRV5", Extended(132)},
    {"kNXT5", Extended(118)},      {"kLFT5", Extended(115)},     {"kRIT5", Extended(116)},
    {"kUP5", Extended(141)},       {"kDN5", Extended(145)},      {"kIC5", Extended(146)},
    {"kDC5", Extended(147)},       {"KEY_BACKSPACE", RawKey{BACKSPACE_CHAR, 0}},
    {"KEY_ENTER", RawKey{ENTER_CHAR, 0}},
}};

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

// A terminal sends Backspace as DEL (127) or BS and Enter as CR or, with
// ICRNL, LF; the PC's keys were 8 and 13.  A typed character beyond ASCII
// counts in its code page 437 code, unless that is a control code: a typed
// ← must not act as Escape.
bool CharacterKey(char32_t ch, RawKey& key) {
    if (ch == 0) {
        key = Extended(CTRL_AT_SCAN);
    } else if (ch == DELETE_CHAR || ch == BACKSPACE_CHAR) {
        key = RawKey{BACKSPACE_CHAR, 0};
    } else if (ch == LINE_FEED || ch == ENTER_CHAR) {
        key = RawKey{ENTER_CHAR, 0};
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
    const bool known = input.functionKey ? FunctionKey(input.keyName, key) : CharacterKey(input.character, key);
    return known ? 1 : 0;
}

}  // namespace

int16_t PcKeysFromInput(const TerminalInput& input, PcKeys& keys) {
    if (input.alt && !input.functionKey && AltKey(input.character, keys[0])) return 1;
    if (!input.alt) return SingleKey(input, keys[0]);
    keys[0] = RawKey{ESCAPE_CHAR, 0};
    return static_cast<int16_t>(1 + SingleKey(input, keys[1]));
}
