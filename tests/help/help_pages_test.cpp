// The help pages on the in-memory console: every row of every page against
// the texts in help_pages.txt, a file kept apart from the program's own table
// so that a slip in either shows; and the paging with its limits, where the
// console's record tells how often a page was drawn and what each wait
// showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "help/help_pages.h"
#include "platform/console/cp437.h"
#include "platform/console/keys.h"

namespace {

constexpr std::string_view FOOTER = "Use PgUp or PgDn to view all the Help Pages; Press ESCAPE to Exit";
constexpr int16_t FOOTER_COLUMN = 8;  // 65 characters centred: columns 8 to 72

struct ExpectedRow {
    int colour;
    std::string text;  // code page 437
};

struct ExpectedPage {
    std::string title;
    std::map<int, ExpectedRow> rows;  // by screen row
};

// The fixture is UTF-8, as an editor shows it; the screen holds code page 437.
std::string ToCp437(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t glyph = lead;
        std::size_t length = 1;
        if (lead >= 0xF0) {
            glyph = lead & 0x07u;
            length = 4;
        } else if (lead >= 0xE0) {
            glyph = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xC0) {
            glyph = lead & 0x1Fu;
            length = 2;
        }
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            glyph = (glyph << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        uint8_t code = '?';
        EXPECT_TRUE(UnicodeToCp437(glyph, code))
            << "no code page 437 glyph U+" << std::hex << static_cast<uint32_t>(glyph);
        out.push_back(static_cast<char>(code));
        i += length;
    }
    return out;
}

// The text between the first and the last double quote of a fixture line.
std::string QuotedText(const std::string& line) {
    const std::size_t first = line.find('"');
    const std::size_t last = line.rfind('"');
    EXPECT_TRUE(first != std::string::npos && last > first) << line;
    if (first == std::string::npos || last <= first) return "";
    return ToCp437(std::string_view(line).substr(first + 1, last - first - 1));
}

std::array<ExpectedPage, HELP_PAGE_COUNT + 1> ReadFixture() {
    std::array<ExpectedPage, HELP_PAGE_COUNT + 1> pages{};  // numbered from 1
    const char* source = std::getenv("QZ_SOURCE_DIR");
    const std::string path = std::string(source != nullptr ? source : ".") + "/tests/help/help_pages.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in.is_open()) << "cannot read " << path;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        int page = 0;
        int row = 0;
        int colour = 0;
        if (std::sscanf(line.c_str(), "title %d", &page) == 1 && page >= 1 && page <= HELP_PAGE_COUNT) {
            pages[static_cast<std::size_t>(page)].title = QuotedText(line);
        } else if (std::sscanf(line.c_str(), "row %d %d %d", &page, &row, &colour) == 3 && page >= 1 &&
                   page <= HELP_PAGE_COUNT) {
            pages[static_cast<std::size_t>(page)].rows[row] = ExpectedRow{colour, QuotedText(line)};
        } else {
            ADD_FAILURE() << "unreadable fixture line: " << line;
        }
    }
    return pages;
}

const std::array<ExpectedPage, HELP_PAGE_COUNT + 1>& Fixture() {
    static const auto pages = ReadFixture();
    return pages;
}

// A centred text stands right-aligned in a field of (length div 2) + 40.
int16_t CentredColumn(std::size_t length) { return static_cast<int16_t>(41 - (length + 1) / 2); }

std::string RowWith(int16_t column, std::string_view text) {
    std::string row(80, ' ');
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
}

int Colour(const Console& console, int16_t column, int16_t row) {
    return ConsoleCellAt(console, column, row).attr & 0x0F;
}

// The text and its colour cell by cell; the rest of the row blank.
void ExpectRow(const Console& console, int16_t row, int16_t column, std::string_view text, int colour,
               const std::string& where) {
    EXPECT_EQ(ConsoleRowText(console, row), RowWith(column, text)) << where << ", row " << row;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto at = static_cast<int16_t>(column + i);
        ASSERT_EQ(Colour(console, at, row), colour) << where << ", row " << row << ", column " << at;
        ASSERT_EQ(ConsoleCellAt(console, at, row).attr >> 4, 0) << where << ": background, column " << at;
    }
}

