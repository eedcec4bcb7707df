// What the whole-task and fault tests share: qz running in a tmux pane in a
// scratch directory of its own, the waits they make against the screen, the
// files they write and read there, and the few outside things some of them
// need (a stand-in print spooler, an unprivileged user, a small tmpfs).
// Every wait polls against the driver's deadline; nothing sleeps.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/tmux_driver.h"

namespace qz_e2e {

inline const std::string QZ = QZ_PROGRAM;

// The menu as it waits for a letter.
inline const std::vector<ScreenText> MENU = {
    {1, 29, "NETWORK ANALYSIS PROGRAM"},
    {3, 35, "H)elp Display"},
    {9, 35, "X)it Program "},
    {13, 20, "Please Choose: "},
};

// A first-order low-pass of 1 kHz corner: at 1 kHz the level is -3.01 dB.
inline const std::vector<std::string> LOW_PASS = {"R1 1 2 1k", "C1 2 0 159.155n"};

inline std::string Joined(const std::vector<std::string>& lines, std::string_view end) {
    std::string text;
    for (const std::string& line : lines) text += line + std::string(end);
    return text;
}

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

class QzTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qz-e2e-task-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }

    void TearDown() override {
        TmuxStop(session);
        for (const std::string& mount : mounts) Shell("umount -l " + ShellQuote(mount) + " 2>/dev/null");
        Shell("chmod -R u+rwX " + ShellQuote(directory) + " 2>/dev/null; rm -rf " + ShellQuote(directory));
    }

    // The pane runs `command` (already quoted) through sh in the scratch
    // directory.
    void StartCommand(const std::string& command, int width = 80, int height = 25) {
        std::string error;
        ASSERT_TRUE(TmuxStart(session, command, directory, width, height, error)) << error;
    }

    // qz with `arguments` (already quoted), up to its menu.
    void Start(const std::string& arguments = "", int width = 80, int height = 25) {
        StartCommand(ShellQuote(QZ) + arguments, width, height);
        WaitForMenu();
    }

    void WaitFor(int row, int column, std::string_view text) {
        if (HasFatalFailure()) return;
        std::string screen;
        ASSERT_TRUE(TmuxWaitForText(session, row, column, text, screen))
            << "\"" << text << "\" at " << column << ", " << row << " in:\n"
            << screen;
    }

    void WaitForTexts(const std::vector<ScreenText>& texts, std::string_view what) {
        if (HasFatalFailure()) return;
        std::string screen;
        ASSERT_TRUE(TmuxWaitForTexts(session, texts, screen)) << what << ":\n" << screen;
    }

    void WaitForAnywhere(std::string_view text) {
        if (HasFatalFailure()) return;
        std::string screen;
        ASSERT_TRUE(TmuxWaitForTextAnywhere(session, text, screen)) << "\"" << text << "\" in:\n" << screen;
    }

    void WaitGone(std::string_view text) {
        if (HasFatalFailure()) return;
        std::string screen;
        ASSERT_TRUE(TmuxWaitForRows(session, text, 0, screen)) << "\"" << text << "\" still in:\n" << screen;
    }

    void WaitForCursor(const std::string& zeroBasedColumnAndRow) {
        if (HasFatalFailure()) return;
        std::string last;
        ASSERT_TRUE(TmuxWaitForFormat(session, "#{cursor_x} #{cursor_y}", zeroBasedColumnAndRow, last))
            << "the cursor at " << last << ", not " << zeroBasedColumnAndRow;
    }

    void WaitForMenu() { WaitForTexts(MENU, "the menu"); }

    // Waits until the screen has stopped changing: the same for a while
    // (a plot being drawn has no other sign of being done).
    void WaitForSteadyScreen() {
        if (HasFatalFailure()) return;
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(TMUX_WAIT_SECONDS);
        std::vector<std::string> last = TmuxCapture(session, false);
        auto since = Clock::now();
        while (Clock::now() - since < std::chrono::milliseconds(400)) {
            ASSERT_LT(Clock::now(), deadline) << "the screen never stopped changing";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::vector<std::string> now = TmuxCapture(session, false);
            if (now != last) {
                last = std::move(now);
                since = Clock::now();
            }
        }
    }

    // The message on row 25, centred as every message is.
    void WaitForMessage(std::string_view text) {
        const int column = 41 - static_cast<int>((text.size() + 1) / 2);
        WaitFor(25, column, text);
    }

    void Keys(const std::string& names) { TmuxSendKeys(session, names); }

    // Escape, and the wait until `text` has gone.  A key sent right behind an
    // Escape would come with it as one Alt key, as a terminal tells them
    // apart by the pause between them, so the next key waits for this.
    void EscapeUntilGone(std::string_view text) {
        Keys("Escape");
        WaitGone(text);
    }
    void Type(const std::string& text) { TmuxSendText(session, text); }
    void Choose(const std::string& letter) { Keys(letter + " Enter"); }

    // Types a circuit into the editor from the menu and leaves it again.
    void TypeCircuit(const std::vector<std::string>& lines) {
        Choose("e");
        WaitForCursor("0 0");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) Keys("Enter");
            Type(lines[i]);
        }
        WaitFor(static_cast<int>(lines.size()), 1, lines.back());
        Keys("Escape");
        WaitForMenu();
    }

    // The editor shows these lines from row 1, and rows beyond them blank.
    void ExpectEditorShows(const std::vector<std::string>& lines) {
        std::vector<ScreenText> texts;
        for (std::size_t i = 0; i < lines.size(); ++i) texts.push_back({static_cast<int>(i + 1), 1, lines[i]});
        texts.push_back({static_cast<int>(lines.size() + 1), 1, "          "});
        WaitForTexts(texts, "the editor");
    }

    // From the menu to the parameter screen of the circuit in memory.
    void OpenParameterScreen() {
        Choose("a");
        WaitFor(1, 35, "ANALYSE MODE");
        WaitForCursor("39 2");
    }

    // On the parameter screen: End to the last field, the number of points,
    // and its wait until the field shows it.
    void EnterPointCount(const std::string& points) {
        Keys("End");
        WaitForCursor("39 22");
        Type(points);
        Keys("Enter");
        WaitFor(23, 40, points);
    }

    // On the parameter screen, from ACCEPT: a listing to the destination
    // reached by `spaces` presses on its row (0 screen, 1 printer, 2 file),
    // with `points` points, and the run started.  The plot or list choice
    // stays from one analysis to the next, so it is read off the screen.
    void StartListing(int spaces, const std::string& points = "") {
        Keys("Down Down Down");
        WaitForCursor("39 8");
        if (TmuxCapture(session, false).at(8).find("Plot") != std::string::npos) Keys("Space");
        Keys("Enter");
        WaitFor(11, 4, "List to SCREEN/PRINTER/FILE  :");
        WaitForCursor("39 10");
        for (int i = 0; i < spaces; ++i) Keys("Space");
        Keys("Enter");
        if (!points.empty()) EnterPointCount(points);
        Keys("Home");
        WaitForCursor("39 2");
        Keys("Enter");
    }

    // Pane command: `commandLine`, then its exit status and a shell line
    // reader for TmuxWaitForRestored.
    static std::string ThenExitStatus(const std::string& commandLine) { return ShowExitStatusAfter(commandLine); }

    std::string Path(const std::string& name) const { return directory + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    // Names in the scratch directory other than those given.
    std::vector<std::string> OtherNames(const std::vector<std::string>& known) const {
        std::vector<std::string> others;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            const std::string name = entry.path().filename().string();
            bool listed = false;
            for (const std::string& k : known) listed = listed || k == name;
            if (!listed) others.push_back(name);
        }
        return others;
    }

    // A tmpfs of `kilobytes` mounted on a new directory `name` of the scratch
    // directory; false (and nothing mounted) where this process may not
    // mount.  Unmounted at the end of the test.
    bool MountSmallDisc(const std::string& name, int kilobytes) {
        std::filesystem::create_directory(Path(name));
        if (geteuid() != 0) return false;
        if (Shell("mount -t tmpfs -o size=" + std::to_string(kilobytes) + "k,mode=0777 qz-e2e " +
                  ShellQuote(Path(name)) + " 2>/dev/null") != 0) {
            return false;
        }
        mounts.push_back(Path(name));
        return true;
    }

    // Fills the disc under `name` with a file of its own until nothing is
    // left, then frees `keepKilobytes`.
    void FillDisc(const std::string& name, int keepKilobytes) {
        const std::string filler = Path(name) + "/filler";
        Shell("dd if=/dev/zero of=" + ShellQuote(filler) + " bs=4k 2>/dev/null");
        if (keepKilobytes > 0) {
            const auto size = std::filesystem::file_size(filler);
            std::filesystem::resize_file(filler, size - static_cast<std::uintmax_t>(keepKilobytes) * 1024);
        }
    }

    TmuxSession session;
    std::string directory;
    std::vector<std::string> mounts;
};

// The unprivileged user that runs qz where a test needs permissions to hold
// (root reads and writes every file).  When the tests run as root it is
// made once and kept: tests running side by side may use it at the same
// time.  Empty when no such user can be had.
inline std::string UnprivilegedUser() {
    if (geteuid() != 0) return std::string();  // the tests' own user is one already
    const std::string name = "qz-e2e";
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (Shell("id -u " + name + " >/dev/null 2>&1") == 0) return name;
        // Another test may hold the user database's lock a moment.
        Shell("useradd --system --no-create-home --shell /usr/sbin/nologin " + name + " >/dev/null 2>&1");
    }
    return Shell("id -u " + name + " >/dev/null 2>&1") == 0 ? name : std::string();
}

// `commandLine` run as `user` (empty: as this process's user), from a shell
// in the pane.
inline std::string AsUser(const std::string& user, const std::string& commandLine) {
    if (user.empty()) return commandLine;
    return "runuser -u " + user + " -- sh -c " + ShellQuote(commandLine);
}

}  // namespace qz_e2e
