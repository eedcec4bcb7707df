// The terminal's bytes as the PC's keys: every key a screen acts on in each
// of the forms terminals send it (xterm, tmux, GNU screen, rxvt, kitty, the
// Linux console, both cursor-key modes, the keypad's application mode), the
// ways terminals send Backspace and Enter, Ctrl-C, Ctrl-\ and Ctrl-J as the
// plain codes they are, Alt with a letter, characters in the locale's
// encoding, and the inputs that stand for no PC key, a sequence not in the
// table first of all: it is taken whole and never acts as Escape.
#include <gtest/gtest.h>

#include <clocale>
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
    std::string_view bytes;
    std::vector<RawKey> expected;
};

std::string Describe(const RawKey* keys, int16_t count) {
    std::string text;
    for (int16_t i = 0; i < count; ++i) {
        text += "{" + std::to_string(keys[i].ch) + "," + std::to_string(keys[i].scan) + "} ";
    }
    return text.empty() ? "nothing" : text;
}

class TerminalKeys : public ::testing::Test {
protected:
    // Characters beyond ASCII are read in the locale's encoding.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    // Each row's bytes are one input, taken whole: with more bytes behind it
    // and without.
    static void ExpectRows(const std::vector<KeyCase>& cases) {
        for (const KeyCase& row : cases) {
            const std::string expected = Describe(row.expected.data(), static_cast<int16_t>(row.expected.size()));
            const DecodedInput input = DecodeInput(row.bytes, true);
            EXPECT_EQ(input.length, row.bytes.size()) << row.label;
            EXPECT_EQ(Describe(input.keys.data(), input.count), expected) << row.label;
            const std::string followed = std::string(row.bytes) + "x";
            const DecodedInput first = DecodeInput(followed, false);
            EXPECT_EQ(first.length, row.bytes.size()) << row.label << ", with more behind";
            EXPECT_EQ(Describe(first.keys.data(), first.count), expected) << row.label << ", with more behind";
        }
    }
};

// Scan codes as the PC's keyboard BIOS delivers them.
TEST_F(TerminalKeys, CursorAndEditingKeysInEveryFormTerminalsSend) {
    ExpectRows({
        {"Up", "\x1b[A", {Scan(72)}},
        {"Up, application mode", "\x1bOA", {Scan(72)}},
        {"Down", "\x1b[B", {Scan(80)}},
        {"Down, application mode", "\x1bOB", {Scan(80)}},
        {"Right", "\x1b[C", {Scan(77)}},
        {"Right, application mode", "\x1bOC", {Scan(77)}},
        {"Left", "\x1b[D", {Scan(75)}},
        {"Left, application mode", "\x1bOD", {Scan(75)}},
        {"Home, xterm", "\x1b[H", {Scan(71)}},
        {"Home, xterm application mode", "\x1bOH", {Scan(71)}},
        {"Home, VT220, tmux, screen, Linux", "\x1b[1~", {Scan(71)}},
        {"Home, rxvt", "\x1b[7~", {Scan(71)}},
        {"End, xterm", "\x1b[F", {Scan(79)}},
        {"End, xterm application mode", "\x1bOF", {Scan(79)}},
        {"End, VT220, tmux, screen, Linux", "\x1b[4~", {Scan(79)}},
        {"End, rxvt", "\x1b[8~", {Scan(79)}},
        {"PgUp", "\x1b[5~", {Scan(73)}},
        {"PgDn", "\x1b[6~", {Scan(81)}},
        {"Ins", "\x1b[2~", {Scan(82)}},
        {"Del", "\x1b[3~", {Scan(83)}},
        {"keypad centre", "\x1b[E", {Scan(76)}},
        {"Shift-Tab", "\x1b[Z", {Scan(15)}},
    });
}

