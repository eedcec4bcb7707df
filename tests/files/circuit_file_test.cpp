// Circuit files: tab expansion, the DOS text reading rules (CR, LF, Ctrl-Z,
// 100 lines of 79 characters), writing with CR LF, and loading a file named
// on the command line with its messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/circuit_file.h"
#include "platform/host/file_size_limit.h"
#include "platform/host/scratch_directory.h"

namespace {

// Copies out slots 1 to lineCount inclusive; text lines are counted from 1, so slot 0 is left
// alone. Slots past lineCount are not seen here, which is why a test that cares about leftovers
// has to look at them itself.
std::vector<std::string> Lines(const CircuitText& text) {
    std::vector<std::string> lines;
    for (int16_t i = 1; i <= text.lineCount; ++i) {
        lines.emplace_back(TextView(text.lines[static_cast<std::size_t>(i)]));
    }
    return lines;
}

// Puts the count first and each line in brackets, so a failed comparison shows empty lines and
// trailing blanks: the lines "A" and "" give "2 lines: [A] []", and no lines give "0 lines:".
std::string Described(const std::vector<std::string>& lines) {
    std::string text = std::to_string(lines.size()) + " lines:";
    for (const auto& line : lines) text += " [" + line + "]";
    return text;
}

// The round brackets matter: with braces the two arguments would be taken as a list of characters,
// not as a count and a fill character.
std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// Each line read from a file of its own, with CR LF.
TEST(CircuitFile, TabsExpandToStopsEveryEightColumnsWithinSeventyNine) {
    // These two lengths stand on either side of column stop 72, the last one within 79. From 71
    // characters a tab adds one blank to reach 72; from 72 the next stop would be 80, past the
    // limit, and the tab is expected to add nothing, so YZ follows the x's directly.
    const std::string x71(71, 'x');
    const std::string x72(72, 'x');
    // A tab fills up to the next multiple of 8 and adds at least one blank when it has room: "R1"
    // gets 6, a one-character field 7, and 8 characters get a whole 8. In the cut case 60
    // characters and 4 blanks make 64, which leaves room for 15 of the 19 digits. The control
    // character literal is split in two because the b would otherwise be read as another hex digit
    // of \x7f.
    const struct {
        const char* label;
        std::string line;
        std::string expected;
    } cases[] = {
        {"fields", "R1\t1\t2\t1k", "R1" + Blanks(6) + "1" + Blanks(7) + "2" + Blanks(7) + "1k"},
        {"leading tab", "\tC1", Blanks(8) + "C1"},
        {"tab on a stop", "12345678\tZ", "12345678" + Blanks(8) + "Z"},
        {"two tabs", "\t\tZ", Blanks(16) + "Z"},
        {"tab at 71 characters", x71 + "\tYZ", x71 + " YZ"},
        {"tab at 72 characters", x72 + "\tYZ", x72 + "YZ"},
        {"expansion past 79 is cut", std::string(60, 'x') + "\t1234567890123456789",
         std::string(60, 'x') + Blanks(4) + "123456789012345"},
        {"source past 79 is cut", std::string(85, 'q'), std::string(79, 'q')},
        {"control characters stay",
         "a\x01\x1b\x7f"
         "b",
         "a\x01\x1b\x7f"
         "b"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        scratch.Write("TAB.CKT", c.line + "\r\n");
        CircuitText text;
        CircuitReadReport report;
        const FileResult loaded = LoadCircuitFile(scratch.Prefix() + "TAB.CKT", text, report);
        EXPECT_FALSE(FileFailed(loaded)) << c.label;
        ASSERT_EQ(text.lineCount, 1) << c.label;
        EXPECT_EQ(TextView(text.lines[1]), c.expected) << c.label;
    }
}

// Numbers run from 1, so the name in each line is also its line number, and a line dropped or
// doubled by the reader shows up as a shifted name. The text has to stay the same as that built
// for the expected hundred lines in the reading test.
std::string NumberedLines(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += "R" + std::to_string(i) + " 1 0 1k\r\n";
    return bytes;
}

// Each case also says what the reader reports as left out: whether lines
// after the 100th were dropped, and which lines lost characters.
TEST(CircuitFile, ReadingFollowsTheTextFileRules) {
    // The change of letter falls exactly at the limit: a correct cut keeps the 79 a's and no b, so
    // a limit that is one too long shows a b and one too short lacks an a.
    const std::string long120 = std::string(79, 'a') + std::string(41, 'b');
    // The expected result for several inputs: exactly 100 lines, 100 lines and a Ctrl-Z, 150
    // lines, and 100 lines with a lone X after them. Those cases differ only in whether the report
    // says that more was there.
    std::vector<std::string> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back("R" + std::to_string(i) + " 1 0 1k");
    std::string lfOnly;
    std::vector<std::string> lfLines;
    for (int i = 0; i < 10; ++i) {
        lfOnly += "L" + std::to_string(i) + " 1 0 1u\n";
        lfLines.push_back("L" + std::to_string(i) + " 1 0 1u");
    }
    const struct {
        const char* label;
        std::string bytes;
        std::vector<std::string> lines;
        bool moreThanMaxLines;
        std::vector<int16_t> cutLines;
    } cases[] = {
        {"CR LF lines", "R1 1 2 1k\r\nC1 2 0 1u\r\n", {"R1 1 2 1k", "C1 2 0 1u"}, false, {}},
        {"last line without line end", "R1 1 2 1k\r\nC1 2 0 1u", {"R1 1 2 1k", "C1 2 0 1u"}, false, {}},
        {"CR alone ends a line", "A\rB\r", {"A", "B"}, false, {}},
        {"LF alone ends a line", lfOnly, lfLines, false, {}},
        {"mixed CR LF, LF and CR", "A\r\nB\nC\rD\n\rE", {"A", "B", "C", "D", "", "E"}, false, {}},
        {"LF after CR LF is an empty line", "A\r\n\nB\r\n", {"A", "", "B"}, false, {}},
        {"empty lines", "\r\n\r\nX", {"", "", "X"}, false, {}},
        {"100 lines are all", NumberedLines(100), hundred, false, {}},
        {"100 lines and a Ctrl-Z are all",
         NumberedLines(100) + "\x1a"
                              "R101\r\n",
         hundred,
         false,
         {}},
        {"150 lines give 100", NumberedLines(150), hundred, true, {}},
        {"101st line without line end", NumberedLines(100) + "X", hundred, true, {}},
        {"120 characters give 79", long120 + "\r\nNEXT\r\n", {std::string(79, 'a'), "NEXT"}, false, {1}},
        {"79 characters are whole", "x\n" + std::string(79, 'a') + "\n", {"x", std::string(79, 'a')}, false, {}},
        {"overlong LF lines",
         "A\n" + long120 + "\n" + long120 + "\nB",
         {"A", std::string(79, 'a'), std::string(79, 'a'), "B"},
         false,
         {2, 3}},
        {"tabs expanded", "R1\t1\t2\t1k\r\n", {"R1" + Blanks(6) + "1" + Blanks(7) + "2" + Blanks(7) + "1k"}, false, {}},
        {"72 characters then a tab", std::string(72, 'x') + "\t1\r\n", {std::string(72, 'x') + "1"}, false, {}},
        {"expansion past 79 is a cut",
         std::string(70, 'x') + "\t1234567890\r\n",
         {std::string(70, 'x') + Blanks(2) + "1234567"},
         false,
         {1}},
        {"Ctrl-Z ends the file",
         "A\r\nB\r\n\x1a"
         "C\r\n",
         {"A", "B"},
         false,
         {}},
        {"Ctrl-Z inside a line",
         "A\r\nB\x1a"
         "C\r\nD\r\n",
         {"A", "B"},
         false,
         {}},
        {"Ctrl-Z in the skipped part", std::string(90, 'c') + "\x1a\r\nD\r\n", {std::string(79, 'c')}, false, {1}},
        {"Ctrl-Z first",
         "\x1a"
         "A\r\n",
         {},
         false,
         {}},
        {"bytes kept as they are",
         std::string("\x00\x01\x7f\x80\xe9\xff", 6),
         {std::string("\x00\x01\x7f\x80\xe9\xff", 6)},
         false,
         {}},
        {"empty file", "", {}, false, {}},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        scratch.Write("IN.CKT", c.bytes);
        CircuitText text;
        CircuitReadReport report;
        const FileResult loaded = LoadCircuitFile(scratch.Prefix() + "IN.CKT", text, report);
        EXPECT_EQ(loaded.outcome, FileOutcome::Done) << c.label;
        // A load that succeeds carries no message, even when lines were cut or dropped; those
        // losses are told by the report alone.
        EXPECT_EQ(loaded.text, "") << c.label;
        // Comparing the described form checks the number of lines and their contents at once.
        EXPECT_EQ(Described(Lines(text)), Described(c.lines)) << c.label;
        EXPECT_EQ(report.moreThanMaxLines, c.moreThanMaxLines) << c.label;
        std::vector<int16_t> cut;
        // Scans the flags up to MAX_LINES rather than lineCount, so a flag wrongly set for a line
        // that was not loaded is caught too.
        for (int16_t i = 1; i <= MAX_LINES; ++i) {
            if (report.lineCut[static_cast<std::size_t>(i)]) cut.push_back(i);
        }
        EXPECT_EQ(cut, c.cutLines) << c.label;
        // The report holds the same facts three ways, as flags, a count and a first line, and they
        // have to agree: for the overlong LF lines the flags are at 2 and 3, the count is 2 and
        // the first is 2.
        EXPECT_EQ(report.cutLineCount, static_cast<int16_t>(c.cutLines.size())) << c.label;
        // Zero stands for no cut line, which is unambiguous because lines are counted from 1.
        EXPECT_EQ(report.firstCutLine, c.cutLines.empty() ? 0 : c.cutLines.front()) << c.label;
    }
}

// A file of a gigabyte that is one line of NUL bytes: the rest of the line
// is passed over in blocks.  (How fast is the benchmark's business; this
// only shows it gets through, with the line cut and nothing else.)
TEST(CircuitFile, HugeFileWithoutLineEndsLoadsItsFirstLine) {
    ScratchDirectory scratch;
    // The file has to exist before it can be resized, so the stream below creates it empty and
    // closes it at the end of its own block.
    const auto path = scratch.Path("HUGE.CKT");
    { std::ofstream touch(path, std::ios::binary); }
    // Growing a file this way fills it with zero bytes, and the shift gives 1,073,741,824 of them
    // with no CR, LF or Ctrl-Z anywhere.
    std::filesystem::resize_file(path, std::uintmax_t{1} << 30);  // sparse: costs no disc
    CircuitText text;
    CircuitReadReport report;
    EXPECT_FALSE(FileFailed(LoadCircuitFile(path.string(), text, report)));
    ASSERT_EQ(text.lineCount, 1);
    // NUL is kept as an ordinary character, so the expected string is built by count; a literal
    // would end at its first NUL.
    EXPECT_EQ(TextView(text.lines[1]), std::string(79, '\0'));
    EXPECT_EQ(report.cutLineCount, 1);
    EXPECT_FALSE(report.moreThanMaxLines);
}

// The read in steps: a step ends after a MiB, in the middle of a line or
// between the CR and the LF of a line end, and the next goes on where it
// stopped, so the lines are those of a read in one go.
TEST(CircuitFile, ReadInStepsGoesOnWhereAStepStopped) {
    // 1,048,576 bytes. The lengths below are worked out from this figure, so it has to agree with
    // the amount the reader takes in one step; otherwise the line ends no longer fall on the step
    // borders and the count of steps changes.
    constexpr std::size_t STEP_BYTES = std::size_t{16} * 64 * 1024;
    ScratchDirectory scratch;
    // Line 1 is cut and ends with its CR as the first step's last byte, its
    // LF the second step's first; line 2 runs over into the third step.
    const std::string first = "R1 1 2 1k" + std::string(STEP_BYTES - 10, ' ') + "\r\n";
    const std::string second = "C1 2 0 1n " + std::string(STEP_BYTES, 'x') + "\r\n";
    const std::string bytes = first + second + "L1 2 0 1u\r\n";
    scratch.Write("STEPS.CKT", bytes);
    const std::string path = scratch.Path("STEPS.CKT").string();

    // The read in one go is the yardstick for the stepped one. Its own results are checked first,
    // so that two equally wrong reads do not pass as equal.
    CircuitText whole;
    CircuitReadReport wholeReport;
    ASSERT_FALSE(FileFailed(LoadCircuitFile(path, whole, wholeReport)));
    ASSERT_EQ(whole.lineCount, 3) << Described(Lines(whole));
    EXPECT_EQ(TextView(whole.lines[2]).substr(0, 9), "C1 2 0 1n");
    EXPECT_EQ(TextView(whole.lines[3]), "L1 2 0 1u");
    EXPECT_EQ(wholeReport.cutLineCount, 2);

    // The order is Begin once, Step until it returns false, then End, which hands over the text
    // and the report.
    CircuitRead read;
    ASSERT_FALSE(FileFailed(BeginCircuitRead(read, path)));
    // Starts at 1 because the call that returns false does work too: two calls return true, and
    // the third reads the last bytes and returns false, which makes 3.
    int steps = 1;
    while (StepCircuitRead(read)) ++steps;
    EXPECT_EQ(steps, 3) << "a MiB a step";
    CircuitText stepped;
    CircuitReadReport steppedReport;
    ASSERT_FALSE(FileFailed(EndCircuitRead(read, stepped, steppedReport)));
    EXPECT_EQ(Lines(stepped), Lines(whole));
    EXPECT_EQ(steppedReport.cutLineCount, wholeReport.cutLineCount);
    EXPECT_EQ(steppedReport.firstCutLine, wholeReport.firstCutLine);

    CircuitRead missing;
    // After a failed Begin the read object can still be stepped; it answers false at once, so a
    // stepping loop ends without a check of its own.
    const FileResult notOpened = BeginCircuitRead(missing, scratch.Path("NONE.CKT").string());
    EXPECT_EQ(notOpened.outcome, FileOutcome::OpenFailed);
    EXPECT_FALSE(StepCircuitRead(missing)) << "nothing to read";
}

TEST(CircuitFile, ReadAndWriteFailuresGiveTheirMessages) {
    ScratchDirectory scratch;
    scratch.MakeDirectory("folder.ckt");
    // Names that are not regular files: each would block the open or never
    // end the read if it were taken.
    ASSERT_EQ(mkfifo(scratch.Path("PIPE.CKT").c_str(), 0600), 0);
    // The link has an ordinary circuit name, so only a look at what it leads to can tell that it
    // is a device with no end.
    std::filesystem::create_symlink("/dev/zero", scratch.Path("ZERO.CKT"));
    CircuitText written;
    AssignText(written.lines[1], "R1 1 0 1k");
    written.lineCount = 1;
    // A missing file gives error 2 on reading, a missing directory error 3 on saving, and things
    // that are not regular files error 5 on reading. /dev/tty gives the same result whether or not
    // the test has a terminal. /dev/full can be opened but refuses the data, so that failure comes
    // out as CloseFailed with the disk message. The blank at the end of the I/O Error texts is
    // part of the message.
    const struct {
        const char* label;
        bool reading;
        std::string name;
        FileOutcome outcome;
        std::string message;
    } cases[] = {
        {"read a missing file", true, scratch.Prefix() + "GONE.CKT", FileOutcome::OpenFailed,
         "File Load Failed:  I/O Error 2 "},
        {"read a directory", true, scratch.Prefix() + "folder.ckt", FileOutcome::OpenFailed,
         "File Load Failed:  I/O Error 5 "},
        {"read a FIFO with no writer", true, scratch.Prefix() + "PIPE.CKT", FileOutcome::OpenFailed,
         "File Load Failed:  I/O Error 5 "},
        {"read through a link to /dev/zero", true, scratch.Prefix() + "ZERO.CKT", FileOutcome::OpenFailed,
         "File Load Failed:  I/O Error 5 "},
        {"read /dev/null", true, "/dev/null", FileOutcome::OpenFailed, "File Load Failed:  I/O Error 5 "},
        {"read the terminal (or none)", true, "/dev/tty", FileOutcome::OpenFailed, "File Load Failed:  I/O Error 5 "},
        {"write into a missing directory", false, scratch.Prefix() + "nodir/A.CKT", FileOutcome::OpenFailed,
         "File Save Failed:  I/O Error 3 "},
        {"write onto a full disc", false, "/dev/full", FileOutcome::CloseFailed,
         "File Save Failed:  Disk write error (Disk Full)"},
    };
    for (const auto& c : cases) {
        FileResult result;
        if (c.reading) {
            // A new text for each case, so the zero line count checked after the load shows that a
            // failed read delivers no lines.
            CircuitText text;
            CircuitReadReport report;
            result = LoadCircuitFile(c.name, text, report);
            EXPECT_EQ(text.lineCount, 0) << c.label;
        } else {
            result = WriteCircuitFile(c.name, written);
        }
        EXPECT_EQ(result.outcome, c.outcome) << c.label;
        EXPECT_EQ(result.text, c.message) << c.label;
    }
}

// Lines are written exactly as held, trailing blanks and all, each with
// CR LF; reading the file gives the same lines back.
TEST(CircuitFile, WrittenFileHoldsTheLinesAndReadsBack) {
    // The bytes are spelled out as well as the lines, since a writer and a reader that share a
    // mistake would still agree with each other. No lines give an empty file, which reads back as
    // no lines.
    const struct {
        const char* label;
        std::vector<std::string> lines;
        std::string bytes;
    } cases[] = {
        {"two lines", {"R1 1 2 1k  ", "C1 2 0 4.7n"}, "R1 1 2 1k  \r\nC1 2 0 4.7n\r\n"},
        {"an empty line and a full one", {"", std::string(79, '9')}, "\r\n" + std::string(79, '9') + "\r\n"},
        {"no lines", {}, ""},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        CircuitText text;
        // The count is raised before it is used as an index, so the first line lands in slot 1 and
        // lineCount is right after each step.
        for (const auto& line : c.lines) AssignText(text.lines[static_cast<std::size_t>(++text.lineCount)], line);
        EXPECT_FALSE(FileFailed(WriteCircuitFile(scratch.Prefix() + "OUT.CKT", text))) << c.label;
        // Compares the raw bytes, which shows the line ends and trailing blanks without going
        // through the reader.
        EXPECT_EQ(scratch.Read("OUT.CKT"), c.bytes) << c.label;

        CircuitText back;
        CircuitReadReport report;
        EXPECT_FALSE(FileFailed(LoadCircuitFile(scratch.Prefix() + "OUT.CKT", back, report))) << c.label;
        EXPECT_EQ(Described(Lines(back)), Described(c.lines)) << c.label;
    }
}

// Lists one level only, with hidden names included, so a temporary file left beside the saved one
// is found whatever it is called. The iterator promises no order, hence the sort; capitals come
// before small letters, as in "LINK.CKT" before "real".
std::vector<std::string> DirectoryEntries(const ScratchDirectory& scratch) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The largest text there is: 100 lines of 79 characters, each with 2 bytes of line end, make 8100
// bytes when written.
CircuitText FullText() {
    CircuitText text;
    for (int16_t i = 1; i <= MAX_LINES; ++i) AssignText(text.lines[static_cast<std::size_t>(i)], std::string(79, 'w'));
    text.lineCount = MAX_LINES;
    return text;
}

// A save that fails part way leaves the saved circuit as it was and nothing
// else behind; the message is that of a failed write.
TEST(CircuitFile, FailedSaveLeavesTheOldFileWhole) {
    ScratchDirectory scratch;
    // Both old lines differ from the new ones, which are all w's, so a partly replaced file cannot
    // be mistaken for the old one.
    const std::string old = "R1 1 0 1k\r\nC1 1 0 1u\r\n";
    scratch.Write("KEEP.CKT", old);
    const CircuitText text = FullText();  // 8100 bytes
    FileResult result;
    {
        // 4096 is about half of the 8100 bytes, so the save gets under way and then fails. The
        // limit lives only in this block and is gone before the checks; the result is declared
        // outside to outlast it.
        const FileSizeLimit limit(4096);
        result = WriteCircuitFile(scratch.Prefix() + "KEEP.CKT", text);
    }
    EXPECT_TRUE(FileFailed(result));
    EXPECT_EQ(result.text, "File Save Failed:  Disk write error (Disk Full)");
    EXPECT_EQ(scratch.Read("KEEP.CKT"), old);
    EXPECT_EQ(DirectoryEntries(scratch), std::vector<std::string>{"KEEP.CKT"}) << "no temporary file is left";
}

// The save replaces the file whole, keeps its permission bits, writes
// through a link to a file, and replaces a dangling link rather than
// creating its target.
TEST(CircuitFile, SaveReplacesTheFileItNames) {
    CircuitText text;
    AssignText(text.lines[1], "R1 1 0 1k");
    text.lineCount = 1;
    const std::string bytes = "R1 1 0 1k\r\n";
    namespace fs = std::filesystem;

    {
        ScratchDirectory scratch;
        // The old content is longer than the 11 new bytes, so a save that wrote over it without
        // shortening the file would leave a tail behind.
        scratch.Write("MODE.CKT", "old and longer than the new content\r\n");
        fs::permissions(scratch.Path("MODE.CKT"),
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // As root the file may belong to anyone; the save keeps its owner.
        constexpr uid_t OTHER_OWNER = 12345;
        // Giving a file to another user takes root's rights, so the owner checks are skipped for
        // other users and the rest of the block still runs.
        const bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(chown(scratch.Path("MODE.CKT").c_str(), OTHER_OWNER, OTHER_OWNER), 0);
        }
        EXPECT_FALSE(FileFailed(WriteCircuitFile(scratch.Prefix() + "MODE.CKT", text)));
        EXPECT_EQ(scratch.Read("MODE.CKT"), bytes);
        // The mask leaves the nine read, write and execute bits, so set-id and sticky bits play no
        // part in the comparison.
        EXPECT_EQ(fs::status(scratch.Path("MODE.CKT")).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(DirectoryEntries(scratch), std::vector<std::string>{"MODE.CKT"});
        // The word struct is needed because stat is also the name of the function called next.
        struct stat info {};
        ASSERT_EQ(stat(scratch.Path("MODE.CKT").c_str(), &info), 0);
        if (root) {
            EXPECT_EQ(info.st_uid, OTHER_OWNER);
            EXPECT_EQ(info.st_gid, OTHER_OWNER);
        }
    }
    {
        ScratchDirectory scratch;
        scratch.MakeDirectory("real");
        scratch.Write("real/TARGET.CKT", "old\r\n");
        // The target lies in another directory than the link, so the two names cannot be confused:
        // the link has to survive here while the new bytes arrive in real.
        fs::create_symlink(scratch.Path("real/TARGET.CKT"), scratch.Path("LINK.CKT"));
        EXPECT_FALSE(FileFailed(WriteCircuitFile(scratch.Prefix() + "LINK.CKT", text)));
        EXPECT_TRUE(fs::is_symlink(scratch.Path("LINK.CKT"))) << "the link stays a link";
        EXPECT_EQ(scratch.Read("real/TARGET.CKT"), bytes);
        // The extra round brackets keep the comma in the list from splitting the macro's
        // arguments.
        EXPECT_EQ(DirectoryEntries(scratch), (std::vector<std::string>{"LINK.CKT", "real"}));
    }
    {
        ScratchDirectory scratch;
        // GONE.CKT is not created, so the link leads nowhere from the start.
        fs::create_symlink(scratch.Path("GONE.CKT"), scratch.Path("DEAD.CKT"));
        EXPECT_FALSE(FileFailed(WriteCircuitFile(scratch.Prefix() + "DEAD.CKT", text)));
        EXPECT_FALSE(fs::is_symlink(scratch.Path("DEAD.CKT"))) << "the dangling link itself is replaced";
        EXPECT_EQ(scratch.Read("DEAD.CKT"), bytes);
        EXPECT_FALSE(scratch.Exists("GONE.CKT")) << "nothing is written through the link";
    }
    {
        ScratchDirectory scratch;
        // A directory of that name is refused with the same error 5 as when one is read, and it is
        // neither removed nor replaced.
        scratch.MakeDirectory("A.CKT");
        const FileResult result = WriteCircuitFile(scratch.Prefix() + "A.CKT", text);
        EXPECT_EQ(result.outcome, FileOutcome::OpenFailed);
        EXPECT_EQ(result.text, "File Save Failed:  I/O Error 5 ");
        EXPECT_TRUE(fs::is_directory(scratch.Path("A.CKT")));
        EXPECT_EQ(DirectoryEntries(scratch), std::vector<std::string>{"A.CKT"});
    }
}

// A name names exactly one file: the search is exact but for case, hidden
// files count, "*" and "?" are characters, and ".CKT" goes on when the last
// part of the path has no ".".  A name not found leaves the circuit as it was.
TEST(CircuitFile, LoadNamedCircuitFindsExactlyTheNamedFile) {
    // 84 and 4 make 88 characters, more than the 79 a text line holds, to show that the line limit
    // does not apply to file names.
    const std::string long88 = std::string(84, 'n') + ".CKT";
    // What the text holds before each load, and so what a failed load has to leave; it must match
    // the lines assigned in the loop.
    const std::vector<std::string> OLD = {"OLD", "OLDER"};
    // On success nameAfter is the name as typed, with ".CKT" added if needed; the spelling on the
    // disc is not taken over, so "filter" becomes "filter.CKT" although the file is filter.ckt.
    // After a failure the name is empty. The dot in "v1.0/RC" belongs to the directory and does
    // not stop the extension, while the one in ".hidden" does.
    const struct {
        const char* label;
        std::string name;
        std::string nameAfter;
        bool failed;
        std::string message;
        std::vector<std::string> lines;
    } cases[] = {
        {"extension appended", "filter", "filter.CKT", false, "", {"FILTER LINE"}},
        {"other case", "FILTER.CKT", "FILTER.CKT", false, "", {"FILTER LINE"}},
        {"own extension kept", "AMP.TXT", "AMP.TXT", false, "", {"AMP TEXT"}},
        {"directory part", "sub/AMP", "sub/AMP.CKT", false, "", {"SUB AMP"}},
        {"dot directory", "./RC", "./RC.CKT", false, "", {"RC LINE"}},
        {"dotted directory", "v1.0/RC", "v1.0/RC.CKT", false, "", {"V1 RC"}},
        {"hidden file", ".hidden", ".hidden", false, "", {"HIDDEN"}},
        {"star is a character", "*.CKT", "", true, "File Load Failed: No more files ", OLD},
        {"question mark is a character", "R?", "", true, "File Load Failed: No more files ", OLD},
        {"a file named with a star", "odd*", "odd*.CKT", false, "", {"STAR"}},
        {"long name whole", long88, long88, false, "", {"LONG 88"}},
        {"UTF-8 name", "café", "café.CKT", false, "", {"CAFE"}},
        {"dangling link", "dead", "", true, "File Load Failed: No more files ", OLD},
        {"missing file", "missing", "", true, "File Load Failed: No more files ", OLD},
        {"missing directory", "nodir/AMP", "", true, "File Load Failed: Path not found ", OLD},
        {"directory with the name", "folder", "", true, "File Load Failed: No more files ", OLD},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        scratch.Write("filter.ckt", "FILTER LINE\r\n");
        scratch.Write("AMP.TXT", "AMP TEXT\r\n");
        scratch.MakeDirectory("sub");
        scratch.Write("sub/amp.ckt", "SUB AMP\r\n");
        scratch.Write("RC.CKT", "RC LINE\r\n");
        scratch.MakeDirectory("v1.0");
        scratch.Write("v1.0/RC.CKT", "V1 RC\r\n");
        scratch.Write(".hidden", "HIDDEN\r\n");
        // A decoy: "RC" without a dot has to lead to RC.CKT even though a file with the bare name
        // exists.
        scratch.Write("RC", "NOT THIS\r\n");
        scratch.Write("odd*.CKT", "STAR\n");
        scratch.Write(long88, "LONG 88\n");
        // Another decoy, named with the first 79 characters of the long name; it would be loaded
        // if the name were cut on the way.
        scratch.Write(long88.substr(0, 79), "CUT 79\n");
        scratch.Write("café.CKT", "CAFE\n");
        std::filesystem::create_symlink(scratch.Path("gone.ckt"), scratch.Path("dead.CKT"));
        scratch.MakeDirectory("folder.CKT");
        // The names in the table are relative, so the scratch directory has to be the current one
        // before the load.
        scratch.Enter();
        CircuitText text;
        AssignText(text.lines[1], "OLD");
        AssignText(text.lines[2], "OLDER");
        text.lineCount = 2;
        // A position other than the start, so that a cursor put back to 1, 1 can be told from one
        // left untouched.
        text.cursorLine = 2;
        text.cursorColumn = 3;
        // The load changes the name it is given, so it gets a copy of the constant one in the
        // table.
        std::string name = c.name;
        CircuitReadReport report;
        const FileResult loaded = LoadNamedCircuit(name, text, report);
        EXPECT_EQ(loaded.text, c.message) << c.label;
        EXPECT_EQ(FileFailed(loaded), c.failed) << c.label;
        EXPECT_EQ(name, c.nameAfter) << c.label;
        EXPECT_EQ(Described(Lines(text)), Described(c.lines)) << c.label;
        EXPECT_EQ(text.cursorLine, c.failed ? 2 : 1) << c.label;
        EXPECT_EQ(text.cursorColumn, c.failed ? 3 : 1) << c.label;
        if (!c.failed) {
            // The loaded files have one line, so slot 2 lies past lineCount and Lines would not
            // show it. "OLDER" was there before and has to be cleared.
            EXPECT_EQ(TextView(text.lines[2]), "") << c.label << ": nothing of the old text is left";
        }
    }
}

}  // namespace
