// The terminal back end in a real terminal (tmux): every key a screen acts on
// arrives with its code when tmux sends it as a terminal does, the signal
// keys are plain keys, code page 437 shows as its glyphs both ways, a small
// terminal asks to be enlarged, and the terminal is restored when the
// program ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/key_table.h"
#include "e2e/tmux_driver.h"
#include "e2e/x_driver.h"

namespace {

const std::string KEY_ECHO = QZ_KEY_ECHO;

class KeyEchoTest : public ::testing::Test {
protected:
    void TearDown() override {
        TmuxStop(session);
        if (!scratch.empty()) std::system(("rm -rf " + ShellQuote(scratch)).c_str());
    }

    void Start(const std::string& command, int width = 80, int height = 25) {
        std::string error;
        ASSERT_TRUE(TmuxStart(session, command, "/", width, height, error)) << error;
        std::string screen;
        ASSERT_TRUE(TmuxWaitForText(session, 3, 1, "READY", screen)) << screen;
    }

    // Waits for the program's report of the key numbered `count`; a failure
    // stops the test, so that a broken key costs one wait, not one per key.
    void ExpectReport(int count, const std::string& report, const std::string& sent) {
        if (HasFatalFailure()) return;  // the program is stuck already
        std::string screen;
        ASSERT_TRUE(TmuxWaitForText(session, 3, 1, "LAST " + std::to_string(count) + " KEY " + report, screen))
            << "sent " << sent << "\n"
            << screen;
    }

    void ExpectKey(int count, const std::string& keyName, const std::string& report) {
        TmuxSendKeys(session, keyName);
        ExpectReport(count, report, keyName);
    }

    void ExpectTyped(int count, const std::string& text, const std::string& report) {
        TmuxSendText(session, text);
        ExpectReport(count, report, text);
    }

    std::string ScratchDirectory() {
        char pattern[] = "/tmp/qz-e2e-log-XXXXXX";
        if (mkdtemp(pattern) != nullptr) scratch = pattern;
        return scratch;
    }

    TmuxSession session;
    std::string scratch;
};

TEST_F(KeyEchoTest, EveryKeyOfTheKeyTableArrivesWithItsCode) {
    Start(KEY_ECHO);
    int count = 0;
    for (const SentKey& key : KEY_TABLE) ExpectKey(++count, key.name, std::to_string(key.code));
    // Ctrl-S and Ctrl-Q reach the program instead of stopping and starting
    // the terminal's output.  They are control characters without a code,
    // which ReadKeyChar skips, so the letter behind each is what the report
    // shows; were Ctrl-S flow control, that report would never be shown.
    // Alt with a key the PC gave no Alt code: the Escape, then the key, in
    // that order.
    ExpectKey(count += 2, "Escape !", "0 CHAR 33 !");
    TmuxSendKeys(session, "C-s");
    ExpectKey(++count, "a", "0 CHAR 97 a");
    TmuxSendKeys(session, "C-q");
    ExpectKey(++count, "b", "0 CHAR 98 b");
}

TEST_F(KeyEchoTest, CodePage437ShowsAsGlyphsAndTypedCharactersArriveInIt) {
    Start(KEY_ECHO);
    // The program wrote ☺, Escape, "[31m", ⌂, ─ and é as bytes, in yellow.
    std::string screen;
    ASSERT_TRUE(TmuxWaitForText(session, 1, 1, "GLYPHS ☺←[31m⌂─é", screen)) << screen;
    const std::string row = TmuxCapture(session, true).at(0);
    const std::size_t house = row.find("⌂");
    ASSERT_NE(house, std::string::npos) << row;
    EXPECT_EQ(ForegroundAt(row, house), 11) << "the escape byte changed the colour: " << row;
    ExpectTyped(1, "é", "0 CHAR 130 é");
    ExpectTyped(2, "─", "0 CHAR 196 ─");
    // A typed ← is no Escape: nothing arrives, and the next key is counted 3.
    TmuxSendText(session, "←");
    ExpectKey(3, "Tab", "9");
}

TEST_F(KeyEchoTest, ASmallTerminalAsksToBeEnlargedAndTheScreenComesBack) {
    Start(KEY_ECHO);
    TmuxResize(session, 80, 24);
    std::string screen;
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "please enlarge the window", screen)) << screen;
    TmuxResize(session, 79, 30);
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "please enlarge the window", screen)) << screen;
    TmuxResize(session, 100, 30);
    ASSERT_TRUE(TmuxWaitForText(session, 1, 1, "GLYPHS ☺", screen)) << screen;
    ASSERT_TRUE(TmuxWaitForText(session, 3, 1, "READY", screen)) << screen;
    ExpectKey(1, "Up", "72");
}