TEST_F(TerminalKeys, FunctionKeysInEveryFormTerminalsSend) {
    ExpectRows({
        {"F1, SS3", "\x1bOP", {Scan(59)}},
        {"F2, SS3", "\x1bOQ", {Scan(60)}},
        {"F3, SS3", "\x1bOR", {Scan(61)}},
        {"F4, SS3", "\x1bOS", {Scan(62)}},
        {"F1, rxvt", "\x1b[11~", {Scan(59)}},
        {"F4, rxvt", "\x1b[14~", {Scan(62)}},
        {"F5", "\x1b[15~", {Scan(63)}},
        {"F6", "\x1b[17~", {Scan(64)}},
        {"F9", "\x1b[20~", {Scan(67)}},
        {"F10", "\x1b[21~", {Scan(68)}},
        {"F11", "\x1b[23~", {Scan(133)}},
        {"F12", "\x1b[24~", {Scan(134)}},
        {"F1, Linux console", "\x1b[[A", {Scan(59)}},
        {"F5, Linux console", "\x1b[[E", {Scan(63)}},
        {"Shift-F1, xterm", "\x1b[1;2P", {Scan(84)}},
        {"Ctrl-F5, xterm", "\x1b[15;5~", {Scan(98)}},
        {"Alt-F10, xterm", "\x1b[21;3~", {Scan(113)}},
        {"Ctrl-F12, xterm", "\x1b[24;5~", {Scan(138)}},
    });
}

// xterm's modifiers (1 + 1 Shift, 2 Alt, 4 Ctrl, 8 Meta) on every key that
// takes them, rxvt's own, and the old SS3 form.
TEST_F(TerminalKeys, ModifiedKeysOfXtermRxvtAndTheOldForm) {
    ExpectRows({
        {"Ctrl-Home, xterm", "\x1b[1;5H", {Scan(119)}},
        {"Ctrl-End, xterm", "\x1b[1;5F", {Scan(117)}},
        {"Ctrl-PgUp, xterm", "\x1b[5;5~", {Scan(132)}},
        {"Ctrl-PgDn, xterm", "\x1b[6;5~", {Scan(118)}},
        {"Ctrl-Home, tmux and screen", "\x1b[1;5~", {Scan(119)}},
        {"Ctrl-End, tmux and screen", "\x1b[4;5~", {Scan(117)}},
        {"Ctrl-Left", "\x1b[1;5D", {Scan(115)}},
        {"Ctrl-Right", "\x1b[1;5C", {Scan(116)}},
        {"Ctrl-Up", "\x1b[1;5A", {Scan(141)}},
        {"Ctrl-Down", "\x1b[1;5B", {Scan(145)}},
        {"Ctrl-Ins", "\x1b[2;5~", {Scan(146)}},
        {"Ctrl-Del", "\x1b[3;5~", {Scan(147)}},
        {"Ctrl-Shift-Home is Ctrl-Home", "\x1b[1;6H", {Scan(119)}},
        {"Ctrl-Alt-PgDn is Ctrl-PgDn", "\x1b[6;7~", {Scan(118)}},
        // Shift with Up and Down: codes of the program's own, in every form.
        {"Shift-Up, xterm", "\x1b[1;2A", {Scan(KEY_SHIFT_UP)}},
        {"Shift-Down, xterm", "\x1b[1;2B", {Scan(KEY_SHIFT_DOWN)}},
        {"Shift-Up, application mode", "\x1bO2A", {Scan(KEY_SHIFT_UP)}},
        {"Shift-Down, application mode", "\x1bO2B", {Scan(KEY_SHIFT_DOWN)}},
        {"Shift-Up, the modifier alone", "\x1b[2A", {Scan(KEY_SHIFT_UP)}},
        {"Shift-Down, the modifier alone", "\x1b[2B", {Scan(KEY_SHIFT_DOWN)}},
        {"Ctrl-Up, the modifier alone", "\x1b[5A", {Scan(141)}},
        {"Ctrl-Shift-Up is Ctrl-Up", "\x1b[1;6A", {Scan(141)}},
        {"Alt-Shift-Down is Alt-Down", "\x1b[1;4B", {Scan(160)}},
        {"Shift-Left is Left", "\x1b[1;2D", {Scan(75)}},
        {"Shift-End is End", "\x1b[1;2F", {Scan(79)}},
        {"Shift-PgDn is PgDn", "\x1b[6;2~", {Scan(81)}},
        {"Alt-Home", "\x1b[1;3H", {Scan(151)}},
        {"Alt-Up", "\x1b[1;3A", {Scan(152)}},
        {"Meta-PgUp is Alt-PgUp", "\x1b[5;9~", {Scan(153)}},
        {"Alt-Del", "\x1b[3;3~", {Scan(163)}},
        {"Ctrl-PgUp, rxvt", "\x1b[5^", {Scan(132)}},
        {"Ctrl-PgDn, rxvt", "\x1b[6^", {Scan(118)}},
        {"Ctrl-Home, rxvt", "\x1b[7^", {Scan(119)}},
        {"Ctrl-End, rxvt", "\x1b[8^", {Scan(117)}},
        {"Ctrl-Shift-End, rxvt", "\x1b[8@", {Scan(117)}},
        {"Shift-Home, rxvt", "\x1b[7$", {Scan(71)}},
        {"Shift-PgUp, rxvt", "\x1b[5$", {Scan(73)}},
        {"Ctrl-Up, rxvt", "\x1bOa", {Scan(141)}},
        {"Ctrl-Left, rxvt", "\x1bOd", {Scan(115)}},
        {"Shift-Up, rxvt", "\x1b[a", {Scan(KEY_SHIFT_UP)}},
        {"Shift-Down, rxvt", "\x1b[b", {Scan(KEY_SHIFT_DOWN)}},
        {"Shift-Left, rxvt", "\x1b[d", {Scan(75)}},
        {"Ctrl-Up, the old SS3 form", "\x1bO5A", {Scan(141)}},
        {"Shift-Tab with Ctrl", "\x1b[1;5Z", {Scan(148)}},
    });
}

