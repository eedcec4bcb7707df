// The terminal going away under build/qz, in the set-ups people have: the
// window closed (tmux's session killed, or a real xterm killed) with qz
// started from an interactive bash, as a child of sh -c and as the session
// leader; a terminal that reads nothing while qz is told to end; a signal
// in the middle of a save; and a rescue that cannot go beside its file.
// However the end comes, an edit is never lost: it is in the rescue file,
// whole, and standard error says where.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/qz_e2e.h"
#include "e2e/x_driver.h"

namespace {

using namespace qz_e2e;

const std::string CIRCUIT = Joined(LOW_PASS, "\r\n");
// What the edit below makes of it: "Z9" at the end of the second line.
const std::string EDITED = "R1 1 2 1k\r\nC1 2 0 159.155nZ9\r\n";
const std::string RESCUED_HERE = "qz: the circuit's unsaved changes are in K.CKT.save\n";

// Whether the process has ended: gone, or a zombie its parent has not reaped.
bool Ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return text.empty() || (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

// The session a process belongs to, from /proc; 0 when it cannot be read.
int SessionOf(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string state;
    int parent = 0, group = 0, session = 0;
    fields >> state >> parent >> group >> session;
    return session;
}

class EndingTest : public QzTest {
protected:
    // Polls until `test` holds; false at the deadline.
    template <typename Test>
    bool WaitUntil(Test test) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TMUX_WAIT_SECONDS);
        while (!test()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    int WaitForPid() {
        int pid = 0;
        EXPECT_TRUE(WaitUntil([&] {
            const std::string text = Read("pid");
            pid = !text.empty() && text.back() == '\n' ? std::atoi(text.c_str()) : 0;
            return pid > 1;
        })) << "qz never wrote its pid";
        return pid;
    }

    // In the editor: "Z9" typed at the end of the second line, and the menu
    // back.
    void EditAndLeave() {
        WaitForMenu();
        Choose("e");
        WaitForCursor("0 0");
        Keys("Down End");
        Type("Z9");
        WaitFor(2, 1, "C1 2 0 159.155nZ9");
        EscapeUntilGone("C1 2 0 159.155nZ9");
        WaitForMenu();
    }

    // qz has ended, and left exactly this rescue (none when empty) and this
    // on standard error; the circuit's own file is as it was.
    void ExpectRescued(int pid, const std::string& rescued, const std::string& told) {
        ASSERT_TRUE(WaitUntil([&] { return Ended(pid); })) << "qz " << pid << " did not end";
        if (rescued.empty()) {
            EXPECT_FALSE(Exists("K.CKT.save"));
        } else {
            EXPECT_EQ(Read("K.CKT.save"), rescued);
        }
        EXPECT_EQ(Read("err"), told);
        EXPECT_EQ(Read("K.CKT"), CIRCUIT);
    }

    void Reset(const std::string& circuit) {
        TmuxStop(session);
        Shell("rm -rf " + ShellQuote(directory) + "/* " + ShellQuote(directory) + "/.[!.]*");
        Write("K.CKT", circuit);
    }
};

// How qz is started in the window that is closed.
enum class Start { InteractiveBash, ChildOfShC, SessionLeader };

struct StartCase {
    const char* name;
    Start start;
};

void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }

class ClosingTheWindowTest : public EndingTest, public ::testing::WithParamInterface<StartCase> {
protected:
    // The pane's command, and for bash the line typed into it: qz writes
    // its pid, then reads K.CKT, its standard error going to a file.
    void StartQz() {
        const std::string qz = "echo $$ > pid; exec " + ShellQuote(QZ) + " K.CKT 2> err";
        switch (GetParam().start) {
            case Start::InteractiveBash:
                StartCommand("env PS1='ready$ ' bash --norc -i");
                WaitForAnywhere("ready$");
                Type("sh -c " + ShellQuote(qz));
                Keys("Enter");
                break;
            case Start::ChildOfShC:
                StartCommand("sh -c " + ShellQuote("sh -c " + ShellQuote(qz) + "; echo done"));
                break;
            case Start::SessionLeader: StartCommand(qz); break;
        }
    }
};

// The race this is about (the hang-up seen on the terminal, and SIGHUP) goes
// either way from one run to the next, so each set-up is tried a few times.
TEST_P(ClosingTheWindowTest, AnEditIsRescuedWholeAndStandardErrorSaysWhere) {
    for (int run = 1; run <= 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Reset(CIRCUIT);
        StartQz();
        const int pid = WaitForPid();
        ASSERT_GT(pid, 1);
        ASSERT_EQ(SessionOf(pid) == pid, GetParam().start == Start::SessionLeader) << "qz leads its session or not";
        EditAndLeave();
        if (HasFatalFailure()) return;
        TmuxRun(session, "kill-session -t qz");
        ExpectRescued(pid, EDITED, RESCUED_HERE);
        if (HasFailure()) return;
    }
}

// A file that ends with an empty line: the editor drops that line when the
// cursor has been in it, but the text is the file's all the same, so
// nothing is rescued and nothing said.
TEST_P(ClosingTheWindowTest, ATextWithoutAChangeIsNotRescued) {
    Reset(CIRCUIT + "\r\n");
    StartQz();
    const int pid = WaitForPid();
    ASSERT_GT(pid, 1);
    WaitForMenu();
    Choose("e");
    WaitForCursor("0 0");
    EscapeUntilGone("159.155n");
    WaitForMenu();
    TmuxRun(session, "kill-session -t qz");
    ASSERT_TRUE(WaitUntil([&] { return Ended(pid); })) << "qz " << pid << " did not end";
    EXPECT_FALSE(Exists("K.CKT.save"));
    EXPECT_EQ(Read("err"), "");
}

INSTANTIATE_TEST_SUITE_P(StartedFrom, ClosingTheWindowTest,
                         ::testing::Values(StartCase{"InteractiveBash", Start::InteractiveBash},
                                           StartCase{"ChildOfShC", Start::ChildOfShC},
                                           StartCase{"SessionLeader", Start::SessionLeader}),
                         [](const ::testing::TestParamInfo<StartCase>& param) { return param.param.name; });

// A terminal whose output is stopped (as one whose program stopped, or
// whose buffer is full): qz is blocked writing to it when SIGTERM comes.
// The edit is rescued at once, nothing waits for the terminal, and qz ends;
// once the terminal reads again its modes are back.
TEST_F(EndingTest, SigtermWhileTheTerminalDoesNotReadRescuesAtOnce) {
    Reset(CIRCUIT);
    StartCommand(ThenExitStatus("sh -c " + ShellQuote("echo $$ > pid; exec " + ShellQuote(QZ) + " K.CKT 2> err")));
    const int pid = WaitForPid();
    ASSERT_GT(pid, 1);
    EditAndLeave();
    const std::string tty = TmuxFormat(session, "#{pane_tty}");
    const int fd = open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << tty;
    ASSERT_EQ(tcflow(fd, TCOOFF), 0);
    Keys("h");  // qz echoes the letter, and its write waits for the terminal
    ASSERT_TRUE(WaitUntil([&] {
        std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
        std::string where;
        wchan >> where;
        return where.find("wait_woken") != std::string::npos || where.find("n_tty_write") != std::string::npos;
    })) << "qz never waited for the terminal";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(WaitUntil([&] { return Ended(pid); })) << "qz waits for the terminal still";
    EXPECT_EQ(Read("K.CKT.save"), EDITED);
    EXPECT_EQ(tcflow(fd, TCOON), 0);
    close(fd);
    WaitForAnywhere("EXIT STATUS 143");
}

// A save whose data takes long to reach the disc (its fsync is held by a
// stand-in for a slow disc) is ended by a signal: the edit is in the rescue
// file, the file saved over is as it was, and the save's hidden temporary
// file is gone.
TEST_F(EndingTest, SignalDuringASaveRescuesAndLeavesNoTemporaryFile) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        Reset(CIRCUIT);
        const std::string slow = "LD_PRELOAD=" + ShellQuote(QZ_SLOW_FSYNC) +
                                 " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ";
        StartCommand(ThenExitStatus("sh -c " +
                                    ShellQuote("echo $$ > pid; " + slow + "exec " + ShellQuote(QZ) + " K.CKT 2> err")));
        const int pid = WaitForPid();
        ASSERT_GT(pid, 1);
        EditAndLeave();
        Choose("s");
        WaitFor(9, 9, "Please Enter File Name : K.CKT");
        Keys("Enter");
        WaitForAnywhere("Replace Y/N :");
        Keys("y");
        ASSERT_TRUE(WaitUntil([&] { return Exists("fsync-waiting"); })) << "the save never reached its fsync";
        ASSERT_EQ(kill(pid, signal), 0);
        WaitForAnywhere("EXIT STATUS " + std::to_string(128 + signal));
        EXPECT_EQ(OtherNames({"K.CKT", "K.CKT.save", "pid", "err", "fsync-waiting"}), std::vector<std::string>{});
        ExpectRescued(pid, EDITED, RESCUED_HERE);
    }
}

