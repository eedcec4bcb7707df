// Every key whatever TERM says: the key-echo program and build/qz itself,
// in tmux with TERM=screen, screen-256color, tmux-256color and
// xterm-256color (tmux sends its keys the same way whatever the pane's
// TERM, which describes them otherwise), in GNU screen, and in a real xterm
// and kitty under an X server of the test's own.  Each key a screen acts on
// arrives with the code it has under the tests' own terminal, and a
// sequence no table knows never acts as Escape nor reaches a field.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/key_table.h"
#include "e2e/qz_e2e.h"
#include "e2e/tmux_driver.h"
#include "e2e/x_driver.h"

namespace {

using namespace qz_e2e;

const std::string KEY_ECHO = QZ_KEY_ECHO;

class KeysTest : public QzTest {
protected:
    void TearDown() override {
        QzTest::TearDown();
        if (!screenDirectory.empty()) Shell("rm -rf " + ShellQuote(screenDirectory));
    }

    // Waits for the key-echo program's report of the key numbered `count`.
    void ExpectReport(int count, const std::string& report, const std::string& sent) {
        if (HasFatalFailure()) return;
        std::string screen;
        ASSERT_TRUE(TmuxWaitForText(session, 3, 1, "LAST " + std::to_string(count) + " KEY " + report, screen))
            << "sent " << sent << "\n"
            << screen;
    }

    // Every key of the table, then a sequence no table knows (Ctrl-Alt-F13
    // as xterm would send it) with a letter behind it: the letter is the
    // next key reported, so the sequence gave none, the Escape included.
    void ExpectEveryKey() {
        std::string screen;
        ASSERT_TRUE(TmuxWaitForText(session, 3, 1, "READY", screen)) << screen;
        int count = 0;
        for (const SentKey& key : KEY_TABLE) {
            Keys(key.name);
            ExpectReport(++count, std::to_string(key.code), key.name);
        }
        Type("\x1b[25;7~");
        Type("k");
        ExpectReport(++count, "0 CHAR 107 k", "an unknown sequence, then k");
    }

    // GNU screen inside the tmux pane, running `command`: the program sees
    // screen's terminal description and the keys as screen sends them.
    std::string InScreen(const std::string& command) {
        char pattern[] = "/tmp/qz-e2e-screen-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return "false";
        screenDirectory = pattern;
        std::ofstream(screenDirectory + "/screenrc") << "startup_message off\nautodetach off\n";
        return "env SCREENDIR=" + ShellQuote(screenDirectory + "/sockets") + " screen -q -c " +
               ShellQuote(screenDirectory + "/screenrc") + " -S qz-e2e " + command;
    }

    std::string screenDirectory;
};

class KeysUnderTermTest : public KeysTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Term() const { return std::string("env TERM=") + GetParam() + " "; }
};

TEST_P(KeysUnderTermTest, EveryKeyArrivesWithItsCode) {
    StartCommand(Term() + ShellQuote(KEY_ECHO));
    ExpectEveryKey();
}

// README's first session under this TERM: the editor's keys (Ctrl-PgDn to
// the end of the text, Ctrl-PgUp back, Ctrl-End and Ctrl-Home, End and
// Home on a line), End in the save dialog's name field, Home and End on the
// parameter screen, PgDn and PgUp in the help; none of them closes a
// screen, and no stray byte reaches the menu.  Shift-Down in the editor and
// Shift-Up in the dialog, keys of the plot's tuning, do nothing there.
TEST_P(KeysUnderTermTest, TheScreensKeysDoWhatTheyDo) {
    Write("K.CKT", Joined(LOW_PASS, "\r\n"));
    StartCommand(Term() + ShellQuote(QZ) + " K.CKT");
    WaitForMenu();
    Choose("e");
    WaitForCursor("0 0");
    Keys("C-NPage");
    WaitForCursor("15 1");
    Keys("BSpace");
    Type("9");
    WaitFor(2, 1, "C1 2 0 159.1559");
    Keys("C-PPage");
    WaitForCursor("0 0");
    Keys("S-Down");
    Keys("End");
    WaitForCursor("9 0");
    Keys("Home");
    WaitForCursor("0 0");
    Keys("C-End");
    WaitForCursor("0 1");
    Keys("C-Home");
    WaitForCursor("0 0");
    EscapeUntilGone("159.1559");
    WaitForMenu();
    WaitFor(13, 35, " ");
    Choose("s");
    WaitFor(9, 9, "Please Enter File Name : K.CKT");
    Keys("S-Up");
    Keys("Home");
    WaitForCursor("33 8");
    Keys("End");
    WaitForCursor("38 8");
    EscapeUntilGone("DISC FILE SAVE");
    WaitForMenu();
    OpenParameterScreen();
    Keys("End");
    WaitForCursor("39 22");
    Keys("Home");
    WaitForCursor("39 2");
    EscapeUntilGone("ANALYSE MODE");
    WaitForMenu();
    Choose("h");
    WaitFor(1, 30, "PASSIVE CIRCUIT GUIDE");
    Keys("NPage");
    WaitFor(1, 31, "ACTIVE CIRCUIT GUIDE");
    Keys("PPage");
    WaitFor(1, 30, "PASSIVE CIRCUIT GUIDE");
    EscapeUntilGone("GUIDE");
    WaitForMenu();
    WaitFor(13, 20, "Please Choose:        ");
}

