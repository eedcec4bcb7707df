// The directory grid: header, cells of 15 right-aligned, five columns and
// at most eleven rows on the 80-column screen, the note when more files
// match, and a search failure shown until Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/directory_listing.h"
#include "files/name_field.h"
#include "platform/console/recorded_messages.h"
#include "platform/host/scratch_directory.h"
#include "ui/console_helpers.h"

namespace {

constexpr std::string_view MORE_NOTE = "There are More Files, but no more room for display";

// Pads on the left to 15. The name may have at most 15 bytes, because the subtraction is unsigned
// and would wrap round to a huge count.
std::string Cell(const std::string& shown) { return std::string(15 - shown.size(), ' ') + shown; }

// Five cells take 75 columns and the rest is filled with blanks to 80, so Row({}) is a blank
// screen row.
std::string Row(const std::vector<std::string>& cells) {
    std::string row;
    for (const auto& cell : cells) row += Cell(cell);
    return row + std::string(80 - row.size(), ' ');
}

// The zero in front makes the order of the names that of the numbers: F02 comes before F10, where
// F2 would come after it.
std::string NumberedName(int i) { return "F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".CKT"; }

// The pattern is relative, so the scratch directory is entered first. The header starts where the
// cursor stands, column 9 of row 11, and the tests count their columns from there.
FileResult ListInScratch(ScratchDirectory& scratch, Console& console) {
    scratch.Enter();
    ConsoleInitMemory(console);
    ShowTitle(console, "DISC FILE LOAD");
    ConsoleGotoXY(console, 9, 11);
    return ListDirectory(console, "*.CKT");
}

TEST(DirectoryListing, GridFillsFiveColumnsAndElevenRows) {
    // 7 files need a second row for the last 2; 55 fill 5 columns by 11 rows exactly, without a
    // note; the 56th has no place and brings it.
    const struct {
        int files;
        int shownRows;
        bool note;
    } cases[] = {{0, 0, false}, {7, 2, false}, {55, 11, false}, {56, 11, true}};
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        for (int i = 1; i <= c.files; ++i) scratch.Write(NumberedName(i), "x");
        scratch.Write("OTHER.TXT", "x");
        Console console;
        EXPECT_FALSE(FileFailed(ListInScratch(scratch, console))) << c.files;

        // Column 9 is index 8. The header has 25 characters with its last blank, and replacing as
        // many keeps the row at 80.
        EXPECT_EQ(ConsoleRowText(console, 11), Row({}).replace(8, 25, "Current Directory *.CKT: ")) << c.files;
        EXPECT_EQ(ConsoleCellAt(console, 9, 11).attr & 0x0F, COLOUR_YELLOW) << c.files;
        // Column 33 is the blank that ends the header, so the colour covers the whole text; the
        // mask keeps the foreground bits.
        EXPECT_EQ(ConsoleCellAt(console, 33, 11).attr & 0x0F, COLOUR_YELLOW) << c.files;
        EXPECT_EQ(console.foreground, COLOUR_WHITE) << c.files;
        EXPECT_EQ(ConsoleRowText(console, 12), Row({})) << c.files;
        int next = 1;
        for (int row = 0; row < 11; ++row) {
            std::vector<std::string> cells;
            // Takes the names row by row; below the last row shown the list stays empty, and a
            // blank row is expected.
            for (int column = 0; column < 5 && row < c.shownRows && next <= std::min(c.files, 55); ++column) {
                cells.push_back(NumberedName(next++));
            }
            EXPECT_EQ(ConsoleRowText(console, static_cast<int16_t>(13 + row)), Row(cells))
                << c.files << " files, row " << 13 + row;
        }
        if (c.files > 0) {
            // Column 15 is the end of the first cell, where the last letter of F01.CKT stands.
            EXPECT_EQ(ConsoleCellAt(console, 15, 13).attr & 0x0F, COLOUR_WHITE) << c.files;
        }
        EXPECT_EQ(ConsoleRowText(console, 24), Row({})) << c.files;
        const std::string noteRow = ConsoleRowText(console, 25);
        EXPECT_EQ(noteRow.find(MORE_NOTE) != std::string::npos, c.note) << c.files << ": " << noteRow;
        for (int16_t row = 1; row <= 25; ++row) {
            EXPECT_EQ(ConsoleRowText(console, row).find("F56"), std::string::npos) << "row " << row;
        }
    }
}

// DOS names of 12 and 5 characters stand 3 and 10 blanks into their cells;
// a longer host name is cut to 13 characters and "~", one blank before it.
TEST(DirectoryListing, NamesStandRightAlignedAndLongNamesAreShortened) {
    ScratchDirectory scratch;
    // Written out of order, as the grid sorts them without regard to case. fourteen12.ckt has 14
    // characters and just fits, while fifteen1234.ckt has 15 and is shortened.
    for (const char* name : {"ABCDEFGH.CKT", "A.CKT", "averyverylongname.ckt", "fourteen12.ckt", "fifteen1234.ckt"}) {
        scratch.Write(name, "x");
    }
    Console console;
    EXPECT_FALSE(FileFailed(ListInScratch(scratch, console)));
    const std::string expected = std::string(10, ' ') + "A.CKT" + std::string(3, ' ') + "ABCDEFGH.CKT" +
                                 " averyverylong~" + " fifteen1234.c~" + " fourteen12.ckt";
    EXPECT_EQ(ConsoleRowText(console, 13), expected + std::string(5, ' '));
}

// Host names are UTF-8; the grid shows them in code page 437, "?" for a
// character it lacks, and counts characters, not bytes.
TEST(DirectoryListing, NamesAreShownInTheScreensCodePage) {
    ScratchDirectory scratch;
    for (const char* name : {"café.ckt", "Ж1.ckt", "µü.ckt"}) scratch.Write(name, "x");
    Console console;
    EXPECT_FALSE(FileFailed(ListInScratch(scratch, console)));
    // "café.ckt" is 9 bytes in UTF-8 but 8 characters, hence 7 blanks. The name shown with "?"
    // comes last, so the order is that of the host names and not of the shown ones.
    const std::string expected =
        std::string(7, ' ') + "caf\x82.ckt" + std::string(9, ' ') + "\xe6\x81.ckt" + std::string(9, ' ') + "?1.ckt";
    EXPECT_EQ(ConsoleRowText(console, 13), expected + std::string(35, ' '));
}

// The listing ends after its header and says why; the dialog that asked for
// it shows that until Escape and gives up.
TEST(DirectoryListing, SearchFailureEndsTheListingAndTheDialogShowsItUntilEscape) {
    ScratchDirectory scratch;
    scratch.Enter();
    Console console;
    ConsoleInitMemory(console);
    ConsoleGotoXY(console, 9, 11);
    const FileResult listed = ListDirectory(console, "missing/*.CKT");
    EXPECT_EQ(listed.outcome, FileOutcome::SearchFailed);
    EXPECT_EQ(listed.text, "Directory Search Failed: Path not found");
    EXPECT_EQ(ConsoleRowText(console, 11).substr(8, 33), "Current Directory missing/*.CKT: ");
    EXPECT_EQ(ConsoleRowText(console, 13), Row({}));

    ConsoleInitMemory(console);
    // The keys a, Enter and F1 do not dismiss the message; each has it shown once more, which with
    // the first showing makes the four expected below.
    ConsoleFeedText(console, "a\r");
    ConsoleFeedExtended(console, KEY_F1);
    // Split so that the b is a key of its own and not a further digit of the hex escape.
    ConsoleFeedText(console,
                    "\x1b"
                    "b");
    // Drops what was recorded so far, so that the errors read back come from the dialog alone.
    ConsoleClearRecord(console);
    NameField field;
    EXPECT_FALSE(OpenNameDialog(console, "DISC FILE LOAD", "missing/*.CKT", field, "OFFERED.CKT"));
    const std::string errors = RecordedErrors(console);
    const std::string message = "Directory Search Failed: Path not found. Press ESCAPE\n";
    EXPECT_EQ(errors, message + message + message + message);
    EXPECT_EQ(console.keyCount, 1) << "the key after Escape stays unread";
    EXPECT_EQ(ConsoleRowText(console, 11).substr(8, 31), "Current Directory missing/*.CKT");
    EXPECT_EQ(ConsoleRowText(console, 13), Row({}));
    EXPECT_EQ(ConsoleRowText(console, 9), Row({})) << "no prompt after a failed listing";
}

}  // namespace
