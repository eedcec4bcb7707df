// What the terminal and its user may do to build/qz at each of its screens,
// in a real terminal (tmux): resize it (below 80 x 25 and back), send it a
// terminating signal, type Ctrl-C, Ctrl-\ and Ctrl-J, stop it with Ctrl-Z
// and bring it back with fg; and two loads: 10 000 keys pasted into the
// editor at once, and a 541-point sweep of a 32-node circuit with lines
// that Escape stops.  Each screen must come back as it was, lose nothing,
// and leave the terminal as it found it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/qz_e2e.h"

namespace {

using namespace qz_e2e;

enum class Screen { Menu, Editor, LoadDialog, Parameters, ListingPause, Plot, Help };

struct ScreenCase {
    const char* name;
    Screen screen;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }

const std::vector<ScreenCase> SCREENS = {
    {"Menu", Screen::Menu},
    {"Editor", Screen::Editor},
    {"LoadDialog", Screen::LoadDialog},
    {"ParameterScreen", Screen::Parameters},
    {"ListingPause", Screen::ListingPause},
    {"Plot", Screen::Plot},
    {"Help", Screen::Help},
};

std::string CaseName(const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; }

constexpr std::string_view ENLARGE = "qz needs a terminal of at least 80 x 25";  // wraps below 67 columns
constexpr std::string_view PAGE_PAUSE = "Press RETURN to Continue Listing, or ESCAPE to End";

// Characters, not bytes, of a captured row.
int Columns(const std::string& row) {
    int columns = 0;
    for (const char c : row) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return columns;
}

class AtScreenTest : public QzTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        QzTest::SetUp();
        Write("LOWPASS.CKT", Joined(LOW_PASS, "\r\n"));
    }

    // The pane's command line that runs qz on the low-pass.
    static std::string QzCommand() { return ShellQuote(QZ) + " --display text LOWPASS"; }

    // From the menu, just started, to the screen.
    void Reach(Screen screen) {
        WaitForMenu();
        WaitFor(11, 29, "FILE: LOWPASS.CKT");
        switch (screen) {
            case Screen::Menu: break;
            case Screen::Editor:
                Choose("e");
                ExpectEditorShows(LOW_PASS);
                WaitForCursor("0 0");
                break;
            case Screen::LoadDialog:
                Choose("l");
                WaitFor(13, 1, "    LOWPASS.CKT");
                WaitForCursor("33 8");
                break;
            case Screen::Parameters: OpenParameterScreen(); break;
            case Screen::ListingPause:
                OpenParameterScreen();
                StartListing(0);
                WaitForMessage(PAGE_PAUSE);
                WaitFor(23, 1, "          100.0 Hz");  // the 21st row
                break;
            case Screen::Plot:
                OpenParameterScreen();
                Keys("Enter");
                WaitForAnywhere("1.000GHz");
                WaitForAnywhere("\u2514");  // the frame's bottom left corner
                WaitForSteadyScreen();      // the whole sweep drawn
                break;
            case Screen::Help:
                Choose("h");
                WaitFor(1, 30, "PASSIVE CIRCUIT GUIDE");
                break;
        }
    }

    // Waits until the screen reads `rows` exactly, from column 1 to 80.
    void WaitForScreen(const std::vector<std::string>& rows, std::string_view what) {
        std::vector<std::string> padded;
        padded.reserve(rows.size());
        std::vector<ScreenText> texts;
        for (std::size_t i = 0; i < rows.size() && i < 25; ++i) {
            padded.push_back(rows[i] + std::string(static_cast<std::size_t>(std::max(0, 80 - Columns(rows[i]))), ' '));
            texts.push_back({static_cast<int>(i + 1), 1, padded.back()});
        }
        WaitForTexts(texts, what);
    }

    // The screen still answers its keys: a step there and back, which must
    // end on the very screen it started from, or a step on that shows
    // exactly one step was made.
    void Probe(Screen screen, const std::vector<std::string>& before, const std::string& cursor) {
        switch (screen) {
            case Screen::Menu:
                Keys("v Enter");
                WaitForMessage("QZR Version 2.00");
                EscapeUntilGone("QZR Version 2.00");
                WaitFor(13, 20, "Please Choose:      ");
                return;
            case Screen::Editor:
            case Screen::LoadDialog: {
                Type("x");
                const bool editor = screen == Screen::Editor;
                WaitFor(editor ? 1 : 9, editor ? 1 : 34, editor ? "xR1 1 2 1k" : "x");
                Keys("BSpace");
                break;
            }
            case Screen::Parameters: {
                // From a value row to the next, two screen rows down, and back.
                const int row = std::atoi(cursor.substr(cursor.find(' ') + 1).c_str());
                Keys("Down");
                WaitForCursor("39 " + std::to_string(row + 2));
                Keys("Up");
                break;
            }
            case Screen::ListingPause:
                // One page on: the 42nd row (12.59 kHz) shows, the 43rd not.
                Keys("Enter");
                WaitForAnywhere("          12.59kHz");
                WaitForMessage(PAGE_PAUSE);
                for (const std::string& row : TmuxCapture(session, false)) {
                    EXPECT_EQ(row.find("15.85kHz"), std::string::npos) << "a second page: " << row;
                }
                Keys("Escape");
                WaitForMenu();
                return;
            case Screen::Plot:
                Keys("Escape");
                WaitForMenu();
                WaitFor(13, 20, "Please Choose:      ");
                return;
            case Screen::Help:
                Keys("NPage");
                WaitFor(1, 31, "ACTIVE CIRCUIT GUIDE");
                Keys("PPage");
                break;
        }
        WaitForScreen(before, "the screen as it was");
        WaitForCursor(cursor);
    }

    template <typename Test>
    void WaitUntilScreen(const std::string& what, Test test) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TMUX_WAIT_SECONDS);
        std::vector<std::string> rows = TmuxCapture(session, false);
        while (!test(rows)) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::string shown;
                for (const std::string& row : rows) shown += row + "\n";
                FAIL() << what << ":\n" << shown;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            rows = TmuxCapture(session, false);
        }
    }

    std::string Cursor() { return TmuxFormat(session, "#{cursor_x} #{cursor_y}"); }

    // Waits for a file of the scratch directory to hold a line.
    std::string WaitForFileLine(const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TMUX_WAIT_SECONDS);
        for (;;) {
            const std::string text = Read(name);
            if (!text.empty() && text.back() == '\n') return text;
            if (std::chrono::steady_clock::now() > deadline) return std::string();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

// ---- Resizing ------------------------------------------------------------------

// Below 80 x 25 a screen asks for more room, the plot too (smaller, its
// labels and the readout's frequency would not fit); at 80 x 25 again, and
// in a larger terminal, the screen stands as it was, and it still takes its
// keys.
TEST_P(AtScreenTest, ResizedBelowTheScreenAndBackComesBackWhole) {
    const Screen screen = GetParam().screen;
    StartCommand(QzCommand());
    Reach(screen);
    if (HasFatalFailure()) return;
    const std::vector<std::string> before = TmuxCapture(session, false);
    const std::string cursor = Cursor();
    for (const auto& [width, height] : {std::pair{60, 20}, std::pair{80, 24}, std::pair{79, 25}}) {
        TmuxResize(session, width, height);
        WaitForAnywhere(ENLARGE);
        TmuxResize(session, 80, 25);
        WaitForScreen(before, "back at 80 x 25");
        WaitForCursor(cursor);
    }
    if (screen != Screen::Plot) {
        TmuxResize(session, 120, 40);
        WaitForScreen(before, "at 120 x 40, the screen at the top left");
        TmuxResize(session, 80, 25);
        WaitForScreen(before, "back at 80 x 25");
    }
    Probe(screen, before, cursor);
}

// ---- Control keys ----------------------------------------------------------------

// Ctrl-C and Ctrl-\ end nothing and Ctrl-J is no Return: after the three,
// the screen answers the next key as if they had never been typed.
TEST_P(AtScreenTest, CtrlCCtrlBackslashAndCtrlJChangeNothing) {
    const Screen screen = GetParam().screen;
    StartCommand(QzCommand());
    Reach(screen);
    if (HasFatalFailure()) return;
    // On ACCEPT any key without a code of its own moves on to the input node
    // (these three included, as every character key), so the parameter
    // screen is tried on a value row, where they are skipped.
    if (screen == Screen::Parameters) {
        Keys("Down");
        WaitForCursor("39 4");
    }
    const std::vector<std::string> before = TmuxCapture(session, false);
    const std::string cursor = Cursor();
    Keys("C-c " + ShellQuote("C-\\") + " C-j");
    Probe(screen, before, cursor);
}

// ---- Ctrl-Z and fg -----------------------------------------------------------------

// Under a shell with job control: Ctrl-Z gives the terminal back to the
// shell, and fg brings the screen back as it was, still taking its keys.
TEST_P(AtScreenTest, CtrlZSuspendsAndFgRedrawsTheScreen) {
    const Screen screen = GetParam().screen;
    StartCommand("env PS1=SHELL-READY bash --norc --noprofile -i");
    WaitForAnywhere("SHELL-READY");
    Type(QzCommand());
    Keys("Enter");
    Reach(screen);
    if (HasFatalFailure()) return;
    const std::vector<std::string> before = TmuxCapture(session, false);
    const std::string cursor = Cursor();
    Keys("C-z");
    std::string modes;
    ASSERT_TRUE(TmuxWaitForFormat(session, "#{alternate_on}", "0", modes)) << "still in qz's screen";
    WaitForAnywhere("Stopped");
    Type("fg");
    Keys("Enter");
    WaitForScreen(before, "the screen after fg");
    WaitForCursor(cursor);
    Probe(screen, before, cursor);
}

// ---- Signals -----------------------------------------------------------------------

struct NamedSignal {
    const char* name;
    int number;
};

const std::vector<NamedSignal> TERMINATING_SIGNALS = {
    {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT},     {"ILL", SIGILL},     {"TRAP", SIGTRAP},
    {"ABRT", SIGABRT}, {"BUS", SIGBUS},   {"FPE", SIGFPE},       {"USR1", SIGUSR1},   {"SEGV", SIGSEGV},
    {"USR2", SIGUSR2}, {"PIPE", SIGPIPE}, {"ALRM", SIGALRM},     {"TERM", SIGTERM},   {"STKFLT", SIGSTKFLT},
    {"XCPU", SIGXCPU}, {"XFSZ", SIGXFSZ}, {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},   {"IO", SIGIO},
    {"PWR", SIGPWR},   {"SYS", SIGSYS},   {"RTMIN", SIGRTMIN},   {"RTMAX", SIGRTMAX},
};

// Every terminating signal that can be caught, sent from outside while the
// screen is up: qz ends by that signal (128 + its number), the terminal's
// modes (stty -a) are those from before, the shell's screen is back with
// the cursor shown and the keypad in its normal mode, and a typed line is
// echoed.  One pane runs qz once for each signal, so that the whole table
// costs one tmux server.
// The menu's own test sends every signal there.
class SignalAtScreenTest : public AtScreenTest {};

TEST_P(SignalAtScreenTest, EveryTerminatingSignalLeavesTheTerminalAsItWas) {
    const Screen screen = GetParam().screen;
    const std::string loop = "ulimit -c 0; stty -a > before; i=0; while :; do i=$((i+1)); sh -c " +
                             ShellQuote("echo $$ > pid; exec " + QzCommand()) +
                             "; echo \"EXIT STATUS $i $?\"; stty -a > after; read line; done";
    StartCommand("sh -c " + ShellQuote(loop));
    int run = 0;
    for (const NamedSignal& signal : TERMINATING_SIGNALS) {
        ++run;
        SCOPED_TRACE(std::string("SIG") + signal.name);
        const int pid = std::atoi(WaitForFileLine("pid").c_str());
        ASSERT_GT(pid, 1);
        Reach(screen);
        if (HasFatalFailure()) return;
        std::filesystem::remove(Path("after"));
        ASSERT_EQ(kill(pid, signal.number), 0);
        WaitForAnywhere("EXIT STATUS " + std::to_string(run) + " " + std::to_string(128 + signal.number));
        std::string modes;
        ASSERT_TRUE(TmuxWaitForFormat(session, "#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}",
                                      "0 1 0 0", modes))
            << "alternate screen, cursor and keypad: " << modes;
        const std::string after = WaitForFileLine("after");
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after, Read("before"));
        std::filesystem::remove(Path("pid"));
        const std::string typed = "typed-after-" + std::to_string(run);
        Type(typed);
        WaitForAnywhere(typed);  // the terminal echoes again
        Keys("Enter");
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachScreen, AtScreenTest, ::testing::ValuesIn(SCREENS), CaseName);
INSTANTIATE_TEST_SUITE_P(AtEachScreen, SignalAtScreenTest,
                         ::testing::ValuesIn(std::vector<ScreenCase>(SCREENS.begin() + 1, SCREENS.end())), CaseName);

// ---- Load ----------------------------------------------------------------------------

class LoadTest : public QzTest {};

// 100 lines, each typed as 10 wrong characters, 10 Backspaces, its 79
// characters and Return: 10 000 keys in one paste.  A key lost, doubled or
// out of order shows in the saved file (a Backspace too many joins two
// lines).  Return on line 100 does nothing.
TEST_F(LoadTest, TenThousandPastedKeysArriveInOrderAndInFull) {
    Start();
    Choose("e");
    WaitForCursor("0 0");
    std::string pasted;
    std::string saved;
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
        std::string line;
        for (int j = 0; j < 79; ++j) line.push_back(static_cast<char>(33 + (i * 7 + j * 13) % 94));
        lines.push_back(line);
        pasted += std::string(10, 'q') + std::string(10, '\x7f') + line + "\r";
        saved += line + "\r\n";
    }
    ASSERT_EQ(pasted.size(), 10000u);
    TmuxRun(session, "set-buffer -b qz " + ShellQuote(pasted));
    TmuxRun(session, "paste-buffer -r -b qz -t qz");
    WaitFor(25, 1, lines[99]);
    WaitFor(1, 1, lines[75]);
    Keys("Escape");
    WaitForMenu();
    Choose("s");
    WaitFor(9, 9, "Please Enter File Name : ");
    Type("PASTED");
    Keys("Enter");
    WaitFor(11, 29, "FILE: PASTED.CKT");
    EXPECT_EQ(Read("PASTED.CKT"), saved);
}

