#include "platform/console/terminal_keys.h"

#include <array>
#include <cwchar>

#include "platform/console/cp437.h"
#include "platform/console/keys.h"

namespace {

constexpr char ESCAPE_CHAR = KEY_ESCAPE;
constexpr char32_t DELETE_CHAR = 127;
// Ctrl-@ (a NUL from the terminal) is an extended key on the PC.
constexpr uint8_t CTRL_AT_SCAN = KEY_CTRL_AT;
// Longer than any key's sequence (a mouse report is about 15 bytes): what
// runs on without an end is taken as far as this and stands for no key.
constexpr std::size_t LONGEST_SEQUENCE = 64;

constexpr RawKey Extended(uint8_t scan) { return RawKey{0, scan}; }
constexpr RawKey Typed(char ch) { return RawKey{static_cast<uint8_t>(ch), 0}; }

// A key with its PC scan codes plain and with Shift, Ctrl and Alt, as the
// PC's keyboard BIOS delivered them (Shift leaves the cursor and editing
// keys as they are); 0 where the PC had no such key.  Shift with Up and
// Down has codes of the program's own, beyond the BIOS's, which the plot's
// tuning takes as a decade's step and every other screen passes over.
struct ModifiedKey {
    uint8_t plain, shift, ctrl, alt;
};

constexpr ModifiedKey UP{KEY_UP, KEY_SHIFT_UP, KEY_CTRL_UP, 152};
constexpr ModifiedKey DOWN{KEY_DOWN, KEY_SHIFT_DOWN, KEY_CTRL_DOWN, 160};
constexpr ModifiedKey RIGHT{KEY_RIGHT, KEY_RIGHT, KEY_CTRL_RIGHT, 157};
constexpr ModifiedKey LEFT{KEY_LEFT, KEY_LEFT, KEY_CTRL_LEFT, 155};
constexpr ModifiedKey HOME{KEY_HOME, KEY_HOME, KEY_CTRL_HOME, 151};
constexpr ModifiedKey END{KEY_END, KEY_END, KEY_CTRL_END, 159};
constexpr ModifiedKey PGUP{KEY_PGUP, KEY_PGUP, KEY_CTRL_PGUP, 153};
constexpr ModifiedKey PGDN{KEY_PGDN, KEY_PGDN, KEY_CTRL_PGDN, 161};
constexpr ModifiedKey INS{KEY_INS, KEY_INS, KEY_CTRL_INS, 162};
constexpr ModifiedKey DEL{KEY_DEL, KEY_DEL, KEY_CTRL_DEL, 163};
constexpr ModifiedKey CENTRE{KEY_KEYPAD_CENTRE, KEY_KEYPAD_CENTRE, 143, 0};
constexpr ModifiedKey SHIFT_TAB{KEY_SHIFT_TAB, KEY_SHIFT_TAB, 148, 165};
constexpr ModifiedKey F11{KEY_F11, 135, 137, 139};
constexpr ModifiedKey F12{KEY_F12, 136, 138, 140};

// F1 to F10: Shift, Ctrl and Alt add 25, 35 and 45 to the scan code.
constexpr ModifiedKey FunctionKey(int number) {
    const auto scan = static_cast<uint8_t>(KEY_F1 + number - 1);
    return ModifiedKey{scan, static_cast<uint8_t>(scan + 25), static_cast<uint8_t>(scan + 35),
                       static_cast<uint8_t>(scan + 45)};
}

struct FinalEntry {
    char final;
    ModifiedKey key;
};

// A final letter after CSI or SS3: the cursor keys in both their modes
// (CSI A, SS3 A), xterm's Home and End in both, the VT100's PF1 to PF4 as
// F1 to F4, the keypad's centre; with a modifier CSI 1;5A.
constexpr std::array<FinalEntry, 11> SHARED_FINALS = {{
    {'A', UP},
    {'B', DOWN},
    {'C', RIGHT},
    {'D', LEFT},
    {'H', HOME},
    {'F', END},
    {'E', CENTRE},
    {'P', FunctionKey(1)},
    {'Q', FunctionKey(2)},
    {'R', FunctionKey(3)},
    {'S', FunctionKey(4)},
}};

// After CSI only: the centre as some terminals send it, Shift-Tab, and
// rxvt's Shift with the cursor keys as the lower-case letters.
constexpr std::array<FinalEntry, 6> CSI_FINALS = {{
    {'G', CENTRE},
    {'Z', SHIFT_TAB},
    {'a', {KEY_SHIFT_UP, KEY_SHIFT_UP, KEY_SHIFT_UP, 0}},
    {'b', {KEY_SHIFT_DOWN, KEY_SHIFT_DOWN, KEY_SHIFT_DOWN, 0}},
    {'c', {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, 0}},
    {'d', {KEY_LEFT, KEY_LEFT, KEY_LEFT, 0}},
}};

// After SS3 only: rxvt's Ctrl with the cursor keys as the lower-case letters.
constexpr std::array<FinalEntry, 4> SS3_FINALS = {{
    {'a', {KEY_CTRL_UP, KEY_CTRL_UP, KEY_CTRL_UP, 0}},
    {'b', {KEY_CTRL_DOWN, KEY_CTRL_DOWN, KEY_CTRL_DOWN, 0}},
    {'c', {KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, 0}},
    {'d', {KEY_CTRL_LEFT, KEY_CTRL_LEFT, KEY_CTRL_LEFT, 0}},
}};

// The keypad in application mode: SS3 and a letter of its own for each key,
// which stands for its Enter key, its digits (as with Num Lock on, the PC's
// normal state) and its signs.
struct KeypadEntry {
    char final;
    char typed;
};
constexpr std::array<KeypadEntry, 18> KEYPAD_FINALS = {{
    {'M', '\r'},
    {'j', '*'},
    {'k', '+'},
    {'l', ','},
    {'m', '-'},
    {'n', '.'},
    {'o', '/'},
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
    {'X', '='},
}};

// CSI, a number and a tilde (the VT220's editing and function keys, which
// xterm, tmux, screen, rxvt and the Linux console send): CSI 5~, or with a
// modifier CSI 5;5~.  rxvt ends the number with ^ for Ctrl, $ for Shift and
// @ for both instead.
struct NumberEntry {
    int number;
    ModifiedKey key;
};
constexpr std::array<NumberEntry, 20> CSI_NUMBERS = {{
    {1, HOME},
    {2, INS},
    {3, DEL},
    {4, END},
    {5, PGUP},
    {6, PGDN},
    {7, HOME},
    {8, END},
    {11, FunctionKey(1)},
    {12, FunctionKey(2)},
    {13, FunctionKey(3)},
    {14, FunctionKey(4)},
    {15, FunctionKey(5)},
    {17, FunctionKey(6)},
    {18, FunctionKey(7)},
    {19, FunctionKey(8)},
    {20, FunctionKey(9)},
    {21, FunctionKey(10)},
    {23, F11},
    {24, F12},
}};

// PC scan codes of Alt with a letter, "A" to "Z", and with a digit, "0" to "9".
constexpr std::array<uint8_t, 26> ALT_LETTER_SCANS = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::array<uint8_t, 10> ALT_DIGIT_SCANS = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

enum class Modifier : uint8_t { None, Shift, Ctrl, Alt };

// xterm's modifier parameter: 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl and
// 8 for Meta.  On the PC Ctrl went before Alt, and Alt before Shift.
Modifier ModifierOf(int parameter) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    if ((bits & 4) != 0) return Modifier::Ctrl;
    if ((bits & 10) != 0) return Modifier::Alt;
    if ((bits & 1) != 0) return Modifier::Shift;
    return Modifier::None;
}

