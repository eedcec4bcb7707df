// The list file dialog on the batch console, its messages read from the
// console's record: new names, the Replace Y/N answers, failures of the
// search and of the create; and the close with its failure on a full disc.
// After every path that opens no file the stream must be back on the screen.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "files/expected_files.h"
#include "files/list_file.h"
#include "platform/console/recorded_messages.h"
#include "platform/dos/scratch_directory.h"

namespace {

struct DialogCase {
    const char* label;
    Files files;
    std::vector<std::string> directories;
    std::string offered;
    std::string keys;
    KeyCode key;
    std::string nameAfter;
    std::string errors;
    StreamTarget target;
    std::string promptRow;  // row 9 from column 9
    Files expectedFiles;
};

std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

const std::string BACK7(7, '\b');

TEST(ListFile, DialogOpensReplacesOrGivesUp) {
    const std::string prompt = "Please Enter File Name : ";
    const DialogCase cases[] = {
        {"new name gets .TXT",
         {{"A.TXT", "a"}},
         {},
         "RESULT",
         "\r",
         KEY_ENTER,
         "RESULT.TXT",
         "",
         StreamTarget::ListFile,
         prompt + "RESULT.TXT",
         {{"RESULT.TXT", ""}, {"A.TXT", "a"}}},
        {"own extension kept",
         {},
         {},
         "RESULT.LST",
         "\r",
         KEY_ENTER,
         "RESULT.LST",
         "",
         StreamTarget::ListFile,
         prompt + "RESULT.LST",
         {{"RESULT.LST", ""}, {"RESULT.LST.TXT", ABSENT}}},
        {"replace after y",
         {{"OLD.TXT", "old rows"}},
         {},
         "OLD",
         "\rqy",
         KEY_ENTER,
         "OLD.TXT",
         "",
         StreamTarget::ListFile,
         prompt + "OLD.TXT Replace Y/N : Y",
         {{"OLD.TXT", ""}}},
        {"replace the file found under another spelling",
         {{"old.txt", "old rows"}},
         {},
         "OLD",
         "\rY",
         KEY_ENTER,
         "OLD.TXT",
         "",
         StreamTarget::ListFile,
         prompt + "OLD.TXT Replace Y/N : Y",
         {{"old.txt", ""}, {"OLD.TXT", ABSENT}}},
        {"a star is a character, no pattern",
         {{"OLD.TXT", "old rows"}},
         {},
         "*",
         "\r",
         KEY_ENTER,
         "*.TXT",
         "",
         StreamTarget::ListFile,
         prompt + "*.TXT",
         {{"*.TXT", ""}, {"OLD.TXT", "old rows"}}},
        {"a hidden file is asked about",
         {{".TXT", "old rows"}},
         {},
         ".TXT",
         "\rN\x1b",
         KEY_ESCAPE,
         ".TXT",
         "",
         StreamTarget::Console,
         prompt + ".TXT",
         {{".TXT", "old rows"}}},
        {"an empty name is not taken",
         {},
         {},
         "",
         "\r\rX\r",
         KEY_ENTER,
         "X.TXT",
         "",
         StreamTarget::ListFile,
         prompt + "X.TXT",
         {{"X.TXT", ""}, {".TXT", ABSENT}}},
        {"the extension after a dotted directory",
         {},
         {"v1.0"},
         "v1.0/OUT",
         "\r",
         KEY_ENTER,
         "v1.0/OUT.TXT",
         "",
         StreamTarget::ListFile,
         prompt + "v1.0/OUT.TXT",
         {{"v1.0/OUT.TXT", ""}}},
        {"a dangling link is not written through",
         {},
         {},
         "dead",
         "\r\x1b",
         KEY_ESCAPE,
         "dead",
         "Error Opening File:  I/O Error 5 \n",
         StreamTarget::Console,
         prompt + "dead.TXT",
         {{"gone.TXT", ABSENT}}},
        {"n then another name",
         {{"OLD.TXT", "old rows"}},
         {},
         "OLD",
         "\rn" + BACK7 + "NEW\r",
         KEY_ENTER,
         "NEW.TXT",
         "",
         StreamTarget::ListFile,
         prompt + "NEW.TXT",
         {{"NEW.TXT", ""}, {"OLD.TXT", "old rows"}}},
        {"Escape at the prompt",
         {{"OLD.TXT", "old rows"}},
         {},
         "OLD",
         "\r\x1b",
         KEY_ESCAPE,
         "OLD",
         "",
         StreamTarget::Console,
         prompt + "OLD.TXT Replace Y/N : ",
         {{"OLD.TXT", "old rows"}}},
        {"Escape in the field",
         {},
         {},
         "RESULT",
         "AB\x1b",
         KEY_ESCAPE,
         "RESULT",
         "",
         StreamTarget::Console,
         prompt + "RESULTAB",
         {{"RESULT.TXT", ABSENT}, {"RESULTAB.TXT", ABSENT}}},
        {"search fails",
         {},
         {},
         "nodir/X.TXT",
         "\r\x1b",
         KEY_ESCAPE,
         "nodir/X.TXT",
         "Error Opening File: Path not found \n",
         StreamTarget::Console,
         prompt + "nodir/X.TXT",
         {{"nodir", ABSENT}}},
        {"create fails, then another name",
         {},
         {"sub.TXT"},
         "sub",
         "\r" + BACK7 + "good\r",
         KEY_ENTER,
         "good.TXT",
         "Error Opening File:  I/O Error 5 \n",
         StreamTarget::ListFile,
         prompt + "good.TXT",
         {{"good.TXT", ""}}},
        {"create fails, then Escape",
         {},
         {"sub.TXT"},
         "sub.TXT",
         "\r\x1b",
         KEY_ESCAPE,
         "sub.TXT",
         "Error Opening File:  I/O Error 5 \n",
         StreamTarget::Console,
         prompt + "sub.TXT",
         {}},
    };
    for (const DialogCase& c : cases) {
        ScratchDirectory scratch;
        for (const auto& [name, bytes] : c.files) scratch.Write(name, bytes);
        for (const auto& name : c.directories) scratch.MakeDirectory(name);
        std::filesystem::create_symlink(scratch.Path("gone.TXT"), scratch.Path("dead.TXT"));
        scratch.Enter();
        Console console;
        ConsoleInitBatch(console);
        ConsoleFeedText(console, c.keys);
        OutputStream stream;
        StreamInit(stream);
        std::string name = c.offered;
        KeyCode key = KEY_NONE;
        ConsoleClearRecord(console);
        ListFileDialog(console, stream, name, key);
        EXPECT_EQ(RecordedErrors(console), c.errors) << c.label;
        EXPECT_EQ(key, c.key) << c.label;
        EXPECT_EQ(name, c.nameAfter) << c.label;
        EXPECT_EQ(stream.target, c.target) << c.label;
        EXPECT_EQ(console.keyCount, 0) << c.label << ": every key was used";
        EXPECT_EQ(console.exhaustedReads, 0) << c.label;
        EXPECT_EQ(ConsoleRowText(console, 1).find("LIST TO DISC FILE"), 31u) << c.label;
        EXPECT_EQ(ConsoleRowText(console, 11).substr(8, 25), "Current Directory *.TXT: ") << c.label;
        EXPECT_EQ(ConsoleRowText(console, 9).substr(8), Padded(c.promptRow, 72)) << c.label;
        ExpectFiles(scratch, c.expectedFiles, c.label);

        // Whatever happened, text written now reaches the file when one is
        // open and the screen otherwise.
        StreamWrite(stream, console, "ROW");
        StreamWriteLineEnd(stream, console);
        const bool toFile = c.target == StreamTarget::ListFile;
        ConsoleGotoXY(console, 1, 20);
        StreamWrite(stream, console, "SEEN");
        if (!toFile) {
            EXPECT_EQ(ConsoleRowText(console, 20).substr(0, 5), "SEEN ") << c.label;
            continue;
        }
        EXPECT_EQ(ConsoleRowText(console, 20), std::string(80, ' ')) << c.label << ": file text stays off the screen";
        const FileResult closed = CloseListFile(stream);
        EXPECT_EQ(closed.outcome, FileOutcome::Done) << c.label;
        EXPECT_EQ(closed.text, "") << c.label;
        EXPECT_EQ(stream.target, StreamTarget::Console) << c.label;
        const std::string actualFile = c.expectedFiles.front().first;
        EXPECT_EQ(scratch.Read(actualFile), "ROW\r\nSEEN") << c.label;
    }
}

// The list file is a link to /dev/full: it opens, takes the rows into its
// buffer and fails when they are written out at the close.
TEST(ListFile, CloseFailureIsTheDiscsAndTheStreamIsBackOnTheScreen) {
    ScratchDirectory scratch;
    std::filesystem::create_symlink("/dev/full", scratch.Path("FULL.TXT"));
    scratch.Enter();
    Console console;
    ConsoleInitBatch(console);
    ConsoleFeedText(console, "\rY");
    OutputStream stream;
    StreamInit(stream);
    std::string name = "FULL";
    KeyCode key = KEY_NONE;
    ListFileDialog(console, stream, name, key);
    ASSERT_EQ(key, KEY_ENTER);
    ASSERT_EQ(stream.target, StreamTarget::ListFile);
    StreamWrite(stream, console, "ROW");
    StreamWriteLineEnd(stream, console);

    const FileResult closed = CloseListFile(stream);
    EXPECT_EQ(closed.outcome, FileOutcome::CloseFailed);
    EXPECT_EQ(closed.ioCode, IO_DISK_WRITE_ERROR);
    EXPECT_EQ(closed.text, "Error Closing File:  Disk write error (Disk Full)");
    EXPECT_EQ(stream.target, StreamTarget::Console);
    EXPECT_EQ(StreamIoResult(stream), IO_OK);
    ConsoleGotoXY(console, 1, 20);
    StreamWrite(stream, console, "SEEN");
    EXPECT_EQ(ConsoleRowText(console, 20).substr(0, 5), "SEEN ");
}

}  // namespace
