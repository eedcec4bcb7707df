// Bad files, full and read-only discs and failing printers met by build/qz in
// a real terminal (tmux): each gives its message on row 25, the program goes
// on, and neither the circuit in memory nor a file on the disc is lost.
// Permissions are tried as an unprivileged user, since root reads and
// writes everything; the full disc is a small tmpfs the test mounts.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/qz_e2e.h"

namespace {

using namespace qz_e2e;

const std::string LOW_PASS_FILE = Joined(LOW_PASS, "\r\n");
// Another circuit, to tell an old file from the one in memory.
const std::vector<std::string> DIVIDER = {"R1 1 2 1k", "R2 2 0 1k"};
const std::string DIVIDER_FILE = Joined(DIVIDER, "\r\n");

class FaultTest : public QzTest {
protected:
    // The menu's letter and the dialog's name typed and confirmed.
    void SaveAs(const std::string& name) {
        Choose("s");
        WaitFor(1, 34, "DISC FILE SAVE");
        WaitFor(9, 9, "Please Enter File Name : ");
        Keys("-N 40 BSpace");  // a name kept from before is erased first
        WaitForCursor("33 8");
        Type(name);
        Keys("Enter");
    }

    // The save over the file under `name`, answered with Y, refused with
    // `message`; Escape clears it and leaves the dialog.
    void ReplaceRefused(const std::string& name, std::string_view message) {
        SaveAs(name);
        WaitForAnywhere("Replace Y/N :");
        Keys("y");
        WaitForMessage(message);
        EscapeUntilGone("File Save Failed");
    }

    void LoadByDialog(const std::string& name) {
        Choose("l");
        WaitFor(1, 34, "DISC FILE LOAD");
        WaitFor(9, 9, "Please Enter File Name : ");
        WaitForCursor("33 8");
        Type(name);
        Keys("Enter");
    }

    // Escape from the dialog; the menu with this name after "FILE: ", and
    // the circuit in the editor.
    void ExpectKept(const std::string& fileName, const std::vector<std::string>& lines) {
        WaitForMenu();
        WaitFor(11, 29, "FILE: " + fileName + "  ");
        Choose("e");
        ExpectEditorShows(lines);
        Keys("Escape");
        WaitForMenu();
    }

    // The unprivileged user owns the scratch directory and runs a copy of
    // qz there, once the files are in place.
    void StartAsUser(const std::string& arguments) {
        user = UnprivilegedUser();
        if (geteuid() == 0 && user.empty()) {
            GTEST_SKIP() << "no unprivileged user to run qz as";
        }
        std::filesystem::copy_file(QZ, Path("qz-bin"));
        if (!user.empty()) {
            ASSERT_EQ(Shell("chown -R " + user + " " + ShellQuote(directory)), 0);
        }
        StartCommand(AsUser(user, "exec ./qz-bin" + arguments));
    }

    std::string user;
};

// ---- Terminals that cannot hold the screen ---------------------------------

// On a terminal whose type cannot hold the screen, the refusal names TERM and
// what to set it to, and the status is 1 (and nothing else: in the sanitize
// build a leak would make it another).
TEST_F(FaultTest, TerminalTypeThatCannotHoldTheScreenIsNamed) {
    const std::string qz = ShellQuote(QZ);
    StartCommand("TERM=dumb " + qz + "; echo dumb status $?.; env -u TERM " + qz +
                     "; echo unset status $?.; TERM=qz-none " + qz + "; echo unknown status $?.; cat",
                 200, 25);
    WaitForAnywhere("qz: TERM=dumb cannot place the cursor, which the full screen needs; set TERM to the type of your");
    WaitForAnywhere("qz: TERM is not set; set TERM to the type of your terminal, for example TERM=xterm-256color");
    WaitForAnywhere("qz: TERM=qz-none is a terminal type this system does not know; set TERM to");
    for (const char* status : {"dumb status 1.", "unset status 1.", "unknown status 1."}) WaitForAnywhere(status);
}

// ---- Circuit files that cannot be read as circuits -----------------------

// Bytes of every value, CR and LF among them, from a fixed seed.
std::string BinaryBytes() {
    std::mt19937 random(12);
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(random() & 0xFF));
    return bytes;
}