// Rows 1 to 24 of `page` as drawn: the title, the listed rows, the rest blank.
void ExpectPageRows(const Console& console, int page, const std::string& where) {
    const ExpectedPage& expected = Fixture()[static_cast<std::size_t>(page)];
    ExpectRow(console, 1, CentredColumn(expected.title.size()), expected.title, COLOUR_YELLOW, where);
    for (int16_t row = 2; row <= 24; ++row) {
        const auto listed = expected.rows.find(row);
        if (listed == expected.rows.end()) {
            EXPECT_EQ(ConsoleRowText(console, row), std::string(80, ' ')) << where << ": row " << row << " blank";
        } else {
            ExpectRow(console, row, 1, listed->second.text, listed->second.colour, where);
        }
    }
}

// Seven pages of the guides and the eighth of the plot's keys, which fills
// its rows: of its rows 19 to 23 the tuning key takes two, the tolerances'
// M two and the Smith chart's S the last (N shares P's row).
TEST(HelpFixture, HoldsEightTitledPagesWithTheirTextsOnRows3To23) {
    EXPECT_EQ(HELP_PAGE_COUNT, 8);
    for (int page = 1; page <= HELP_PAGE_COUNT; ++page) {
        const ExpectedPage& expected = Fixture()[static_cast<std::size_t>(page)];
        EXPECT_FALSE(expected.title.empty()) << "page " << page;
        EXPECT_GE(expected.rows.size(), 12u) << "page " << page;
        if (page == HELP_PAGE_COUNT) {
            const auto below = std::count_if(expected.rows.begin(), expected.rows.end(),
                                             [](const auto& listed) { return listed.first >= 19; });
            EXPECT_EQ(below, 5) << "the rows below the others";
        }
        for (const auto& [row, text] : expected.rows) {
            EXPECT_TRUE(row >= 3 && row <= 23) << "page " << page << ", row " << row;
            EXPECT_LE(text.text.size(), 79u) << "page " << page << ", row " << row;
        }
    }
}

// A script of keys, then Escape; the page left on the screen, and how often
// a page was drawn (each drawing shows the footer once).
struct PagingCase {
    const char* name;
    std::vector<RawKey> keys;
    int page;
    int drawings;
};

RawKey Extended(uint8_t scan) { return RawKey{0, scan}; }
RawKey Char(char ch) { return RawKey{static_cast<uint8_t>(ch), 0}; }

std::vector<RawKey> Repeat(RawKey key, int count) { return std::vector<RawKey>(static_cast<std::size_t>(count), key); }