DecodedInput NoKey(std::size_t length) { return DecodedInput{length, 0, {}}; }

DecodedInput OneKey(std::size_t length, RawKey key) {
    DecodedInput input{length, 1, {}};
    input.keys[0] = key;
    return input;
}

DecodedInput ModifiedInput(std::size_t length, const ModifiedKey& key, Modifier modifier) {
    uint8_t scan = key.plain;
    switch (modifier) {
        case Modifier::None: break;
        case Modifier::Shift: scan = key.shift; break;
        case Modifier::Ctrl: scan = key.ctrl; break;
        case Modifier::Alt: scan = key.alt; break;
    }
    return scan != 0 ? OneKey(length, Extended(scan)) : NoKey(length);
}

// A sequence's parameters, numbers separated by ";": at most two are read.
struct Parameters {
    int count = 0;
    std::array<int, 2> values{};
    bool plain = true;  // only digits and ";", no private marker (<, =, >, ?)
};

Parameters ReadParameters(std::string_view text) {
    Parameters parameters;
    if (text.empty()) return parameters;
    parameters.count = 1;
    for (const char ch : text) {
        if (ch == ';') {
            ++parameters.count;
        } else if (ch >= '0' && ch <= '9') {
            if (parameters.count <= 2) {
                int& value = parameters.values[static_cast<std::size_t>(parameters.count - 1)];
                value = value < 1000 ? value * 10 + (ch - '0') : value;
            }
        } else {
            parameters.plain = false;
        }
    }
    return parameters;
}

// The key of a final letter: the shared table's, or the introducer's own.
template <std::size_t N>
const ModifiedKey* FindFinal(const std::array<FinalEntry, N>& own, char final) {
    for (const FinalEntry& entry : SHARED_FINALS) {
        if (entry.final == final) return &entry.key;
    }
    for (const FinalEntry& entry : own) {
        if (entry.final == final) return &entry.key;
    }
    return nullptr;
}