TEST_F(TerminalKeys, ControlCharactersAndCharacters) {
    ExpectRows({
        {"Backspace as DEL", "\x7f", {Char(8)}},
        {"Backspace as BS", "\x08", {Char(8)}},
        {"Enter as CR", "\r", {Char(13)}},
        // The terminal is read without CR/LF translation: LF is Ctrl-J, a
        // control code of its own, and never Enter.
        {"Ctrl-J is LF, not Enter", "\n", {Char(10)}},
        {"Ctrl-C", "\x03", {Char(3)}},
        {"Ctrl-backslash", "\x1c", {Char(28)}},
        {"Tab", "\t", {Char(9)}},
        {"Ctrl-G", "\x07", {Char(7)}},
        {"Ctrl-Y", "\x19", {Char(25)}},
        {"Ctrl-A", "\x01", {Char(1)}},
        {"letter", "k", {Char('k')}},
        {"tilde", "~", {Char('~')}},
        {"Ctrl-@", std::string_view("\0", 1), {Scan(3)}},
        // Beyond ASCII a typed character counts in code page 437.
        {"e acute", "\xc3\xa9", {Char(0x82)}},
        {"box drawing", "\xe2\x94\x80", {Char(0xC4)}},
        {"micro sign", "\xc2\xb5", {Char(0xE6)}},
        {"house", "\xe2\x8c\x82", {Char(0x7F)}},
        // No PC key.
        {"left arrow glyph, not Escape", "\xe2\x86\x90", {}},
        {"smiley glyph, not Ctrl-A", "\xe2\x98\xba", {}},
        {"euro sign", "\xe2\x82\xac", {}},
        {"C1 control", "\xc2\x9b", {}},
        {"a byte that begins no character", "\xff", {}},
    });
}

// The keypad in application mode: SS3 and a letter of its own, never the
// cursor keys some terminal descriptions name them.
TEST_F(TerminalKeys, KeypadInApplicationMode) {
    ExpectRows({
        {"keypad Enter", "\x1bOM", {Char(13)}},
        {"keypad *", "\x1bOj", {Char('*')}},
        {"keypad +", "\x1bOk", {Char('+')}},
        {"keypad ,", "\x1bOl", {Char(',')}},
        {"keypad -", "\x1bOm", {Char('-')}},
        {"keypad .", "\x1bOn", {Char('.')}},
        {"keypad /", "\x1bOo", {Char('/')}},
        {"keypad 0", "\x1bOp", {Char('0')}},
        {"keypad 1, not End", "\x1bOq", {Char('1')}},
        {"keypad 5, not the centre", "\x1bOu", {Char('5')}},
        {"keypad 7, not Home", "\x1bOw", {Char('7')}},
        {"keypad 9, not PgUp", "\x1bOy", {Char('9')}},
        {"keypad =", "\x1bOX", {Char('=')}},
    });
}