// Where the directory refuses the rescue, it goes home; where home refuses
// it too, to the temporary directory, readable by its owner only.  qz runs
// as an unprivileged user here, for whom the directory is read-only.
TEST_F(EndingTest, RescueThatCannotGoBesideGoesHomeThenToTheTemporaryDirectory) {
    const std::string user = UnprivilegedUser();
    if (geteuid() == 0 && user.empty()) GTEST_SKIP() << "no unprivileged user to run qz as";
    for (const bool homeWritable : {true, false}) {
        SCOPED_TRACE(homeWritable ? "home writable" : "home read-only");
        Reset(CIRCUIT);
        for (const char* sub : {"home", "tmp", "run"}) std::filesystem::create_directory(Path(sub));
        std::filesystem::copy_file(QZ, Path("qz-bin"));
        if (!user.empty()) {
            ASSERT_EQ(Shell("chown " + user + " " + ShellQuote(Path("tmp")) + " " + ShellQuote(Path("run"))), 0);
            if (homeWritable) {
                ASSERT_EQ(Shell("chown " + user + " " + ShellQuote(Path("home"))), 0);
            }
        }
        ASSERT_EQ(chmod(directory.c_str(), 0755), 0);
        if (!homeWritable) {
            ASSERT_EQ(chmod(Path("home").c_str(), 0555), 0);
        }
        if (user.empty()) {
            ASSERT_EQ(chmod(directory.c_str(), 0555), 0);
        }
        const std::string qz = "echo $$ > run/pid; exec env HOME=" + ShellQuote(Path("home")) +
                               " TMPDIR=" + ShellQuote(Path("tmp")) + " ./qz-bin K.CKT 2> run/err";
        StartCommand(AsUser(user, qz));
        int pid = 0;
        ASSERT_TRUE(WaitUntil([&] {
            const std::string text = Read("run/pid");
            pid = !text.empty() && text.back() == '\n' ? std::atoi(text.c_str()) : 0;
            return pid > 1;
        }));
        EditAndLeave();
        if (HasFatalFailure()) return;
        TmuxRun(session, "kill-session -t qz");
        ASSERT_TRUE(WaitUntil([&] { return Ended(pid); })) << "qz " << pid << " did not end";
        chmod(directory.c_str(), 0755);
        const std::string rescue = homeWritable ? Path("home/QZ.CKT.save") : Path("tmp/QZ.CKT.save");
        EXPECT_FALSE(Exists("K.CKT.save"));
        EXPECT_EQ(Read(rescue.substr(directory.size() + 1)), EDITED);
        EXPECT_EQ(Read("run/err"), "qz: the circuit's unsaved changes are in " + rescue + "\n");
        struct stat info {};
        ASSERT_EQ(stat(rescue.c_str(), &info), 0);
        if (!homeWritable) {
            EXPECT_EQ(info.st_mode & 0777, 0600u) << "readable by its owner only";
        }
        chmod(Path("home").c_str(), 0755);
    }
}

