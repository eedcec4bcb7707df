// The display choice against terminals' replies as they arrive: kitty,
// xterm in VT340 mode, a terminal with neither protocol, tmux, and keys
// typed while the terminal was being asked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <string>

#include "platform/console/terminal_probe.h"

namespace {

// Each row goes to the parser in one piece, and every field is compared, including those that must
// stay false or zero. The cell size arrives height first: "\x1b[6;20;10t" is 20 high and 10 wide,
// so the row lists width 10, then height 20.
TEST(TerminalProbe, RepliesOfRealTerminalsChooseTheirDisplay) {
    const struct {
        const char* label;
        std::string_view bytes;
        bool kitty, sixel;
        int16_t cellWidth, cellHeight;
        ConsoleDisplay display;
        // Rows without a reported maximum leave these out and so expect 0; the refused
        // XTSMGRAPHICS row expects the same.
        int16_t sixelMaxWidth = 0, sixelMaxHeight = 0;
    } cases[] = {
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", true, false, 10, 20, ConsoleDisplay::Kitty},
        {"xterm -ti vt340", "\x1b[6;13;6t\x1b[?63;1;2;4;6;9;15;16;22;28;29c", false, true, 6, 13,
         ConsoleDisplay::Sixel},
        {"xterm told the largest sixel image", "\x1b[6;13;6t\x1b[?2;0;2000;1500S\x1b[?63;4c", false, true, 6, 13,
         ConsoleDisplay::Sixel, 2000, 1500},
        {"XTSMGRAPHICS refused", "\x1b[?2;3;0S\x1b[?63;4c", false, true, 0, 0, ConsoleDisplay::Sixel},
        {"sixel as the last attribute", "\x1b[?62;22;4c", false, true, 0, 0, ConsoleDisplay::Sixel},
        {"kitty protocol and sixel: kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", true, true, 0, 0, ConsoleDisplay::Kitty},
        {"kitty query refused", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;c", false, false, 0, 0, ConsoleDisplay::Text},
        {"VT100: attributes 14 and 40 are not 4", "\x1b[?1;2;14;40c", false, false, 0, 0, ConsoleDisplay::Text},
        {"no answer at all", "", false, false, 0, 0, ConsoleDisplay::Text},
    };
    for (const auto& c : cases) {
        TerminalReplies replies;
        ParseTerminalReplies(c.bytes, replies);
        // Non-empty bytes can stand for "answered" only because each such row ends in a device
        // attributes reply, the one closed by "c". A new row without that ending needs its own
        // expected value.
        EXPECT_EQ(replies.answered, !c.bytes.empty()) << c.label;
        EXPECT_EQ(replies.kitty, c.kitty) << c.label;
        EXPECT_EQ(replies.sixel, c.sixel) << c.label;
        EXPECT_EQ(replies.cellWidth, c.cellWidth) << c.label;
        EXPECT_EQ(replies.cellHeight, c.cellHeight) << c.label;
        EXPECT_EQ(replies.sixelMaxWidth, c.sixelMaxWidth) << c.label;
        EXPECT_EQ(replies.sixelMaxHeight, c.sixelMaxHeight) << c.label;
        // The parser must consume its replies whole: a byte left over here would count as a key
        // the user typed.
        EXPECT_EQ(replies.typed, "") << c.label;
        EXPECT_EQ(ChooseDisplay(ConsoleDisplay::Automatic, false, replies), c.display) << c.label;
    }
}

// Under tmux the automatic choice is Text even when the replies report both protocols. A display
// the user names overrides both tmux and the replies, as Kitty does here with no reply at all.
TEST(TerminalProbe, TmuxAndTheUsersChoice) {
    TerminalReplies kitty;
    ParseTerminalReplies("\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", kitty);
    EXPECT_EQ(ChooseDisplay(ConsoleDisplay::Automatic, true, kitty), ConsoleDisplay::Text);
    EXPECT_EQ(ChooseDisplay(ConsoleDisplay::Sixel, false, kitty), ConsoleDisplay::Sixel);
    EXPECT_EQ(ChooseDisplay(ConsoleDisplay::Kitty, true, TerminalReplies{}), ConsoleDisplay::Kitty);
    EXPECT_EQ(ChooseDisplay(ConsoleDisplay::Text, false, kitty), ConsoleDisplay::Text);

    ConsoleDisplay display{};
    EXPECT_TRUE(ConsoleDisplayFromName("sixel", display));
    EXPECT_EQ(display, ConsoleDisplay::Sixel);
    // Names match by exact case, and the automatic choice cannot be asked for as "auto".
    EXPECT_FALSE(ConsoleDisplayFromName("Sixel", display));
    EXPECT_FALSE(ConsoleDisplayFromName("auto", display));
}

TEST(TerminalProbe, KeysTypedMeanwhileAreKeptInOrder) {
    // Up begins with the same "\x1b[" as the replies, so only the rest of the sequence tells a key
    // from an answer.
    TerminalReplies replies;
    // "a", Up, the replies, then "b" and an Escape typed after them.
    ParseTerminalReplies("a\x1b[A\x1b[6;13;6t\x1b[?63;4cb\x1b", replies);
    EXPECT_TRUE(replies.answered);
    EXPECT_TRUE(replies.sixel);
    EXPECT_EQ(replies.typed, "a\x1b[Ab\x1b");
}

// Without a finished attributes reply, even a lone Escape is dropped, whereas the test above keeps
// one that follows the attributes.
TEST(TerminalProbe, AReplyCutOffIsNeitherAnAnswerNorKeys) {
    for (std::string_view bytes : {"\x1b[?62;", "\x1b_Gi=31;O", "\x1b"}) {
        TerminalReplies replies;
        ParseTerminalReplies(bytes, replies);
        // The label skips the leading Escape so that a failure message does not send a control
        // sequence to the terminal showing it.
        EXPECT_FALSE(replies.answered) << bytes.substr(1);
        EXPECT_FALSE(replies.kitty) << bytes.substr(1);
        EXPECT_EQ(replies.typed, "") << bytes.substr(1);
    }
}

// The attributes reply ends the reading, so a question placed after this request could have its
// answer missed.
TEST(TerminalProbe, TheAttributesRequestComesLast) {
    EXPECT_TRUE(TERMINAL_QUESTIONS.starts_with("\x1b_G"));
    EXPECT_TRUE(TERMINAL_QUESTIONS.ends_with("\x1b[c"));
}

// AskTerminal on pipes: the questions go out whole, the replies already
// waiting are read up to the device attributes, and a key typed behind them
// comes back as typed; a terminal that answers nothing ends the wait at the
// timeout with nothing answered.
TEST(TerminalProbe, AskingReadsUpToTheDeviceAttributes) {
    std::array<int, 2> toTerminal{}, fromTerminal{};
    ASSERT_EQ(pipe(toTerminal.data()), 0);
    ASSERT_EQ(pipe(fromTerminal.data()), 0);
    const std::string replies = "\x1b[6;13;6t\x1b[?63;1;4cq";
    // The replies wait in the pipe before the question is asked, so the test needs no second
    // thread to play the terminal.
    ASSERT_EQ(write(fromTerminal[1], replies.data(), replies.size()), static_cast<ssize_t>(replies.size()));
    TerminalReplies answered;
    AskTerminal(fromTerminal[0], toTerminal[1], 10000, answered);
    EXPECT_TRUE(answered.answered);
    EXPECT_TRUE(answered.sixel);
    EXPECT_EQ(answered.cellHeight, 13);
    EXPECT_EQ(answered.typed, "q");
    // The 16 spare bytes let anything sent beyond the questions show up as a mismatch.
    std::string asked(TERMINAL_QUESTIONS.size() + 16, '\0');
    asked.resize(static_cast<std::size_t>(read(toTerminal[0], asked.data(), asked.size())));
    EXPECT_EQ(asked, TERMINAL_QUESTIONS);

    TerminalReplies silent;
    // The pipe is now empty but its write end is still open, so the read side sees neither data
    // nor end of file, and only the timeout can end the wait.
    AskTerminal(fromTerminal[0], toTerminal[1], 50, silent);
    EXPECT_FALSE(silent.answered);
    EXPECT_EQ(ChooseDisplay(ConsoleDisplay::Automatic, false, silent), ConsoleDisplay::Text);
    for (int fd : {toTerminal[0], toTerminal[1], fromTerminal[0], fromTerminal[1]}) close(fd);
}

}  // namespace
