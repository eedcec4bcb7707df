// A list file on a full disc or one the user may not write, and printers
// that fail, never read or never finish, met by build/qz in a real terminal
// (tmux): each gives its message on row 25 until Escape, the program goes
// on, and no spooler outlives its wait or the program.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "e2e/fault_test.h"
#include "e2e/qz_e2e.h"

namespace {

using namespace qz_e2e;

class ListFileFaultTest : public FaultTest {
protected:
    // The low-pass loaded, and a listing of `points` points to the file
    // `name` started.
    void ListToFile(const std::string& name, const std::string& points) {
        Write("LOWPASS.CKT", LOW_PASS_FILE);
        Start(" LOWPASS");
        OpenParameterScreen();
        StartListing(2, points);
        WaitFor(1, 32, "LIST TO DISC FILE");
        WaitFor(9, 9, "Please Enter File Name : LOWPASS.TXT");
        Keys("-N 11 BSpace");
        WaitForCursor("33 8");
        Type(name);
        Keys("Enter");
    }
};

// The disc fills up part way through a long listing: the failure is told
// when the listing ends, Escape returns to the menu, and what was written
// stays in the file.
TEST_F(ListFileFaultTest, FullDiscDuringTheListing) {
    if (!MountSmallDisc("FULL", 64)) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    FillDisc("FULL", 8);
    ListToFile("FULL/OUT", "541");
    WaitForMessage("Error Closing File:  Disk write error (Disk Full). Press ESCAPE");
    Keys("Enter");  // only Escape ends the message
    WaitForMessage("Error Closing File:  Disk write error (Disk Full). Press ESCAPE");
    Keys("Escape");
    WaitForMenu();
    WaitFor(11, 29, "FILE: LOWPASS.CKT");
    const std::string written = Read("FULL/OUT.TXT");
    EXPECT_GT(written.size(), 4000u);
    EXPECT_NE(written.find("FILE: FULL/OUT.TXT\r\n"), std::string::npos);
}

// A short listing fits the file's buffer, so the full disc shows only when
// the file is closed.
TEST_F(ListFileFaultTest, FullDiscAtTheClose) {
    if (!MountSmallDisc("FULL", 64)) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    FillDisc("FULL", 0);
    ListToFile("FULL/OUT", "3");
    WaitForMessage("Error Closing File:  Disk write error (Disk Full). Press ESCAPE");
    Keys("Escape");
    WaitForMenu();
    WaitFor(11, 29, "FILE: LOWPASS.CKT");
}

// A read-only list file answered with Y, as a user who may not write it: the
// file stays as it was, the name can be typed again, and the listing then
// goes to the new name.
TEST_F(ListFileFaultTest, ReadOnlyListFileAnsweredWithYIsRefused) {
    Write("LOWPASS.CKT", LOW_PASS_FILE);
    Write("LOWPASS.TXT", "kept\r\n");
    StartAsUser(" LOWPASS");
    if (IsSkipped()) return;
    Shell("chmod 444 " + ShellQuote(Path("LOWPASS.TXT")));
    WaitForMenu();
    OpenParameterScreen();
    StartListing(2);
    WaitFor(9, 9, "Please Enter File Name : LOWPASS.TXT");
    Keys("Enter");
    WaitForAnywhere("Replace Y/N :");
    Keys("y");
    WaitForMessage("Error Opening File:  I/O Error 5 ");
    Keys("-N 11 BSpace");  // the first clears the message, all reach the name
    WaitGone("Error Opening File");
    WaitForCursor("33 8");
    Type("OTHER");
    Keys("Enter");
    WaitForMenu();
    EXPECT_EQ(Read("LOWPASS.TXT"), "kept\r\n");
    EXPECT_NE(Read("OTHER.TXT").find("FILE: OTHER.TXT"), std::string::npos);
}

// ---- The printer -------------------------------------------------------------

// A stand-in spooler, `lp` first on the pane's PATH, that writes its process
// id to a file of the scratch directory before doing what `body` says.
constexpr int SHORT_PRINTER_WAIT_MS = 500;

class PrinterFaultTest : public FaultTest {
protected:
    // `waitMs`, when given, shortens the bounds of the waits for the spooler.
    void StartWithPrinter(const std::string& body, int waitMs = 0) {
        std::filesystem::create_directory(Path("bin"));
        std::ofstream(Path("bin/lp")) << "#!/bin/sh\necho $$ > " << ShellQuote(Path("lp.pid")) << "\n" << body;
        std::filesystem::permissions(Path("bin/lp"), std::filesystem::perms::owner_all);
        Write("LOWPASS.CKT", LOW_PASS_FILE);
        const std::string waits = waitMs > 0 ? "QZ_PRINTER_WAIT_MS=" + std::to_string(waitMs) + " " : "";
        const std::string command =
            "env " + waits + "PATH=" + ShellQuote(Path("bin")) + ":\"$PATH\" " + ShellQuote(QZ) + " LOWPASS";
        StartCommand("sh -c " + ShellQuote("echo $$ > qz.pid; exec " + command));
        WaitForMenu();
        OpenParameterScreen();
        StartListing(1, "541");
    }

