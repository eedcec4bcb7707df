// qz itself in a real terminal (tmux): the main menu at its columns, the
// version message in light red, "X" ending with exit code 0 and the
// terminal restored, and a terminal too small for the menu until it grows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/tmux_driver.h"

namespace {

const std::string QZ = QZ_PROGRAM;

// The ANSI colour number a 16-colour terminal shows the PC's light red (12) in.
constexpr int ANSI_BRIGHT_RED = 9;
constexpr int ANSI_RED = 1;

// Columns as the menu lays them out: the title centred, the entries ending in
// column 47, the two prompts ending in column 34.
const std::vector<ScreenText> MENU = {
    {1, 29, "NETWORK ANALYSIS PROGRAM"},
    {3, 35, "H)elp Display"},
    {4, 35, "L)oad Circuit"},
    {9, 35, "X)it Program "},
    {11, 29, "FILE: "},
    {13, 20, "Please Choose: "},
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qz-e2e-cwd-XXXXXX";  // an empty current directory for the run
        ASSERT_NE(mkdtemp(pattern), nullptr);
        workingDirectory = pattern;
    }

    void TearDown() override {
        TmuxStop(session);
        std::system(("rm -rf " + ShellQuote(workingDirectory)).c_str());
    }

    void Start(const std::string& command, int width, int height) {
        std::string error;
        ASSERT_TRUE(TmuxStart(session, command, workingDirectory, width, height, error)) << error;
    }

    void ExpectMenu() {
        std::string screen;
        ASSERT_TRUE(TmuxWaitForTexts(session, MENU, screen)) << "the menu, at its columns:\n" << screen;
    }

    TmuxSession session;
    std::string workingDirectory;
};

TEST_F(MenuTest, MenuStandsAtItsColumns) {
    Start(ShellQuote(QZ), 80, 25);
    ExpectMenu();
    std::string last;
    ASSERT_TRUE(TmuxWaitForFormat(session, "#{cursor_x} #{cursor_y}", "34 12", last))
        << "the cursor waits at column 35, row 13: " << last;
}

TEST_F(MenuTest, VersionMessageStandsOnRow25InLightRed) {
    Start(ShellQuote(QZ), 80, 25);
    std::string screen;
    ASSERT_TRUE(TmuxWaitForText(session, 13, 20, "Please Choose: ", screen)) << screen;
    TmuxSendKeys(session, "v Enter");
    // 16 characters centred: columns 33 to 48.
    ASSERT_TRUE(TmuxWaitForText(session, 25, 33, "QZR Version 2.00", screen)) << screen;
    const std::vector<std::string> rows = TmuxCapture(session, true);
    ASSERT_GE(rows.size(), 25u);
    const std::string& row = rows[24];
    const std::size_t at = row.find("QZR Version 2.00");
    ASSERT_NE(at, std::string::npos) << row;
    const int colour = ForegroundAt(row, at);
    EXPECT_TRUE(colour == ANSI_BRIGHT_RED || colour == ANSI_RED) << "colour " << colour << " in " << row;
    // Escape dismisses it.
    TmuxSendKeys(session, "Escape");
    ASSERT_TRUE(TmuxWaitForRows(session, "QZR Version 2.00", 0, screen)) << screen;
}

TEST_F(MenuTest, XEndsWithExitCodeZeroAndTheTerminalRestored) {
    Start(ShowExitStatusAfter(ShellQuote(QZ)), 80, 25);
    std::string screen;
    ASSERT_TRUE(TmuxWaitForText(session, 13, 20, "Please Choose: ", screen)) << screen;
    TmuxSendKeys(session, "x Enter");
    std::string failure;
    EXPECT_TRUE(TmuxWaitForRestored(session, "0", failure)) << failure;
}

TEST_F(MenuTest, ATerminalOfTwentyFourRowsAsksToBeEnlargedUntilItIs) {
    Start(ShellQuote(QZ), 80, 24);
    std::string screen;
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "please enlarge the window", screen)) << screen;
    TmuxResize(session, 80, 25);
    ExpectMenu();
}

}  // namespace