// Binary content loads as text lines, overlong ones cut with the warning;
// the check then refuses it with its message, and the editor shows it.
TEST_F(FaultTest, BinaryContentLoadsCutAndIsRefusedByTheCheck) {
    Write("BINARY.CKT", BinaryBytes());
    Start(" BINARY");
    WaitForMessage("Warning: Lines longer than 79 Characters were Cut");
    // The name stands on its row while the warning waits.
    WaitFor(11, 29, "FILE: BINARY.CKT");
    EscapeUntilGone("Warning: Lines longer than 79 Characters were Cut");
    Choose("a");
    WaitForAnywhere("File Read Failed: ");
    WaitForAnywhere(". Please Edit or Re-Load");
    EscapeUntilGone("File Read Failed");
    WaitForMenu();
}

// A NUL byte is a character of its line like any other: the line loads
// whole, the check points at it, and a save writes it back unchanged.
TEST_F(FaultTest, NulBytesLoadAsCharactersAndSaveBackUnchanged) {
    const std::string withNul = std::string("R1 1 2 1k\r\nR2 2 0 1") + '\0' + "k\r\n";
    Write("NUL.CKT", withNul);
    Start(" NUL");
    WaitFor(11, 29, "FILE: NUL.CKT");
    Choose("a");
    WaitForAnywhere("File Read Failed: ");
    EscapeUntilGone("File Read Failed");
    WaitForMenu();
    SaveAs("COPY");
    WaitFor(11, 29, "FILE: COPY.CKT");
    EXPECT_EQ(Read("COPY.CKT"), withNul);
}

// A sparse gigabyte behind a circuit: the circuit's lines load, the rest of
// the file is one overlong line of NULs, cut with the warning, and reading
// it takes moments, not the gigabyte's time.
TEST_F(FaultTest, GigabyteFileLoadsItsFirstLinesWithTheCutWarning) {
    Write("HUGE.CKT", LOW_PASS_FILE);
    std::filesystem::resize_file(Path("HUGE.CKT"), 1ull << 30);
    Start(" HUGE");
    WaitForMessage("Warning: Lines longer than 79 Characters were Cut");
    WaitFor(11, 29, "FILE: HUGE.CKT");
    EscapeUntilGone("Warning: Lines longer than 79 Characters were Cut");
    Choose("e");
    ExpectEditorShows({LOW_PASS[0], LOW_PASS[1], std::string(3, ' ')});
}

// In the load dialog a gigabyte file says it is being read, and an Escape
// typed meanwhile stops the read: the circuit in memory and its name stay,
// and the keys typed after the Escape reach the menu.
TEST_F(FaultTest, EscapeStopsTheReadOfAHugeFileAndKeepsTheCircuit) {
    Write("LOWPASS.CKT", LOW_PASS_FILE);
    Write("HUGE.CKT", DIVIDER_FILE);
    std::filesystem::resize_file(Path("HUGE.CKT"), 4ull << 30);
    Start(" LOWPASS");
    WaitFor(11, 29, "FILE: LOWPASS.CKT");
    Choose("l");
    WaitFor(1, 34, "DISC FILE LOAD");
    Type("HUGE");
    Keys("Enter");
    Keys("Escape");
    WaitForMenu();
    WaitFor(11, 29, "FILE: LOWPASS.CKT");
    Choose("e");
    ExpectEditorShows({LOW_PASS[0], LOW_PASS[1]});
}

// A directory is no circuit file: on the command line and in the dialog it
// is not found, and the dialog stays open for another name.
TEST_F(FaultTest, DirectoryAsTheNameIsNotFound) {
    std::filesystem::create_directory(Path("FOLDER.CKT"));
    Write("LOWPASS.CKT", LOW_PASS_FILE);
    StartCommand(ShellQuote(QZ) + " FOLDER");
    WaitForMessage("File Load Failed: No more files ");
    EscapeUntilGone("File Load Failed");
    WaitForMenu();
    WaitFor(11, 29, "FILE:   ");
    LoadByDialog("FOLDER.CKT");
    WaitForMessage("File Load Failed: No more files ");
    // The key that clears the message goes on to the name entry, still open.
    Keys("End");
    WaitGone("File Load Failed");
    WaitFor(9, 34, "FOLDER.CKT");
    Keys("Escape");
    WaitForMenu();
}