std::vector<RawKey> Join(std::initializer_list<std::vector<RawKey>> parts) {
    std::vector<RawKey> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const RawKey PGDN = Extended(KEY_PGDN);
const RawKey PGUP = Extended(KEY_PGUP);

TEST(ShowHelp, PagesWithPgUpAndPgDnBetweenOneAndEight) {
    const PagingCase cases[] = {
        {"Escape at once: page 1", {}, 1, 1},
        {"PgDn", {PGDN}, 2, 2},
        {"PgDn to the last page", Repeat(PGDN, 7), 8, 8},
        {"PgDn past the last page stays on 8, undrawn", Repeat(PGDN, 10), 8, 8},
        {"PgUp on the first page stays on 1, undrawn", Repeat(PGUP, 3), 1, 1},
        {"down two, up one", {PGDN, PGDN, PGUP}, 2, 4},
        {"PgDn beyond 8 is not counted", Join({Repeat(PGDN, 10), {PGUP}}), 7, 9},
        {"PgUp below 1 is not counted", Join({Repeat(PGUP, 4), {PGDN}}), 2, 2},
        {"all the way down and back", Join({Repeat(PGDN, 7), Repeat(PGUP, 7)}), 1, 15},
        {"other keys are ignored and draw nothing",
         {Char('h'), Char(' '), Char('\r'), Char('\b'), Extended(KEY_DOWN), Extended(KEY_UP), Extended(KEY_END),
          Extended(KEY_HOME), Extended(KEY_CTRL_PGDN), Extended(KEY_CTRL_PGUP), Extended(KEY_F1), PGDN,
          Extended(KEY_CTRL_PGDN), Char('q')},
         2,
         2},
    };
    for (const PagingCase& c : cases) {
        Console console;
        ConsoleInitMemory(console);
        for (RawKey key : c.keys) ConsoleFeedKey(console, key);
        ConsoleFeedKey(console, Char('\x1b'));
        ConsoleFeedText(console, "after");  // left for the menu
        ShowHelp(console);
        ExpectPageRows(console, c.page, c.name);
        ExpectRow(console, 25, FOOTER_COLUMN, FOOTER, COLOUR_YELLOW, c.name);
        EXPECT_EQ(ConsoleWhereX(console), 73) << c.name;
        EXPECT_EQ(ConsoleWhereY(console), 25) << c.name;
        EXPECT_EQ(console.keyCount, 5) << c.name << ": Escape ends the help, the keys after it stay unread";
        EXPECT_EQ(console.exhaustedReads, 0) << c.name;
        EXPECT_EQ(console.record->messageCount, c.drawings) << c.name << ": pages drawn";
        for (int16_t i = 0; i < ConsoleRecordedMessageCount(console); ++i) {
            MessageKind kind = MessageKind::Error;
            EXPECT_EQ(ConsoleRecordedMessage(console, i, &kind), FOOTER) << c.name;
            EXPECT_EQ(kind, MessageKind::Note) << c.name;
        }
    }
}

// What the screen shows while it waits for each key: the page the keys so
// far lead to, with the footer and the cursor after it.
TEST(ShowHelp, EveryWaitShowsThePageTheKeysLedTo) {
    const std::vector<RawKey> keys = {PGUP, PGDN, PGDN, Char('x'), PGUP, PGUP, PGUP, PGDN, Char('\x1b')};
    const int pages[] = {1, 1, 2, 3, 3, 2, 1, 1, 2};  // before each key
    Console console;
    ConsoleInitMemory(console);
    for (RawKey key : keys) ConsoleFeedKey(console, key);
    ShowHelp(console);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const RecordedWait* wait = ConsoleWaitBefore(console, static_cast<int32_t>(k));
        ASSERT_NE(wait, nullptr) << "no wait before key " << k + 1;
        Console shown;
        ConsoleInitMemory(shown);
        shown.cells = wait->cells;
        const std::string where = "before key " + std::to_string(k + 1);
        ExpectPageRows(shown, pages[k], where);
        ExpectRow(shown, 25, FOOTER_COLUMN, FOOTER, COLOUR_YELLOW, where);
        EXPECT_EQ(wait->cursorColumn, 73) << where;
        EXPECT_EQ(wait->cursorRow, 25) << where;
    }
    EXPECT_EQ(ConsoleWaitBefore(console, static_cast<int32_t>(keys.size())), nullptr) << "read past Escape";
}

// Every page as PgDn reaches it, over whatever the screen showed before and
// in whatever colour was set.
TEST(ShowHelp, EveryRowOfEveryPageStandsAsWrittenInItsColour) {
    for (int16_t page = 1; page <= HELP_PAGE_COUNT; ++page) {
        Console console;
        ConsoleInitMemory(console);
        ConsoleSetForeground(console, COLOUR_LIGHT_RED);
        ConsoleWrite(console, "left over from the screen before");
        for (int16_t k = 1; k < page; ++k) ConsoleFeedKey(console, PGDN);
        ConsoleFeedKey(console, Char('\x1b'));
        ShowHelp(console);
        const std::string where = "page " + std::to_string(page);
        ExpectPageRows(console, page, where);
        ExpectRow(console, 25, FOOTER_COLUMN, FOOTER, COLOUR_YELLOW, where);
        EXPECT_EQ(console.foreground, COLOUR_WHITE) << where;
    }
}

// The plus-minus sign is code 241 of code page 437, in both places it stands.
TEST(ShowHelp, PlusMinusSignIsCode241) {
    Console console;
    ConsoleInitMemory(console);
    ConsoleFeedKey(console, Char('\x1b'));
    ShowHelp(console);
    const std::string row = ConsoleRowText(console, 16);
    EXPECT_EQ(row.substr(0, 19), "Component Values (\xF1");
    EXPECT_EQ(row.substr(18, 15),
              "\xF1"
              "1E-18 to \xF1"
              "1E18");
}

}  // namespace
