// Circuit files: tab expansion, the DOS text reading rules (CR, LF, Ctrl-Z,
// 100 lines of 79 characters), writing with CR LF, and loading a file named
// on the command line with its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/circuit_file.h"
#include "platform/dos/scratch_directory.h"

namespace {

std::vector<std::string> Lines(const CircuitText& text) {
    std::vector<std::string> lines;
    for (int16_t i = 1; i <= text.lineCount; ++i) {
        lines.emplace_back(TextView(text.lines[static_cast<std::size_t>(i)]));
    }
    return lines;
}

std::string Described(const std::vector<std::string>& lines) {
    std::string text = std::to_string(lines.size()) + " lines:";
    for (const auto& line : lines) text += " [" + line + "]";
    return text;
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

TEST(CircuitFile, ExpandTabsStopsEveryEightColumnsWithinSeventyNine) {
    const std::string x71(71, 'x');
    const std::string x72(72, 'x');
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
        {"control characters stay", std::string("a\x01\r\x1a" "b"), std::string("a\x01\r\x1a" "b")},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextView(ExpandTabs(c.line)), c.expected) << c.label;
    }
}

std::string NumberedLines(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += "R" + std::to_string(i) + " 1 0 1k\r\n";
    return bytes;
}

TEST(CircuitFile, ReadingFollowsTheTextFileRules) {
    const std::string long120 = std::string(79, 'a') + std::string(41, 'b');
    std::vector<std::string> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back("R" + std::to_string(i) + " 1 0 1k");
    std::string lfOnly;
    for (int i = 0; i < 10; ++i) lfOnly += "L" + std::to_string(i) + " 1 0 1u\n";
    const struct {
        const char* label;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF lines", "R1 1 2 1k\r\nC1 2 0 1u\r\n", {"R1 1 2 1k", "C1 2 0 1u"}},
        {"last line without line end", "R1 1 2 1k\r\nC1 2 0 1u", {"R1 1 2 1k", "C1 2 0 1u"}},
        {"CR alone ends a line", "A\rB\r", {"A", "B"}},
        {"one LF after CR only", "A\r\n\nB\r\n", {"A", "\nB"}},
        {"LF-only file is one line", lfOnly, {lfOnly.substr(0, 79)}},
        {"empty lines", "\r\n\r\nX", {"", "", "X"}},
        {"150 lines give 100", NumberedLines(150), hundred},
        {"120 characters give 79", long120 + "\r\nNEXT\r\n", {std::string(79, 'a'), "NEXT"}},
        {"tabs expanded", "R1\t1\t2\t1k\r\n", {"R1" + Blanks(6) + "1" + Blanks(7) + "2" + Blanks(7) + "1k"}},
        {"72 characters then a tab", std::string(72, 'x') + "\t1\r\n", {std::string(72, 'x') + "1"}},
        {"Ctrl-Z ends the file", "A\r\nB\r\n\x1a" "C\r\n", {"A", "B"}},
        {"Ctrl-Z inside a line", "A\r\nB\x1a" "C\r\nD\r\n", {"A", "B"}},
        {"Ctrl-Z in the skipped part", std::string(90, 'c') + "\x1a\r\nD\r\n", {std::string(79, 'c')}},
        {"Ctrl-Z first", "\x1a" "A\r\n", {}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        scratch.Write("IN.CKT", c.bytes);
        Console console;
        ConsoleInitBatch(console);
        CircuitText text;
        bool failed = true;
        testing::internal::CaptureStderr();
        ReadCircuitFile(console, scratch.Prefix() + "IN.CKT", text, failed);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.label;
        EXPECT_FALSE(failed) << c.label;
        EXPECT_EQ(Described(Lines(text)), Described(c.lines)) << c.label;
    }
}

TEST(CircuitFile, ReadAndWriteFailuresShowTheirMessages) {
    ScratchDirectory scratch;
    scratch.MakeDirectory("folder.ckt");
    CircuitText written;
    AssignText(written.lines[1], "R1 1 0 1k");
    written.lineCount = 1;
    const struct {
        const char* label;
        bool reading;
        std::string name;
        std::string message;
    } cases[] = {
        {"read a missing file", true, scratch.Prefix() + "GONE.CKT", "File Load Failed:  I/O Error 2 "},
        {"read a directory", true, scratch.Prefix() + "folder.ckt", "File Load Failed:  I/O Error 5 "},
        {"write into a missing directory", false, scratch.Prefix() + "nodir/A.CKT", "File Save Failed:  I/O Error 3 "},
        {"write onto a full disc", false, "/dev/full", "File Save Failed:  Disk write error (Disk Full)"},
    };
    for (const auto& c : cases) {
        Console console;
        ConsoleInitBatch(console);
        bool failed = false;
        testing::internal::CaptureStderr();
        if (c.reading) {
            CircuitText text;
            ReadCircuitFile(console, c.name, text, failed);
            EXPECT_EQ(text.lineCount, 0) << c.label;
        } else {
            WriteCircuitFile(console, c.name, written, failed);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message + "\n") << c.label;
        EXPECT_TRUE(failed) << c.label;
    }
}

// Lines are written exactly as held, trailing blanks and all, each with
// CR LF; reading the file gives the same lines back.
TEST(CircuitFile, WrittenFileHoldsTheLinesAndReadsBack) {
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
        for (const auto& line : c.lines) AssignText(text.lines[static_cast<std::size_t>(++text.lineCount)], line);
        Console console;
        ConsoleInitBatch(console);
        bool failed = true;
        WriteCircuitFile(console, scratch.Prefix() + "OUT.CKT", text, failed);
        EXPECT_FALSE(failed) << c.label;
        EXPECT_EQ(scratch.Read("OUT.CKT"), c.bytes) << c.label;

        CircuitText back;
        ReadCircuitFile(console, scratch.Prefix() + "OUT.CKT", back, failed);
        EXPECT_FALSE(failed) << c.label;
        EXPECT_EQ(Described(Lines(back)), Described(c.lines)) << c.label;
    }
}