// CSI, parameters and a final letter: no parameters, 1 and a modifier, or
// the modifier alone, as xterm sends it when told to (CSI 2A is Shift-Up
// with modifyCursorKeys 1).
DecodedInput CsiLetter(std::size_t length, const Parameters& parameters, char final) {
    const ModifiedKey* key = FindFinal(CSI_FINALS, final);
    if (key == nullptr || !parameters.plain || parameters.count > 2) return NoKey(length);
    if (parameters.count == 0) return ModifiedInput(length, *key, Modifier::None);
    if (parameters.count == 1) return ModifiedInput(length, *key, ModifierOf(parameters.values[0]));
    if (parameters.values[0] != 1 || parameters.count != 2) return NoKey(length);
    return ModifiedInput(length, *key, ModifierOf(parameters.values[1]));
}

// CSI, a number, perhaps a modifier, and ~ (or rxvt's ^, $ or @).
DecodedInput CsiNumber(std::size_t length, const Parameters& parameters, char final) {
    if (!parameters.plain || parameters.count == 0 || parameters.count > 2) return NoKey(length);
    for (const NumberEntry& entry : CSI_NUMBERS) {
        if (entry.number != parameters.values[0]) continue;
        Modifier modifier = parameters.count == 2 ? ModifierOf(parameters.values[1]) : Modifier::None;
        if (final != '~' && parameters.count == 2) return NoKey(length);
        if (final == '^' || final == '@') modifier = Modifier::Ctrl;
        if (final == '$') modifier = Modifier::Shift;
        return ModifiedInput(length, entry.key, modifier);
    }
    return NoKey(length);
}

bool IsParameterByte(char ch) { return ch >= 0x30 && ch <= 0x3F; }
bool IsIntermediateByte(char ch) { return ch >= 0x20 && ch <= 0x2F; }
bool IsFinalByte(char ch) { return ch >= 0x40 && ch <= 0x7E; }

// The Linux console's F1 to F5: CSI [ A to CSI [ E.
DecodedInput LinuxFunctionKey(std::string_view bytes, bool final) {
    if (bytes.size() < 4) return final ? NoKey(bytes.size()) : DecodedInput{};
    const char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E') return ModifiedInput(4, FunctionKey(letter - 'A' + 1), Modifier::None);
    return NoKey(IsFinalByte(letter) ? 4 : 3);
}

// `bytes` starts with ESC [.  Parameters, intermediates, then the final
// byte; a byte that belongs to none ends a sequence that is broken off,
// which is taken up to it and stands for no key.
DecodedInput ControlSequence(std::string_view bytes, bool final) {
    if (bytes.size() > 2 && bytes[2] == '[') return LinuxFunctionKey(bytes, final);
    std::size_t at = 2;
    while (at < bytes.size() && at < LONGEST_SEQUENCE && IsParameterByte(bytes[at])) ++at;
    const std::size_t parametersEnd = at;
    const Parameters parameters = ReadParameters(bytes.substr(2, parametersEnd - 2));
    // rxvt's Shift ends a lone number with "$", which is an intermediate byte.
    if (at < bytes.size() && bytes[at] == '$' && parameters.plain && parameters.count == 1) {
        return CsiNumber(at + 1, parameters, '$');
    }
    while (at < bytes.size() && at < LONGEST_SEQUENCE && IsIntermediateByte(bytes[at])) ++at;
    if (at >= LONGEST_SEQUENCE) return NoKey(at);
    if (at == bytes.size()) return final ? NoKey(at) : DecodedInput{};
    const char last = bytes[at];
    if (!IsFinalByte(last)) return NoKey(at);
    if (at != parametersEnd) return NoKey(at + 1);  // with intermediates: no key's
    if (last == '~' || last == '^' || last == '@') return CsiNumber(at + 1, parameters, last);
    return CsiLetter(at + 1, parameters, last);
}

// `bytes` starts with ESC O: the final letter, after a modifier in the
// old way of some terminals (SS3 5A).
DecodedInput Ss3Sequence(std::string_view bytes, bool final) {
    std::size_t at = 2;
    while (at < bytes.size() && at < LONGEST_SEQUENCE && IsParameterByte(bytes[at])) ++at;
    if (at >= LONGEST_SEQUENCE) return NoKey(at);
    if (at == bytes.size()) return final ? NoKey(at) : DecodedInput{};
    const char last = bytes[at];
    if (!IsFinalByte(last)) return NoKey(at);
    const Parameters parameters = ReadParameters(bytes.substr(2, at - 2));
    if (!parameters.plain || parameters.count > 1) return NoKey(at + 1);
    if (parameters.count == 0) {
        for (const KeypadEntry& entry : KEYPAD_FINALS) {
            if (entry.final == last) return OneKey(at + 1, Typed(entry.typed));
        }
    }
    const ModifiedKey* key = FindFinal(SS3_FINALS, last);
    if (key == nullptr) return NoKey(at + 1);
    return ModifiedInput(at + 1, *key, ModifierOf(parameters.values[0]));
}

