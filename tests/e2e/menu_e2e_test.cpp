// qz itself in a real terminal (tmux): the main menu at its columns, the
// version message in light red, "X" ending with exit code 0 and the
// terminal restored, a terminal too small for the menu until it grows, the
// signal keys typed at the menu changing nothing, Ctrl-Z and fg, and every
// terminating signal sent from outside leaving the terminal as it was.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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

    std::string ReadScratch(const std::string& name) const {
        std::ifstream in(workingDirectory + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

// Ctrl-C and Ctrl-\ end nothing, and Ctrl-J is no Enter: after "v" and the
// three, the letter still waits at the prompt, and only Enter shows the
// version message.
TEST_F(MenuTest, SignalKeysAndCtrlJChangeNothing) {
    Start(ShellQuote(QZ), 80, 25);
    ExpectMenu();
    TmuxSendKeys(session, "v C-c " + ShellQuote("C-\\") + " C-j");
    std::string screen;
    ASSERT_TRUE(TmuxWaitForText(session, 13, 35, "v", screen)) << screen;
    TmuxSendKeys(session, "Enter");
    ASSERT_TRUE(TmuxWaitForText(session, 25, 33, "QZR Version 2.00", screen)) << screen;
    ExpectMenu();
}

// Under a shell with job control: Ctrl-Z stops qz with the terminal given
// back, and fg brings the menu back whole, the letter typed before it kept.
TEST_F(MenuTest, CtrlZSuspendsAndFgRedraws) {
    Start("env PS1=SHELL-READY bash --norc --noprofile -i", 80, 25);
    std::string screen;
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "SHELL-READY", screen)) << screen;
    TmuxSendText(session, ShellQuote(QZ));
    TmuxSendKeys(session, "Enter");
    ExpectMenu();
    TmuxSendKeys(session, "v");
    ASSERT_TRUE(TmuxWaitForText(session, 13, 35, "v", screen)) << screen;
    TmuxSendKeys(session, "C-z");
    std::string modes;
    ASSERT_TRUE(TmuxWaitForFormat(session, "#{alternate_on}", "0", modes)) << "still in qz's screen";
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "Stopped", screen)) << screen;
    TmuxSendText(session, "fg");
    TmuxSendKeys(session, "Enter");
    ExpectMenu();
    ASSERT_TRUE(TmuxWaitForText(session, 13, 35, "v", screen)) << screen;
    TmuxSendKeys(session, "Enter");
    ASSERT_TRUE(TmuxWaitForText(session, 25, 33, "QZR Version 2.00", screen)) << screen;
}

struct NamedSignal {
    const char* name;
    int number;
};

void PrintTo(const NamedSignal& signal, std::ostream* out) { *out << "SIG" << signal.name; }

class SignalAtMenuTest : public MenuTest, public ::testing::WithParamInterface<NamedSignal> {};

// The terminal's modes (stty -a) before qz and after it was ended by the
// signal are the same, and the screen, cursor and keypad are back; the shell
// sees qz ended by the signal itself (128 + its number).  Core dumps are
// switched off for the signals that would leave one.
TEST_P(SignalAtMenuTest, LeavesTheTerminalAsItWas) {
    const NamedSignal signal = GetParam();
    const std::string inner = "echo $$ > pid; exec " + ShellQuote(QZ);
    Start("sh -c " + ShellQuote("ulimit -c 0; stty -a > before; sh -c " + ShellQuote(inner) +
                                "; echo \"EXIT STATUS $?\"; stty -a > after; exec cat"),
          80, 25);
    ExpectMenu();
    const int pid = std::atoi(ReadScratch("pid").c_str());
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(pid, signal.number), 0);
    std::string failure;
    ASSERT_TRUE(TmuxWaitForRestored(session, std::to_string(128 + signal.number), failure)) << failure;
    const std::string before = ReadScratch("before");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(ReadScratch("after"), before);
}

std::vector<NamedSignal> TerminatingSignals() {
    return {
        {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT},     {"ILL", SIGILL},     {"TRAP", SIGTRAP},
        {"ABRT", SIGABRT}, {"BUS", SIGBUS},   {"FPE", SIGFPE},       {"USR1", SIGUSR1},   {"SEGV", SIGSEGV},
        {"USR2", SIGUSR2}, {"PIPE", SIGPIPE}, {"ALRM", SIGALRM},     {"TERM", SIGTERM},   {"STKFLT", SIGSTKFLT},
        {"XCPU", SIGXCPU}, {"XFSZ", SIGXFSZ}, {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},   {"IO", SIGIO},
        {"PWR", SIGPWR},   {"SYS", SIGSYS},   {"RTMIN", SIGRTMIN},   {"RTMAX", SIGRTMAX},
    };
}

INSTANTIATE_TEST_SUITE_P(EveryCatchableOne, SignalAtMenuTest, ::testing::ValuesIn(TerminatingSignals()),
                         [](const ::testing::TestParamInfo<NamedSignal>& param) { return param.param.name; });

}  // namespace