// Removed after the dialog listed it: the name is not found, nothing is
// read, and the circuit in memory stays.
TEST_F(FaultTest, FileRemovedAfterTheListingIsNotFoundAndNothingIsLost) {
    Write("LOWPASS.CKT", LOW_PASS_FILE);
    Write("GONE.CKT", DIVIDER_FILE);
    Start(" LOWPASS");
    Choose("l");
    WaitFor(1, 34, "DISC FILE LOAD");
    WaitForAnywhere("GONE.CKT");
    std::filesystem::remove(Path("GONE.CKT"));
    Type("GONE");
    Keys("Enter");
    WaitForMessage("File Load Failed: No more files ");
    EscapeUntilGone("File Load Failed");  // and leaves the dialog
    ExpectKept("LOWPASS.CKT", LOW_PASS);
}

// Without read permission, for a user who is not root: the open is refused
// with the system's own code, and the program starts empty.  Refused by the
// dialog, it leaves the circuit typed meanwhile as it was.
TEST_F(FaultTest, UnreadableFileIsRefusedWithItsMessageAndNothingIsLost) {
    Write("SECRET.CKT", LOW_PASS_FILE);
    std::filesystem::permissions(Path("SECRET.CKT"), std::filesystem::perms::none);
    StartAsUser(" SECRET");
    if (IsSkipped()) return;
    WaitForMessage("File Load Failed:  I/O Error 5 ");
    EscapeUntilGone("File Load Failed");
    WaitForMenu();
    WaitFor(11, 29, "FILE:   ");
    TypeCircuit(LOW_PASS);
    LoadByDialog("SECRET");
    WaitForMessage("File Load Failed:  I/O Error 5 ");
    EscapeUntilGone("File Load Failed");
    ExpectKept("", LOW_PASS);
}

// Blanks and letters beyond ASCII: saved under the name as typed (in
// UTF-8 on the disc), listed, loaded again by the dialog and from the
// command line.
TEST_F(FaultTest, NamesWithBlanksAndAccentsAreSavedListedAndLoaded) {
    Start();
    TypeCircuit(LOW_PASS);
    SaveAs("MY FILTRÉ");
    WaitFor(11, 29, "FILE: MY FILTRÉ.CKT");
    EXPECT_EQ(Read("MY FILTRÉ.CKT"), LOW_PASS_FILE);
    Choose("z");
    WaitFor(11, 29, "FILE:        ");
    Choose("l");
    WaitFor(1, 34, "DISC FILE LOAD");
    WaitFor(13, 1, "  MY FILTRÉ.CKT");
    Type("MY FILTRÉ");
    Keys("Enter");
    WaitFor(11, 29, "FILE: MY FILTRÉ.CKT");
    Choose("e");
    ExpectEditorShows(LOW_PASS);
    Keys("Escape");
    WaitForMenu();
    Choose("x");
    TmuxStop(session);
    Start(" " + ShellQuote("MY FILTRÉ.CKT"));
    WaitFor(11, 29, "FILE: MY FILTRÉ.CKT");
}

// A name the screen cannot show (no such letter in its character set) is
// shown with "?", and saving again still writes the file it came from.
TEST_F(FaultTest, NameBeyondTheScreensLettersSavesBackToItsOwnFile) {
    Write("\u0416.CKT", DIVIDER_FILE);
    Start(" " + ShellQuote("\u0416.CKT"));
    WaitFor(11, 29, "FILE: ?.CKT");
    Choose("e");
    ExpectEditorShows(DIVIDER);
    Keys("C-y");
    ExpectEditorShows({DIVIDER[1]});
    Keys("Escape");
    WaitForMenu();
    Choose("s");
    WaitFor(9, 9, "Please Enter File Name : ?.CKT");
    Keys("Enter");
    WaitForAnywhere("Replace Y/N :");
    Keys("y");
    WaitForMenu();
    EXPECT_EQ(Read("\u0416.CKT"), DIVIDER[1] + "\r\n");
    EXPECT_FALSE(Exists("?.CKT"));
}

// ---- Saving -----------------------------------------------------------------

