// The list file dialog on the in-memory console, its messages read from the
// console's record: new names, the Replace Y/N answers, failures of the
// search and of the create; and the close with its failure on a full disc.
// After every path that opens no file the stream must be back on the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "files/expected_files.h"
#include "files/list_file.h"
#include "platform/console/recorded_messages.h"
#include "platform/host/scratch_directory.h"

namespace {

// One row of the table below, in two halves: what is set up before the dialog (files, directories,
// offered name, keys) and what must hold after it. The cases use designated initializers, which
// must follow the order of declaration here, and a field a case leaves out keeps its default: no
// files, no errors, GaveUp with the stream on the console.
struct DialogCase {
    const char* label = "";
    Files files{};
    // Made beside the files. A directory called sub.TXT lets a create fail: "sub" gets its
    // extension, meets the directory, and the error comes without a Replace question.
    std::vector<std::string> directories{};
    std::string offered{};
    // The whole script of the dialog, Return and Escape included. It must be exact, since the test
    // fails on a key left over as well as on a read with none left.
    std::string keys{};
    DialogOutcome outcome = DialogOutcome::GaveUp;
    // The caller's string after the dialog. On Done it is the name with its extension, as RESULT
    // becomes RESULT.TXT; on GaveUp it is still the offered one, so "dead" stays "dead" although
    // the field already shows dead.TXT.
    std::string nameAfter{};
    // One line for each error message, in order; empty demands that none was recorded.
    std::string errors{};
    StreamTarget target = StreamTarget::Console;
    std::string promptRow{};  // row 9 from column 9
    // Checked straight after the dialog, so a file just opened or replaced is expected empty.
    // Where the target is ListFile the first entry must be the file that was opened, under its
    // spelling on the disc, because the end of the test reads that entry back.
    Files expectedFiles{};
};

// Fills up with spaces to the full width, so that a comparison also catches remains of a longer
// text, such as a Replace question not wiped after n. A longer text would be cut without notice;
// the longest expected here has 71 characters for a width of 72.
std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Empties a field holding seven characters. It has to count the extension the dialog has added by
// then: OLD is shown as OLD.TXT, and sub as sub.TXT.
const std::string BACK7(7, '\b');

// Runs the dialog once for each case and checks result, screen and files, then writes through the
// stream to prove where its text really goes. The labels in the messages tell which case failed,
// as the loop goes on after an EXPECT.
TEST(ListFile, DialogOpensReplacesOrGivesUp) {
    // 25 characters from column 9, so the field starts at column 34 and, being 30 wide, ends at
    // column 63. A full field and " Replace Y/N : Y" (16 more) end at column 79, still on the row.
    const std::string prompt = "Please Enter File Name : ";
    // Longer than the field of 30.
    const std::string longName = "a_rather_long_name_for_a_list_file_x.TXT";
    // In the keys, \r takes the name and \x1b is Escape. One Escape at the Replace question ends
    // the dialog, whereas n goes back to the field, so a case that gives up after n needs an
    // Escape of its own. A key that is no answer is passed over: in "\rqy" the q does nothing and
    // the y replaces.
    const DialogCase cases[] = {
        {.label = "a long name keeps to its field, which shows its end, and the prompt follows the field",
         .files = {{longName, "old rows"}},
         .offered = longName,
         .keys = "\ry",
         .outcome = DialogOutcome::Done,
         .nameAfter = longName,
         .target = StreamTarget::ListFile,
         .promptRow = prompt + longName.substr(longName.size() - 30) + " Replace Y/N : Y",
         .expectedFiles = {{longName, ""}}},
        {.label = "a long name, n: the field is drawn again",
         .files = {{longName, "old rows"}},
         .offered = longName,
         .keys = "\rn\x1b",
         .outcome = DialogOutcome::GaveUp,
         .nameAfter = longName,
         .target = StreamTarget::Console,
         .promptRow = prompt + longName.substr(longName.size() - 30),
         .expectedFiles = {{longName, "old rows"}}},
        {.label = "a FIFO, y: refused at once and the field drawn again",
         .offered = "PIPE.TXT",
         .keys = "\ry\x1b",
         .outcome = DialogOutcome::GaveUp,
         .nameAfter = "PIPE.TXT",
         .errors = "Error Opening File:  I/O Error 5 \n",
         .target = StreamTarget::Console,
         .promptRow = prompt + "PIPE.TXT"},
        {.label = "new name gets .TXT",
         .files = {{"A.TXT", "a"}},
         .offered = "RESULT",
         .keys = "\r",
         .outcome = DialogOutcome::Done,
         .nameAfter = "RESULT.TXT",
         .target = StreamTarget::ListFile,
         .promptRow = prompt + "RESULT.TXT",
         .expectedFiles = {{"RESULT.TXT", ""}, {"A.TXT", "a"}}},
        {.label = "own extension kept",
         .offered = "RESULT.LST",
         .keys = "\r",
         .outcome = DialogOutcome::Done,
         .nameAfter = "RESULT.LST",
         .target = StreamTarget::ListFile,
         .promptRow = prompt + "RESULT.LST",
         .expectedFiles = {{"RESULT.LST", ""}, {"RESULT.LST.TXT", ABSENT}}},
        {.label = "replace after y",
         .files = {{"OLD.TXT", "old rows"}},
         .offered = "OLD",
         .keys = "\rqy",
         .outcome = DialogOutcome::Done,
         .nameAfter = "OLD.TXT",
         .target = StreamTarget::ListFile,
         .promptRow = prompt + "OLD.TXT Replace Y/N : Y",
         .expectedFiles = {{"OLD.TXT", ""}}},
        {.label = "replace the file found under another spelling",
         .files = {{"old.txt", "old rows"}},
         .offered = "OLD",
         .keys = "\rY",
         .outcome = DialogOutcome::Done,
         .nameAfter = "OLD.TXT",
         .target = StreamTarget::ListFile,
         .promptRow = prompt + "OLD.TXT Replace Y/N : Y",
         .expectedFiles = {{"old.txt", ""}, {"OLD.TXT", ABSENT}}},
        {.label = "a star is a character, no pattern",
         .files = {{"OLD.TXT", "old rows"}},
         .offered = "*",
         .keys = "\r",
         .outcome = DialogOutcome::Done,
         .nameAfter = "*.TXT",
         .target = StreamTarget::ListFile,
         .promptRow = prompt + "*.TXT",
         .expectedFiles = {{"*.TXT", ""}, {"OLD.TXT", "old rows"}}},
        {.label = "a hidden file is asked about",
         .files = {{".TXT", "old rows"}},
         .offered = ".TXT",
         .keys = "\rN\x1b",
         .outcome = DialogOutcome::GaveUp,
         .nameAfter = ".TXT",
         .target = StreamTarget::Console,
         .promptRow = prompt + ".TXT",
         .expectedFiles = {{".TXT", "old rows"}}},
        {.label = "an empty name is not taken",
         .offered = "",
         .keys = "\r\rX\r",
         .outcome = DialogOutcome::Done,
         .nameAfter = "X.TXT",
         .target = StreamTarget::ListFile,
         .promptRow = prompt + "X.TXT",
         .expectedFiles = {{"X.TXT", ""}, {".TXT", ABSENT}}},
        {.label = "the extension after a dotted directory",
         .directories = {"v1.0"},
         .offered = "v1.0/OUT",
         .keys = "\r",
         .outcome = DialogOutcome::Done,
         .nameAfter = "v1.0/OUT.TXT",
         .target = StreamTarget::ListFile,
         .promptRow = prompt + "v1.0/OUT.TXT",
         .expectedFiles = {{"v1.0/OUT.TXT", ""}}},
        {.label = "a dangling link is not written through",
         .offered = "dead",
         .keys = "\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .nameAfter = "dead",
         .errors = "Error Opening File:  I/O Error 5 \n",
         .target = StreamTarget::Console,
         .promptRow = prompt + "dead.TXT",
         .expectedFiles = {{"gone.TXT", ABSENT}}},
        {.label = "n then another name",
         .files = {{"OLD.TXT", "old rows"}},
         .offered = "OLD",
         .keys = "\rn" + BACK7 + "NEW\r",
         .outcome = DialogOutcome::Done,
         .nameAfter = "NEW.TXT",
         .target = StreamTarget::ListFile,
         .promptRow = prompt + "NEW.TXT",
         .expectedFiles = {{"NEW.TXT", ""}, {"OLD.TXT", "old rows"}}},
        {.label = "Escape at the prompt",
         .files = {{"OLD.TXT", "old rows"}},
         .offered = "OLD",
         .keys = "\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .nameAfter = "OLD",
         .target = StreamTarget::Console,
         .promptRow = prompt + "OLD.TXT Replace Y/N : ",
         .expectedFiles = {{"OLD.TXT", "old rows"}}},
        {.label = "Escape in the field",
         .offered = "RESULT",
         .keys = "AB\x1b",
         .outcome = DialogOutcome::GaveUp,
         .nameAfter = "RESULT",
         .target = StreamTarget::Console,
         .promptRow = prompt + "RESULTAB",
         .expectedFiles = {{"RESULT.TXT", ABSENT}, {"RESULTAB.TXT", ABSENT}}},
        {.label = "search fails",
         .offered = "nodir/X.TXT",
         .keys = "\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .nameAfter = "nodir/X.TXT",
         .errors = "Error Opening File: Path not found \n",
         .target = StreamTarget::Console,
         .promptRow = prompt + "nodir/X.TXT",
         .expectedFiles = {{"nodir", ABSENT}}},
        {.label = "create fails, then another name",
         .directories = {"sub.TXT"},
         .offered = "sub",
         .keys = "\r" + BACK7 + "good\r",
         .outcome = DialogOutcome::Done,
         .nameAfter = "good.TXT",
         .errors = "Error Opening File:  I/O Error 5 \n",
         .target = StreamTarget::ListFile,
         .promptRow = prompt + "good.TXT",
         .expectedFiles = {{"good.TXT", ""}}},
        {.label = "create fails, then Escape",
         .directories = {"sub.TXT"},
         .offered = "sub.TXT",
         .keys = "\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .nameAfter = "sub.TXT",
         .errors = "Error Opening File:  I/O Error 5 \n",
         .target = StreamTarget::Console,
         .promptRow = prompt + "sub.TXT"},
    };
    // Directory, console and stream are new for each case, so no file, key or open stream carries
    // over to the next.
    for (const DialogCase& c : cases) {
        ScratchDirectory scratch;
        for (const auto& [name, bytes] : c.files) scratch.Write(name, bytes);
        for (const auto& name : c.directories) scratch.MakeDirectory(name);
        // The link and the FIFO stand in every case's directory, though only two cases offer them.
        // The link's target gone.TXT is never made: a dialog that created its file through the
        // link would bring it into being, which that case rules out with ABSENT.
        std::filesystem::create_symlink(scratch.Path("gone.TXT"), scratch.Path("dead.TXT"));
        // Opening a FIFO to write normally waits for a reader, and there is none here, so a dialog
        // that tried it that way would hang the test instead of failing it.
        ASSERT_EQ(mkfifo(scratch.Path("PIPE.TXT").c_str(), 0600), 0);
        // The offered names are relative, so this has to come before the dialog.
        scratch.Enter();
        Console console;
        ConsoleInitMemory(console);
        ConsoleFeedText(console, c.keys);
        OutputStream stream;
        StreamInit(stream);
        // A copy, because the dialog changes the name it is given and the case is const.
        std::string name = c.offered;
        ConsoleClearRecord(console);
        const DialogOutcome outcome = ListFileDialog(console, stream, name);
        EXPECT_EQ(RecordedErrors(console), c.errors) << c.label;
        EXPECT_EQ(outcome, c.outcome) << c.label;
        EXPECT_EQ(name, c.nameAfter) << c.label;
        EXPECT_EQ(stream.target, c.target) << c.label;
        // This and the next check together fix the number of keys read: none too few, none too
        // many.
        EXPECT_EQ(console.keyCount, 0) << c.label << ": every key was used";
        EXPECT_EQ(console.exhaustedReads, 0) << c.label;
        EXPECT_EQ(ConsoleRowText(console, 1).find("LIST TO DISC FILE"), 31u) << c.label;
        EXPECT_EQ(ConsoleRowText(console, 11).substr(8, 25), "Current Directory *.TXT: ") << c.label;
        // Columns 9 to 80, the whole rest of the row, blanks included.
        EXPECT_EQ(ConsoleRowText(console, 9).substr(8), Padded(c.promptRow, 72)) << c.label;
        EXPECT_EQ(ConsoleRowText(console, 10), std::string(80, ' ')) << c.label << ": nothing wraps below the prompt";
        // Must come before the writes below, which would put bytes into a file expected empty.
        ExpectFiles(scratch, c.expectedFiles, c.label);

        // Whatever happened, text written now reaches the file when one is
        // open and the screen otherwise.
        StreamWrite(stream, console, "ROW");
        // In the file this becomes \r\n, as the bytes read back at the end show.
        StreamWriteLineEnd(stream, console);
        const bool toFile = c.target == StreamTarget::ListFile;
        // Puts the cursor on a row the dialog leaves blank. SEEN then appears there only if the
        // stream writes to the screen; a move of the cursor must leave no trace in the file.
        ConsoleGotoXY(console, 1, 20);
        StreamWrite(stream, console, "SEEN");
        // With no file open there is nothing to close, and the case ends here.
        if (!toFile) {
            EXPECT_EQ(ConsoleRowText(console, 20).substr(0, 5), "SEEN ") << c.label;
            continue;
        }
        EXPECT_EQ(ConsoleRowText(console, 20), std::string(80, ' ')) << c.label << ": file text stays off the screen";
        // The file is read only after the close, since rows may still wait in the stream's buffer
        // until then.
        const FileResult closed = CloseListFile(stream);
        EXPECT_EQ(closed.outcome, FileOutcome::Done) << c.label;
        EXPECT_EQ(closed.text, "") << c.label;
        EXPECT_EQ(stream.target, StreamTarget::Console) << c.label;
        // Taken from the expected files and not from the name: a dialog that replaces old.txt
        // hands back OLD.TXT, and no file of that spelling exists.
        const std::string actualFile = c.expectedFiles.front().first;
        // Exactly these bytes: the old rows are gone, and the close adds no line end or end mark
        // of its own.
        EXPECT_EQ(scratch.Read(actualFile), "ROW\r\nSEEN") << c.label;
    }
}

// The list file is a link to /dev/full: it opens, takes the rows into its
// buffer and fails when they are written out at the close.
TEST(ListFile, CloseFailureIsTheDiscsAndTheStreamIsBackOnTheScreen) {
    ScratchDirectory scratch;
    // On Linux every write to /dev/full fails for want of space. Unlike the dangling link above,
    // this one leads to something that exists, so the dialog asks whether to replace it, and the Y
    // in the keys is the answer.
    std::filesystem::create_symlink("/dev/full", scratch.Path("FULL.TXT"));
    scratch.Enter();
    Console console;
    ConsoleInitMemory(console);
    ConsoleFeedText(console, "\rY");
    OutputStream stream;
    StreamInit(stream);
    std::string name = "FULL";
    // ASSERT, because without an open list file the close below would have no failure to show.
    ASSERT_EQ(ListFileDialog(console, stream, name), DialogOutcome::Done);
    ASSERT_EQ(stream.target, StreamTarget::ListFile);
    StreamWrite(stream, console, "ROW");
    StreamWriteLineEnd(stream, console);

    // The rows above are short enough to stay in the buffer, so the write error first appears
    // here. It comes back in the result, with the code and a text ready to show.
    const FileResult closed = CloseListFile(stream);
    EXPECT_EQ(closed.outcome, FileOutcome::CloseFailed);
    EXPECT_EQ(closed.ioCode, IO_DISK_WRITE_ERROR);
    EXPECT_EQ(closed.text, "Error Closing File:  Disk write error (Disk Full)");
    EXPECT_EQ(stream.target, StreamTarget::Console);
    // The failure was handed over in the result and must not linger in the stream, where the next
    // caller to ask would take it for an error of its own screen output.
    EXPECT_EQ(StreamIoResult(stream), IO_OK);
    ConsoleGotoXY(console, 1, 20);
    StreamWrite(stream, console, "SEEN");
    EXPECT_EQ(ConsoleRowText(console, 20).substr(0, 5), "SEEN ");
}

}  // namespace