    // The message until Escape, then the menu, and the spooler gone.
    void ExpectPrinterError(std::string_view message) {
        WaitForMessage(message);
        Keys("Enter");
        WaitForMessage(message);
        Keys("Escape");
        WaitForMenu();
        const int pid = std::atoi(Read("lp.pid").c_str());
        ASSERT_GT(pid, 1);
        EXPECT_NE(kill(pid, 0), 0) << "the spooler " << pid << " is still there";
    }
};

TEST_F(PrinterFaultTest, PrinterFailingMidwayIsReported) {
    StartWithPrinter("head -c 100 > /dev/null\nexit 1\n");
    ExpectPrinterError("Printer Error: Device write fault. Press ESCAPE");
}

// The listing fits the pipe, so the spooler that never reads is met when the
// program waits for it to finish: it waits a bounded time (here shortened),
// then ends it.
TEST_F(PrinterFaultTest, PrinterThatNeverReadsIsGivenUp) {
    StartWithPrinter("exec sleep 3600\n", SHORT_PRINTER_WAIT_MS);
    WaitFor(1, 28, "PRINTING NETWORK RESPONSE");
    ExpectPrinterError("Printer Error: Device write fault. Press ESCAPE");
}

TEST_F(PrinterFaultTest, PrinterThatNeverExitsIsGivenUp) {
    StartWithPrinter("cat > /dev/null\nexec sleep 3600\n", SHORT_PRINTER_WAIT_MS);
    WaitFor(1, 28, "PRINTING NETWORK RESPONSE");
    ExpectPrinterError("Printer Error: Device write fault. Press ESCAPE");
}

// The spooler has read the whole listing (its input was closed) and the
// program waits for it to exit: Escape ends that wait, and the message
// stays for the keys typed after it.
// Ended by a signal while it waits for a spooler that never exits, qz ends
// the spooler's process group too: nothing is left running under init.
TEST_F(PrinterFaultTest, SignalWhileWaitingForThePrinterEndsTheSpoolerToo) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        TmuxStop(session);
        std::filesystem::remove(Path("read"));
        std::filesystem::remove(Path("LOWPASS.CKT"));
        StartWithPrinter("cat > /dev/null\n: > " + ShellQuote(Path("read")) + "\nexec sleep 3600\n");
        using Clock = std::chrono::steady_clock;
        auto deadline = Clock::now() + std::chrono::seconds(TMUX_WAIT_SECONDS);
        while (!Exists("read")) {
            ASSERT_LT(Clock::now(), deadline) << "the spooler never got to the end of its input";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const int qz = std::atoi(Read("qz.pid").c_str());
        const int lp = std::atoi(Read("lp.pid").c_str());
        ASSERT_GT(qz, 1);
        ASSERT_GT(lp, 1);
        ASSERT_EQ(kill(qz, signal), 0);
        deadline = Clock::now() + std::chrono::seconds(TMUX_WAIT_SECONDS);
        while (kill(lp, 0) == 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_NE(kill(lp, 0), 0) << "the spooler " << lp << " outlived qz";
        if (kill(lp, 0) == 0) kill(-lp, SIGKILL);
    }
}

TEST_F(PrinterFaultTest, EscapeWhileWaitingForThePrinterEndsTheWait) {
    StartWithPrinter("cat > /dev/null\n: > " + ShellQuote(Path("read")) + "\nexec sleep 3600\n");
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(TMUX_WAIT_SECONDS);
    while (!Exists("read")) {
        ASSERT_LT(Clock::now(), deadline) << "the spooler never got to the end of its input";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Keys("Escape");
    ExpectPrinterError("Printer Error: Device write fault. Press ESCAPE");
}

}  // namespace