// A full disc: the new file is not left half written, an old file under the
// name answered with Y stays whole, and the circuit stays in memory.
TEST_F(FaultTest, SaveOnAFullDiscKeepsTheOldFileAndTheCircuit) {
    if (!MountSmallDisc("FULL", 64)) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    Write("FULL/OLD.CKT", DIVIDER_FILE);
    FillDisc("FULL", 0);
    Start();
    TypeCircuit(LOW_PASS);
    SaveAs("FULL/NEW");
    WaitForMessage("File Save Failed:  Disk write error (Disk Full)");
    // The key that clears the message goes on to the name entry, still open.
    Keys("End");
    WaitGone("File Save Failed");
    WaitFor(9, 34, "FULL/NEW.CKT");
    Keys("Escape");
    WaitForMenu();
    ReplaceRefused("FULL/OLD", "File Save Failed:  Disk write error (Disk Full)");
    ExpectKept("", LOW_PASS);
    EXPECT_EQ(Read("FULL/OLD.CKT"), DIVIDER_FILE);
    EXPECT_FALSE(Exists("FULL/NEW.CKT"));
    EXPECT_EQ(Shell("test -z \"$(ls -A " + ShellQuote(Path("FULL")) + " | grep -v -x -e filler -e OLD.CKT)\""), 0)
        << "a temporary file left on the disc";
}

// As a user who may not write there: a read-only directory refuses the new
// file, and a read-only file answered with Y is not replaced.
// A read-only directory refuses a new file, and a read-only file refuses to
// be replaced; a file the user may write in a directory that refuses the
// temporary file is written in place, and keeps its hard link.
TEST_F(FaultTest, SaveIntoAReadOnlyDirectoryOrOverAReadOnlyFileIsRefused) {
    std::filesystem::create_directory(Path("LOCKED"));
    Write("LOCKED/OLD.CKT", DIVIDER_FILE);
    Write("KEPT.CKT", DIVIDER_FILE);
    std::filesystem::create_hard_link(Path("LOCKED/OLD.CKT"), Path("LINK.CKT"));
    StartAsUser("");
    if (IsSkipped()) return;
    WaitForMenu();
    Shell("chmod 555 " + ShellQuote(Path("LOCKED")));
    Shell("chmod 444 " + ShellQuote(Path("KEPT.CKT")));
    TypeCircuit(LOW_PASS);
    SaveAs("LOCKED/NEW");
    WaitForMessage("File Save Failed:  I/O Error 5 ");
    EscapeUntilGone("File Save Failed");  // and leaves the dialog
    WaitForMenu();
    SaveAs("LOCKED/OLD");
    WaitForAnywhere("Replace Y/N :");
    Keys("y");
    WaitForMenu();
    WaitFor(11, 29, "FILE: LOCKED/OLD.CKT");
    ReplaceRefused("KEPT", "File Save Failed:  I/O Error 5 ");
    ExpectKept("LOCKED/OLD.CKT", LOW_PASS);
    EXPECT_EQ(Read("KEPT.CKT"), DIVIDER_FILE);
    EXPECT_EQ(Read("LOCKED/OLD.CKT"), Joined(LOW_PASS, "\r\n"));
    EXPECT_EQ(Read("LINK.CKT"), Joined(LOW_PASS, "\r\n")) << "written in place, through its hard link";
    EXPECT_FALSE(Exists("LOCKED/NEW.CKT"));
}

// ---- The list file ---------------------------------------------------------

// Ended from outside (SIGHUP as when the terminal closes, or SIGTERM) with
// changes since the last load or save, qz leaves the circuit in a rescue
// file beside its own, never over one, and says so on standard error (a
// file here); without changes it writes nothing.  It still ends by the
// signal, the terminal restored.  What was typed on the line under the
// cursor is rescued too, though the cursor never left the line.
struct RescueCase {
    std::string_view label;
    int signal;
    std::string_view loaded;           // the file named on the command line, or none
    std::string_view moves;            // keys in the editor before the typing
    std::string_view typed;            // typed there, or nothing (the editor not opened)
    bool leave;                        // Enter after the typing
    std::string_view shown;            // the typed line as the screen shows it
    std::vector<std::string> present;  // names there before
    std::string_view rescue;           // the file written, or none
    std::string rescued;               // its content
};

