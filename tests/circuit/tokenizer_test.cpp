// The field tokenizer: fields, the position after each field, and the
// line-number rule of FetchNextLine.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "circuit/circuit_text.h"
#include "circuit_fixture.h"

namespace {

// Calls NextField step by step over single lines, then FetchNextLine over stored texts, and
// compares fields, positions and the unread rest. The two functions hand their state on through
// the caller's variables, so a test presets these to telling values and checks which of them were
// changed. The last tests cover the end of the text, the end of the line table and the clearing of
// a text.
struct FieldStep {
    std::string_view field;
    // The position, counted from 1, of the first character not yet read.
    int16_t positionAfter;
};

struct TokenizerCase {
    std::string_view line;
    std::vector<FieldStep> steps;  // NextField calls from position 1
};

TEST(TokenizerTest, FieldsAndPositions) {
    const std::vector<TokenizerCase> cases = {
        {"R1,1,2,10k", {{"R1", 3}, {"1", 5}, {"2", 7}, {"10k", 11}, {"", 11}}},
        {"R1 , 1 , 2 , 10k", {{"R1", 3}, {"1", 7}, {"2", 11}, {"10k", 17}, {"", 17}}},
        {"R1\t1\t2\t10k", {{"R1", 3}, {"1", 5}, {"2", 7}, {"10k", 11}}},
        {"R1 \t 1", {{"R1", 3}, {"1", 7}}},
        // Two commas in a row: the field after the first node is empty.
        {"R1 1,,2 10k", {{"R1", 3}, {"1", 5}, {"", 6}, {"2", 8}, {"10k", 12}, {"", 12}}},
        // A comment right after the value, or after a blank.
        {"R1 1 2 10k'remark", {{"R1", 3}, {"1", 5}, {"2", 7}, {"10k", 11}, {"", 11}, {"", 11}}},
        {"R1 1 2 10k 'remark", {{"R1", 3}, {"1", 5}, {"2", 7}, {"10k", 11}, {"", 12}, {"", 12}}},
        {"  R1  1", {{"R1", 5}, {"1", 8}, {"", 8}}},
        {"", {{"", 1}, {"", 1}}},
        {"   ", {{"", 4}}},
        {",", {{"", 2}, {"", 2}}},
        {" , , ", {{"", 4}, {"", 6}, {"", 6}}},
        {"'R1 1 2 1k", {{"", 1}, {"", 1}}},
        // The separator is blanks and tabs with at most one comma among them;
        // a second comma or an apostrophe stays for the next field.
        {" \t, \tR", {{"R", 7}}},
        {",,R", {{"", 2}, {"R", 4}}},
        {"R ,", {{"R", 2}, {"", 4}}},
        {" ' ,", {{"", 2}, {"", 2}}},
        // Bytes above 127 and control characters are field characters.
        {"\xb5\x01 \x7f", {{"\xb5\x01", 3}, {"\x7f", 5}}},
    };
    for (const TokenizerCase& c : cases) {
        std::string_view rest = c.line;
        int16_t position = 1;
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            const std::string_view field = NextField(rest, position);
            EXPECT_EQ(field, c.steps[k].field) << "line \"" << c.line << "\", field " << k + 1;
            EXPECT_EQ(position, c.steps[k].positionAfter) << "line \"" << c.line << "\", field " << k + 1;
        }
    }
}

struct FetchCase {
    std::string_view line;
    std::string_view typeField;
    int16_t position;
    // What is left for NextField, still with the separator in front of it.
    std::string_view rest;
};

TEST(TokenizerTest, FetchNextLineSkipsOneLineNumber) {
    const FetchCase cases[] = {
        {"R1 1 2 1k", "R1", 3, " 1 2 1k"},
        {"10 R1 1 2 1k", "R1", 6, " 1 2 1k"},
        {"10 20 R1", "20", 6, " R1"},          // only one leading field is skipped
        {"7x,C3 1 0 1n", "C3", 6, " 1 0 1n"},  // a line number is known by its first digit only
        {"5", "", 2, ""},
        {"' only a comment", "", 1, "' only a comment"},
        {"12 ' numbered comment", "", 4, "' numbered comment"},
        {"", "", 1, ""},
        {",,R1", "", 2, ",R1"},
        {"  ,R1 1", "R1", 6, " 1"},
    };
    for (const FetchCase& c : cases) {
        CircuitText text;
        FillCircuitText(text, {"R9 1 0 1", c.line});
        TextPlace place{1, 40, {}};
        const std::optional<std::string_view> typeField = FetchNextLine(text, text.lineCount, place);
        ASSERT_TRUE(typeField.has_value()) << "line \"" << c.line << "\"";
        EXPECT_EQ(place.lineIndex, 2) << "line \"" << c.line << "\"";
        EXPECT_EQ(*typeField, c.typeField) << "line \"" << c.line << "\"";
        EXPECT_EQ(place.position, c.position) << "line \"" << c.line << "\"";
        EXPECT_EQ(place.rest, c.rest) << "line \"" << c.line << "\"";
    }
}

TEST(TokenizerTest, FetchNextLineAtEndOfTextChangesNothingElse) {
    CircuitText text;
    FillCircuitText(text, {"R1 1 2 1k", "C1 2 0 1n"});
    TextPlace place{2, 17, "left over"};
    EXPECT_FALSE(FetchNextLine(text, text.lineCount, place).has_value());
    EXPECT_EQ(place.lineIndex, 2);
    EXPECT_EQ(place.position, 17);
    EXPECT_EQ(place.rest, "left over");
}

TEST(TokenizerTest, FetchNextLineNeverReadsPastTheTable) {
    CircuitText text;
    ClearCircuitText(text);
    TextPlace place{MAX_LINES, 3, {}};
    EXPECT_FALSE(FetchNextLine(text, static_cast<int16_t>(MAX_LINES + 5), place).has_value());
    EXPECT_EQ(place.lineIndex, MAX_LINES);
}

TEST(TokenizerTest, ClearCircuitTextEmptiesEveryLineAndResetsTheCursor) {
    CircuitText text;
    // Fills the whole table, from 1 to MAX_LINES, so that a single line skipped by the clearing is
    // noticed below.
    for (int16_t k = 1; k <= MAX_LINES; ++k) {
        AssignText(text.lines[k], "R1 1 2 1k");
    }
    text.lineCount = MAX_LINES;
    // Both cursor values differ from the 1 expected afterwards, which shows that the reset was
    // really made.
    text.cursorLine = 42;
    text.cursorColumn = 17;
    ClearCircuitText(text);
    EXPECT_EQ(text.lineCount, 0);
    EXPECT_EQ(text.cursorLine, 1);
    EXPECT_EQ(text.cursorColumn, 1);
    for (int16_t k = 1; k <= MAX_LINES; ++k) {
        EXPECT_EQ(text.lines[k].length, 0) << "line " << k;
    }
}

}  // namespace