// Keys typed while the request shows wait for the screen: the request
// says how many, and they arrive in order once the terminal is large enough.
TEST_F(KeyEchoTest, KeysTypedWhileTooSmallArriveWhenTheScreenIsBack) {
    Start(KEY_ECHO);
    TmuxResize(session, 80, 20);
    std::string screen;
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "please enlarge the window", screen)) << screen;
    TmuxSendKeys(session, "Up");
    TmuxSendText(session, "ab");
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "(3 keys typed", screen)) << screen;
    TmuxResize(session, 80, 25);
    ExpectReport(3, "0 CHAR 98 b", "Up a b while too small");
    ExpectKey(4, "Tab", "9");
}

TEST_F(KeyEchoTest, EndingNormallyRestoresTheTerminal) {
    Start(ShowExitStatusAfter(ShellQuote(KEY_ECHO)));
    TmuxSendKeys(session, "q");
    std::string failure;
    EXPECT_TRUE(TmuxWaitForRestored(session, "0", failure)) << failure;
}

// The keypad in application mode (which the program turns on) sends SS3
// sequences that neither tmux's nor screen's terminal description names;
// each must still arrive as its key, never as Alt-O and a letter.
const std::vector<SentKey> KEYPAD_KEYS = {
    {"KPEnter", 13}, {"KP0", '0'}, {"KP1", '1'}, {"KP2", '2'}, {"KP3", '3'}, {"KP4", '4'}, {"KP5", '5'}, {"KP6", '6'},
    {"KP7", '7'},    {"KP8", '8'}, {"KP9", '9'}, {"KP*", '*'}, {"KP+", '+'}, {"KP-", '-'}, {"KP.", '.'}, {"KP/", '/'},
};

std::string KeypadReport(int code) {
    return code == 13 ? "13" : "0 CHAR " + std::to_string(code) + " " + std::string(1, static_cast<char>(code));
}

TEST_F(KeyEchoTest, KeypadKeysArriveAsTheirKeysUnderTmux) {
    Start(KEY_ECHO);
    int count = 0;
    for (const SentKey& key : KEYPAD_KEYS) ExpectKey(++count, key.name, KeypadReport(key.code));
}

// screen inside the tmux pane: the program sees screen's terminal
// description, and screen passes the keypad's sequences on as tmux sent them.
TEST_F(KeyEchoTest, KeypadKeysArriveAsTheirKeysUnderScreen) {
    const std::string directory = ScratchDirectory();
    ASSERT_FALSE(directory.empty());
    std::FILE* rc = std::fopen((directory + "/screenrc").c_str(), "w");
    ASSERT_NE(rc, nullptr);
    std::fputs("startup_message off\nautodetach off\n", rc);
    std::fclose(rc);
    Start("env SCREENDIR=" + ShellQuote(directory + "/sockets") + " screen -q -c " +
          ShellQuote(directory + "/screenrc") + " -S qz-e2e " + ShellQuote(KEY_ECHO));
    ASSERT_NE(TmuxCapture(session, false).size(), 0u);
    int count = 0;
    for (const SentKey& key : KEYPAD_KEYS) ExpectKey(++count, key.name, KeypadReport(key.code));
}

// xterm with Num Lock left to the application: its keypad digits and signs
// send the SS3 sequences too, which its description partly calls the
// keypad's corners; the digits must arrive as digits.
class KeypadInXterm : public ::testing::Test {
protected:
    void TearDown() override { XStop(x); }
    XSession x;
};