INSTANTIATE_TEST_SUITE_P(EveryTerm, KeysUnderTermTest,
                         ::testing::Values("screen", "screen-256color", "tmux-256color", "xterm-256color"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             for (char& ch : name) ch = ch == '-' ? '_' : ch;
                             return name;
                         });

TEST_F(KeysTest, EveryKeyArrivesWithItsCodeInGnuScreen) {
    StartCommand(InScreen(ShellQuote(KEY_ECHO)));
    ExpectEveryKey();
}

// A real terminal under X: the key-echo program writes each report to a
// file, since the screen itself cannot be read back.
class KeysInXTest : public ::testing::Test {
protected:
    void TearDown() override { XStop(x); }

    void ExpectEveryKey(const std::vector<std::string>& terminal, const std::string& title) {
        std::string error;
        ASSERT_TRUE(XStart(x, error)) << error;
        const std::string log = x.directory + "/keys";
        std::vector<std::string> command = terminal;
        command.insert(command.end(), {KEY_ECHO, log});
        ASSERT_TRUE(XStartTerminal(x, command, x.directory, title, error)) << error;
        std::string expected = "READY\n";
        ASSERT_TRUE(WaitForLog(log, expected)) << "key_echo never ready\n" << XLog(x);
        const std::vector<std::pair<std::string, int>> keys = {
            {"Up", 72},        {"Down", 80},        {"Left", 75},       {"Right", 77},     {"Home", 71},
            {"End", 79},       {"Prior", 73},       {"Next", 81},       {"Insert", 82},    {"Delete", 83},
            {"F1", 59},        {"F4", 62},          {"F5", 63},         {"F10", 68},       {"ctrl+Home", 119},
            {"ctrl+End", 117}, {"ctrl+Prior", 132}, {"ctrl+Next", 118}, {"BackSpace", 8},  {"Tab", 9},
            {"Return", 13},    {"ctrl+g", 7},       {"ctrl+y", 25},     {"shift+Up", 200}, {"shift+Down", 201},
        };
        int count = 0;
        for (const auto& [name, code] : keys) {
            XKeys(x, {name});
            expected += "LAST " + std::to_string(++count) + " KEY " + std::to_string(code) + "\n";
            ASSERT_TRUE(WaitForLog(log, expected)) << "after " << name << "\n" << XLog(x);
        }
        XKeys(x, {"q"});
    }

    // Until the log reads at least as long as `expected`; whether it is that.
    bool WaitForLog(const std::string& log, const std::string& expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(X_WAIT_SECONDS);
        std::string got;
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(log);
            got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (got.size() >= expected.size()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(got, expected);
        return got == expected;
    }

    XSession x;
};

// xterm with Num Lock left to the application, so that the keypad's keys
// are its cursor and editing keys.
TEST_F(KeysInXTest, EveryKeyArrivesWithItsCodeInXterm) {
    ExpectEveryKey({"xterm", "-xrm", "*numLock: false", "-geometry", "80x25", "-title", "qz-keys", "-e"}, "qz-keys");
}

TEST_F(KeysInXTest, EveryKeyArrivesWithItsCodeInKitty) {
    ExpectEveryKey({"kitty", "--config", "NONE", "-o", "linux_display_server=x11", "-o", "update_check_interval=0",
                    "-o", "remember_window_size=no", "-o", "initial_window_width=1000", "-o",
                    "initial_window_height=760", "--title", "qz-keys"},
                   "qz-keys");
}

}  // namespace
