// Bad files, full and read-only discs and the program ended from outside,
// met by build/qz in a real terminal (tmux): each gives its message on row
// 25, the program goes on, and neither the circuit in memory nor a file on
// the disc is lost (the listing's faults are listing_faults_e2e_test.cpp's).
// Permissions are tried as an unprivileged user, since root reads and
// writes everything; the full disc is a small tmpfs the test mounts.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/fault_test.h"
#include "e2e/qz_e2e.h"

namespace {

using namespace qz_e2e;

// Another circuit, to tell an old file from the one in memory.
const std::vector<std::string> DIVIDER = {"R1 1 2 1k", "R2 2 0 1k"};
const std::string DIVIDER_FILE = Joined(DIVIDER, "\r\n");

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

// ---- Ended from outside ----------------------------------------------------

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

}  // namespace