TEST_F(KeypadInXterm, KeysArriveAsTheirKeys) {
    std::string error;
    ASSERT_TRUE(XStart(x, error)) << error;
    const std::string log = x.directory + "/keys";
    ASSERT_TRUE(XStartTerminal(
        x, {"xterm", "-xrm", "*numLock: false", "-geometry", "80x25", "-title", "qz-keys", "-e", KEY_ECHO, log},
        x.directory, "qz-keys", error))
        << error;
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"KP_Enter", "13"},
        {"KP_1", "0 CHAR 49 1"},
        {"KP_5", "0 CHAR 53 5"},
        {"KP_7", "0 CHAR 55 7"},
        {"KP_8", "0 CHAR 56 8"},
        {"KP_0", "0 CHAR 48 0"},
        {"KP_Add", "0 CHAR 43 +"},
        {"KP_Multiply", "0 CHAR 42 *"},
        {"KP_Subtract", "0 CHAR 45 -"},
        {"KP_Decimal", "0 CHAR 46 ."},
        {"KP_Divide", "0 CHAR 47 /"},
    };
    // The keypad's mode is set once the program has the terminal.
    std::string expected = "READY\n";
    const auto readyBy = std::chrono::steady_clock::now() + std::chrono::seconds(X_WAIT_SECONDS);
    while (RunCommand("cat " + ShellQuote(log) + " 2>/dev/null") != expected) {
        ASSERT_LT(std::chrono::steady_clock::now(), readyBy) << "key_echo never ready\n" << XLog(x);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int count = 0;
    for (const auto& [name, report] : keys) {
        XKeys(x, {name});
        expected += "LAST " + std::to_string(++count) + " KEY " + report + "\n";
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(X_WAIT_SECONDS);
        while (std::chrono::steady_clock::now() < deadline) {
            got = RunCommand("cat " + ShellQuote(log) + " 2>/dev/null");
            if (got.size() >= expected.size()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(got, expected) << "after " << name << "\n" << XLog(x);
    }
    XKeys(x, {"q"});
}

// The terminal is read raw: Ctrl-C and Ctrl-\ end nothing and Ctrl-J is no
// Enter.  All three are control codes that ReadKeyChar skips, so the Tab
// behind them is the first key the program reports.
TEST_F(KeyEchoTest, CtrlCCtrlBackslashAndCtrlJAreSkippedControlCodes) {
    Start(KEY_ECHO);
    TmuxSendKeys(session, "C-c " + ShellQuote("C-\\") + " C-j");
    ExpectKey(1, "Tab", "9");
    ExpectKey(2, "Enter", "13");
}

// The DECSCUSR shapes a byte stream holds, in order: "4" for CSI 4 SP q.
std::string CursorShapes(const std::string& bytes) {
    std::string shapes;
    for (std::size_t i = bytes.find("\x1b["); i != std::string::npos; i = bytes.find("\x1b[", i + 1)) {
        if (i + 4 < bytes.size() && bytes[i + 2] >= '0' && bytes[i + 2] <= '9' && bytes[i + 3] == ' ' &&
            bytes[i + 4] == 'q') {
            shapes.push_back(bytes[i + 2]);
        }
    }
    return shapes;
}

TEST_F(KeyEchoTest, CursorShapeIsWrittenWhenItChangesAndResetAtTheEnd) {
    // script passes the program a terminal of its own and records every byte
    // the program writes to it.
    const std::string log = ScratchDirectory() + "/output";
    Start(ShowExitStatusAfter("script -q -f -c " + ShellQuote(KEY_ECHO) + " " + ShellQuote(log)));
    ExpectKey(1, "Up", "72");
    ExpectKey(2, "IC", "82");
    ExpectKey(3, "Down", "80");
    ExpectKey(4, "IC", "82");
    ExpectKey(5, "Left", "75");
    TmuxSendKeys(session, "q");
    std::string screen;
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "EXIT STATUS 0", screen)) << screen;
    std::string bytes;
    if (FILE* file = std::fopen(log.c_str(), "rb")) {
        for (int ch = std::fgetc(file); ch != EOF; ch = std::fgetc(file)) bytes.push_back(static_cast<char>(ch));
        std::fclose(file);
    }
    // Underline at the start, block and underline again for the two Ins, the
    // terminal's own shape at the end; nothing for the keys in between.
    EXPECT_EQ(CursorShapes(bytes), "4240");
}

}  // namespace