TEST_F(FaultTest, EndedFromOutsideTheChangedCircuitIsRescued) {
    const std::string added = LOW_PASS_FILE + "R9 2 0 10k\r\n";
    const std::vector<RescueCase> cases = {
        {"unnamed, SIGTERM", SIGTERM, "", "", "R9 2 0 10k", true, "R9 2 0 10k", {}, "QZ.CKT.save", "R9 2 0 10k\r\n"},
        {"named, SIGHUP",
         SIGHUP,
         "FILTER.CKT",
         "C-End End Enter",
         "R9 2 0 10k",
         true,
         "R9 2 0 10k",
         {},
         "FILTER.CKT.save",
         added},
        {"named, a rescue there already",
         SIGHUP,
         "FILTER.CKT",
         "C-End End Enter",
         "R9 2 0 10k",
         true,
         "R9 2 0 10k",
         {"FILTER.CKT.save", "FILTER.CKT.save.1"},
         "FILTER.CKT.save.2",
         added},
        {"unnamed, the line still under the cursor",
         SIGHUP,
         "",
         "",
         "R9 2 0 10k",
         false,
         "R9 2 0 10k",
         {},
         "QZ.CKT.save",
         "R9 2 0 10k\r\n"},
        {"named, a new last line still under the cursor",
         SIGTERM,
         "FILTER.CKT",
         "C-End End Enter",
         "R9 2 0 10k",
         false,
         "R9 2 0 10k",
         {},
         "FILTER.CKT.save",
         added},
        {"named, a line within the circuit still under the cursor",
         SIGHUP,
         "FILTER.CKT",
         "End",
         "0",
         false,
         "R1 1 2 1k0",
         {},
         "FILTER.CKT.save",
         "R1 1 2 1k0\r\nC1 2 0 159.155n\r\n"},
        {"loaded, unchanged", SIGHUP, "FILTER.CKT", "", "", false, "", {}, "", ""},
        {"nothing typed", SIGTERM, "", "", "", false, "", {}, "", ""},
    };
    for (const RescueCase& c : cases) {
        SCOPED_TRACE(std::string(c.label));
        TmuxStop(session);
        Shell("rm -rf " + ShellQuote(directory) + "/*");
        Write("FILTER.CKT", LOW_PASS_FILE);
        for (const std::string& name : c.present) Write(name, "OLD");
        const std::string inner =
            "echo $$ > pid; exec " + ShellQuote(QZ) + (c.loaded.empty() ? "" : " " + std::string(c.loaded)) + " 2> err";
        StartCommand(ThenExitStatus("sh -c " + ShellQuote(inner)));
        WaitForMenu();
        if (!c.typed.empty()) {
            Choose("e");
            WaitForCursor("0 0");
            if (!c.moves.empty()) Keys(std::string(c.moves));
            Type(std::string(c.typed));
            if (c.leave) Keys("Enter");
            WaitForAnywhere(c.shown);
        }
        const int pid = std::atoi(Read("pid").c_str());
        ASSERT_GT(pid, 1);
        ASSERT_EQ(kill(pid, c.signal), 0);
        std::string failure;
        ASSERT_TRUE(TmuxWaitForRestored(session, std::to_string(128 + c.signal), failure)) << failure;
        std::vector<std::string> known = {"FILTER.CKT", "pid", "err"};
        known.insert(known.end(), c.present.begin(), c.present.end());
        for (const std::string& name : c.present) EXPECT_EQ(Read(name), "OLD") << name;
        EXPECT_EQ(Read("FILTER.CKT"), LOW_PASS_FILE);
        if (c.rescue.empty()) {
            EXPECT_EQ(OtherNames(known), std::vector<std::string>{});
            EXPECT_EQ(Read("err"), "");
            continue;
        }
        EXPECT_EQ(Read(std::string(c.rescue)), c.rescued);
        EXPECT_EQ(OtherNames(known), std::vector<std::string>{std::string(c.rescue)});
        EXPECT_EQ(Read("err"), "qz: the circuit's unsaved changes are in " + std::string(c.rescue) + "\n");
    }
}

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