// Alt is the Escape sent right before a key: the PC's Alt code for a letter
// or a digit, else the Escape and the key.
TEST_F(TerminalKeys, AltWithAKey) {
    ExpectRows({
        {"Alt-P", "\x1bp", {Scan(25)}},
        {"Alt-Shift-P", "\x1bP", {Scan(25)}},
        {"Alt-Q", "\x1bq", {Scan(16)}},
        {"Alt-M", "\x1bm", {Scan(50)}},
        {"Alt-Z", "\x1bz", {Scan(44)}},
        {"Alt-1",
         "\x1b"
         "1",
         {Scan(120)}},
        {"Alt-0",
         "\x1b"
         "0",
         {Scan(129)}},
        {"Escape, then !", "\x1b!", {Char(27), Char('!')}},
        {"Escape, then Up", "\x1b\x1b[A", {Char(27), Scan(72)}},
        {"Escape, then Ctrl-PgDn", "\x1b\x1b[6;5~", {Char(27), Scan(118)}},
        {"Escape, then keypad Enter", "\x1b\x1bOM", {Char(27), Char(13)}},
        {"Escape, then e acute", "\x1b\xc3\xa9", {Char(27), Char(0x82)}},
        {"Escape, then a glyph with no key", "\x1b\xe2\x82\xac", {Char(27)}},
    });
}

// Taken whole, and no key: never the Escape, and none of its bytes for a
// screen to take as typed.
TEST_F(TerminalKeys, ASequenceNotInTheTableIsTakenWholeAsNoKey) {
    ExpectRows({
        {"Alt-F1, SS3 with two parameters", "\x1bO1;3P", {}},
        {"F13", "\x1b[25~", {}},
        {"a mouse report", "\x1b[<0;12;5M", {}},
        {"a paste's start", "\x1b[200~", {}},
        {"focus gained", "\x1b[I", {}},
        {"a cursor position report", "\x1b[24;80R", {}},
        {"an answer with a private marker", "\x1b[?62;22c", {}},
        {"with an intermediate byte", "\x1b[2 q", {}},
        {"a Linux console key beyond F5", "\x1b[[Z", {}},
        {"SS3 with no key", "\x1bOz", {}},
        {"Escape, then a sequence not in the table", "\x1b\x1b[25~", {}},
    });
}

// An input cut off: with more bytes on their way, nothing is taken yet;
// once the pause after them says there are no more, it is taken as it
// stands.
TEST_F(TerminalKeys, AnInputCutOffWaitsOrIsTakenAsItStands) {
    const struct {
        std::string_view label;
        std::string_view bytes;
        std::vector<RawKey> expected;
    } cases[] = {
        {"Escape alone is the Escape key", "\x1b", {Char(27)}},
        {"Escape and [ is Alt-[", "\x1b[", {Char(27), Char('[')}},
        {"Escape and O is Alt-O", "\x1bO", {Scan(24)}},
        {"a sequence cut short is no key", "\x1b[1;5", {}},
        {"SS3 cut short is no key", "\x1bO5", {}},
        {"the Linux console's cut short is no key", "\x1b[[", {}},
        {"half a character is no key", "\xc3", {}},
        {"two Escapes are two", "\x1b\x1b", {Char(27), Char(27)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeInput(c.bytes, false).length, 0u) << c.label << ": more may come";
        const DecodedInput input = DecodeInput(c.bytes, true);
        EXPECT_EQ(input.length, c.bytes.size()) << c.label;
        EXPECT_EQ(Describe(input.keys.data(), input.count),
                  Describe(c.expected.data(), static_cast<int16_t>(c.expected.size())))
            << c.label;
    }
}

// A sequence that breaks off for a byte that belongs to none (a control
// character) is taken up to that byte; the byte is an input of its own.
TEST_F(TerminalKeys, ASequenceBrokenOffEndsBeforeTheByteThatBrokeIt) {
    const std::string bytes = "\x1b[1;5\r";
    const DecodedInput broken = DecodeInput(bytes, false);
    EXPECT_EQ(broken.length, 5u);
    EXPECT_EQ(broken.count, 0);
    const DecodedInput enter = DecodeInput(std::string_view(bytes).substr(broken.length), false);
    EXPECT_EQ(Describe(enter.keys.data(), enter.count), Describe(std::vector<RawKey>{Char(13)}.data(), 1));
    const std::string endless(200, ';');
    const DecodedInput longest = DecodeInput("\x1b[" + endless, false);
    EXPECT_GT(longest.length, 0u) << "a sequence without an end is not waited on for ever";
    EXPECT_EQ(longest.count, 0);
}

}  // namespace