// A real xterm, killed with qz in it.  The screen is read off screenshots:
// the menu's yellow title is there, or (in the editor) it is not.
class XtermClosedTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qz-e2e-x-end-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        XStop(x);
        Shell("rm -rf " + ShellQuote(directory));
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(directory + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    XSession x;
    std::string directory;
};

long YellowPixels(const ColourCounts& counts) {
    long n = 0;
    for (const auto& [colour, count] : counts) {
        const uint32_t r = colour >> 16, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
        if (r > 150 && g > 150 && b < 100) n += count;
    }
    return n;
}

// qz as a child of the shell the xterm runs, as when it is typed there.
TEST_F(XtermClosedTest, AnEditIsRescuedWhenTheXtermIsKilled) {
    std::string error;
    ASSERT_TRUE(XStart(x, error)) << error;
    const std::string qz = "echo $$ > pid; exec " + ShellQuote(QZ) + " K.CKT 2> err";
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Shell("rm -f " + ShellQuote(directory) + "/*");
        std::ofstream(directory + "/K.CKT", std::ios::binary) << CIRCUIT;
        const std::string title = "qz-end-" + std::to_string(run);
        ASSERT_TRUE(XStartTerminal(x,
                                   {"xterm", "-geometry", "80x25", "-title", title, "-e", "sh", "-c",
                                    "sh -c " + ShellQuote(qz) + "; echo done"},
                                   directory, title, error))
            << error;
        ColourCounts counts;
        const auto menu = [](const ColourCounts& c) { return YellowPixels(c) > 200; };
        const auto editor = [](const ColourCounts& c) { return YellowPixels(c) == 0; };
        ASSERT_TRUE(XWaitForScreenshot(x, "menu.png", menu, counts)) << DescribeCounts(counts) << XLog(x);
        XKeys(x, {"e", "Return"});
        ASSERT_TRUE(XWaitForScreenshot(x, "editor.png", editor, counts)) << DescribeCounts(counts) << XLog(x);
        XKeys(x, {"Down", "End", "Z", "9", "Escape"});
        ASSERT_TRUE(XWaitForScreenshot(x, "back.png", menu, counts)) << DescribeCounts(counts) << XLog(x);
        const int pid = std::atoi(Read("pid").c_str());
        ASSERT_GT(pid, 1);
        ASSERT_EQ(kill(x.terminal, SIGKILL), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(X_WAIT_SECONDS);
        while (!Ended(pid) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(Ended(pid)) << "qz " << pid << " did not end";
        EXPECT_EQ(Read("K.CKT.save"), EDITED);
        EXPECT_EQ(Read("err"), RESCUED_HERE);
        waitpid(x.terminal, nullptr, 0);
        x.terminal = -1;
    }
}

}  // namespace