bool AltKey(uint8_t ch, RawKey& key) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
    if (ch >= 'A' && ch <= 'Z') {
        key = Extended(ALT_LETTER_SCANS[ch - 'A']);
        return true;
    }
    if (ch >= '0' && ch <= '9') {
        key = Extended(ALT_DIGIT_SCANS[ch - '0']);
        return true;
    }
    return false;
}

// A terminal sends Backspace as DEL (127) or BS and Enter as CR; the PC's
// keys were 8 and 13.  The terminal is read without CR and LF translation,
// so LF is Ctrl-J, the control code 10, which the screens skip.  A typed
// character beyond ASCII counts in its code page 437 code, unless that is a
// control code: a typed ← must not act as Escape.
bool CharacterKey(char32_t ch, RawKey& key) {
    if (ch == 0) {
        key = Extended(CTRL_AT_SCAN);
    } else if (ch == DELETE_CHAR || ch == KEY_BACKSPACE) {
        key = RawKey{KEY_BACKSPACE, 0};
    } else if (ch < 0x80) {
        key = RawKey{static_cast<uint8_t>(ch), 0};
    } else {
        uint8_t code = 0;
        if (!UnicodeToCp437(ch, code) || code < 0x20) return false;
        key = RawKey{code, 0};
    }
    return true;
}

enum class CharacterRead : uint8_t { Whole, Partial, Invalid };

// One character in the locale's encoding.
CharacterRead ReadCharacter(std::string_view bytes, std::size_t& length, char32_t& ch) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first < 0x80) {
        length = 1;
        ch = first;
        return CharacterRead::Whole;
    }
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
    if (used == static_cast<std::size_t>(-2)) return CharacterRead::Partial;
    if (used == static_cast<std::size_t>(-1) || used == 0) {
        length = 1;
        return CharacterRead::Invalid;
    }
    length = used;
    ch = static_cast<char32_t>(wide);
    return CharacterRead::Whole;
}

DecodedInput CharacterInput(std::string_view bytes, bool final) {
    std::size_t length = 0;
    char32_t ch = 0;
    switch (ReadCharacter(bytes, length, ch)) {
        case CharacterRead::Partial: return final ? NoKey(bytes.size()) : DecodedInput{};
        case CharacterRead::Invalid: return NoKey(length);
        case CharacterRead::Whole: break;
    }
    RawKey key{};
    return CharacterKey(ch, key) ? OneKey(length, key) : NoKey(length);
}

// An Escape with another input right behind it is Alt with that input, the
// way a terminal sends Alt: the PC's Alt code for a letter or a digit, or
// else the Escape and the input's key.  Behind it a sequence the table does
// not know makes no key of the two; another Escape makes two Escapes.
DecodedInput AltInput(std::string_view bytes, bool final) {
    const std::string_view rest = bytes.substr(1);
    if (rest == std::string_view(&ESCAPE_CHAR, 1) && !final) return DecodedInput{};  // a sequence may follow
    const bool sequence = rest[0] == ESCAPE_CHAR && rest.size() > 1 && (rest[1] == '[' || rest[1] == 'O');
    const DecodedInput inner =
        rest[0] == ESCAPE_CHAR && !sequence ? OneKey(1, Typed(ESCAPE_CHAR)) : DecodeInput(rest, final);
    if (inner.length == 0) return DecodedInput{};
    const std::size_t length = 1 + inner.length;
    if (sequence && inner.count == 0) return NoKey(length);
    RawKey alt{};
    if (!sequence && inner.count == 1 && inner.keys[0].scan == 0 && AltKey(inner.keys[0].ch, alt)) {
        return OneKey(length, alt);
    }
    DecodedInput both = OneKey(length, Typed(ESCAPE_CHAR));
    if (inner.count > 0) {
        both.keys[1] = inner.keys[0];
        both.count = 2;
    }
    return both;
}

}  // namespace

DecodedInput DecodeInput(std::string_view bytes, bool final) {
    if (bytes.empty()) return DecodedInput{};
    if (bytes[0] != ESCAPE_CHAR) return CharacterInput(bytes, final);
    if (bytes.size() == 1) return final ? OneKey(1, Typed(ESCAPE_CHAR)) : DecodedInput{};
    if (bytes[1] == '[' && (bytes.size() > 2 || !final)) return ControlSequence(bytes, final);
    if (bytes[1] == 'O' && (bytes.size() > 2 || !final)) return Ss3Sequence(bytes, final);
    return AltInput(bytes, final);
}

RawKey EscapeKey() { return RawKey{static_cast<uint8_t>(ESCAPE_CHAR), 0}; }
