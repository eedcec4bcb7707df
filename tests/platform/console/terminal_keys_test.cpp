// The terminal's keys as the PC's: every key a screen acts on, the ways
// terminals send Backspace and Enter, Ctrl-C, Ctrl-\ and Ctrl-J as the plain
// codes they are, Alt with a letter, and the inputs that stand for no PC key.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/keys.h"
#include "platform/console/terminal_keys.h"

namespace {

constexpr RawKey Char(uint8_t ch) { return RawKey{ch, 0}; }
constexpr RawKey Scan(uint8_t scan) { return RawKey{0, scan}; }

struct KeyCase {
    std::string_view label;
    TerminalInput input;
    std::vector<RawKey> expected;
};

TerminalInput Function(std::string_view name, bool alt = false) { return TerminalInput{true, name, 0, alt}; }
TerminalInput Character(char32_t ch, bool alt = false) { return TerminalInput{false, {}, ch, alt}; }
TerminalInput Keypad(std::string_view sequence, bool alt = false) {
    for (std::size_t i = 0; i < KEYPAD_SEQUENCES.size(); ++i) {
        if (KEYPAD_SEQUENCES[i].sequence == sequence) return TerminalInput{false, {}, 0, alt, static_cast<int16_t>(i)};
    }
    ADD_FAILURE() << "no keypad sequence " << sequence.substr(1);
    return TerminalInput{};
}

std::string Describe(const RawKey* keys, int16_t count) {
    std::string text;
    for (int16_t i = 0; i < count; ++i) {
        text += "{" + std::to_string(keys[i].ch) + "," + std::to_string(keys[i].scan) + "} ";
    }
    return text.empty() ? "nothing" : text;
}

TEST(TerminalKeys, EachInputGivesThePcKeysOfItsRow) {
    // Scan codes as the PC's keyboard BIOS delivers them.
    const std::vector<KeyCase> cases = {
        {"Up", Function("KEY_UP"), {Scan(72)}},
        {"Down", Function("KEY_DOWN"), {Scan(80)}},
        {"Left", Function("KEY_LEFT"), {Scan(75)}},
        {"Right", Function("KEY_RIGHT"), {Scan(77)}},
        {"Home", Function("KEY_HOME"), {Scan(71)}},
        {"End", Function("KEY_END"), {Scan(79)}},
        {"PgUp", Function("KEY_PPAGE"), {Scan(73)}},
        {"PgDn", Function("KEY_NPAGE"), {Scan(81)}},
        {"Ins", Function("KEY_IC"), {Scan(82)}},
        {"Del", Function("KEY_DC"), {Scan(83)}},
        {"F1", Function("KEY_F(1)"), {Scan(59)}},
        {"F5", Function("KEY_F(5)"), {Scan(63)}},
        {"F10", Function("KEY_F(10)"), {Scan(68)}},
        {"keypad End", Function("KEY_C1"), {Scan(79)}},
        {"Ctrl-Home", Function("kHOM5"), {Scan(119)}},
        {"Ctrl-End", Function("kEND5"), {Scan(117)}},
        {"Ctrl-PgUp", Function("kPRV5"), {Scan(132)}},
        {"Ctrl-PgDn", Function("kNXT5"), {Scan(118)}},
        {"Shift-Tab", Function("KEY_BTAB"), {Scan(15)}},
        // Shift with Up or Down, as terminfo names them and as xterm's
        // modified keys do; the PC had no codes for them.
        {"Shift-Up", Function("KEY_SR"), {Scan(KEY_SHIFT_UP)}},
        {"Shift-Down", Function("KEY_SF"), {Scan(KEY_SHIFT_DOWN)}},
        {"Shift-Up, xterm's name", Function("kUP"), {Scan(KEY_SHIFT_UP)}},
        {"Shift-Down, xterm's name", Function("kDN"), {Scan(KEY_SHIFT_DOWN)}},
        {"Backspace as a key", Function("KEY_BACKSPACE"), {Char(8)}},
        {"Backspace as DEL", Character(127), {Char(8)}},
        {"Backspace as BS", Character(8), {Char(8)}},
        {"Enter as a key", Function("KEY_ENTER"), {Char(13)}},
        {"Enter as CR", Character(13), {Char(13)}},
        // The terminal is read without CR/LF translation: LF is Ctrl-J, a
        // control code of its own, and never Enter.
        {"Ctrl-J is LF, not Enter", Character(10), {Char(10)}},
        {"Ctrl-C", Character(3), {Char(3)}},
        {"Ctrl-backslash", Character(28), {Char(28)}},
        {"Tab", Character(9), {Char(9)}},
        {"Ctrl-G", Character(7), {Char(7)}},
        {"Ctrl-Y", Character(25), {Char(25)}},
        {"Ctrl-A", Character(1), {Char(1)}},
        {"Escape", Character(27), {Char(27)}},
        {"letter", Character(U'k'), {Char('k')}},
        {"tilde", Character(U'~'), {Char('~')}},
        {"Ctrl-@", Character(0), {Scan(3)}},
        {"Alt-P", Character(U'p', true), {Scan(25)}},
        {"Alt-Shift-P", Character(U'P', true), {Scan(25)}},
        {"Alt-Q", Character(U'q', true), {Scan(16)}},
        {"Alt-M", Character(U'm', true), {Scan(50)}},
        {"Alt-Z", Character(U'z', true), {Scan(44)}},
        {"Alt-1", Character(U'1', true), {Scan(120)}},
        {"Alt-0", Character(U'0', true), {Scan(129)}},
        // Alt with a key the PC gave no Alt code: the Escape, then the key.
        {"Escape, then !", Character(U'!', true), {Char(27), Char('!')}},
        {"Escape, then Up", Function("KEY_UP", true), {Char(27), Scan(72)}},
        {"Escape, then Escape", Character(27, true), {Char(27), Char(27)}},
        {"Escape, then an unknown key", Function("KEY_MOUSE", true), {Char(27)}},
        // Beyond ASCII a typed character counts in code page 437.
        {"e acute", Character(0x00E9), {Char(0x82)}},
        {"box drawing", Character(0x2500), {Char(0xC4)}},
        {"micro sign", Character(0x00B5), {Char(0xE6)}},
        {"house", Character(0x2302), {Char(0x7F)}},
        // The keypad in application mode: SS3 and a letter of its own.
        {"keypad Enter", Keypad("\x1bOM"), {Char(13)}},
        {"keypad *", Keypad("\x1bOj"), {Char('*')}},
        {"keypad +", Keypad("\x1bOk"), {Char('+')}},
        {"keypad ,", Keypad("\x1bOl"), {Char(',')}},
        {"keypad -", Keypad("\x1bOm"), {Char('-')}},
        {"keypad .", Keypad("\x1bOn"), {Char('.')}},
        {"keypad /", Keypad("\x1bOo"), {Char('/')}},
        {"keypad 0", Keypad("\x1bOp"), {Char('0')}},
        {"keypad 1, not End", Keypad("\x1bOq"), {Char('1')}},
        {"keypad 5, not the centre", Keypad("\x1bOu"), {Char('5')}},
        {"keypad 7, not Home", Keypad("\x1bOw"), {Char('7')}},
        {"keypad 9, not PgUp", Keypad("\x1bOy"), {Char('9')}},
        {"keypad =", Keypad("\x1bOX"), {Char('=')}},
        {"Escape, then keypad Enter", Keypad("\x1bOM", true), {Char(27), Char(13)}},
        // No PC key.
        {"left arrow glyph, not Escape", Character(0x2190), {}},
        {"smiley glyph, not Ctrl-A", Character(0x263A), {}},
        {"euro sign", Character(0x20AC), {}},
        {"C1 control", Character(0x009B), {}},
        {"mouse", Function("KEY_MOUSE"), {}},
        {"nameless key", Function(""), {}},
    };
    for (const KeyCase& row : cases) {
        PcKeys keys{};
        const int16_t count = PcKeysFromInput(row.input, keys);
        const std::string expected = Describe(row.expected.data(), static_cast<int16_t>(row.expected.size()));
        EXPECT_EQ(Describe(keys.data(), count), expected) << row.label;
    }
}

// Every keypad sequence has the SS3 introducer, each Shift-arrow that xterm
// sends is CSI 1;2 and its arrow's letter, and each stands for a key of its
// own.
TEST(TerminalKeys, KeypadSequencesAreSs3AndDistinct) {
    for (std::size_t i = 0; i < KEYPAD_SEQUENCES.size(); ++i) {
        const KeypadSequence& entry = KEYPAD_SEQUENCES[i];
        const bool shifted = entry.key.scan == KEY_SHIFT_UP || entry.key.scan == KEY_SHIFT_DOWN;
        EXPECT_EQ(entry.sequence.size(), shifted ? 6u : 3u) << i;
        EXPECT_TRUE(entry.sequence.starts_with(shifted ? "\x1b[1;2" : "\x1bO")) << i;
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(entry.sequence, KEYPAD_SEQUENCES[j].sequence) << i;
            EXPECT_FALSE(entry.key.ch == KEYPAD_SEQUENCES[j].key.ch && entry.key.scan == KEYPAD_SEQUENCES[j].key.scan)
                << i;
        }
    }
}

}  // namespace