// A 32-node ladder with 11 lines, resistors and capacitors (85 lines).
std::string LadderWithLines() {
    std::string text;
    for (int k = 1; k <= 20; ++k) {
        text += "R" + std::to_string(k) + " " + std::to_string(k) + " " + std::to_string(k + 1) + " 100\r\n";
    }
    for (int k = 21; k <= 31; ++k) {
        const std::string name = "T" + std::to_string(k - 20);
        text += name + " " + std::to_string(k) + " 0 0." + std::to_string(k) + "\r\n";
        text += name + " " + std::to_string(k + 1) + " 0 50\r\n";
    }
    for (int k = 1; k <= 32; ++k) text += "C" + std::to_string(k) + " " + std::to_string(k) + " 0 10p\r\n";
    return text + "RL 32 0 50\r\n";
}

// The longest sweep of the largest circuit, plotted: Escape typed as soon as
// it starts brings the menu back, and the next analysis starts afresh.
TEST_F(LoadTest, LongSweepOfALargeCircuitStopsOnEscape) {
    Write("LADDER.CKT", LadderWithLines());
    Start(" --display text LADDER");
    OpenParameterScreen();
    WaitFor(5, 4, "INPUT  Node (1-32)  :");
    EnterPointCount("541");
    Keys("Home");
    WaitForCursor("39 2");
    Keys("Enter");
    WaitForAnywhere("NETWORK RESPONSE");
    Keys("Escape");
    WaitForMenu();
    WaitFor(11, 29, "FILE: LADDER.CKT");
    // Listed to the screen, it pauses at its first page, and Escape there
    // ends it.
    OpenParameterScreen();
    WaitFor(23, 40, "541");
    StartListing(0);
    WaitForMessage(PAGE_PAUSE);
    Keys("Escape");
    WaitForMenu();
}

}  // namespace