// A missing name is reported with the search's code: our search, like the
// DOS find-first it stands in for, says 18 when nothing matches.
TEST(CircuitFile, LoadNamedCircuitSearchesWithoutRegardToCase) {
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
        {"missing file", "missing", "", true, "File Load Failed: No more files \n", {}},
        {"missing directory", "nodir/AMP", "", true, "File Load Failed: Path not found \n", {}},
        {"directory with the name", "folder", "", true, "File Load Failed: No more files \n", {}},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        scratch.Write("filter.ckt", "FILTER LINE\r\n");
        scratch.Write("AMP.TXT", "AMP TEXT\r\n");
        scratch.MakeDirectory("sub");
        scratch.Write("sub/amp.ckt", "SUB AMP\r\n");
        scratch.MakeDirectory("folder.CKT");
        scratch.Enter();
        Console console;
        ConsoleInitBatch(console);
        CircuitText text;
        AssignText(text.lines[1], "OLD");
        AssignText(text.lines[2], "OLDER");
        text.lineCount = 2;
        text.cursorLine = 2;
        text.cursorColumn = 3;
        std::string name = c.name;
        bool failed = !c.failed;
        testing::internal::CaptureStderr();
        LoadNamedCircuit(console, name, text, failed);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.label;
        EXPECT_EQ(failed, c.failed) << c.label;
        EXPECT_EQ(name, c.nameAfter) << c.label;
        EXPECT_EQ(Described(Lines(text)), Described(c.lines)) << c.label;
        EXPECT_EQ(text.cursorLine, 1) << c.label;
        EXPECT_EQ(text.cursorColumn, 1) << c.label;
        EXPECT_EQ(TextView(text.lines[2]), "") << c.label << ": nothing of the old text is left";
    }
}

}  // namespace
